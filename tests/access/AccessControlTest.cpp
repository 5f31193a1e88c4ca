/*
 * Tests the rights check, the log-in prompt and the password change of AccessControl without a
 * screen. Each test queues the answers and dialog entries a user would give, runs one call, and
 * then compares the questions, messages and dialogs recorded by the fixture with what was
 * expected. Two of the tests are tables whose rows run one after another on the same employees, so
 * stored passwords carry over from row to row.
 */
#include "access/AccessControl.h"
#include "access/AccessFixture.h"

#include <QFile>

namespace horvik::test {
namespace {

// Adds a clerk without a named profile and a manager, so that a test can switch between a user who
// lacks a right and one who has it.
class AccessControlTest : public AccessFixture {
protected:
    // The base set-up comes first, since the lines below add employees and dereference m_user and
    // m_location.
    void SetUp() override {
        AccessFixture::SetUp();
        m_clerk = AddEmployee(QStringLiteral("CLERK"), HashPassword(QStringLiteral("c1")));
        m_boss = AddEmployee(QStringLiteral("BOSS"), HashPassword(QStringLiteral("b1")), QStringLiteral("MANAGER"));
        m_access = std::make_unique<AccessControl>(*m_user, m_location->Configuration(), m_passwords, m_interaction);
    }

    static IdentityTry Type(const char* id, const char* password) {
        return {QString::fromLatin1(id), QString::fromLatin1(password)};
    }
    // Gives the link for an ID used in the tables. nullptr becomes an empty link, which stands for
    // nobody; an ID other than BOSS gives the clerk.
    QString Who(const char* id) const {
        if (id == nullptr) return QString();
        return QLatin1String(id) == QLatin1String("BOSS") ? m_boss : m_clerk;
    }
    // The texts in the order they were asked, so a comparison checks the order as well as the
    // wording.
    QStringList Questions() const {
        QStringList out;
        for (const auto& q : m_interaction.Questions()) out << q.text;
        return out;
    }
    QStringList Errors() const {
        QStringList out;
        for (const MessageRequest& m : m_interaction.Messages()) out << m.text;
        return out;
    }

    QString m_clerk;
    QString m_boss;
    std::unique_ptr<AccessControl> m_access;
};

TEST_F(AccessControlTest, CheckRightOffersToLogInUntilTheRightIsThere) {
    const QString mustLogIn = QString::fromLatin1(kMustLogInQuestion);
    const QString noSecurity = QString::fromLatin1(kNoSecurityQuestion);
    // The table below compares with these same constants, so a changed wording would pass there;
    // it is pinned here letter by letter.
    ASSERT_EQ(mustLogIn,
              QStringLiteral("Sorry.  You must be logged in for this option.\rWould you like to log in now ?"));
    ASSERT_EQ(
        noSecurity,
        QStringLiteral("Sorry.  You don't have required security for this option.\rTry logging in as another user ?"));
    using Dialog = std::vector<std::optional<IdentityTry>>;
    // One row: who is logged in at the start, what the user answers and types, and what must have
    // been asked by the end. Within a dialog each entry is one try, and std::nullopt is a cancel.
    struct Case {
        const char* label;
        const char* startAs;  // nullptr: nobody
        std::vector<bool> answers;
        std::vector<Dialog> dialogs;  // one entry per identity dialog shown
        bool allowed;
        QStringList questions;
        const char* endAs;
    };
    // In the second row nobody is asked to log in, says yes and enters CLERK; the clerk lacks the
    // right, so the other question follows, and BOSS then passes. That makes two questions and two
    // dialogs. The password "B1" matches the stored "b1" because case is ignored.
    const Case cases[] = {
        {"nobody declines", nullptr, {false}, {}, false, {mustLogIn}, nullptr},
        {"nobody logs in without the right, then as a manager",
         nullptr,
         {true, true},
         {{Type("CLERK", "c1")}, {Type("BOSS", "B1")}},
         true,
         {mustLogIn, noSecurity},
         "BOSS"},
        {"a wrong password is tried again in the same dialog",
         nullptr,
         {true},
         {{Type("BOSS", "wrong"), Type("BOSS", "b1")}},
         true,
         {mustLogIn},
         "BOSS"},
        {"a cancelled log-in refuses", nullptr, {true}, {{std::nullopt}}, false, {mustLogIn}, nullptr},
        {"a cancelled log-in leaves the clerk in place",
         "CLERK",
         {true},
         {{std::nullopt}},
         false,
         {noSecurity},
         "CLERK"},
        {"the same clerk again is asked again",
         "CLERK",
         {true, false},
         {{Type("CLERK", "c1")}},
         false,
         {noSecurity, noSecurity},
         "CLERK"},
        {"the right is there", "BOSS", {}, {}, true, {}, "BOSS"},
    };
    for (const Case& c : cases) {
        m_interaction.Clear();
        // An empty link leaves nobody logged in, so the user of the row before does not carry
        // over.
        m_user->LogIn(Who(c.startAs));
        for (bool a : c.answers) m_interaction.QueueAnswer(a);
        for (const Dialog& d : c.dialogs) QueueIdentify(d);
        // Counted before the call and subtracted afterwards, so only the dialogs of this row are
        // compared.
        const std::size_t shown = m_interaction.DialogsShown().size();

        EXPECT_EQ(m_access->CheckRight(QStringLiteral("FVTimes")), c.allowed) << c.label;
        EXPECT_EQ(Questions(), c.questions) << c.label;
        EXPECT_EQ(m_interaction.DialogsShown().size() - shown, c.dialogs.size()) << c.label;
        for (const auto& q : m_interaction.Questions()) EXPECT_TRUE(q.defaultYes) << c.label;
        // Checks who is left logged in, which a refusal must not change unless a log-in took place
        // on the way.
        EXPECT_EQ(m_user->Link(), Who(c.endAs)) << c.label;
    }
}

TEST_F(AccessControlTest, LogInPromptLogsTheOtherUserOutFirstAndOffersNewMail) {
    // Opening the files for writing creates them empty under the script names, in the folder that
    // becomes the program folder below.
    QFile login(m_dir.File(EventScripts::ScriptName(QStringLiteral("login"))));
    QFile logout(m_dir.File(EventScripts::ScriptName(QStringLiteral("logout"))));
    ASSERT_TRUE(login.open(QIODevice::WriteOnly) && logout.open(QIODevice::WriteOnly));
    AccessWorkstation ws = m_workstation;
    ws.programFolder = m_dir.Path();
    m_user->SetWorkstation(ws);
    m_user->LogIn(m_clerk);
    // Drops anything started by the clerk's log-in, so the count below covers LogInPrompt() alone.
    m_launcher.starts.clear();

    int opened = 0;
    // Only the manager has unread mail, so the number 3 in the question shows that the count was
    // asked for the new user, not for the clerk.
    m_access->unreadMailCount = [this](const QString& link) { return link == m_boss ? 3 : 0; };
    m_access->openMail = [&opened] { ++opened; };
    // This answer is for the mail question; LogInPrompt() itself goes straight to its dialog.
    m_interaction.QueueAnswer(true);
    QueueIdentify({Type("BOSS", "b1")});
    EXPECT_TRUE(m_access->LogInPrompt());
    EXPECT_EQ(m_user->Link(), m_boss);
    EXPECT_EQ(m_interaction.DialogsShown(), std::vector<QString>{QStringLiteral("Log In")});
    // Exactly two starts, log-out before log-in; the assertion also guards the indexing below.
    ASSERT_EQ(m_launcher.starts.size(), 2u);
    EXPECT_TRUE(m_launcher.starts[0].program.endsWith(EventScripts::ScriptName(QStringLiteral("logout"))));
    EXPECT_TRUE(m_launcher.starts[1].program.endsWith(EventScripts::ScriptName(QStringLiteral("login"))));
    EXPECT_EQ(Questions(), QStringList{QStringLiteral("You have 3 new Email messages.  Read now ?")});
    EXPECT_EQ(opened, 1);

    // A cancelled prompt returns false and must leave the manager logged in.
    QueueIdentify({std::nullopt});
    EXPECT_FALSE(m_access->LogInPrompt());
    EXPECT_EQ(m_user->Link(), m_boss);
}

TEST_F(AccessControlTest, ChangePasswordAsksCurrentAndNewTwiceAndStoresTheHash) {
    const QString current = QString::fromLatin1(kCurrentPasswordPrompt);
    const QString fresh = QString::fromLatin1(kNewPasswordPrompt);
    const QString again = QString::fromLatin1(kRepeatPasswordPrompt);
    const QString noPassword = AddEmployee(QStringLiteral("OPEN"));
    using Dialog = std::vector<std::optional<QString>>;
    // One row: the user, the entries for each dialog, the expected result, and the prompts and
    // messages in order.
    struct Case {
        const char* label;
        QString user;
        std::vector<Dialog> dialogs;  // one entry per password dialog shown
        PasswordChange result;
        std::vector<QString> prompts;
        QStringList errors;
        const char* nowVerifies;  // nullptr: the password is unchanged
    };
    // The clerk's password was stored as "c1"; entering "C1" shows that the current password is
    // accepted in any case.
    const QString c1 = QStringLiteral("C1");
    const QString new9 = QStringLiteral("new9");
    // The order of the rows matters: the second one changes the clerk's password to "New9", and
    // the later clerk rows enter "new9" as the current one. The mismatch row enters "Next1" and
    // "next1": the two new entries are compared with case, although a log-in ignores it.
    const Case cases[] = {
        {"nobody",
         QString(),
         {},
         PasswordChange::NotLoggedIn,
         {},
         {QStringLiteral("You must log in before you can change your password")},
         nullptr},
        {"a wrong current password is asked again",
         m_clerk,
         {{QStringLiteral("c2"), c1}, {QStringLiteral("New9")}, {QStringLiteral("New9")}},
         PasswordChange::Changed,
         {current, fresh, again},
         {QStringLiteral("Invalid Password")},
         "new9"},
        {"the new entries differ",
         m_clerk,
         {{new9}, {QStringLiteral("Next1")}, {QStringLiteral("next1")}},
         PasswordChange::Mismatch,
         {current, fresh, again},
         {QStringLiteral("New passwords do not match")},
         nullptr},
        {"cancel at the current password",
         m_clerk,
         {{std::nullopt}},
         PasswordChange::Cancelled,
         {current},
         {},
         nullptr},
        {"cancel at the second entry",
         m_clerk,
         {{new9}, {QStringLiteral("x")}, {std::nullopt}},
         PasswordChange::Cancelled,
         {current, fresh, again},
         {},
         nullptr},
        {"without a password nothing is asked first",
         noPassword,
         {{QStringLiteral("Mine1")}, {QStringLiteral("Mine1")}},
         PasswordChange::Changed,
         {fresh, again},
         {},
         "MINE1"},
    };
    for (const Case& c : cases) {
        m_interaction.Clear();
        m_prompts.clear();
        for (const Dialog& d : c.dialogs) QueuePassword(d);
        m_user->LogIn(c.user);
        // Read before the call, so that an unchanged password can be told from one that was stored
        // again.
        const QString before = c.user.isEmpty() ? QString() : StoredPassword(c.user);

        EXPECT_EQ(m_access->ChangePassword(), c.result) << c.label;
        EXPECT_EQ(m_prompts, c.prompts) << c.label;
        EXPECT_EQ(Errors(), c.errors) << c.label;
        // With nobody logged in there is no stored password to compare.
        if (c.user.isEmpty()) continue;
        const QString after = StoredPassword(c.user);
        if (c.nowVerifies == nullptr) {
            EXPECT_EQ(after, before) << c.label;
        } else {
            // The stored value must be a hash, not the typed text, and must accept the expected
            // password.
            EXPECT_TRUE(IsPasswordHash(after)) << c.label;
            EXPECT_TRUE(PasswordMatches(after, QString::fromLatin1(c.nowVerifies), m_passwords.scrambleKey)) << c.label;
        }
    }
}

}  // namespace
}  // namespace horvik::test
