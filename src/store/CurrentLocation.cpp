/*
 * Settles which Loc record configures the program and keeps it in memory, with its number mirrored
 * in the database context. Choose picks or creates the record at start-up, Load reads it again by
 * the number in the context, and Apply hands the settings to the engine and the log switch. The
 * Loc table must be open before a record is chosen, loaded or filled with defaults. Neither Choose
 * nor Load applies anything, so Apply has to follow them for new values to take effect.
 */
#include "store/CurrentLocation.h"

#include "core/HorvikError.h"
#include "store/Database.h"
#include "store/Tdb.h"
#include "store/schema/LocTable.h"

#include <QDir>

#include <algorithm>

namespace horvik {

namespace {

constexpr int kMinimumLockTimeout = 10;

DateTime TimeOfDay(int hour, int minute) { return DateTime::FromTime(QTime(hour, minute)); }

}  // namespace

CurrentLocation::CurrentLocation(Database& db, LocationFolders folders) : m_db(db), m_folders(std::move(folders)) {}

Tdb& CurrentLocation::LocTable() const {
    Tdb* loc = m_db.FindTable(QStringLiteral("Loc"));
    if (loc == nullptr || !loc->IsOpen()) throw HorvikError(QStringLiteral("The location table is not open."));
    return *loc;
}

// While m_config is unbound the context supplies the number; after that the record's own ID does,
// cut to 16 bits.
std::uint16_t CurrentLocation::Number() const {
    return m_config.IsBound() ? static_cast<std::uint16_t>(m_config.Int(Loc::ID)) : m_db.Context().location;
}

// Replaces whatever r held. The ID is not in the list below, so callers set it themselves. Folders
// are joined to file names as they stand and must end in a separator: "app/" gives
// "app/red_alert.wav", but "app" gives "appred_alert.wav".
void CurrentLocation::FillNewDefaults(Record& r) const {
    const QString exportFolder = m_folders.exportFolder;
    const QString program = m_folders.programFolder;
    // Read once, so NextBackup lies exactly two days after LastBackup.
    const DateTime now = m_db.CurrentTime();
    const QString redAlert = program + QStringLiteral("red_alert.wav");
    const std::pair<int, Value> defaults[] = {
        {Loc::Current, true},
        {Loc::Name, QStringLiteral("New Location")},
        {Loc::TelePath, exportFolder + QStringLiteral("USTelePunch") + QDir::separator()},
        {Loc::TeleFreq, 30},
        {Loc::ServerProtocol, 0},
        {Loc::ADPHours3Code, QStringLiteral("PTO")},
        {Loc::ADPHours3Type, 4},
        {Loc::ADPHours4Code, QStringLiteral("S")},
        {Loc::ADPHours4Type, 2},
        {Loc::ADPHours5Code, QStringLiteral("H")},
        {Loc::ADPHours5Type, 3},
        {Loc::ADPGroup, true},
        {Loc::PayChexRegID, QStringLiteral("1")},
        {Loc::PayChexOTID, QStringLiteral("2")},
        {Loc::PaychexDTID, QStringLiteral("3")},
        {Loc::PaychexLunchID, QStringLiteral("L")},
        {Loc::PaychexBreakID, QStringLiteral("B")},
        {Loc::PaychexSickID, QStringLiteral("S")},
        {Loc::PaychexHolidayID, QStringLiteral("H")},
        {Loc::PaychexVacationID, QStringLiteral("V")},
        {Loc::PaychexPath, exportFolder},
        {Loc::PaychexUseHVRates, true},
        {Loc::ShowTimeDlg, true},
        {Loc::SyncStart, TimeOfDay(23, 30)},
        {Loc::SyncEnd, TimeOfDay(6, 0)},
        {Loc::SyncClock, true},
        {Loc::BackupFreq, 48},
        {Loc::BackupPath, m_folders.backupFolder},
        {Loc::LastBackup, now},
        {Loc::NextBackup, now.AddDays(2.0)},
        {Loc::CfgRoundMethod, 0},
        {Loc::CfgRoundMethodOut, 0},
        {Loc::SOW, 0},
        {Loc::AutoLunch, 6.0},
        {Loc::LunchDed, 45},
        {Loc::MaxLunch, 45},
        {Loc::AutoBreak, 4.0},
        {Loc::BreakDed, 10},
        {Loc::MaxBreak, 20},
        {Loc::AutoOut, TimeOfDay(23, 0)},
        {Loc::AutoOut2, TimeOfDay(5, 0)},
        {Loc::AutoOutHrs, 12.0},
        {Loc::AutoWS, m_db.Context().workstation},
        {Loc::MgrOutHrs, 12.0},
        {Loc::BoLoginPwd, true},
        {Loc::BoClkInNotes, true},
        {Loc::BoClkoutNotes, true},
        {Loc::SplitDays, true},
        {Loc::ShowInTime, true},
        {Loc::BoAskLunch, true},
        {Loc::HoursFormat, 0},
        {Loc::HoursPlaces, 2},
        {Loc::AlarmRemainFile, redAlert},
        {Loc::BreakAlarmFile, redAlert},
        {Loc::BreakAlarmMins, 20},
        {Loc::AlarmRepeat, 1},
        {Loc::LunchAlarmFile, redAlert},
        {Loc::ClockinAlert, program + QStringLiteral("alarm_5.wav")},
        {Loc::ClockOutAlert, program + QStringLiteral("alarm_7.wav")},
        {Loc::FPAlert, program + QStringLiteral("alarm_2.wav")},
        {Loc::LunchAlarmMins, 45},
        {Loc::ProductionName, QStringLiteral("Production")},
        {Loc::FeAskLunch1, 10},
        {Loc::FeAskLunch2, 20},
        {Loc::FeAskLunch3, 30},
        {Loc::FeAskLunch4, 40},
        {Loc::FeAskLunch5, 50},
        {Loc::FeAskLunch6, 60},
        {Loc::ScanDlg, true},
        {Loc::Refresh, 1},
        {Loc::IdleLogout, 20},
        {Loc::UpdatePC, true},
        {Loc::StartTiny, false},
        {Loc::LockTimeout, 10},
        {Loc::DTelRegID, QStringLiteral("R")},
        {Loc::DTelOTID, QStringLiteral("O")},
        {Loc::DTelDTID, QStringLiteral("D")},
        {Loc::DTelLunchID, QStringLiteral("L")},
        {Loc::DTelBreakID, QStringLiteral("B")},
        {Loc::DTelSickID, QStringLiteral("S")},
        {Loc::DTelHolidayID, QStringLiteral("H")},
        {Loc::DTelVacationID, QStringLiteral("V")},
        {Loc::TestLow, 1},
        {Loc::TestHigh, 25},
    };
    // The new image comes first because the assignment replaces the whole record; fields outside
    // the list keep what NewImage gave them.
    r = LocTable().NewImage();
    for (const auto& [field, value] : defaults) r.Set(field, value);
}

// With IDs 3, 5 and 7 and Current set on 5 and 7, record 5 is kept and 7 is cleared and saved.
// With none set, 3 is marked and saved.
void CurrentLocation::Choose() {
    Tdb& loc = LocTable();
    // Sorting by ID makes the outcome repeatable: both the first Current record and the fallback
    // all.front() are the lowest of their kind.
    std::vector<Record> all = loc.Select(Query().OrderBy(Loc::ID));
    m_moreThanOne = all.size() > 1;
    std::optional<Record> current;
    for (Record& r : all) {
        if (!r.Bool(Loc::Current)) continue;
        if (!current) {
            current = r;
            continue;
        }
        // Only one location is the database's own; imports may bring others marked as theirs.
        r.Set(Loc::Current, false);
        loc.SetCurrent(r);
        (void)loc.UpdateImage(r);
    }
    if (!current && all.empty()) {
        Record fresh;
        FillNewDefaults(fresh);
        fresh.Set(Loc::ID, 0);
        // The context gets its number before the insert, so the insert already runs as location 0.
        m_db.Context().location = 0;
        loc.InsertImage(fresh);
        current = fresh;
    } else if (!current) {
        current = all.front();
        current->Set(Loc::Current, true);
        (void)loc.UpdateImage(*current);
    }
    m_config = *current;
    m_db.Context().location = static_cast<std::uint16_t>(m_config.Int(Loc::ID));
}

bool CurrentLocation::Load() {
    Tdb& loc = LocTable();
    std::optional<Record> found = loc.First(Query().Equals(Loc::ID, static_cast<std::int64_t>(m_db.Context().location)));
    // The defaults are only held in memory here; nothing is inserted, and the context keeps its
    // number.
    if (!found) {
        FillNewDefaults(m_config);
        m_config.Set(Loc::ID, static_cast<std::int64_t>(m_db.Context().location));
        return false;
    }
    m_config = *found;
    return true;
}

int CurrentLocation::LockTimeoutSeconds() const {
    // A stored 0 or negative value gives 10, and 45 stays 45.
    return std::max<int>(kMinimumLockTimeout, static_cast<int>(m_config.Int(Loc::LockTimeout)));
}

void CurrentLocation::Apply() {
    m_db.Db().SetLockTimeout(LockTimeoutSeconds());
    // The stored field has the opposite sense: ChangeOff true turns the change log off.
    m_db.changeLog = !m_config.Bool(Loc::ChangeOff);
}

}  // namespace horvik
