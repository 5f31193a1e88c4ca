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
    ReadyCounter m_ready;
    RecordingInteraction m_interaction{m_ready};
};

QStringList VisiblePanels(const RequestWindow& window) {
    QStringList names;
    for (const char* name : {"LocPanel", "EmpPanel", "PwdPanel", "DatePanel", "IncLunchPanel", "DeptPanel", "SalesPanel",
                             "InactivePanel", "JobPanel", "PayPanel", "LatePanel", "ButPanel", "RptPanel", "ExportPanel"}) {
        const QWidget* w = window.findChild<QWidget*>(QString::fromLatin1(name));
        if (w != nullptr && !w->isHidden()) names << QString::fromLatin1(name);
    }
    return names;
}

TEST_F(RequestWindowTest, ShowsTheModelsPanelsInOrderAndKeepsARefusedOkOpen) {
    m_s.ownTimesOnly = true;
    RememberedRequest remembered;
    remembered.startDate = QDate(2026, 12, 7);
    remembered.endDate = QDate(2026, 12, 13);
    RequestModel model(m_s, remembered);
    model.Prepare(Read(QStringLiteral("DATA Times\nASK CUREMP\nASK SALES")));
    model.Show();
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
    EXPECT_TRUE(password->styleSheet().contains(QStringLiteral("lineedit-password-character: 35")));
    QPushButton* print = nullptr;
    QPushButton* preview = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Pr&int to Office")) print = b;
        if (b->text() == QStringLiteral("P&review") && !b->parentWidget()->isHidden()) preview = b;
    }
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->isEnabled());
    ASSERT_NE(preview, nullptr);
    window.show();
    const QList<QDateEdit*> dates = window.findChildren<QDateEdit*>();
    ASSERT_EQ(dates.size(), 2);
    dates[0]->setDate(QDate(2024, 3, 10));
    dates[1]->setDate(QDate(2024, 3, 1));
    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_EQ(m_interaction.messages, QStringList{QStringLiteral("Starting date cannot be greater than ending date")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.result(), 0);
}

}  // namespace
}  // namespace horvik::test
