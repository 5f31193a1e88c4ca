/*
 * Runs the identify and password dialogs through QtInteraction::RunDialog, with a DialogScript
 * acting as the person. RunDialog blocks until its dialog ends, so each test queues its steps
 * first, starts the dialog, and then uses script.Done() to make sure that the steps were used up.
 * What was chosen or typed is read from the model afterwards. The first test also follows the
 * ReadyCounter, which goes down by one for each window that waits and must be back at 1 when the
 * dialog has ended.
 */
#include "access/BuiltInProfiles.h"
#include "access/CurrentUser.h"
#include "access/IdentifyDialog.h"
#include "access/Passwords.h"
#include "core/Clock.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "ui/dialogs/IdentifyForm.h"
#include "ui/dialogs/MessageWindow.h"
#include "ui/dialogs/QtInteraction.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "support/TempDir.h"
#include "support/QtPrinters.h"
#include "support/DialogScript.h"

namespace horvik::test {
namespace {

using ui::IdentifyForm;
using ui::MessageWindow;
using ui::PasswordForm;

// CurrentUser needs a launcher; this one starts nothing and reports failure, so a test cannot set
// off another program.
class NoLauncher final : public ProcessLauncher {
public:
    bool StartDetached(const QString&, const QStringList&) override { return false; }
};

// A new database with two employees who have passwords, nobody logged in, and the counter at 1.
class IdentifyFormTest : public ::testing::Test {
protected:
    // Each object is built from the ones before it: the data module from the database, the user
    // from the data module. The location is chosen here because LogInModel writes to its
    // configuration.
    void SetUp() override {
        m_db = std::make_unique<Database>(SqliteEngine::OpenFolder(m_dir.Path()), m_clock, nullptr);
        m_data = std::make_unique<DataModule>(*m_db);
        m_data->OpenAll();
        m_location = std::make_unique<CurrentLocation>(*m_db, LocationFolders{});
        m_location->Choose();
        m_user = std::make_unique<CurrentUser>(*m_data, AccessWorkstation{}, m_launcher, m_taskbar);
        m_user->SetProfiles(EnsureBuiltInProfiles(m_data->Sp()));
        m_user->LoadLoggedOutRights();
        m_smith = AddEmployee(QStringLiteral("SMITH"), QStringLiteral("pw1"));
        m_jones = AddEmployee(QStringLiteral("JONES"), QStringLiteral("pw2"));
        m_ready.Raise();
    }

    QString AddEmployee(const QString& id, const QString& password) {
        Record r = m_data->Per().NewImage();
        r.Set(Per::ID, Value(id));
        r.Set(Per::Name, Value(QStringLiteral("Name of ") + id));
        r.Set(Per::Active, Value(true));
        // Just the hash is stored, so the tests can check a password by typing it into the dialog
        // but not by reading the record.
        r.Set(Per::Password, Value(HashPassword(password)));
        m_data->Per().InsertImage(r);
        // The link is not set above; it comes from making or inserting the record, and callers use
        // it to compare with SelectedLink().
        return r.Text(Per::Link);
    }

    IdentifyDialogModel LogInModel(bool asksPassword, const QString& preselect = QString()) {
        // The setting is written before the model is built from the same configuration, so
        // asksPassword decides whether the dialog has a password box. An empty preselect names
        // nobody.
        m_location->Configuration().Set(Loc::BoLoginPwd, Value(asksPassword));
        return IdentifyDialogModel(*m_user, m_location->Configuration(), PasswordSettings{}, IdentifyPurpose::LogIn,
                                   preselect);
    }

    // Members are destroyed in reverse order, so the folder has to stay first: it is removed after
    // the database in it has been closed. For the same reason the clock, launcher and taskbar
    // stand before the objects that were given them.
    TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    NoLauncher m_launcher;
    NoTaskbar m_taskbar;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<CurrentLocation> m_location;
    std::unique_ptr<CurrentUser> m_user;
    QString m_smith;
    QString m_jones;
    ReadyCounter m_ready;
    // Built from m_ready, so it has to be declared after it.
    ui::QtInteraction m_interaction{m_ready};
};

// Replaces what the box holds by what a person types.
void Type(QWidget& box, const QString& text) {
    // Select all and delete first, because keyClicks inserts at the cursor and would add to what a
    // refused attempt or a preselection left in the box.
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
}

TEST_F(IdentifyFormTest, TypedIdAndPasswordIdentifyAndEachRefusalKeepsTheDialogOpen) {
    IdentifyDialogModel model = LogInModel(true);
    std::vector<QString> refusals;
    std::vector<int> readyDuringRefusals;
    // Serves both refusals: it notes the text and the counter while the message is up, then clicks
    // OK, which lets the dialog behind it carry on with the next step.
    auto refusal = [&](MessageWindow& message) {
        refusals.push_back(message.Text());
        readyDuringRefusals.push_back(m_ready.Value());
        EXPECT_NE(ShownWindow<IdentifyForm>(), nullptr) << "the dialog stays behind its message";
        QTest::mouseClick(&Child<QPushButton>(message, "ok"), Qt::LeftButton);
    };
    // A value the counter does not reach here, so the check at the end fails if the step never
    // ran.
    int readyInDialog = 99;
    DialogScript script;
    script
        .On<IdentifyForm>("an unknown ID",
                          [&](IdentifyForm& form) {
                              readyInDialog = m_ready.Value();
                              EXPECT_EQ(form.windowTitle(), QStringLiteral("Log In"));
                              EXPECT_EQ(Child<QLabel>(form, "passwordPrompt").text(),
                                        QStringLiteral("Enter your password"));
                              Type(*Child<QComboBox>(form, "employee").lineEdit(), QStringLiteral("nosuch"));
                              // This is the right password for JONES, so the refusal that follows
                              // can be put down to the ID alone.
                              Type(Child<QLineEdit>(form, "password"), QStringLiteral("pw2"));
                              QTest::mouseClick(&Child<QPushButton>(form, "ok"), Qt::LeftButton);
                          })
        .On<MessageWindow>("the employee ID refusal", refusal)
        .On<IdentifyForm>("a wrong password",
                          [&](IdentifyForm& form) {
                              Type(*Child<QComboBox>(form, "employee").lineEdit(), QStringLiteral("jones"));
                              EXPECT_EQ(Child<QLabel>(form, "employeeName").text(), QStringLiteral("Name of JONES"));
                              // The password of SMITH: it must be refused because it belongs to
                              // somebody other than the chosen employee.
                              Type(Child<QLineEdit>(form, "password"), QStringLiteral("pw1"));
                              QTest::keyClick(&Child<QLineEdit>(form, "password"), Qt::Key_Return);
                          })
        .On<MessageWindow>("the password refusal", refusal)
        .On<IdentifyForm>("the right password", [&](IdentifyForm& form) {
            // Just the password is typed again, so the dialog must have kept JONES through the
            // refusal. The stored password is "pw2", and "PW2" passing shows that case does not
            // count.
            Type(Child<QLineEdit>(form, "password"), QStringLiteral("PW2"));
            QTest::keyClick(&Child<QLineEdit>(form, "password"), Qt::Key_Return);
        });

    // The whole script runs inside this call, which returns when the third attempt is accepted.
    EXPECT_TRUE(m_interaction.RunDialog(model));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(model.SelectedLink(), m_jones);
    // The first refusal quotes the ID as it was typed, in lower case.
    EXPECT_EQ(refusals, (std::vector<QString>{QStringLiteral("No employee has the ID \"nosuch\"."),
                                              QString::fromLatin1(kInvalidPassword)}));
    EXPECT_EQ(readyInDialog, 0);
    // From 1 at rest the dialog takes the counter to 0, and the message on top of it to -1.
    EXPECT_EQ(readyDuringRefusals, (std::vector<int>{-1, -1}));
    EXPECT_EQ(m_ready.Value(), 1);
}

TEST_F(IdentifyFormTest, WithoutPasswordThePreselectedEmployeeIsShownAndOkTakesIt) {
    IdentifyDialogModel model = LogInModel(false, m_smith);
    DialogScript script;
    script.On<IdentifyForm>("the preselected employee", [&](IdentifyForm& form) {
        // isHidden tells whether the widget itself was hidden, whatever the state of the window
        // around it.
        EXPECT_TRUE(Child<QLineEdit>(form, "password").isHidden());
        EXPECT_TRUE(Child<QLabel>(form, "passwordPrompt").isHidden());
        auto& employee = Child<QComboBox>(form, "employee");
        EXPECT_EQ(employee.count(), 2);
        // Each entry reads "ID - name". The preselection was passed as a link, and the box turns
        // it into this text.
        EXPECT_EQ(employee.currentText(), QStringLiteral("SMITH - Name of SMITH"));
        QTest::mouseClick(&Child<QPushButton>(form, "ok"), Qt::LeftButton);
    });
    EXPECT_TRUE(m_interaction.RunDialog(model));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(model.SelectedLink(), m_smith);
}

TEST_F(IdentifyFormTest, CancelEndsTheDialogWithoutAnEmployee) {
    IdentifyDialogModel model = LogInModel(true);
    DialogScript script;
    script.On<IdentifyForm>("the dialog", [&](IdentifyForm& form) {
        // A valid ID is in the box when Cancel is clicked, so the false result comes from the
        // button and not from an empty choice.
        Type(*Child<QComboBox>(form, "employee").lineEdit(), QStringLiteral("SMITH"));
        QTest::mouseClick(&Child<QPushButton>(form, "cancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(m_interaction.RunDialog(model));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(m_ready.Value(), 1);
}

TEST_F(IdentifyFormTest, ThePasswordDialogRefusesWithTheModelsMessageUntilTheTextIsRight) {
    PasswordDialogModel model(QStringLiteral("Enter current password:"),
                              PasswordDialogModel::EqualTo(QStringLiteral("secret")));
    QString refusal;
    DialogScript script;
    script
        .On<PasswordForm>("a wrong password",
                          [&](PasswordForm& form) {
                              EXPECT_EQ(form.windowTitle(), QStringLiteral("Password Entry"));
                              EXPECT_EQ(Child<QLabel>(form, "prompt").text(), QStringLiteral("Enter current password:"));
                              QTest::keyClicks(&Child<QLineEdit>(form, "password"), QStringLiteral("guess"));
                              QTest::keyClick(&Child<QLineEdit>(form, "password"), Qt::Key_Return);
                          })
        .On<MessageWindow>("the refusal",
                           [&](MessageWindow& message) {
                               refusal = message.Text();
                               // Closed like a window rather than with its OK button; the password
                               // form must come back all the same.
                               message.close();
                           })
        .On<PasswordForm>("the right one", [&](PasswordForm& form) {
            // "SECRET" passes for "secret", so the comparison ignores case, while Text() below
            // keeps the spelling that was typed.
            Type(Child<QLineEdit>(form, "password"), QStringLiteral("SECRET"));
            QTest::mouseClick(&Child<QPushButton>(form, "ok"), Qt::LeftButton);
        });
    EXPECT_TRUE(m_interaction.RunDialog(model));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(refusal, QStringLiteral("Invalid Password"));
    EXPECT_EQ(model.Text(), QStringLiteral("SECRET"));
}

}  // namespace
}  // namespace horvik::test
