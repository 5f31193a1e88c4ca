/*
 * Puts a record screen's model behind a button bar, a list page and an edit page. The constructor
 * builds the editors, tells the model which controls exist and connects the buttons. A command
 * then goes through Run, which reads the editors into the model if asked, executes the command and
 * redraws with ShowState or asks to be closed. The model decides what is current, editable and
 * enabled. The account screen also gets a list of estimates, and the security screen has its check
 * boxes grouped under headings.
 */
#include "ui/screens/RecordScreenWidget.h"

#include "access/screens/SecScr.h"
#include "core/HorvikError.h"
#include "store/ChangeText.h"
#include "store/schema/AdminTables.h"
#include "store/schema/TimesTables.h"
#include "store/screens/TableScreens.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/screens/EstimateForm.h"
#include "ui/screens/FieldEditors.h"
#include "ui/screens/ListViewModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace horvik::ui {

namespace {

// The name becomes the object name and the key in m_buttons; the caption is only what the user
// sees, as with Cancel, which starts out as Close.
struct ButtonSpec {
    const char* name;
    const char* caption;
};
constexpr ButtonSpec kButtons[] = {
    {"First", "First"},  {"Previous", "Previous"},    {"Next", "Next"},   {"Last", "Last"},
    {"Add", "Add"},      {"Delete", "Delete"},        {"Edit", "Edit"},   {"Save", "Save"},
    {"Cancel", "Close"}, {"ChangeLog", "Change Log"}, {"Print", "Print"}, {"Refresh", "Refresh Data"}};

}  // namespace

// The model is made from *m_rights, so m_rights must be initialized first, and that follows the
// order of the member declarations, not of this list.
RecordScreenWidget::RecordScreenWidget(std::unique_ptr<ScreenRights> rights, const ModelMaker& make,
                                       const ListSources& lists, QWidget* parent)
    : QWidget(parent), m_rights(std::move(rights)), m_model(make(*m_rights)) {
    setObjectName(m_model->Table().screenClass.isEmpty() ? m_model->Table().TableName() : m_model->Table().screenClass);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    for (const ButtonSpec& b : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        // Without this, Enter in an edit box could press one of the buttons when the screen stands
        // in a dialog.
        button->setAutoDefault(false);
        // A click leaves the focus in the box it was in, where the edit page opens the next time.
        button->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(button);
        m_buttons[button->objectName()] = button;
    }
    bar->addStretch();
    layout->addLayout(bar);

    m_pages = new QStackedWidget(this);
    m_list = new QTableView(m_pages);
    m_list->setObjectName(QStringLiteral("List"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list gets a function instead of the rows themselves, so each call asks the model for its
    // current ones.
    m_listPane = new ListPane(
        *m_list, RecordListView(lists, m_model->Table(), [this]() -> const std::vector<Record>& { return m_model->Rows(); }),
        lists.store);
    m_pages->addWidget(m_list);
    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("EditPage"));
    BuildEditors(page);
    // The estimates list exists only for this kind of screen; elsewhere m_estimates stays null,
    // which ShowEstimates checks.
    if (dynamic_cast<TAcctScr*>(m_model.get()) != nullptr) {
        m_estimates = new QTableView(page);
        m_estimates->setObjectName(QStringLiteral("Estimates"));
        m_estimates->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_estimateRows = new QStandardItemModel(this);
        m_estimates->setModel(m_estimateRows);
        m_estimates->horizontalHeader()->setStretchLastSection(true);
        m_estimates->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_estimates->setSelectionMode(QAbstractItemView::SingleSelection);
        // The unchecked cast relies on BuildEditors having given the page a QFormLayout.
        static_cast<QFormLayout*>(page->layout())->addRow(tr("Time Estimates"), m_estimates);
        BuildEstimateButtons(page);
    }
    scroll->setWidget(page);
    m_pages->addWidget(scroll);
    layout->addWidget(m_pages, 1);

    // The model binds what the page holds, by name.
    std::vector<ControlSpec> specs;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // A widget on the edit page becomes a bound control when its name starts with d in either
        // case, so a helper widget that the model should not see needs another initial.
        if (!w->objectName().startsWith(QLatin1Char('d'), Qt::CaseInsensitive)) continue;
        // Text is the default for whatever matches none of the classes tested below.
        ControlKind kind = ControlKind::Text;
        if (qobject_cast<QPlainTextEdit*>(w) != nullptr) kind = ControlKind::Memo;
        if (qobject_cast<QCheckBox*>(w) != nullptr) kind = ControlKind::Check;
        if (qobject_cast<QComboBox*>(w) != nullptr) kind = ControlKind::List;
        if (qobject_cast<QLabel*>(w) != nullptr) kind = ControlKind::Label;
        specs.push_back({w->objectName(), kind});
    }
    m_model->SetControls(std::move(specs));

    // Turns a model command into a click handler. With push set, what was typed is taken into the
    // model before the command runs; the others run without reading the editors.
    const auto pick = [this](const std::function<bool()>& command, bool push) {
        return [this, command, push] { Run(command, push); };
    };
    // The handlers keep this reference, so m_model must not be replaced after this point.
    TBrowScr& m = *m_model;
    connect(Button(QStringLiteral("First")), &QPushButton::clicked, this, pick([&m] { return m.First(); }, true));
    connect(Button(QStringLiteral("Previous")), &QPushButton::clicked, this, pick([&m] { return m.Previous(); }, true));
    connect(Button(QStringLiteral("Next")), &QPushButton::clicked, this, pick([&m] { return m.Next(); }, true));
    connect(Button(QStringLiteral("Last")), &QPushButton::clicked, this, pick([&m] { return m.Last(); }, true));
    connect(Button(QStringLiteral("Add")), &QPushButton::clicked, this, pick([&m] { return m.Add(); }, true));
    connect(Button(QStringLiteral("Delete")), &QPushButton::clicked, this, pick([&m] { return m.Delete(); }, false));
    connect(Button(QStringLiteral("Edit")), &QPushButton::clicked, this, pick([&m] { return m.Edit(); }, false));
    connect(Button(QStringLiteral("Save")), &QPushButton::clicked, this, pick([&m] { return m.PostEdit(); }, true));
    connect(Button(QStringLiteral("Cancel")), &QPushButton::clicked, this,
            [this] { Run([this] { return m_model->CancelOrClose(); }, true, true); });
    connect(Button(QStringLiteral("ChangeLog")), &QPushButton::clicked, this,
            pick([&m] { return m.ChangeLog(); }, false));
    connect(Button(QStringLiteral("Print")), &QPushButton::clicked, this, pick([&m] { return m.Print(); }, false));
    connect(Button(QStringLiteral("Refresh")), &QPushButton::clicked, this,
            pick([&m] { return m.RefreshData(); }, false));
    connect(m_list, &QTableView::doubleClicked, this, pick([&m] { return m.Edit(); }, false));
    // The list pane has already set its model, which is what gives the table this selection model.
    // The clicked row is translated twice, from table row to view row and then to the record's
    // index in the model's rows.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& index) {
        if (!m_showing) m_model->SelectRow(ScreenRow(m_listPane->ViewRow(index.row())));
    });
    // Return and the Enter key of the number pad are different keys in Qt, so each gets its own
    // shortcut.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* post = new QShortcut(keys, this);
        post->setContext(Qt::WidgetWithChildrenShortcut);
        connect(post, &QShortcut::activated, this, [this] {
            // On the list page the keys do nothing, since there is no edit to post.
            if (m_model->IsEditing()) Run([this] { return m_model->PostEdit(); }, true);
        });
    }
}

RecordScreenWidget::~RecordScreenWidget() = default;

// Puts a button to the right of an existing editor by replacing the form's field with a row
// holding both. Returns null if the editor is unknown or does not stand in a form layout.
QPushButton* RecordScreenWidget::AddFieldButton(const QString& editorName, const QString& caption,
                                                const QString& objectName) {
    QWidget* editor = Editor(editorName);
    auto* form = editor != nullptr ? qobject_cast<QFormLayout*>(editor->parentWidget()->layout()) : nullptr;
    if (form == nullptr) return nullptr;
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    form->getWidgetPosition(editor, &row, &role);
    if (row < 0) return nullptr;
    auto* button = new QPushButton(caption, editor->parentWidget());
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    // removeWidget takes the editor out of the layout but leaves the form row in place, so the
    // pair can take over the same row beside its label.
    form->removeWidget(editor);
    auto* pair = new QHBoxLayout;
    pair->addWidget(editor, 1);
    pair->addWidget(button);
    form->setLayout(row, QFormLayout::FieldRole, pair);
    return button;
}

QWidget* RecordScreenWidget::Editor(const QString& name) const {
    auto it = m_editors.find(name);
    return it == m_editors.end() ? nullptr : it->second;
}

// at() throws for a name that is not in kButtons.
QPushButton* RecordScreenWidget::Button(const QString& name) const { return m_buttons.at(name); }

// Creates one editor for each control the table calls for and files it in m_editors under the
// control's name, by which the other methods find it. On the security screen the check boxes are
// created first and placed in a second pass.
void RecordScreenWidget::BuildEditors(QWidget* page) {
    auto* form = new QFormLayout(page);
    const Tdb& table = m_model->Table();
    const auto* secScr = dynamic_cast<const TSecScr*>(m_model.get());
    std::map<int, QCheckBox*> rightEditors;
    for (const ControlSpec& spec : TBaseScr::ControlsOfAllFields(table)) {
        // The first character of the control name is a prefix: dHours looks up the field Hours.
        const int field = table.FieldByIdentifier(spec.name.mid(1));
        QWidget* editor = nullptr;
        if (spec.kind == ControlKind::Label) {
            m_updateInfo = new QLabel(page);
            // Keeps Qt from reading characters such as < in the text as markup.
            m_updateInfo->setTextFormat(Qt::PlainText);
            editor = m_updateInfo;
        } else {
            editor = MakeFieldEditor(table, spec.kind, field, page);
        }
        editor->setObjectName(spec.name);
        m_editors[spec.name] = editor;
        // A profile's rights are laid out by their groups below.
        if (secScr != nullptr && field > SP::Description) {
            // Hidden until a row below places it; a right that no row names stays hidden but
            // remains in m_editors.
            editor->hide();
            rightEditors[field] = qobject_cast<QCheckBox*>(editor);
            continue;
        }
        form->addRow(field >= 0 ? table.Def().Field(field).name : QString(), editor);
    }
    if (secScr == nullptr) return;
    QString group;
    int heading = 0;
    for (const TSecScr::RightRow& row : secScr->RightRows()) {
        // A heading is added whenever the group differs from the row before, so the rows of a
        // group have to be adjacent or its heading would appear twice.
        if (row.group != group) {
            group = row.group;
            auto* label = new QLabel(group, page);
            label->setObjectName(QStringLiteral("Group") + QString::number(++heading));
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            form->addRow(label);
        }
        // A row without a field, or one whose editor is not a check box, ends up as plain text.
        QCheckBox* box = row.field >= 0 && rightEditors.count(row.field) != 0 ? rightEditors.at(row.field) : nullptr;
        if (box == nullptr) {
            form->addRow(new QLabel(row.text, page));
            continue;
        }
        box->setText(row.text);
        box->show();
        form->addRow(box);
    }
}

void RecordScreenWidget::FillWidget(QWidget* editor, const BoundControl& c) {
    ShowFieldEditorValue(m_model->Table(), editor, c.field, c.value, c.readOnly, c.maxLength);
    // A read-only line edit stays enabled, so its text can still be selected and copied, while
    // other read-only editors are disabled. The enabled state of a memo is not touched here.
    if (c.kind != ControlKind::Memo)
        editor->setEnabled(c.enabled && !(c.readOnly && qobject_cast<QLineEdit*>(editor) == nullptr));
}

// Copies what was typed into the model. False means that an entry could not be read and the error
// has been shown; values set before it stay set.
bool RecordScreenWidget::PushEdits(bool lenient) {
    if (!m_model->IsEditing()) return true;
    for (const BoundControl& c : m_model->Controls()) {
        if (!c.IsEditable()) continue;
        QWidget* editor = Editor(c.name);
        if (editor == nullptr) continue;
        try {
            const Value typed = FieldEditorValue(m_model->Table(), editor, c.field);
            // Only values that differ from the bound one are passed on, so an untouched editor
            // does not cause a call to SetControlValue.
            if (!(typed == c.value)) (void)m_model->SetControlValue(c.name, typed);
        } catch (const HorvikError& e) {
            // Cancelling counts what does not read as unchanged.
            if (lenient) continue;
            m_model->TheInteraction().ShowError(e.Text());
            return false;
        }
    }
    return true;
}

void RecordScreenWidget::Run(const std::function<bool()>& command, bool pushFirst, bool lenient) {
    // The edit page opens again on the box that had the focus.
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && Editor(focus->objectName()) == focus) {
        m_model->SetFocus(focus->objectName());
    }
    // If the push fails, the command does not run and nothing is redrawn, which leaves the user's
    // entries as typed.
    if (pushFirst && !PushEdits(lenient)) return;
    (void)command();
    // A closed model is not shown again; the owner is only told to close the screen. Otherwise the
    // state is redrawn whether or not the command succeeded.
    if (m_model->IsClosed()) {
        Q_EMIT closeRequested();
        return;
    }
    ShowState();
}

int RecordScreenWidget::ScreenRow(int viewRow) const {
    return RecordOfViewRow(m_listPane->View(), viewRow, m_model->Rows(), m_model->Table());
}

void RecordScreenWidget::ShowState() {
    // Filling the list and selecting a row change the current row, and the handler would otherwise
    // send that back to the model as a user's choice.
    m_showing = true;
    m_listPane->Fill();
    // Goes from the current key to its view row and on to its sorted table row. The result is -1
    // when the record is not in the list, and then no row is selected here.
    const int row = m_listPane->TableRow(m_listPane->View().RowOfKey(m_model->CurrentKey()));
    if (row >= 0) m_list->selectRow(row);
    const bool editing = m_model->IsEditing();
    // Page 0 is the list and page 1 the edit page, in the order the constructor added them.
    m_pages->setCurrentIndex(editing ? 1 : 0);
    if (editing) {
        for (const BoundControl& c : m_model->Controls()) {
            if (QWidget* editor = Editor(c.name)) FillWidget(editor, c);
        }
        if (m_updateInfo != nullptr)
            m_updateInfo->setText(QString(m_model->UpdateInfo()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Comes after the editors are filled, since a disabled widget does not accept the focus.
        if (QWidget* focus = Editor(m_model->FocusControl())) focus->setFocus();
        ShowEstimates();
    }
    const ScreenButtons b = m_model->Buttons();
    for (const char* name : {"First", "Previous", "Next", "Last"})
        Button(QString::fromLatin1(name))->setEnabled(b.navigation);
    Button(QStringLiteral("Refresh"))->setEnabled(b.refresh);
    Button(QStringLiteral("Add"))->setEnabled(b.add);
    Button(QStringLiteral("Delete"))->setEnabled(b.del);
    Button(QStringLiteral("ChangeLog"))->setEnabled(b.changeLog);
    Button(QStringLiteral("Save"))->setVisible(b.save);
    Button(QStringLiteral("Edit"))->setVisible(!editing);
    Button(QStringLiteral("Cancel"))->setText(b.cancelCaption);
    // Cleared before the signal, so that a receiver changing the selection is heard.
    m_showing = false;
    Q_EMIT captionChanged(m_model->Caption());
}

// Adds the buttons for the estimates under their list. The constructor calls it only for an
// account screen, so jobs is not null here.
void RecordScreenWidget::BuildEstimateButtons(QWidget* page) {
    auto* jobs = dynamic_cast<TAcctScr*>(m_model.get());
    m_estimateBar = new QWidget(page);
    auto* bar = new QHBoxLayout(m_estimateBar);
    bar->setContentsMargins(0, 0, 0, 0);
    // The selected row of the detail list, by its link.
    const auto selected = [this]() -> QString {
        const QModelIndex current = m_estimates->currentIndex();
        if (!current.isValid() || current.row() >= static_cast<int>(m_estimateLinks.size())) return QString();
        return m_estimateLinks[static_cast<std::size_t>(current.row())];
    };
    const auto edit = [this, jobs] {
        (void)ExecAndFree(new EstimateForm(jobs->EstimateScreen(), this));
        // The edit is ended after the dialog whatever its result, which is why that result is
        // ignored.
        jobs->EstimateScreen().EndEdit();
    };
    const struct {
        const char* name;
        const char* caption;
        std::function<void()> run;
    } buttons[] = {
        {"EstimateAdd", "Add Estimate", [jobs, edit] { if (jobs->AddEstimate()) edit(); }},
        {"EstimateEdit", "Edit Estimate",
         [jobs, edit, selected] {
             if (!selected().isEmpty() && jobs->EditEstimate(selected())) edit();
         }},
        {"EstimateDelete", "Delete Estimate",
         [jobs, selected] {
             if (!selected().isEmpty()) (void)jobs->DeleteEstimate(selected());
         }},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(tr(b.caption), m_estimateBar);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        // run is captured by copy because the buttons array is gone once this method returns. The
        // list is redrawn after each click, even if nothing was changed.
        connect(button, &QPushButton::clicked, this, [this, run = b.run] {
            run();
            ShowEstimates();
        });
        bar->addWidget(button);
    }
    bar->addStretch();
    static_cast<QFormLayout*>(page->layout())->addRow(QString(), m_estimateBar);
}

void RecordScreenWidget::ShowEstimates() {
    auto* jobs = dynamic_cast<TAcctScr*>(m_model.get());
    if (jobs == nullptr || m_estimates == nullptr) return;
    m_estimates->setVisible(jobs->ShowsEstimates());
    m_estimateBar->setVisible(jobs->ShowsEstimates());
    // Rows and links are cleared and refilled together, so that row n of the list always belongs
    // to m_estimateLinks[n]. They are filled even while the list is hidden.
    m_estimateRows->clear();
    m_estimateLinks.clear();
    const Tdb& est = jobs->EstTable();
    // The order here sets both the header and the cells of each row.
    const int columns[] = {Est::Position, Est::Phase, Est::Hours, Est::Enabled};
    QStringList header;
    for (int field : columns) header << est.Def().Field(field).name;
    m_estimateRows->setHorizontalHeaderLabels(header);
    for (const Record& r : jobs->Estimates()) {
        m_estimateLinks.push_back(r.Text(Est::Link));
        QList<QStandardItem*> items;
        // The phase shows as its record, as the log shows a related record.
        for (int field : columns)
            items << new QStandardItem(field == Est::Phase ? FieldLogText(est, field, r.Get(field))
                                                           : FieldDisplayText(est, field, r.Get(field)));
        m_estimateRows->appendRow(items);
    }
}

}  // namespace horvik::ui
