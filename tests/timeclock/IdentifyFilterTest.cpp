/*
 * Checks which employees are offered when somebody is to be identified for a punch or a log-in.
 * The first test sets the state of an employee's clocked-in row against six purposes and expects a
 * reason for refusal, or None. The second leaves everybody clocked out and changes rights,
 * departments and home location to see who stays visible. These settings are fixture members, so
 * they are set before Context() is asked for.
 */
#include "timeclock/ClockIn.h"
#include "timeclock/PunchFixture.h"

namespace horvik::test {
namespace {

class IdentifyFilterTest : public PunchFixture {};

TEST_F(IdentifyFilterTest, EachActionOffersTheEmployeesInTheRightStateAndSaysWhyNotTheOthers) {
    using P = IdentifyPurpose;
    using R = PunchRefusal;
    // The loop below indexes the refusals of a case by position in this list, so a purpose added
    // or moved here needs the same change in each case.
    const std::vector<P> purposes = {P::ClockIn, P::ClockOut, P::SwitchJobs, P::PauseTime, P::ResumeTime, P::LogIn};
    struct Case {
        const char* label;
        std::optional<HoursType> state;  // none: not clocked in
        std::vector<R> refusals;         // in the order of purposes; None: offered
    };
    // Lunch, break and pause refuse and allow the same actions. An overtime row counts as paused
    // too, so it can be resumed but not clocked out, and differs in SwitchJobs alone, where it is
    // NotListed.
    const Case cases[] = {
        {"not clocked in",
         std::nullopt,
         {R::None, R::NotClockedIn, R::NotClockedIn, R::NotClockedIn, R::NotClockedIn, R::None}},
        {"working", HoursType::Regular, {R::AlreadyClockedIn, R::None, R::None, R::None, R::NotPaused, R::None}},
        {"on lunch", HoursType::Lunch, {R::AlreadyClockedIn, R::Paused, R::None, R::Paused, R::None, R::None}},
        {"on break", HoursType::Break, {R::AlreadyClockedIn, R::Paused, R::None, R::Paused, R::None, R::None}},
        {"paused", HoursType::Pause, {R::AlreadyClockedIn, R::Paused, R::None, R::Paused, R::None, R::None}},
        {"an edited overtime row",
         HoursType::Overtime,
         {R::AlreadyClockedIn, R::Paused, R::NotListed, R::Paused, R::None, R::None}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new employee for each case, so that the row of an earlier case can't decide the
        // answer.
        const QString emp = AddEmployee(QStringLiteral("E") + QString::number(++n));
        if (c.state) AddRow(emp, Dec(16, 7, 0), *c.state);
        for (std::size_t i = 0; i < purposes.size(); ++i) {
            SCOPED_TRACE(PurposeCaption(purposes[i]).toStdString());
            EXPECT_EQ(RefusalOf(Context(), purposes[i], Employee(emp)), c.refusals[i]);
            EXPECT_EQ(OffersEmployee(Context(), purposes[i], Employee(emp)), c.refusals[i] == R::None);
        }
    }
}

// Nobody is clocked in here, so a refused ClockIn comes from visibility or, for GONE, from being
// inactive.
TEST_F(IdentifyFilterTest, VisibilityNarrowsEveryPunchButNotTheLogIn) {
    const QString shop = AddDept(QStringLiteral("SHOP"));
    const QString office = AddDept(QStringLiteral("OFFICE"));
    const QString me = AddEmployee(QStringLiteral("ME"));
    const QString other = AddEmployee(QStringLiteral("OTHER"));
    const QString away = AddEmployee(QStringLiteral("AWAY"));
    const QString gone = AddEmployee(QStringLiteral("GONE"));
    SetEmployee(me, {{Per::Dept, shop}});
    SetEmployee(other, {{Per::Dept, office}});
    // AWAY is given no department, and stays visible even where the user may see just SHOP.
    SetEmployee(away, {{Per::HomeLocation, 7}});
    SetEmployee(gone, {{Per::Active, false}});
    m_currentUser = me;

    struct Case {
        const char* label;
        QStringList rights;
        QStringList departments;
        bool homeOnly;
        std::vector<QString> visible;  // of me, other, away, gone
    };
    // DepartmentIgnoreDepartments sets the department list aside, and an empty list doesn't narrow
    // anything either. ShowOwnTimes is stronger: with both rights the user sees himself alone.
    const Case cases[] = {
        {"all departments", {QStringLiteral("DepartmentIgnoreDepartments")}, {shop}, false, {me, other, away}},
        {"own departments", {}, {shop}, false, {me, away}},
        {"no departments listed", {}, {}, false, {me, other, away}},
        {"own times only",
         {QStringLiteral("ShowOwnTimes"), QStringLiteral("DepartmentIgnoreDepartments")},
         {},
         false,
         {me}},
        {"home location only", {QStringLiteral("DepartmentIgnoreDepartments")}, {}, true, {me, other}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_rights = c.rights;
        m_visibleDepartments = c.departments;
        Config().Set(Loc::HomeLocOnly, c.homeOnly);
        std::vector<QString> visible;
        for (const QString& e : {me, other, away, gone}) {
            if (OffersEmployee(Context(), IdentifyPurpose::ClockIn, Employee(e))) visible.push_back(e);
            EXPECT_EQ(OffersEmployee(Context(), IdentifyPurpose::LogIn, Employee(e)), e != gone);
        }
        EXPECT_EQ(visible, c.visible);
    }
}

}  // namespace
}  // namespace horvik::test
