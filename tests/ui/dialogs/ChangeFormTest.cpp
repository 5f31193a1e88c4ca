/*
 * Checks how the questions with four answers, yes, no, cancel and all, turn a button press into
 * the value returned to the caller. Each test registers a handler that presses a button or closes
 * the dialog, calls QtInteraction, and compares the returned answer. One test covers the message
 * box, the others the dialog that lists changed fields.
 */
#include "ui/dialogs/ChangeForm.h"
#include "ui/dialogs/QtInteraction.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "support/DialogScript.h"
#include "support/QtPrinters.h"

namespace horvik::test {
namespace {

using ui::ChangeForm;
using ui::QtInteraction;

// The counter is declared before the interaction, which is constructed from it and must not
// outlive it. SetUp raises it once, so it stands at 1 when a question is asked.
class FourAnswerForms : public ::testing::Test {
protected:
    void SetUp() override { m_ready.Raise(); }

    ReadyCounter m_ready;
    QtInteraction m_interaction{m_ready};
};

TEST_F(FourAnswerForms, TheQuestionsButtonsGiveTheirAnswers) {
    struct Case {
        const char* press;  // a button's name, or "Escape"
        FourAnswer answer;
    };
    // Escape has no button of its own and must give the same answer as Cancel.
    for (const Case c : {Case{"yes", FourAnswer::Yes}, Case{"no", FourAnswer::No}, Case{"cancel", FourAnswer::Cancel},
                         Case{"all", FourAnswer::All}, Case{"Escape", FourAnswer::Cancel}}) {
        SCOPED_TRACE(c.press);
        DialogScript script;
        script.On<QMessageBox>("the question", [&](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Confirm"));
            EXPECT_EQ(box.text(), QStringLiteral("Overwrite Times.hvt ?"));
            if (QByteArray(c.press) == "Escape") {
                QTest::keyClick(&box, Qt::Key_Escape);
            } else {
                QTest::mouseClick(&Child<QPushButton>(box, c.press), Qt::LeftButton);
            }
        });
        // The No passed in must not colour the result: the button pressed decides, as the Yes and
        // All cases show.
        EXPECT_EQ(m_interaction.QuestionFour(QStringLiteral("Overwrite Times.hvt ?"), FourAnswer::No), c.answer);
        EXPECT_TRUE(script.Done());
        // Whatever the question does to the counter while it is open, it must be back at 1
        // afterwards. The loop repeats this for all five cases.
        EXPECT_EQ(m_ready.Value(), 1);
    }
}

TEST_F(FourAnswerForms, TheChangeDialogListsTheFieldsAndGivesTheButtonsAnswer) {
    for (const auto& [button, answer] : {std::pair{"yes", FourAnswer::Yes}, std::pair{"no", FourAnswer::No},
                                         std::pair{"cancel", FourAnswer::Cancel}, std::pair{"all", FourAnswer::All}}) {
        SCOPED_TRACE(button);
        // The second entry has a carriage return inside its old text and an empty new text. The
        // list must show the return as a line feed, "a\nb", and still give the entry a row.
        ChangeDialog model(QStringLiteral("Replace 1 - Ann ?"),
                           {{QStringLiteral("Name"), QStringLiteral("Ann"), QStringLiteral("Anne")},
                            {QStringLiteral("Notes"), QStringLiteral("a\rb"), QString()}});
        DialogScript script;
        script.On<ChangeForm>("the change dialog", [&](ChangeForm& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Replace 1 - Ann ?"));
            auto& list = Child<QTreeWidget>(form, "changes");
            ASSERT_EQ(list.topLevelItemCount(), 2);
            EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("Field Changed"));
            EXPECT_EQ(list.topLevelItem(0)->text(2), QStringLiteral("Anne"));
            EXPECT_EQ(list.topLevelItem(1)->text(1), QStringLiteral("a\nb"));
            EXPECT_EQ(Child<QPushButton>(form, "all").text(), QStringLiteral("&All"));
            QTest::mouseClick(&Child<QPushButton>(form, button), Qt::LeftButton);
        });
        EXPECT_EQ(m_interaction.ShowChanges(model), answer);
        EXPECT_TRUE(script.Done());
    }
}

TEST_F(FourAnswerForms, ClosingTheChangeDialogCancels) {
    ChangeDialog model(QStringLiteral("Replace 1 - Ann ?"), {});
    // The model already holds Yes, so a Cancel can only come from closing the dialog. An answer
    // left over from before would otherwise pass as the user's consent.
    model.SetAnswer(FourAnswer::Yes);
    DialogScript script;
    script.On<ChangeForm>("the change dialog", [](ChangeForm& form) { form.reject(); });
    EXPECT_EQ(m_interaction.ShowChanges(model), FourAnswer::Cancel);
    EXPECT_TRUE(script.Done());
}

}  // namespace
}  // namespace horvik::test
