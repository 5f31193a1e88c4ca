/*
 * Writes small old-format tables into a temporary folder, converts them into the fixture's
 * database and checks the stored records, the report lines and the messages shown. LegacyWriter
 * builds the old files, Convert runs the conversion with scripted ports, and the tests then read
 * the tables back by link or in sorted order. Several tests convert the same folder twice, since a
 * repeated run has to find its earlier records by link. The conversion suspends background work,
 * change logging and audit stamping while it runs, so the tests also check that these are on again
 * afterwards, even after a failure. The last tests cover the form that picks the starting folder
 * and remembers it.
 */
#include "access/BuiltInProfiles.h"
#include "access/Passwords.h"
#include "core/Link.h"
#include "core/Progress.h"
#include "core/ReadyCounter.h"
#include "interchange/legacy/ConversionForm.h"
#include "interchange/legacy/LegacyConversion.h"
#include "store/Query.h"
#include "store/schema/AdminTables.h"
#include "timeclock/TimeclockFixture.h"

#include <gtest/gtest.h>

#include "LegacyWriter.h"
#include "support/EngineChoice.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace horvik::test {
namespace {

using F = LegacyWriter::Field;

// Type 1 is a text field, and its width limits what an ID can hold; the renumbering of duplicate
// IDs depends on that.
F Text(const char* name, int width) { return F{QString::fromLatin1(name), 1, width}; }
// Leaves the width at 0. Memo fields (type 12) need a third value as well, so the tests build
// those as F directly.
F Of(const char* name, int type, int decimals = 0) { return F{QString::fromLatin1(name), type, 0, decimals}; }

const QString kLink = QStringLiteral("link");

class LegacyConversionTest : public TimeclockFixture {
protected:
    // The base class goes first because it creates m_db. NewEngine can return null, hence the
    // check before the clock is switched.
    void SetUp() override {
        TimeclockFixture::SetUp();
        // "Now" is the fixture's clock on either engine, so stamps can be compared.
        if (m_db) m_db->SetUseServerTime(false);
    }
    // For engines other than SQLite the store is kept in m_store, so that it outlives this call
    // and the engine opened from it can be used for the whole test.
    std::unique_ptr<Engine> NewEngine() override {
        if (kBuiltEngine == EngineKind::Sqlite) return TimeclockFixture::NewEngine();
        OpenTestStore(kBuiltEngine, m_store);
        return m_store ? m_store->Open() : nullptr;
    }
    // Runs one conversion of m_old. backupMade is the answer the conversion gets when it asks
    // whether a backup exists. Calls on the background port are appended to m_background, so a
    // second Convert in the same test adds to the list and does not start a new one.
    LegacyConversionResult Convert(bool backupMade = true) {
        const LegacyConversionPorts ports{*m_data,
                                          *m_location,
                                          m_ui,
                                          m_progress,
                                          PasswordSettings{},
                                          [backupMade] { return backupMade; },
                                          {},
                                          [this](bool on) { m_background.push_back(on); }};
        return ConvertLegacyData(ports, m_old.Path());
    }
    // Returns the records in the order of one field, which lets the tests address them by
    // position.
    std::vector<Record> All(Tdb& table, int orderBy) { return table.Select(Query().OrderBy(orderBy)); }
    // Looks for a part of the text in all messages so far; messages of an earlier conversion in
    // the same test count too.
    [[nodiscard]] bool Shown(const QString& text) const {
        for (const MessageRequest& m : m_ui.Messages()) {
            if (m.text.contains(text)) return true;
        }
        return false;
    }

    // Old employees: two SMITHs, a record of kind 1, one updated in 1990.
    void WriteEmployees(const QString& version = QStringLiteral("3")) {
        LegacyWriter w(QStringLiteral("per"), version,
                       {Of("link", 18), Text("ID", 10), Text("Name", 30), Of("Kind", 9), Of("Hourly Rate", 6),
                        Text("Password", 20), Of("Round Method", 7), Of("UpdDate", 13), Of("UpdTime", 5),
                        Of("Add Date", 13), Of("Add Time", 5)});
        // Link, ID, name, kind and update day differ by row; the rest is the same for all three.
        // LinkTo with location 3 and counter 1 is read back later as the link 000300000001: four
        // digits of location, then eight of counter.
        auto row = [&](std::uint32_t n, const char* id, const char* name, int kind, QDate updated) {
            w.Add(w.NewRow()
                      .LinkTo(kLink, 3, n)
                      .Text(QStringLiteral("ID"), QString::fromLatin1(id))
                      .Text(QStringLiteral("Name"), QString::fromLatin1(name))
                      .Int(QStringLiteral("Kind"), kind)
                      .Real(QStringLiteral("Hourly Rate"), 12.5)
                      .Text(QStringLiteral("Password"), QStringLiteral("Secret"))
                      .Int(QStringLiteral("Round Method"), 2)
                      .Day(QStringLiteral("UpdDate"), updated)
                      .Seconds(QStringLiteral("UpdTime"), QTime(9, 30))
                      .Day(QStringLiteral("Add Date"), QDate(1998, 1, 2))
                      .Seconds(QStringLiteral("Add Time"), QTime(8, 0)));
        };
        row(1, "SMITH", "John Smith", 0, QDate(1998, 5, 6));
        row(2, "SMITH", "Jane Smith", 0, QDate(1990, 5, 6));
        row(3, "TEMP", "Not an employee", 1, QDate(1998, 5, 6));
        w.WriteTo(m_old.Path());
    }

    // Has to stay above m_ui, which is constructed with a reference to it; members are built in
    // the order they are declared.
    ReadyCounter m_ready;
    ScriptedInteraction m_ui{m_ready};
    NoProgress m_progress;
    TempDir m_old;
    // What the conversion passed to the background port, in order: false when work is suspended,
    // true when it resumes.
    std::vector<bool> m_background;
    // Stays null on SQLite, where the fixture's own engine is used.
    std::unique_ptr<TestStore> m_store;
};

// An empty run counts as converted. It still suspends and resumes background work, so the expected
// calls are false, then true, and both database switches end up on.
TEST_F(LegacyConversionTest, FolderWithoutStructureFiles) {
    LegacyWriter::WriteFile(m_old.File(QStringLiteral("notes.txt")), "x");
    const LegacyConversionResult r = Convert();
    EXPECT_TRUE(r.converted);
    EXPECT_EQ(r.lines, QStringList{QStringLiteral("No files found for conversion.")});
    EXPECT_EQ(m_background, (std::vector<bool>{false, true}));
    EXPECT_TRUE(m_db->changeLog);
    EXPECT_TRUE(m_db->auditStamping);
}

// The refusal comes before anything is touched: no record is added and the background port is not
// called at all, which is why m_background is empty here and not {false, true}.
TEST_F(LegacyConversionTest, NothingWithoutABackup) {
    WriteEmployees();
    const std::int64_t before = m_data->Per().RecordCount();
    const LegacyConversionResult r = Convert(false);
    EXPECT_FALSE(r.converted);
    EXPECT_TRUE(Shown(QStringLiteral("You must backup your data before importing data")));
    EXPECT_EQ(m_data->Per().RecordCount(), before);
    EXPECT_TRUE(m_background.empty());
}

// Follows three old employees through the conversion: John is taken over as he is, Jane needs a
// new ID and a new stamp, and the record of kind 1 is left out. A second run then checks that
// links, not IDs, decide what is already there.
TEST_F(LegacyConversionTest, EmployeesByTheRecordRules) {
    WriteEmployees();
    // Tables the program does not know, and change logs, are not converted.
    LegacyWriter(QStringLiteral("oldstuff"), QStringLiteral("3"), {Text("ID", 5)}).WriteTo(m_old.Path());
    LegacyWriter(QStringLiteral("per CHG LOG 1"), QStringLiteral("3"), {Text("ID", 5)}).WriteTo(m_old.Path());
    const LegacyConversionResult r = Convert();
    ASSERT_FALSE(r.failure) << r.failure->toStdString();
    // Two of the three rows count as added, since the row of kind 1 is skipped without being
    // reported. The unknown table and the change log get no line either.
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("Finished Conversion."),
                                    QStringLiteral("Table: Per  Records Added: 2  Records Modified: 0")}));

    std::optional<Record> john = m_data->Per().First(Query().Equals(Per::Link, QStringLiteral("000300000001")));
    std::optional<Record> jane = m_data->Per().First(Query().Equals(Per::Link, QStringLiteral("000300000002")));
    ASSERT_TRUE(john && jane);
    EXPECT_FALSE(m_data->Per().First(Query().Equals(Per::Link, QStringLiteral("000300000003"))));
    EXPECT_EQ(john->Text(Per::ID), QStringLiteral("SMITH"));
    // IDs are unique among employees, so the second SMITH gets a number at the end. The five
    // letters leave room in the field of ten; an ID that fills its field is shortened instead, as
    // with REPORTNAME in the test of the other tables.
    EXPECT_EQ(jane->Text(Per::ID), QStringLiteral("SMITH1"));
    EXPECT_EQ(john->Text(Per::Name), QStringLiteral("John Smith"));
    EXPECT_EQ(john->MoneyValue(Per::HourlyRate), Money::FromDouble(12.5));
    EXPECT_EQ(john->Int(Per::PerRoundMethod), 2);
    // The 1998 stamp is kept; the 1990 one becomes now at this workstation.
    EXPECT_EQ(john->Date(Per::UpdDate), DateTime::FromParts(1998, 5, 6, 9, 30));
    EXPECT_EQ(john->Date(Per::AddDate), DateTime::FromParts(1998, 1, 2, 8, 0));
    EXPECT_EQ(jane->Date(Per::UpdDate), DateTime::FromLocal(QDateTime(QDate(2026, 12, 16), QTime(10, 15, 20))));
    EXPECT_EQ(jane->Text(Per::UpdWS), QStringLiteral("WS1"));
    // A stamp that is kept brings no workstation with it, because the old file has no such field;
    // a replaced stamp names this one.
    EXPECT_EQ(john->Text(Per::UpdWS), QString());
    // Passwords arrive as hashes; the old text is not kept.
    EXPECT_TRUE(IsPasswordHash(john->Text(Per::Password)));
    EXPECT_TRUE(
        PasswordMatches(john->Text(Per::Password), QStringLiteral("secret"), QString::fromLatin1(kDefaultScrambleKey)));
    // A new employee from before version 4 gets the newer defaults.
    EXPECT_EQ(john->MoneyValue(Per::OTRate), Money::FromDouble(1.5));
    EXPECT_TRUE(john->Bool(Per::MultiplyOT));
    EXPECT_EQ(john->MoneyValue(Per::DTRate), Money::FromDouble(2.0));
    EXPECT_DOUBLE_EQ(john->Float(Per::OvertimeTH), 40.0);
    EXPECT_DOUBLE_EQ(john->Float(Per::DoubleTimeTH), 60.0);
    // The old file has no vacation or sick rate, so both are filled from the hourly rate of 12.5.
    EXPECT_EQ(john->MoneyValue(Per::VacationRate), Money::FromDouble(12.5));
    EXPECT_EQ(john->MoneyValue(Per::SickRate), Money::FromDouble(12.5));
    EXPECT_TRUE(john->Bool(Per::RecordBreaks) && john->Bool(Per::RegJobRate) && john->Bool(Per::DTJobRate));
    // The file names no security profile, so the employee gets the default one of this database.
    EXPECT_EQ(john->Text(Per::Sec), FindBuiltInProfiles(m_data->Sp()).defaultProfile);
    // The bulk write logs nothing, and the switches are back on.
    EXPECT_FALSE(m_data->Log().First(Query().Equals(LogTable::Key, QStringLiteral("000300000001"))));
    EXPECT_TRUE(m_db->changeLog && m_db->auditStamping);

    // Converting again finds every record by its link: nothing is added, SMITH1 stays SMITH1.
    const LegacyConversionResult again = Convert();
    // Two modified, not three: the row of kind 1 is skipped again. value(1) gives an empty string
    // when the report has no second line, so a short report fails the comparison and does not stop
    // the program.
    EXPECT_EQ(again.lines.value(1), QStringLiteral("Table: Per  Records Added: 0  Records Modified: 2"));
    jane = m_data->Per().First(Query().Equals(Per::Link, QStringLiteral("000300000002")));
    EXPECT_EQ(jane->Text(Per::ID), QStringLiteral("SMITH1"));
}

// Each case writes one old time record and checks what becomes of it. Lunch is cut out of the
// middle of the shift: 8:00 to 16:00 has its middle at 12:00, so 0.50 hours give 11:45 to 12:15
// and 100 hundredths give 11:30 to 12:30. The result is three records, work, lunch and work. Files
// of version 4 are not split, and their hours types 1 and 2 become 0, while type 6 stays and
// version 3 keeps type 1.
TEST_F(LegacyConversionTest, TimeRecordRules) {
    const QString ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
    // The new employee's link is taken apart into counter and location, because the old file
    // stores a link as these two numbers and the time record must point at an employee that
    // exists.
    const std::uint32_t annCounter = *horvik::Link::CounterOf(ann);
    const std::uint16_t annLocation = static_cast<std::uint16_t>(*horvik::Link::LocationOf(ann));
    struct Case {
        const char* name;
        const char* version;
        int hoursType;
        QTime in;
        QTime out;  // the old file has only an out time
        const char* notes;
        int lunchHundredths;  // -1: no "Lunch Hours" field
        int expectedType;
        QDateTime expectedOut;  // of the first record
        int records;            // time records that result
        int lunchMinutes;       // of the Lunch record, when there is one
        const char* expectedNotes;
    } const cases[] = {
        {"version 4 type 1", "4", 1, QTime(8, 0), QTime(16, 0), "", -1, 0, QDateTime(QDate(2026, 12, 14), QTime(16, 0)),
         1, 0, ""},
        {"version 4 type 2", "4", 2, QTime(8, 0), QTime(16, 0), "", -1, 0, QDateTime(QDate(2026, 12, 14), QTime(16, 0)),
         1, 0, ""},
        {"version 4 type 6", "4", 6, QTime(8, 0), QTime(16, 0), "", -1, 6, QDateTime(QDate(2026, 12, 14), QTime(16, 0)),
         1, 0, ""},
        {"version 3 type 1", "3", 1, QTime(8, 0), QTime(16, 0), "", -1, 1, QDateTime(QDate(2026, 12, 14), QTime(16, 0)),
         1, 0, ""},
        {"out before in", "4", 0, QTime(22, 0), QTime(6, 0), "", -1, 0, QDateTime(QDate(2026, 12, 15), QTime(6, 0)), 1,
         0, ""},
        {"lunch in notes", "3", 0, QTime(8, 0), QTime(16, 0), "Fixed press\r\nLunch deduct: 0.50 hrs", -1, 0,
         QDateTime(QDate(2026, 12, 14), QTime(11, 45)), 3, 30, "Fixed press"},
        {"lunch field overrides", "3", 0, QTime(8, 0), QTime(16, 0), "Lunch deduct: 0.50 hrs", 100, 0,
         QDateTime(QDate(2026, 12, 14), QTime(11, 30)), 3, 60, ""},
        {"no lunch", "3", 0, QTime(8, 0), QTime(16, 0), "x", 0, 0, QDateTime(QDate(2026, 12, 14), QTime(16, 0)), 1, 0,
         "x"},
        {"version 4 keeps notes", "4", 0, QTime(8, 0), QTime(16, 0), "Lunch deduct: 0.50 hrs", -1, 0,
         QDateTime(QDate(2026, 12, 14), QTime(16, 0)), 1, 0, "Lunch deduct: 0.50 hrs"},
    };
    // The cases share one database and one folder. The records of the case before have to go
    // first, or the same old link would be found again and the record would count as modified, not
    // added.
    for (const Case& c : cases) {
        for (const Record& r : All(m_data->Times(), Times::InDate)) {
            // DeleteLogged is not told which record to delete, so it has to be made current first.
            // All returned a finished list, so deleting does not disturb the loop.
            m_data->Times().SetCurrent(r);
            m_data->Times().DeleteLogged(nullptr, false);
        }
        std::vector<F> fields{Of("link", 18),
                              Of("Emp", 18),
                              Of("In Date", 13),
                              Of("In Time", 5),
                              Of("Out Time", 5),
                              Of("Hours Type", 7),
                              F{QStringLiteral("Notes"), 12, 1}};
        // Goes in behind Emp. Rows are filled by field name, so the changed position does not
        // matter to them. A value of 0 still creates the field, which is a different case from -1:
        // present, but no lunch.
        if (c.lunchHundredths >= 0) fields.insert(fields.begin() + 2, Of("Lunch Hours", 2));
        LegacyWriter w(QStringLiteral("time"), QString::fromLatin1(c.version), fields);
        LegacyWriter::Row row = w.NewRow();
        row.LinkTo(kLink, 7, 1)
            .LinkTo(QStringLiteral("Emp"), annLocation, annCounter)
            .Day(QStringLiteral("In Date"), QDate(2026, 12, 14))
            .Seconds(QStringLiteral("In Time"), c.in)
            .Seconds(QStringLiteral("Out Time"), c.out)
            .Int(QStringLiteral("Hours Type"), c.hoursType)
            .Memo(QStringLiteral("Notes"), QString::fromLatin1(c.notes));
        // Needs the same condition as the field list above, since the field exists in the file
        // just in these cases.
        if (c.lunchHundredths >= 0) row.Int(QStringLiteral("Lunch Hours"), c.lunchHundredths);
        w.Add(row);
        w.WriteTo(m_old.Path());

        const LegacyConversionResult r = Convert();
        ASSERT_FALSE(r.failure) << c.name << ": " << r.failure->toStdString();
        // The count is of old records: one that is split into three still reports one added.
        EXPECT_EQ(r.lines.value(1), QStringLiteral("Table: Times  Records Added: 1  Records Modified: 0")) << c.name;
        const std::vector<Record> times = All(m_data->Times(), Times::InDate);
        // Stops the test on a wrong count, because the checks below use fixed positions in the
        // list.
        ASSERT_EQ(times.size(), static_cast<std::size_t>(c.records)) << c.name;
        const Record& first = times.front();
        // The first part keeps the old link, which is how a second conversion recognizes the
        // record. Lunch and the second part get links of their own.
        EXPECT_EQ(first.Text(Times::Link), QStringLiteral("000700000001")) << c.name;
        EXPECT_EQ(first.Date(Times::InDate), DateTime::FromLocal(QDateTime(QDate(2026, 12, 14), c.in))) << c.name;
        EXPECT_EQ(first.Date(Times::OutDate), DateTime::FromLocal(c.expectedOut)) << c.name;
        EXPECT_EQ(first.Int(Times::TimeHT), c.expectedType) << c.name;
        EXPECT_EQ(first.Text(Times::Notes), QString::fromLatin1(c.expectedNotes)) << c.name;
        for (const Record& t : times) {
            EXPECT_EQ(t.Text(Times::InWS), QString()) << c.name;  // no marker is left behind
        }
        if (c.records == 3) {
            const Record& lunch = times[1];
            EXPECT_EQ(lunch.Int(Times::TimeHT), static_cast<int>(HoursType::Lunch)) << c.name;
            EXPECT_EQ(lunch.Date(Times::InDate), first.Date(Times::OutDate)) << c.name;
            // Days() counts in days, so the difference times 1440 is minutes. Half an hour is not
            // exact as a fraction of a day, hence the tolerance.
            EXPECT_NEAR((lunch.Date(Times::OutDate).Days() - lunch.Date(Times::InDate).Days()) * 1440.0, c.lunchMinutes,
                        1e-6)
                << c.name;
            // The three parts join without a gap, and the last ends at the out time of the old
            // record.
            EXPECT_EQ(times[2].Date(Times::InDate), lunch.Date(Times::OutDate)) << c.name;
            EXPECT_EQ(times[2].Date(Times::OutDate), DateTime::FromParts(2026, 12, 14, 16, 0)) << c.name;
            EXPECT_NE(times[2].Text(Times::Link), first.Text(Times::Link)) << c.name;
            EXPECT_NE(lunch.Text(Times::Link), first.Text(Times::Link)) << c.name;
        }
        // An old-version time record found again is left alone; a version 4 one is updated.
        const LegacyConversionResult again = Convert();
        EXPECT_EQ(again.lines.value(1), QStringLiteral("Table: Times  Records Added: 0  Records Modified: %1")
                                            .arg(QString::fromLatin1(c.version) == QLatin1String("4") ? 1 : 0))
            << c.name;
        // The number of records must not grow on the second run; a lunch that was split once is
        // not split again.
        EXPECT_EQ(All(m_data->Times(), Times::InDate).size(), static_cast<std::size_t>(c.records)) << c.name;
    }
}

// Converts five old tables in one run. Accounts, reports and profiles are matched by link,
// locations have a number and no link, and the configuration is not a table of its own any more:
// its fields are spread over the locations.
TEST_F(LegacyConversionTest, OtherTablesAndTheConfiguration) {
    // Inactive is turned round into Active: 1 gives false, and the second row, which leaves the
    // field unset, gives true.
    LegacyWriter acct(QStringLiteral("acct"), QStringLiteral("4"),
                      {Of("link", 18), Text("ID", 10), Of("Type", 7), Of("Inactive", 10)});
    acct.Add(acct.NewRow()
                 .LinkTo(kLink, 2, 1)
                 .Text(QStringLiteral("ID"), QStringLiteral("J1"))
                 .Int(QStringLiteral("Type"), 0)
                 .Int(QStringLiteral("Inactive"), 1));
    acct.Add(acct.NewRow()
                 .LinkTo(kLink, 2, 2)
                 .Text(QStringLiteral("ID"), QStringLiteral("P1"))
                 .Int(QStringLiteral("Type"), 1));
    acct.WriteTo(m_old.Path());
    LegacyWriter user(QStringLiteral("user"), QStringLiteral("4"),
                      {Of("link", 18), Text("ID", 10), F{QStringLiteral("Text"), 12, 2}});
    user.Add(user.NewRow()
                 .LinkTo(kLink, 2, 5)
                 .Text(QStringLiteral("ID"), QStringLiteral("REPORTNAME"))
                 .Memo(QStringLiteral("Text"), QString(2500, QLatin1Char('r'))));
    // Reports have no index that keeps IDs apart; the conversion does, within the field's width.
    user.Add(user.NewRow().LinkTo(kLink, 2, 6).Text(QStringLiteral("ID"), QStringLiteral("REPORTNAME")));
    user.WriteTo(m_old.Path());
    // The old profiles: LOGGEDOUT as this database has it, and DEFAULT under a link of its own.
    const QString loggedOutLink = EnsureBuiltInProfile(m_data->Sp(), BuiltInProfile::LoggedOut).Text(SP::Link);
    (void)EnsureBuiltInProfile(m_data->Sp(), BuiltInProfile::Default);
    // The first row carries the link this database already uses and so counts as modified; the
    // second has a new link and counts as added. Together they give the SP line of the report.
    LegacyWriter sp(QStringLiteral("sp"), QStringLiteral("4"), {Of("link", 18), Text("ID", 12)});
    sp.Add(sp.NewRow()
               .LinkTo(kLink, static_cast<std::uint16_t>(*horvik::Link::LocationOf(loggedOutLink)),
                       *horvik::Link::CounterOf(loggedOutLink))
               .Text(QStringLiteral("ID"), QStringLiteral("LOGGEDOUT")));
    sp.Add(sp.NewRow().LinkTo(kLink, 2, 9).Text(QStringLiteral("ID"), QStringLiteral("DEFAULT")));
    sp.WriteTo(m_old.Path());
    // There is no link field in this table; the record is known by its ID, here 5.
    LegacyWriter loc(QStringLiteral("loc"), QStringLiteral("4"), {Of("ID", 2), Text("Name", 40), Text("Password", 20)});
    loc.Add(loc.NewRow()
                .Int(QStringLiteral("ID"), 5)
                .Text(QStringLiteral("Name"), QStringLiteral("Depot"))
                .Text(QStringLiteral("Password"), QStringLiteral("pw")));
    loc.WriteTo(m_old.Path());
    LegacyWriter cfg(QStringLiteral("cfg"), QStringLiteral("4"),
                     {Of("ID", 2), Of("LunchDed", 2), Of("Round Method", 7), Text("Name", 40), Of("UpdDate", 13)});
    // A deleted record ahead of the real one: if it were read, the locations would show a lunch
    // deduction of 99 and not 30.
    cfg.Add(cfg.NewRow().Deleted().Int(QStringLiteral("LunchDed"), 99));
    cfg.Add(cfg.NewRow()
                .Int(QStringLiteral("ID"), 77)
                .Int(QStringLiteral("LunchDed"), 30)
                .Int(QStringLiteral("Round Method"), 2)
                .Text(QStringLiteral("Name"), QStringLiteral("Site"))
                .Day(QStringLiteral("UpdDate"), QDate(1999, 1, 1)));
    cfg.WriteTo(m_old.Path());

    const LegacyConversionResult r = Convert();
    ASSERT_FALSE(r.failure) << r.failure->toStdString();
    // The configuration is applied but gets no line in the report.
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("Finished Conversion."),
                                    QStringLiteral("Table: Acct  Records Added: 2  Records Modified: 0"),
                                    QStringLiteral("Table: Loc  Records Added: 1  Records Modified: 0"),
                                    QStringLiteral("Table: SP  Records Added: 1  Records Modified: 1"),
                                    QStringLiteral("Table: User  Records Added: 2  Records Modified: 0")}));
    const std::vector<Record> accounts = All(m_data->Acct(), Acct::ID);
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].Int(Acct::AcctType), 0);
    EXPECT_FALSE(accounts[0].Bool(Acct::Active));
    EXPECT_EQ(accounts[1].Int(Acct::AcctType), 1);
    EXPECT_TRUE(accounts[1].Bool(Acct::Active));

    std::optional<Record> report = m_data->User().First(Query().Equals(User::Link, QStringLiteral("000200000005")));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Text(User::ID), QStringLiteral("REPORTNAME"));
    std::optional<Record> second = m_data->User().First(Query().Equals(User::Link, QStringLiteral("000200000006")));
    ASSERT_TRUE(second);
    // REPORTNAME fills all ten characters of the field, so the last one makes way for the number.
    EXPECT_EQ(second->Text(User::ID), QStringLiteral("REPORTNAM1"));
    // The old file does not have this field; converted reports are marked as user defined.
    EXPECT_TRUE(report->Bool(User::UserDefined));
    // Text of 2500 characters has to arrive whole.
    EXPECT_EQ(report->Text(User::Data), QString(2500, QLatin1Char('r')));

    std::optional<Record> loggedOut = m_data->Sp().First(Query().Equals(SP::Link, loggedOutLink));
    ASSERT_TRUE(loggedOut);
    EXPECT_EQ(loggedOut->Text(SP::ID), QStringLiteral("LOGGEDOUT"));
    EXPECT_TRUE(loggedOut->ByName(QStringLiteral("AskPasswordforEmplReports")).ToBool());
    // The other DEFAULT gets an ID of its own, and the right like every DEFAULT.
    std::optional<Record> otherDefault = m_data->Sp().First(Query().Equals(SP::Link, QStringLiteral("000200000009")));
    ASSERT_TRUE(otherDefault);
    EXPECT_EQ(otherDefault->Text(SP::ID), QStringLiteral("DEFAULT1"));
    EXPECT_TRUE(otherDefault->ByName(QStringLiteral("AskPasswordforEmplReports")).ToBool());

    const std::vector<Record> locations = All(m_data->Loc(), Loc::ID);
    // The fixture's own location and the converted one; the configuration's ID of 77 does not
    // create a third.
    ASSERT_EQ(locations.size(), 2u);
    const Record& depot = locations[1];
    EXPECT_EQ(depot.Int(Loc::ID), 5);
    EXPECT_EQ(depot.Text(Loc::Name), QStringLiteral("Site"));  // the configuration's fields reach every location
    EXPECT_TRUE(IsPasswordHash(depot.Text(Loc::Password)));
    // Neither switch is in the old file, nor are the decimal places of hours below, so these are
    // values the conversion fills in.
    EXPECT_TRUE(depot.Bool(Loc::SplitDays) && depot.Bool(Loc::SyncClock));
    EXPECT_EQ(depot.Int(Loc::HoursPlaces), 2);
    // The old configuration has one rounding method, and it is used for both in and out. Its own
    // date of 1999 is not taken over: the locations are stamped with the fixture's current time.
    for (const Record& l : locations) {
        EXPECT_EQ(l.Int(Loc::LunchDed), 30) << l.Int(Loc::ID);
        EXPECT_EQ(l.Int(Loc::CfgRoundMethod), 2) << l.Int(Loc::ID);
        EXPECT_EQ(l.Int(Loc::CfgRoundMethodOut), 2) << l.Int(Loc::ID);
        EXPECT_EQ(l.Date(Loc::UpdDate), DateTime::FromLocal(QDateTime(QDate(2026, 12, 16), QTime(10, 15, 20))));
    }
    // The workstation keeps its location number, and the configuration held in memory already
    // shows the converted value without being opened again.
    EXPECT_EQ(m_location->Number(), 0);
    EXPECT_EQ(m_location->Configuration().Int(Loc::LunchDed), 30);
}

// Each table is saved as a whole or not at all. The employees and the account come before the
// damaged reports and stay in the database; of the reports nothing is kept, not even the readable
// first record.
TEST_F(LegacyConversionTest, DamagedFileStopsAfterWholeTables) {
    WriteEmployees("4");
    LegacyWriter acct(QStringLiteral("acct"), QStringLiteral("4"), {Of("link", 18), Text("ID", 10)});
    acct.Add(acct.NewRow().LinkTo(kLink, 2, 1).Text(QStringLiteral("ID"), QStringLiteral("J1")));
    acct.WriteTo(m_old.Path());
    // The third table's second record has a chain that loops: the first record is not kept either.
    LegacyWriter user(QStringLiteral("user"), QStringLiteral("4"),
                      {Of("link", 18), Text("ID", 10), F{QStringLiteral("Text"), 12, 1}});
    user.Add(user.NewRow().LinkTo(kLink, 2, 5).Text(QStringLiteral("ID"), QStringLiteral("R1")));
    user.Add(user.NewRow()
                 .LinkTo(kLink, 2, 6)
                 .Text(QStringLiteral("ID"), QStringLiteral("R2"))
                 .Memo(QStringLiteral("Text"), QString(100, QLatin1Char('x'))));
    QByteArray data = user.DataBytes();
    const int b = user.BlockLength();
    // Overwrites the last four bytes of the block that starts at 3 * b, where the number of the
    // next block is stored.
    data.replace(3 * b + b - 4, 4, LegacyWriter::Little(2, 4));  // the continuation points back at block 2
    // Writes the structure file and an intact data file. The damaged bytes have to be written
    // after this, or they would be replaced by the good ones.
    user.WriteTo(m_old.Path());
    LegacyWriter::WriteFile(m_old.File(QStringLiteral("user.dat")), data);

    // Counted beforehand, so the check holds whatever reports the database starts with.
    const std::int64_t reports = m_data->User().RecordCount();
    const LegacyConversionResult r = Convert();
    ASSERT_TRUE(r.failure);
    EXPECT_TRUE(r.failure->startsWith(QStringLiteral("Fatal error occured in file ") + m_old.Path() +
                                      QStringLiteral("user.dat\n")))
        << r.failure->toStdString();
    EXPECT_TRUE(Shown(*r.failure));
    // A failed run reports no tables, though two of them were saved.
    EXPECT_TRUE(r.lines.isEmpty());
    EXPECT_EQ(m_data->Acct().RecordCount(), 1);
    EXPECT_EQ(m_data->Per().RecordCount(), 3);  // SMITH, SMITH1 and the administrator
    EXPECT_EQ(m_data->User().RecordCount(), reports);
    // The failure must not leave logging, stamping or background work switched off.
    EXPECT_TRUE(m_db->changeLog && m_db->auditStamping);
    EXPECT_EQ(m_background, (std::vector<bool>{false, true}));
}

// One refused record costs neither the rest of its table nor the run: the failure stays empty and
// the refusal is counted in saveErrors.
TEST_F(LegacyConversionTest, ARecordThatCannotBeSavedIsDropped) {
    // The stored job refuses to be changed: its old record is dropped with the reason, the others convert.
    Record stored = m_data->Acct().NewImage();
    stored.Set(Acct::Link, QStringLiteral("000200000001"));
    stored.Set(Acct::ID, QStringLiteral("J1"));
    m_data->Acct().InsertImage(stored);
    // Set after the stored job is in place. It throws whenever it is called, yet J2 is still added
    // below, so it is the change to an existing record that meets it.
    m_data->Acct().writeGuard = [](Tdb&, const Record&, const Record*) {
        throw HorvikError(QStringLiteral("Job is locked"));
    };
    LegacyWriter acct(QStringLiteral("acct"), QStringLiteral("4"),
                      {Of("link", 18), Text("ID", 10), Text("Description", 20)});
    acct.Add(acct.NewRow()
                 .LinkTo(kLink, 2, 1)
                 .Text(QStringLiteral("ID"), QStringLiteral("J1"))
                 .Text(QStringLiteral("Description"), QStringLiteral("changed")));
    acct.Add(acct.NewRow().LinkTo(kLink, 2, 2).Text(QStringLiteral("ID"), QStringLiteral("J2")));
    acct.WriteTo(m_old.Path());

    const LegacyConversionResult r = Convert();
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(r.saveErrors, 1);
    EXPECT_TRUE(Shown(QStringLiteral("Save error Job is locked")));
    // The dropped record appears in neither count.
    EXPECT_EQ(r.lines.value(1), QStringLiteral("Table: Acct  Records Added: 1  Records Modified: 0"));
    const std::vector<Record> accounts = All(m_data->Acct(), Acct::ID);
    ASSERT_EQ(accounts.size(), 2u);
    // Nothing of the refused change is stored, so the description is still empty.
    EXPECT_EQ(accounts[0].Text(Acct::Description), QString());
    EXPECT_EQ(accounts[1].Text(Acct::ID), QStringLiteral("J2"));
}

// Covers a password that is scrambled in the old file and a clock-in row that points at an
// employee converted in the same run.
TEST_F(LegacyConversionTest, ScrambledPasswordsAndClockedInRows) {
    const QString key = QString::fromLatin1(kDefaultScrambleKey);
    LegacyWriter per(QStringLiteral("per"), QStringLiteral("4"),
                     {Of("link", 18), Text("ID", 10), Text("Password", 60), Of("PwdEncr", 10)});
    // PwdEncr set to 1 marks the password as scrambled, so it has to be unscrambled before it is
    // hashed. Without that the hash would be made from the scrambled text and the match with tulip
    // below would fail.
    per.Add(per.NewRow()
                .LinkTo(kLink, 3, 1)
                .Text(QStringLiteral("ID"), QStringLiteral("ANN"))
                .Text(QStringLiteral("Password"), ScramblePassword(QStringLiteral("Tulip"), key))
                .Int(QStringLiteral("PwdEncr"), 1));
    per.WriteTo(m_old.Path());
    LegacyWriter in(QStringLiteral("in"), QStringLiteral("4"),
                    {Of("link", 18), Of("Emp", 18), Of("Hours Type", 7), Of("In Date", 13), Of("In Time", 5)});
    // Emp holds location 3 and counter 1, the link of ANN above. Links are carried over unchanged,
    // so the reference still fits after the conversion.
    in.Add(in.NewRow()
               .LinkTo(kLink, 3, 7)
               .LinkTo(QStringLiteral("Emp"), 3, 1)
               .Int(QStringLiteral("Hours Type"), 3)
               .Day(QStringLiteral("In Date"), QDate(2026, 12, 16))
               .Seconds(QStringLiteral("In Time"), QTime(7, 45, 30)));
    in.WriteTo(m_old.Path());

    const LegacyConversionResult r = Convert();
    ASSERT_FALSE(r.failure) << r.failure->toStdString();
    std::optional<Record> ann = m_data->Per().First(Query().Equals(Per::Link, QStringLiteral("000300000001")));
    ASSERT_TRUE(ann);
    EXPECT_TRUE(IsPasswordHash(ann->Text(Per::Password)));
    // The match does not depend on the capital T the password was written with.
    EXPECT_TRUE(PasswordMatches(ann->Text(Per::Password), QStringLiteral("tulip"), key));
    std::optional<Record> row = m_data->In().First(Query().Equals(In::Link, QStringLiteral("000300000007")));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Int(In::InHT), 3);
    EXPECT_EQ(row->Text(In::Emp), QStringLiteral("000300000001"));
    // The day and the time are two fields in the old file and one value here, exact to the second.
    EXPECT_EQ(row->Date(In::InDate), DateTime::FromParts(2026, 12, 16, 7, 45, 30));
}

// The form tries its own saved setting, then the user's old data path, then the machine's; the
// first one that is not empty wins, and with none the folder stays empty.
TEST(ConversionFormTest, StartingFolder) {
    struct Case {
        const char* name;
        const char* convert4Path;
        const char* userDataPath;
        const char* machineDataPath;
        const char* folder;
    } const cases[] = {
        {"own setting first", "/old/conv", "/old/user", "/old/machine", "/old/conv"},
        {"the user's old data path", "", "/old/user", "/old/machine", "/old/user"},
        {"the machine's old data path", "", "", "/old/machine", "/old/machine"},
        {"nothing", "", "", "", ""},
    };
    for (const Case& c : cases) {
        MemorySettings settings;
        // An empty path in the table means the setting is not written at all, so the case tests a
        // missing entry and not an empty one.
        if (*c.convert4Path != 0) {
            settings.Write(SettingsScope::User, QStringLiteral("Paths"), QStringLiteral("Convert4Path"),
                           QString::fromLatin1(c.convert4Path));
        }
        // Stands in for the lookup of the old program's paths. It holds a reference to c, which is
        // fine because the form ends with the same pass of the loop.
        const TConvFrm form(settings, [&c](SettingsScope scope) {
            return QString::fromLatin1(scope == SettingsScope::User ? c.userDataPath : c.machineDataPath);
        });
        EXPECT_EQ(form.Folder(), QString::fromLatin1(c.folder)) << c.name;
        EXPECT_EQ(form.DialogName(), QStringLiteral("Horvik Data Restructure"));
    }
}

// The folder is saved even though the conversion is refused, so the user need not choose it again
// after making the backup.
TEST_F(LegacyConversionTest, ConvertNowKeepsTheFolderEvenWithoutBackup) {
    MemorySettings settings;
    TConvFrm form(settings, {});
    form.SetFolder(m_old.Path());
    // The port that answers the backup question says no, so the run ends before it suspends
    // background work, and that port can be left empty.
    const LegacyConversionPorts ports{*m_data, *m_location, m_ui, m_progress, PasswordSettings{}, [] { return false; },
                                      {},      {}};
    EXPECT_FALSE(form.ConvertNow(ports).converted);
    EXPECT_EQ(settings.ReadText(SettingsScope::User, QStringLiteral("Paths"), QStringLiteral("Convert4Path")),
              m_old.Path());
    // A second form on the same settings starts with the saved folder, which shows that the choice
    // is read back and not just written.
    EXPECT_EQ(TConvFrm(settings, {}).Folder(), m_old.Path());
}

}  // namespace
}  // namespace horvik::test
