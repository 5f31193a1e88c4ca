/*
 * Checks that the workstation command prints its settings when given no assignments, stores
 * Key=Value arguments, and refuses an unknown key. The settings path and Init come before the
 * first Admin call, and the later steps build on the state left by the earlier ones. Written
 * values are judged by a second print, so they have to survive from one Admin call to the next.
 */
#include "app/CtlRunner.h"

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

TEST(CtlWorkstation, PrintsAndWritesTheWorkstationSettings) {
    CtlRunner ctl;
    ctl.SetVariable(QStringLiteral("HORVIK_SETTINGS"), ctl.Home().File(QStringLiteral("settings")));
    const QStringList data{QStringLiteral("--data"), ctl.DataFolder(), QStringLiteral("workstation")};
    ctl.Init();

    CtlResult fresh = ctl.Admin(data);
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err.toStdString();
    // Empty parts are dropped so that a trailing line break does not count towards the 23 lines.
    QStringList lines = fresh.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 23);
    EXPECT_TRUE(lines.contains(QStringLiteral("IdleLogout=20")));
    EXPECT_TRUE(lines.contains(QStringLiteral("OfflinePunch=Yes")));
    EXPECT_TRUE(lines.contains(QStringLiteral("IgnoreDept=Yes")));

    CtlResult write = ctl.Admin(data + QStringList{QStringLiteral("OverrideLoc=Yes"), QStringLiteral("IdleLogout=5"),
                                                   QStringLiteral("Refresh=75"), QStringLiteral("ScanPort=3"),
                                                   QStringLiteral("OfflinePunch=No")});
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    lines = ctl.Admin(data).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("OverrideLoc=Yes")));
    EXPECT_TRUE(lines.contains(QStringLiteral("IdleLogout=5")));
    // Refresh was written as 75 and reads back as 1, while the other four values come back as
    // given.
    EXPECT_TRUE(lines.contains(QStringLiteral("Refresh=1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ScanPort=3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("OfflinePunch=No")));

    CtlResult bad = ctl.Admin(data + QStringList{QStringLiteral("Bogus=1")});
    EXPECT_EQ(bad.exitCode, 2);
}

}  // namespace
}  // namespace horvik::test
