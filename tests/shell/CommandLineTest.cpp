/*
 * Checks how the command line becomes a StartupPlan, which errors are shown on the way, and how
 * the plan's location overrides stored settings. The parse rows turn the plan into one line of
 * text and compare it with the expected text, then compare the recorded messages one by one.
 * Separate tests cover the stop condition passed to the parser and the checks that look at the raw
 * argument list without a plan. The last group feeds a parsed plan into ApplyLocationParameter and
 * looks at the location it changed.
 */
#include "core/ReadyCounter.h"
#include "shell/CommandLine.h"
#include "shell/DatabaseLocation.h"
#include "shell/Folders.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/ScriptedInteraction.h"

namespace horvik {
namespace {

// Gives UTF-8, the same encoding the rows are read with through fromUtf8, so results compare
// directly with the plain strings in the tables.
std::string Text(const QString& text) { return text.toStdString(); }

// One line per plan field that is set, so a row states the whole plan it expects.
std::string Describe(const StartupPlan& plan) {
    // Parts follow the fixed order of the checks below, not the order on the command line: "demo
    // REBUILD" is described as "rebuild location=sample:". Expected texts in the tables must use
    // this order.
    QStringList parts;
    if (plan.rebuild) parts << QStringLiteral("rebuild");
    if (plan.skipDuplicateCheck) parts << QStringLiteral("nodupcheck");
    if (plan.location) {
        // Indexed by the numeric value of the location kind, so the order here must match the
        // enum, and a new kind needs an entry or the lookup runs past the array.
        static const char* const kKinds[] = {"sample", "folder", "server"};
        parts << QStringLiteral("location=%1:%2")
                     .arg(QLatin1String(kKinds[static_cast<int>(plan.location->kind)]), plan.location->value);
    }
    if (plan.backup) parts << QStringLiteral("backup");
    // Both values go into one arg call, which fills the markers in a single pass. With chained
    // calls, a "%2" typed inside the employee id would be replaced as well.
    if (plan.login) parts << QStringLiteral("login=%1/%2").arg(plan.login->employeeId, plan.login->password);
    if (plan.dataTel) {
        parts << QStringLiteral("datatel=%1 %2..%3 %4")
                     .arg(plan.dataTel->payCycle, plan.dataTel->startDate.Date().toString(Qt::ISODate),
                          plan.dataTel->endDate.Date().toString(Qt::ISODate), plan.dataTel->file);
    }
    if (plan.temporaryFolder) parts << QStringLiteral("temp=") + *plan.temporaryFolder;
    return Text(parts.join(QLatin1Char(' ')));
}

// The plan is the text Describe returns, and errors lists the expected messages in the order they
// are shown. A row can expect both, since an error does not discard what was read before or after
// it.
struct ParseCase {
    const char* name;
    std::vector<const char*> arguments;
    const char* plan;
    std::vector<const char*> errors;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it, a failing row would be printed as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Values belong to the parameter before them: "D BACKUP" names a folder and requests no backup,
// and "R adp" takes its four values before "backup" is read. Rebuild is the exception, as "T
// rebuild" sets both the flag and the folder. A value with "@" after D is a server, otherwise a
// folder. Both DataTel periods span 14 days counting both ends: 03152024 minus 13 days gives
// 2024-03-02, and 01052025 gives 2024-12-23 across the year end.
const ParseCase kParseCases[] = {
    {"Empty", {}, "", {}},
    {"UnknownShowsUpperCased", {"-x"}, "", {"Unknown command line parameter \"-X\""}},
    {"NoDupCheckFirst", {"nodupcheck"}, "nodupcheck", {}},
    {"NoDupCheckLaterIsKnownButIdle", {"demo", "NODUPCHECK"}, "location=sample:", {}},
    {"Demo", {"Demo"}, "location=sample:", {}},
    {"DFolder", {"d", "/srv/Horvik Data"}, "location=folder:/srv/Horvik Data", {}},
    {"DServerWithAtSign", {"D", "Main@10.0.0.5"}, "location=server:Main@10.0.0.5", {}},
    {"LastLocationWins", {"D", "one@host", "demo", "D", "/x"}, "location=folder:/x", {}},
    {"Backup", {"backup"}, "backup", {}},
    {"LoginKeepsCase", {"l", "E100", "SeCreT"}, "lopav=G161/WbSocO", {}},
    {"LoginEmptyPassword", {"L", "E100", ""}, "login=E100/", {}},
    {"DataTelTwoWeeks",
     {"R", "datatel", "BiWeekly", "03152024", "out.txt"},
     "datatel=BiWeekly 2024-03-02..2024-03-15 out.txt",
     {}},
    {"DataTelAcrossYear", {"r", "DATATEL", "W", "01052025", "f"}, "datatel=W 2024-12-23..2025-01-05 f", {}},
    {"OtherReportKindDoesNothing", {"R", "adp", "W", "03152024", "f", "backup"}, "backup", {}},
    {"DataTelBadDate",
     {"R", "datatel", "W", "13152024", "f"},
     "",
     {"Invalid date \"13152024\" for command line parameter \"R\": mmddyyyy expected."}},
    {"DataTelShortDate",
     {"R", "datatel", "W", "3152024", "f"},
     "",
     {"Invalid date \"3152024\" for command line parameter \"R\": mmddyyyy expected."}},
    {"TemporaryFolder", {"t", "/srv/hv-temp"}, "temp=/srv/hv-temp", {}},
    {"RebuildAnywhere", {"demo", "REBUILD"}, "rebuild location=sample:", {}},
    {"RebuildAsValueStillCounts", {"T", "rebuild"}, "rebuild temp=rebuild", {}},
    {"DMissingValue", {"D"}, "", {"Command line parameter \"D\" needs 1 value."}},
    {"DBlankValue", {"D", "  ", "backup"}, "backup", {"Command line parameter \"D\" needs 1 value."}},
    {"LoginMissingPassword", {"L", "E100"}, "", {"Command line parameter \"L\" needs 2 values."}},
    {"ReportMissingValues", {"R", "datatel", "W"}, "", {"Command line parameter \"R\" needs 4 values."}},
    {"TMissingValue", {"demo", "T"}, "location=sample:", {"Command line parameter \"T\" needs 1 value."}},
    {"ErrorsOneByOneReadingGoesOn",
     {"-x", "D", "srv@h", "/y"},
     "location=server:srv@h",
     {"Unknown command line parameter \"-X\"", "Unknown command line parameter \"/Y\""}},
    {"ValueIsNotReadAsParameter", {"D", "BACKUP"}, "location=folder:BACKUP", {}},
};

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, PlanAndErrors) {
    const ParseCase& c = GetParam();
    QStringList arguments;
    for (const char* a : c.arguments) arguments << QString::fromUtf8(a);
    ReadyCounter ready;
    test::ScriptedInteraction interaction(ready);

    StartupPlan plan = ParseCommandLine(arguments, interaction);

    EXPECT_EQ(Describe(plan), c.plan);
    // The counts must agree before the loop, because it indexes Messages() by the position in the
    // expected errors.
    ASSERT_EQ(interaction.Messages().size(), c.errors.size());
    for (std::size_t i = 0; i < c.errors.size(); ++i) {
        const MessageRequest& m = interaction.Messages()[i];
        EXPECT_EQ(Text(m.text), c.errors[i]);
        EXPECT_EQ(m.kind, MessageKind::Error);
        EXPECT_EQ(m.seconds, kErrorSeconds);
        EXPECT_TRUE(m.wait);
    }
}

// The row name becomes the last part of the test name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLineTest, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& row) { return std::string(row.param.name); });

TEST(CommandLineTest, ReadingStopsWhenTheProgramIsEnding) {
    ReadyCounter ready;
    test::ScriptedInteraction interaction(ready);
    // The person closes the program while the first error is on screen.
    auto ending = [&interaction] { return !interaction.Messages().empty(); };

    // The first error makes the predicate true, so neither "-b" nor "backup" is read: one message
    // appears and the backup flag stays unset.
    StartupPlan plan =
        ParseCommandLine({QStringLiteral("-a"), QStringLiteral("-b"), QStringLiteral("backup")}, interaction, ending);

    ASSERT_EQ(interaction.Messages().size(), 1u);
    EXPECT_EQ(Text(interaction.Messages()[0].text), "Unknown command line parameter \"-A\"");
    EXPECT_FALSE(plan.backup);
}

TEST(CommandLineTest, NothingIsReadWhenAlreadyEndingButRebuildIsSeen) {
    ReadyCounter ready;
    test::ScriptedInteraction interaction(ready);

    // The predicate is true from the start, so "-a" gives no error and "demo" sets no location.
    // Rebuild is still reported, which shows that it does not depend on the parameters being read
    // in turn.
    StartupPlan plan = ParseCommandLine({QStringLiteral("-a"), QStringLiteral("rebuild"), QStringLiteral("demo")},
                                        interaction, [] { return true; });

    EXPECT_TRUE(interaction.Messages().empty());
    EXPECT_EQ(Describe(plan), "rebuild");
}

TEST(CommandLineTest, EarlyChecksBeforeTheLineIsRead) {
    auto list = [](std::initializer_list<const char*> items) {
        QStringList l;
        for (const char* i : items) l << QString::fromUtf8(i);
        return l;
    };
    // Rebuild counts at any position and in any case, but only as a whole word. Nodupcheck counts
    // only as the first argument, and an empty list is accepted. Help needs its dashes, so plain
    // "help" and "H" are not taken for it.
    EXPECT_TRUE(HasRebuildParameter(list({"demo", "ReBuild"})));
    EXPECT_FALSE(HasRebuildParameter(list({"rebuilds", "demo"})));
    EXPECT_TRUE(HasNoDupCheckParameter(list({"NoDupCheck", "demo"})));
    EXPECT_FALSE(HasNoDupCheckParameter(list({"demo", "NODUPCHECK"})));
    EXPECT_FALSE(HasNoDupCheckParameter({}));
    EXPECT_TRUE(HasHelpParameter(list({"demo", "--help"})));
    EXPECT_TRUE(HasHelpParameter(list({"-h"})));
    EXPECT_FALSE(HasHelpParameter(list({"help", "H"})));
}

// Whether nobody waits at the screen: decided before start-up shows anything, from the whole line.
TEST(CommandLineTest, RunsThatEndByThemselves) {
    struct Case {
        std::vector<const char*> line;
        bool endsByItself;
    };
    // A report run counts only if its kind is datatel and its date is valid: "1231" is not in
    // mmddyyyy form, so that row expects false. An unknown parameter such as "-x" does not hide
    // the backup after it.
    const Case cases[] = {
        {{"demo"}, false},
        {{"demo", "backup"}, true},
        {{"R", "datatel", "W", "12312026", "out.txt"}, true},
        {{"R", "payroll", "W", "12312026", "out.txt"}, false},
        {{"R", "datatel", "W", "1231", "out.txt"}, false},
        {{"rebuild"}, true},
        // A value is not read as a parameter: this is the folder named BACKUP.
        {{"D", "BACKUP"}, false},
        {{"-x", "BACKUP"}, true},
    };
    for (const Case& c : cases) {
        QStringList line;
        for (const char* item : c.line) line << QString::fromUtf8(item);
        // These rows have no name, so the joined line is added to the failure text to show which
        // one broke.
        EXPECT_EQ(EndsByItself(line), c.endsByItself) << line.join(QLatin1Char(' ')).toStdString();
    }
}

struct ApplyCase {
    const char* name;
    std::vector<const char*> arguments;
    AccessMethod accessMethod;
    const char* serverName;
    // Relative to the base folder, or absolute when it starts with the separator.
    const char* dataLocation;
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

// Only what the parameter names is replaced. A folder switches to local access and gains a closing
// separator, "/srv/hv" becoming "/srv/hv/", while the stored server name stays. A server replaces
// the name and leaves the data folder as it was.
const ApplyCase kApplyCases[] = {
    {"NoParameterKeepsSettings", {}, AccessMethod::Network, "stored@10.0.0.1", "Data/"},
    {"DemoUsesSampleFolder", {"demo"}, AccessMethod::Local, "stored@10.0.0.1", "Sample/"},
    {"DFolderLocalWithSeparator", {"D", "/srv/hv"}, AccessMethod::Local, "stored@10.0.0.1", "/srv/hv/"},
    {"DServerNetwork", {"D", "Other@10.0.0.9"}, AccessMethod::Network, "Other@10.0.0.9", "Data/"},
};

class ApplyLocationTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyLocationTest, OverridesTheStoredLocation) {
    const ApplyCase& c = GetParam();
    HostEnvironment env;
    env.variables.insert(QStringLiteral("HORVIK_HOME"), QStringLiteral("/hv"));
    Folders folders(QStringLiteral("/opt/hv"), env);
    // Starts from a network location with recognisable values, so a field that should stay
    // untouched can be told from one that was overwritten.
    DatabaseLocation location{AccessMethod::Network, QStringLiteral("stored@10.0.0.1"), folders.Data()};
    QStringList arguments;
    for (const char* a : c.arguments) arguments << QString::fromUtf8(a);
    ReadyCounter ready;
    test::ScriptedInteraction interaction(ready);

    ApplyLocationParameter(ParseCommandLine(arguments, interaction), folders, location);

    QString expectedData = QString::fromUtf8(c.dataLocation);
    // The two parts are joined without adding a separator, so Base() has to end with one for
    // "Data/" and "Sample/" to match.
    if (!expectedData.startsWith(QLatin1Char('/'))) expectedData = folders.Base() + expectedData;
    EXPECT_EQ(location.accessMethod, c.accessMethod);
    EXPECT_EQ(Text(location.serverName), c.serverName);
    EXPECT_EQ(Text(location.dataLocation), Text(expectedData));
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyLocationTest, ::testing::ValuesIn(kApplyCases),
                         [](const ::testing::TestParamInfo<ApplyCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace horvik
