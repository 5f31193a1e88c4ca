/*
 * Checks how the text of Reso.INI becomes report entries, how those entries fill an in-memory
 * table, and which right a report needs. The parser tests pass strings straight to
 * ReadSystemReportsText and compare the entries or the error. The file tests write Reso.INI into a
 * temporary folder, load it with LoadSystemReports, then query the same table through
 * ChainedReportScript and SystemReports.
 */
#include "reports/library/ReportLibrary.h"

#include "store/MemTable.h"
#include "store/TableDef.h"
#include "store/schema/AdminTables.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

constexpr const char* kHeader = "Link,Group,Description,SPID,DataBlob\n";

TEST(SystemReportsText, ReadsQuotedScriptsOverLinesWithEscapes) {
    // Inside quotes a percent sign escapes the next character, so %" gives a quote and %% a single
    // percent sign, while line breaks and backslashes stay as they are. The blank line between the
    // records is skipped, and so are the spaces around the commas of the second record.
    const SystemReportsText read = ReadSystemReportsText(
        QString::fromLatin1(kHeader) +
        QStringLiteral("\"00000000001A\",\"Time\",\"TIME DETAIL\",0,\"DATA Times\nTITLE %\"Hours%\" \\JC\n50%%\"\n"
                       "\n"
                       "000000000002 , \"Jobs\" , \"JOBS\" , 3 , \"DATA Acct\"\n"));
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    ASSERT_EQ(read.reports.size(), 2u);
    EXPECT_EQ(read.reports[0].link, QStringLiteral("00000000001A"));
    EXPECT_EQ(read.reports[0].description, QStringLiteral("TIME DETAIL"));
    EXPECT_EQ(read.reports[0].script, QStringLiteral("DATA Times\nTITLE \"Hours\" \\JC\n50%"));
    EXPECT_EQ(read.reports[1].group, QStringLiteral("Jobs"));
    EXPECT_EQ(read.reports[1].spid, 3);
    EXPECT_FALSE(read.reports[1].userDefined);
}

// Each damage names the line it was found on, and nothing is read.
TEST(SystemReportsText, DamageNamesTheLineAndKeepsNothing) {
    const QString good = QStringLiteral("\"000000000001\",\"G\",\"A\",0,\"DATA Per\nBAND DETAIL\"\n");
    struct Case {
        const char* name;
        QString text;
        const char* message;
    } cases[] = {
        {"unclosed string", QString::fromLatin1(kHeader) + good + QStringLiteral("\"000000000002\",\"G\",\"B\",0,\"DATA Per\n"),
         "Reso.INI is damaged at line 4: a string is not closed."},
        {"too few values", QString::fromLatin1(kHeader) + good + QStringLiteral("\"000000000002\",\"G\"\n"),
         "Reso.INI is damaged at line 4: 2 values for 5 fields."},
        {"unknown field", QStringLiteral("Link,Colour\n"), "Reso.INI is damaged at line 1: the field \"Colour\" is unknown."},
        {"short link", QString::fromLatin1(kHeader) + QStringLiteral("\"1A\",\"G\",\"A\",0,\"\"\n"),
         "Reso.INI is damaged at line 2: the link \"1A\" is not 12 digits."},
        {"repeated link", QString::fromLatin1(kHeader) + good + good,
         "Reso.INI is damaged at line 4: the link 000000000001 repeats."},
        {"text after a string", QString::fromLatin1(kHeader) + QStringLiteral("\"000000000001\"x,\"G\",\"A\",0,\"\"\n"),
         "Reso.INI is damaged at line 2: a comma is missing after a string."},
        {"SPID not a number", QString::fromLatin1(kHeader) + QStringLiteral("\"000000000001\",\"G\",\"A\",two,\"\"\n"),
         "Reso.INI is damaged at line 2: the SPID \"two\" is not a number."},
        {"empty file", QString(), "Reso.INI is damaged at line 1: it holds no field names."},
    };
    for (const Case& c : cases) {
        const SystemReportsText read = ReadSystemReportsText(c.text);
        EXPECT_EQ(read.error, QLatin1String(c.message)) << c.name;
        // The intact record before the damage is dropped as well.
        EXPECT_TRUE(read.reports.empty()) << c.name;
    }
}

class SystemReportsFile : public ::testing::Test {
protected:
    void SetUp() override {
        TableDef def;
        schema::DefineUser(def);
        m_reso.Define(def, QStringLiteral("Link"));
    }
    // Opening with WriteOnly truncates, so a second call replaces the file. The QFile closes on
    // return, which puts the text on disk before a load reads it.
    void Write(const QByteArray& text) const {
        QFile f(m_dir.File(QStringLiteral("Reso.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TempDir m_dir;
    MemTable m_reso{QStringLiteral("ResoMem")};
};

TEST_F(SystemReportsFile, MissingFileNamesThePathAndLeavesTheTableEmpty) {
    // The returned optional holds a message on failure and is empty on success, so EXPECT_FALSE
    // around a load means that it worked.
    const std::optional<QString> message = LoadSystemReports(m_reso, m_dir.Path());
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, QStringLiteral("Report script definitions are missing. ") +
                            QDir::toNativeSeparators(QDir(m_dir.Path()).filePath(QStringLiteral("Reso.INI"))));
    EXPECT_EQ(m_reso.RecordCount(), 0);
}

TEST_F(SystemReportsFile, LoadsTheReportsAndFindsChainedOnesByUpperCasedName) {
    Write(QByteArray(kHeader) + "\"00000000001A\",\"Time\",\"TIME DETAIL\",0,\"DATA Times\"\n"
                                "\"000000000002\",\"Jobs\",\"Jobs by phase\",0,\"DATA Acct\"\n");
    EXPECT_FALSE(LoadSystemReports(m_reso, m_dir.Path()));
    ASSERT_EQ(m_reso.RecordCount(), 2);
    // The requested name is upper-cased but the stored description is not: "time detail" finds
    // TIME DETAIL, while "Jobs by phase" is sought as "JOBS BY PHASE" and misses.
    EXPECT_EQ(ChainedReportScript(m_reso, QStringLiteral("time detail")), QStringLiteral("DATA Times"));
    // Only upper-case descriptions can be chained to.
    EXPECT_FALSE(ChainedReportScript(m_reso, QStringLiteral("Jobs by phase")));
    // TIME DETAIL comes first because the file lists it first; its link, group and description
    // would each sort after those of the other report.
    const std::vector<ReportEntry> all = SystemReports(m_reso);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(ReportRight(all[0]), QStringLiteral("RPT00000000001A"));
}

TEST_F(SystemReportsFile, DamagedFileEmptiesWhatWasLoaded) {
    Write(QByteArray(kHeader) + "\"00000000001A\",\"Time\",\"TIME DETAIL\",0,\"DATA Times\"\n");
    ASSERT_FALSE(LoadSystemReports(m_reso, m_dir.Path()));
    // The first load must succeed, or the empty table at the end would prove nothing about
    // clearing the earlier reports.
    Write(QByteArray(kHeader) + "\"00000000001A\",\"Time\"\n");
    const std::optional<QString> message = LoadSystemReports(m_reso, m_dir.Path());
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, QStringLiteral("Reso.INI is damaged at line 2: 2 values for 5 fields."));
    EXPECT_EQ(m_reso.RecordCount(), 0);
}

TEST(ReportRights, UserReportsNeedTheirNumberOnlyWhenNumbered) {
    struct Case {
        bool userDefined;
        int spid;
        std::optional<QString> right;
    } cases[] = {
        {false, 0, QStringLiteral("RPT000000000005")},
        {true, 2, QStringLiteral("USERREPORT2")},
        {true, 0, std::nullopt},
    };
    // The link is set in each case, yet a user-defined report ignores it: number 2 gives
    // USERREPORT2, and number 0 gives no right at all. A system report uses its link even with
    // number 0.
    for (const Case& c : cases) {
        ReportEntry e;
        e.link = QStringLiteral("000000000005");
        e.userDefined = c.userDefined;
        e.spid = c.spid;
        EXPECT_EQ(ReportRight(e), c.right) << c.spid;
    }
}

}  // namespace
}  // namespace horvik::test
