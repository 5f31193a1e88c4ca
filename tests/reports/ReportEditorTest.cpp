/*
 * Exercises the report editor: the export scripts it generates, the keys, fields and formulas it
 * offers, the cursor place of a script error, and saving under different users. The fixture opens
 * the data copies and the formula module for each test and hands both to ReportServices. Editor()
 * builds an editor on the same tables and function registry, while Read() runs a script through
 * ReadScript, so generated text is judged by the reader and not just by its wording.
 */
#include "access/AccessFixture.h"
#include "reports/FormulaModule.h"
#include "reports/functions/Functions.h"
#include "reports/library/ReportEditor.h"
#include "reports/script/Report.h"
#include "reports/script/ReportServices.h"
#include "reports/script/ScriptReader.h"
#include "store/Caches.h"
#include "store/MemTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace horvik::test {
namespace {

// Metrics of the font size alone: the reader measures nothing that these tests look at.
class PlainMetrics final : public ReportMetrics {
public:
    // Text width is the character count times CharWidth, so the two agree: size 12 gives 0.12 for
    // one character, 0.6 for five, and a line height of 0.2.
    double CharWidth(const ReportFont& font) const override { return font.size * 0.01; }
    double LineHeight(const ReportFont& font) const override { return font.size / 60.0; }
    double TextWidth(const ReportFont& font, const QString& text) const override {
        return font.size * 0.01 * static_cast<double>(text.size());
    }
};

// The data module with its copies and the formula language opened on them, so the editor sees the
// tables, the relations and the functions the program has.
class ReportEditorTest : public AccessFixture {
protected:
    // The order follows the dependencies: the base setup first, because m_data and m_location are
    // dereferenced right after it, then the caches, then the module that is opened on them.
    void SetUp() override {
        AccessFixture::SetUp();
        m_caches = std::make_unique<Caches>(*m_data, *m_location);
        m_caches->AttachCopies();
        m_caches->ReloadCaches();
        RegisterGeneralFunctions(m_env.Registry());
        m_module.Open(*m_data, *m_caches, *m_location);
        m_module.LocationKnown();
        m_services.env = &m_env;
        m_services.db = m_db.get();
        m_services.data = m_data.get();
        m_services.copies = m_caches.get();
        m_services.location = m_location.get();
        m_services.choices = &m_module.Choices();
        m_services.metrics = &m_metrics;
        // Asked anew at each call instead of stored once. Without the written return type the
        // lambda would return a copy of the record.
        m_services.configuration = [this]() -> const Record& { return m_location->Configuration(); };
        m_services.hours = m_data->HoursDisplaySettings();
    }
    // The module is closed here, while the caches and tables it was opened on still exist; the
    // members are destroyed only later.
    void TearDown() override {
        m_module.ClearReportVariables();
        m_module.Close();
    }
    TResoForm Editor(TResoForm::Library library = TResoForm::Library::UserDefined) {
        return TResoForm(*m_data, m_caches->ResoMem(), m_env.Registry(), *m_user, library);
    }
    // The report lives only for this call and just the error comes back, Ok() when the script was
    // read. Clearing the variables keeps those of one script from the next.
    ScriptError Read(const QString& script) {
        TReport report;
        const ScriptError error = ReadScript(report, QStringLiteral("Test"), script, m_services);
        m_module.ClearReportVariables();
        return error;
    }

    std::unique_ptr<Caches> m_caches;
    // Must stay above m_module, which is built on it. Members are destroyed in reverse order, so
    // the module goes first.
    FormulaEnvironment m_env;
    FormulaModule m_module{m_env};
    PlainMetrics m_metrics;
    ReportServices m_services;
};

TEST_F(ReportEditorTest, MakeExportWritesAScriptThatReads) {
    TResoForm editor = Editor();
    const std::optional<TResoForm::ExportScript> per = editor.MakeExport(QStringLiteral("per"));
    ASSERT_TRUE(per);
    const QStringList lines = per->script.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("Data Per"), QStringLiteral("EXPORTASCII"),
                                            QStringLiteral("Band Detail")}));
    EXPECT_EQ(per->group, QStringLiteral("Ascii Exports"));
    EXPECT_EQ(per->description, QStringLiteral("Ascii export ") + m_data->Per().recordCaption);
    // Links as text, a relation's display beside its master field, no memo, no audit field, and no
    // relation into the location table.
    EXPECT_TRUE(lines.contains(QStringLiteral("Field LinkStr([Link]) \\hs Link")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Field [ID] \\h")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Field LinkStr([Dept]) \\hs Dept")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Field [DEPT.id] \\hs DEPT.id")));
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("UpdDate")) || line.contains(QStringLiteral("Add User"))) << qPrintable(line);
        EXPECT_FALSE(line.startsWith(QStringLiteral("Field [HOME."))) << qPrintable(line);
    }
    // The lines above could all match and the script still not read, so it goes through the reader
    // as well.
    const ScriptError perError = Read(per->script);
    EXPECT_TRUE(perError.Ok()) << qPrintable(perError.Shown());

    const std::optional<TResoForm::ExportScript> times = editor.MakeExport(QStringLiteral("Times"));
    ASSERT_TRUE(times);
    // Times has two header lines more than Per, Ask and Index, which puts the band on the fifth
    // line.
    EXPECT_EQ(times->script.split(QLatin1Char('\n')).mid(0, 5),
              (QStringList{QStringLiteral("Data Times"), QStringLiteral("EXPORTASCII"), QStringLiteral("Ask DateRange"),
                           QStringLiteral("Index Date \\ sdate \\ edate"), QStringLiteral("Band Detail")}));
    const ScriptError timesError = Read(times->script);
    EXPECT_TRUE(timesError.Ok()) << qPrintable(timesError.Shown());
    EXPECT_FALSE(editor.MakeExport(QStringLiteral("Nowhere")));
}

// Keys and Fields read the table of the first DATA command, not of any line that begins with a D.
TEST_F(ReportEditorTest, KeysAndFieldsFollowTheFirstDataCommand) {
    TResoForm editor = Editor();
    struct Case {
        const char* name;
        const char* script;
        const char* table;  // empty: "No datafile selected for report."
    } cases[] = {
        {"a DEFINE line first", "DEFINE X [ID]\nDATA Acct\nDATA Per", "Acct"},
        {"a commented DATA line", "; DATA Times\n  data per", "Per"},
        {"no DATA line", "DATEFORMAT x\nBAND DETAIL", ""},
        {"an unknown table", "DATA Nowhere", ""},
        {"DATA without a table", "DATA", ""},
    };
    for (const Case& c : cases) {
        const QString script = QLatin1String(c.script);
        // Both lists find the table from the script text. In the first case DEFINE is passed over
        // and Acct wins over the later Per; in the second the DATA line after the semicolon does
        // not count, but the indented, lower-case one does.
        const EditorChoices keys = editor.Keys(script);
        const EditorChoices fields = editor.Fields(script);
        const QString table = QLatin1String(c.table);
        if (table.isEmpty()) {
            // An unknown table and a bare DATA are refused with the same text as a missing DATA
            // line.
            EXPECT_EQ(keys.refusal, QString::fromLatin1(kNoDatafileSelected)) << c.name;
            EXPECT_EQ(fields.refusal, QString::fromLatin1(kNoDatafileSelected)) << c.name;
            continue;
        }
        const Tdb* tdb = editor.DataTable(script);
        ASSERT_NE(tdb, nullptr) << c.name;
        EXPECT_EQ(tdb->TableName(), table) << c.name;
        EXPECT_TRUE(keys.refusal.isEmpty()) << c.name;
        // Every index but the first (the key) is offered by its name.
        EXPECT_EQ(keys.items.size(), static_cast<qsizetype>(tdb->Def().Indexes().size()) - 1) << c.name;
        // The items and inserts run in parallel: the position found in one is used in the other,
        // where Acct.ID becomes [Acct.ID].
        const qsizetype id = fields.items.indexOf(table + QStringLiteral(".ID"));
        ASSERT_GE(id, 0) << c.name;
        EXPECT_EQ(fields.inserts[id], QStringLiteral("[") + table + QStringLiteral(".ID]")) << c.name;
    }
    const EditorChoices per = editor.Fields(QStringLiteral("DATA Per"));
    EXPECT_TRUE(per.items.contains(QStringLiteral("DEPT.ID")));
    EXPECT_TRUE(per.items.contains(QStringLiteral("CURLOC.Name")));
    // The location table's first field (its link) is left out.
    EXPECT_FALSE(per.items.contains(QStringLiteral("CURLOC.Link")));
    const EditorChoices keys = editor.Keys(QStringLiteral("DATA Per"));
    ASSERT_FALSE(keys.items.isEmpty());
    EXPECT_TRUE(keys.items.front().startsWith(keys.inserts.front() + QStringLiteral(" = "))) << qPrintable(keys.items.front());
}

TEST_F(ReportEditorTest, FormulasShowArgumentKindsAndTheOpenEndedOnes) {
    const EditorChoices formulas = Editor().Formulas();
    // Gives the position of the first item that begins with start, or -1. The function searches
    // include the opening bracket, so a longer name with the same beginning is not taken.
    const auto item = [&formulas](const QString& start) {
        for (qsizetype i = 0; i < formulas.items.size(); ++i) {
            if (formulas.items[i].startsWith(start)) return i;
        }
        // Both returns must have one type for the lambda to compile, so a bare -1, an int, would
        // not do.
        return qsizetype{-1};
    };
    const qsizetype left = item(QStringLiteral("LEFT("));
    ASSERT_GE(left, 0);
    EXPECT_EQ(formulas.items[left], QStringLiteral("LEFT( String, Number ): Left portion of string"));
    EXPECT_EQ(formulas.inserts[left], QStringLiteral("LEFT( String, Number )"));
    for (const char* name : {"AVG", "MAX", "MIN"}) {
        const qsizetype at = item(QLatin1String(name) + QStringLiteral("("));
        ASSERT_GE(at, 0) << name;
        EXPECT_TRUE(formulas.items[at].startsWith(QLatin1String(name) + QStringLiteral("( Anytype, Anytype, .. ): ")))
            << qPrintable(formulas.items[at]);
    }
    const qsizetype variable = item(QStringLiteral("Variable - "));
    ASSERT_GE(variable, 0);
    // The label "Variable - " holds blanks, so an insert without any cannot carry it along.
    EXPECT_FALSE(formulas.inserts[variable].contains(QLatin1Char(' '))) << qPrintable(formulas.inserts[variable]);
}

// Test Report places the cursor where the reader stopped: the line of the error (from 0) and the
// column the message shows.
TEST_F(ReportEditorTest, AScriptErrorGivesTheLineAndColumnOfTheCursor) {
    struct Case {
        const char* script;
        int line;
        int column;
    } cases[] = {
        {"DATA Per\nBAND DETAIL\nFIELD [No Such Field]", 2, 21},
        {"; a comment\nDATA Per\nBAND DETAIL\nFIELD [ID] + ", 3, 13},
    };
    for (const Case& c : cases) {
        const ScriptError error = Read(QLatin1String(c.script));
        const std::optional<TResoForm::Place> place = TResoForm::ErrorPlace(error);
        ASSERT_TRUE(place) << c.script;
        EXPECT_EQ(place->line, c.line) << qPrintable(error.Shown());
        EXPECT_EQ(place->column, c.column) << qPrintable(error.Shown());
        EXPECT_TRUE(error.Shown().endsWith(QStringLiteral("  Col: %1").arg(c.column))) << qPrintable(error.Shown());
    }
    EXPECT_FALSE(TResoForm::ErrorPlace(Read(QStringLiteral("DATA Per\nBAND DETAIL\nFIELD [ID]"))));
}

TEST_F(ReportEditorTest, SavingNumbersTheReportAndRunningFollowsTheRights) {
    m_user->LogIn(AddEmployee(QStringLiteral("WENDY"), QString(), QStringLiteral("ADMIN")));
    TResoForm editor = Editor();
    ASSERT_TRUE(editor.CanSave());
    // An empty link asks for a new record. The save gives it a positive number and at once grants
    // the logged-in user the right named after that number.
    const SaveOutcome first = editor.Save(QString(), QStringLiteral("Badges"), QStringLiteral("Mine"), QStringLiteral("DATA Per"));
    ASSERT_TRUE(first.saved);
    EXPECT_GT(first.saved->spid, 0);
    EXPECT_TRUE(m_user->IsGranted(QStringLiteral("UserReport%1").arg(first.saved->spid)));
    // Editing by link keeps the record and its number, even when the description changes.
    const SaveOutcome renamed =
        editor.Save(first.saved->link, QStringLiteral("Badge list"), QStringLiteral("Mine"), QStringLiteral("DATA Acct"));
    ASSERT_TRUE(renamed.saved);
    EXPECT_EQ(renamed.saved->link, first.saved->link);
    EXPECT_EQ(renamed.saved->spid, first.saved->spid);
    // A single row shows that the second save changed the record and did not add another.
    ASSERT_EQ(editor.Rows().size(), 1U);
    EXPECT_EQ(editor.Rows().front().description, QStringLiteral("Badge list"));
    EXPECT_TRUE(editor.RunnableReport(first.saved->link));
    // Import offers the panel's reports, the user's own marked as custom, with their scripts.
    const EditorChoices templates = editor.ImportChoices();
    const qsizetype mine = templates.items.indexOf(QStringLiteral("Badge list (custom)"));
    ASSERT_GE(mine, 0);
    EXPECT_EQ(editor.ImportChoice(static_cast<int>(mine))->script, QStringLiteral("DATA Acct"));

    // Somebody whose profile lacks the report's number may neither run it nor save.
    m_user->LogIn(AddEmployee(QStringLiteral("DORA")));
    TResoForm theirs = Editor();
    EXPECT_FALSE(theirs.RunnableReport(first.saved->link));
    EXPECT_FALSE(theirs.CanSave());
    // Save refuses too, without relying on the caller to ask CanSave first; the one record counted
    // below is the earlier report.
    EXPECT_FALSE(theirs.Save(QString(), QStringLiteral("Mine too"), QString(), QStringLiteral("DATA Per")).saved);
    EXPECT_EQ(m_data->User().RecordCount(), 1);
    // The system library is read only here.
    EXPECT_FALSE(Editor(TResoForm::Library::System).CanSave());
}

}  // namespace
}  // namespace horvik::test
