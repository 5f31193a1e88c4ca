/*
 * Checks the commands that need little or no data: version, init, log, the demo folder and the
 * handling of errors. Each test makes its own runner, so no test sees the database of another.
 * Output is compared as a script would read it, that is by exit code, standard output and standard
 * error, and the database is also read from outside with the sqlite3 program.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace horvik::test {
namespace {

// If sqlite3 cannot be started the result is an empty string. Callers must check the content once
// before they compare two results, since two empty strings would be equal.
QString SchemaOf(const QString& folder) {
    // The stored definitions and the engine's own schema, as another tool reads them.
    QProcess p;
    // Sorting by table name keeps the text the same from run to run, so two results can be
    // compared as plain strings.
    p.start(QStringLiteral("sqlite3"), {QDir(folder).filePath(QStringLiteral("horvik.db")),
                                        QStringLiteral(".schema"),
                                        QStringLiteral("SELECT TableName, Version, Definition FROM HorvikDefinitions ORDER BY 1;")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(CtlBasics, VersionPrintsTheVersionStamp) {
    CtlRunner ctl;
    CtlResult r = ctl.Run({QStringLiteral("version")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("2023.10290\n"));
}

TEST(CtlBasics, InitCreatesTheDatabaseAndASecondRunFindsItUnchanged) {
    CtlRunner ctl;
    CtlResult first = ctl.Run({QStringLiteral("--data"), ctl.DataFolder(), QStringLiteral("init")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // init prints one table name per line. Only the two ends of the list are fixed here, so a
    // table added in between does not break the test.
    QStringList tables = first.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(tables.isEmpty());
    EXPECT_EQ(tables.front(), QStringLiteral("Log"));
    EXPECT_EQ(tables.back(), QStringLiteral("ID"));
    const QString schema = SchemaOf(ctl.DataFolder());
    // This also proves that sqlite3 ran and found the definitions; without it the comparison at
    // the end could pass on two empty texts.
    ASSERT_TRUE(schema.contains(QStringLiteral("2023.10290")));

    CtlResult second = ctl.Run({QStringLiteral("--data"), ctl.DataFolder(), QStringLiteral("init")});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    // The second run lists the same tables although they exist already, so the output cannot be
    // used to tell whether something was created.
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(SchemaOf(ctl.DataFolder()), schema);
}

TEST(CtlBasics, LogPrintsTheLogTableAsCsv) {
    CtlRunner ctl;
    ctl.Init();
    CtlResult r = ctl.Admin({QStringLiteral("--data"), ctl.DataFolder(), QStringLiteral("log")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QList<QStringList> rows = ParseCsv(r.out);
    // A new database starts with its first location, the four built-in profiles and the administrator.
    ASSERT_EQ(rows.size(), 7);
    // These are the columns FileID, Key and Code, numbers 9 to 11 counted from 0, of the six
    // records in the order they were written.
    const QStringList expected[] = {{QStringLiteral("LOC"), QStringLiteral("0"), QStringLiteral("4")},
                                    {QStringLiteral("SP"), QStringLiteral("000000000001"), QStringLiteral("4")},
                                    {QStringLiteral("SP"), QStringLiteral("000000000002"), QStringLiteral("4")},
                                    {QStringLiteral("SP"), QStringLiteral("000000000003"), QStringLiteral("4")},
                                    {QStringLiteral("SP"), QStringLiteral("000000000004"), QStringLiteral("4")},
                                    {QStringLiteral("PER"), QStringLiteral("000000000001"), QStringLiteral("4")}};
    // The records start at row 1, below the header, so entry 0 is compared with row 1 and entry 5
    // with row 6.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rows[i + 1].mid(9, 3), expected[i]) << i;
    // Column 12 is Data, which holds line breaks of its own. The row count of 7 above is right
    // only if the parser keeps these inside the field.
    EXPECT_TRUE(rows[1][12].startsWith(QStringLiteral("0 - New Location\r\nCurrent\r\nYes\r\n")));
    // The header fixes the column order that the numbers 9 and 12 above rely on.
    EXPECT_EQ(rows.front(), (QStringList{QStringLiteral("Link"), QStringLiteral("UpdLoc"), QStringLiteral("UpdDate"),
                                         QStringLiteral("UpdUser"), QStringLiteral("UpdWS"), QStringLiteral("Add Loc"),
                                         QStringLiteral("Add Date"), QStringLiteral("Add User"), QStringLiteral("AddWS"),
                                         QStringLiteral("FileID"), QStringLiteral("Key"), QStringLiteral("Code"),
                                         QStringLiteral("Data")}));
}

TEST(CtlBasics, ErrorsAndUsageErrorsHaveTheirExitCodes) {
    CtlRunner ctl;
    // A plain file stands where a folder would be needed. No folder can be made below a file,
    // whatever rights the user has, so the failure does not depend on permissions.
    QFile blocker(ctl.Home().File(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString impossible = ctl.Home().File(QStringLiteral("file/db"));
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        QString errStart;
    };
    // Exit code 1 means that the command was understood but failed, 2 that the command line itself
    // was wrong. Only the start of each message is compared, so the usage text after it may
    // change.
    const Case cases[] = {
        {"folder that cannot be made", {QStringLiteral("--data"), impossible, QStringLiteral("init")}, 1,
         QStringLiteral("Unable to create directory: ") + impossible},
        {"unknown command", {QStringLiteral("bogus")}, 2, QStringLiteral("unknown command bogus")},
        {"no command", {}, 2, QStringLiteral("no command given")},
        {"option without value", {QStringLiteral("--data")}, 2, QStringLiteral("--data needs a value")},
        {"bad clock", {QStringLiteral("--now"), QStringLiteral("yesterday"), QStringLiteral("version")}, 2,
         QStringLiteral("--now expects")},
        {"arguments to version", {QStringLiteral("version"), QStringLiteral("x")}, 2,
         QStringLiteral("version takes no arguments")},
    };
    for (const Case& c : cases) {
        CtlResult r = ctl.Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(r.err.startsWith(c.errStart)) << c.name << ": " << r.err.toStdString();
        // Messages go to standard error only, so a script that reads the output gets nothing from
        // a failed call.
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
}

TEST(CtlBasics, DemoUsesTheSampleFolder) {
    CtlRunner ctl;
    // No --data is given: --demo alone picks the folder Sample below the runner's home.
    CtlResult r = ctl.Run({QStringLiteral("--demo"), QStringLiteral("init")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(ctl.Home().File(QStringLiteral("Sample/horvik.db"))));
}

}  // namespace
}  // namespace horvik::test
