/*
 * Exercises the fingerprint window against a scripted reader, three employees and an in-memory
 * copy of their records. A test has m_reader report a press or a finger, calls ProcessFingerImage
 * so that the window acts on it, then reads the window's mode, log and message line, the messages
 * shown and the sounds played. Prints are written straight to the employee records, and the write
 * path carries them into m_per, from which the window draws its candidates. The start-up test at
 * the end needs no window and calls ChooseStartupLogin directly.
 */
#include "access/devices/FingerprintWindow.h"

#include "access/Administrator.h"

#include <gtest/gtest.h>

#include "devices/DeviceFixture.h"
#include "devices/ScriptedReader.h"

namespace horvik::test {
namespace {

// Ann, Bob and Cat start without prints, and a test hands out the ones it needs. The reader
// outlives the windows built within a test, so its counters run on and are compared with values
// noted beforehand.
class FingerprintWindowTest : public DeviceFixture {
protected:
    // The employees are added before LoadEmployees, so the load itself brings them into the copy;
    // what a test writes later arrives through the write path. The alert is switched on with a
    // known file name so that an unmatched finger at an idle workstation leaves a trace in
    // m_played.
    void SetUp() override {
        DeviceFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
        m_bob = AddEmployee(QStringLiteral("BOB"), QStringLiteral("Bob"));
        m_cat = AddEmployee(QStringLiteral("CAT"), QStringLiteral("Cat"));
        LoadEmployees();
        Config().Set(Loc::DoFPAlert, true);
        Config().Set(Loc::FPAlert, QStringLiteral("red_alert.wav"));
    }
    // The window was built on m_data, m_per and m_reader, so it goes first, while they are all
    // still there; only then does the base detach the copy.
    void TearDown() override {
        m_window.reset();
        DeviceFixture::TearDown();
    }

    // Builds a fresh window and returns a reference that holds until the next call or reset. The
    // family picks the field the prints live in, 1 for FPT and 2 for FptDP; withReader false
    // passes a null reader, as when no device is available.
    TfpFrm& Window(int family = 1, bool allowPwd = false, bool withReader = true) {
        // The old window has to go before the new one is made. The assignment below would
        // otherwise construct the new one first, and for a moment two windows would share
        // m_reader.
        m_window.reset();
        FingerprintPorts ports{*m_data, m_per, m_ui, Config()};
        ports.family = family;
        ports.allowPwd = allowPwd;
        ports.reader = withReader ? &m_reader : nullptr;
        ports.playSound = [this](const QString& f) { m_played.push_back(f); };
        // An empty list means the password is accepted; otherwise it holds the refusal to show.
        // The employee argument is ignored, so SECRET fits whoever is chosen.
        ports.checkPassword = [](const QString&, const QString& typed) {
            return typed == QStringLiteral("SECRET") ? QStringList() : QStringList{QStringLiteral("Invalid password")};
        };
        m_window = std::make_unique<TfpFrm>(std::move(ports));
        return *m_window;
    }
    QByteArray Template(const QString& link, int field = Per::FPT) { return Employee(link).Bytes(field); }
    // Writes the print past the window, which has to find it on its own. An empty print takes the
    // enrolment away again.
    void Enrolled(const QString& link, const QByteArray& print, int field = Per::FPT) { SetEmployee(link, {{field, print}}); }
    ScriptedReader m_reader;
    std::unique_ptr<TfpFrm> m_window;
    std::vector<QString> m_played;
    QString m_ann, m_bob, m_cat;
};

// Runs a whole enrolment for each family. Three good presses take the counter from 1 to 4, the
// poor press leaves it at 4, and the finished print returns the window to Test mode with the
// counter back at 1.
TEST_F(FingerprintWindowTest, EnrolmentCountsThePressesAndKeepsThePrintInTheFamilysField) {
    struct Case {
        int family;
        int field;
        int otherField;
    };
    for (const Case c : {Case{1, Per::FPT, Per::FptDP}, Case{2, Per::FptDP, Per::FPT}}) {
        SCOPED_TRACE(c.family);
        m_ui.Clear();
        TfpFrm& w = Window(c.family);
        w.Show();
        w.SetMode(FingerMode::Enroll);
        EXPECT_EQ(w.Caption(), QStringLiteral("Enrolling Fingerprints"));
        EXPECT_EQ(w.MessageLine(), QStringLiteral("Enter employee ID then press scanner."));
        // The employee was added as BOB, so this also asks that the lookup ignore case.
        ASSERT_TRUE(w.SelectEmployeeById(QStringLiteral("bob")));
        for (int i = 1; i <= 3; ++i) {
            m_reader.Hear().EnrollStage(i);
            w.ProcessFingerImage();
            EXPECT_EQ(w.MessageLine(), QStringLiteral("Press the scanner to enroll. (%1 of 3)").arg(i));
        }
        m_reader.Hear().PoorPress(QStringLiteral("too short"));
        w.ProcessFingerImage();
        EXPECT_EQ(w.LogLines().back(), QStringLiteral("Could not create featureset, poor press."));
        EXPECT_EQ(w.PressCounter(), 4) << "a poor press is no press";
        // A print far beyond any fixed buffer is kept whole.
        const QByteArray print = "print:" + QByteArray(20000, 'b');
        m_reader.Hear().Enrolled(print);
        w.ProcessFingerImage();
        EXPECT_EQ(Template(m_bob, c.field), print);
        // The print must land in the configured family's field alone, since a reader of the other
        // family could not use it.
        EXPECT_TRUE(Template(m_bob, c.otherField).isEmpty());
        EXPECT_EQ(Texts(), std::vector<QString>{QStringLiteral("Enrolled fingerprint for Bob")});
        EXPECT_EQ(w.Mode(), FingerMode::Test);
        EXPECT_EQ(w.PressCounter(), 1);
        EXPECT_TRUE(w.HasEnrolled(Employee(m_bob)));
        // The second case checks that FPT is empty, and the first has just filled it for Bob, so
        // the print is removed before the next round.
        Enrolled(m_bob, {}, c.field);
    }
}

// Whatever goes wrong, the window must start exactly one new enrolment, put the counter back to 1
// and store nothing. With an employee chosen the reason goes to the log; with nobody chosen it is
// shown as a message instead.
TEST_F(FingerprintWindowTest, EnrolmentStartsOverOnEveryFailure) {
    struct Case {
        const char* label;
        bool chooseEmployee;
        int stagesBefore;  // good presses before the failure
        std::function<void(ScriptedReader&)> fail;
        const char* text;  // the log's last line, or the error shown when nobody was chosen
    };
    // The last case pins the limit on presses: the loop reports stages 1 to 10, which are still
    // accepted, and the failure itself is stage 11.
    const Case cases[] = {
        {"nobody chosen", false, 0, [](ScriptedReader& r) { r.Hear().EnrollStage(1); }, kSelectEmployeeToEnroll},
        {"the reader gives up", true, 2, [](ScriptedReader& r) { r.Hear().EnrollFailed(QStringLiteral("no")); },
         kRegistrationFailed},
        {"an eleventh press", true, 10, [](ScriptedReader& r) { r.Hear().EnrollStage(11); }, kTooManyPresses},
    };
    // Set above the eleven presses of the last case, so that the window's own limit is reached
    // before the reader's number of stages.
    m_reader.stages = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_ui.Clear();
        TfpFrm& w = Window();
        w.SetMode(FingerMode::Enroll);
        if (c.chooseEmployee) w.SelectEmployee(m_ann);
        // The good presses are only reported here; the single ProcessFingerImage after the failure
        // has to deal with them as well.
        for (int i = 1; i <= c.stagesBefore; ++i) m_reader.Hear().EnrollStage(i);
        // Noted after SetMode, which starts an enrolment of its own, so that the difference counts
        // only the restart.
        const int enrolmentsBefore = m_reader.enrolments;
        c.fail(m_reader);
        w.ProcessFingerImage();
        EXPECT_EQ(m_reader.enrolments, enrolmentsBefore + 1) << "the enrolment starts over";
        EXPECT_EQ(w.PressCounter(), 1);
        if (c.chooseEmployee) {
            EXPECT_EQ(w.LogLines().back(), QString::fromLatin1(c.text));
        } else {
            EXPECT_EQ(Texts(), std::vector<QString>{QString::fromLatin1(c.text)});
        }
        EXPECT_TRUE(Template(m_ann).isEmpty());
    }
}

// Ann and Bob carry the same print, and the finger must give Ann, who comes first. All three
// prints are handed to the reader, so duplicates are not merged.
TEST_F(FingerprintWindowTest, IdentificationTakesTheFirstCandidateInTableOrder) {
    Enrolled(m_ann, "print:same");
    Enrolled(m_bob, "print:same");
    Enrolled(m_cat, "print:cat");
    TfpFrm& w = Window();
    ASSERT_TRUE(m_reader.candidates.has_value());
    EXPECT_EQ(m_reader.candidates->size(), 3u);
    m_reader.Finger("print:same");
    w.ProcessFingerImage();
    EXPECT_EQ(w.TakeIdentifiedLink(), m_ann);
    EXPECT_EQ(w.TakeIdentifiedLink(), QString()) << "taking it empties it";
    EXPECT_TRUE(m_reader.candidates.has_value()) << "the reader listens for the next finger";
}

// Templates of one byte or none are no candidates; one this reader does not load is skipped and the walk
// goes on past it; the inactive are candidates only while a punch's filter lets them through.
TEST_F(FingerprintWindowTest, CandidatesAreTheFiltersEmployeesWithAPrint) {
    Enrolled(m_ann, "x");
    Enrolled(m_bob, "garbage that no reader loads");
    Enrolled(m_cat, "print:cat");
    SetEmployee(m_cat, {{Per::Active, false}});
    struct Case {
        const char* label;
        bool punchFilter;
        const char* finger;
        std::optional<int> matched;  // 0 Ann, 1 Bob, 2 Cat
    };
    const Case cases[] = {
        {"idle: the inactive are out", false, "print:cat", std::nullopt},
        {"a punch filter that lets her in", true, "print:cat", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TfpFrm& w = Window();
        EXPECT_TRUE(w.LogLines().contains(QStringLiteral("The fingerprint of BOB - Bob does not load on this reader.")));
        // The filter takes the place of the idle rule that lets in active employees only; this one
        // accepts everybody, so Cat's being inactive no longer matters.
        if (c.punchFilter) w.SetFilter([](const Record&) { return true; });
        m_reader.Finger(c.finger);
        w.ProcessFingerImage();
        const QString links[] = {m_ann, m_bob, m_cat};
        EXPECT_EQ(w.TakeIdentifiedLink(), c.matched ? links[*c.matched] : QString());
        // Closing the window puts the idle candidates back: the active employees.
        w.Show();
        w.Close();
        // The same finger that matched under the filter must now find nobody. The link from the
        // first finger was already taken above, so it cannot be mistaken for a new result.
        m_reader.Finger("print:cat");
        w.ProcessFingerImage();
        EXPECT_EQ(w.TakeIdentifiedLink(), QString());
    }
}

// Counts the starts of identification: an unchanged sync adds none, Bob's new print adds one, and
// the filter adds another.
TEST_F(FingerprintWindowTest, ChangedCandidatesRestartTheIdentificationAndTheSameOnesDoNot) {
    Enrolled(m_ann, "print:ann");
    TfpFrm& w = Window();
    const int started = m_reader.identifications;
    w.SyncCandidates();
    EXPECT_EQ(m_reader.identifications, started);
    Enrolled(m_bob, "print:bob");
    w.SyncCandidates();
    EXPECT_EQ(m_reader.identifications, started + 1);
    EXPECT_EQ(m_reader.candidates->size(), 2u);
    // SetFilter must restart the reader by itself, with no sync called. Only Bob passes the
    // filter, so the two candidates shrink to his print.
    w.SetFilter([this](const Record& e) { return e.Text(Per::Link) == m_bob; });
    EXPECT_EQ(m_reader.identifications, started + 2);
    EXPECT_EQ(*m_reader.candidates, std::vector<QByteArray>{"print:bob"});
}

// On screen, a finger is answered in the window, by the log and the message line. Off screen, an
// unmatched finger raises a message and the alert sound instead and leaves the log and message
// line alone.
TEST_F(FingerprintWindowTest, WhatAFingerShowsOnAndOffScreen) {
    Enrolled(m_ann, "print:ann");
    struct Case {
        const char* label;
        int family;
        bool onScreen;
        const char* finger;
        const char* logLine;  // the log's last line, empty none
        const char* message;  // the message line
        std::vector<QString> shown;
        std::vector<QString> played;
    };
    const QString noMatch = QString::fromLatin1(kNoFingerMatch);
    const Case cases[] = {
        {"family 1 match on screen", 1, true, "print:ann", "Matched ANN - Ann.", "Press the scanner.", {}, {}},
        {"family 2 match on screen", 2, true, "print:ann", "Matched Ann!", "Matched Ann!", {}, {}},
        {"no match on screen", 1, true, "print:zed", "No match!  Scan again or re-enroll your fingerprint.",
         kNoFingerMatch, {}, {}},
        {"no match at an idle workstation", 1, false, "print:zed", "", "Press the scanner.", {noMatch},
         {QStringLiteral("red_alert.wav")}},
        {"family 2 at an idle workstation passes too", 2, false, "print:zed", "", "Press the scanner.", {noMatch},
         {QStringLiteral("red_alert.wav")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_ui.Clear();
        m_played.clear();
        // The print goes into the field that the case's family reads; in the other field the
        // window would not find it.
        Enrolled(m_ann, "print:ann", c.family == 2 ? Per::FptDP : Per::FPT);
        TfpFrm& w = Window(c.family);
        if (c.onScreen) w.Show();
        // Building the window may already have logged something, so the last line counts as the
        // finger's only when the log has grown since.
        const qsizetype logBefore = w.LogLines().size();
        m_reader.Finger(c.finger);
        w.ProcessFingerImage();
        EXPECT_EQ(w.LogLines().size() > logBefore ? w.LogLines().back() : QString(), QString::fromLatin1(c.logLine));
        EXPECT_EQ(w.MessageLine(), QString::fromLatin1(c.message));
        EXPECT_EQ(Texts(), c.shown);
        for (const MessageRequest& m : m_ui.Messages()) {
            EXPECT_EQ(m.seconds, 10);
            EXPECT_FALSE(m.wait) << "the clock never waits on a finger";
        }
        EXPECT_EQ(m_played, c.played);
        // Only a match on screen ends the window with OK, which is the case in the first two rows.
        EXPECT_EQ(w.EndedWithOk(), c.onScreen && QByteArray(c.finger) == "print:ann");
    }
}

// The cases show which check comes first. Without an employee even the right password is refused,
// and Ann, who may not use one, is told to scan her finger although she typed SECRET. With the
// password box off, choosing an employee is enough.
TEST_F(FingerprintWindowTest, OkNeedsAnEmployeeAndWithThePasswordBoxHisPassword) {
    SetEmployee(m_bob, {{Per::AllowPwd, true}});
    struct Case {
        const char* label;
        bool passwordBox;
        QString employee;
        const char* password;
        const char* refusal;  // empty: accepted
    };
    const Case cases[] = {
        {"nobody chosen", true, QString(), "SECRET", kEnterYourEmployeeId},
        {"no password box", false, m_ann, "", ""},
        {"not allowed a password", true, m_ann, "SECRET", kMustScanFinger},
        {"no password typed", true, m_bob, "", "Please enter your password."},
        {"a wrong password", true, m_bob, "guess", "Invalid password"},
        {"the right password", true, m_bob, "SECRET", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_ui.Clear();
        // Passwords are allowed but the reader is null, so the password is the only way to
        // identify somebody here.
        TfpFrm& w = Window(1, true, false);
        EXPECT_EQ(w.MessageLine(), QStringLiteral("ERROR!")) << "no reader: passwords only";
        w.Show();
        w.SetPasswordBox(c.passwordBox);
        w.SelectEmployee(c.employee);
        w.SetPassword(QString::fromLatin1(c.password));
        const bool accepted = w.TryAccept();
        EXPECT_EQ(accepted, *c.refusal == '\0');
        if (accepted) {
            EXPECT_EQ(w.IdentifiedLink(), c.employee);
            EXPECT_TRUE(m_ui.Messages().empty());
        } else {
            EXPECT_EQ(Texts(), std::vector<QString>{QString::fromLatin1(c.refusal)});
        }
    }
}

// The employee box follows the mode first: Enroll opens it even without passwords and Test keeps
// it shut even with them. Only in Verify does allowPwd decide.
TEST_F(FingerprintWindowTest, ModesSetTheCaptionTheEmployeeBoxAndThePressCounter) {
    struct Case {
        FingerMode mode;
        bool allowPwd;
        const char* caption;
        bool boxEnabled;
    };
    const Case cases[] = {{FingerMode::Verify, false, "Fingerprint Verification", false},
                          {FingerMode::Verify, true, "Fingerprint Verification", true},
                          {FingerMode::Enroll, false, "Enrolling Fingerprints", true},
                          {FingerMode::Test, true, "Fingerprint Verification", false}};
    for (const Case& c : cases) {
        TfpFrm& w = Window(1, c.allowPwd);
        w.SetMode(c.mode);
        EXPECT_EQ(w.Caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(w.IsEmployeeBoxEnabled(), c.boxEnabled);
        EXPECT_EQ(w.PressCounter(), 1);
    }
}

// After each finger the reader listens again with the prints it has; they are checked and the ones that
// do not load are told again only when the copy of Per or the filter changed.
TEST_F(FingerprintWindowTest, FingersRestartTheReaderWithoutLoadingThePrintsAgain) {
    Enrolled(m_ann, "print:ann");
    Enrolled(m_bob, "garbage");
    TfpFrm& w = Window();
    // Noted after the window is built, since building it has already checked the prints once.
    const int loads = m_reader.loads;
    const int started = m_reader.identifications;
    for (int i = 0; i < 3; ++i) {
        m_reader.Finger("print:ann");
        w.ProcessFingerImage();
        EXPECT_EQ(w.TakeIdentifiedLink(), m_ann);
    }
    // Each finger ends the running identification, so three fingers need three new starts, while
    // the number of loads stays as it was.
    EXPECT_EQ(m_reader.identifications, started + 3) << "listening again after each finger";
    EXPECT_EQ(m_reader.loads, loads);
    EXPECT_EQ(w.LogLines().count(QStringLiteral("The fingerprint of BOB - Bob does not load on this reader.")), 1);
    Enrolled(m_cat, "print:cat");
    // Cat's print is not yet among the reader's candidates; this finger serves to make the window
    // listen again, and on that occasion it notices the changed copy.
    m_reader.Finger("print:cat");
    w.ProcessFingerImage();
    EXPECT_EQ(m_reader.loads, loads + 3) << "the changed copy's candidates, once";
    // Ann, Bob and Cat make three: Bob's print stays in the list although it does not load, and it
    // is passed over when matching.
    EXPECT_EQ(m_reader.candidates->size(), 3u);
}

// A timer the test fires by hand.
class ManualTimer final : public RepeatingTimer {
public:
    // Keeps the interval for the test to check and replaces any earlier callback; no time passes
    // until Fire is called.
    void Start(int intervalMs, std::function<void()> timeout) override {
        interval = intervalMs;
        m_timeout = std::move(timeout);
    }
    // Dropping the callback makes a later Fire do nothing, which the test uses to see that the
    // window stopped its timer.
    void Stop() override { m_timeout = nullptr; }
    void Fire() {
        if (m_timeout) m_timeout();
    }
    int interval = 0;

private:
    std::function<void()> m_timeout;
};

// A print enrolled at another workstation reaches the copy of Per with its refresh: the timer restarts
// the running identification with it, so the employee's first finger matches. Nothing changed: no
// restart. While the reader enrols here it is left alone, and the enrolment's end takes up the change.
TEST_F(FingerprintWindowTest, TheTimerTakesUpPrintsEnrolledElsewhere) {
    Enrolled(m_ann, "print:ann");
    ManualTimer timer;
    // The window is built by hand here because the fixture's Window passes no candidate timer.
    m_window.reset();
    FingerprintPorts ports{*m_data, m_per, m_ui, Config()};
    ports.reader = &m_reader;
    ports.candidateTimer = &timer;
    m_window = std::make_unique<TfpFrm>(std::move(ports));
    TfpFrm& w = *m_window;
    EXPECT_EQ(timer.interval, kCandidateCheckMs);
    const int started = m_reader.identifications;

    timer.Fire();
    EXPECT_EQ(m_reader.identifications, started) << "nothing changed";
    // The title changes the copy of Per but no print, so the window has to compare the candidates
    // themselves and not merely notice that the copy changed.
    SetEmployee(m_cat, {{Per::Title, QStringLiteral("Chef")}});
    timer.Fire();
    EXPECT_EQ(m_reader.identifications, started) << "a change that leaves the candidates as they were";

    Enrolled(m_bob, "print:bob");  // as the refresh brings it
    EXPECT_EQ(m_reader.candidates->size(), 1u) << "nobody told the window yet";
    timer.Fire();
    EXPECT_EQ(m_reader.identifications, started + 1);
    m_reader.Finger("print:bob");
    w.ProcessFingerImage();
    EXPECT_EQ(w.TakeIdentifiedLink(), m_bob);

    // Enrolling takes the reader away from identification, so it holds no candidates until the
    // mode changes back. Cat's print, written meanwhile, is then picked up together with Ann's and
    // Bob's.
    w.SetMode(FingerMode::Enroll);
    const int enrolments = m_reader.enrolments;
    Enrolled(m_cat, "print:cat");
    timer.Fire();
    EXPECT_EQ(m_reader.enrolments, enrolments) << "the enrolment here goes on";
    EXPECT_FALSE(m_reader.candidates.has_value());
    w.SetMode(FingerMode::Verify);
    ASSERT_TRUE(m_reader.candidates.has_value());
    EXPECT_EQ(m_reader.candidates->size(), 3u);

    // The timer is local to this test, so the window that points to it must go before the test
    // returns; TearDown would come too late.
    m_window.reset();
    timer.Fire();  // stopped with the window: nothing to call
}

// While the configured reader holds no print of the administrator's, start-up reminds of it and goes on
// with the command line and the workstation's employee: a print too short for the old reader's measure
// is enrolled when this reader loads it, and the reminder never logs anybody in without a password.
TEST_F(FingerprintWindowTest, StartUpRemindsOfTheAdministratorsPrintAndLogsInAsWithoutOne) {
    const QString admin = AddEmployee(QStringLiteral("ADMIN"), QStringLiteral("Administrator"));
    const QString enroll = QString::fromLatin1(kEnrollAdminFingerprint);
    struct Case {
        const char* label;
        int family;
        QByteArray fpt;
        QByteArray fptDp;
        bool readerStarted;
        std::optional<QString> loginId;
        QString link;
        QStringList messages;
    };
    // In the second case this print sits in FPT while family 2 reads FptDP, so the reminder comes
    // although the reader could load it.
    const QByteArray loads = "print:admin";  // far under 100 bytes, as a real reader's print may be
    const QByteArray foreign(300, 'g');       // long, but no print of this reader
    const Case cases[] = {
        {"a short print this reader loads", 1, loads, {}, true, std::nullopt, m_cat, {}},
        {"the other family's field", 2, loads, {}, true, std::nullopt, m_cat, {enroll}},
        {"a long print it does not load", 2, {}, foreign, true, std::nullopt, m_cat, {enroll}},
        {"no print and the L parameter", 1, {}, {}, true, QStringLiteral("bob"), m_bob, {enroll}},
        {"a reader that did not start cannot tell", 1, foreign, {}, false, std::nullopt, m_cat, {}},
        {"no reader configured", 0, {}, {}, true, std::nullopt, m_cat, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StartupLoginInputs in;
        in.fingerprintReader = c.family;
        in.workstationLoginLink = m_cat;
        in.commandLineId = c.loginId;
        // A null reader stands for one that did not start. It cannot judge a print, so even the
        // foreign one brings no reminder.
        const FingerprintReader* reader = c.readerStarted ? &m_reader : nullptr;
        in.enrolled = [reader](const QByteArray& print) { return IsEnrolledOn(reader, print); };
        const AdministratorCheck check{admin, false, c.fpt, c.fptDp};
        const StartupLogin got = ChooseStartupLogin(*m_data, check, in, PasswordSettings{});
        EXPECT_EQ(got.link, c.link);
        EXPECT_EQ(got.messages, c.messages);
    }
}

}  // namespace
}  // namespace horvik::test
