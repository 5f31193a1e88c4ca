/*
 * Puts a list page and an edit page over the models of the time records and of the clocked-in
 * rows. Buttons and shortcuts lead to TimeScreenFrame::Run, which first pushes typed changes into
 * a model being edited, where the command asks for it, then runs the command and redraws from the
 * model through ShowState, or asks to be closed. FieldEditPage keeps the values its boxes held
 * when last filled, and only boxes that differ from them are pushed. Derived constructors must
 * call AddCommands before ShowState can run, and do not call ShowState themselves.
 */
#include "ui/screens/TimeScreenWidgets.h"

#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "store/DataModule.h"
#include "reports/listview/RecordList.h"
#include "store/Tdb.h"
#include "store/schema/TimesTables.h"
#include "ui/screens/FieldEditors.h"
#include "ui/screens/ListViewModel.h"
#include "ui/screens/ScreenPrint.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace horvik::ui {

// Keeps a reference to the table, which must outlive the page, since filling and reading the boxes
// go back to its field definitions.
FieldEditPage::FieldEditPage(const Tdb& table, QWidget* parent) : QWidget(parent), m_table(table) {
    setObjectName(QStringLiteral("EditPage"));
    auto* form = new QFormLayout(this);
    for (const ControlSpec& spec : TBaseScr::ControlsOfAllFields(table)) {
        // Drops the leading "d" of the control's name, so "dXyz" looks up the field "Xyz".
        const int field = table.FieldByIdentifier(spec.name.mid(1));
        // The audit block has no box of its own here.
        if (field < 0 || spec.kind == ControlKind::Label) continue;
        QWidget* editor = MakeFieldEditor(table, spec.kind, field, this);
        editor->setObjectName(spec.name);
        m_editors[spec.name] = {field, editor};
        form->addRow(table.Def().Field(field).name, editor);
    }
}

// Finds only the boxes registered by the constructor. The hours box that TimeRecordScreenWidget
// adds to the same form is not among them.
QWidget* FieldEditPage::Editor(const QString& name) const {
    auto it = m_editors.find(name);
    return it == m_editors.end() ? nullptr : it->second.second;
}

void FieldEditPage::Fill(const Record& image, const std::function<bool(int)>& shown,
                         const std::function<bool(int)>& typeable) {
    auto* form = static_cast<QFormLayout*>(layout());
    // Starts the baseline afresh, so a field that was typeable at the last fill but is not now
    // cannot be reported by Changes.
    m_shown.clear();
    for (const auto& [name, entry] : m_editors) {
        const auto [field, editor] = entry;
        const bool typed = typeable(field);
        ShowFieldEditorValue(m_table, editor, field, image.Get(field), !typed, m_table.Def().Field(field).size);
        // A line edit stays enabled even when it may not be changed, since a disabled one would
        // not let its text be selected and copied. Other widgets are disabled.
        editor->setEnabled(typed || qobject_cast<QLineEdit*>(editor) != nullptr);
        form->setRowVisible(editor, shown(field));
        // Without an entry in m_shown the field is skipped by Changes, so a field that may not be
        // typed is never pushed.
        if (!typed) continue;
        // The value as the box reads it back: a box left alone is no change, whatever its display rounds.
        try {
            m_shown[field] = FieldEditorValue(m_table, editor, field);
        } catch (const HorvikError&) {
            // A box that does not read back still gets a baseline, so that Changes goes on
            // watching it and can report it once its text reads.
            m_shown[field] = image.Get(field);
        }
    }
}

// Compares each typeable box with its baseline from the last Fill. The result follows the map's
// order, by object name and not by field number or order of typing, and PushChange is later called
// in that same order. The baseline is left as it is, so a second call without a Fill reports the
// same changes again.
std::vector<std::pair<int, Value>> FieldEditPage::Changes() const {
    std::vector<std::pair<int, Value>> changes;
    for (const auto& [name, entry] : m_editors) {
        const auto [field, editor] = entry;
        auto shown = m_shown.find(field);
        if (shown == m_shown.end()) continue;
        Value typed = FieldEditorValue(m_table, editor, field);
        if (!(typed == shown->second)) changes.emplace_back(field, std::move(typed));
    }
    return changes;
}

TimeScreenFrame::TimeScreenFrame(const Tdb& table, const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    m_bar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last item of the bar and keeps the buttons to the left; AddButton
    // counts on it.
    bar->addStretch();
    layout->addWidget(m_bar);
    m_pages = new QStackedWidget(this);
    m_list = new QTableView(m_pages);
    m_list->setObjectName(QStringLiteral("List"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list must be added first and the scroll area second: ShowFrame switches between them by
    // the indexes 0 and 1.
    m_pages->addWidget(m_list);
    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    m_page = new FieldEditPage(table, scroll);
    scroll->setWidget(m_page);
    m_pages->addWidget(scroll);
    layout->addWidget(m_pages, 1);
}

// Throws std::out_of_range for an unknown name, so ShowFrame works only after AddCommands has made
// the buttons.
QPushButton* TimeScreenFrame::Button(const QString& name) const { return m_buttons.at(name); }

void TimeScreenFrame::AddButton(const QString& name, const QString& caption, std::function<void()> run) {
    auto* button = new QPushButton(caption, m_bar);
    button->setObjectName(name);
    button->setAutoDefault(false);
    // A click leaves the keyboard focus in the box being typed in.
    button->setFocusPolicy(Qt::NoFocus);
    auto* bar = static_cast<QHBoxLayout*>(m_bar->layout());
    // Inserts just before the stretch: with three buttons the count is 4, so the new one goes to
    // index 3 and the stretch moves to 4.
    bar->insertWidget(bar->count() - 1, button);
    connect(button, &QPushButton::clicked, this, std::move(run));
    m_buttons[name] = button;
}

void TimeScreenFrame::AddCommands(TBrowScr& screen, Interaction& ui) {
    m_screen = &screen;
    m_ui = &ui;
    // Hands the model a way to print this widget. The callback holds this frame, so it must not be
    // called once the frame is gone.
    screen.printScreen = [this] { PrintScreen(*this); };
    // The list's current row is the record the browsing commands act on.
    const auto selected = [this](const std::function<bool()>& command) {
        return [this, command] {
            Run([this, command] {
                // During an edit the list is hidden and the model keeps its record, so the row is
                // passed on only while browsing.
                if (!m_screen->IsEditing()) m_screen->SelectRow(ScreenRow(SelectedRow()));
                return command();
            },
                false);
        };
    };
    AddButton(QStringLiteral("Add"), tr("Add"), [this] { Run([this] { return m_screen->Add(); }, true); });
    AddButton(QStringLiteral("Edit"), tr("Edit"), selected([this] { return m_screen->Edit(); }));
    AddButton(QStringLiteral("Delete"), tr("Delete"), selected([this] { return m_screen->Delete(); }));
    AddButton(QStringLiteral("Save"), tr("Save"), [this] { Run([this] { return m_screen->PostEdit(); }, true); });
    // Typed values are pushed before cancelling so that the model knows of them, leniently so that
    // a value that does not read cannot keep the user from leaving. The caption is only a start;
    // ShowFrame replaces it with the model's.
    AddButton(QStringLiteral("Cancel"), tr("Close"),
              [this] { Run([this] { return m_screen->CancelOrClose(); }, true, true); });
    AddButton(QStringLiteral("Refresh"), tr("Refresh Data"), [this] { Run([this] { return m_screen->RefreshData(); }, false); });
    AddButton(QStringLiteral("Print"), tr("Print"), [this] { Run([this] { return m_screen->Print(); }, false); });
    connect(List(), &QTableView::doubleClicked, this, [this] { Button(QStringLiteral("Edit"))->click(); });
    // Qt reports the main Return key and the keypad's Enter as different keys, so each needs its
    // own shortcut.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* post = new QShortcut(keys, this);
        // Limits the shortcut to when the focus is in this frame or one of its children, so that
        // other screens in the same window do not react to it.
        post->setContext(Qt::WidgetWithChildrenShortcut);
        connect(post, &QShortcut::activated, this, [this] {
            if (m_screen->IsEditing()) Run([this] { return m_screen->PostEdit(); }, true);
        });
    }
}

bool TimeScreenFrame::Push(bool lenient) {
    try {
        // Changes builds its whole list before the first PushChange, so a box that does not read
        // means that nothing is pushed. An error thrown by PushChange itself comes later and
        // leaves the earlier changes in the model.
        for (const auto& [field, value] : m_page->Changes()) PushChange(field, value);
        PushExtra();
    } catch (const HorvikError& e) {
        if (lenient) return true;
        m_ui->ShowError(e.Text());
        return false;
    }
    return true;
}

void TimeScreenFrame::Run(const std::function<bool()>& command, bool push, bool lenient) {
    // While browsing there is nothing to push and the command runs directly. Its result is dropped
    // because the model's state, read below, decides what is shown.
    if (!push || !m_screen->IsEditing() || Push(lenient)) (void)command();
    // Must come before ShowState, so that a closed model is not asked for its rows or image again.
    if (m_screen->IsClosed()) {
        Q_EMIT closeRequested();
        return;
    }
    ShowState();
}

void TimeScreenFrame::ShowFrame() {
    const bool editing = m_screen->IsEditing();
    m_pages->setCurrentIndex(editing ? 1 : 0);
    const ScreenButtons b = m_screen->Buttons();
    Button(QStringLiteral("Add"))->setEnabled(b.add);
    Button(QStringLiteral("Delete"))->setEnabled(b.del);
    Button(QStringLiteral("Refresh"))->setEnabled(b.refresh);
    Button(QStringLiteral("Save"))->setVisible(b.save);
    Button(QStringLiteral("Edit"))->setVisible(!editing);
    Button(QStringLiteral("Cancel"))->setText(b.cancelCaption);
    Q_EMIT captionChanged(m_screen->Caption());
}

int TimeScreenFrame::SelectedRow() const {
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

TimeRecordScreenWidget::TimeRecordScreenWidget(std::unique_ptr<TTimeScr> model, PunchContext& context,
                                               const ListSources& lists, QWidget* parent)
    : TimeScreenFrame(context.Data().Times(), QStringLiteral("TTimeScr"), parent),
      m_model(std::move(model)) {
    // The list shows the screen's lines, one text column each, as a list view of the records behind them.
    TTimeScr& m = *m_model;
    // The view and its callbacks hold this widget and read m_lineRecords and m_lineOfLink when
    // they are called, so ShowState can refill both without making a new view.
    auto view = std::make_unique<TRView>(lists.env, QStringLiteral("TTimeScr"), QString::fromLatin1(kRecordListName),
                                         lists.store);
    view->SetTable(RVTable::Of(context.Data().Times(), [this]() -> const std::vector<Record>& { return m_lineRecords; }));
    view->onCreateFields = [&m](TRView& v) {
        for (const TimeListColumnInfo& c : m.Columns()) v.AddColumn(0, c.caption, QStringLiteral("S"), c.visible, 12);
    };
    view->onBuildLine = [this](const Record& r, RVRow& row) {
        const auto line = m_lineOfLink.constFind(r.Text(Times::Link));
        if (line == m_lineOfLink.constEnd()) return;
        const QStringList& texts = m_model->Lines()[*line].texts;
        // The texts start at cell 1, leaving cell 0 alone, and stop at the shorter side: five
        // texts and four cells fill cells 1 to 3 from texts 0 to 2.
        for (qsizetype i = 0; i < texts.size() && static_cast<std::size_t>(i + 1) < row.cells.size(); ++i) {
            row.cells[static_cast<std::size_t>(i + 1)] = FValue::String(texts.at(i));
        }
    };
    m_rows = new ListPane(*List(), std::move(view), lists.store);
    AddCommands(*m_model, context.Ui());
    // The hours box moves the out time; it is no field of the record.
    m_hours = new QLineEdit(&Page());
    m_hours->setObjectName(QStringLiteral("dHours"));
    // The box sits in the page's form but is unknown to Fill and Changes, so ShowState fills it
    // and PushExtra reads it back.
    static_cast<QFormLayout*>(Page().layout())->addRow(tr("Hours"), m_hours);
}

// Gives the link rather than a row number, since a link still names the same record after the list
// is refilled or sorted differently. Empty when no row is current.
QString TimeRecordScreenWidget::SelectedLink() const {
    const int row = m_rows->ViewRow(SelectedRow());
    return row >= 0 ? m_rows->View().Row(row).key : QString();
}

// The screen's rows are its lines: the list's row is found by the link it shows.
int TimeRecordScreenWidget::ScreenRow(int tableRow) const {
    const int viewRow = m_rows->ViewRow(tableRow);
    if (viewRow < 0) return -1;
    const QString& link = m_rows->View().Row(viewRow).key;
    const auto line = m_lineOfLink.constFind(link);
    return line == m_lineOfLink.constEnd() ? -1 : static_cast<int>(*line);
}

void TimeRecordScreenWidget::ShowState() {
    TTimeScr& m = *m_model;
    // Has to be read before the lines are rebuilt and the list refilled, as the current row may
    // then stand for another record.
    const QString selected = SelectedLink();
    m_lineRecords.clear();
    m_lineOfLink.clear();
    for (std::size_t i = 0; i < m.Lines().size(); ++i) {
        const TimeRecordLine& line = m.Lines()[i];
        const Record* record = m.Window().Find(line.link);
        if (record == nullptr) continue;
        // Stores the index in Lines, not in m_lineRecords. If the second of three lines has no
        // record, two records are kept, but the third line still maps to 2, the number ScreenRow
        // must return.
        m_lineOfLink.insert(line.link, i);
        m_lineRecords.push_back(*record);
    }
    m_rows->View().Select(m_rows->View().RowOfKey(selected));
    m_rows->Fill();
    // The table row is looked up only after Fill, when the table holds the new rows. A record that
    // has gone leaves nothing to reselect.
    const int row = m_rows->TableRow(m_rows->View().SelectedRow());
    if (!selected.isEmpty() && row >= 0) List()->selectRow(row);
    if (m.IsEditing()) {
        // The pay rates and the item code show only where they may be typed; the rest shows read only.
        const auto shown = [&m](int field) {
            const bool rightBound = field == Times::PayRate || field == Times::OTRate || field == Times::DTRate ||
                                    field == Times::InWS;
            return !rightBound || m.IsTypeable(field);
        };
        Page().Fill(m.Image(), shown, [&m](int field) { return m.IsEditable() && m.IsTypeable(field); });
        m_hours->setReadOnly(!m.IsEditable());
        // The text is kept for comparison in place of the number: 7.333 hours show as "7.33", and
        // an untouched box must not count as a change to 7.33.
        m_hoursShown = QString::number(m.Hours(), 'f', 2);
        m_hours->setText(m_hoursShown);
    }
    ShowFrame();
}

// Sends the fields that have a setter of their own in the model through it, and the others through
// SetField. The result of SetField is not reported; the next ShowState during the edit fills the
// box with what the model then holds.
void TimeRecordScreenWidget::PushChange(int field, const Value& value) {
    TTimeScr& m = *m_model;
    switch (field) {
        case Times::InDate:
            m.SetIn(value.ToDateTime());
            break;
        case Times::OutDate:
            m.SetOut(value.ToDateTime());
            break;
        case Times::Emp:
            m.SetEmployee(value.ToString());
            break;
        case Times::Job:
            m.SetJob(value.ToString());
            break;
        case Times::Phase:
            m.SetPhase(value.ToString());
            break;
        case Times::TimeHT:
            m.SetType(static_cast<HoursType>(value.ToInteger()));
            break;
        default:
            (void)m.SetField(field, value);
            break;
    }
}

// Runs after the field changes, so hours typed together with a new in or out time are applied
// last, on top of those times.
void TimeRecordScreenWidget::PushExtra() {
    if (m_hours->text() != m_hoursShown) m_model->SetHours(m_hours->text().toDouble());
}

InScreenWidget::InScreenWidget(std::unique_ptr<TInScr> model, PunchContext& context, const ListSources& lists,
                               QWidget* parent)
    : TimeScreenFrame(context.Data().In(), QStringLiteral("TInScr"), parent), m_model(std::move(model)) {
    m_model->OpenBrowsing();
    // The rows are fetched from the model through the callback, so the list follows the model
    // without a copy kept here.
    m_rows = new ListPane(
        *List(),
        RecordListView(lists, context.Data().In(), [this]() -> const std::vector<Record>& { return m_model->Rows(); }),
        lists.store);
    AddCommands(*m_model, context.Ui());
}

// Goes from table row to view row to the model's row, because the list's order need not be that of
// Rows.
int InScreenWidget::ScreenRow(int tableRow) const {
    return RecordOfViewRow(m_rows->View(), m_rows->ViewRow(tableRow), m_model->Rows(), m_model->Table());
}

void InScreenWidget::ShowState() {
    TInScr& m = *m_model;
    m_rows->Fill();
    if (m.IsEditing()) {
        // Every field is shown here, and the model's read-only state overrules what is typeable
        // field by field.
        Page().Fill(
            m.Image(), [](int) { return true; }, [&m](int field) { return !m.IsReadOnly() && m.IsTypeable(field); });
    }
    ShowFrame();
}

void InScreenWidget::PushChange(int field, const Value& value) {
    TInScr& m = *m_model;
    // The employee goes through its own setter, as on the time records screen; the other fields
    // share SetField.
    if (field == In::Emp) {
        (void)m.SetEmployee(value.ToString());
    } else {
        (void)m.SetField(field, value);
    }
}

}  // namespace horvik::ui
