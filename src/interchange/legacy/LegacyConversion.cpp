/*
 * Turns a folder of old data files into records of the current tables. ConvertLegacyData demands a
 * backup and then runs a Converter while ConversionSwitches holds the change log and audit
 * stamping off. Old records are wrapped in OldRecord, their fields go through ConvertInto into an
 * image, the table's rules adjust it, and it is inserted or updated. The order counts:
 * configuration fields are copied into the locations once the tables are done, and
 * FinishLunchHours then picks up the marks that the Times rules left behind. Failed saves are
 * counted and passed over, while a LegacyReadError ends the run.
 */
#include "interchange/legacy/LegacyConversion.h"

#include "access/Administrator.h"
#include "access/BuiltInProfiles.h"
#include "core/Interaction.h"
#include "core/Link.h"
#include "core/Progress.h"
#include "interchange/legacy/LegacyTable.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/Punch.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace horvik {

namespace {

// Fields of the cfg record that must not replace a location's own ID and audit data; written in
// upper case because the names are raised before the test.
constexpr const char* kCfgExcluded =
    "ID,UPDLOC,UPDDATE,UPDTIME,UPDUSER,ADD LOC,ADD DATE,ADD TIME,ADD USER,ADDED,LAST UPDATE";
constexpr const char* kProgressCaption = "Conversion Progress";

bool Named(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Restores the write switches and the background work however the conversion ends.
class ConversionSwitches {
public:
    // Both flags are saved before they are cleared, so the destructor puts back the caller's
    // values and not simply true.
    ConversionSwitches(Database& db, const LegacyConversionPorts& ports)
        : m_db(db), m_ports(ports), m_changeLog(db.changeLog), m_audit(db.auditStamping) {
        m_db.changeLog = false;
        // The old records keep their own audit fields; the record rules stamp what is too old.
        m_db.auditStamping = false;
        if (m_ports.backgroundWork) m_ports.backgroundWork(false);
    }
    ~ConversionSwitches() {
        m_db.changeLog = m_changeLog;
        m_db.auditStamping = m_audit;
        if (m_ports.backgroundWork) m_ports.backgroundWork(true);
    }
    // A copy would restore the flags a second time, at the end of its own life.
    ConversionSwitches(const ConversionSwitches&) = delete;
    ConversionSwitches& operator=(const ConversionSwitches&) = delete;

private:
    Database& m_db;
    // Held by reference, so the ports must outlive this object; the destructor still calls
    // backgroundWork.
    const LegacyConversionPorts& m_ports;
    bool m_changeLog;
    bool m_audit;
};

// One old record as the conversion reads it.
class OldRecord {
public:
    // Owns the bytes but only refers to the table, so the tDB must outlive the record.
    OldRecord(const tDB& table, QByteArray bytes) : m_table(table), m_bytes(std::move(bytes)) {}
    [[nodiscard]] const tDB& Table() const { return m_table; }
    [[nodiscard]] bool Has(const char* name) const { return m_table.Field(QLatin1String(name)) != nullptr; }
    [[nodiscard]] LegacyValue Of(const tFld& f) const { return m_table.ValueOf(f, m_bytes); }
    // A field that the old table lacks gives a default LegacyValue and no error; callers that must
    // tell the difference ask Has first.
    [[nodiscard]] LegacyValue Of(const char* name) const {
        const tFld* f = m_table.Field(QLatin1String(name));
        return f != nullptr ? Of(*f) : LegacyValue{};
    }
    // Text is parsed, and text that is no number gives 0.
    [[nodiscard]] double Number(const char* name) const {
        const LegacyValue v = Of(name);
        return v.kind == LegacyKind::Text ? v.text.toDouble() : v.number;
    }
    // A day field "X Date" with its seconds field "X Time": the day plus the seconds; none as 0.
    [[nodiscard]] std::optional<DateTime> Paired(const tFld& day) const {
        // The last four letters are replaced to find the partner, so "In Date" looks for "In
        // Time". Returning nullopt means that the field is not half of a pair and is converted by
        // itself.
        if (day.type != 13 || !day.name.endsWith(QLatin1String("Date"), Qt::CaseInsensitive)) return std::nullopt;
        const tFld* time = m_table.Field(day.name.left(day.name.size() - 4) + QStringLiteral("Time"));
        if (time == nullptr || time->type != 5) return std::nullopt;
        const LegacyValue d = Of(day);
        // A pair without a day is an empty date-time whatever its seconds hold. Returning nullopt
        // here would send the field through the plain conversion instead.
        if (d.kind != LegacyKind::Day) return DateTime();
        const LegacyValue t = Of(*time);
        // Seconds become a fraction of a day: 43200 seconds add 0.5 to the day number.
        return DateTime(d.number + (t.kind == LegacyKind::Seconds ? t.number / DateTime::kSecondsPerDay : 0.0));
    }

private:
    const tDB& m_table;
    QByteArray m_bytes;
};

// An old value into a current field, as the target's kind takes it.
void ConvertInto(Record& image, int target, const OldRecord& old, const tFld& from) {
    const FieldDef& f = image.Def().Field(target);
    // A pair is settled here even when the target is no date or time field; nothing is set then.
    if (std::optional<DateTime> pair = old.Paired(from)) {
        if (f.IsDateTimeKind()) image.Set(target, Value(*pair));
        return;
    }
    const LegacyValue v = old.Of(from);
    switch (v.kind) {
        case LegacyKind::Text:
            if (f.IsText() || f.kind == FieldKind::Memo) image.Set(target, Value(v.text));
            break;
        case LegacyKind::Link:
            // A zero link leaves the record's own Link to the link rule.
            if (v.text.isEmpty() && Named(f.name, "Link")) break;
            if (f.IsText()) image.Set(target, Value(v.text));
            break;
        case LegacyKind::Number:
            // Rounded to the nearest whole number, halves away from zero, so 2.5 is stored as 3. A
            // target that is neither whole, Float nor Money keeps its value.
            if (f.IsWholeNumber()) {
                image.Set(target, Value(static_cast<std::int64_t>(std::llround(v.number))));
            } else if (f.kind == FieldKind::Float || f.kind == FieldKind::Money) {
                image.Set(target, Value(v.number));
            }
            break;
        case LegacyKind::Whole:
            image.Set(target, Value(static_cast<std::int64_t>(v.number)));
            break;
        case LegacyKind::Flag:
            if (f.kind == FieldKind::Boolean) image.Set(target, Value(v.flag));
            break;
        case LegacyKind::Seconds:
            if (f.kind == FieldKind::Time || f.kind == FieldKind::DateTime) {
                // Only the fraction of a day is stored, with no day part: 21600 seconds give 0.25.
                image.Set(target, Value(DateTime(v.number / DateTime::kSecondsPerDay)));
            }
            break;
        case LegacyKind::Day:
            if (f.kind == FieldKind::Date || f.kind == FieldKind::DateTime)
                image.Set(target, Value(DateTime(v.number)));
            break;
        case LegacyKind::None:
            // A missing value of type 5 or 13 empties the target, so a record being updated loses
            // its stored date. Missing values of other types leave the field as it was.
            if ((from.type == 5 || from.type == 13) && f.IsDateTimeKind()) image.Set(target, Value(DateTime()));
            break;
    }
}

// An old field into the current field of another name, when both exist.
void ConvertRenamed(Record& image, const OldRecord& old, const char* oldName, int target) {
    // Called after the fields of equal name have been copied, so the renamed field has the last
    // word.
    if (const tFld* f = old.Table().Field(QLatin1String(oldName))) ConvertInto(image, target, old, *f);
}

// Holds what lasts for one whole run: the count of save errors and the link of the default
// profile. It refers to the ports without owning them, so they must outlive it.
class Converter {
public:
    Converter(const LegacyConversionPorts& ports, QString folder)
        : m_ports(ports), m_data(ports.data), m_db(ports.data.Db()), m_folder(std::move(folder)) {}

    void ConvertTable(Tdb& table, const QString& fileName, QStringList& lines);
    void CopyConfiguration();
    void FinishLunchHours();
    int saveErrors = 0;

private:
    // Skipped covers records left out by rule as well as failed saves; neither appears in the
    // table's counts.
    enum class Outcome { Skipped, Added, Modified };
    Outcome ConvertRecord(Tdb& table, const OldRecord& old);
    void ApplyTableRules(Tdb& table, Record& image, const OldRecord& old, bool isNew);
    void StampOldAudit(Tdb& table, Record& image);
    void MakeIdUnique(Tdb& table, Record& image);
    [[nodiscard]] QString StoredPassword(const QString& old, bool scrambled) const;
    [[nodiscard]] DateTime Now() { return m_db.CurrentTime(); }

    const LegacyConversionPorts& m_ports;
    DataModule& m_data;
    Database& m_db;
    QString m_folder;
    // Link of the default profile, fetched for the first new Per record from a file below version
    // 4 and reused for the later ones; empty until then.
    QString m_defaultProfile;
};

// Converts one old file in a single transaction and appends the line with its counts. A
// LegacyReadError is not caught here, so it passes over the commit, the end of the progress
// display and the line.
void Converter::ConvertTable(Tdb& table, const QString& fileName, QStringList& lines) {
    m_ports.progress.Show(QString::fromLatin1(kProgressCaption),
                          QStringLiteral("Opening ") + fileName + QStringLiteral(".dat"), 0);
    tDB old(m_folder, fileName);
    old.OpenData();
    const std::int64_t count = old.RecordCount();
    // The progress display takes an int, so a larger count is capped.
    m_ports.progress.Show(QString::fromLatin1(kProgressCaption),
                          QStringLiteral("Converting ") + fileName + QStringLiteral(".dat"),
                          static_cast<int>(std::min<std::int64_t>(count, INT32_MAX)));
    int added = 0;
    int modified = 0;
    Transaction tx(m_db);
    for (std::int64_t n = 1; n <= count; ++n) {
        m_ports.progress.Step(static_cast<int>(std::min<std::int64_t>(n, INT32_MAX)), QString());
        std::optional<QByteArray> bytes = old.ReadRecord(n);
        // A record number that yields no bytes is passed over and counted nowhere.
        if (!bytes) continue;
        switch (ConvertRecord(table, OldRecord(old, std::move(*bytes)))) {
            case Outcome::Added:
                ++added;
                break;
            case Outcome::Modified:
                ++modified;
                break;
            case Outcome::Skipped:
                break;
        }
    }
    tx.Commit();
    m_ports.progress.End();
    lines << QStringLiteral("Table: %1  Records Added: %2  Records Modified: %3")
                 .arg(table.TableName())
                 .arg(added)
                 .arg(modified);
}

// Looks for a stored record first, because that decides the starting image: an update begins with
// the stored values and keeps the fields that the old file lacks, an insert begins with a cleared
// image. The copying must come before the table rules and the ID check, since both read the copied
// values.
Converter::Outcome Converter::ConvertRecord(Tdb& table, const OldRecord& old) {
    const QString& name = table.TableName();
    if (Named(name, "Per") && old.Has("Kind") && std::llround(old.Number("Kind")) == 1) return Outcome::Skipped;

    Record image = table.NewImage();
    bool found = false;
    // Loc records are matched by ID, those of other tables by link. An empty link matches nothing,
    // so such a record is added.
    if (Named(name, "Loc")) {
        found = old.Has("ID") && table.FindImage(Loc::ID, Value(std::llround(old.Number("ID"))), image);
    } else if (table.LinkPosition() >= 0) {
        const QString link = old.Of("link").text;
        found = !Link::IsEmpty(link) && table.FindImage(table.LinkPosition(), Value(link), image);
    }
    // Converting such a record again would mark its lunch hours again, and FinishLunchHours would
    // split a record that an earlier run has already split.
    if (found && Named(name, "Times") && old.Table().Version() < 4) return Outcome::Skipped;
    if (!found) table.ClearImage(image);

    for (const tFld& f : old.Table().Fields()) {
        const int target = image.Def().FieldIndex(f.name);
        if (target >= 0 && !Named(f.name, "DelPtr")) ConvertInto(image, target, old, f);
    }
    StampOldAudit(table, image);
    ApplyTableRules(table, image, old, !found);
    MakeIdUnique(table, image);
    const int linkField = table.LinkPosition();
    // Whatever form Link::IsEmpty takes for empty is brought to plain empty text before the
    // insert.
    if (!found && linkField >= 0 && Link::IsEmpty(image.Text(linkField))) image.Set(linkField, Value(QString()));

    try {
        if (found) {
            (void)table.UpdateImage(image, {}, false);
        } else {
            table.InsertImage(image, {}, false);
        }
    } catch (const HorvikError& e) {
        // One refused record does not stop the table; the error is shown and counted, and the loop
        // goes on with the next record.
        ++saveErrors;
        m_ports.interaction.ShowPassingError(QStringLiteral("Save error ") + e.Text(), 0);
        return Outcome::Skipped;
    }
    return found ? Outcome::Modified : Outcome::Added;
}

// Relies on eight audit fields in a row from AuditStart, with the date second in each half: with a
// start of 20 the dates tested are fields 21 and 25. A half dated before 1995, or with an empty
// date, is stamped with the present location, time, user and workstation. The halves are judged
// separately, so a good add date survives a bad update date. A negative start means that the table
// has no audit fields.
void Converter::StampOldAudit(Tdb& table, Record& image) {
    const int a = table.AuditStart();
    if (a < 0) return;
    const DateTime cutoff = DateTime::FromParts(1995, 1, 1);
    const WorkContext& ctx = m_db.Context();
    // The update half (UpdLoc, UpdDate, UpdUser, UpdWS), then the add half in the same order.
    for (int half : {0, 4}) {
        if (image.Date(a + half + 1) >= cutoff) continue;
        image.Set(a + half, Value(static_cast<std::int64_t>(ctx.location)));
        image.Set(a + half + 1, Value(Now()));
        image.Set(a + half + 2, Value(ctx.userLink));
        image.Set(a + half + 3, Value(ctx.workstation));
    }
}

// The hash must be made from the plain password, so scrambled text is turned back first. Callers
// tell the two forms apart by the presence of the old field PwdEncr, not by its value.
QString Converter::StoredPassword(const QString& old, bool scrambled) const {
    const QString plain = scrambled ? UnscramblePassword(old, m_ports.passwords.scrambleKey) : old;
    return HashPassword(plain);
}

// Covers what copying by equal names cannot do: renamed fields, values derived from others, and
// defaults. The image already holds the copied values here. isNew keeps the defaults of Per and
// Loc away from records that were already stored.
void Converter::ApplyTableRules(Tdb& table, Record& image, const OldRecord& old, bool isNew) {
    const QString& name = table.TableName();
    const double version = old.Table().Version();
    if (Named(name, "Times")) {
        ConvertRenamed(image, old, "Hours Type", Times::TimeHT);
        // Files of exactly version 4.0 have types 1 and 2 both stored as 0. This must follow the
        // renaming above, which would put the old number back.
        if (version == 4.0 && old.Has("Hours Type")) {
            const std::int64_t type = std::llround(old.Number("Hours Type"));
            if (type == 1 || type == 2) image.Set(Times::TimeHT, Value(0));
        }
        // Without an Out Date the out time is placed on the day of InDate, and one day later if
        // that would lie before the start. With a start at 22:00 and 21600 seconds the first
        // result is 06:00 of the same day, so a day is added. An out time equal to the start stays
        // on the same day.
        if (!old.Has("Out Date") && old.Has("Out Time")) {
            const DateTime in = image.Date(Times::InDate);
            const LegacyValue t = old.Of("Out Time");
            if (t.kind == LegacyKind::Seconds) {
                DateTime out = in.DatePart().AddSeconds(t.number);
                if (out < in) out = out.AddDays(1);
                image.Set(Times::OutDate, Value(out));
            }
        }
        if (version < 4) {
            // Lunch length in hours, left unset when neither source below supplies one. The note
            // line "Lunch deduct: 0.50" splits at the blanks into three parts, of which the third
            // is the number; a line without a third part gives 0. Only the first such line is used
            // and removed.
            std::optional<double> lunch;
            QStringList notes = image.Text(Times::Notes).split(QStringLiteral("\r\n"));
            for (qsizetype i = 0; i < notes.size(); ++i) {
                if (!notes.at(i).startsWith(QLatin1String("Lunch deduct: "))) continue;
                lunch = notes.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(2).toDouble();
                notes.removeAt(i);
                break;
            }
            // The field wins over the note line. It counts hundredths of an hour, so 50 becomes
            // 0.5.
            if (old.Has("Lunch Hours")) lunch = old.Number("Lunch Hours") / 100.0;
            if (lunch) {
                image.Set(Times::Notes, Value(notes.join(QStringLiteral("\r\n"))));
                // InWS and OutWS carry the lunch through the save: the marker in one, the hours as
                // text such as "0.50" in the other. FinishLunchHours finds the record by the
                // marker and empties both.
                image.Set(Times::InWS, Value(QString::fromLatin1(kLunchHoursMarker)));
                image.Set(Times::OutWS, Value(QString::number(*lunch, 'f', 2)));
            }
        }
    } else if (Named(name, "SP")) {
        const QString id = image.Text(SP::ID);
        if (id == QLatin1String(kLoggedOutProfileId) || id == QLatin1String(kDefaultProfileId)) {
            image.Set(QStringLiteral("AskPasswordforEmplReports"), Value(true));
        }
    } else if (Named(name, "Per")) {
        ConvertRenamed(image, old, "Round Method", Per::PerRoundMethod);
        // Tested on the old field because without it a found record still holds its stored hash,
        // which must not be hashed a second time.
        if (old.Has("Password"))
            image.Set(Per::Password, Value(StoredPassword(image.Text(Per::Password), old.Has("PwdEncr"))));
        // These values replace anything copied under the same names. The vacation and sick rates
        // start at the hourly rate, which the copying has already put into the image.
        if (isNew && version < 4) {
            image.Set(Per::OTRate, Value(1.5));
            image.Set(Per::MultiplyOT, Value(true));
            image.Set(Per::DTRate, Value(2.0));
            image.Set(Per::MultiplyDT, Value(true));
            image.Set(Per::OvertimeTH, Value(40.0));
            image.Set(Per::DoubleTimeTH, Value(60.0));
            image.Set(Per::VacationRate, image.Get(Per::HourlyRate));
            image.Set(Per::SickRate, image.Get(Per::HourlyRate));
            image.Set(Per::RegJobRate, Value(true));
            image.Set(Per::OTJobRate, Value(true));
            image.Set(Per::DTJobRate, Value(true));
            image.Set(Per::RecordBreaks, Value(true));
            if (m_defaultProfile.isEmpty()) {
                m_defaultProfile = EnsureBuiltInProfile(m_data.Sp(), BuiltInProfile::Default).Text(SP::Link);
            }
            image.Set(Per::Sec, Value(m_defaultProfile));
        }
    } else if (Named(name, "In")) {
        ConvertRenamed(image, old, "Hours Type", In::InHT);
    } else if (Named(name, "Acct")) {
        ConvertRenamed(image, old, "Type", Acct::AcctType);
        // The old flag has the opposite sense, so it is inverted; without the old field Active
        // stays as the image has it.
        if (old.Has("Inactive")) image.Set(Acct::Active, Value(!old.Of("Inactive").flag));
    } else if (Named(name, "User")) {
        image.Set(User::UserDefined, Value(true));
        ConvertRenamed(image, old, "Text", User::Data);
    } else if (Named(name, "Loc") && isNew) {
        if (old.Has("Password"))
            image.Set(Loc::Password, Value(StoredPassword(image.Text(Loc::Password), old.Has("PwdEncr"))));
        image.Set(Loc::SplitDays, Value(true));
        image.Set(Loc::SyncClock, Value(true));
        image.Set(Loc::HoursPlaces, Value(2));
    }
}

// Appends 1, 2, 3 and so on until no other record has the ID, shortening the base where the width
// demands it. With a width of 6 and SMITHS taken, the first try is SMITH1, and the tenth is
// SMIT10. An ID that is free stays as it is, and tables without a text field named ID are left
// alone.
void Converter::MakeIdUnique(Tdb& table, Record& image) {
    const int id = image.Def().FieldIndex(QStringLiteral("ID"));
    const int link = table.LinkPosition();
    if (id < 0 || !image.Def().Field(id).IsText()) return;
    const QString own = link >= 0 ? image.Text(link) : QString();
    const int width = image.Def().Field(id).size;
    QString base = image.Text(id);
    QString candidate = base;
    for (int n = 1;; ++n) {
        Query q;
        q.Equals(id, Value(candidate));
        // A record being updated would otherwise find itself under its own ID and be given a new
        // one.
        if (link >= 0 && !Link::IsEmpty(own)) q.Where(link, CompareOp::NotEqual, Value(own));
        if (!table.First(q)) break;
        // The number must fit the field, or the stored ID would be the taken one again.
        const QString suffix = QString::number(n);
        while (!base.isEmpty() && base.size() + suffix.size() > width) base.chop(1);
        candidate = base + suffix;
    }
    image.Set(id, Value(candidate));
}

// Copies the first readable cfg record into each location record, and does nothing when either cfg
// file is missing or no record can be read. Run after the tables, it also reaches the locations
// that were just converted.
void Converter::CopyConfiguration() {
    const QString cfg = m_folder + QStringLiteral("cfg");
    if (!QFileInfo::exists(cfg + QStringLiteral(".str")) || !QFileInfo::exists(cfg + QStringLiteral(".dat"))) return;
    tDB old(m_folder, QStringLiteral("cfg"));
    old.OpenData();
    std::optional<QByteArray> bytes;
    for (std::int64_t n = 1; n <= old.RecordCount() && !bytes; ++n) bytes = old.ReadRecord(n);
    if (!bytes) return;
    const OldRecord record(old, std::move(*bytes));
    Tdb& loc = m_data.Loc();
    const QString excluded = QString::fromLatin1(kCfgExcluded);
    Transaction tx(m_db);
    for (Record image : loc.Select(Query())) {
        for (const tFld& f : old.Fields()) {
            const int target = image.Def().FieldIndex(f.name);
            if (target >= 0 && !excluded.contains(f.name.toUpper())) ConvertInto(image, target, record, f);
        }
        // One old field fills both current ones, so the two start out with the same method.
        ConvertRenamed(image, record, "Round Method", Loc::CfgRoundMethod);
        ConvertRenamed(image, record, "Round Method", Loc::CfgRoundMethodOut);
        // Audit stamping is off during the conversion, so the update stamp is set by hand.
        image.Set(Loc::UpdLoc, Value(static_cast<std::int64_t>(m_db.Context().location)));
        image.Set(Loc::UpdDate, Value(Now()));
        try {
            (void)loc.UpdateImage(image, {}, false);
        } catch (const HorvikError& e) {
            ++saveErrors;
            m_ports.interaction.ShowPassingError(QStringLiteral("Save error ") + e.Text(), 0);
        }
    }
    tx.Commit();
}

// Second half of the lunch conversion, which needs the records and their employees to be stored
// already. It selects by the marker alone, so records left marked by an earlier run that broke off
// are finished too.
void Converter::FinishLunchHours() {
    Tdb& times = m_data.Times();
    // Selected into a vector beforehand, so the records inserted in the loop are not visited by
    // it.
    const std::vector<Record> marked =
        times.Select(Query().Equals(Times::InWS, Value(QString::fromLatin1(kLunchHoursMarker))));
    if (marked.empty()) return;
    PunchContext punches(m_data, m_ports.location.Configuration(), m_ports.interaction, TablePorts(m_data));
    Transaction tx(m_db);
    for (Record record : marked) {
        const double hours = record.Text(Times::OutWS).toDouble();
        // Emptied before any save, so neither this record nor the one inserted from it below keeps
        // the marker; the hours have been read by now.
        record.Set(Times::InWS, Value(QString()));
        record.Set(Times::OutWS, Value(QString()));
        // Without positive hours or a known employee the record only loses its marks and no lunch
        // is inserted.
        const std::optional<Record> employee = hours > 0 ? punches.Employee(record.Text(Times::Emp)) : std::nullopt;
        if (!employee) {
            (void)times.UpdateImage(record, {}, false);
            continue;
        }
        // The first part keeps the record and its link; the rest after the lunch is a record of its own.
        InsertLunchRecord(punches, record, record.Text(Times::Notes), QString(), HoursType::Lunch, false, DateTime(),
                          hours, *employee);
        // The notes were already handed to InsertLunchRecord and must not appear twice. The link
        // must be emptied, since the first part keeps it.
        record.Set(Times::Notes, Value(QString()));
        record.Set(Times::Link, Value(QString()));
        times.InsertImage(record, {}, false);
    }
    tx.Commit();
}

// The tables of the folder's structure files, by the old file name, in name order.
std::vector<std::pair<QString, Tdb*>> ListedTables(DataModule& data, const QString& folder) {
    // A structure file counts when its name up to the first dot is that of a current table,
    // whatever the case, with "time" standing for Times. Change logs and unknown names are passed
    // over.
    std::vector<std::pair<QString, Tdb*>> tables;
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (!file.endsWith(QLatin1String(".str"), Qt::CaseInsensitive)) continue;
        const QString name = file.section(QLatin1Char('.'), 0, 0);
        if (name.contains(QLatin1String(" CHG LOG "), Qt::CaseInsensitive)) continue;
        const QString tableName = Named(name, "time") ? QStringLiteral("Times") : name;
        Tdb* table = nullptr;
        for (const Tdb* t : data.Tables()) {
            if (t->TableName().compare(tableName, Qt::CaseInsensitive) == 0) table = const_cast<Tdb*>(t);
        }
        // The name is kept as found on disk, only without its four-character ending, because
        // ConvertTable opens the old files by it.
        if (table != nullptr) tables.emplace_back(file.left(file.size() - 4), table);
    }
    return tables;
}

}  // namespace

LegacyConversionResult ConvertLegacyData(const LegacyConversionPorts& ports, const QString& folderPath) {
    LegacyConversionResult result;
    // A missing backup function counts as a failed backup; the return comes before any window is
    // closed or any record written.
    if (!ports.backup || !ports.backup()) {
        ports.interaction.ShowError(QString::fromLatin1(kMustBackupFirst));
        return result;
    }
    if (ports.closeWindows) ports.closeWindows();
    QString folder = folderPath;
    // CopyConfiguration joins folder and file name directly, so the separator must be there. An
    // empty folder stays empty, as a lone slash would mean the root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator())) {
        folder += QLatin1Char('/');
    }
    Database& db = ports.data.Db();
    QStringList tableLines;
    Converter converter(ports, folder);
    {
        // Lives only in this block, so the location and administrator steps further down run with
        // the flags restored and background work on.
        ConversionSwitches switches(db, ports);
        try {
            for (const auto& [file, table] : ListedTables(ports.data, folder))
                converter.ConvertTable(*table, file, tableLines);
            converter.CopyConfiguration();
            converter.FinishLunchHours();
        } catch (const LegacyReadError& e) {
            // The error may have left ConvertTable before its End, so the progress display is
            // closed here. Tables committed before it stay converted, and the steps after the
            // failing one are left out.
            ports.progress.End();
            result.failure = e.Text();
        }
    }
    // Set after a read error as well, since earlier tables may already be changed; failure tells
    // the two cases apart.
    result.converted = true;
    result.saveErrors = converter.saveErrors;
    if (result.failure) {
        ports.interaction.ShowError(*result.failure);
    } else {
        // Counts are reported only for a run without a read error. An empty list means that no
        // structure file matched a table.
        result.lines = tableLines.isEmpty() ? QStringList{QString::fromLatin1(kNoFilesForConversion)}
                                            : QStringList{QString::fromLatin1(kFinishedConversion)} + tableLines;
        ports.interaction.ShowInformation(result.lines.join(QStringLiteral("\r\n")));
    }
    // Old location records may have brought another Current one, and old employees may have replaced
    // the administrator.
    ports.location.Choose();
    // Must come before the administrator step, which takes the number of the location settled
    // here.
    ports.location.Apply();
    (void)EnsureAdministrator(ports.data, EnsureBuiltInProfiles(ports.data.Sp()), ports.location.Number(),
                              ports.passwords);
    return result;
}

}  // namespace horvik
