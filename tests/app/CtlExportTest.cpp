/*
 * Runs the program's export command on a database punched for one week and checks the files,
 * messages and exit codes it leaves. The fixture creates two employees, sets up the location and
 * punches them in and out through the punch command, so the exported hours have gone through the
 * program's own overtime reckoning. The tests add format and options to a fixed week and compare
 * the files as raw bytes, line ends included. GoogleTest builds a new fixture for each test.
 */
#include "app/CtlRunner.h"

#include <gtest/gtest.h>

#include <QFile>

namespace horvik::test {
namespace {

// A week punched at the time clock, Monday 14 to Friday 18 December 2026 from 07:00 to 16:00: Ann (weekly
// overtime after 40 hours, 20.00 an hour, 30.00 overtime) and Bob (daily overtime after 8 hours, no rate).
class CtlExport : public ::testing::Test {
protected:
    // The employees come before the punches that name them, and the location is set first too, so
    // its notes and lunch settings are off by the first punch. A failed ASSERT here or in Ok makes
    // GoogleTest skip the test body.
    void SetUp() override {
        m_ctl.UsePlainRegion();
        m_ctl.Init();
        // Five days of nine hours make 45, which the weekly limit splits into 40 regular and 5
        // overtime hours.
        Ok({QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=ANN"), QStringLiteral("Name=Ann Archer"),
            QStringLiteral("Active=Yes"), QStringLiteral("Overtime TH=40"), QStringLiteral("ADPID=A1"),
            QStringLiteral("PayChexID=11"), QStringLiteral("Hourly Rate=20"), QStringLiteral("OT Rate=30")});
        // Bob passes his limit by one hour on each of the five days: 8 + 1 a day, 40 + 5 for the
        // week. His weekly totals equal Ann's, so it takes an export with daily lines to tell the
        // two rules apart.
        Ok({QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=BOB"), QStringLiteral("Name=Bob Baker"),
            QStringLiteral("Active=Yes"), QStringLiteral("Daily OT TH=8"), QStringLiteral("ADPID=B2"),
            QStringLiteral("PayChexID=22")});
        Ok({QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"), QStringLiteral("boClkInNotes=No"),
            QStringLiteral("boClkoutNotes=No"), QStringLiteral("boAskLunch=No"), QStringLiteral("ADPCode=XYZ"),
            QStringLiteral("ADPGroup=No"), QStringLiteral("PayChexClientID=C9")});
        // Twenty punches, each in before its out. The given time steps back from 16:00 to 07:00
        // when the loop passes from Ann to Bob on the same day.
        for (int day = 14; day <= 18; ++day) {
            for (const char* id : {"ANN", "BOB"}) {
                for (const char* punch : {"in", "out"}) {
                    const QString now = QStringLiteral("2026-12-%1 %2:00")
                                            .arg(day)
                                            .arg(QString::fromLatin1(QByteArray(punch) == "in" ? "07:00" : "16:00"));
                    // A punch runs without the administrator's login; the employee is named by the
                    // last argument.
                    const CtlResult r =
                        Ctl({QStringLiteral("--now"), now, QStringLiteral("--data"), m_ctl.DataFolder(),
                             QStringLiteral("punch"), QString::fromLatin1(punch), QString::fromLatin1(id)},
                            false);
                    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
                }
            }
        }
    }

    CtlResult Ctl(const QStringList& args, bool administrator = true) const {
        return administrator ? m_ctl.Admin(args) : m_ctl.Run(args);
    }

    // An export of the week as the administrator.
    CtlResult Export(const QString& format, const QStringList& options) const {
        // The options go last, so a test can end the command line with an option that lacks its
        // value.
        return Ctl(QStringList{QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("export"), format,
                               QStringLiteral("--from"), QStringLiteral("2026-12-14"), QStringLiteral("--to"),
                               QStringLiteral("2026-12-20")} +
                   options);
    }

    // Returns void because ASSERT_EQ can leave only a void function; it ends this helper, not its
    // caller.
    void Ok(const QStringList& args) {
        const CtlResult r = Ctl(QStringList{QStringLiteral("--data"), m_ctl.DataFolder()} + args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    [[nodiscard]] QString File(const char* name) const { return m_ctl.Home().File(QString::fromLatin1(name)); }

    // The file is opened without text translation, so "\r\n" stays as written. A file that cannot
    // be opened gives a marker text, which never passes for an empty export.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    CtlRunner m_ctl;
};

// Twelve columns. A data line fills the first six and ends in six commas for the empty rest.
constexpr const char* kAdpHeader =
    "Co Code,Batch ID,File #,Earnings #,Reg Hours,O/T Hours,Hours 3 Code,Hours 3 Amount,Hours 4 Code,Hours 4 "
    "Amount,Hours 5 Code,Hours 5 Amount\r\n";

TEST_F(CtlExport, AdpWritesTheWeekForAllOrTheChosenEmployees) {
    const QString all = File("all.csv");
    CtlResult r =
        Export(QStringLiteral("adp"), {QStringLiteral("--batch"), QStringLiteral("B1"), QStringLiteral("--out"), all});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // On success the command prints the path of the file it wrote.
    EXPECT_EQ(r.out.trimmed(), all);
    EXPECT_EQ(Read(all), QByteArray(kAdpHeader) + "XYZ,B1,A1,1,40.00,5.00,,,,,,\r\nXYZ,B1,B2,1,40.00,5.00,,,,,,\r\n");

    const QString bob = File("bob.csv");
    // The ID is given in lower case and still finds BOB.
    r = Export(QStringLiteral("adp"),
               {QStringLiteral("--employee"), QStringLiteral("bob"), QStringLiteral("--out"), bob});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Without --batch the batch column holds the day after the period's end: 2026-12-20 gives
    // 20261221.
    EXPECT_EQ(Read(bob), QByteArray(kAdpHeader) + "XYZ,20261221,B2,1,40.00,5.00,,,,,,\r\n");
}

// Nobody answers the overwrite question here, so it takes No: exit code 1, and the old content
// stays.
TEST_F(CtlExport, AnExistingFileIsKeptAsTheQuestionTakesItsDefault) {
    struct Case {
        const char* format;
        // The text between the path and the answer, which differs by format: "Overwrite PATH No"
        // for adp, "Overwrite PATH ? No" for paychex.
        const char* question;
    } const cases[] = {{"adp", ""}, {"paychex", " ?"}};
    for (const Case& c : cases) {
        const QString path = File("old.txt");
        {
            // The inner block closes the file, and so flushes it, before the program looks at it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("previous");
        }
        const CtlResult r = Export(QString::fromLatin1(c.format), {QStringLiteral("--out"), path});
        EXPECT_EQ(r.exitCode, 1) << c.format;
        EXPECT_TRUE(r.err.contains(QStringLiteral("Overwrite ") + path + QString::fromLatin1(c.question) +
                                   QStringLiteral(" No")))
            << r.err.toStdString();
        EXPECT_EQ(Read(path), "previous");
    }
}

// The three runs build on each other: the first needs the untouched location, the second changes
// the stored choices, and the third relies on them.
TEST_F(CtlExport, PaychexTakesItsChoicesFromTheLocationAndSavesThemBack) {
    // The new location uses the Horvik rates and leaves zero-rate hours out: Bob has no rate.
    const QString first = File("first.txt");
    ASSERT_EQ(Export(QStringLiteral("paychex"), {QStringLiteral("--out"), first}).exitCode, 0);
    // Employee, 25 + 6 blank positions, no job, the code, the rate, the hours and the date.
    const auto line = [](const char* employee, const char* code, const char* rate, const char* hours, int day) {
        // Fixed widths: 6 for the employee, 43 blanks, 3 for " E ", 1 for the code, 9 for the
        // rate, 8 for the hours and 8 for the date, 78 in all before the line end. The arguments
        // must come padded to these widths.
        return QByteArray(employee) + QByteArray(43, ' ') + " E " + code + rate + hours + "202612" +
               QByteArray::number(day) + "\r\n";
    };
    // As wide as "   20.000", so a left-out rate does not shift the hours and the date.
    const QByteArray noRate(9, ' ');
    QByteArray expected;
    // Monday to Thursday take 4 x 9 = 36 hours of Ann's 40. Friday's nine therefore split into 4
    // regular at 20.00 and 5 overtime at 30.00, on two lines.
    for (int day = 14; day <= 17; ++day) expected += line("    11", "1", "   20.000", "    9.00", day);
    expected += line("    11", "1", "   20.000", "    4.00", 18) + line("    11", "2", "   30.000", "    5.00", 18);
    EXPECT_EQ(Read(first), expected);

    const QString second = File("second.txt");
    // One option brings Bob's lines in, the other blanks the rates, Ann's included.
    ASSERT_EQ(Export(QStringLiteral("paychex"),
                     {QStringLiteral("--zero"), QStringLiteral("--no-rates"), QStringLiteral("--out"), second})
                  .exitCode,
              0);
    EXPECT_TRUE(Read(second).contains(line("    11", "2", noRate.constData(), "    5.00", 18)));
    EXPECT_TRUE(Read(second).contains(line("    22", "1", noRate.constData(), "    8.00", 14)));
    EXPECT_TRUE(Read(second).contains(line("    22", "2", noRate.constData(), "    1.00", 14)));
    // Ann has six lines, as Friday is split; Bob has ten, an 8.00 and a 1.00 for each day.
    EXPECT_EQ(Read(second).count("\r\n"), 6 + 10);

    // Saved: a run without the options repeats the second.
    const QString third = File("third.txt");
    ASSERT_EQ(Export(QStringLiteral("paychex"), {QStringLiteral("--out"), third}).exitCode, 0);
    EXPECT_EQ(Read(third), Read(second));
}

// Gives each format an option set of its own and compares only the start of the file, enough to
// show that the options took effect.
TEST_F(CtlExport, EveryFormatTakesItsOwnOptions) {
    // The expected starts follow from the week: millennium opens with one day of 9.00 x 20.00 =
    // 180.00, easypay turns the card date 2026-12-18 into 261218, payrollcs writes 40 and 5 hours
    // as 4000 and 500, and datatel upper-cases the pay cycle and pads it to four characters.
    struct Case {
        const char* format;
        QStringList options;
        QByteArray firstLines;
    } const cases[] = {
        {"millennium", {QStringLiteral("--no-zero")}, ",\"\",E,Regular,9.00,20.00,180.00\r\n"},
        {"easypay",
         {QStringLiteral("--card-date"), QStringLiteral("2026-12-18"), QStringLiteral("--rates")},
         "\"TM2\"\r\n1,\"ANN\",,,,261218,,40.00,5.00,0.00,20.00,30.00,0.00" + QByteArray(112, ',') + "\r\n"},
        {"payrollcs", {}, QByteArray(8, ' ') + "     4000      500        0" + QByteArray(10, ' ') + "        0\r\n"},
        {"datatel",
         {QStringLiteral("--pay-cycle"), QStringLiteral("bw")},
         "BW  12/20/2026" + QByteArray(21, ' ') + "12/14/2026"},
    };
    for (const Case& c : cases) {
        const QString path = File(c.format);
        const CtlResult r =
            Export(QString::fromLatin1(c.format), c.options + QStringList{QStringLiteral("--out"), path});
        ASSERT_EQ(r.exitCode, 0) << c.format << ": " << r.err.toStdString();
        EXPECT_TRUE(Read(path).startsWith(c.firstLines)) << c.format << ":\n" << Read(path).toStdString();
    }
}

// Here the format, cycle, end date and file are bare positions after "command-line R", not named
// options.
TEST_F(CtlExport, TheUnattendedDataTelRunCoversTwoWeeksAndKeepsAnExistingFile) {
    const QString path = File("dtel.csv");
    const QStringList run{
        QStringLiteral("--data"),  m_ctl.DataFolder(),       QStringLiteral("command-line"), QStringLiteral("R"),
        QStringLiteral("datatel"), QStringLiteral("weekly"), QStringLiteral("12202026"),     path};
    CtlResult r = Ctl(run);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray written = Read(path);
    // Ann: five days, Friday with an overtime part; Bob: an overtime hour each day. The cycle is cut to four.
    EXPECT_EQ(written.count("\r\n"), 6 + 10) << written.toStdString();
    // "weekly" shows up as WEEK, and 12202026 as 12/20/2026.
    EXPECT_TRUE(written.startsWith("WEEK12/20/2026" + QByteArray(21, ' ') + "12/14/2026")) << written.toStdString();

    // The same command again now meets its own file, and the default No leaves those bytes alone.
    r = Ctl(run);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Overwrite ") + path + QStringLiteral(" ? No"))) << r.err.toStdString();
    EXPECT_EQ(Read(path), written);

    // A copy, so run keeps its date; index 6 is the date's place in the list. The bad date is
    // reported as wrong usage although the file exists as well.
    QStringList badDate = run;
    badDate[6] = QStringLiteral("2026-12-20");
    r = Ctl(badDate);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("mmddyyyy expected"))) << r.err.toStdString();
}

// Exit code 2 stands for a command line that makes no sense, 1 for a sound one that cannot be
// carried out.
TEST_F(CtlExport, RefusesWhatItCannotDo) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* message;
    } const cases[] = {
        {{QStringLiteral("--batch")}, 2, "--batch needs a value"},
        {{QStringLiteral("--rates")}, 2, "unexpected argument for adp: --rates"},
        {{QStringLiteral("--employee"), QStringLiteral("ZED")}, 1, "No employee has the ID \"ZED\"."},
        {{QStringLiteral("--out"), QStringLiteral("/nonexistent-folder/x/adp.csv")},
         1,
         "Unable to create export file."},
    };
    for (const Case& c : cases) {
        // Export puts the options at the end, so "--batch" is the last word and has no value to
        // take.
        const CtlResult r = Export(QStringLiteral("adp"), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
    }
    const QString data = m_ctl.DataFolder();
    // These lines vary the format and the dates themselves, so they bypass Export. 2026-12-32 has
    // the right shape but is no date, and the 13th comes one day before the 14th.
    struct Usage {
        QStringList args;
        const char* message;
    } const usages[] = {
        {{QStringLiteral("export")}, "export needs a FORMAT"},
        {{QStringLiteral("export"), QStringLiteral("iif2")}, "unknown export format iif2"},
        {{QStringLiteral("export"), QStringLiteral("paychex"), QStringLiteral("--batch"), QStringLiteral("B")},
         "unexpected argument for paychex: --batch"},
        {{QStringLiteral("export"), QStringLiteral("adp"), QStringLiteral("--from"), QStringLiteral("2026-12-32"),
          QStringLiteral("--to"), QStringLiteral("2026-12-20")},
         "--from expects YYYY-MM-DD"},
        {{QStringLiteral("export"), QStringLiteral("adp"), QStringLiteral("--from"), QStringLiteral("2026-12-14")},
         "export needs --from and --to"},
        {{QStringLiteral("export"), QStringLiteral("adp"), QStringLiteral("--from"), QStringLiteral("2026-12-14"),
          QStringLiteral("--to"), QStringLiteral("2026-12-13")},
         "--to lies before --from"},
    };
    for (const Usage& u : usages) {
        const CtlResult r = Ctl(QStringList{QStringLiteral("--data"), data} + u.args);
        EXPECT_EQ(r.exitCode, 2) << u.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(u.message))) << r.err.toStdString();
    }

    // The logged-out profile has no export right.
    const QString out = File("nobody.csv");
    // The command line is complete, so the refusal can only come from the missing login.
    const CtlResult r = Ctl({QStringLiteral("--data"), data, QStringLiteral("export"), QStringLiteral("adp"),
                             QStringLiteral("--from"), QStringLiteral("2026-12-14"), QStringLiteral("--to"),
                             QStringLiteral("2026-12-20"), QStringLiteral("--out"), out},
                            false);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
    // The refusal comes before the file is created.
    EXPECT_FALSE(QFile::exists(out));
}

}  // namespace
}  // namespace horvik::test
