/*
 * Checks the calculations behind a punch without a database: the text forms handed to hook
 * scripts, the time arithmetic, and the rates written to a time record. Most tests walk a table of
 * cases and name the current one with SCOPED_TRACE. The pay rate test builds its records in memory
 * on real table definitions and lets a lambda stand for the account lookup, while the hook test
 * replaces the process launcher with one that only takes notes.
 */
#include "access/ProcessLauncher.h"
#include "store/TableDef.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/Punch.h"
#include "timeclock/PunchHook.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>

#include "support/QtPrinters.h"
#include "support/TempDir.h"

namespace horvik::test {
namespace {

// Builds a definition on first use and keeps it until the program ends. Records are given a
// pointer to it, so its address must not change, and a std::map leaves its elements in place when
// others are added. The name alone is the key: a second call with another define function would
// get the first definition.
const TableDef& Def(const char* name, void (*define)(TableDef&)) {
    static std::map<QString, TableDef> defs;
    auto it = defs.find(QString::fromLatin1(name));
    if (it == defs.end()) {
        TableDef d{QString::fromLatin1(name)};
        define(d);
        it = defs.emplace(QString::fromLatin1(name), std::move(d)).first;
    }
    return it->second;
}

Money Dollars(double amount) { return Money::FromDouble(amount); }

TEST(PunchHook, LinksTakeTheirDisplayForm) {
    struct Case {
        const char* link;
        const char* text;
    };
    // The first four characters and the rest are read as separate hexadecimal numbers: in
    // 0001000001A4 they give 1 and 1A4, which is 256 + 160 + 4 = 420. A part that is empty or not
    // hexadecimal counts as 0, so ZZZZ00000010 becomes 0-16. Text already in display form stays as
    // it is.
    const Case cases[] = {
        {"000000000001", "0-1"}, {"0001000001A4", "1-420"}, {"FFFF0000000A", "65535-10"}, {"", "0-0"},
        {"3-17", "3-17"},        {"ZZZZ00000010", "0-16"},  {"0002XYZ", "2-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(PunchLinkText(QString::fromLatin1(c.link)), QString::fromLatin1(c.text));
    }
}

TEST(PunchHook, ActionNames) {
    const QStringList names = {QStringLiteral("clockin"), QStringLiteral("clockout"), QStringLiteral("switch"),
                               QStringLiteral("pause"),   QStringLiteral("resume"),   QStringLiteral("login"),
                               QStringLiteral("logout"),  QStringLiteral("logout")};
    // The position in the list is the action number, so the order of the names matters. Numbers 6
    // and 7 share the name logout.
    for (int action = 0; action < static_cast<int>(names.size()); ++action) {
        EXPECT_EQ(PunchActionName(action), names.at(action));
    }
}

// Starts nothing and reports success. Programs add up over the calls, so an unwanted start would
// be noticed, while the arguments are those of the latest call.
class RecordingLauncher final : public ProcessLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        programs << program;
        lastArguments = arguments;
        return true;
    }
    QStringList programs;
    QStringList lastArguments;
};

TEST(PunchHook, RunsTheActionsScriptOnlyWhenItExists) {
    TempDir folder;
    RecordingLauncher launcher;
    EventScripts scripts(folder.Path(), launcher);
    EXPECT_FALSE(RunPunchHook(scripts, PunchAction::Pause, QStringLiteral("000000000001"), {}, {}));
    EXPECT_TRUE(launcher.programs.isEmpty());

    // An empty file is enough, since the hook looks for the script by name and the launcher never
    // runs it.
    QFile script(folder.File(EventScripts::ScriptName(QStringLiteral("pause"))));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.close();
    EXPECT_TRUE(RunPunchHook(scripts, PunchAction::Pause, QStringLiteral("000000000001"),
                             QStringLiteral("0001000001A4"), QString()));
    // A list of exactly one program also proves that the earlier call, made without a script,
    // launched nothing. The empty third link still takes its place among the arguments, as 0-0.
    EXPECT_EQ(launcher.programs, QStringList{folder.File(EventScripts::ScriptName(QStringLiteral("pause")))});
    EXPECT_EQ(launcher.lastArguments,
              (QStringList{QStringLiteral("0-1"), QStringLiteral("1-420"), QStringLiteral("0-0")}));
}

TEST(PunchArithmetic, MillisecondsRoundTripAndHoursAreExact) {
    const DateTime t = DateTime::FromParts(2026, 12, 16, 12, 15, 30, 250);
    EXPECT_EQ(FromTotalMs(TotalMs(t)), t);
    // Adding 45 minutes, 2,700,000 ms, to 12:15:30.250 gives 13:00:30.250, with seconds and
    // milliseconds untouched.
    EXPECT_EQ(FromTotalMs(TotalMs(t) + 45 * 60'000), DateTime::FromParts(2026, 12, 16, 13, 0, 30, 250));
    EXPECT_EQ(AddMinutes(DateTime::FromParts(2026, 12, 31, 23, 50), 15.0), DateTime::FromParts(2027, 1, 1, 0, 5));
    EXPECT_EQ(MsOfDay(t), ((12 * 60 + 15) * 60 + 30) * 1000 + 250);
    // Whole minutes make whole hours, whatever the day count's binary fraction.
    EXPECT_EQ(PunchHours(DateTime::FromParts(2026, 12, 16, 13, 0), DateTime::FromParts(2026, 12, 16, 12, 0)), 1.0);
    EXPECT_EQ(PunchHours(DateTime::FromParts(2026, 12, 16, 12, 15), DateTime::FromParts(2026, 12, 16, 12, 0)), 0.25);
    // An end before its start gives zero hours rather than a negative number, and so does an empty
    // date.
    EXPECT_EQ(PunchHours(DateTime::FromParts(2026, 12, 16, 12, 0), DateTime::FromParts(2026, 12, 16, 13, 0)), 0.0);
    EXPECT_EQ(PunchHours(DateTime::FromParts(2026, 12, 16, 12, 0), DateTime()), 0.0);
}

TEST(PayRates, FactorsRoundToCentsWithHalvesToEven) {
    struct Case {
        double rate, factor, cents;
    };
    // Halves go to the even cent: 10.01 x 1.5 = 15.015 becomes 15.02, while 10.03 x 1.5 = 15.045
    // becomes 15.04. The negative rate mirrors the positive one. 10.125 x 1.5 = 15.1875 is no half
    // and rounds up as usual.
    const Case cases[] = {
        {20.00, 1.5, 30.00}, {10.125, 1.5, 15.19}, {10.01, 1.5, 15.02},   {10.03, 1.5, 15.04},
        {0.05, 0.5, 0.02},   {0.07, 0.5, 0.04},    {-10.01, 1.5, -15.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(MultiplyToCents(Dollars(c.rate), Dollars(c.factor)), Dollars(c.cents));
    }
}

TEST(PayRates, EachHoursTypeTakesItsRate) {
    const TableDef& per = Def("Per", schema::DefinePer);
    const TableDef& times = Def("Times", schema::DefineTimes);
    const TableDef& acct = Def("Acct", schema::DefineAcct);
    Record job(&acct);
    job.Set(Acct::Link, QStringLiteral("00000000000J"));
    job.Set(Acct::HourlyRate, Dollars(22));
    Record phase(&acct);
    phase.Set(Acct::Link, QStringLiteral("00000000000P"));
    phase.Set(Acct::HourlyRate, Dollars(25));
    // Has no rate of its own, which makes the search for a rate go on to the job.
    Record freePhase(&acct);
    freePhase.Set(Acct::Link, QStringLiteral("00000000000Q"));
    // Gives null for a link that matches none of the three records, such as the empty links of one
    // case.
    const RecordByLink accounts = [&](const QString& link) -> const Record* {
        for (const Record* r : {&job, &phase, &freePhase}) {
            if (r->Text(Acct::Link) == link) return r;
        }
        return nullptr;
    };

    using H = HoursType;
    struct Case {
        const char* label;
        H type;
        QString jobLink, phaseLink;
        // The settings put on top of an employee with an hourly rate of 20.
        std::vector<std::pair<int, Value>> employee;
        double pay, ot, dt;
    };
    const QString j = job.Text(Acct::Link);
    const QString p = phase.Text(Acct::Link);
    const QString q = freePhase.Text(Acct::Link);
    // The Multiply flags decide whether a rate is a factor or an amount: overtime 1.5 with the
    // flag pays 20 x 1.5 = 30, double time 41 without it pays 41. The JobRate flags replace the 20
    // by the phase's 25, or by the job's 22 if the phase has no rate, so job overtime is 22 x 1.5
    // = 33. Overtime and double-time records take their own rate as pay. For lunch, break and
    // pause the other two rates are 0, even where the employee has an overtime rate.
    const Case cases[] = {
        {"regular", H::Regular, j, p, {}, 20, 0, 0},
        {"overtime factor", H::Regular, j, p, {{Per::MultiplyOT, true}, {Per::OTRate, Dollars(1.5)}}, 20, 30, 0},
        {"overtime record", H::Overtime, j, p, {{Per::MultiplyOT, true}, {Per::OTRate, Dollars(1.5)}}, 30, 30, 0},
        {"double-time amounts",
         H::DoubleTime,
         j,
         p,
         {{Per::OTRate, Dollars(31)}, {Per::DTRate, Dollars(41)}},
         41,
         31,
         41},
        {"phase rate", H::Regular, j, p, {{Per::RegJobRate, true}}, 25, 0, 0},
        {"job rate when the phase has none", H::Regular, j, q, {{Per::RegJobRate, true}}, 22, 0, 0},
        {"employee's rate without either", H::Regular, QString(), QString(), {{Per::RegJobRate, true}}, 20, 0, 0},
        {"job rate times the factor",
         H::Regular,
         j,
         q,
         {{Per::OTJobRate, true}, {Per::MultiplyOT, true}, {Per::OTRate, Dollars(1.5)}},
         20,
         33,
         0},
        {"lunch factor", H::Lunch, j, p, {{Per::MultiplyLunch, true}, {Per::LunchRate, Dollars(0.5)}}, 10, 0, 0},
        {"break amount", H::Break, j, p, {{Per::BreakRate, Dollars(7)}, {Per::OTRate, Dollars(31)}}, 7, 0, 0},
        {"pause unpaid", H::Pause, j, p, {{Per::OTRate, Dollars(31)}}, 0, 0, 0},
        {"sick", H::Sick, j, p, {{Per::SickRate, Dollars(18)}}, 18, 0, 0},
        {"holiday factor", H::Holiday, j, p, {{Per::MultiplyHol, true}, {Per::HolidayRate, Dollars(2)}}, 40, 0, 0},
        {"vacation by job", H::Vacation, j, p, {{Per::VacJobRate, true}}, 25, 0, 0},
        {"bereavement", H::Bereavement, j, p, {{Per::VacationRate, Dollars(5)}}, 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new employee for every case, so that no flag carries over from the one before.
        Record employee(&per);
        employee.Set(Per::HourlyRate, Dollars(20));
        for (const auto& [field, value] : c.employee) employee.Set(field, value);
        Record record(&times);
        record.Set(Times::TimeHT, static_cast<int>(c.type));
        record.Set(Times::Job, c.jobLink);
        record.Set(Times::Phase, c.phaseLink);
        // A leftover value that SetPayRates must overwrite, even when the result is 0 as for the
        // unpaid pause.
        record.Set(Times::PayRate, Dollars(99));
        SetPayRates(record, employee, accounts);
        EXPECT_EQ(record.MoneyValue(Times::PayRate), Dollars(c.pay));
        EXPECT_EQ(record.MoneyValue(Times::OTRate), Dollars(c.ot));
        EXPECT_EQ(record.MoneyValue(Times::DTRate), Dollars(c.dt));
    }
}

}  // namespace
}  // namespace horvik::test
