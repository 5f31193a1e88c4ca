/*
 * Takes one employee's time record out of the database and back through export-data and
 * import-data, and exchanges employees and punches with Telepunch through CSV files. The fixture
 * punches Ann in and out once under a fixed clock, so each test begins with exactly one finished
 * time record and can compare counts and output exactly. Files go to folders below the runner's
 * home, where the tests read them back or place input for the next command.
 */
#include "app/CtlRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace horvik::test {
namespace {

// Ann punched in and out on Monday 14 December 2026 at the time clock; she has the Telepunch PIN 77.
class CtlDataExchange : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the first command, because the Telepunch test writes its dates in the form
        // this region uses.
        m_ctl.UsePlainRegion();
        m_ctl.Init();
        Ok({QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=ANN"), QStringLiteral("Name=Ann Archer"),
            QStringLiteral("Active=Yes"), QStringLiteral("TelePIN=77")});
        // TelePath names the folder where the Telepunch test later finds HorvikEmps.csv and leaves
        // badgetrans.csv.
        Ok({QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"), QStringLiteral("boClkInNotes=No"),
            QStringLiteral("boClkoutNotes=No"), QStringLiteral("boAskLunch=No"),
            QStringLiteral("TelePath=") + m_ctl.Home().File(QStringLiteral("tele"))});
        // In must come before out: the punch at 16:00 closes the one from 07:00, which leaves a
        // single record of nine hours and nobody clocked in.
        for (const char* punch : {"in", "out"}) {
            // Wrapping the text in QByteArray compares the characters; == on two plain char
            // pointers would compare addresses.
            const QString now = QStringLiteral("2026-12-14 ") +
                                (QByteArray(punch) == "in" ? QStringLiteral("07:00:00") : QStringLiteral("16:00:00"));
            const CtlResult r = Ctl({QStringLiteral("--now"), now, QStringLiteral("punch"), QString::fromLatin1(punch),
                                     QStringLiteral("ANN")});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        }
    }

    CtlResult Ctl(const QStringList& args) const {
        return m_ctl.Admin(QStringList{QStringLiteral("--data"), m_ctl.DataFolder()} + args);
    }
    // ASSERT can only be used in a function returning void and leaves just this function. When
    // that happens during SetUp, googletest does not run the test body.
    void Ok(const QStringList& args) {
        const CtlResult r = Ctl(args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // The period runs from Monday to Sunday and includes the record from SetUp. Options are
    // appended, so a test adds only what it is about.
    CtlResult ExportWeek(const QStringList& options) const {
        return Ctl(QStringList{QStringLiteral("export-data"), QStringLiteral("--from"), QStringLiteral("2026-12-14"),
                               QStringLiteral("--to"), QStringLiteral("2026-12-20")} +
                   options);
    }
    // The trailing slash lets file names be appended directly, and the printed paths are compared
    // with the result character by character.
    [[nodiscard]] QString Out() const { return m_ctl.Home().File(QStringLiteral("out/")); }

    CtlRunner m_ctl;
};

TEST_F(CtlDataExchange, ExportPrintsTheFilesAndImportTheCounts) {
    const CtlResult exported = ExportWeek({QStringLiteral("--path"), Out()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QStringList files = exported.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(files.front(), Out() + QStringLiteral("Times.hvt"));
    for (const QString& f : files) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();

    const CtlResult imported = Ctl({QStringLiteral("import-data"), Out() + QStringLiteral("Times.hvt")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    // The record is still in the database when its own export is read back, so one record is read
    // and nothing is replaced or added.
    EXPECT_EQ(imported.out.trimmed(), QStringLiteral("1 source records read.  0 records replaced.  0 records added."));

    // Without --answer the overwrite question is answered No and the table keeps its old file.
    const CtlResult again = ExportWeek({QStringLiteral("--path"), Out()});
    EXPECT_TRUE(again.err.contains(QStringLiteral("Overwrite Times.hvt ? No"))) << again.err.toStdString();
    // Standard output lists only files that were written. The kept file appears in the question on
    // standard error and nowhere else.
    EXPECT_FALSE(again.out.contains(QStringLiteral("Times.hvt")));
}

TEST_F(CtlDataExchange, ACompressedExportWithDeletionLeavesOnlyTheArchive) {
    // With --compress the path names the archive itself, not a folder.
    const CtlResult r = ExportWeek({QStringLiteral("--dbase"), QStringLiteral("--compress"), QStringLiteral("--path"),
                                    Out() + QStringLiteral("week.zip"), QStringLiteral("--delete-time")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), Out() + QStringLiteral("week.zip"));
    // Hidden files and folders are listed as well, so a temporary file or folder left beside the
    // archive would fail the test.
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("week.zip")});
    const CtlResult times = Ctl({QStringLiteral("times")});
    // Without a line break the trimmed output is one line at most, which leaves room for a header
    // but for no record: --delete-time has removed the exported one.
    EXPECT_EQ(times.out.trimmed().count(QLatin1Char('\n')), 0) << times.out.toStdString();
}

TEST_F(CtlDataExchange, AnEmptyPeriodPrintsNothing) {
    // The period lies after the fixture's only record. Finding nothing to export is a success and
    // not an error.
    const CtlResult r = Ctl({QStringLiteral("export-data"), QStringLiteral("--from"), QStringLiteral("2027-01-01"),
                             QStringLiteral("--to"), QStringLiteral("2027-01-31"), QStringLiteral("--path"), Out()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_F(CtlDataExchange, UsageErrorsExitWithTwo) {
    // Times.txt does not exist either, but the exit code is 2 and not 1: the name is rejected as a
    // wrong argument, not as a missing file.
    EXPECT_EQ(Ctl({QStringLiteral("import-data"), Out() + QStringLiteral("Times.txt")}).exitCode, 2);
    EXPECT_EQ(Ctl({QStringLiteral("import-data")}).exitCode, 2);
    EXPECT_EQ(Ctl({QStringLiteral("export-data"), QStringLiteral("--from"), QStringLiteral("2026-12-14")}).exitCode, 2);
    EXPECT_EQ(ExportWeek({QStringLiteral("--answer"), QStringLiteral("maybe")}).exitCode, 2);
}

TEST_F(CtlDataExchange, TelepunchRoundTrip) {
    // Runs before anything has put badgetrans.csv in place. A missing input file is a failure of
    // the command, not of its usage, hence exit code 1.
    const CtlResult missing = Ctl({QStringLiteral("telepunch-import")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.trimmed().endsWith(QStringLiteral("badgetrans.csv not found.")))
        << missing.err.toStdString();

    const CtlResult exported = Ctl({QStringLiteral("telepunch-export")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.out.trimmed(), QStringLiteral("Export complete."));
    QFile emps(m_ctl.Home().File(QStringLiteral("tele/HorvikEmps.csv")));
    ASSERT_TRUE(emps.open(QIODevice::ReadOnly));
    // The line breaks on both sides make this a whole row that is not the first. The name "Ann
    // Archer" arrives as last name and first name, followed later in the row by her PIN 77.
    EXPECT_TRUE(emps.readAll().contains("\r\nArcher,Ann,0,77,,,,,,,1,,\r\n"));

    QFile punches(m_ctl.Home().File(QStringLiteral("tele/badgetrans.csv")));
    // Opening the file does not create its folder, so this relies on the export above having left
    // the tele folder in place.
    ASSERT_TRUE(punches.open(QIODevice::WriteOnly));
    // The short date of the C locale names the month.
    punches.write("77,,15 Dec 2026,8:00 AM,1,I\r\n");
    punches.close();
    // The clock stands an hour after the 8:00 AM punch in the file, and the number 77 in that line
    // ties it to Ann.
    const CtlResult imported =
        Ctl({QStringLiteral("--now"), QStringLiteral("2026-12-15 09:00:00"), QStringLiteral("telepunch-import")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Import from US Telepunch complete")))
        << imported.out.toStdString();
    // A completed import removes its input file, so a second run cannot read the same punches
    // again.
    EXPECT_FALSE(punches.exists());
    const CtlResult in =
        Ctl({QStringLiteral("--now"), QStringLiteral("2026-12-15 09:00:00"), QStringLiteral("clocked-in")});
    // SetUp left Ann punched out, so she can only be listed here because of the imported punch.
    EXPECT_TRUE(in.out.contains(QStringLiteral("Ann Archer"))) << in.out.toStdString();
}

}  // namespace
}  // namespace horvik::test
