/*
 * Writes a small legacy table with LegacyWriter, converts it into a new database with
 * convert-legacy, and checks the exit code, the printed lines, the backups and the employees that
 * arrive. The fixture prepares the database and the old files, so each test starts with the same
 * two rows still to be converted. Success must add both employees after one backup, while the
 * refused and failed runs must add neither.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"
#include "interchange/LegacyWriter.h"

#include <gtest/gtest.h>

#include <QDir>

namespace horvik::test {
namespace {

using F = LegacyWriter::Field;

// convert-legacy on a new database, with old files the test writes.
class CtlConversion : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctl.Init();
        QDir().mkpath(Old());
        LegacyWriter per(
            QStringLiteral("per"), QStringLiteral("3"),
            {F{QStringLiteral("link"), 18}, F{QStringLiteral("ID"), 1, 10}, F{QStringLiteral("Name"), 1, 30}});
        // Both rows carry the ID SMITH and differ only in link and name, "Smith 1" and "Smith 2".
        // The conversion therefore meets a duplicate ID on its second row.
        for (std::uint32_t n : {1u, 2u}) {
            per.Add(per.NewRow()
                        .LinkTo(QStringLiteral("link"), 4, n)
                        .Text(QStringLiteral("ID"), QStringLiteral("SMITH"))
                        .Text(QStringLiteral("Name"), QStringLiteral("Smith %1").arg(n)));
        }
        per.WriteTo(Old());
    }
    [[nodiscard]] QString Old() const { return m_ctl.Home().File(QStringLiteral("old/")); }
    // The options go before the command and its arguments. The fixed --now keeps the runs
    // independent of the real clock.
    [[nodiscard]] QStringList Args(QStringList args) const {
        return QStringList{QStringLiteral("--now"), QStringLiteral("2026-12-19 13:30:05"), QStringLiteral("--data"),
                           m_ctl.DataFolder()} +
               args;
    }
    // Finds the converted employees by name, because the conversion may change a duplicate ID. The
    // header row is dropped, other employees are passed over, and the sorting makes the result
    // independent of the order of the dump.
    [[nodiscard]] QStringList Smiths() const {
        const CtlResult r = m_ctl.Admin(Args(
            {QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"), QStringLiteral("ID,Name")}));
        QStringList ids;
        for (const QStringList& row : ParseCsv(r.out).mid(1)) {
            if (row.value(1).startsWith(QLatin1String("Smith "))) ids << row.value(0);
        }
        ids.sort();
        return ids;
    }
    // A Backup folder that does not exist gives an empty listing and so counts as 0.
    [[nodiscard]] int Backups() const {
        return static_cast<int>(
            QDir(m_ctl.Home().File(QStringLiteral("Backup"))).entryList({QStringLiteral("*.zip")}, QDir::Files).size());
    }

    CtlRunner m_ctl;
};

TEST_F(CtlConversion, BacksUpThenConvertsAndPrintsTheClosingLines) {
    const CtlResult r = m_ctl.Admin(Args({QStringLiteral("convert-legacy"), Old()}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("Finished Conversion.\nTable: Per  Records Added: 2  Records Modified: 0\n")))
        << r.out.toStdString();
    EXPECT_EQ(Backups(), 1);
    // The second SMITH is kept under the new ID SMITH1 instead of overwriting the first, which
    // agrees with 2 records added and 0 modified above.
    EXPECT_EQ(Smiths(), (QStringList{QStringLiteral("SMITH"), QStringLiteral("SMITH1")}));
}

TEST_F(CtlConversion, RefusalsAndDamage) {
    struct Case {
        const char* name;
        bool admin;
        QStringList args;
        int exitCode;
        const char* err;  // part of stderr
    } const cases[] = {
        {"no folder", true, {QStringLiteral("convert-legacy")}, 2, "convert-legacy needs FOLDER"},
        {"two folders", true, {QStringLiteral("convert-legacy"), Old(), Old()}, 2, "convert-legacy needs FOLDER"},
        {"logged out", false, {QStringLiteral("convert-legacy"), Old()}, 1, ""},
        {"missing folder", true, {QStringLiteral("convert-legacy"), Old() + QStringLiteral("gone")}, 1,
         "No folder "},
    };
    for (const Case& c : cases) {
        // The admin flag decides how the command is started: the "logged out" case goes through
        // Run, and the same arguments that convert successfully for the administrator must then
        // exit with 1.
        const CtlResult r = c.admin ? m_ctl.Admin(Args(c.args)) : m_ctl.Run(Args(c.args));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.err))) << c.name << ": " << r.err.toStdString();
    }
    EXPECT_EQ(Smiths(), QStringList());
    // No backup is made for a run that is refused. This also shows that Init leaves none behind,
    // so the single backup counted in the successful conversion is its own.
    EXPECT_EQ(Backups(), 0);

    // A structure that declares blocks shorter than its records: the name lies past the record.
    LegacyWriter::WriteFile(
        Old() + QStringLiteral("per.str"),
        "1 3 20 0 0\r\nx\r\nF1 link, 18 0 0 0 0\\\r\nF2 ID, 1 10 0 0 0\\\r\nF3 Name, 1 30 0 0 0\\\r\n");
    // Only per.str was replaced, yet the error must name per.dat, since it is reading the records
    // by that structure that fails.
    const CtlResult r = m_ctl.Admin(Args({QStringLiteral("convert-legacy"), Old()}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Fatal error occured in file ") + Old() +
                               QStringLiteral("per.dat\nIO error # 100 - unable to read")))
        << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Finished Conversion.")));
    // The failure must leave no partly converted employees behind, just as it must not print the
    // closing line.
    EXPECT_EQ(Smiths(), QStringList());
}

}  // namespace
}  // namespace horvik::test
