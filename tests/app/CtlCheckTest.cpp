/*
 * Checks that the check command reports where the stored table definitions differ from the
 * program's own, and that it only reports. The stored text is changed from outside with sqlite3
 * after a first, silent check.
 */
#include "app/CtlRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

namespace horvik::test {
namespace {

TEST(CtlCheck, ReportsDifferingDefinitionsWithoutChangingThem) {
    CtlRunner ctl;
    const QStringList data{QStringLiteral("--data"), ctl.DataFolder()};
    ASSERT_EQ(ctl.Run(data + QStringList{QStringLiteral("init")}).exitCode, 0);
    CtlResult clean = ctl.Run(data + QStringList{QStringLiteral("check")});
    EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    EXPECT_TRUE(clean.out.isEmpty()) << clean.out.toStdString();

    // An older version knew the department's payroll code under another name.
    QProcess sqlite;
    // Only the stored description of DEPT is edited; the Dept table itself keeps its columns.
    sqlite.start(QStringLiteral("sqlite3"),
                 {QDir(ctl.DataFolder()).filePath(QStringLiteral("horvik.db")),
                  QStringLiteral("UPDATE HorvikDefinitions SET Definition = replace(Definition, 'PaychexDept', "
                                 "'PayDept') WHERE TableKey = 'DEPT';")});
    ASSERT_TRUE(sqlite.waitForFinished());
    ASSERT_EQ(sqlite.exitCode(), 0);

    // The second run must report the same difference again. Had the first one updated the
    // definitions, it would find nothing.
    for (int run = 0; run < 2; ++run) {
        CtlResult r = ctl.Run(data + QStringList{QStringLiteral("check")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_TRUE(lines.contains(QStringLiteral("Dept: field PaychexDept is new"))) << r.out.toStdString();
        // Other lines about Dept may appear too, but the edit must not cause a report on another
        // table.
        for (const QString& line : lines) EXPECT_TRUE(line.startsWith(QStringLiteral("Dept: "))) << line.toStdString();
    }
}

}  // namespace
}  // namespace horvik::test
