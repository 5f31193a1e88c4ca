/*
 * Tests the exchange of text files with Telepunch: the employee, job and phase files going out and
 * the punch file coming in. Names, lines and numbers are first checked alone through SplitName,
 * SplitPunchLine and FieldNumber. The Telepunch fixture then sets up accounts and employees with
 * telephone numbers and PINs, writes a punch file into a temporary folder and runs TeleInClick on
 * it. Results are read from the rows of those clocked in and from the finished time records. The
 * punch file must be written before Import, and whether it is still there afterwards is part of
 * the result: it goes after Done and stays after Nothing.
 */
#include "interchange/telepunch/Telepunch.h"
#include "timeclock/PunchFixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>

namespace horvik::test {
namespace {

using namespace telepunch;

struct NameCase {
    const char* name;
    const char* full;
    const char* last;
    const char* first;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class TelepunchNames : public ::testing::TestWithParam<NameCase> {};

// In "Mary Ann Smith" the last blank is at index 8, so Smith is the last name and Mary Ann the
// first. Without a blank the whole text is the first name. "Bob " has nothing after its blank, so
// the last name is empty there too.
TEST_P(TelepunchNames, SplitAtTheLastBlank) {
    const NameParts parts = SplitName(QString::fromUtf8(GetParam().full));
    EXPECT_EQ(parts.last, QString::fromUtf8(GetParam().last));
    EXPECT_EQ(parts.first, QString::fromUtf8(GetParam().first));
}

INSTANTIATE_TEST_SUITE_P(Cases, TelepunchNames,
                         ::testing::Values(NameCase{"ThreeWords", "Mary Ann Smith", "Smith", "Mary Ann"},
                                           NameCase{"OneWord", "Cher", "", "Cher"},
                                           NameCase{"TrailingBlank", "Bob ", "", "Bob"}),
                         [](const ::testing::TestParamInfo<NameCase>& param) { return std::string(param.param.name); });

struct LineCase {
    const char* name;
    const char* line;
    QStringList fields;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class TelepunchLines : public ::testing::TestWithParam<LineCase> {};

// Quotes are removed but do not protect a comma: "a,b",c gives three fields, not two. Control
// characters go along with the blanks around a field, so a tab, 7 and \x01 leave 7.
TEST_P(TelepunchLines, SplitIntoTrimmedUnquotedFields) {
    EXPECT_EQ(SplitPunchLine(QString::fromLatin1(GetParam().line)), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelepunchLines,
    ::testing::Values(LineCase{"Plain", "12,x,12/15/2026,8:00,1,I", {"12", "x", "12/15/2026", "8:00", "1", "I"}},
                      LineCase{"Quoted", "\"12\",\"x\",\"1\"", {"12", "x", "1"}},
                      LineCase{"CommaInsideQuotesSeparates", "\"a,b\",c", {"a", "b", "c"}},
                      LineCase{"ControlCharacters", "\t7\x01,  I ", {"7", "I"}}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

// A number that does not read as a whole is not cut down: 4.5 gives 0, not 4. Callers therefore
// cannot tell a bad field from a real 0, and the import has to treat 0 as no match.
TEST(TelepunchNumbers, EmptyOrNotWholeCountsAsZero) {
    EXPECT_EQ(FieldNumber(QStringLiteral("42")), 42);
    EXPECT_EQ(FieldNumber(QString()), 0);
    EXPECT_EQ(FieldNumber(QStringLiteral("4.5")), 0);
    EXPECT_EQ(FieldNumber(QStringLiteral("ADMIN")), 0);
}

// Holds the links of three accounts and two employees that the punch lines name by number. Ann has
// a default job and a phone, Bob has neither, so both sides of each fallback can be tested.
class Telepunch : public PunchFixture {
protected:
    void SetUp() override {
        PunchFixture::SetUp();
        // The last two arguments are the account type, 0 for a job and 1 for a phase, and the
        // number used in the files. Framing is job 12, Roofing job 13 and Painting phase 7.
        m_framing = AddTeleAccount(QStringLiteral("FRAME"), QStringLiteral("Framing"), 0, 12);
        m_roofing = AddTeleAccount(QStringLiteral("ROOF"), QStringLiteral("Roofing"), 0, 13);
        m_painting = AddTeleAccount(QStringLiteral("PAINT"), QStringLiteral("Painting"), 1, 7);
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann Marie Able"));
        // The PIN identifies her in the punch file; TeleID appears in the export. The brackets,
        // blanks and letter in the phone are there to show that the export keeps the digits alone.
        SetEmployee(m_ann, {{Per::TelePIN, 1111},
                            {Per::TeleID, 501},
                            {Per::DefaultJob, m_roofing},
                            {Per::CellularPhone, QStringLiteral("(918) 555-1234 x")}});
        m_bob = AddEmployee(QStringLiteral("BOB"), QStringLiteral("Bob"));
        SetEmployee(m_bob, {{Per::TelePIN, 2222}, {Per::TeleID, 502}});
    }

    QString AddTeleAccount(const QString& id, const QString& description, int type, int teleId, bool active = true) {
        Record r = m_data->Acct().NewImage();
        r.Set(Acct::ID, id);
        r.Set(Acct::Description, description);
        r.Set(Acct::AcctType, type);
        r.Set(Acct::Active, active);
        r.Set(Acct::TeleID, teleId);
        m_data->Acct().InsertImage(r);
        // Read after the insert, since nothing above sets a link in the record.
        return r.Text(Acct::Link);
    }

    [[nodiscard]] QString Folder() const { return m_exchange.Path(); }

    void WritePunches(const QByteArray& lines) {
        QFile f(m_exchange.File(QString::fromLatin1(kPunchFile)));
        // ASSERT_TRUE returns from the function it stands in, so this helper must return void, and
        // a failure here does not by itself stop the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed, and so flushed, when f goes out of scope, before the caller can run
        // Import.
        f.write(lines);
    }

    ImportResult Import() { return TeleInClick(Context(), Folder()); }

    [[nodiscard]] QString Read(const char* file) const {
        QFile f(m_exchange.File(QString::fromLatin1(file)));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    [[nodiscard]] bool PunchFileStays() const {
        return QFileInfo::exists(m_exchange.File(QString::fromLatin1(kPunchFile)));
    }

    TempDir m_exchange;
    QString m_framing;
    QString m_roofing;
    QString m_painting;
    QString m_ann;
    QString m_bob;
};

TEST_F(Telepunch, ExportWritesEmployeesAndTheActiveNumberedJobsAndPhases) {
    // An inactive job with a number and, below, an active job with the number 0: neither may
    // appear in the job file.
    AddTeleAccount(QStringLiteral("OLD"), QStringLiteral("Old job"), 0, 14, false);
    const QString unnumbered = AddTeleAccount(QStringLiteral("NONE"), QStringLiteral("No number"), 0, 0);
    // Bob is made inactive but is still exported, with 0 as his active flag. His default job has
    // no number, so that field is 0 as well.
    SetEmployee(m_bob, {{Per::DefaultJob, unnumbered}, {Per::Active, false}});
    // Nothing in the test creates this folder; the export has to make it before it can write.
    const QString sub = Folder() + QStringLiteral("a/b/");
    TeleOutClick(*m_data, m_ui, sub);
    QFile emps(sub + QString::fromLatin1(kEmployeeFile));
    ASSERT_TRUE(emps.open(QIODevice::ReadOnly));
    // Ann's line has last name, first name, TeleID, PIN and then 13, the number of her default job
    // Roofing. After the empty fields come the active flag and the phone, where (918) 555-1234 x
    // has become 9185551234. Bob's name has no blank, so his line begins with an empty last name.
    EXPECT_EQ(QString::fromLatin1(emps.readAll()), QStringLiteral("Able,Ann Marie,501,1111,13,,,,,,1,9185551234,\r\n"
                                                                  ",Bob,502,2222,0,,,,,,0,,\r\n"));
    QFile jobs(sub + QString::fromLatin1(kJobFile));
    ASSERT_TRUE(jobs.open(QIODevice::ReadOnly));
    // The third field repeats the number behind a J for jobs; the phase file uses PH.
    EXPECT_EQ(QString::fromLatin1(jobs.readAll()), QStringLiteral("12,Framing,J12\r\n13,Roofing,J13\r\n"));
    QFile phases(sub + QString::fromLatin1(kPhaseFile));
    ASSERT_TRUE(phases.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(phases.readAll()), QStringLiteral("7,Painting,PH7\r\n"));
    EXPECT_EQ(m_ui.Messages().back().text, QStringLiteral("Export complete."));
    EXPECT_EQ(m_ui.Messages().back().seconds, kMessageSeconds);
}

TEST_F(Telepunch, AMissingPunchFileIsNamed) {
    EXPECT_EQ(Import(), ImportResult::NotFound);
    // The message carries the full path, not just the file name.
    EXPECT_EQ(Errors().back(), m_exchange.File(QString::fromLatin1(kPunchFile)) + QStringLiteral(" not found."));
}

// The same punches through the file and at the clock give the same records.
TEST_F(Telepunch, InAndOutMakeTheRecordsThePunchesAtTheClockMake) {
    // The day comes first in these dates: 16 cannot be a month. One time has seconds and the other
    // does not, and both are read.
    WritePunches("1111,x,16/12/2026,08:00,1,I\r\n1111,x,16/12/2026,16:30:00,1,O\r\n");
    EXPECT_EQ(Import(), ImportResult::Done);
    EXPECT_FALSE(PunchFileStays());
    EXPECT_EQ(m_ui.Messages().back().text, QStringLiteral("Import from US Telepunch complete"));
    // The out punch ends the row that the in punch made, and the work is now in the time records.
    EXPECT_FALSE(RowOf(m_ann));

    const QString cid = AddEmployee(QStringLiteral("CID"), QStringLiteral("Cid"));
    // Cid gets Ann's default job, or the Job fields compared below would differ for a reason that
    // has nothing to do with the import.
    SetEmployee(cid, {{Per::DefaultJob, m_roofing}});
    ASSERT_EQ(ClockInAt(Dec(16, 8, 0), cid).result, PunchResult::Stored);
    ASSERT_EQ(PunchAt(Dec(16, 16, 30), cid, PunchAction::ClockOut).result, PunchResult::Stored);
    const std::vector<Record> byFile = TimeRecords(m_ann);
    const std::vector<Record> atClock = TimeRecords(cid);
    // Must hold before the loop, which uses the index of one list on both.
    ASSERT_EQ(byFile.size(), atClock.size());
    // Two empty lists would have equal sizes and let the loop pass without comparing anything.
    ASSERT_FALSE(byFile.empty());
    for (std::size_t i = 0; i < byFile.size(); ++i) {
        // Compares chosen fields rather than whole records, since the records belong to two
        // different employees. The field's name is added to a failure because the loop variable is
        // a bare number.
        for (int f : {Times::TimeHT, Times::Job, Times::Phase, Times::InDate, Times::OutDate, Times::RealIn,
                      Times::RealOut, Times::PayRate, Times::Notes}) {
            EXPECT_EQ(byFile[i].Get(f), atClock[i].Get(f)) << m_data->Times().Def().Field(f).name.toStdString();
        }
    }
    EXPECT_EQ(byFile[0].Text(Times::Job), m_roofing);
}

struct NothingCase {
    const char* name;
    const char* lines;
};

void PrintTo(const NothingCase& c, std::ostream* os) { *os << c.name; }

class TelepunchNothing : public Telepunch, public ::testing::WithParamInterface<NothingCase> {};

// Ann is clocked in beforehand and Bob is not. That makes an in punch for her and an out punch for
// him lines that cannot be applied, and gives Bob's other lines a single thing wrong each.
TEST_P(TelepunchNothing, LeavesTheFileAndSaysSo) {
    AddRow(m_ann, Dec(16, 7, 0));
    WritePunches(GetParam().lines);
    EXPECT_EQ(Import(), ImportResult::Nothing);
    EXPECT_TRUE(PunchFileStays());
    EXPECT_EQ(m_ui.Messages().back().text, QStringLiteral("Nothing to import"));
    // The one row left is the one added for Ann above, so no line has started another.
    EXPECT_EQ(Rows().size(), 1U);
    EXPECT_TRUE(TimeRecords().empty());
}

// The garbage text can follow \x02 directly because g is not a hexadecimal digit; a letter from a
// to f there would be taken into the escape.
INSTANTIATE_TEST_SUITE_P(Cases, TelepunchNothing,
                         ::testing::Values(NothingCase{"InWhileClockedIn", "1111,x,16/12/2026,8:00,1,I\r\n"},
                                           NothingCase{"OutWhileNotClockedIn", "2222,x,16/12/2026,8:00,1,O\r\n"},
                                           NothingCase{"LowerCaseDirection", "2222,x,16/12/2026,8:00,1,i\r\n"},
                                           NothingCase{"OtherKind", "2222,x,16/12/2026,8:00,7,I\r\n"},
                                           NothingCase{"UnknownPin", "9999,x,16/12/2026,8:00,1,I\r\n"},
                                           NothingCase{"DateThatDoesNotRead", "2222,x,31/02/2026,8:00,1,I\r\n"},
                                           NothingCase{"TimeThatDoesNotRead", "2222,x,16/12/2026,8h00,1,I\r\n"},
                                           NothingCase{"Garbage", "\x01\x02garbage\r\n,,,,\r\n\r\n"}),
                         [](const ::testing::TestParamInfo<NothingCase>& param) {
                             return std::string(param.param.name);
                         });

// The empty field, ADMIN and 0 all read as PIN 0. The employee added here has no PIN set, so a
// plain comparison of numbers could match him with any of the three lines.
TEST_F(Telepunch, PinZeroMatchesNobodyEvenAnEmployeeWithoutAPin) {
    const QString noPin = AddEmployee(QStringLiteral("ADMIN"), QStringLiteral("Administrator"));
    WritePunches(",x,16/12/2026,8:00,1,I\r\nADMIN,x,16/12/2026,8:00,1,I\r\n0,x,16/12/2026,8:00,1,I\r\n");
    EXPECT_EQ(Import(), ImportResult::Nothing);
    EXPECT_FALSE(RowOf(noPin));
}

// Kind 101 is a job change, followed by the job and phase numbers, here 12 and 7. At 07:00, the
// row's own start, closing the segment would leave one of no length, so the row just takes the new
// job and phase, with no time record and no log entry.
TEST_F(Telepunch, AJobChangeAtTheRowsStartChangesTheRowInPlace) {
    AddRow(m_ann, Dec(16, 7, 0), HoursType::Regular, m_roofing);
    const std::int64_t logBefore = m_data->Log().RecordCount();
    WritePunches("1111,x,16/12/2026,07:00,101,12,7\r\n");
    EXPECT_EQ(Import(), ImportResult::Done);
    const std::optional<Record> row = RowOf(m_ann);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Text(In::Job), m_framing);
    EXPECT_EQ(row->Text(In::Phase), m_painting);
    EXPECT_TRUE(TimeRecords().empty());
    EXPECT_EQ(m_data->Log().RecordCount(), logBefore);
}

// The change at 11:00 cuts the shift in two: 7:00 to 11:00 becomes a time record on Roofing, and
// the row goes on from 11:00 with Framing and Painting. The line is quoted throughout to take that
// path through the import as well.
TEST_F(Telepunch, AJobChangeLaterClosesTheSegmentAndStartsANewOne) {
    AddRow(m_ann, Dec(16, 7, 0), HoursType::Regular, m_roofing);
    WritePunches("\"1111\",\"x\",\"16/12/2026\",\"11:00\",\"101\",\"12\",\"7\"\r\n");
    EXPECT_EQ(Import(), ImportResult::Done);
    const std::vector<Record> times = TimeRecords(m_ann);
    ASSERT_EQ(times.size(), 1U);
    EXPECT_EQ(times[0].Date(Times::InDate), Dec(16, 7, 0));
    EXPECT_EQ(times[0].Date(Times::OutDate), Dec(16, 11, 0));
    EXPECT_EQ(times[0].Text(Times::Job), m_roofing);
    const std::optional<Record> row = RowOf(m_ann);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Date(In::InDate), Dec(16, 11, 0));
    EXPECT_EQ(row->Text(In::Job), m_framing);
    EXPECT_EQ(row->Text(In::Phase), m_painting);
}

struct ClockInJobCase {
    const char* name;
    const char* line;
    // A label instead of a link, because the links exist only once SetUp has added the accounts,
    // and the cases are built before that.
    const char* job;  // "framing", "roofing" (Ann's default) or ""
    bool painting;
};

void PrintTo(const ClockInJobCase& c, std::ostream* os) { *os << c.name; }

class TelepunchClockInJob : public Telepunch, public ::testing::WithParamInterface<ClockInJobCase> {};

TEST_P(TelepunchClockInJob, NamesTheJobOrFallsBackToTheDefaults) {
    // This account has the number 0, so an import that looked up 0 like other numbers would find
    // it and give Ann the wrong job.
    AddTeleAccount(QStringLiteral("ZERO"), QStringLiteral("Zero"), 0, 0);
    WritePunches(GetParam().line);
    EXPECT_EQ(Import(), ImportResult::Done);
    const std::optional<Record> row = RowOf(m_ann);
    ASSERT_TRUE(row);
    const QString job = QString::fromLatin1(GetParam().job);
    // Translates the label into the link that this test's SetUp stored; another label stands for
    // no job.
    EXPECT_EQ(row->Text(In::Job), job == QStringLiteral("framing")   ? m_framing
                                  : job == QStringLiteral("roofing") ? m_roofing
                                                                     : QString());
    EXPECT_EQ(row->Text(In::Phase), GetParam().painting ? m_painting : QString());
    EXPECT_EQ(row->Date(In::InDate), Dec(16, 9, 15));
}

// Job and phase are looked up separately: with the unknown 99 the job falls back to Roofing, but
// phase 7 is still taken. With 7 and 12 swapped each number belongs to the other type, so the job
// is the default and the phase stays empty. These lines have no line end, and the last one has a
// two-digit year.
INSTANTIATE_TEST_SUITE_P(
    Cases, TelepunchClockInJob,
    ::testing::Values(ClockInJobCase{"NamedJobAndPhase", "1111,x,16/12/2026,9:15,101,12,7", "framing", true},
                      ClockInJobCase{"UnknownJobTakesTheDefault", "1111,x,16/12/2026,9:15,101,99,7", "roofing", true},
                      ClockInJobCase{"TeleIdZeroIsNoJob", "1111,x,16/12/2026,9:15,101,0,0", "roofing", false},
                      ClockInJobCase{"APhaseNumberIsNoJob", "1111,x,16/12/2026,9:15,101,7,12", "roofing", false},
                      ClockInJobCase{"PlainInHasTheDefaults", "1111,x,16/12/26,9:15:00,1,I", "roofing", false}),
    [](const ::testing::TestParamInfo<ClockInJobCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace horvik::test
