/*
 * Builds a modal Qt dialog for one punch out of the panels its model asks for, and keeps the two
 * in step while it is open. The builders fill their boxes from the model first and then connect
 * the change signals that write edits back. AddControl enters boxes in a map, through which the
 * lunch, phase and focus code find them again, and in the list the tab order is made from. OK and
 * Enter both lead to TryOk, where the model's checks decide whether the dialog closes.
 */
#include "ui/punch/PunchDialogWindow.h"

#include "core/Interaction.h"
#include "core/ReadyCounter.h"
#include "core/TextFormats.h"
#include "store/DataModule.h"
#include "store/Query.h"
#include "store/Tdb.h"
#include "store/schema/TimesTables.h"
#include "timeclock/Lookups.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace horvik {

namespace {

// Data roles of a choice: the record's link goes to the model, and the ID is what a user may type
// in place of the full text.
constexpr int kLinkRole = Qt::UserRole;
constexpr int kIdRole = Qt::UserRole + 1;

// A lunch never lasts longer than a day.
constexpr int kMaxLunchMinutes = 24 * 60;
// Production is a Float(10, 2) field.
constexpr double kMaxProduction = 9'999'999.99;

const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// The switch has no default, so a compiler that checks enum switches can point out a field added
// later without a name. None ends at the null string.
QString FieldName(PunchField field) {
    switch (field) {
        case PunchField::OutDate:
            return QStringLiteral("OutDate");
        case PunchField::OutTime:
            return QStringLiteral("OutTime");
        case PunchField::Production:
            return QStringLiteral("Production");
        case PunchField::LunchMinutes:
            return QStringLiteral("LunchMinutes");
        case PunchField::LunchList:
            return QStringLiteral("LunchList");
        case PunchField::LunchDate:
            return QStringLiteral("LunchDate");
        case PunchField::LunchTime:
            return QStringLiteral("LunchTime");
        case PunchField::PauseType:
            return QStringLiteral("PauseType");
        case PunchField::Job:
            return QStringLiteral("Job");
        case PunchField::Phase:
            return QStringLiteral("Phase");
        case PunchField::Item:
            return QStringLiteral("Item");
        case PunchField::Department:
            return QStringLiteral("Department");
        case PunchField::NewNotes:
            return QStringLiteral("NewNotes");
        case PunchField::OldNotes:
            return QStringLiteral("OldNotes");
        case PunchField::None:
            break;
    }
    return QString();
}

QString PanelName(PunchPanel panel) {
    switch (panel) {
        case PunchPanel::OutTime:
            return QStringLiteral("OutTimePanel");
        case PunchPanel::Production:
            return QStringLiteral("ProductionPanel");
        case PunchPanel::Lunch:
            return QStringLiteral("LunchPanel");
        case PunchPanel::PauseType:
            return QStringLiteral("PauseTypePanel");
        case PunchPanel::Job:
            return QStringLiteral("JobPanel");
        case PunchPanel::Phase:
            return QStringLiteral("PhasePanel");
        case PunchPanel::Item:
            return QStringLiteral("ItemPanel");
        case PunchPanel::Department:
            return QStringLiteral("DepartmentPanel");
        case PunchPanel::Notes:
            return QStringLiteral("NotesPanel");
    }
    return QString();
}

// An ID of 100 with the description Framing reads "100 - Framing". LinkOfText matches this same
// text, so a choice picked from the list finds its own link.
QString AccountText(const Record& account) {
    const QString id = account.Text(Acct::ID);
    const QString description = account.Text(Acct::Description);
    return description.isEmpty() ? id : id + QStringLiteral(" - ") + description;
}

// The item goes in first, so count() - 1 is its index when the two roles are set. Adding to an
// empty box makes Qt select that first item, which is why the callers set the shown choice after
// the last AddChoice.
void AddChoice(QComboBox* box, const QString& text, const QString& id, const QString& link) {
    box->addItem(text);
    box->setItemData(box->count() - 1, link, kLinkRole);
    box->setItemData(box->count() - 1, id, kIdRole);
}

// Shows the choice that carries the link; a link that is no choice shows an empty box, as a lookup does.
void ShowLink(QComboBox* box, const QString& link) {
    for (int i = 0; i < box->count(); ++i) {
        if (IsSameLink(box->itemData(i, kLinkRole).toString(), link)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    // Filling left the first choice selected; without this a link that is not listed would look
    // like that choice.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

// The link of what was typed or chosen: an ID or the full text of a choice, without regard to case.
// Anything else names no record, which the model's check refuses.
QString LinkOfText(const QComboBox* box, const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return QString();
    // Choices are tried in box order and the whole text must match. With a choice "100 - Framing"
    // whose ID is 100, both " 100 " and "100 - framing" give its link, while "10" gives the empty
    // string.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0 ||
            box->itemData(i, kIdRole).toString().compare(text, Qt::CaseInsensitive) == 0) {
            return box->itemData(i, kLinkRole).toString();
        }
    }
    return QString();
}

// Hands the model what was typed: the link of a choice, else the code itself, which the model looks up and,
// when nothing has it, names in its refusal.
void TakeTyped(const QComboBox* box, const QString& typed, const std::function<void(const QString&)>& setLink,
               const std::function<void(const QString&)>& setById) {
    const QString link = LinkOfText(box, typed);
    // An emptied box comes this way too: it has no link, so setById is called with an empty ID and
    // the model learns of the change.
    if (link.isEmpty()) {
        setById(typed.trimmed());
    } else {
        setLink(link);
    }
}

QDateEdit* NewDateEdit(QWidget* parent, const QLocale& locale) {
    auto* edit = new QDateEdit(parent);
    edit->setDisplayFormat(locale.dateFormat(QLocale::ShortFormat));
    edit->setCalendarPopup(true);
    return edit;
}

QTimeEdit* NewTimeEdit(QWidget* parent) {
    auto* edit = new QTimeEdit(parent);
    edit->setDisplayFormat(kTimeFormat);
    return edit;
}

}  // namespace

PunchDialogWindow::PunchDialogWindow(PunchDialogModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("PunchDialog"));
    setWindowTitle(model.Caption());
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(model.Heading(), this);
    heading->setObjectName(QStringLiteral("Heading"));
    layout->addWidget(heading);
    for (PunchPanel panel : model.VisiblePanels()) layout->addWidget(BuildPanel(panel));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(buttons);
    // accepted goes to TryOk and not to accept(), so that the button cannot close the dialog past
    // the model's checks. Cancel rejects without asking the model.
    connect(buttons, &QDialogButtonBox::accepted, this, &PunchDialogWindow::TryOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The panels have already entered their controls in the order they were built, so Tab reaches
    // the buttons last. setTabOrder links two widgets at a time: for date, time, OK, Cancel the
    // pairs are date-time, time-OK and OK-Cancel.
    m_tabOrder.push_back(m_ok);
    m_tabOrder.push_back(cancel);
    for (std::size_t i = 1; i < m_tabOrder.size(); ++i) setTabOrder(m_tabOrder[i - 1], m_tabOrder[i]);
    FocusField(model.Focus());
}

QWidget* PunchDialogWindow::Control(PunchField field) const {
    const auto it = m_controls.find(field);
    return it == m_controls.end() ? nullptr : it->second;
}

// The filter routes the control's Enter key through eventFilter, the map lets Control() find it
// for later updates and focus, and the tab list takes it unless it accepts no focus. Call it in
// the order the boxes are to be tabbed through.
void PunchDialogWindow::AddControl(PunchField field, QWidget* control) {
    control->setObjectName(FieldName(field));
    control->installEventFilter(this);
    m_controls[field] = control;
    if (control->focusPolicy() != Qt::NoFocus) m_tabOrder.push_back(control);
}

QWidget* PunchDialogWindow::BuildPanel(PunchPanel panel) {
    // The pause type is a group box with its own layout and not a form, so it is built apart; its
    // case in the switch below keeps the enum covered.
    if (panel == PunchPanel::PauseType) return BuildPauseType();
    auto* box = new QWidget(this);
    box->setObjectName(PanelName(panel));
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    switch (panel) {
        case PunchPanel::OutTime:
            BuildOutTime(form);
            break;
        case PunchPanel::Production:
            BuildProduction(form);
            break;
        case PunchPanel::Lunch:
            BuildLunch(form);
            break;
        case PunchPanel::Job:
            BuildJob(form);
            break;
        case PunchPanel::Phase:
            BuildPhase(form);
            break;
        case PunchPanel::Item:
            BuildItem(form);
            break;
        case PunchPanel::Department:
            BuildDepartment(form);
            break;
        case PunchPanel::Notes:
            BuildNotes(form);
            break;
        case PunchPanel::PauseType:
            break;
    }
    return box;
}

void PunchDialogWindow::BuildOutTime(QFormLayout* form) {
    QWidget* owner = form->parentWidget();
    auto* date = NewDateEdit(owner, m_model.Context().Formats().Locale());
    date->setDate(m_model.OutDate());
    auto* time = NewTimeEdit(owner);
    time->setTime(m_model.OutTime());
    AddControl(PunchField::OutDate, date);
    AddControl(PunchField::OutTime, time);
    form->addRow(tr("Out date"), date);
    form->addRow(tr("Out time"), time);
    // Connected after the start values are set, so that filling the boxes does not write back into
    // the model. The other builders keep the same order.
    connect(date, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_model.SetOutDate(d); });
    connect(time, &QTimeEdit::timeChanged, this, [this](const QTime& t) { m_model.SetOutTime(t); });
}

void PunchDialogWindow::BuildProduction(QFormLayout* form) {
    auto* production = new QDoubleSpinBox(form->parentWidget());
    production->setDecimals(2);
    // Set before the value: the spin box clamps to its range, which by default starts at 0 and
    // ends below 100, so a start value of 250 or -5 would be changed.
    production->setRange(-kMaxProduction, kMaxProduction);
    production->setValue(m_model.Production());
    AddControl(PunchField::Production, production);
    auto* label = new QLabel(m_model.ProductionLabel(), form->parentWidget());
    label->setBuddy(production);
    form->addRow(label, production);
    connect(production, &QDoubleSpinBox::valueChanged, this, [this](double v) { m_model.SetProduction(v); });
}

void PunchDialogWindow::BuildLunch(QFormLayout* form) {
    QWidget* owner = form->parentWidget();
    auto* label = new QLabel(tr("Lunch &minutes"), owner);
    // Lunch is entered either from a list or as free minutes, and just one of the two boxes is
    // built. FocusField allows for this by trying the other field.
    if (m_model.LunchKind() == LunchEntry::List) {
        auto* list = new QComboBox(owner);
        list->addItems(m_model.LunchChoices());
        list->setCurrentIndex(m_model.LunchChoice());
        AddControl(PunchField::LunchList, list);
        label->setBuddy(list);
        form->addRow(label, list);
        connect(list, &QComboBox::currentIndexChanged, this, [this](int entry) {
            // The model takes the new entry first, since the boxes are then redrawn from the lunch
            // start it holds.
            m_model.ChooseLunchEntry(entry);
            ShowLunchStart();
        });
    } else {
        auto* minutes = new QSpinBox(owner);
        minutes->setRange(0, kMaxLunchMinutes);
        minutes->setValue(m_model.LunchMinutes());
        AddControl(PunchField::LunchMinutes, minutes);
        label->setBuddy(minutes);
        form->addRow(label, minutes);
        connect(minutes, &QSpinBox::valueChanged, this, [this](int m) {
            m_model.SetLunchMinutes(m);
            ShowLunchStart();
        });
    }
    auto* date = NewDateEdit(owner, m_model.Context().Formats().Locale());
    date->setEnabled(m_model.IsLunchDateEditable());
    auto* time = NewTimeEdit(owner);
    AddControl(PunchField::LunchDate, date);
    AddControl(PunchField::LunchTime, time);
    form->addRow(tr("Lunch date"), date);
    form->addRow(tr("Lunch time"), time);
    ShowLunchStart();
    connect(date, &QDateEdit::dateChanged, this, [this] { TakeLunchStart(); });
    connect(time, &QTimeEdit::timeChanged, this, [this] { TakeLunchStart(); });
}

void PunchDialogWindow::ShowLunchStart() {
    auto* date = qobject_cast<QDateEdit*>(Control(PunchField::LunchDate));
    auto* time = qobject_cast<QTimeEdit*>(Control(PunchField::LunchTime));
    if (date == nullptr || time == nullptr) return;
    // Until a lunch is placed the date box shows the day of the clock-in, the only day it can start.
    QDate day = m_model.OutDate();
    if (m_model.Row()) day = m_model.Row()->Date(In::InDate).Date();
    // The boxes are set one after the other. Unblocked, a change of the first would call
    // TakeLunchStart, which would write the new date together with the old time into the model.
    const QSignalBlocker blockDate(date);
    const QSignalBlocker blockTime(time);
    date->setDate(m_model.LunchDate().value_or(day));
    time->setTime(m_model.LunchTime().value_or(QTime(0, 0)));
}

// Runs when either box is edited. With no lunch placed and the boxes at the clock-in day and
// 00:00:00, changing the hour to 12 gives the model that day and 12:00:00. BuildLunch registers
// both boxes before it connects this, so both are found.
void PunchDialogWindow::TakeLunchStart() {
    // A lunch start is a date and a time: editing either sets both.
    const auto* date = qobject_cast<QDateEdit*>(Control(PunchField::LunchDate));
    const auto* time = qobject_cast<QTimeEdit*>(Control(PunchField::LunchTime));
    m_model.SetLunchDate(date->date());
    m_model.SetLunchTime(time->time());
}

QWidget* PunchDialogWindow::BuildPauseType() {
    auto* group = new QGroupBox(PunchDialogModel::PauseTypeCaption(), this);
    group->setObjectName(PanelName(PunchPanel::PauseType));
    auto* layout = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(group);
    // The index of an item is also its button id and its PauseType value, and it picks the object
    // name below. Items, names and enum must therefore stay in the same order.
    const QStringList items = PunchDialogModel::PauseTypeItems();
    const QString names[] = {QStringLiteral("PauseLunch"), QStringLiteral("PauseBreak"), QStringLiteral("PausePause")};
    const int chosen = static_cast<int>(m_model.ChosenPauseType());
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), group);
        radio->setObjectName(names[i]);
        radio->setChecked(i == chosen);
        radio->installEventFilter(this);
        buttons->addButton(radio, i);
        layout->addWidget(radio);
        m_tabOrder.push_back(radio);
        // The field maps to the radio button chosen at the start, so FocusField lands on it. The
        // filter and tab entries are made here because AddControl expects one control per field.
        if (i == chosen) m_controls[PunchField::PauseType] = radio;
    }
    connect(buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Switching from one button to another toggles two ids, the old one off and the new one
        // on; just the latter is a choice.
        if (checked) m_model.SetPauseType(static_cast<PauseType>(id));
    });
    return group;
}

QComboBox* PunchDialogWindow::AddChoiceBox(QFormLayout* form, PunchField field, const QString& label) {
    auto* box = new QComboBox(form->parentWidget());
    // Must come before the calls on the line edit and the completer: lineEdit() is null until the
    // box is editable.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Typing an ID must not complete into a longer one: the typed text is matched whole.
    box->setCompleter(nullptr);
    // The inner edit gets the filter as well; eventFilter finds the combo box through its parent.
    box->lineEdit()->installEventFilter(this);
    AddControl(field, box);
    auto* caption = new QLabel(label, form->parentWidget());
    caption->setBuddy(box);
    form->addRow(caption, box);
    return box;
}

void PunchDialogWindow::BuildJob(QFormLayout* form) {
    QComboBox* box = AddChoiceBox(form, PunchField::Job, m_model.JobLabel());
    for (const Record& job : m_model.JobChoices()) {
        AddChoice(box, AccountText(job), job.Text(Acct::ID), job.Text(Acct::Link));
    }
    ShowLink(box, m_model.Job());
    // editTextChanged fires both for typing and for picking from the list, so one handler serves
    // both.
    connect(box, &QComboBox::editTextChanged, this, [this, box](const QString& text) {
        TakeTyped(
            box, text, [this](const QString& link) { m_model.SetJob(link); },
            [this](const QString& id) { m_model.SetJobById(id); });
        // The offered phases may depend on the job just set, so this has to follow TakeTyped. It
        // does nothing while there is no phase box.
        FillPhaseChoices();
    });
}

void PunchDialogWindow::BuildPhase(QFormLayout* form) {
    QComboBox* box = AddChoiceBox(form, PunchField::Phase, m_model.PhaseLabel());
    // Needs the box registered by AddChoiceBox, since it is found through Control(). The box is
    // still empty here, so the model's own phase is shown.
    FillPhaseChoices();
    connect(box, &QComboBox::editTextChanged, this,
            [this, box](const QString& text) { TakePhase(box, text); });
}

void PunchDialogWindow::TakePhase(const QComboBox* box, const QString& typed) {
    TakeTyped(
        box, typed, [this](const QString& link) { m_model.SetPhase(link); },
        [this](const QString& id) { m_model.SetPhaseById(id); });
}

void PunchDialogWindow::FillPhaseChoices() {
    // The phases offered follow the job when the location restricts them to the job's estimate.
    auto* box = qobject_cast<QComboBox*>(Control(PunchField::Phase));
    if (box == nullptr) return;
    // The refill changes the text several times; unblocked, the box would hand those intermediate
    // texts to the model as edits.
    const QSignalBlocker block(box);
    const QString typed = box->currentText();
    box->clear();
    for (const Record& phase : m_model.PhaseChoices()) {
        AddChoice(box, AccountText(phase), phase.Text(Acct::ID), phase.Text(Acct::Link));
    }
    if (typed.isEmpty()) {
        ShowLink(box, m_model.Phase());
    } else {
        // Puts the text back and, as signals are blocked, passes it on directly: the same text can
        // name a different record, or none, among the new choices. With "200" typed before the job
        // changes, 200 is looked up again in the new list.
        box->setCurrentIndex(-1);
        box->setEditText(typed);
        TakePhase(box, typed);
    }
}

void PunchDialogWindow::BuildItem(QFormLayout* form) {
    auto* item = new QLineEdit(m_model.Item(), form->parentWidget());
    item->setMaxLength(kItemCodeLength);
    AddControl(PunchField::Item, item);
    auto* label = new QLabel(tr("&Item Code"), form->parentWidget());
    label->setBuddy(item);
    form->addRow(label, item);
    // textEdited reports user edits and not setText(), so the upper-case text set here does not
    // call this again.
    connect(item, &QLineEdit::textEdited, this, [this, item](const QString& text) {
        // The code is kept in upper case; the box shows it so while it is typed.
        const int cursor = item->cursorPosition();
        // setText() moves the cursor to the end, hence the saved position: a "b" typed between A
        // and C shows ABC with the cursor still after the B.
        item->setText(text.toUpper());
        item->setCursorPosition(cursor);
        m_model.SetItem(text);
    });
}

void PunchDialogWindow::BuildDepartment(QFormLayout* form) {
    QComboBox* box = AddChoiceBox(form, PunchField::Department, tr("&Department"));
    std::vector<Record> departments = m_model.Context().Departments();
    // IDs are compared as text without regard to case, which puts A1, a10 and A2 in that order.
    std::sort(departments.begin(), departments.end(), [](const Record& a, const Record& b) {
        return a.Text(Dept::ID).compare(b.Text(Dept::ID), Qt::CaseInsensitive) < 0;
    });
    for (const Record& d : departments) AddChoice(box, d.Text(Dept::ID), d.Text(Dept::ID), d.Text(Dept::Link));
    ShowLink(box, m_model.Department());
    connect(box, &QComboBox::editTextChanged, this,
            [this, box](const QString& text) {
                TakeTyped(
                    box, text, [this](const QString& link) { m_model.SetDepartment(link); },
                    [this](const QString& id) { m_model.SetDepartmentById(id); });
            });
}

void PunchDialogWindow::BuildNotes(QFormLayout* form) {
    QWidget* owner = form->parentWidget();
    // Captures by reference, which holds because it is called before BuildNotes returns. The
    // textChanged handlers outlive the function and so copy the box pointer.
    const auto addBox = [&](PunchField field, const QString& label, const QString& text) {
        auto* box = new QPlainTextEdit(text, owner);
        // Without this Tab would be typed into the notes and not move on to the next control.
        box->setTabChangesFocus(true);
        AddControl(field, box);
        auto* caption = new QLabel(label, owner);
        caption->setBuddy(box);
        form->addRow(caption, box);
        return box;
    };
    if (m_model.ShowsNewNotes()) {
        QPlainTextEdit* box = addBox(PunchField::NewNotes, m_model.NewNotesLabel(), m_model.NewNotes());
        connect(box, &QPlainTextEdit::textChanged, this, [this, box] { m_model.SetNewNotes(box->toPlainText()); });
    }
    if (m_model.ShowsOldNotes()) {
        QPlainTextEdit* box = addBox(PunchField::OldNotes, m_model.OldNotesLabel(), m_model.OldNotes());
        connect(box, &QPlainTextEdit::textChanged, this, [this, box] { m_model.SetOldNotes(box->toPlainText()); });
    }
}

// Returning true swallows the key, false lets the box handle it itself. Other events and keys go
// to the base class.
bool PunchDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return QDialog::eventFilter(watched, event);
    // Enter is OK from every box; in a notes box Shift or Ctrl with Enter starts a new line.
    const Qt::KeyboardModifiers lineBreak = Qt::ShiftModifier | Qt::ControlModifier;
    // Keypad Enter carries a keypad modifier, which is not tested here, so on its own it counts as
    // OK like the main key.
    if (qobject_cast<QPlainTextEdit*>(watched) != nullptr && key->modifiers().testAnyFlags(lineBreak)) return false;
    const auto* combo = qobject_cast<QComboBox*>(watched);
    if (combo == nullptr && watched->parent() != nullptr) combo = qobject_cast<QComboBox*>(watched->parent());
    // With the drop-down list open, Enter picks the entry and must not run the checks.
    if (combo != nullptr && combo->view() != nullptr && combo->view()->isVisible()) return false;
    TryOk();
    return true;
}

void PunchDialogWindow::FocusField(PunchField field) {
    QWidget* control = Control(field);
    // The model may name either lunch field, but just one of them has a box, so each stands in for
    // the other. A field without a control, such as None, leaves the focus where it is.
    if (control == nullptr && field == PunchField::LunchList) control = Control(PunchField::LunchMinutes);
    if (control == nullptr && field == PunchField::LunchMinutes) control = Control(PunchField::LunchList);
    if (control == nullptr) return;
    control->setFocus(Qt::OtherFocusReason);
    // The box's content is selected, so that typing replaces it.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo != nullptr && combo->lineEdit() != nullptr) {
        combo->lineEdit()->selectAll();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        // Covers the date and time boxes as well as the number boxes, which share this Qt base
        // class.
        spin->selectAll();
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->selectAll();
    }
}

void PunchDialogWindow::TryOk() {
    // The checks may ask (the missing-lunch question) and show messages; a second OK waits for them.
    if (!m_ok->isEnabled()) return;
    // The button's enabled state doubles as the busy flag, because Enter calls this function
    // directly and does not pass through the button.
    m_ok->setEnabled(false);
    const bool accepted = m_model.TryAccept();
    m_ok->setEnabled(true);
    if (accepted) {
        accept();
    } else if (m_model.IsCancelled()) {
        // The model gave up the punch during its checks, so the dialog closes as if Cancel had
        // been pressed.
        reject();
    } else {
        FocusField(m_model.Focus());
    }
}

bool ShowPunchDialog(PunchDialogModel& model, QWidget* parent) {
    // Declared before the window so that it is released after the window is gone.
    const ReadyGuard ready(model.Context().Ui().Ready());
    PunchDialogWindow window(model, parent);
    return window.exec() == QDialog::Accepted && model.IsAccepted();
}

}  // namespace horvik
