/*
 * Runs small report scripts over a fixed set of time records and compares what comes out: page
 * text, item positions, grid rows, export bytes or the outcome code. A script is read into
 * m_report, a ReportRun executes it with the services in m_s and the choices of m_module, and the
 * page bytes are read back through PageFile. Tests that expect a failure or change the output mode
 * build the ReportRun themselves, because the Run helper reads and runs in one go and expects code
 * 0. Choices and services last for the whole test, so a test with several runs resets what it
 * changed.
 */
#include "core/Progress.h"
#include "reports/formula/FormulaEnvironment.h"
#include "reports/library/ReportLibrary.h"
#include "reports/run/DataGrid.h"
#include "store/ChangeText.h"
#include "store/Database.h"

#include <QFile>

#include "reports/ReportFixture.h"

namespace horvik::test {
namespace {

// The seeded hours behind the expected sums are 4 for Ann, 2 for Bob and 6 for Cy, 12 in all from
// six records on 15 and 16 December.
class ReportRunTest : public ReportFixture {
protected:
    // The base set-up comes first, since the records need its open tables, departments and
    // employees.
    void SetUp() override {
        ReportFixture::SetUp();
        AddTwoDays();
    }

    // Changes Ann's employee record through the write path.
    void ChangeAnn(const std::function<void(Record&)>& change) {
        // Edits a copy of the cached record, then makes Ann's stored row the current one before
        // the image is written. Ann must exist, as neither lookup is checked.
        Record ann = *m_caches->PerMem().FindByKey(m_ann);
        change(ann);
        m_data->Per().SetCurrent(*m_data->Per().First(Query().Equals(Per::Link, m_ann)));
        ASSERT_TRUE(m_data->Per().UpdateImage(ann));
    }

    // Ends each line with a newline, the last one too, which matches PagesText: a page closes with
    // a form feed on a line of its own.
    static QString Lines(std::initializer_list<const char*> lines) {
        QString out;
        for (const char* l : lines) out += QString::fromUtf8(l) + QLatin1Char('\n');
        return out;
    }
};

// The group declared first is the inner one: EMP lies within DEPT although its GROUP line comes
// earlier. The order of the BAND blocks does not decide the printing order.
constexpr const char* kTwoGroups =
    "DATA Times\n"
    "GROUP EMP [per.id]\n"
    "GROUP DEPT [dept.id]\n"
    "BAND DEPTHEADER\nFIELD \"DH \" + [dept.id]\n"
    "BAND EMPHEADER\nFIELD \"EH \" + [per.id]\n"
    "BAND DETAIL\nFIELD [per.id]\nFIELD [Hours]\n"
    "BAND EMPFOOTER\nFIELD \"EF \" + [per.id]\nFIELD [Hours] \\S SUM\n"
    "BAND DEPTFOOTER\nFIELD \"DF \" + [dept.id]\n"
    "BAND REPORTFOOTER\nFIELD \"RF\"\nFIELD [Hours] \\S SUM\n";

TEST_F(ReportRunTest, TwoGroupsPrintFootersInnermostFirstAndHeadersOutermostFirst) {
    // Grouping also orders the records, since by start time alone Cy would come first. The change
    // from Ann to Bob closes just EMP, while the change from Bob to Cy closes EMP and DEPT, then
    // opens DEPT and EMP. The employee sum starts afresh for each group (4:00, 2:00, 6:00) and the
    // report footer sums them all to 12:00.
    EXPECT_EQ(RunText(QString::fromUtf8(kTwoGroups)),
              Lines({"DH Shop", "EH ANN", "ANN\t2:00", "ANN\t2:00", "EF ANN\t4:00", "EH BOB", "BOB\t1:00", "BOB\t1:00",
                     "EF BOB\t2:00", "DF Shop", "DH Yard", "EH CY", "CY\t3:00", "CY\t3:00", "EF CY\t6:00", "DF Yard",
                     "RF\t12:00", "\f"}));
}

TEST_F(ReportRunTest, RequestChoicesSelectTheRecords) {
    struct Case {
        const char* name;
        std::function<void(RunRequest&)> choose;
        const char* expected;
    };
    // Where a case leaves both days in, each chosen employee prints twice. The one-day case ends
    // the range on the 15th at 23:59 and shows the order by start time: Cy at 7, Ann at 8, Bob at
    // 9.
    const Case cases[] = {
        {"one department", [this](RunRequest& q) { q.department = m_yard; }, "CY\nCY\n\f\n"},
        {"one employee",
         [this](RunRequest& q) {
             q.allEmployees = false;
             m_module.Choices().curEmp = m_bob;
         },
         "BOB\nBOB\n\f\n"},
        {"one day", [this](RunRequest&) { m_module.Choices().edate = DecAt(15, 23, 59); },
         "CY\nANN\nBOB\n\f\n"},
        {"visible to the user",
         [this](RunRequest&) { m_s.employeeVisible = [this](const QString& e) { return e == m_ann; }; },
         "ANN\nANN\n\f\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These settings live in the fixture and would leak from one case into the next, whereas
        // the request is new each time. The end date is the last moment of the 20th, and a null
        // employeeVisible hides nobody.
        m_module.Choices().edate = DecAt(20, 0).AddDays(0.9999999);
        m_module.Choices().curEmp.clear();
        m_s.employeeVisible = nullptr;
        RunRequest q;
        c.choose(q);
        EXPECT_EQ(RunText(QStringLiteral("DATA Times\nBAND DETAIL\nFIELD [per.id]"), q), QString::fromUtf8(c.expected));
    }
}

TEST_F(ReportRunTest, TheJobFilterComparesTheJobLink) {
    const QString job = AddAccount(QStringLiteral("J1"), QStringLiteral("Job one"), 0);
    // Built by hand because Worked takes no job. The 17th lies within the chosen dates, so the job
    // filter alone drops the six seeded records, which have no job.
    Record r = m_data->Times().NewImage();
    r.Set(Times::Emp, m_cy);
    r.Set(Times::Job, job);
    r.Set(Times::InDate, DecAt(17, 8));
    r.Set(Times::OutDate, DecAt(17, 9));
    m_data->Times().InsertImage(r);
    m_module.Choices().selJob = job;
    // The filter is given the link, while the script prints the ID, J1, that the link leads to.
    EXPECT_EQ(RunText(QStringLiteral("DATA Times\nBAND DETAIL\nFIELD [per.id] + \" \" + [job.id]")),
              QStringLiteral("CY J1\n\f\n"));
    m_module.Choices().selJob.clear();
}

// The shipped report of overtime lists the overtime and double time the calculation found, not the regular
// time of the same day.
TEST_F(ReportRunTest, TheShippedOvertimeReportListsOnlyOvertimeAndDoubleTime) {
    QFile file(QStringLiteral(HORVIK_SYSTEM_REPORTS));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const SystemReportsText shipped = ReadSystemReportsText(QString::fromUtf8(file.readAll()));
    // The iterator points into shipped.reports, so shipped has to outlive it, and the check
    // against end() must come before it is used.
    const auto entry = std::find_if(shipped.reports.begin(), shipped.reports.end(), [](const ReportEntry& e) {
        return e.description == QStringLiteral("OVERTIME AND DOUBLE TIME");
    });
    ASSERT_NE(entry, shipped.reports.end());
    // The 12-hour shift below passes both 8 and 10 hours, so one day yields regular time, overtime
    // and double time together.
    ChangeAnn([](Record& ann) {
        ann.Set(Per::DailyOTTH, 8.0);
        ann.Set(Per::DailyDTTH, 10.0);
    });
    Worked(m_ann, m_shop, DecAt(17, 7), DecAt(17, 19), 10);
    const QString text = RunText(entry->script);
    // PagesText puts a tab between the fields of a line, so the tab ties each word to a field with
    // another after it rather than to a heading.
    EXPECT_TRUE(text.contains(QStringLiteral("Overtime\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("DoubleTime\t")));
    EXPECT_FALSE(text.contains(QStringLiteral("Regular\t"))) << text.toStdString();
}

// Print while browsing a record screen runs the report whose ID is its table: the shipped library has
// one for the lists people print most, and each reads the table it is printed from.
TEST(ShippedReports, TheRecordScreensOfTheMainTablesPrintThroughAShippedReport) {
    QFile file(QStringLiteral(HORVIK_SYSTEM_REPORTS));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const SystemReportsText shipped = ReadSystemReportsText(QString::fromUtf8(file.readAll()));
    // The entry is found by its ID, which holds the table name, and not by its description.
    for (const char* table : {"Times", "In", "Per", "Log"}) {
        const auto entry = std::find_if(shipped.reports.begin(), shipped.reports.end(),
                                        [table](const ReportEntry& e) { return e.id == QLatin1String(table); });
        ASSERT_NE(entry, shipped.reports.end()) << table;
        EXPECT_TRUE(entry->script.contains(QStringLiteral("DATA ") + QLatin1String(table))) << table;
    }
}

// A data grid run stops at the selected, sorted records: no pages, and the grid shows a secret masked.
TEST_F(ReportRunTest, ADataGridRunSelectsAndSortsTheRecordsWithoutPages) {
    // Ann gets a password and Cy has none, so the checks can tell a masked value from an empty
    // one.
    ChangeAnn([](Record& ann) { ann.Set(Per::Password, QStringLiteral("stored-secret")); });
    // The part of SORT after the backslash is a condition on the records; 1 = 1 keeps them all, so
    // WHEN alone removes Bob.
    Read(QStringLiteral("DATA Per\nWHEN [ID] <> \"BOB\"\nSORT [Name] \\ 1 = 1\nBAND DETAIL\nFIELD [ID]"));
    // Must follow Read, which starts a fresh definition, and precede the run.
    m_report->mode = OutputMode::DataGrid;
    ReportRun run(*m_report, m_s, {});
    ASSERT_EQ(run.Run().code, 0);
    EXPECT_TRUE(run.Pages().Bytes().isEmpty());
    // The columns come from the table's definition and not from the FIELD lines, which is why
    // Password appears although the script names just ID. They are looked up by header so that the
    // test does not depend on their order.
    const DataGrid grid = DataGridOf(m_data->Per().Def(), run.Rows(), m_db->Formats());
    const int id = static_cast<int>(grid.headers.indexOf(QStringLiteral("ID")));
    const int password = static_cast<int>(grid.headers.indexOf(QStringLiteral("Password")));
    ASSERT_EQ(grid.rows.size(), 2U);
    EXPECT_EQ(grid.rows[0].value(id), QStringLiteral("ANN"));
    EXPECT_EQ(grid.rows[1].value(id), QStringLiteral("CY"));
    EXPECT_EQ(grid.rows[0].value(password), QString::fromLatin1(kSecretMask));
    EXPECT_EQ(grid.rows[1].value(password), QString());
}

TEST_F(ReportRunTest, EmptySelectionEndsWith6155AndNoPages) {
    // The range ends on 2 December, well before the first seeded record on the 15th.
    m_module.Choices().sdate = DecAt(1, 0);
    m_module.Choices().edate = DecAt(2, 0);
    Read(QStringLiteral("DATA Times\nBAND DETAIL\nFIELD [per.id]"));
    ReportRun run(*m_report, m_s, {});
    const RunOutcome outcome = run.Run();
    EXPECT_EQ(outcome.code, 6155);
    EXPECT_EQ(outcome.message, QStringLiteral("No records in selected range."));
    EXPECT_TRUE(run.Pages().Bytes().isEmpty());
}

TEST_F(ReportRunTest, AccumulatorsCountLoopsAndHiddenBands) {
    struct Case {
        const char* name;
        const char* script;
        const char* expected;
    };
    // On a VAR, \W is a condition; on a FIELD it is a width with decimals. An average over no
    // values gives 0 instead of dividing by zero. The names have 10, 9 and 7 characters, hence
    // count 3, least 7 and most 10. The IDs have 3, 3 and 2, which the hidden band still sums to
    // 8. Starting from 100, three records give 103. The keys -10, 5 and 20 put Cy before Bob,
    // where a text comparison would put "20" before "5".
    const Case cases[] = {
        {"count loop", "DATA Per\nWHEN [ID] = \"ANN\"\nCOUNT 1 \\ 3 \\ LOOP\nBAND DETAIL\nFIELD [ID] + STR(LOOP, 1, 0)",
         "ANN1\nANN2\nANN3\n\f\n"},
        {"average of nothing",
         "DATA Per\nBAND DETAIL\nVAR 1.5 \\S AVG \\W 1 = 0 \\N AVERAGE\nBAND REPORTFOOTER\nFIELD AVERAGE", "0.00\n\f\n"},
        {"count, min and max",
         "DATA Per\nBAND DETAIL\nVAR LEN([Name]) \\S CNT \\N COUNTED\nVAR LEN([Name]) \\S MIN \\N LEAST\nVAR LEN([Name]) \\S MAX \\N MOST\n"
         "BAND REPORTFOOTER\nFIELD STR(COUNTED, 1, 0) + \" \" + STR(LEAST, 1, 0) + \" \" + STR(MOST, 2, 0)",
         "3 7 10\n\f\n"},
        {"hidden band still accumulates",
         "DATA Per\nBAND DETAIL \\HIDE\nFIELD [ID]\nVAR LEN([ID]) \\S SUM \\N TOTAL\nBAND REPORTFOOTER\nFIELD TOTAL \\W 4 0", "8\n\f\n"},
        {"initial value", "DATA Per\nBAND DETAIL\nVAR 1 \\S SUM \\I 100 \\N TOTAL\nBAND REPORTFOOTER\nFIELD TOTAL \\W 4 0",
         "103\n\f\n"},
        {"sort by number: negatives first",
         "DATA Per\nSORT IIF([ID] = \"ANN\", -10, IIF([ID] = \"BOB\", 20, 5))\nBAND DETAIL\nFIELD [ID]", "ANN\nCY\nBOB\n\f\n"},
        {"sort by text without case", "DATA Per\nSORT LOWER([Name]) \\ [ID] <> \"BOB\"\nBAND DETAIL\nFIELD [Name]",
         "Ann Archer\nCy Cole\n\f\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunText(QString::fromUtf8(c.script)), QString::fromUtf8(c.expected));
    }
}

// An accumulator on a table of the database reads the records of its key range against the current record.
TEST_F(ReportRunTest, AnAccumulatorOnADatabaseTableReadsItsKeyRange) {
    struct Case {
        const char* name;
        const char* options;
        const char* expected;
    };
    // The \K option names a key, then the lower and upper bounds after exclamation marks, with a
    // bar between the fields of a bound. As sdate is the 14th, sdate + 1 to sdate + 1.99 runs from
    // the start of the 15th to 23:45 that day, which leaves one shift each. The condition tests
    // the hours of the Times record, so Bob's one-hour shifts fall out and his sum is 0. The sum
    // is taken anew for each employee: Ann's 4 is not carried into Bob's 2.
    const Case cases[] = {
        {"the employee's records", "\\K EDT ! [Link] ! [Link]", "ANN 4\nBOB 2\nCY 6\n\f\n"},
        {"two key fields: one day", "\\K EDT ! [Link] | sdate + 1 ! [Link] | sdate + 1.99", "ANN 2\nBOB 1\nCY 3\n\f\n"},
        {"a condition", "\\K EDT ! [Link] ! [Link] \\W [Hours] > 1.5", "ANN 4\nBOB 0\nCY 6\n\f\n"},
        {"no key range: every record", "", "ANN 12\nBOB 12\nCY 12\n\f\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString script = QStringLiteral("DATA Per\nBAND DETAIL\nVAR [Hours] \\D Times \\S SUM \\N WORKED ") +
                               QString::fromUtf8(c.options) + QStringLiteral("\nFIELD [ID] + \" \" + STR(WORKED, 1, 0)");
        EXPECT_EQ(RunText(script), QString::fromUtf8(c.expected));
    }
}

TEST_F(ReportRunTest, PaySummaryListsEachRateAndTheTotal) {
    RunRequest q;
    q.paySummary = true;
    // The lines of the summary are printed after the named band's own fields, so "Totals" comes
    // first.
    q.paySummaryBand = QStringLiteral("REPORTFOOTER");
    q.salesAsked = true;
    q.sales = 200;
    // With Cy hidden, two rates remain: Ann's 4 hours at 10 make 40, Bob's 2 hours at 12 make 24.
    // The total of 64 over sales of 200 gives 0.320.
    m_s.employeeVisible = [this](const QString& e) { return e != m_cy; };
    const QString text = RunText(QStringLiteral("DATA Times\nBAND REPORTFOOTER \\PAYSUM\nFIELD \"Totals\""), q);
    // Rates and amounts are built with the report's own locale, padded to 6 and 10 characters, so
    // the expected text follows its currency format.
    const QLocale locale = m_env.Formats().Locale();
    const QString ten = locale.toCurrencyString(10.0, QString(), 2).rightJustified(6);
    const QString twelve = locale.toCurrencyString(12.0, QString(), 2).rightJustified(6);
    EXPECT_EQ(text, QStringLiteral("Totals\n") + QStringLiteral("Regular hours:\t4:00 @ ") + ten + QStringLiteral(" = ") +
                        locale.toCurrencyString(40.0, QString(), 2).rightJustified(10) + QLatin1Char('\n') +
                        QStringLiteral("Regular hours:\t2:00 @ ") + twelve + QStringLiteral(" = ") +
                        locale.toCurrencyString(24.0, QString(), 2).rightJustified(10) + QLatin1Char('\n') +
                        QStringLiteral("Total Pay = ") + locale.toCurrencyString(64.0, QString(), 2).rightJustified(10) +
                        QLatin1Char('\n') + QStringLiteral("Labor based on $64 gross pay / $200.00 in sales = 0.320\n\f\n"));
}

TEST_F(ReportRunTest, GroupsMarkedEaStartNewPagesWithTheFooterAtTheBottom) {
    const ReportRun& run = Run(QStringLiteral("DATA Times\nPAGE 8 5\nGROUP EMP [per.id] \\EA\nBAND EMPHEADER\nFIELD [per.id]\n"
                                              "BAND PAGEFOOTER\nFIELD \"Page \" + STR(PageNr, 1)"));
    const PageFile pages = PageFile::Read(run.Pages().Bytes(), QStringLiteral("Test"));
    ASSERT_EQ(pages.PageCount(), 3);
    // The page is 5 inches high and a line of the 10 point font takes 10/60 inch, so a footer of
    // one line starts at about 4.833.
    const double footerTop = 5 - 10 / 60.0;
    // Stops before the third page, whose footer is placed by another rule.
    for (int p = 0; p < 2; ++p) {
        const PageItem& last = pages.Page(p).back();
        EXPECT_EQ(last.text, QStringLiteral("Page ") + QString::number(p + 1));
        EXPECT_NEAR(last.y, footerTop, 1e-9);
    }
    // The last page's footer follows the report at the current position.
    EXPECT_LT(pages.Page(2).back().y, footerTop);
    EXPECT_EQ(PagesText(pages), QStringLiteral("ANN\nPage 1\n\f\nBOB\nPage 2\n\f\nCY\nPage 3\n\f\n"));
}

TEST_F(ReportRunTest, ChainedReportsFollowInTheSameOutputAndTheStatusCountsPages) {
    // Show is recorded with its caption and Step without, so the list also tells which of the two
    // calls reported a page.
    struct Recorded final : Progress {
        QStringList texts;
        void Show(const QString& caption, const QString& text, int) override { texts << caption + QLatin1Char(' ') + text; }
        void Step(int, const QString& text) override { texts << text; }
        void End() override { texts << QStringLiteral("end"); }
    } progress;
    m_s.progress = &progress;
    QStringList asked;
    m_s.systemReport = [&asked](const QString& name) -> std::optional<QString> {
        asked << name;
        if (name == QStringLiteral("NAMES")) return QStringLiteral("DATA Per\nBAND DETAIL\nFIELD [Name]\nCHAINTO missing");
        return std::nullopt;
    };
    // The chained report goes on below the first one's page footer on the same page, so there is a
    // single form feed. A chained name that is not found ends the chain without an error, as Run
    // still expects code 0.
    EXPECT_EQ(RunText(QStringLiteral("DATA Per\nCHAINTO names\nBAND DETAIL\nFIELD [ID]\nBAND PAGEFOOTER\nFIELD \"end\"")),
              QStringLiteral("ANN\nBOB\nCY\nend\nAnn Archer\nBob Baker\nCy Cole\n\f\n"));
    // Names are upper-cased before the lookup.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("NAMES"), QStringLiteral("MISSING")}));
    // Both reports share one status: it is shown once for the one page and ended once, after the
    // whole chain.
    EXPECT_EQ(progress.texts, (QStringList{QStringLiteral("Report Status Processing report page: 1"), QStringLiteral("end")}));
    // Clears what the first run recorded. The next script uses a page 1 inch high, six lines of
    // 10/60 inch, and the spacing after each field pushes the three records onto a second page.
    // That page arrives through Step, hence the text without a caption.
    m_s.progress = nullptr;
    progress.texts.clear();
    m_s.progress = &progress;
    (void)RunText(QStringLiteral("DATA Per\nPAGE 8 1\nBAND DETAIL\nFIELD [ID] \\;;;"));
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Processing report page: 2")));
    // The recorder is local to the test body while m_s lives on through TearDown, so the pointer
    // must not remain.
    m_s.progress = nullptr;
}

// A chained report asks its own choices: the first report's department does not limit it, and a
// cancelled dialog ends the run.
TEST_F(ReportRunTest, AChainedReportRunsOnItsOwnRequest) {
    // Answers any name with the same script. That script has no CHAINTO, so the chain ends after
    // one step.
    m_s.systemReport = [](const QString&) -> std::optional<QString> {
        return QStringLiteral("DATA Times\nASK CUREMP\nBAND DETAIL\nFIELD \"C \" + [per.id]");
    };
    const QString first = QStringLiteral("DATA Times\nCHAINTO next\nBAND DETAIL\nFIELD [per.id]");
    RunRequest yard;
    yard.department = m_yard;
    QStringList asked;
    // The returned request replaces the first report's for the chained run. It names no
    // department, so Bob of Shop can print even though the first report was limited to Yard.
    m_s.chainedRequest = [&](const TReport& chained) -> std::optional<RunRequest> {
        asked << chained.name;
        RunRequest own;
        own.allEmployees = false;
        m_module.Choices().curEmp = m_bob;
        return own;
    };
    EXPECT_EQ(RunText(first, yard), QStringLiteral("CY\nCY\nC BOB\nC BOB\n\f\n"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("NEXT")});

    // An empty optional stands for the cancelled dialog and ends the run with code 6152.
    m_s.chainedRequest = [](const TReport&) { return std::optional<RunRequest>(); };
    Read(first);
    ReportRun run(*m_report, m_s, yard);
    EXPECT_EQ(run.Run().code, 6152);
    // Drops the callbacks before the locals of this test go out of scope.
    m_s.chainedRequest = nullptr;
    m_s.systemReport = nullptr;
}

TEST_F(ReportRunTest, FieldsArePlacedJustifiedRuledAndWrapped) {
    Record r = m_data->Times().NewImage();
    r.Set(Times::Emp, m_cy);
    r.Set(Times::InDate, DecAt(17, 8));
    r.Set(Times::OutDate, DecAt(17, 9));
    // The memo text is passed beside the record, keyed by field name, and not set in the image.
    m_data->Times().InsertImage(r, {{QStringLiteral("Notes"), QStringLiteral("one two three four five six")}});
    // The seeded records fall on the 15th and 16th, so the condition leaves this one alone.
    const ReportRun& run = Run(QStringLiteral("DATA Times\nWHEN DAY([In Date]) = 17\nBAND DETAIL\n"
                                              "FIELD [Notes] \\W 10\nFIELD [per.id] \\W 10 \\JR \\LA\nFIELD \"mid\" \\JC \\LB"));
    const PageFile pages = PageFile::Read(run.Pages().Bytes(), QStringLiteral("t"));
    constexpr double kLine = 10 / 60.0;
    struct Seen {
        PageRecord kind;
        double x, y;
        std::int32_t alignment;
        const char* text;
    };
    // The memo comes after the other fields, wrapped to its width (12 characters of 0.1 inch here).
    const Seen expected[] = {
        {PageRecord::Font, 0, 0, 0, ""},
        {PageRecord::Line, 0.3 + 1.2 + 0.12, 0, 0, ""},
        {PageRecord::Text, 0.3 + 1.2 + 0.12, 0.03, kAlignRight, "CY"},
        {PageRecord::Text, (8 - 0.3) / 2, 0, kAlignLeft, "mid"},
        {PageRecord::Line, 0.3 + 2 * (1.2 + 0.12), kLine + 0.03 - 0.015, 0, ""},
        {PageRecord::Text, 0.3, 0, kAlignLeft, "one two"},
        {PageRecord::Text, 0.3, kLine, kAlignLeft, "three four"},
        {PageRecord::Text, 0.3, 2 * kLine, kAlignLeft, "five six"},
    };
    const std::vector<PageItem>& items = pages.Page(0);
    // Must stop the test on a mismatch, as the loop indexes the expected items by the same number.
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].kind, expected[i].kind);
        // A font record has no position or text worth comparing.
        if (expected[i].kind == PageRecord::Font) continue;
        EXPECT_NEAR(items[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(items[i].y, expected[i].y, 1e-9);
        EXPECT_EQ(items[i].alignment, expected[i].alignment);
        EXPECT_EQ(items[i].text, QString::fromUtf8(expected[i].text));
    }
}

// A Log entry's text is that of the log viewer, a line per changed field, however narrow the field.
TEST_F(ReportRunTest, TheLogsMemoIsTheEntryTextNotWrapped) {
    ChangeAnn([](Record& ann) {
        ann.Set(Per::Name, QStringLiteral("Ann Arden"));
        ann.Set(Per::ID, QStringLiteral("ANNA"));
    });
    // The lines follow the order of the table's fields and not that of the changes: ID comes first
    // although Name was set first.
    EXPECT_EQ(RunText(QStringLiteral("DATA Log\nWHEN [Code] = 2\nBAND DETAIL\nFIELD [Data] \\W 3")),
              QStringLiteral("ID changed from \"ANN\" to \"ANNA\"\nName changed from \"Ann Archer\" to \"Ann Arden\"\n\f\n"));
}

// A band with a jump target is followed to the right of the target's last print while it fits, and a
// band with ENDJUMP returns to the left edge below the lowest band of the row.
TEST_F(ReportRunTest, JumpsPlaceBandsSideBySideUntilEndJump) {
    struct Placed {
        const char* text;
        double x, y;
    };
    struct Case {
        const char* name;
        const char* script;
        std::vector<Placed> expected;
    };
    constexpr double kLine = 10 / 60.0;
    // A band of one field 5 characters wide: 0.3 inch margin and 0.6 inch of text, 0.9 inch in all.
    const Case cases[] = {
        {"side by side, then back",
         "DATA Per\nBAND DETAIL \\J DETAIL\nFIELD [ID] \\W 5\nBAND REPORTFOOTER \\J ENDJUMP\nFIELD \"end\"",
         {{"ANN", 0.3, 0}, {"BOB", 1.2, 0}, {"CY", 2.1, 0}, {"end", 0.3, kLine}}},
        {"a false condition starts the next band below at the left edge",
         "DATA Per\nBAND DETAIL \\J DETAIL [ID] = \"ANN\"\nFIELD [ID] \\W 5",
         {{"ANN", 0.3, 0}, {"BOB", 1.2, 0}, {"CY", 0.3, kLine}}},
        {"no room for twice the band: below at the left edge",
         "DATA Per\nBAND DETAIL \\J DETAIL\nFIELD [ID] \\W 30",
         {{"ANN", 0.3, 0}, {"BOB", 0.3, kLine}, {"CY", 0.3, 2 * kLine}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportRun& run = Run(QString::fromUtf8(c.script));
        const PageFile pages = PageFile::Read(run.Pages().Bytes(), QStringLiteral("t"));
        // Font records are left out so that the indexes match the expected texts. The pointers
        // refer into pages, which outlives them.
        std::vector<const PageItem*> texts;
        for (const PageItem& item : pages.Page(0)) {
            if (item.kind == PageRecord::Text) texts.push_back(&item);
        }
        ASSERT_EQ(texts.size(), c.expected.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i]->text, QString::fromUtf8(c.expected[i].text));
            EXPECT_NEAR(texts[i]->x, c.expected[i].x, 1e-9) << c.expected[i].text;
            EXPECT_NEAR(texts[i]->y, c.expected[i].y, 1e-9) << c.expected[i].text;
        }
    }
}

TEST_F(ReportRunTest, AHeaderTallerThanThePageDoesNotRecurse) {
    // The field stands before any BAND line and is placed at 2 inches on a page 1 inch high, so a
    // page is already overfull once its header is printed. If that started another page, the new
    // header would do the same without end; the run has to finish with a fixed number of pages
    // instead.
    const ReportRun& run = Run(QStringLiteral("DATA Per\nPAGE 8 1\nFIELD \"Top\" \\POS 0.3 2\nBAND DETAIL\nFIELD [ID]"));
    const PageFile pages = PageFile::Read(run.Pages().Bytes(), QStringLiteral("Test"));
    EXPECT_EQ(pages.PageCount(), 4);
}

TEST_F(ReportRunTest, ExportTextQuotesStringsAndUsesThePointAndCrLf) {
    (void)AddEmployee(QStringLiteral("DQ"), QStringLiteral("Dee \"Q\""), m_yard);
    // The number 5 in the page header is missing from the output, where the header line holds just
    // the two strings. In the detail lines text is quoted with inner quotes doubled, numbers stand
    // bare with a decimal point, and a comparison gives 1 or 0.
    Read(QStringLiteral("EXPORTASCII\nDATA Per\nBAND PAGEHEADER\nFIELD \"Name\"\nFIELD \"Hours\"\nFIELD 5\n"
                        "BAND DETAIL\nFIELD [Name]\nFIELD LEN([ID])\nFIELD 2.5 \\W 6 1\nFIELD [ID] = \"ANN\""));
    // Set after Read, which builds a new definition, and before the run that looks at it.
    m_report->mode = OutputMode::Export;
    ReportRun run(*m_report, m_s, {});
    ASSERT_EQ(run.Run().code, 0);
    EXPECT_EQ(run.ExportText(), QByteArray("\"Name\",\"Hours\"\r\n\"Ann Archer\",3,2.5,1\r\n\"Bob Baker\",3,2.5,0\r\n"
                                           "\"Cy Cole\",2,2.5,0\r\n\"Dee \"\"Q\"\"\",2,2.5,0\r\n"));
}

}  // namespace
}  // namespace horvik::test
