/*
 * Runs the overtime and accrue commands over one punched week and checks output, exit codes and
 * stored results. The fixture adds two employees and the clock's settings, then punches the week,
 * so each test starts from the same records. Commands go through Ctl; Rows turns their CSV output
 * into maps by column name, and Split reduces these to short strings for the employee whose link
 * LinkOf finds. Expected values follow from the punched times and thresholds, so changing the
 * fixture changes them too.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace horvik::test {
namespace {

using Row = std::map<QString, QString>;

// A week punched at the time clock: Ann (weekly overtime after 40 hours, vacation 1 hour per 40) and
// Bob (daily overtime after 8 hours) work Monday 14 to Friday 18 December 2026 from 07:00 to 16:00;
// Ann takes a lunch from 11:00 to 11:30 on Wednesday.
class CtlOvertime : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctl.UsePlainRegion();
        m_ctl.Init();
        Added({QStringLiteral("Per"), QStringLiteral("ID=ANN"), QStringLiteral("Name=Ann Archer"),
               QStringLiteral("Active=Yes"), QStringLiteral("Overtime TH=40"), QStringLiteral("VacInterval=40"),
               QStringLiteral("VactoAccrue=1"), QStringLiteral("Clock in by=06:45:00")});
        Added({QStringLiteral("Per"), QStringLiteral("ID=BOB"), QStringLiteral("Name=Bob Baker"),
               QStringLiteral("Active=Yes"), QStringLiteral("Daily OT TH=8"), QStringLiteral("Clock in by=07:00:00")});
        ASSERT_EQ(Ctl({}, {QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"),
                           QStringLiteral("boClkInNotes=No"), QStringLiteral("boClkoutNotes=No"),
                           QStringLiteral("boAskLunch=No")})
                      .exitCode,
                  0);
        // Times rise within one employee but not across the loop: on each day Ann has clocked out
        // at 16:00 before Bob clocks in at 07:00.
        for (int day = 14; day <= 18; ++day) {
            for (const char* id : {"ANN", "BOB"}) {
                Punched(Day(day, "07:00"), {QStringLiteral("in"), QString::fromLatin1(id)});
                // The QByteArray makes this a comparison of text; two char pointers would compare
                // addresses.
                if (day == 16 && QByteArray(id) == "ANN") {
                    Punched(Day(day, "11:00"), {QStringLiteral("pause"), QStringLiteral("ANN"), QStringLiteral("--kind"),
                                                QStringLiteral("lunch")});
                    Punched(Day(day, "11:30"), {QStringLiteral("resume"), QStringLiteral("ANN")});
                }
                Punched(Day(day, "16:00"), {QStringLiteral("out"), QString::fromLatin1(id)});
            }
        }
    }

    // Day(14, "07:00") gives 2026-12-14 07:00:00. The day is not padded with a zero, so it must
    // have two digits.
    static QString Day(int day, const char* time) {
        return QStringLiteral("2026-12-%1 %2:00").arg(day).arg(QString::fromLatin1(time));
    }

    // As the administrator; the punches as the time clock takes them, with nobody logged in.
    CtlResult Ctl(const QString& now, QStringList args, bool administrator = true) {
        // Prepending works backwards: the folder goes in first, then --data lands before it. With
        // a time the result reads --now, time, --data, folder, command; an empty time leaves --now
        // out.
        args.prepend(m_ctl.DataFolder());
        args.prepend(QStringLiteral("--data"));
        if (!now.isEmpty()) args = QStringList{QStringLiteral("--now"), now} + args;
        return administrator ? m_ctl.Admin(args) : m_ctl.Run(args);
    }

    void Added(QStringList args) {
        args.prepend(QStringLiteral("add"));
        const CtlResult r = Ctl({}, args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    void Punched(const QString& now, QStringList args) {
        args.prepend(QStringLiteral("punch"));
        const CtlResult r = Ctl(now, args, false);
        ASSERT_EQ(r.exitCode, 0) << args.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
    }

    // The CSV rows of a command, by column name.
    std::vector<Row> Rows(const QStringList& args) {
        const CtlResult r = Ctl({}, args);
        // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failed
        // command the parsing still runs.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QList<QStringList> rows = ParseCsv(r.out);
        std::vector<Row> out;
        // Row 0 holds the column names, so output with just a header, or none, gives an empty
        // vector. A row shorter than the header lacks the missing keys, and at() on them throws.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            Row row;
            for (qsizetype f = 0; f < rows.front().size() && f < rows[i].size(); ++f) row[rows.front()[f]] = rows[i][f];
            out.push_back(row);
        }
        return out;
    }

    // "Type In-Out Seconds" per row of one employee.
    static QStringList Split(const std::vector<Row>& rows, const QString& empLink) {
        QStringList got;
        for (const Row& r : rows) {
            if (r.at(QStringLiteral("Emp")) != empLink) continue;
            // From 2026-12-14 07:00:00, mid(8) keeps 14 07:00:00 for the start; mid(11) keeps the
            // time alone for the end. The report's order is kept, so comparing lists checks the
            // order too.
            got << r.at(QStringLiteral("Time HT")) + QLatin1Char(' ') + r.at(QStringLiteral("In Date")).mid(8) +
                       QLatin1Char('-') + r.at(QStringLiteral("Out Date")).mid(11) + QLatin1Char(' ') +
                       r.at(QStringLiteral("Seconds"));
        }
        return got;
    }

    // Overtime rows name the employee by link, so it is read from a dump of Per. The ID must match
    // in case; without a match the result is empty.
    QString LinkOf(const char* id) {
        for (const Row& r : Rows({QStringLiteral("dump"), QStringLiteral("Per")})) {
            if (r.at(QStringLiteral("ID")) == QLatin1String(id)) return r.at(QStringLiteral("Link"));
        }
        return {};
    }

    CtlRunner m_ctl;
};

QStringList Week(const QStringList& options = {}) {
    return QStringList{QStringLiteral("overtime"), QStringLiteral("--from"), QStringLiteral("2026-12-14"),
                       QStringLiteral("--to"), QStringLiteral("2026-12-18")} +
           options;
}

TEST_F(CtlOvertime, TheWeekSplitsByWeeklyAndDailyThresholds) {
    // Ann's running total is 9 hours after Monday, 18 after Tuesday, 26.5 after Wednesday without
    // the lunch and 35.5 after Thursday. Friday needs 4.5 more to reach 40, so it is cut at 11:30
    // into two parts of 16200 seconds.
    const std::vector<Row> rows = Rows(Week());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().count(QStringLiteral("Hours")), 1U);
    // Ann: 44.5 hours, the 4.5 past 40 on Friday as an Overtime part after the regular part.
    EXPECT_EQ(Split(rows, LinkOf("ANN")),
              (QStringList{"Regular 14 07:00:00-16:00:00 32400", "Regular 15 07:00:00-16:00:00 32400",
                           "Regular 16 07:00:00-11:00:00 14400", "Regular 16 11:30:00-16:00:00 16200",
                           "Regular 17 07:00:00-16:00:00 32400", "Regular 18 07:00:00-11:30:00 16200",
                           "Overtime 18 11:30:00-16:00:00 16200"}));
    // Bob: one hour past 8 each day.
    QStringList bob;
    // Bob's week adds up to 45 hours, but the fixture gives him no weekly threshold, so Friday
    // splits at 15:00 like the other days.
    for (int day = 14; day <= 18; ++day) {
        bob << QStringLiteral("Regular %1 07:00:00-15:00:00 28800").arg(day)
            << QStringLiteral("Overtime %1 15:00:00-16:00:00 3600").arg(day);
    }
    EXPECT_EQ(Split(rows, LinkOf("BOB")), bob);

    // All types bring the lunch; one employee alone; the day filter of the period.
    const std::vector<Row> all = Rows(Week({QStringLiteral("--all-types"), QStringLiteral("--employee"),
                                            QStringLiteral("ann")}));
    EXPECT_EQ(Split(all, LinkOf("BOB")), QStringList());
    EXPECT_TRUE(Split(all, LinkOf("ANN")).contains(QStringLiteral("Lunch 16 11:00:00-11:30:00 1800")));
    const std::vector<Row> thursday =
        Rows({QStringLiteral("overtime"), QStringLiteral("--from"), QStringLiteral("2026-12-17"),
              QStringLiteral("--to"), QStringLiteral("2026-12-17")});
    // One regular row for Ann, and a regular and an overtime row for Bob.
    EXPECT_EQ(thursday.size(), 3U);
}

TEST_F(CtlOvertime, LateArrivalsPastTheLimit) {
    // Ann's schedule starts 06:45: 15 minutes late every day; Bob is on time.
    struct Case {
        const char* minutes;
        qsizetype late;
    };
    // The limit itself is not late: 15 minutes exceed 10 and 14 but not 15. Five rows mean one per
    // day, so neither Ann's return from lunch nor her split Friday adds a row.
    for (const Case& c : {Case{"10", 5}, Case{"14", 5}, Case{"15", 0}}) {
        SCOPED_TRACE(c.minutes);
        const std::vector<Row> rows = Rows(Week({QStringLiteral("--late"), QString::fromLatin1(c.minutes)}));
        EXPECT_EQ(Split(rows, LinkOf("ANN")).size(), c.late);
        EXPECT_TRUE(Split(rows, LinkOf("BOB")).isEmpty());
    }
}

TEST_F(CtlOvertime, AccrueCountsTheRegularHoursOnceAndLogsTheResults) {
    const CtlResult first = Ctl(Day(19, "10:00"), {QStringLiteral("accrue")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // Bob has no accrual rule; Ann's 40 regular hours make one interval, her overtime does not count.
    EXPECT_EQ(first.out, QStringLiteral("Calculating Ann Archer from beginning of records\n"
                                        "Vacaction accrued: 1.0000, Added 1.0000\n"
                                        "Sick accrued: 0.0000, No Change\n"));
    const Row ann = Rows({QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--where"),
                          QStringLiteral("ID=ANN")})
                        .at(0);
    // The total is kept in regular hours, not in hours of vacation: 40.00 at 1 per 40 gives the
    // 1.0000 above. The date is the end of Ann's last shift, not the time of the run.
    EXPECT_EQ(ann.at(QStringLiteral("VacAccruedTotal")), QStringLiteral("40.00"));
    EXPECT_EQ(ann.at(QStringLiteral("LastAccrual")), QStringLiteral("2026-12-18 16:00:00"));

    // This run starts at the stored date and finds no newer hours. Counting the week again would
    // make 80 hours and an accrual of 2.
    const CtlResult second = Ctl(Day(19, "10:05"), {QStringLiteral("accrue"), QStringLiteral("--employee"),
                                                    QStringLiteral("ann")});
    EXPECT_EQ(second.out, QStringLiteral("Calculating Ann Archer from 18 Dec 2026 16:00:00 thru 19 Dec 2026 10:05:00\n"
                                         "Vacaction accrued: 1.0000, No Change\n"
                                         "Sick accrued: 0.0000, No Change\n"));
    const std::vector<Row> logged = Rows({QStringLiteral("dump"), QStringLiteral("Log"), QStringLiteral("--where"),
                                          QStringLiteral("Code=22")});
    ASSERT_EQ(logged.size(), 2U);
    // The logged text has CRLF line ends but lacks the last one, so it is appended here. The
    // replacement works on a copy because first is const.
    EXPECT_EQ(logged[0].at(QStringLiteral("Data")) + QStringLiteral("\r\n"),
              QString(first.out).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));

    // Over given dates with zeroing: the same week counted afresh.
    const CtlResult again = Ctl(Day(19, "10:10"), {QStringLiteral("accrue"), QStringLiteral("--from"),
                                                   QStringLiteral("2026-12-14"), QStringLiteral("--to"),
                                                   QStringLiteral("2026-12-18"), QStringLiteral("--zero")});
    // Counted from nothing, the 40 hours give 1.0000 again and not 2.0000, which equals what Ann
    // already has. The end date includes its whole day.
    EXPECT_EQ(again.out, QStringLiteral("Calculating Ann Archer from 14 Dec 2026 thru 18 Dec 2026 23:59:59\n"
                                        "Vacaction accrued: 1.0000, No Change\n"
                                        "Sick accrued: 0.0000, No Change\n"));
}

TEST_F(CtlOvertime, BadInputIsAUsageErrorAndAnUnknownEmployeeAnError) {
    struct Case {
        QStringList args;
        int exitCode;
    };
    const QString from = QStringLiteral("--from");
    const QString to = QStringLiteral("--to");
    // Code 2 is for unusable arguments: a missing or reversed end date, a wrong date form, a late
    // limit that is absent or no number, or an option of the other command. Code 1 is for a
    // well-formed command whose employee does not exist.
    const Case cases[] = {
        {{QStringLiteral("overtime"), from, QStringLiteral("2026-12-14")}, 2},
        {{QStringLiteral("overtime"), from, QStringLiteral("14.12.2026"), to, QStringLiteral("2026-12-18")}, 2},
        {{QStringLiteral("overtime"), from, QStringLiteral("2026-12-18"), to, QStringLiteral("2026-12-14")}, 2},
        {Week({QStringLiteral("--late"), QStringLiteral("soon")}), 2},
        {Week({QStringLiteral("--late")}), 2},
        {Week({QStringLiteral("--zero")}), 2},
        {Week({QStringLiteral("--employee"), QStringLiteral("NOBODY")}), 1},
        {{QStringLiteral("accrue"), from, QStringLiteral("2026-12-14")}, 2},
        {{QStringLiteral("accrue"), QStringLiteral("--all-types")}, 2},
        {{QStringLiteral("accrue"), QStringLiteral("--employee"), QStringLiteral("NOBODY")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // Ctl runs these as administrator, so a refusal does not come from missing rights.
        const CtlResult r = Ctl({}, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Nothing was accrued by the refused runs.
    EXPECT_TRUE(Rows({QStringLiteral("dump"), QStringLiteral("Log"), QStringLiteral("--where"),
                      QStringLiteral("Code=22")})
                    .empty());
}

}  // namespace
}  // namespace horvik::test
