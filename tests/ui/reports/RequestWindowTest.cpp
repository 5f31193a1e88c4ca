/*
 * Opens the report request window on a prepared model and checks what a user would see and what a
 * click does. The fixture reads a script, prepares a model on the given remembered dates and keeps
 * that model alive while the window works on it. Messages go to a recording interaction, so a
 * refused OK can be read back instead of blocking on a message box. Widgets are found by object
 * name, type or caption, which makes those strings in the window part of what is tested.
 */
#include "ui/reports/RequestWindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "reports/ReportFixture.h"
#include "support/QuietInteraction.h"

namespace horvik::test {
namespace {

// Collects message texts in the order they come and answers a question at once with its default,
// so a click under test cannot wait for a user.
class RecordingInteraction final : public Interaction {
public:
    explicit RecordingInteraction(ReadyCounter& ready) : Interaction(ready) {}
    QStringList messages;

protected:
    void DoShowMessage(const MessageRequest& request) override { messages << request.text; }
    bool DoQuestion(const QString&, bool defaultYes) override { return defaultYes; }
};

class RequestWindowTest : public ReportFixture {
protected:
    // The model of a script, shown on the remembered dates.
    RequestModel& Shown(const QString& script, QDate start, QDate end) {
        RememberedRequest remembered;
        remembered.startDate = start;
        remembered.endDate = end;
        // The fixture owns the model and the caller gets a reference, so a second call in the same
        // test would destroy the model an open window still uses.
        m_model = std::make_unique<RequestModel>(m_s, remembered);
        m_model->Prepare(Read(script));
        m_model->Show();
        return *m_model;
    }

    std::unique_ptr<RequestModel> m_model;
    ReadyCounter m_ready;
    // Takes m_ready by reference. Members are built in order of declaration and destroyed in
    // reverse, so the counter must stay declared above.
    RecordingInteraction m_interaction{m_ready};
};

QStringList VisiblePanels(const RequestWindow& window) {
    QStringList names;
    // The result follows this fixed list, so it tells which panels are shown, not where they
    // stand. A panel the window does not have is left out just like a hidden one.
    for (const char* name : {"LocPanel", "EmpPanel", "PwdPanel", "DatePanel", "IncLunchPanel", "DeptPanel", "SalesPanel",
                             "InactivePanel", "JobPanel", "PayPanel", "LatePanel", "ButPanel", "RptPanel", "ExportPanel"}) {
        const QWidget* w = window.findChild<QWidget*>(QString::fromLatin1(name));
        // isHidden() reads the panel's own flag and works before the window is shown; isVisible()
        // would be false for every child at that point.
        if (w != nullptr && !w->isHidden()) names << QString::fromLatin1(name);
    }
    return names;
}

TEST_F(RequestWindowTest, ShowsTheModelsPanelsInOrderAndKeepsARefusedOkOpen) {
    m_s.ownTimesOnly = true;
    RequestModel& model =
        Shown(QStringLiteral("DATA Times\nASK CUREMP\nASK SALES"), QDate(2026, 12, 7), QDate(2026, 12, 13));
    RequestWindow window(model, m_s, m_interaction, QStringLiteral("Office"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Test"));
    EXPECT_EQ(VisiblePanels(window), (QStringList{QStringLiteral("EmpPanel"), QStringLiteral("PwdPanel"), QStringLiteral("DatePanel"),
                                                  QStringLiteral("IncLunchPanel"), QStringLiteral("DeptPanel"),
                                                  QStringLiteral("SalesPanel"), QStringLiteral("RptPanel")}));
    EXPECT_TRUE(window.findChild<QCheckBox*>()->isHidden());  // no "All Employees" for a restricted user
    EXPECT_EQ(window.height(), window.FittedHeight());
    auto* password = window.findChild<QLineEdit*>(QStringLiteral("Password"));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The style sheet property takes a character code; 35 is the number sign, drawn in place of
    // the typed characters.
    EXPECT_TRUE(password->styleSheet().contains(QStringLiteral("lineedit-password-character: 35")));
    QPushButton* print = nullptr;
    QPushButton* preview = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Pr&int to Office")) print = b;
        // The caption alone does not settle it: a Preview button inside a hidden panel is passed
        // over, so the click below lands on one the user can reach.
        if (b->text() == QStringLiteral("P&review") && !b->parentWidget()->isHidden()) preview = b;
    }
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->isEnabled());
    ASSERT_NE(preview, nullptr);
    window.show();
    const QList<QDateEdit*> dates = window.findChildren<QDateEdit*>();
    ASSERT_EQ(dates.size(), 2);
    // The first date edit is the start and the second the end. 10 March against 1 March puts the
    // start nine days after the end, which the window must refuse.
    dates[0]->setDate(QDate(2024, 3, 10));
    dates[1]->setDate(QDate(2024, 3, 1));
    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_EQ(m_interaction.messages, QStringList{QStringLiteral("Starting date cannot be greater than ending date")});
    EXPECT_TRUE(window.isVisible());
    // 0 is also the value of a rejected dialog, so it takes the visibility check as well to show
    // that the window is still open.
    EXPECT_EQ(window.result(), 0);
}

TEST_F(RequestWindowTest, ThePrinterSetupRenamesThePrintButton) {
    m_s.canPrint = true;
    m_s.canSetupPrinter = true;
    RequestModel& model = Shown(QStringLiteral("DATA Per"), QDate(2026, 12, 14), QDate(2026, 12, 20));
    RequestWindow window(model, m_s, m_interaction, QStringLiteral("Office"));
    // One answer per click on the setup button: a chosen printer, then none. at() would throw on a
    // third request.
    std::vector<std::optional<QString>> answers{QStringLiteral("Front desk"), std::nullopt};
    std::size_t asked = 0;
    window.SetPrinterSetup([&]() { return answers.at(asked++); });
    auto* print = window.findChild<QPushButton*>(QStringLiteral("PrintButton"));
    auto* setup = window.findChild<QPushButton*>(QStringLiteral("PrinterSetup"));
    ASSERT_NE(print, nullptr);
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(setup->isEnabled());
    window.show();
    // The same caption is expected twice: the first click renames the button, the second brings no
    // printer and must leave the name alone.
    for (const char* expected : {"Pr&int to Front desk", "Pr&int to Front desk"}) {
        QTest::mouseClick(setup, Qt::LeftButton);
        EXPECT_EQ(print->text(), QString::fromUtf8(expected));
    }
    EXPECT_EQ(asked, 2U);
    // Printing closes the window as accepted and leaves the chosen output in the model, where the
    // caller reads it.
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.Mode(), OutputMode::Print);
    m_s.canPrint = false;
    m_s.canSetupPrinter = false;
}

}  // namespace
}  // namespace horvik::test
