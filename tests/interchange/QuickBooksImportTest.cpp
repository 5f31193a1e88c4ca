/*
 * Runs the QuickBooks IIF import against a test database and checks what it stores, counts and
 * says. Iif builds the tab-separated lines, Import writes them to timer.iif and runs a TImpQB
 * dialog over that file, and the returned dialog gives Counts and Records to compare with the
 * tables. The fixture adds one employee and one phase first, so that a line can change a record as
 * well as add one. The tests share m_data, m_caches and m_interaction with the dialog, and Import
 * clears the messages just before each run. A parameterized suite puts single lines through the
 * same path to pin down the rules for hidden, short, quoted and overlong fields.
 */
#include "access/BuiltInProfiles.h"
#include "interchange/PayrollFixture.h"
#include "interchange/quickbooks/QuickBooksImport.h"
#include "store/schema/AdminTables.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>

namespace horvik::test {
namespace {

// A line of an IIF file with the given fields at their positions (from 1); the fields between are empty.
QByteArray Iif(std::initializer_list<std::pair<int, const char*>> fields) {
    // The map lets the fields come in any order; a position given twice keeps the later text.
    std::map<int, QByteArray> at;
    int last = 0;
    for (const auto& [n, text] : fields) {
        at[n] = text;
        last = std::max(last, n);
    }
    QByteArray line;
    // The line ends at the highest position given, so leaving out a late field makes a short line,
    // which some rule cases need. With 1 "EMP" and 5 "J-1" the result is EMP, four tabs, J-1;
    // at[n] supplies an empty text for fields 2 to 4.
    for (int n = 1; n <= last; ++n) {
        if (n > 1) line += '\t';
        line += at[n];
    }
    return line + "\r\n";
}

class QuickBooksImportTest : public PayrollFixture {
protected:
    void SetUp() override {
        PayrollFixture::SetUp();
        // Without a database there is nothing to fill, and the calls below would work on missing
        // objects.
        if (!m_db) return;
        (void)EnsureBuiltInProfiles(m_data->Sp());
        m_existing = AddEmployee(QStringLiteral("7"), QStringLiteral("Ann Archer"));
        m_phase = AddAccount(QStringLiteral("PH1"), QStringLiteral("Welding"), 1);
        // The two records were added after the base SetUp, so the in-memory copies are reloaded to
        // hold them before an import starts.
        m_caches->ReloadCaches();
    }

    // Imports the lines with the dialog's choices; the file's path is returned for the messages.
    TImpQB Import(const QByteArray& lines, bool yes = false) {
        const QString path = m_dir.File(QStringLiteral("timer.iif"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines);
        // Closing flushes the buffered bytes; the dialog opens the same path on its own and must
        // find the whole file.
        f.close();
        TImpQB dialog(Context(), m_dir.Path());
        // The dialog gets just the folder and adds the file name itself, so the name written above
        // has to be timer.iif.
        EXPECT_EQ(dialog.QbPath(), path);
        // These two choices are off by default, while those for jobs and phases are on, so setting
        // them makes every choice Yes.
        if (yes) {
            dialog.SetImpEmp(true);
            dialog.SetInactiveJobs(true);
        }
        // Drops the messages of an earlier import in the same test, so that message counts and
        // indexes refer to this run.
        m_interaction.Clear();
        EXPECT_TRUE(dialog.Run());
        return dialog;
    }

    // Turns the flag and out parameter of FindImage into an optional, so a test can assert that a
    // record is absent as easily as read its fields.
    std::optional<Record> Find(Tdb& table, int field, const QString& value) {
        Record r = table.NewImage();
        if (!table.FindImage(field, value, r)) return std::nullopt;
        return r;
    }

    [[nodiscard]] QString LastMessage() const {
        // The empty case is handled apart because back() on an empty list is undefined; a missing
        // message then shows up as a failed text comparison.
        return m_interaction.Messages().empty() ? QString() : m_interaction.Messages().back().text;
    }

    // Both members hold links, not IDs. An import may rewrite an ID, as PH1 becomes ph1, and the
    // link still finds the record.
    QString m_existing;
    QString m_phase;
};

// One file mixes additions, changes and lines to pass over. Joe is new; " ann archer " finds Ann
// in spite of case and blanks; ph1 finds the phase PH1; Roof is a new job and Paint a new phase.
// The !EMP header, the PART item and the VEND line leave no record. That makes 2 employees, 2 jobs
// and 1 phase, 5 records in all.
TEST_F(QuickBooksImportTest, AddsAndChangesEmployeesJobsAndPhasesThroughTheWritePath) {
    BuildWeek();
    // Taken after BuildWeek, so that only what the imports log is measured.
    const std::int64_t logBefore = m_data->Log().RecordCount();
    const QByteArray file =
        Iif({{1, "!EMP"}, {2, "NAME"}, {5, "INIT"}}) + Iif({{1, "EMP"}, {2, "\"Joe Smith\""}, {5, "J-1"}, {10, "N"}}) +
        Iif({{1, "EMP"}, {2, " ann archer "}, {10, "N"}}) +
        Iif({{1, "CUST"}, {2, "ph1"}, {33, "Welding job"}, {39, "N"}}) + Iif({{1, "CUST"}, {2, "Roof"}, {39, "N"}}) +
        Iif({{1, "INVITEM"}, {2, "Paint"}, {5, "SERV"}, {6, "Painting"}, {25, "N"}}) +
        Iif({{1, "INVITEM"}, {2, "Nails"}, {5, "PART"}, {6, "Box of nails"}, {25, "N"}}) +
        Iif({{1, "VEND"}, {2, "Ignored"}});
    TImpQB dialog = Import(file);

    EXPECT_EQ(LastMessage(), QStringLiteral("2 Employees; 2 Jobs; 1 Phases imported or updated from Quickbooks"));
    EXPECT_EQ(m_interaction.Messages().back().kind, MessageKind::Information);
    const std::optional<Record> joe = Find(m_data->Per(), Per::ID, QStringLiteral("J-1"));
    ASSERT_TRUE(joe);
    EXPECT_EQ(joe->Text(Per::Name), QStringLiteral("Joe Smith"));
    EXPECT_TRUE(joe->Bool(Per::Active));
    // The new employee gets the default built-in profile, which is why SetUp ensures that the
    // profiles exist.
    EXPECT_EQ(joe->Text(Per::Sec), FindBuiltInProfiles(m_data->Sp()).defaultProfile);
    EXPECT_EQ(joe->Text(Per::AddWS), QStringLiteral("WS1"));
    EXPECT_GT(joe->Date(Per::AddDate).Days(), 0);
    // Looked up by link because the import rewrites the name, here to the trimmed text in the case
    // of the file.
    const std::optional<Record> ann = Find(m_data->Per(), Per::Link, m_existing);
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->Text(Per::Name), QStringLiteral("ann archer"));
    // Her line has no field 5, and the ID she had stays.
    EXPECT_EQ(ann->Text(Per::ID), QStringLiteral("7"));

    // The phase became a job under the case QuickBooks gives it.
    const std::optional<Record> job = Find(m_data->Acct(), Acct::Link, m_phase);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->Text(Acct::ID), QStringLiteral("ph1"));
    EXPECT_EQ(job->Text(Acct::Description), QStringLiteral("Welding job"));
    // AcctType 0 is a job and 1 a phase: SetUp added this record with 1, and the CUST line turned
    // it into a job.
    EXPECT_EQ(job->Int(Acct::AcctType), 0);
    const std::optional<Record> roof = Find(m_data->Acct(), Acct::ID, QStringLiteral("Roof"));
    ASSERT_TRUE(roof);
    // Field 33, the description, is empty on this line, so the name serves as the description.
    EXPECT_EQ(roof->Text(Acct::Description), QStringLiteral("Roof"));
    const std::optional<Record> paint = Find(m_data->Acct(), Acct::ID, QStringLiteral("Paint"));
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->Text(Acct::Description), QStringLiteral("Painting"));
    EXPECT_EQ(paint->Int(Acct::AcctType), 1);
    EXPECT_TRUE(paint->Bool(Acct::Active));
    EXPECT_FALSE(Find(m_data->Acct(), Acct::ID, QStringLiteral("Nails")));

    ASSERT_EQ(dialog.Records().size(), 5U);
    // Records follow the order of the lines: Joe, Ann, ph1, Roof, Paint. Skipped lines take no
    // place in the list, so the indexes below count imported records, not lines.
    const ImportChange expected[] = {ImportChange::Added, ImportChange::Changed, ImportChange::Changed,
                                     ImportChange::Added, ImportChange::Added};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(dialog.Records()[i].change, expected[i]) << i;
    EXPECT_EQ(dialog.Records()[1].link, m_existing);
    EXPECT_EQ(dialog.Records()[2].table, QStringLiteral("Acct"));
    // Every write logged; the in-memory copies were reloaded.
    EXPECT_EQ(m_data->Log().RecordCount(), logBefore + 5);
    // Looks for Joe in the in-memory table by the link he got during the import; he is missing
    // there if the caches are not reloaded after the writes.
    EXPECT_NE(m_caches->PerMem().FindByKey(Value(joe->Text(Per::Link))), nullptr);

    // The same file again changes nothing and still counts every record.
    TImpQB again = Import(file);
    EXPECT_EQ(LastMessage(), QStringLiteral("2 Employees; 2 Jobs; 1 Phases imported or updated from Quickbooks"));
    for (const ImportedRecord& r : again.Records()) EXPECT_EQ(r.change, ImportChange::Unchanged) << r.id.toStdString();
    EXPECT_EQ(m_data->Log().RecordCount(), logBefore + 5);
}

// One line into a database with the employee "Ann Archer" and the phase "PH1", with the dialog's
// defaults or every choice Yes: what is counted and how the record then stands.
struct RuleCase {
    const char* name;
    QByteArray line;
    // Passed to Import, where true turns on ImpEmp and InactiveJobs together.
    bool yes;
    int employees, jobs, phases;
    const char* id;  // the record to look at, by ID (employees by name when id is empty)
    bool exists;
    // Compared only when the record is found; in the rows with exists false it has no effect.
    bool active;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class QuickBooksImportRules : public QuickBooksImportTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(QuickBooksImportRules, CountsAndStoresTheRecord) {
    const RuleCase& c = GetParam();
    const TImpQB dialog = Import(c.line, c.yes);
    EXPECT_EQ(dialog.Counts().employees, c.employees);
    EXPECT_EQ(dialog.Counts().jobs, c.jobs);
    EXPECT_EQ(dialog.Counts().phases, c.phases);
    // The prefix picks the table to search. The quoted "INVITEM" line starts with a quotation mark
    // and so goes to the accounts as it should, but an employee line has to be written without
    // quotes here.
    const bool isEmployee = c.line.startsWith("EMP");
    std::optional<Record> r = isEmployee ? Find(m_data->Per(), Per::ID, QString::fromLatin1(c.id))
                                         : Find(m_data->Acct(), Acct::ID, QString::fromLatin1(c.id));
    // Stops the test on a mismatch; the check below still needs its own test of r, since an
    // expected absence gets past this line.
    ASSERT_EQ(r.has_value(), c.exists);
    if (r) {
        EXPECT_EQ(r->Bool(isEmployee ? static_cast<int>(Per::Active) : static_cast<int>(Acct::Active)), c.active);
    }
}

// The hidden flag is field 10 for employees, 39 for jobs and 25 for items. An exact N, quoted or
// not, gives an active record, while Y, n and a missing field give an inactive one. The dialog's
// choices hold back new hidden records but not existing ones: Ann with Y is counted and made
// inactive although ImpEmp is off, and keeps ID 7 although the line says other. The overlong ID
// has 33 characters and loses XYZ to fit 30.
const RuleCase kRuleCases[] = {
    {"NewHiddenEmployeeSkipped", Iif({{1, "EMP"}, {2, "Zed"}, {5, "Z1"}, {10, "Y"}}), false, 0, 0, 0, "Z1", false,
     false},
    {"NewHiddenEmployeeWithImpEmp", Iif({{1, "EMP"}, {2, "Zed"}, {5, "Z1"}, {10, "Y"}}), true, 1, 0, 0, "Z1", true,
     false},
    {"LowerCaseNIsHidden", Iif({{1, "EMP"}, {2, "Zed"}, {5, "Z1"}, {10, "n"}}), false, 0, 0, 0, "Z1", false, false},
    {"ShortEmployeeLineIsHidden", Iif({{1, "EMP"}, {2, "Zed"}, {5, "Z1"}}), true, 1, 0, 0, "Z1", true, false},
    {"ExistingEmployeeHiddenWithoutImpEmp", Iif({{1, "EMP"}, {2, "ANN ARCHER"}, {5, "other"}, {10, "Y"}}), false, 1, 0,
     0, "7", true, false},
    {"EmployeeIdCutTo30", Iif({{1, "EMP"}, {2, "Long"}, {5, "123456789012345678901234567890XYZ"}, {10, "N"}}), false, 1,
     0, 0, "123456789012345678901234567890", true, true},
    {"NewHiddenJobSkipped", Iif({{1, "CUST"}, {2, "Old"}, {39, "Y"}}), false, 0, 0, 0, "Old", false, false},
    {"NewHiddenJobWithInactiveJobs", Iif({{1, "CUST"}, {2, "Old"}, {39, "Y"}}), true, 0, 1, 0, "Old", true, false},
    {"ShortJobLine", Iif({{1, "CUST"}, {2, "Short"}}), true, 0, 1, 0, "Short", true, false},
    {"ExistingPhaseHidden", Iif({{1, "INVITEM"}, {2, "PH1"}, {5, "SERV"}, {25, "Y"}}), false, 0, 0, 1, "PH1", true,
     false},
    {"QuotedFields", Iif({{1, "\"INVITEM\""}, {2, "\"Tile\""}, {5, " \"SERV\" "}, {25, "\"N\""}}), false, 0, 0, 1,
     "Tile", true, true},
};

// The name becomes part of the test's name, so it must be unique in the array and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lines, QuickBooksImportRules, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& p) { return std::string(p.param.name); });

// Writes the file and runs the dialog by hand, because Import has no parameter for these two
// choices. Both lines carry N, so being hidden cannot be what keeps them out.
TEST_F(QuickBooksImportTest, SkipsJobsAndPhasesWhenNotChosen) {
    const QString path = m_dir.File(QStringLiteral("timer.iif"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Iif({{1, "CUST"}, {2, "Roof"}, {39, "N"}}) + Iif({{1, "INVITEM"}, {2, "Tile"}, {5, "SERV"}, {25, "N"}}));
    f.close();
    TImpQB dialog(Context(), m_dir.Path());
    dialog.SetImpJobs(false);
    // Turning jobs off also disables the inactive jobs choice, which depends on it.
    EXPECT_FALSE(dialog.InactiveJobsEnabled());
    dialog.SetImpPhases(false);
    // A run that imports nothing still succeeds and reports zeros.
    ASSERT_TRUE(dialog.Run());
    EXPECT_EQ(LastMessage(), QStringLiteral("0 Employees; 0 Jobs; 0 Phases imported or updated from Quickbooks"));
    EXPECT_FALSE(Find(m_data->Acct(), Acct::ID, QStringLiteral("Roof")));
    EXPECT_FALSE(Find(m_data->Acct(), Acct::ID, QStringLiteral("Tile")));
}

// A refused line does not end the import: the message for Nobody comes first, Somebody is still
// added, and the count message makes the second of the two.
TEST_F(QuickBooksImportTest, ANewEmployeeWithoutAnIdIsSkippedWithAMessage) {
    const TImpQB dialog =
        Import(Iif({{1, "EMP"}, {2, "Nobody"}, {10, "N"}}) + Iif({{1, "EMP"}, {2, "Somebody"}, {5, "S1"}, {10, "N"}}));
    EXPECT_EQ(dialog.Counts().employees, 1);
    ASSERT_EQ(m_interaction.Messages().size(), 2U);
    EXPECT_EQ(m_interaction.Messages()[0].text, QStringLiteral("The employee Nobody has no ID and was not imported."));
    EXPECT_EQ(m_interaction.Messages()[0].kind, MessageKind::Error);
    EXPECT_FALSE(Find(m_data->Per(), Per::Name, QStringLiteral("Nobody")));
}

// Field 4 of the header is the company name and field 7 the stamp. The 100 letters are cut to 80
// and the 17 digits to 12, giving 123456789012. The header adds nothing to the counts.
TEST_F(QuickBooksImportTest, StoresTheCompanyNameAndStampCut) {
    const QByteArray name(100, 'n');
    const QByteArray header =
        Iif({{1, "TIMERHDR"}, {2, "8"}, {3, "0"}, {4, name.constData()}, {7, "12345678901234567"}});
    const TImpQB dialog = Import(header);
    EXPECT_FALSE(dialog.Counts().Any());
    EXPECT_EQ(StoredConfig().Text(Loc::QBName), QString(80, QLatin1Char('n')));
    EXPECT_EQ(StoredConfig().Text(Loc::QBTimeStamp), QStringLiteral("123456789012"));
    // The export may follow at once.
    EXPECT_EQ(Config().Text(Loc::QBTimeStamp), QStringLiteral("123456789012"));
}

TEST_F(QuickBooksImportTest, AnUnopenableFileShowsBothMessagesAndChangesNothing) {
    const std::int64_t logBefore = m_data->Log().RecordCount();
    TImpQB dialog(Context(), m_dir.Path());
    // Replaces the path the constructor offered with one where no file was written.
    dialog.SetQbPath(m_dir.File(QStringLiteral("missing.iif")));
    // Run reports the failure by its result, yet the count message with zeros still follows the
    // error.
    EXPECT_FALSE(dialog.Run());
    ASSERT_EQ(m_interaction.Messages().size(), 2U);
    EXPECT_EQ(m_interaction.Messages()[0].text, QStringLiteral("Unable to open import file."));
    EXPECT_EQ(m_interaction.Messages()[1].text,
              QStringLiteral("0 Employees; 0 Jobs; 0 Phases imported or updated from Quickbooks"));
    EXPECT_TRUE(dialog.Records().empty());
    EXPECT_EQ(m_data->Log().RecordCount(), logBefore);
}

// No folder is passed, yet the path lies in m_dir, so the dialog has taken the folder from
// elsewhere than its argument. The defaults checked here are what the rule cases with yes false
// run under.
TEST_F(QuickBooksImportTest, OffersTheTimerFileOfTheQuickBooksFolder) {
    const TImpQB dialog(Context(), QString());
    EXPECT_EQ(dialog.QbPath(), m_dir.Path() + QStringLiteral("/timer.iif"));
    EXPECT_FALSE(dialog.ImpEmp());
    EXPECT_TRUE(dialog.ImpJobs());
    EXPECT_TRUE(dialog.ImpPhases());
    EXPECT_FALSE(dialog.InactiveJobs());
    const FileChoice choice = dialog.SelectChoice();
    EXPECT_EQ(choice.title, QStringLiteral("Select Quickbooks Pro File"));
    EXPECT_FALSE(choice.save);
}

}  // namespace
}  // namespace horvik::test
