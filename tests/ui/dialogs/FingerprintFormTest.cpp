/*
 * Drives the fingerprint window through its model and a scripted reader, and checks both what the
 * window shows and what the model holds afterwards. SetUp builds the model over the fixture's
 * data; each test then shows the model, builds a form over it and shows the form. The reader's
 * reports go in through m_reader, and Settle has to run before their effect can be read. Messages
 * raised on the way are read with Texts(), so a test clears m_ui when it wants to see just the
 * later ones.
 */
#include "ui/dialogs/FingerprintForm.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "devices/DeviceFixture.h"
#include "devices/ScriptedReader.h"
#include "support/DialogScript.h"

namespace horvik::ui {
namespace {

using test::Child;

// The fingerprint window on screen over its model and a scripted reader: what the person at the reader
// reads while enrolling and identifying, and how the window ends.
class FingerprintFormTest : public test::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
        m_bob = AddEmployee(QStringLiteral("BOB"), QStringLiteral("Bob"));
        // Bob gets the password right here and Ann does not, so the password cases below have to
        // choose him.
        SetEmployee(m_bob, {{Per::AllowPwd, true}});
        LoadEmployees();
        FingerprintPorts ports{*m_data, m_per, m_ui, Config()};
        ports.allowPwd = true;
        ports.reader = &m_reader;
        // An empty list accepts the password; otherwise the list holds the texts of the refusal.
        // The employee is ignored and the comparison is exact, so "SECRET" passes for whoever is
        // chosen.
        ports.checkPassword = [](const QString&, const QString& typed) {
            return typed == QStringLiteral("SECRET") ? QStringList() : QStringList{QStringLiteral("Invalid password")};
        };
        m_model = std::make_unique<TfpFrm>(std::move(ports));
    }
    void TearDown() override {
        // The model's ports were built from the fixture's data, so the model has to go before the
        // base class tears that down.
        m_model.reset();
        DeviceFixture::TearDown();
    }

    // The window processes the reader's reports on its own timer.
    static void Settle() { QTest::qWait(250); }
    static QString Message(FingerprintForm& form) { return Child<QLabel>(form, "message").text(); }
    static QStringList Log(FingerprintForm& form) {
        QStringList lines;
        auto& log = Child<QListWidget>(form, "log");
        for (int i = 0; i < log.count(); ++i) lines << log.item(i)->text();
        return lines;
    }

    test::ScriptedReader m_reader;
    std::unique_ptr<TfpFrm> m_model;
    // Links as AddEmployee returned them, not the IDs a person types; the employee box carries
    // them as item data.
    QString m_ann, m_bob;
};

TEST_F(FingerprintFormTest, EnrolmentShowsEachPressAndEndsInTestMode) {
    m_model->SetPasswordBox(false);
    m_model->Show();
    // The mode is set before the form exists, so the checks below show that a new form takes its
    // title and buttons from the model's present state.
    m_model->SetMode(FingerMode::Enroll);
    FingerprintForm form(*m_model);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Enrolling Fingerprints"));
    EXPECT_EQ(Message(form), QStringLiteral("Enter employee ID then press scanner."));
    EXPECT_FALSE(Child<QLineEdit>(form, "password").isVisible());
    EXPECT_TRUE(Child<QPushButton>(form, "enroll").isVisible());
    EXPECT_TRUE(Child<QPushButton>(form, "test").isVisible());

    // A press before anybody is chosen is refused and does not count.
    m_reader.Hear().EnrollStage(1);
    Settle();
    ASSERT_EQ(Texts(), std::vector<QString>{QString::fromLatin1(kSelectEmployeeToEnroll)});
    // Without this the refusal would still be in Texts() when the enrolment message is checked as
    // the single entry.
    m_ui.Clear();

    // The employee is typed by ID into the box, as the window asks.
    auto& employee = Child<QComboBox>(form, "employee");
    ASSERT_TRUE(employee.isEnabled());
    // Typed in lower case on purpose: "bob" must find the employee whose ID is BOB, and Return
    // commits the choice.
    QTest::keyClicks(&employee, QStringLiteral("bob"));
    QTest::keyClick(&employee, Qt::Key_Return);
    ASSERT_EQ(m_model->SelectedEmployee(), m_bob);

    // The refused press was also stage 1, so the count starts again at "(1 of 3)" for the chosen
    // employee.
    for (int i = 1; i <= 3; ++i) {
        m_reader.Hear().EnrollStage(i);
        Settle();
        EXPECT_EQ(Message(form), QStringLiteral("Press the scanner to enroll. (%1 of 3)").arg(i));
    }
    m_reader.Hear().PoorPress(QStringLiteral("too short"));
    Settle();
    EXPECT_EQ(Log(form).back(), QString::fromLatin1(kPoorPress));
    // The reader delivers the finished print as bytes. They must land unchanged in Bob's FPT
    // field, and the same report switches the window to verification.
    m_reader.Hear().Enrolled("print:bob");
    Settle();
    EXPECT_EQ(Employee(m_bob).Bytes(Per::FPT), QByteArray("print:bob"));
    EXPECT_EQ(Message(form), QStringLiteral("Enrolled fingerprint for Bob"));
    EXPECT_EQ(Texts(), std::vector<QString>{QStringLiteral("Enrolled fingerprint for Bob")});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Fingerprint Verification")) << "Test mode";
    EXPECT_EQ(Message(form), QStringLiteral("Enrolled fingerprint for Bob"));
    EXPECT_FALSE(employee.isEnabled()) << "Test mode tests the print, not a chosen employee";
    EXPECT_TRUE(form.isVisible()) << "an enrolment ends in the window, for a test press";

    // The test press finds him and leaves the window open for the next one.
    m_reader.Finger("print:bob");
    Settle();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(employee.currentData().toString(), m_bob);
    EXPECT_EQ(Log(form).back(), QStringLiteral("Matched BOB - Bob."));
}

TEST_F(FingerprintFormTest, AFingerIdentifiesAndEndsTheWindowWithOk) {
    // The print is written straight to the record before the window is shown, so this test does
    // not depend on enrolment.
    SetEmployee(m_ann, {{Per::FPT, QByteArray("print:ann")}});
    m_model->Show();
    FingerprintForm form(*m_model);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Fingerprint Verification"));
    EXPECT_EQ(Message(form), QStringLiteral("Press the scanner."));
    EXPECT_EQ(Log(form), QStringList{QStringLiteral("1 scanner connected.")});
    EXPECT_FALSE(Child<QPushButton>(form, "enroll").isVisible());

    // An unknown finger: the message line says so, the boxes are emptied and the window waits.
    auto& password = Child<QLineEdit>(form, "password");
    QTest::keyClicks(&password, QStringLiteral("half typed"));
    m_reader.Finger("print:zed");
    Settle();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Message(form), QString::fromLatin1(kNoFingerMatch));
    EXPECT_TRUE(password.text().isEmpty()) << "the box shows what OK would check";

    m_reader.Finger("print:ann");
    Settle();
    // Unlike the test press after an enrolment, a match here closes the window by itself, and the
    // dialog result is read once it is hidden.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(m_model->IdentifiedLink(), m_ann);
}

TEST_F(FingerprintFormTest, ThePasswordOrCloseEndTheWindowWithoutAFinger) {
    struct Case {
        const char* label;
        const char* password;  // null: Close
        QDialog::DialogCode result;
        // The link the model must report afterwards, empty when nobody was identified; shown lists
        // the messages expected on the way.
        QString identified;
        std::vector<QString> shown;
    };
    const Case cases[] = {
        {"Close", nullptr, QDialog::Rejected, QString(), {}},
        {"a wrong password", "guess", QDialog::Rejected, QString(), {QStringLiteral("Invalid password")}},
        {"his password", "SECRET", QDialog::Accepted, m_bob, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_ui.Clear();
        // One model serves the three cases, so each pass pairs this Show with the Close at its end
        // and starts with no messages.
        m_model->Show();
        FingerprintForm form(*m_model);
        form.show();
        auto& employee = Child<QComboBox>(form, "employee");
        employee.setCurrentIndex(employee.findData(m_bob));
        if (c.password == nullptr) {
            Child<QPushButton>(form, "close").click();
        } else {
            QTest::keyClicks(&Child<QLineEdit>(form, "password"), QString::fromLatin1(c.password));
            Child<QPushButton>(form, "ok").click();
        }
        // A refused password is the one case that keeps the window open: Close has a null password
        // and "SECRET" is accepted, so for both of them this expects false. The result is compared
        // just for a window that has ended.
        EXPECT_EQ(form.isVisible(), c.result == QDialog::Rejected && c.password != nullptr);
        if (!form.isVisible()) {
            EXPECT_EQ(form.result(), c.result);
        }
        EXPECT_EQ(m_model->IdentifiedLink(), c.identified);
        EXPECT_EQ(Texts(), c.shown);
        m_model->Close();
    }
}

}  // namespace
}  // namespace horvik::ui
