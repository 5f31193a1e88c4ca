/*
 * Checks what happens when an employee's code is scanned: which buttons the scan window offers and
 * which punch follows. The first tests build the window model alone from a state and a rights
 * check. The fixture's tests run the whole action at a chosen time, either without the window,
 * where his clocked-in row decides the punch, or with it, where an answer queued beforehand
 * presses a button. The outcome is then read from the clocked-in rows, the finished time records,
 * the dialogs and messages shown, and the log-in hooks.
 */
#include "access/devices/ScanAction.h"

#include <gtest/gtest.h>

#include "timeclock/PunchFixture.h"

namespace horvik::test {
namespace {

// One right for each of the five punch buttons. Email, Log In and Cancel need none: they stay
// enabled in the case with an empty list.
const QStringList kPunchRights = {QStringLiteral("cmClockIn"), QStringLiteral("cmClockOut"), QStringLiteral("cmPause"),
                                  QStringLiteral("cmResume"), QStringLiteral("cmChangeJobs")};

// Joins the captions of the enabled buttons in the order of kScanButtons, so a comparison with the
// result checks the order as well as the choice.
QString Enabled(const ScanActionModel& window) {
    QStringList on;
    for (ScanButton b : kScanButtons) {
        if (window.IsEnabled(b)) on << ScanActionModel::PlainCaption(b);
    }
    return on.join(QStringLiteral(", "));
}

TEST(ScanActionWindow, ButtonsFollowTheEmployeesStateAndTheRights) {
    struct Case {
        const char* label;
        // Going by the cases, the three flags say that he is clocked in, that he is working and
        // not on lunch, and that he is the one logged in: {true, false, false} is an employee on
        // lunch.
        ScanState state;
        QStringList rights;
        const char* enabled;
        ScanButton focus;
    };
    // The focus follows the state and not the rights. Without rights it is still on Clock In, and
    // with the pause right alone it is on Clock Out, though neither button is enabled there. Lunch
    // swaps Pause for Resume but leaves Clock Out and Switch Jobs on offer.
    const Case cases[] = {
        {"out", {false, false, false}, kPunchRights, "Clock In, Email, Log In, Cancel", ScanButton::ClockIn},
        {"working", {true, true, false}, kPunchRights, "Clock Out, Pause, Switch Jobs, Email, Log In, Cancel",
         ScanButton::ClockOut},
        {"on lunch", {true, false, false}, kPunchRights, "Clock Out, Resume, Switch Jobs, Email, Log In, Cancel",
         ScanButton::Resume},
        {"logged in himself", {false, false, true}, kPunchRights, "Clock In, Email, Log Out, Cancel",
         ScanButton::ClockIn},
        {"no rights, out", {false, false, false}, {}, "Email, Log In, Cancel", ScanButton::ClockIn},
        {"only clock-out right, working", {true, true, false}, {QStringLiteral("cmClockOut")},
         "Clock Out, Email, Log In, Cancel", ScanButton::ClockOut},
        {"rights in another case", {true, true, false}, {QStringLiteral("CMPAUSE")}, "Pause, Email, Log In, Cancel",
         ScanButton::ClockOut},
    };
    for (const Case& c : cases) {
        const QStringList rights = c.rights;
        // The check holds a reference to the list above, which lives until the pass ends, longer
        // than the window. It ignores case, which is how "CMPAUSE" grants Pause.
        ScanActionModel window(QStringLiteral("ANN - Ann"), c.state,
                               [&rights](const QString& r) { return rights.contains(r, Qt::CaseInsensitive); });
        EXPECT_EQ(Enabled(window), QString::fromLatin1(c.enabled)) << c.label;
        EXPECT_EQ(window.FirstFocus(), c.focus) << c.label;
    }
}

TEST(ScanActionWindow, CaptionsCarryTheirAcceleratorsAndADisabledButtonCannotBePressed) {
    // Stands in the order of kScanButtons, because the loop below pairs the two by position; a
    // button added there needs its caption here at the same place. The nine accelerator letters
    // all differ: C belongs to Clock In, so Cancel answers to A, and O belongs to Clock Out, so
    // Log Out answers to T.
    const QStringList captions = {QStringLiteral("&Clock In"), QStringLiteral("Clock &Out"), QStringLiteral("&Pause"),
                                  QStringLiteral("&Resume"),   QStringLiteral("&Switch Jobs"), QStringLiteral("&Email"),
                                  QStringLiteral("&Log In"),   QStringLiteral("Log Ou&t"),  QStringLiteral("C&ancel")};
    for (std::size_t i = 0; i < kScanButtons.size(); ++i) {
        EXPECT_EQ(ScanActionModel::Caption(kScanButtons[i]), captions[static_cast<qsizetype>(i)]);
    }
    // Neither press below depends on a right: Clock Out is disabled because he is out, and Email
    // is open to anyone.
    ScanActionModel window(QStringLiteral("ANN - Ann"), {false, false, false}, nullptr);
    EXPECT_EQ(window.DialogName(), QStringLiteral("Scan Action"));
    EXPECT_FALSE(window.Press(ScanButton::ClockOut));
    // A refused press leaves no button behind, so code that reads the choice after the window
    // closes finds nothing to run.
    EXPECT_FALSE(window.Pressed().has_value());
    EXPECT_TRUE(window.Press(ScanButton::Email));
    EXPECT_EQ(window.Pressed(), ScanButton::Email);
}

// Gives Ann a default job and all five punch rights, and records log-ins and log-outs instead of
// carrying them out.
class ScanActionTest : public PunchFixture {
protected:
    void SetUp() override {
        PunchFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
        m_job = AddAccount(QStringLiteral("J1"), 0);
        // A clock-in without a dialog has nobody to ask for a job and takes this one; the test of
        // the obvious punch looks for it in the new row.
        SetEmployee(m_ann, {{Per::DefaultJob, m_job}});
        m_rights = kPunchRights;
    }

    // Scans Ann's code at the time t, which the punch then carries as its clock-in or clock-out
    // time. Both hooks write to one list, a log-in as the employee's key and a log-out as "out",
    // so the list shows which of them ran and how often.
    ScanOutcome Scan(DateTime t, bool window) {
        At(t);
        ScanActionPorts ports{Context()};
        ports.logIn = [this](const QString& e) { m_loggedIn.push_back(e); };
        ports.logOut = [this] { m_loggedIn.push_back(QStringLiteral("out")); };
        return RunScanAction(ports, m_ann, window);
    }

    // The next window is answered by pressing that button; what it offered is kept.
    void Press(ScanButton button) {
        // The offer is noted before the press, while the window is still as the employee would see
        // it. The cast is to a reference, so a dialog of another type throws instead of being
        // answered by mistake.
        m_ui.QueueDialog([this, button](DialogModel& d) {
            auto& window = dynamic_cast<ScanActionModel&>(d);
            m_offered = Enabled(window);
            m_info = window.InfoText();
            return window.Press(button);
        });
    }

    QString m_ann;
    QString m_job;
    std::vector<QString> m_loggedIn;
    QString m_offered;
    QString m_info;
};

// Without the window the obvious punch happens at once, in one transaction: all or nothing.
TEST_F(ScanActionTest, WithoutTheWindowTheObviousPunchHappens) {
    struct Case {
        const char* label;
        std::optional<HoursType> row;  // his clocked-in row before the scan
        int askField;                  // a location switch that asks at clock-in, -1 none
        bool dialogShown;
        std::size_t rowsAfter;
        std::size_t recordsAfter;
    };
    // The two cases that show the dialog queue no answer for it, and so end with neither a row nor
    // a record: the scan does not clock him in behind the dialog's back. The same job switch has
    // no effect once he is clocked in, since it is asked only on the way in.
    const Case cases[] = {
        {"out: clocked in with his defaults", std::nullopt, -1, false, 1, 0},
        {"working: clocked out", HoursType::Regular, -1, false, 0, 1},
        {"on lunch: clocked out", HoursType::Lunch, -1, false, 0, 1},
        {"job asked: the clock-in dialog for him", std::nullopt, Loc::BoClkInJob, true, 0, 0},
        {"notes asked: the dialog", std::nullopt, Loc::BoClkInNotes, true, 0, 0},
        {"item codes alone ask nothing here", std::nullopt, Loc::TeleEnabled, false, 1, 0},
        {"clocked in with the job asked: out without dialog", HoursType::Regular, Loc::BoClkInJob, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The counts below are absolute, so rows and records of the case before must be gone.
        ClearTime();
        m_ui.Clear();
        // Sets all three switches in each pass, which also turns off the one the case before had
        // on. With -1 none matches and all are off.
        for (int f : {Loc::BoClkInJob, Loc::BoClkInNotes, Loc::TeleEnabled}) Config().Set(f, f == c.askField);
        if (c.row) AddRow(m_ann, Dec(16, 8, 0), *c.row, m_job);
        const std::size_t dialogsBefore = m_ui.DialogsShown().size();

        const ScanOutcome outcome = Scan(Dec(16, 12, 0), false);
        EXPECT_EQ(m_ui.DialogsShown().size() - dialogsBefore, c.dialogShown ? 1u : 0u);
        if (c.dialogShown) {
            EXPECT_EQ(m_ui.DialogsShown().back(), QStringLiteral("Clock In"));
        }
        EXPECT_EQ(Rows().size(), c.rowsAfter);
        EXPECT_EQ(TimeRecords(m_ann).size(), c.recordsAfter);
        // He had no row before the scan, so the one found now is the scan's own clock-in and must
        // carry its time and his default job.
        if (c.rowsAfter == 1 && !c.row) {
            const Record row = Rows().front();
            EXPECT_EQ(row.Date(In::InDate), Dec(16, 12, 0));
            EXPECT_EQ(row.Text(In::Job), m_job);
            EXPECT_EQ(outcome.result, PunchResult::Stored);
        }
        if (c.recordsAfter == 1) {
            const Record record = TimeRecords(m_ann).front();
            EXPECT_EQ(record.Date(Times::OutDate), Dec(16, 12, 0));
            // No window was shown, yet the outcome names the button that would have done the same.
            EXPECT_EQ(outcome.button, ScanButton::ClockOut);
        }
    }
}

TEST_F(ScanActionTest, ARefusedPunchWritesNothingAndShowsWhy) {
    struct Case {
        const char* label;
        bool clockedIn;
        const char* message;
    };
    const Case cases[] = {
        {"clock-in inside the closing window", false, "You are not allowed to clock in between "},
        {"clock-out needs a manager", true, "A manager must be logged in to clock out."},
    };
    // The closing window runs over midnight, from 22:00 to 5:00, so the scan at 23:00 falls inside
    // it. For the clock-out, 9:00 to 23:00 makes 14 hours, more than the 12 set here; the message
    // expected then is the manager's, not the closing window's.
    Config().Set(Loc::UseAutoOut, true);
    Config().Set(Loc::AutoOut, TimeOfDay(22, 0));
    Config().Set(Loc::AutoOut2, TimeOfDay(5, 0));
    Config().Set(Loc::UseMgrOut, true);
    Config().Set(Loc::MgrOutHrs, 12.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearTime();
        m_ui.Clear();
        if (c.clockedIn) AddRow(m_ann, Dec(16, 9, 0));
        // Counted after the row is added, so that only entries made by the scan itself could
        // change the number.
        const std::size_t logBefore = m_data->Log().Select(Query()).size();
        const ScanOutcome outcome = Scan(Dec(16, 23, 0), false);
        EXPECT_EQ(outcome.result, PunchResult::Refused);
        EXPECT_EQ(Rows().size(), c.clockedIn ? 1u : 0u);
        EXPECT_TRUE(TimeRecords(m_ann).empty());
        EXPECT_EQ(m_data->Log().Select(Query()).size(), logBefore);
        // Must stop the test when it fails, as the next line takes the last message of the list.
        ASSERT_FALSE(m_ui.Messages().empty());
        EXPECT_TRUE(m_ui.Messages().back().text.contains(QString::fromLatin1(c.message))) << m_ui.Messages().back().text.toStdString();
    }
}

TEST_F(ScanActionTest, TheWindowRunsTheChosenButtonAfterItCloses) {
    struct Case {
        const char* label;
        std::optional<HoursType> row;
        ScanButton press;
        std::size_t rowsAfter;
        std::size_t recordsAfter;
        const char* loggedIn;  // what the log-in hooks saw, empty none
    };
    // Pause and Resume each leave one row and one record: the stretch up to noon is finished and
    // he stays clocked in on a new one. Cancel leaves his row as it was.
    const Case cases[] = {
        {"clock in", std::nullopt, ScanButton::ClockIn, 1, 0, ""},
        {"clock out", HoursType::Regular, ScanButton::ClockOut, 0, 1, ""},
        {"pause", HoursType::Regular, ScanButton::Pause, 1, 1, ""},
        {"resume from lunch", HoursType::Lunch, ScanButton::Resume, 1, 1, ""},
        {"cancel", HoursType::Regular, ScanButton::Cancel, 1, 0, ""},
        {"log in", std::nullopt, ScanButton::LogIn, 0, 0, "ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearTime();
        m_loggedIn.clear();
        if (c.row) AddRow(m_ann, Dec(16, 8, 0), *c.row, m_job);
        // Queued before the scan, because the window opens and takes its answer while the scan is
        // running.
        Press(c.press);
        // Pause asks its type: the dialog takes its start values.
        if (c.press == ScanButton::Pause) AnswerDialog([](PunchDialogModel&) {});
        (void)Scan(Dec(16, 12, 0), true);
        EXPECT_EQ(m_info, QStringLiteral("ANN - Ann"));
        EXPECT_EQ(Rows().size(), c.rowsAfter);
        EXPECT_EQ(TimeRecords(m_ann).size(), c.recordsAfter);
        // Tells only whether a hook ran at all, with "ann" as the mark for it; the check below
        // then makes sure that it was called for her.
        EXPECT_EQ(m_loggedIn.empty() ? QString() : QStringLiteral("ann"), QString::fromLatin1(c.loggedIn));
        if (!m_loggedIn.empty()) {
            EXPECT_EQ(m_loggedIn.front(), m_ann);
        }
    }
}

TEST_F(ScanActionTest, TheLoggedInEmployeeIsOfferedLogOut) {
    // Makes Ann the user who is logged in when her code is scanned, which puts Log Out in the
    // place of Log In.
    m_currentUser = m_ann;
    Press(ScanButton::LogOut);
    (void)Scan(Dec(16, 12, 0), true);
    EXPECT_EQ(m_offered, QStringLiteral("Clock In, Email, Log Out, Cancel"));
    EXPECT_EQ(m_loggedIn, std::vector<QString>{QStringLiteral("out")});
}

}  // namespace
}  // namespace horvik::test
