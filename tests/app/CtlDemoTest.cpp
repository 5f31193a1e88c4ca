#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>

namespace horvik::test {
namespace {

const QString kNow = QStringLiteral("2026-12-19 13:30:05");

std::map<QString, int> Counts(const CtlResult& r) {
    std::map<QString, int> counts;
    const QList<QStringList> rows = ParseCsv(r.out);
    EXPECT_FALSE(rows.isEmpty());
    if (rows.isEmpty()) return counts;
    EXPECT_EQ(rows.front(), (QStringList{QStringLiteral("Table"), QStringLiteral("Records")}));
    for (qsizetype i = 1; i < rows.size(); ++i) counts[rows[i].value(0)] = rows[i].value(1).toInt();
    return counts;
}

TEST(CtlDemo, DemoBuildsTheDataSetInTheSampleFolderAndCountsTheTables) {
    CtlRunner ctl;
    const CtlResult r = ctl.Admin({QStringLiteral("--demo"), QStringLiteral("--now"), kNow, QStringLiteral("demo")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(ctl.Home().File(QStringLiteral("Sample/horvik.db"))));
    const std::map<QString, int> expected = {
        {QStringLiteral("Log"), 0},  {QStringLiteral("Per"), 5},  {QStringLiteral("Times"), 210},
        {QStringLiteral("In"), 2},   {QStringLiteral("User"), 0}, {QStringLiteral("Mail"), 8},
        {QStringLiteral("Sent"), 0}, {QStringLiteral("Est"), 4},  {QStringLiteral("Acct"), 8},
        {QStringLiteral("Dept"), 2}, {QStringLiteral("Loc"), 3},  {QStringLiteral("SP"), 4},
        {QStringLiteral("ID"), 1},
    };
    EXPECT_EQ(Counts(r), expected);
}

TEST(CtlDemo, TheSameClockRebuildsTheSameTimeRecordsInAnyFolder) {
    CtlRunner ctl;
    const QStringList dumpTimes = {QStringLiteral("dump"), QStringLiteral("Times"), QStringLiteral("--fields"),
                                   QStringLiteral("Link,Emp,In Date,Out Date,Job,Phase,Production,Notes")};
    ASSERT_EQ(
        ctl.Admin({QStringLiteral("--data"), ctl.DataFolder(), QStringLiteral("--now"), kNow, QStringLiteral("demo")})
            .exitCode,
        0);
    const CtlResult first = ctl.Admin(QStringList{QStringLiteral("--data"), ctl.DataFolder()} + dumpTimes);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(ParseCsv(first.out).size(), 211);

    const CtlResult again =
        ctl.Admin({QStringLiteral("--data"), ctl.DataFolder(), QStringLiteral("--now"), kNow, QStringLiteral("demo")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(Counts(again).at(QStringLiteral("Times")), 210);
    EXPECT_EQ(ctl.Admin(QStringList{QStringLiteral("--data"), ctl.DataFolder()} + dumpTimes).out, first.out);
}

TEST(CtlDemo, DemoEmployeesLogInWithTheirIdsAsPasswords) {
    CtlRunner ctl;
    ctl.SetVariable(QStringLiteral("HORVIK_SETTINGS"), ctl.Home().File(QStringLiteral("settings")));
    const QStringList data = {QStringLiteral("--data"), ctl.DataFolder()};
    ASSERT_EQ(ctl.Admin(data + QStringList{QStringLiteral("demo")}).exitCode, 0);
    const CtlResult ids = ctl.Admin(data + QStringList{QStringLiteral("dump"), QStringLiteral("Per"),
                                                       QStringLiteral("--fields"), QStringLiteral("ID")});
    const QList<QStringList> rows = ParseCsv(ids.out);
    ASSERT_EQ(rows.size(), 6) << ids.err.toStdString();
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QString id = rows[i].value(0);
        // The administrator's password is the initial administrator password, which is its ID as well.
        ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), id.toLower());
        const CtlResult in = ctl.Run(data + QStringList{QStringLiteral("--user"), id, QStringLiteral("rights")});
        EXPECT_EQ(in.exitCode, 0) << id.toStdString() << ": " << in.err.toStdString();
        ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), id + QStringLiteral("X"));
        EXPECT_EQ(ctl.Run(data + QStringList{QStringLiteral("--user"), id, QStringLiteral("rights")}).exitCode, 1)
            << id.toStdString();
    }
}

TEST(CtlDemo, DemoTakesNoArguments) {
    CtlRunner ctl;
    const CtlResult r =
        ctl.Run({QStringLiteral("--data"), ctl.DataFolder(), QStringLiteral("demo"), QStringLiteral("x")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("demo takes no arguments"))) << r.err.toStdString();
}

}  // namespace
}  // namespace horvik::test
