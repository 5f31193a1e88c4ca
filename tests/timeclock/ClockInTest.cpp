#include "core/LogCodes.h"
#include "timeclock/ClockIn.h"
#include "timeclock/DrugTest.h"
#include "timeclock/PunchFixture.h"

#include <QFile>

namespace horvik::test {
namespace {

class ClockInTest : public PunchFixture {
protected:
    void SetUp() override {
        PunchFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
        m_bob = AddEmployee(QStringLiteral("BOB"), QStringLiteral("Bob"));
        m_job = AddAccount(QStringLiteral("J1"), 0);
        m_job2 = AddAccount(QStringLiteral("J2"), 0);
        m_phase = AddAccount(QStringLiteral("P1"), 1);
        m_phase2 = AddAccount(QStringLiteral("P2"), 1);
        m_dept = AddDept(QStringLiteral("SHOP"));
        SetEmployee(m_ann, {{Per::DefaultJob, m_job}, {Per::DefaultPhase, m_phase}, {Per::Dept, m_dept}});
    }

    void MakeScript(const QString& action) {
        QFile f(m_programFolder.File(EventScripts::ScriptName(action)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }

    QString m_ann, m_bob, m_job, m_job2, m_phase, m_phase2, m_dept;
};

TEST_F(ClockInTest, WithoutAskSettingsTheRowCarriesTheEmployeesDefaults) {
    MakeScript(QStringLiteral("clockin"));
    Config().Set(Loc::DoClockinAlert, true);
    Config().Set(Loc::ClockinAlert, QStringLiteral("/prog/alarm_5.wav"));
    const PunchOutcome outcome = ClockInAt(Dec(16, 8, 3, 27), m_ann);

    ASSERT_EQ(outcome.result, PunchResult::Stored);
    EXPECT_TRUE(m_ui.DialogsShown().empty());
    const std::vector<Record> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    const Record& row = rows.front();
    EXPECT_EQ(row.Text(In::Emp), m_ann);
    EXPECT_EQ(row.Text(In::Job), m_job);
    EXPECT_EQ(row.Text(In::Phase), m_phase);
    EXPECT_EQ(row.Text(In::Dept), m_dept);
    EXPECT_EQ(row.Int(In::InHT), 0);
    EXPECT_EQ(row.Date(In::InDate), Dec(16, 8, 3));  // Short hours: the seconds go
    EXPECT_EQ(row.Date(In::RealIn), Dec(16, 8, 3, 27));
    EXPECT_EQ(row.Text(In::AddWS), QStringLiteral("WS1"));
    EXPECT_TRUE(row.Text(In::Notes).isEmpty());

    ASSERT_EQ(m_ui.Messages().size(), 1u);
    const MessageRequest& status = m_ui.Messages().front();
    EXPECT_EQ(status.text, QStringLiteral("ANN - Ann CLOCKED IN at 08:03:00"));
    EXPECT_EQ(status.kind, MessageKind::Information);
    EXPECT_EQ(status.seconds, 30);
    EXPECT_FALSE(status.wait);
    EXPECT_EQ(m_sound.played, std::vector<QString>{QStringLiteral("/prog/alarm_5.wav")});
    ASSERT_EQ(m_launcher.starts.size(), 1u);
    EXPECT_EQ(m_launcher.starts[0].program, m_programFolder.File(QStringLiteral("clockin.sh")));
    EXPECT_EQ(m_launcher.starts[0].arguments,
              (QStringList{QStringLiteral("0-1"), QStringLiteral("0-1"), QStringLiteral("0-3")}));
}

TEST_F(ClockInTest, ClosingWindowRefusesWithItsMessageAndStoresNothing) {
    struct Case {
        const char* label;
        bool employeeWindow;  // the employee overrides the location's window
        bool use;
        DateTime start, end;
        DateTime punch;
        int roundUpGrid;  // clock-in rounding up on this grid, 0 none
        bool refused;
    };
    const Case cases[] = {
        {"wrapping 23:30", false, true, TimeOfDay(22, 0), TimeOfDay(5, 0), Dec(16, 23, 30), 0, true},
        {"wrapping 04:59", false, true, TimeOfDay(22, 0), TimeOfDay(5, 0), Dec(16, 4, 59), 0, true},
        {"wrapping end itself", false, true, TimeOfDay(22, 0), TimeOfDay(5, 0), Dec(16, 5, 0), 0, true},
        {"wrapping 05:01", false, true, TimeOfDay(22, 0), TimeOfDay(5, 0), Dec(16, 5, 1), 0, false},
        {"noon start", false, true, TimeOfDay(12, 0), TimeOfDay(13, 0), Dec(16, 12, 0), 0, true},
        {"noon end", false, true, TimeOfDay(12, 0), TimeOfDay(13, 0), Dec(16, 13, 0), 0, true},
        {"noon after", false, true, TimeOfDay(12, 0), TimeOfDay(13, 0), Dec(16, 13, 1), 0, false},
        {"rounded into the window", false, true, TimeOfDay(22, 0), TimeOfDay(5, 0), Dec(16, 21, 58), 300, true},
        {"window switched off", false, false, TimeOfDay(22, 0), TimeOfDay(5, 0), Dec(16, 23, 30), 0, false},
        {"employee's own window", true, true, TimeOfDay(7, 0), TimeOfDay(8, 0), Dec(16, 7, 30), 0, true},
        {"employee's window off overrides", true, false, TimeOfDay(22, 0), TimeOfDay(5, 0), Dec(16, 23, 30), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const Record& r : Rows()) {
            m_data->In().SetCurrent(r);
            m_data->In().DeleteLogged();
        }
        m_ui.Clear();
        m_launcher.starts.clear();
        MakeScript(QStringLiteral("clockin"));
        Config().Set(Loc::UseAutoOut, c.employeeWindow ? true : c.use);
        Config().Set(Loc::AutoOut, c.employeeWindow ? TimeOfDay(22, 0) : c.start);
        Config().Set(Loc::AutoOut2, c.employeeWindow ? TimeOfDay(5, 0) : c.end);
        Config().Set(Loc::UseRounding, c.roundUpGrid > 0);
        Config().Set(Loc::RoundTime, c.roundUpGrid);
        Config().Set(Loc::CfgRoundMethod, static_cast<int>(RoundMethod::Up));
        SetEmployee(m_ann, {{Per::ORAutoOut, c.employeeWindow},
                            {Per::UseAutoOut, c.use},
                            {Per::AutoOut, c.start},
                            {Per::AutoOut2, c.end}});

        const PunchOutcome outcome = ClockInAt(c.punch, m_ann);
        if (c.refused) {
            EXPECT_EQ(outcome.result, PunchResult::Refused);
            EXPECT_TRUE(Rows().empty());
            EXPECT_TRUE(m_launcher.starts.empty());
            const QString expected = QStringLiteral("You are not allowed to clock in between ") +
                                     m_db->Formats().LongTime(c.start) + QStringLiteral(" and ") +
                                     m_db->Formats().LongTime(c.end);
            EXPECT_EQ(Errors(), std::vector<QString>{expected});
        } else {
            EXPECT_EQ(outcome.result, PunchResult::Stored);
            EXPECT_EQ(Rows().size(), 1u);
            EXPECT_TRUE(Errors().empty());
        }
    }
}

TEST_F(ClockInTest, EnforcedScheduleCountsAnEarlyPunchFromTheScheduledStart) {
    struct Case {
        const char* label;
        bool force;
        DateTime punch;
        DateTime in;
    };
    const Case cases[] = {
        {"early", true, Dec(16, 7, 40), Dec(16, 8, 0)},
        {"late", true, Dec(16, 8, 10), Dec(16, 8, 10)},
        {"not enforced", false, Dec(16, 7, 40), Dec(16, 7, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetEmployee(m_bob, {{Per::Force, c.force}, {Per::ClockInBy, TimeOfDay(8, 0)}});
        ASSERT_EQ(ClockInAt(c.punch, m_bob).result, PunchResult::Stored);
        const std::optional<Record> row = RowOf(m_bob);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Date(In::InDate), c.in);
        EXPECT_EQ(row->Date(In::RealIn), c.punch);
        m_data->In().SetCurrent(*row);
        m_data->In().DeleteLogged();
    }
}

TEST_F(ClockInTest, DialogShowsTheAskedPanelsInOrderWithTheirStartValues) {
    Config().Set(Loc::BoClkInJob, true);
    Config().Set(Loc::BoClkInNotes, true);
    Config().Set(Loc::TeleEnabled, true);
    Config().Set(Loc::BlankDept, true);
    std::vector<PunchPanel> panels;
    QString heading;
    QString job;
    QString department;
    PunchField focus = PunchField::None;
    AnswerDialog([&](PunchDialogModel& d) {
        panels = d.VisiblePanels();
        heading = d.Heading();
        job = d.Job();
        department = d.Department();
        focus = d.Focus();
        d.SetItem(QStringLiteral("abcdefghijklmnopqrst"));
        d.SetNewNotes(QStringLiteral("front door"));
    });
    ASSERT_EQ(ClockInAt(Dec(16, 8, 0), m_ann).result, PunchResult::Stored);

    EXPECT_EQ(m_ui.DialogsShown(), std::vector<QString>{QStringLiteral("Clock In")});
    EXPECT_EQ(panels, (std::vector<PunchPanel>{PunchPanel::Job, PunchPanel::Item, PunchPanel::Notes}));
    EXPECT_EQ(heading, QStringLiteral("ANN - Ann clocking in"));
    EXPECT_EQ(job, m_job);
    EXPECT_TRUE(department.isEmpty());
    EXPECT_EQ(focus, PunchField::Job);
    const std::optional<Record> row = RowOf(m_ann);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Text(In::AddWS), QStringLiteral("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(row->Text(In::Notes), QStringLiteral("front door"));
    // The hidden boxes keep their start values: the blank department and the default phase.
    EXPECT_TRUE(row->Text(In::Dept).isEmpty());
    EXPECT_EQ(row->Text(In::Phase), m_phase);
}

TEST_F(ClockInTest, CancelledDialogStoresNothing) {
    Config().Set(Loc::BoClkInJob, true);
    m_ui.QueueDialog([](DialogModel&) { return false; });
    EXPECT_EQ(ClockInAt(Dec(16, 8, 0), m_ann).result, PunchResult::Cancelled);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ClockInTest, BadEntriesAreRefusedWithTheirMessageAndNothingIsWritten) {
    const QString estimateOpen = AddAccount(QStringLiteral("J3"), 0);
    m_data->Acct().LocateForEdit(Value(estimateOpen));
    Record j3 = *m_data->Acct().Current();
    j3.Set(Acct::EstNotComplete, true);
    (void)m_data->Acct().UpdateImage(j3);
    const QString inactive = AddAccount(QStringLiteral("J4"), 0, false);
    Record est = m_data->Est().NewImage();
    est.Set(Est::Job, m_job);
    est.Set(Est::Phase, m_phase);
    m_data->Est().InsertImage(est);
    AddRow(m_bob, Dec(16, 7, 0), HoursType::Regular, m_job2);

    enum Flags { Job = 1, Phase = 2, Item = 4, Dept = 8, Lockout = 16, LockPhases = 32 };
    struct Case {
        const char* label;
        int flags;
        QString job, phase, dept, item;
        const char* message;  // nullptr: refused without a message
        PunchField focus;
    };
    const Case cases[] = {
        {"unknown job", Job, QStringLiteral("NOSUCH"), {}, {}, {}, kJobRequired, PunchField::Job},
        {"empty job", Job, QString(), {}, {}, {}, kJobRequired, PunchField::Job},
        {"inactive job", Job, inactive, {}, {}, {}, kJobRequired, PunchField::Job},
        {"job locked by another row", Job | Lockout, m_job2, {}, {}, {}, kJobRequired, PunchField::Job},
        {"estimate not complete", Job, estimateOpen, {}, {}, {}, kEstimateNotComplete, PunchField::Job},
        {"a job is not a phase", Phase, m_job, m_job, {}, {}, kPhaseRequired, PunchField::Phase},
        {"phase not enabled for the job",
         Job | Phase | LockPhases,
         m_job,
         m_phase2,
         {},
         {},
         kPhaseRequired,
         PunchField::Phase},
        {"restricted phases without a job", Phase | LockPhases, QString(), m_phase, {}, {}, nullptr, PunchField::Job},
        {"empty item", Item, {}, {}, {}, QString(), kItemRequired, PunchField::Item},
        {"unknown department", Dept, {}, {}, QStringLiteral("NOSUCH"), {}, kDepartmentRequired, PunchField::Department},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_ui.Clear();
        Config().Set(Loc::BoClkInJob, (c.flags & Job) != 0);
        Config().Set(Loc::BoClkInPhase, (c.flags & Phase) != 0);
        Config().Set(Loc::TeleEnabled, (c.flags & Item) != 0);
        Config().Set(Loc::BoClkInDept, (c.flags & Dept) != 0);
        Config().Set(Loc::LockoutJob, (c.flags & Lockout) != 0);
        Config().Set(Loc::LockPhases, (c.flags & LockPhases) != 0);
        PunchField focus = PunchField::None;
        m_ui.QueueDialog([&](DialogModel& d) {
            auto& m = dynamic_cast<PunchDialogModel&>(d);
            m.SetJob(c.job);
            m.SetPhase(c.phase);
            m.SetDepartment(c.dept);
            m.SetItem(c.item);
            const bool ok = m.TryAccept();
            focus = m.Focus();
            return ok;
        });
        EXPECT_NE(ClockInAt(Dec(16, 8, 0), m_ann).result, PunchResult::Stored);
        EXPECT_FALSE(RowOf(m_ann));
        EXPECT_EQ(Errors(),
                  c.message != nullptr ? std::vector<QString>{QString::fromLatin1(c.message)} : std::vector<QString>{});
        EXPECT_EQ(focus, c.focus);
    }
    EXPECT_EQ(Rows().size(), 1u);  // Bob's only
    EXPECT_TRUE(TimeRecords().empty());
}

TEST_F(ClockInTest, TypedCodesAreFoundByIdOrNamedInTheRefusal) {
    Config().Set(Loc::BoClkInJob, true);
    Config().Set(Loc::BoClkInPhase, true);
    Config().Set(Loc::BoClkInDept, true);
    struct Case {
        const char* label;
        const char *job, *phase, *dept;
        QString message;  // empty: stored
        PunchField focus;
    };
    const Case cases[] = {
        {"unknown job", "NOSUCH", "P1", "SHOP", QStringLiteral("No job has the ID \"NOSUCH\"."), PunchField::Job},
        {"a phase is no job", "P1", "P1", "SHOP", QStringLiteral("No job has the ID \"P1\"."), PunchField::Job},
        {"unknown phase", "J1", "P9", "SHOP", QStringLiteral("No phase has the ID \"P9\"."), PunchField::Phase},
        {"unknown department", "J1", "P1", "YARD", QStringLiteral("No department has the ID \"YARD\"."),
         PunchField::Department},
        {"codes in another case", "j1", "p1", "shop", QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_ui.Clear();
        PunchField focus = PunchField::None;
        m_ui.QueueDialog([&](DialogModel& d) {
            auto& m = dynamic_cast<PunchDialogModel&>(d);
            m.SetJobById(QString::fromLatin1(c.job));
            m.SetPhaseById(QString::fromLatin1(c.phase));
            m.SetDepartmentById(QString::fromLatin1(c.dept));
            const bool ok = m.TryAccept();
            focus = m.Focus();
            return ok;
        });
        const PunchOutcome outcome = ClockInAt(Dec(16, 8, 0), m_bob);
        EXPECT_EQ(Errors(), c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message});
        EXPECT_EQ(outcome.result == PunchResult::Stored, c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(focus, c.focus);
        }
    }
    const std::optional<Record> row = RowOf(m_bob);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Text(In::Job), m_job);
    EXPECT_EQ(row->Text(In::Phase), m_phase);
    EXPECT_EQ(row->Text(In::Dept), m_dept);
}

TEST_F(ClockInTest, ChoiceListsFollowTheLockRules) {
    Record est = m_data->Est().NewImage();
    est.Set(Est::Job, m_job);
    est.Set(Est::Phase, m_phase2);
    m_data->Est().InsertImage(est);
    AddRow(m_bob, Dec(16, 7, 0), HoursType::Regular, m_job2);
    auto links = [](const std::vector<Record>& records) {
        QStringList out;
        for (const Record& r : records) out << r.Text(Acct::Link);
        return out;
    };
    struct Case {
        const char* label;
        bool lockout, lockPhases;
        QString job;
        QStringList jobs, phases;
    };
    const Case cases[] = {
        {"open", false, false, m_job, {m_job, m_job2}, {m_phase, m_phase2}},
        {"jobs locked", true, false, m_job, {m_job}, {m_phase, m_phase2}},
        {"phases of the estimate", false, true, m_job, {m_job, m_job2}, {m_phase2}},
        {"restricted without a job", false, true, QString(), {m_job, m_job2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Config().Set(Loc::LockoutJob, c.lockout);
        Config().Set(Loc::LockPhases, c.lockPhases);
        const Record ann = Employee(m_ann);
        PunchDialogModel d(Context(), PunchAction::ClockIn, ann, std::nullopt, Dec(16, 8, 0));
        d.SetJob(c.job);
        EXPECT_EQ(links(d.JobChoices()), c.jobs);
        EXPECT_EQ(links(d.PhaseChoices()), c.phases);
    }
}

TEST_F(ClockInTest, AlwaysInEmployeeClocksInWithoutBeingAsked) {
    Context().alwaysIn = m_bob;
    ASSERT_EQ(ClockInAt(Dec(16, 8, 0), QString()).result, PunchResult::Stored);
    EXPECT_TRUE(m_purposes.empty());
    EXPECT_TRUE(RowOf(m_bob));

    // Once he is clocked in, the next clock-in asks who it is.
    EXPECT_EQ(ClockInAt(Dec(16, 8, 5), m_ann).result, PunchResult::Stored);
    EXPECT_EQ(m_purposes, std::vector<IdentifyPurpose>{IdentifyPurpose::ClockIn});
    EXPECT_TRUE(RowOf(m_ann));
}

TEST_F(ClockInTest, AStoredRowIsNeverDoubled) {
    ASSERT_EQ(ClockInAt(Dec(16, 8, 0), m_ann).result, PunchResult::Stored);
    m_ui.Clear();
    // A caller that bypasses the identification (a scan, another workstation's stale list).
    Record row = m_data->In().NewImage();
    row.Set(In::Emp, m_ann);
    row.Set(In::InDate, Dec(16, 8, 1));
    row.Set(In::RealIn, Dec(16, 8, 1));
    EXPECT_EQ(StoreClockIn(Context(), row, QString()).result, PunchResult::Refused);
    EXPECT_EQ(Errors(), std::vector<QString>{QStringLiteral("ANN - Ann is already clocked in.")});
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows().front().Date(In::InDate), Dec(16, 8, 0));
}

TEST_F(ClockInTest, UnknownEmployeeStoresNothingSilently) {
    Record row = m_data->In().NewImage();
    row.Set(In::Emp, QStringLiteral("0000000000FF"));
    row.Set(In::InDate, Dec(16, 8, 0));
    EXPECT_EQ(StoreClockIn(Context(), row, QString()).result, PunchResult::Cancelled);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(ClockInTest, UnreadMailTurnsTheStatusIntoAQuestion) {
    Record mail = m_data->Mail().NewImage();
    mail.Set(Mail::To, m_ann);
    mail.Set(Mail::Subject, QStringLiteral("hi"));
    m_data->Mail().InsertImage(mail);
    int opened = 0;
    Context().Ports().openMail = [&opened](const QString&) { ++opened; };
    m_ui.QueueAnswer(true);
    ASSERT_EQ(ClockInAt(Dec(16, 8, 0), m_ann).result, PunchResult::Stored);
    EXPECT_TRUE(m_ui.Messages().empty());
    ASSERT_EQ(m_ui.Questions().size(), 1u);
    EXPECT_EQ(m_ui.Questions()[0].text,
              QStringLiteral("ANN - Ann CLOCKED IN at 08:00:00\r\rYou have 1 new Email messages.  Read now ?"));
    EXPECT_TRUE(m_ui.Questions()[0].defaultYes);
    EXPECT_EQ(opened, 1);
}

TEST_F(ClockInTest, DrugTestDrawNotifiesLogsAndMails) {
    const QString admin = AddEmployee(QStringLiteral("BOSS"));
    const std::optional<Record> adminProfile = m_data->Sp().First(Query().Equals(SP::ID, QStringLiteral("ADMIN")));
    QString adminLink;
    if (adminProfile) {
        adminLink = adminProfile->Text(SP::Link);
    } else {
        Record p = m_data->Sp().NewImage();
        p.Set(SP::ID, QStringLiteral("ADMIN"));
        m_data->Sp().InsertImage(p);
        adminLink = p.Text(SP::Link);
    }
    SetEmployee(admin, {{Per::Sec, adminLink}});
    Config().Set(Loc::TestIn, true);
    Config().Set(Loc::TestNotify, m_bob);
    struct Case {
        const char* label;
        int low, high, draw;
        const char* message;
        bool notified;
    };
    const Case cases[] = {
        {"drawn", 0, 99, 57, "Please see the office.", true},
        {"bounds included", 57, 57, 57, "Please see the office.", true},
        {"outside the range", 0, 9, 10, "Please see the office.", false},
        {"low above high", 50, 10, 30, "Please see the office.", false},
        {"no message", 0, 99, 5, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const Record& r : Rows()) {
            m_data->In().SetCurrent(r);
            m_data->In().DeleteLogged();
        }
        auto drugTestLogs = [this] {
            return m_data->Log()
                .Select(Query()
                            .Equals(LogTable::Code, static_cast<int>(LogCode::DrugTestClockIn))
                            .Equals(LogTable::Key, m_ann))
                .size();
        };
        const std::size_t logsBefore = drugTestLogs();
        const std::int64_t mailsBefore = m_data->Mail().RecordCount();
        m_ui.Clear();
        Config().Set(Loc::TestLow, c.low);
        Config().Set(Loc::TestHigh, c.high);
        Config().Set(Loc::TestMsg, QString::fromLatin1(c.message));
        m_draw = c.draw;
        ASSERT_EQ(ClockInAt(Dec(16, 8, 0), m_ann).result, PunchResult::Stored);
        const QString text = QStringLiteral("Drug test notification for: Ann\r\n\r\n") + QString::fromLatin1(c.message);
        bool shown = false;
        for (const MessageRequest& m : m_ui.Messages()) {
            if (m.text == text) {
                shown = true;
                EXPECT_EQ(m.seconds, 120);
                EXPECT_TRUE(m.wait);
            }
        }
        EXPECT_EQ(shown, c.notified);
        EXPECT_EQ(drugTestLogs() - logsBefore, c.notified ? 1u : 0u);
        EXPECT_EQ(m_data->Mail().RecordCount() - mailsBefore, c.notified ? 1 : 0);
        if (c.notified) {
            std::optional<Record> mail = m_data->Mail().First(Query().OrderBy(Mail::Link, true));
            ASSERT_TRUE(mail);
            EXPECT_EQ(mail->Text(Mail::To), m_bob);
            EXPECT_EQ(mail->Text(Mail::From), admin);
            EXPECT_EQ(mail->Text(Mail::Subject), QStringLiteral("Drug test notification"));
            EXPECT_TRUE(mail->Bool(Mail::Private));
            EXPECT_FALSE(mail->Bool(Mail::Anonymous));
            EXPECT_EQ(mail->Int(Mail::Priority), 0);
            EXPECT_EQ(mail->Text(Mail::Msg), text);
        }
    }
    EXPECT_EQ(m_data->Log().Select(Query().Equals(LogTable::Code, static_cast<int>(LogCode::DrugTestClockIn))).size(),
              2u);
}

TEST_F(ClockInTest, DrugTestFirstLineIsCutAt88Characters) {
    const QString name(100, QLatin1Char('N'));
    const QString text = DrugTestText(name, QStringLiteral("msg"));
    EXPECT_EQ(text.indexOf(QStringLiteral("\r\n")), 88);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\nmsg")));
}

}  // namespace
}  // namespace horvik::test
