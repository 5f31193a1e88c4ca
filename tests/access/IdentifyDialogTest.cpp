/*
 * Drives the model behind the employee and password dialog, and the plain password prompt, without
 * showing a window. A test builds a model for one purpose, chooses an employee, sets the typed
 * password and asks for the outcome. Validate returns the messages, an empty list meaning that OK
 * would pass, while TryAccept also shows the refusal and logs a wrong password. Location flags,
 * workstation settings and the logged-in user are put in place before the model is built, since
 * they decide whether a password or a finger is asked for.
 */
#include "access/AccessFixture.h"
#include "access/IdentifyDialog.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"

namespace horvik::test {
namespace {

class IdentifyDialogTest : public AccessFixture {
protected:
    // The base SetUp must run first, because the employees are stored in the database it prepares.
    // The four cover the cases that matter here: with a password, without one, inactive, and with
    // the ADMIN profile.
    void SetUp() override {
        AccessFixture::SetUp();
        // Stored as a hash, so accepting it does not trigger an upgrade of the stored form. A
        // plain text would be rewritten at log-in and add a log entry, which would upset the
        // counts in the logging test.
        m_smith = AddEmployee(QStringLiteral("SMITH"), HashPassword(QStringLiteral("pw1")));
        m_nopass = AddEmployee(QStringLiteral("NOPASS"));
        // The last argument makes the employee inactive. The password is real, so a refusal cannot
        // be blamed on it.
        m_gone =
            AddEmployee(QStringLiteral("GONE"), HashPassword(QStringLiteral("pw2")), QStringLiteral("DEFAULT"), false);
        m_boss = AddEmployee(QStringLiteral("BOSS"), HashPassword(QStringLiteral("bosspw")), QStringLiteral("ADMIN"));
        // Set before any model is made, since Model passes m_passwords on each time.
        m_passwords.masterPasswordHash = HashPassword(QStringLiteral("Master1"));
    }

    // Builds a new model on every call from the user, location and passwords as they are now.
    // Tests that change a flag call it again instead of reusing an old model.
    IdentifyDialogModel Model(IdentifyPurpose purpose, const QString& preselect = QString(),
                              const PunchFilter& filter = {}) {
        return IdentifyDialogModel(*m_user, m_location->Configuration(), m_passwords, purpose, preselect, filter);
    }

    QString m_smith;
    QString m_nopass;
    QString m_gone;
    QString m_boss;
};

TEST_F(IdentifyDialogTest, OkIsRefusedWithTheDialogsMessages) {
    const QString invalid = QString::fromLatin1(kInvalidPassword);
    const QString demo = QString::fromLatin1(kDemoPasswordNote);
    struct Case {
        const char* label;
        const char* id;
        const char* typed;
        bool sample;
        QStringList messages;
    };
    // The employee is checked before the password, so an unknown ID gives one message and the
    // password is not mentioned. Both the ID and the password ignore case: "smith" with "PW1"
    // passes. The typed "pw2" is right for GONE, which shows that one employee's password does not
    // open another. The demo note is added after the refusal and does not replace it.
    const Case cases[] = {
        {"nobody chosen", "", "pw1", false, {QString::fromLatin1(kEnterEmployeeId)}},
        {"an unknown ID", "NOSUCH", "pw1", false, {QStringLiteral("No employee has the ID \"NOSUCH\".")}},
        {"inactive employees are not offered for Log In",
         "GONE",
         "pw2",
         false,
         {QStringLiteral("No employee has the ID \"GONE\".")}},
        {"nothing typed", "SMITH", "", false, {QString::fromLatin1(kEnterPassword)}},
        {"a wrong password", "SMITH", "pw2", false, {invalid}},
        {"the right password in another case", "smith", "PW1", false, {}},
        {"an employee without a password cannot pass", "NOPASS", "x", false, {invalid}},
        {"the demo note follows on the sample database", "SMITH", "pw2", true, {invalid, demo}},
        {"the master password opens an ADMIN employee", "BOSS", "master1", false, {}},
        {"the master password opens nobody else", "SMITH", "Master1", false, {invalid}},
        {"an ADMIN employee with a wrong password", "BOSS", "pw1", false, {invalid}},
    };
    for (const Case& c : cases) {
        // A new copy per case, so the sample flag of one case does not carry over to the next.
        AccessWorkstation ws = m_workstation;
        ws.sampleDatabase = c.sample;
        m_user->SetWorkstation(ws);
        IdentifyDialogModel model = Model(IdentifyPurpose::LogIn);
        // The result is not checked here because some cases choose nobody on purpose; Validate
        // then gives the reason.
        model.SelectById(QString::fromLatin1(c.id));
        model.SetPassword(QString::fromLatin1(c.typed));
        EXPECT_EQ(model.Validate(), c.messages) << c.label;
    }
}

TEST_F(IdentifyDialogTest, ATypedIdThePunchDoesNotOfferIsRefusedWithTheReason) {
    using R = PunchRefusal;
    struct Case {
        const char* label;
        IdentifyPurpose purpose;
        // Applies to SMITH alone; the filter below reports None for everybody else.
        R refusal;  // what the engine says of SMITH
        const char* typed;
        QString message;
    };
    // A refusal for a punch state gives the employee's name from the record, so "smith" yields
    // "Name of SMITH". An unknown ID is repeated as typed, as with "Nosuch". NotListed is given
    // the same words as an unknown ID. In the Log In case the filter has nothing against GONE, who
    // is refused for being inactive.
    const Case cases[] = {
        {"clocked in already", IdentifyPurpose::ClockIn, R::AlreadyClockedIn, "smith",
         QStringLiteral("Name of SMITH is already clocked in.")},
        {"not clocked in", IdentifyPurpose::ClockOut, R::NotClockedIn, "SMITH",
         QStringLiteral("Name of SMITH is not clocked in.")},
        {"away", IdentifyPurpose::PauseTime, R::Paused, "SMITH", QStringLiteral("Name of SMITH is paused.")},
        {"working", IdentifyPurpose::ResumeTime, R::NotPaused, "SMITH", QStringLiteral("Name of SMITH is not paused.")},
        // An employee the list hides (another department, inactive) is not named.
        {"hidden", IdentifyPurpose::ClockIn, R::NotListed, "SMITH",
         QStringLiteral("No employee has the ID \"SMITH\".")},
        {"unknown", IdentifyPurpose::ClockIn, R::AlreadyClockedIn, "Nosuch",
         QStringLiteral("No employee has the ID \"Nosuch\".")},
        {"nothing typed", IdentifyPurpose::ClockIn, R::AlreadyClockedIn, "", QString::fromLatin1(kEnterEmployeeId)},
        // Log In asks only whether the employee is active.
        {"log in ignores the punch state", IdentifyPurpose::LogIn, R::AlreadyClockedIn, "GONE",
         QStringLiteral("No employee has the ID \"GONE\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // This form of the filter returns a reason instead of yes or no, and the model builds its
        // message from that reason.
        const PunchFilter filter(PunchFilter::Reason([&c](IdentifyPurpose, const Record& e) {
            return e.Text(Per::ID) == QStringLiteral("SMITH") ? c.refusal : PunchRefusal::None;
        }));
        IdentifyDialogModel model = Model(c.purpose, QString(), filter);
        // False although SMITH exists and is active: an employee the purpose does not offer cannot
        // be chosen by typing either.
        EXPECT_FALSE(model.SelectById(QString::fromLatin1(c.typed)));
        EXPECT_EQ(model.Validate(), QStringList{c.message});
        // Messages pile up over the cases, so they are cleared to let the count below mean this
        // case alone.
        m_interaction.Clear();
        EXPECT_FALSE(model.TryAccept(m_interaction));
        ASSERT_EQ(m_interaction.Messages().size(), 1u);
        EXPECT_EQ(m_interaction.Messages()[0].text, c.message);
    }
    // Choosing from the list afterwards forgets what was typed.
    IdentifyDialogModel model = Model(IdentifyPurpose::LogIn);
    EXPECT_FALSE(model.SelectById(QStringLiteral("NOSUCH")));
    // Without forgetting the typed ID, Validate would still complain about NOSUCH although SMITH
    // is now chosen.
    ASSERT_TRUE(model.Select(m_smith));
    model.SetPassword(QStringLiteral("pw1"));
    EXPECT_TRUE(model.Validate().isEmpty());
}

TEST_F(IdentifyDialogTest, AWrongPasswordIsLoggedUnderTheEmployeeWithoutTheTypedText) {
    // The Clock In case needs this switch; without a password box there would be no wrong password
    // to log.
    SetLocationFlag(Loc::BoClkInPwd, true);
    struct Case {
        const char* label;
        IdentifyPurpose purpose;
        const char* id;
        const char* typed;
        QString logged;  // the entry's text; empty: no entry
    };
    // An entry needs both a chosen employee and a typed password that fails, so an empty box and
    // an unknown ID leave none. The text takes the ID from the record, "SMITH" even for a typed
    // "smith", and ends with the caption of the purpose. The typed password does not appear in it.
    const Case cases[] = {
        {"a wrong password at log-in", IdentifyPurpose::LogIn, "SMITH", "Secret7",
         QStringLiteral("Invalid password for SMITH - Name of SMITH (Log In)")},
        {"a wrong password at a punch", IdentifyPurpose::ClockIn, "smith", "Secret7",
         QStringLiteral("Invalid password for SMITH - Name of SMITH (Clock In)")},
        {"a master password that opens no one", IdentifyPurpose::LogIn, "SMITH", "Master1",
         QStringLiteral("Invalid password for SMITH - Name of SMITH (Log In)")},
        {"the right password", IdentifyPurpose::LogIn, "SMITH", "pw1", QString()},
        {"nothing typed", IdentifyPurpose::LogIn, "SMITH", "", QString()},
        {"nobody chosen", IdentifyPurpose::LogIn, "NOSUCH", "Secret7", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The whole log is counted, not one kind of entry, so an unexpected entry of another kind
        // would fail the case as well.
        const std::int64_t before = m_data->Log().RecordCount();
        IdentifyDialogModel model = Model(c.purpose);
        (void)model.SelectById(QString::fromLatin1(c.id));
        model.SetPassword(QString::fromLatin1(c.typed));
        (void)model.TryAccept(m_interaction);
        const std::vector<Record> entries =
            m_data->Log().Select(Query().Equals(LogTable::Code, Value(std::int64_t{27})));
        if (c.logged.isEmpty()) {
            EXPECT_EQ(m_data->Log().RecordCount(), before);
            continue;
        }
        EXPECT_EQ(m_data->Log().RecordCount(), before + 1);
        // Must hold before back() is called, which is undefined on an empty vector.
        ASSERT_FALSE(entries.empty());
        const Record& entry = entries.back();
        EXPECT_EQ(entry.Text(LogTable::FileID), QStringLiteral("PER"));
        // The key is the employee's link, so the entry can be found under the employee even after
        // the ID changes.
        EXPECT_EQ(entry.Text(LogTable::Key), m_smith);
        EXPECT_EQ(entry.Text(LogTable::Data), c.logged);
    }
}

TEST_F(IdentifyDialogTest, RefusalsAreShownAsErrorsAndKeepTheDialogOpen) {
    IdentifyDialogModel model = Model(IdentifyPurpose::LogIn);
    ASSERT_TRUE(model.SelectById(QStringLiteral("SMITH")));
    model.SetPassword(QStringLiteral("wrong"));
    EXPECT_FALSE(model.TryAccept(m_interaction));
    ASSERT_EQ(m_interaction.Messages().size(), 1u);
    EXPECT_EQ(m_interaction.Messages()[0].text, QString::fromLatin1(kInvalidPassword));
    EXPECT_EQ(m_interaction.Messages()[0].kind, MessageKind::Error);
    // Only the password is replaced. The employee chosen before the refusal stays chosen, and the
    // second try passes with it.
    model.SetPassword(QStringLiteral("pw1"));
    EXPECT_TRUE(model.TryAccept(m_interaction));
    EXPECT_EQ(model.SelectedLink(), m_smith);
    // Still the one message from the refusal: an accepted try shows nothing.
    EXPECT_EQ(m_interaction.Messages().size(), 1u);
}

TEST_F(IdentifyDialogTest, EachPurposeHasItsCaptionAndItsLocationSwitch) {
    struct Case {
        IdentifyPurpose purpose;
        const char* caption;
        int flag;
    };
    // Clock In and Clock Out share a switch, and so do Pause Time and Resume Time. Switch Jobs and
    // Log In have one each.
    const Case cases[] = {
        {IdentifyPurpose::ClockIn, "Clock In", Loc::BoClkInPwd},
        {IdentifyPurpose::ClockOut, "Clock Out", Loc::BoClkInPwd},
        {IdentifyPurpose::SwitchJobs, "Switch Jobs", Loc::SwitchPwd},
        {IdentifyPurpose::PauseTime, "Pause Time", Loc::PausePwd},
        {IdentifyPurpose::ResumeTime, "Resume Time", Loc::PausePwd},
        {IdentifyPurpose::LogIn, "Log In", Loc::BoLoginPwd},
    };
    const int flags[] = {Loc::BoClkInPwd, Loc::SwitchPwd, Loc::PausePwd, Loc::BoLoginPwd};
    for (const Case& c : cases) {
        // Turns every switch on except the one under test. For Switch Jobs only SwitchPwd is off,
        // so a model that looked at any other switch would ask for a password and fail the next
        // check.
        for (int f : flags) SetLocationFlag(f, f != c.flag);
        EXPECT_EQ(Model(c.purpose).Caption(), QString::fromLatin1(c.caption));
        EXPECT_FALSE(Model(c.purpose).AsksPassword()) << c.caption;
        SetLocationFlag(c.flag, true);
        // A new model is built after the switch was turned on; with all of them on, the purpose
        // asks.
        EXPECT_TRUE(Model(c.purpose).AsksPassword()) << c.caption;
    }
}

TEST_F(IdentifyDialogTest, WithoutThePasswordBoxAnyChosenEmployeePasses) {
    // NOPASS is refused for any typed text while the box is shown. With the switch off the
    // password is not looked at and the same employee passes.
    SetLocationFlag(Loc::BoLoginPwd, false);
    IdentifyDialogModel model = Model(IdentifyPurpose::LogIn);
    ASSERT_TRUE(model.SelectById(QStringLiteral("NOPASS")));
    EXPECT_TRUE(model.Validate().isEmpty());
    // The headless door asks all the same.
    model.RequirePassword();
    // RequirePassword overrides the switch on a model that already has its employee, so the empty
    // password now counts as missing.
    EXPECT_EQ(model.Validate(), QStringList{QString::fromLatin1(kEnterPassword)});
}

TEST_F(IdentifyDialogTest, ManagerClockoutSkipsThePasswordExceptForLogIn) {
    // Turned on so that a missing password box can only be due to the manager's right.
    SetLocationFlag(Loc::BoClkInPwd, true);
    const QString manager =
        AddEmployee(QStringLiteral("MGR"), HashPassword(QStringLiteral("m")), QStringLiteral("MANAGER"));
    // The right is taken from the user who is logged in, not from the employee chosen in the
    // dialog, so the log-in has to come before the models.
    m_user->LogIn(manager);
    ASSERT_TRUE(m_user->IsGranted(QStringLiteral("MANAGERCLOCKOUT")));
    EXPECT_FALSE(Model(IdentifyPurpose::ClockIn).AsksPassword());
    EXPECT_FALSE(Model(IdentifyPurpose::ClockOut).AsksPassword());
    // Log In settles who the user is, so the right of the user before must not open it.
    EXPECT_TRUE(Model(IdentifyPurpose::LogIn).AsksPassword());

    // With a reader the finger identifies, unless MANAGERCLOCKOUT is granted.
    AccessWorkstation ws = m_workstation;
    ws.fingerprintReader = 2;
    m_user->SetWorkstation(ws);
    // The manager is still logged in here, and the right wins over the reader.
    EXPECT_FALSE(Model(IdentifyPurpose::ClockIn).UsesFingerprint());
    // Takes the right away. The same workstation now uses the finger, and the password is asked
    // for as well.
    m_user->LogOut();
    EXPECT_TRUE(Model(IdentifyPurpose::ClockIn).UsesFingerprint());
    EXPECT_TRUE(Model(IdentifyPurpose::ClockIn).AsksPassword());
}

TEST_F(IdentifyDialogTest, TheListFollowsThePurposeAndThePreselectionMustBeInIt) {
    // Keeps the order of the list, so the comparison below checks the sorting too: the employees
    // come out by ID and not in the order SetUp added them.
    auto ids = [](const IdentifyDialogModel& m) {
        QStringList out;
        for (const Record& e : m.Employees()) out << e.Text(Per::ID);
        return out;
    };
    EXPECT_EQ(ids(Model(IdentifyPurpose::LogIn)),
              (QStringList{QStringLiteral("BOSS"), QStringLiteral("NOPASS"), QStringLiteral("SMITH")}));
    // A filter of the yes or no kind. It admits only the inactive employee, which makes it easy to
    // see whether the filter or the active flag decided.
    const PunchFilter onlyGone = [](IdentifyPurpose, const Record& e) {
        return e.Text(Per::ID) == QStringLiteral("GONE");
    };
    // For a punch the filter decides alone, so an inactive employee can be offered.
    EXPECT_EQ(ids(Model(IdentifyPurpose::ClockIn, QString(), onlyGone)), QStringList{QStringLiteral("GONE")});
    // Log In passes over the filter and offers the three active employees.
    EXPECT_EQ(ids(Model(IdentifyPurpose::LogIn, QString(), onlyGone)).size(), 3);
    // Without the engine's filter, punches offer the active employees.
    EXPECT_EQ(ids(Model(IdentifyPurpose::PauseTime)).size(), 3);

    EXPECT_EQ(Model(IdentifyPurpose::LogIn, m_smith).SelectedLink(), m_smith);
    // A preselected employee who is not in the list is dropped, leaving nobody chosen instead of
    // somebody who could not be picked by hand.
    EXPECT_TRUE(Model(IdentifyPurpose::LogIn, m_gone).SelectedLink().isEmpty());
    EXPECT_EQ(Model(IdentifyPurpose::ClockIn, m_gone, onlyGone).SelectedLink(), m_gone);
}

TEST(PasswordDialog, AnExpectationRefusesWithInvalidPasswordUntilMet) {
    ReadyCounter ready;
    ScriptedInteraction interaction(ready);
    // Without an expectation the prompt accepts whatever is typed, even nothing; the caller judges
    // the text.
    PasswordDialogModel plain;
    EXPECT_EQ(plain.Prompt(), QStringLiteral("Enter your password"));
    EXPECT_EQ(PasswordDialogModel::Caption(), QStringLiteral("Password Entry"));
    EXPECT_FALSE(plain.Validate().has_value());

    PasswordDialogModel guarded(QStringLiteral("Supervisor password:"),
                                PasswordDialogModel::EqualTo(QStringLiteral("Boss")));
    EXPECT_EQ(guarded.Prompt(), QStringLiteral("Supervisor password:"));
    // The whole text must match but its case does not count: "Bos" is refused, "BOSS" and "boss"
    // pass for "Boss".
    const std::pair<const char*, bool> typings[] = {{"", false}, {"Bos", false}, {"BOSS", true}, {"boss", true}};
    for (const auto& [typed, accepted] : typings) {
        guarded.SetText(QString::fromLatin1(typed));
        // Validate returns a message only on refusal, so a value here means not accepted.
        EXPECT_EQ(guarded.Validate().has_value(), !accepted) << typed;
    }
    guarded.SetText(QStringLiteral("nope"));
    EXPECT_FALSE(guarded.TryAccept(interaction));
    ASSERT_EQ(interaction.Messages().size(), 1u);
    EXPECT_EQ(interaction.Messages()[0].text, QStringLiteral("Invalid Password"));
}

}  // namespace
}  // namespace horvik::test
