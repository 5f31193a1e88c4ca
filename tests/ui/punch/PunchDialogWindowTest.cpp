/*
 * Runs whole punches through the real punch dialog, answered by key presses. SetUp points the
 * showDialog port at ShowPunchDialog, so a punch blocks in the dialog's own event loop until it
 * closes. A test therefore first queues the person's actions with WhenDialogOpens and only then
 * calls Punch. The actions note what they see in captured locals, and the test judges those, the
 * outcome and the stored rows after Punch has returned.
 */
#include "timeclock/PunchFixture.h"
#include "ui/punch/PunchDialogWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <functional>

namespace horvik::test {
namespace {

// The control around the focused widget: a combo box's or spin box's own editor sits inside it.
QString FocusedField(const QWidget& dialog) {
    // Climbs from the focused widget towards the dialog and stops at the first name of the
    // dialog's own. Names starting with "qt_" belong to Qt's inner editors, such as the line edit
    // inside a spin box. The result is empty when nothing has focus or no named control is found
    // on the way.
    for (QWidget* w = QApplication::focusWidget(); w != nullptr && w != &dialog; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_"))) return w->objectName();
    }
    return QString();
}

// Keys go to whatever has focus at that moment, so the dialog must already be active;
// WhenDialogOpens waits for that.
void Type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// The punch dialog as the time clock shows it, answered by a person at the keyboard: Ann works on J1
// by default, J2 is the other job, P1 a phase and SHOP the department.
class PunchDialogWindowTest : public PunchFixture {
protected:
    void SetUp() override {
        PunchFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
        m_j1 = AddAccount(QStringLiteral("J1"), 0);
        m_j2 = AddAccount(QStringLiteral("J2"), 0);
        m_p1 = AddAccount(QStringLiteral("P1"), 1);
        m_shop = AddDept(QStringLiteral("SHOP"));
        // These defaults give a clock-in its start values, even for fields the dialog does not
        // show.
        SetEmployee(m_ann, {{Per::DefaultJob, m_j1}, {Per::DefaultPhase, m_p1}, {Per::Dept, m_shop}});
        Context().Ports().showDialog = [](PunchDialogModel& model) { return ShowPunchDialog(model, nullptr); };
    }

    // The person acts once the dialog is open and active. A dialog still open afterwards is cancelled, so
    // that a failed expectation never leaves the punch waiting.
    void WhenDialogOpens(std::function<void(PunchDialogWindow&)> person) {
        // Cleared on each call, so a test that punches several times cannot pass on an earlier
        // dialog.
        m_opened = false;
        // A zero timer fires only once an event loop runs, here the one of the dialog that the
        // following punch opens. Call this before Punch: afterwards the punch would already be
        // waiting with nobody to answer it.
        QTimer::singleShot(0, qApp, [this, person = std::move(person)] {
            auto* dialog = qobject_cast<PunchDialogWindow*>(QApplication::activeModalWidget());
            // Another loop may have run the timer with no punch dialog open. That is recorded as a
            // failure, and m_opened stays false.
            if (dialog == nullptr) {
                ADD_FAILURE() << "no punch dialog is open";
                return;
            }
            m_opened = true;
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            person(*dialog);
            // A dialog the person has already closed is no longer visible, so its accepted or
            // cancelled result is left alone.
            if (dialog->isVisible()) dialog->reject();
        });
    }

    // Clocking in has its own fixture call; the other actions go through PunchAt. Both return only
    // after the dialog has closed.
    PunchOutcome Punch(PunchAction action, DateTime t) {
        return action == PunchAction::ClockIn ? ClockInAt(t, m_ann) : PunchAt(t, m_ann, action);
    }

    // Ann clocked in at 08:00 on J1 in SHOP with item code LOT-7 and a note.
    void AnnInAtEight() {
        // Dated the same day as the punches in these tests, and without a phase. Tests that start
        // from a clocked-in Ann call it before Punch.
        Record r = m_data->In().NewImage();
        r.Set(In::Emp, m_ann);
        r.Set(In::InDate, Dec(16, 8, 0));
        r.Set(In::RealIn, Dec(16, 8, 0));
        r.Set(In::Job, m_j1);
        r.Set(In::Dept, m_shop);
        r.Set(In::AddWS, QStringLiteral("LOT-7"));
        r.Set(In::Notes, QStringLiteral("north gate"));
        m_data->In().InsertImage(r);
    }

    QString m_ann, m_j1, m_j2, m_p1, m_shop;
    // Tests assert this before they trust their captured locals, which keep their initial values
    // if no dialog came up.
    bool m_opened = false;
};

TEST_F(PunchDialogWindowTest, TypedJobAndNotesWithEnterAreTheClockInsAnswers) {
    Config().Set(Loc::BoClkInJob, true);
    Config().Set(Loc::BoClkInNotes, true);
    // Compared as a difference, so the test does not depend on the counter's starting value.
    const int readyBefore = m_ready.Value();
    int readyWhileOpen = readyBefore;
    QString startFocus;
    QString focusAfterTab;
    WhenDialogOpens([&](PunchDialogWindow& dialog) {
        readyWhileOpen = m_ready.Value();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Clock In"));
        EXPECT_EQ(qobject_cast<QComboBox*>(dialog.Control(PunchField::Job))->currentText(), QStringLiteral("J1 - J1"));
        startFocus = FocusedField(dialog);
        // Typed in lower case on purpose: the answer must still be matched to J2.
        Type(QStringLiteral("j2"));  // the start value is selected, so typing replaces it
        Press(Qt::Key_Tab);
        focusAfterTab = FocusedField(dialog);
        Type(QStringLiteral("north gate"));
        Press(Qt::Key_Return);
    });
    // The locals captured by reference are filled during this call.
    const PunchOutcome outcome = Punch(PunchAction::ClockIn, Dec(16, 8, 0));
    ASSERT_TRUE(m_opened);
    EXPECT_EQ(startFocus, QStringLiteral("Job"));
    EXPECT_EQ(focusAfterTab, QStringLiteral("NewNotes"));
    EXPECT_EQ(readyWhileOpen, readyBefore - 1) << "the clock tick waits while the dialog is open";
    EXPECT_EQ(m_ready.Value(), readyBefore);
    ASSERT_EQ(outcome.result, PunchResult::Stored);
    const std::optional<Record> row = RowOf(m_ann);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Text(In::Job), m_j2);
    EXPECT_EQ(row->Text(In::Phase), m_p1) << "the hidden phase box keeps its start value";
    EXPECT_EQ(row->Text(In::Notes), QStringLiteral("north gate"));
}

TEST_F(PunchDialogWindowTest, SwitchDialogStacksItsPanelsInOrderWithTheRowsValues) {
    // Switches on the optional questions together, so that the order of the whole stack can be
    // checked at once.
    for (int field : {Loc::BoClkOutProd, Loc::BoAskLunch, Loc::BoClkInPhase, Loc::TeleEnabled, Loc::BoClkInDept,
                      Loc::BoClkInNotes, Loc::BoClkoutNotes}) {
        Config().Set(field, true);
    }
    AnnInAtEight();
    QStringList panels;
    QStringList tabOrder;
    WhenDialogOpens([&](PunchDialogWindow& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Switch Jobs"));
        QWidget* previous = nullptr;
        // Direct children only, so nothing nested inside a panel is listed. The suffix test then
        // drops children that are not panels.
        for (QWidget* panel : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!panel->objectName().endsWith(QStringLiteral("Panel"))) continue;
            if (previous != nullptr) {
                // findChildren follows the order of the child list; comparing y shows that this is
                // also the order from top to bottom on the screen.
                EXPECT_GT(panel->y(), previous->y()) << panel->objectName().toStdString();
            }
            panels << panel->objectName();
            previous = panel;
        }
        // A switch asks for a new job, so the box starts empty and not with J1, while department,
        // item and old notes come from the open row.
        EXPECT_TRUE(qobject_cast<QComboBox*>(dialog.Control(PunchField::Job))->currentText().isEmpty());
        EXPECT_EQ(qobject_cast<QComboBox*>(dialog.Control(PunchField::Department))->currentText(),
                  QStringLiteral("SHOP"));
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(PunchField::Item))->text(), QStringLiteral("LOT-7"));
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(dialog.Control(PunchField::OldNotes))->toPlainText(),
                  QStringLiteral("north gate"));
        EXPECT_DOUBLE_EQ(qobject_cast<QDoubleSpinBox*>(dialog.Control(PunchField::Production))->value(), 0.0);
        EXPECT_FALSE(dialog.Control(PunchField::LunchDate)->isEnabled()) << "the clock-in was today";
        // A field this dialog does not have yields null, so test Control's result before using it
        // where the field is optional.
        EXPECT_EQ(dialog.Control(PunchField::OutDate), nullptr);
        // Eleven names are nine fields and two buttons. The limit of 20 presses ends the loop if
        // focus gets stuck.
        for (int i = 0; i < 20 && tabOrder.size() < 11; ++i) {
            const QString field = FocusedField(dialog);
            // Merges repeats in a row: a time box that keeps Tab while moving between its sections
            // counts once.
            if (tabOrder.isEmpty() || tabOrder.back() != field) tabOrder << field;
            Press(Qt::Key_Tab);
        }
        Press(Qt::Key_Escape);
    });
    EXPECT_EQ(Punch(PunchAction::Switch, Dec(16, 12, 0)).result, PunchResult::Cancelled);
    ASSERT_TRUE(m_opened);
    EXPECT_EQ(panels,
              (QStringList{QStringLiteral("ProductionPanel"), QStringLiteral("LunchPanel"), QStringLiteral("JobPanel"),
                           QStringLiteral("PhasePanel"), QStringLiteral("ItemPanel"), QStringLiteral("DepartmentPanel"),
                           QStringLiteral("NotesPanel")}));
    // The disabled lunch date is passed over; the date-time boxes take Tab between their own sections.
    EXPECT_EQ(tabOrder,
              (QStringList{QStringLiteral("Production"), QStringLiteral("LunchMinutes"), QStringLiteral("LunchTime"),
                           QStringLiteral("Job"), QStringLiteral("Phase"), QStringLiteral("Item"),
                           QStringLiteral("Department"), QStringLiteral("NewNotes"), QStringLiteral("OldNotes"),
                           QStringLiteral("OkButton"), QStringLiteral("CancelButton")}));
    EXPECT_EQ(RowOf(m_ann)->Text(In::Job), m_j1) << "Escape changed nothing";
}

// Each case prepares a punch, gives one bad answer and presses Enter. The dialog has to stay open,
// show exactly one message and put the focus on the field at fault.
TEST_F(PunchDialogWindowTest, RefusedOkKeepsTheDialogOpenWithTheModelsMessage) {
    struct Case {
        const char* label;
        std::function<void()> prepare;
        PunchAction action;
        DateTime at;
        std::function<void(PunchDialogWindow&)> answer;
        const char* message;
        const char* focus;
    };
    // The cases share one fixture and their settings add up, so their order matters: Ann's row is
    // inserted only by the last one, since the first two need her clocked out.
    const Case cases[] = {
        {"a job that is no choice", [this] { Config().Set(Loc::BoClkInJob, true); }, PunchAction::ClockIn,
         Dec(16, 8, 0), [](PunchDialogWindow&) { Type(QStringLiteral("nope")); }, "No job has the ID \"nope\".", "Job"},
        {"no job at all", [this] { Config().Set(Loc::BoClkInJob, true); }, PunchAction::ClockIn, Dec(16, 8, 0),
         [](PunchDialogWindow& dialog) { qobject_cast<QComboBox*>(dialog.Control(PunchField::Job))->clearEditText(); },
         kJobRequired, "Job"},
        {"a lunch before the clock-in",
         [this] {
             Config().Set(Loc::BoAskLunch, true);
             AnnInAtEight();
         },
         PunchAction::ClockOut, Dec(16, 17, 0),
         [](PunchDialogWindow& dialog) {
             Type(QStringLiteral("30"));
             auto* time = qobject_cast<QTimeEdit*>(dialog.Control(PunchField::LunchTime));
             // With 30 minutes taken from 8:00 to 17:00, lunch can start between 8:00 and 16:30,
             // and halfway between those is 12:15.
             EXPECT_EQ(time->time(), QTime(12, 15)) << "placed in the middle of the segment";
             // One minute before the earliest allowed start. The message's upper limit of 16:30 is
             // the 17:00 clock-out less the 30 minutes.
             time->setTime(QTime(7, 59));
         },
         "Lunch time must be between 16/12/2026 08:00:00 and 16/12/2026 16:30:00", "LunchTime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.prepare();
        // Drops the previous case's messages, so the comparison below sees this case's alone.
        m_ui.Clear();
        bool openAfterOk = false;
        QString focusAfterOk;
        std::vector<QString> shown;
        WhenDialogOpens([&](PunchDialogWindow& dialog) {
            c.answer(dialog);
            Press(Qt::Key_Return);
            // Read while the dialog is still up; after Escape neither its visibility nor its focus
            // would say anything about the refusal.
            openAfterOk = dialog.isVisible();
            focusAfterOk = FocusedField(dialog);
            shown = Errors();
            Press(Qt::Key_Escape);
        });
        EXPECT_EQ(Punch(c.action, c.at).result, PunchResult::Cancelled);
        ASSERT_TRUE(m_opened);
        EXPECT_TRUE(openAfterOk);
        EXPECT_EQ(focusAfterOk, QString::fromLatin1(c.focus));
        EXPECT_EQ(shown, std::vector<QString>{QString::fromLatin1(c.message)});
        // A refused answer followed by Escape must leave no time record behind.
        EXPECT_TRUE(TimeRecords().empty());
    }
    EXPECT_EQ(Rows().size(), 1u) << "only the row the clock-out started from";
}

TEST_F(PunchDialogWindowTest, PauseTypeIsChosenWithTheArrowKeys) {
    AnnInAtEight();
    QString group;
    QString startFocus;
    WhenDialogOpens([&](PunchDialogWindow& dialog) {
        group = dialog.findChild<QGroupBox*>(QStringLiteral("PauseTypePanel"))->title();
        startFocus = FocusedField(dialog);
        // Moves the choice from Lunch to Break inside the radio group; Enter then accepts it.
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
    });
    const PunchOutcome outcome = Punch(PunchAction::Pause, Dec(16, 12, 0));
    ASSERT_TRUE(m_opened);
    EXPECT_EQ(group, QStringLiteral("Pause Type"));
    EXPECT_EQ(startFocus, QStringLiteral("PauseLunch")) << "Lunch at program start";
    ASSERT_EQ(outcome.result, PunchResult::Stored);
    // The pause is stored as the row's hours type, so Break has to arrive there as well as in the
    // remembered choice.
    EXPECT_EQ(RowOf(m_ann)->Int(In::InHT), static_cast<int>(HoursType::Break));
    EXPECT_EQ(Context().lastPauseType, PauseType::Break) << "the next pause starts with Break";
}

}  // namespace
}  // namespace horvik::test
