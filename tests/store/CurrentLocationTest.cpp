/*
 * Tests how one row of the location table becomes the current location, using a SQLite database in
 * a temporary folder and a clock fixed at one moment. Rows are added through the data module, then
 * Choose() picks, repairs or creates one and puts its number into the database context. The tests
 * read back that number, the stored rows, the log entries and the configuration record that
 * Apply() and Load() work on.
 */
#include "core/Clock.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

class CurrentLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data module and the location both refer to this database, so it is made first. The
        // workstation name must be in the context before Choose() runs, because the default record
        // is expected to carry it in AutoWS.
        m_db = std::make_unique<Database>(SqliteEngine::OpenFolder(m_dir.Path()), m_clock, nullptr);
        m_db->Context().workstation = QStringLiteral("FRONTDESK");
        m_data = std::make_unique<DataModule>(*m_db);
        m_data->OpenAll();
        m_location = std::make_unique<CurrentLocation>(
            *m_db, LocationFolders{QStringLiteral("/exp/"), QStringLiteral("/bak/"), QStringLiteral("/prog/")});
    }

    void AddLocation(int id, bool current) {
        Record r = m_data->Loc().NewImage();
        r.Set(Loc::ID, id);
        r.Set(Loc::Name, QStringLiteral("Site %1").arg(id));
        r.Set(Loc::Current, current);
        m_data->Loc().InsertImage(r);
    }

    // Code 2 leaves out the entries written by the inserts in AddLocation, so a test can count
    // just the updates that Choose() makes.
    std::vector<Record> Changes() {
        return m_data->Log().Select(Query().Equals(LogTable::Code, 2).OrderBy(LogTable::Link));
    }

    // Members are destroyed in reverse order, so the location and the data module go before the
    // database they refer to, and the database before its clock and folder.
    TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    std::unique_ptr<Database> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<CurrentLocation> m_location;
};

TEST_F(CurrentLocationTest, AnEmptyTableStartsWithLocationZeroAndItsDefaults) {
    // The stale 7 proves that Choose() overwrites the context even when it has to create the
    // record itself.
    m_db->Context().location = 7;
    m_location->Choose();
    EXPECT_EQ(m_db->Context().location, 0);
    EXPECT_FALSE(m_location->MoreThanOneLocation());
    std::vector<Record> locs = m_data->Loc().Select(Query());
    ASSERT_EQ(locs.size(), 1u);
    const Record& r = locs.front();
    EXPECT_EQ(r.Int(Loc::ID), 0);
    EXPECT_TRUE(r.Bool(Loc::Current));
    // The paths are the three folders from SetUp with a tail added. LastBackup is the fixed
    // clock's moment, and NextBackup is the same time two days later.
    const std::pair<int, Value> expected[] = {
        {Loc::Name, QStringLiteral("New Location")},
        {Loc::TelePath, QStringLiteral("/exp/USTelePunch/")},
        {Loc::PaychexPath, QStringLiteral("/exp/")},
        {Loc::BackupPath, QStringLiteral("/bak/")},
        {Loc::AlarmRemainFile, QStringLiteral("/prog/red_alert.wav")},
        {Loc::ClockOutAlert, QStringLiteral("/prog/alarm_7.wav")},
        {Loc::AutoWS, QStringLiteral("FRONTDESK")},
        {Loc::ADPHours3Code, QStringLiteral("PTO")},
        {Loc::ADPHours3Type, 4},
        {Loc::HoursPlaces, 2},
        {Loc::LunchDed, 45},
        {Loc::MaxBreak, 20},
        {Loc::AutoLunch, 6.0},
        {Loc::LockTimeout, 10},
        {Loc::BoLoginPwd, true},
        {Loc::BoClkInPwd, false},
        {Loc::StartTiny, false},
        {Loc::SyncStart, DateTime::FromTime(QTime(23, 30))},
        {Loc::AutoOut2, DateTime::FromTime(QTime(5, 0))},
        {Loc::LastBackup, DateTime::FromParts(2026, 12, 19, 13, 30, 5)},
        {Loc::NextBackup, DateTime::FromParts(2026, 12, 21, 13, 30, 5)},
        {Loc::FeAskLunch6, 60},
        {Loc::TestHigh, 25},
    };
    for (const auto& [field, value] : expected) {
        // Normalize turns the plain literal into the form the field stores, so both sides compare
        // as the same kind.
        EXPECT_EQ(r.Get(field), Record::Normalize(m_data->Loc().Def().Field(field), value))
            << m_data->Loc().Def().Field(field).name.toStdString();
    }
    // The add is logged like any other.
    EXPECT_EQ(m_data->Log().Select(Query().Equals(LogTable::FileID, QStringLiteral("LOC"))).size(), 1u);
}

TEST_F(CurrentLocationTest, OfTwoCurrentRecordsTheLowerIdStaysAndTheOtherIsClearedWithALog) {
    // The higher ID goes in first, so choosing by insertion order would give 5 and fail.
    AddLocation(5, true);
    AddLocation(2, true);
    m_location->Choose();
    EXPECT_EQ(m_db->Context().location, 2);
    EXPECT_TRUE(m_location->MoreThanOneLocation());
    EXPECT_FALSE(m_data->Loc().First(Query().Equals(Loc::ID, 5))->Bool(Loc::Current));
    std::vector<Record> changes = Changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Text(LogTable::Key), QStringLiteral("5"));
    // The log data holds the field name, the old value and the new value, each ended by a line
    // break.
    EXPECT_TRUE(changes[0].Text(LogTable::Data).contains(QStringLiteral("Current\r\nYes\r\nNo\r\n")));
}

TEST_F(CurrentLocationTest, WithoutACurrentRecordTheLowestIdBecomesCurrent) {
    AddLocation(4, false);
    AddLocation(3, false);
    m_location->Choose();
    EXPECT_EQ(m_db->Context().location, 3);
    EXPECT_TRUE(m_data->Loc().First(Query().Equals(Loc::ID, 3))->Bool(Loc::Current));
    EXPECT_EQ(m_location->Configuration().Text(Loc::Name), QStringLiteral("Site 3"));
    // Only record 3 is written; record 4 was already not current and gets no log entry.
    EXPECT_EQ(Changes().size(), 1u);
}

TEST_F(CurrentLocationTest, LockTimeoutHasAFloorOfTenSecondsAndChangeOffStopsTheLog) {
    m_location->Choose();
    struct Case {
        int lockTimeout;
        int seconds;
    };
    for (const Case& c : {Case{5, 10}, Case{10, 10}, Case{11, 11}, Case{30, 30}}) {
        // The timeout is read straight from the configuration record, without Apply(): 5 is raised
        // to 10, while 11 stays 11.
        m_location->Configuration().Set(Loc::LockTimeout, c.lockTimeout);
        EXPECT_EQ(m_location->LockTimeoutSeconds(), c.seconds) << c.lockTimeout;
    }
    m_location->Configuration().Set(Loc::ChangeOff, true);
    // Setting ChangeOff alone is not enough here; Apply() carries it over to the database's
    // changeLog switch, with the sense reversed.
    m_location->Apply();
    EXPECT_FALSE(m_db->changeLog);
    m_location->Configuration().Set(Loc::ChangeOff, false);
    m_location->Apply();
    EXPECT_TRUE(m_db->changeLog);
}

TEST_F(CurrentLocationTest, LoadFindsTheRecordAgainOrFallsBackToDefaults) {
    AddLocation(1, true);
    m_location->Choose();
    Record r = *m_data->Loc().First(Query().Equals(Loc::ID, 1));
    r.Set(Loc::Name, QStringLiteral("Renamed"));
    // This write goes past m_location, whose configuration shows the new name only after Load().
    ASSERT_TRUE(m_data->Loc().UpdateImage(r));
    EXPECT_TRUE(m_location->Load());
    EXPECT_EQ(m_location->Configuration().Text(Loc::Name), QStringLiteral("Renamed"));
    m_data->Loc().LocateForEdit(Value(1));
    m_data->Loc().DeleteLogged();
    EXPECT_FALSE(m_location->Load());
    EXPECT_EQ(m_location->Configuration().Text(Loc::Name), QStringLiteral("New Location"));
    // The defaults replace the lost record's values, but the ID stays that of the location chosen
    // before.
    EXPECT_EQ(m_location->Configuration().Int(Loc::ID), 1);
}

}  // namespace
}  // namespace horvik::test
