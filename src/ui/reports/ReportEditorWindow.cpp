/*
 * Shows a library of reports as a list and edits one of them at a time. FillList stores each
 * report's link in its table row, SelectedLink reads it back, and Edit loads that report into the
 * edit page. The helper buttons change only the text on that page; nothing reaches the model's
 * library until Save passes the fields to it, after which the list is read again. The button
 * actions run through AddButton, which turns a HorvikError into a message. The window asks its
 * owner for work through the functions choose, runReport and saved, of which only choose has a
 * default.
 */
#include "ui/reports/ReportEditorWindow.h"

#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "shell/ReportSession.h"
#include "ui/reports/ReportEditorHighlighter.h"

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

namespace horvik {

namespace {

// The list selection window: the items in a list, the chosen row or none.
std::optional<int> ChooseFromList(QWidget* parent, const EditorChoices& choices) {
    // Tells a cancelled dialog from an accepted one, which the returned text alone does not.
    bool ok = false;
    const QString item = QInputDialog::getItem(parent, choices.caption, choices.caption, choices.items, 0, false, &ok);
    if (!ok) return std::nullopt;
    // The dialog returns the item's text and not its row, so the row is looked up again; among
    // equal items the first one counts.
    const qsizetype at = choices.items.indexOf(item);
    return at < 0 ? std::nullopt : std::optional<int>(static_cast<int>(at));
}

}  // namespace

// Builds both pages before it fills the list, as FillList needs the table. The model has been
// moved into m_model by the time the body runs, so the body must use the member and not the
// parameter.
ReportEditorWindow::ReportEditorWindow(std::unique_ptr<TResoForm> model, Interaction& interaction, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_interaction(interaction) {
    setObjectName(QStringLiteral("TResoForm"));
    // The lists of the helper buttons, Make Export and Import all go through this function, so
    // replacing it after construction replaces every choice dialog of the window.
    choose = [this](const EditorChoices& choices) { return ChooseFromList(this, choices); };
    m_pages = new QStackedWidget(this);

    auto* listPage = new QWidget(m_pages);
    m_list = new QTableWidget(listPage);
    m_list->setObjectName(QStringLiteral("reportList"));
    m_list->setColumnCount(3);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Group"), QStringLiteral("Description"), QStringLiteral("Last Update")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    const QFontMetrics metrics(font());
    // Group 10 characters, Description 30, Last Update 20.
    for (const auto& [column, chars] : {std::pair{0, 10}, std::pair{1, 30}, std::pair{2, 20}}) {
        m_list->setColumnWidth(column, metrics.averageCharWidth() * chars);
    }
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { Edit(SelectedLink()); });
    auto* listButtons = new QHBoxLayout;
    // Running from the list is offered only for the user-defined library; for another kind the
    // button exists but stays hidden.
    const bool user = m_model->Kind() == TResoForm::Library::UserDefined;
    // No access keys here: the editor shares the main window with the menus (Alt+A, Alt+E) and the
    // report panel, whose Alt+R runs its own selection.
    AddButton(listButtons, QStringLiteral("Add"), "Add", [this] { Edit(QString()); })->setEnabled(m_model->CanSave());
    AddButton(listButtons, QStringLiteral("Edit"), "Edit", [this] { Edit(SelectedLink()); });
    AddButton(listButtons, QStringLiteral("Run Selected Report"), "RunSelectedReport", [this] { RunSelected(); })
        ->setVisible(user);
    AddButton(listButtons, QStringLiteral("Close"), "Close", [this] { Q_EMIT closeRequested(); });
    listButtons->addStretch();
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->addWidget(m_list, 1);
    listLayout->addLayout(listButtons);

    auto* editPage = new QWidget(m_pages);
    m_description = new QLineEdit(editPage);
    m_description->setObjectName(QStringLiteral("dDescription"));
    // The limit also cuts text set by code, so a description from Make Export or Import is
    // shortened to 30 characters too.
    m_description->setMaxLength(30);
    m_group = new QComboBox(editPage);
    m_group->setObjectName(QStringLiteral("dGroup"));
    // A group that no report uses yet can be typed in.
    m_group->setEditable(true);
    m_link = new QLineEdit(editPage);
    m_link->setObjectName(QStringLiteral("dLink"));
    // The link tells the model which report is being saved, so it is shown but cannot be changed;
    // it is empty for a new report.
    m_link->setReadOnly(true);
    m_updated = new QLabel(editPage);
    m_updated->setObjectName(QStringLiteral("UpdateInfo"));
    m_script = new QPlainTextEdit(editPage);
    m_script->setObjectName(QStringLiteral("dData"));
    // Columns line up, whichever fixed font the platform names.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    m_script->setFont(fixed);
    m_script->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The document owns the highlighter and deletes it, which is why the member is a plain
    // pointer.
    m_highlighter = new ReportEditorHighlighter(m_script->document());
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("Group"), m_group);
    form->addRow(QStringLiteral("Link"), m_link);
    form->addRow(m_updated);
    auto* helpers = new QHBoxLayout;
    AddButton(helpers, QStringLiteral("File&s"), "Files", [this] { InsertChoice(m_model->Files()); });
    // Keys and Fields depend on what the script says, so its text is read at each click and not
    // when the button is made.
    AddButton(helpers, QStringLiteral("&Keys"), "Keys", [this] { InsertChoice(m_model->Keys(m_script->toPlainText())); });
    AddButton(helpers, QStringLiteral("&Fields"), "Fields",
              [this] { InsertChoice(m_model->Fields(m_script->toPlainText())); });
    AddButton(helpers, QStringLiteral("F&ormulas"), "Formulas", [this] { InsertChoice(m_model->Formulas()); });
    AddButton(helpers, QStringLiteral("&Test Report"), "TestReport", [this] { TestReport(); });
    AddButton(helpers, QStringLiteral("Make Export"), "MakeExport", [this] { MakeExport(); });
    AddButton(helpers, QStringLiteral("Import"), "Import", [this] { Import(); });
    AddButton(helpers, QStringLiteral("Save as txt"), "SaveAsText", [this] { SaveAsText(); });
    helpers->addStretch();
    auto* editButtons = new QHBoxLayout;
    AddButton(editButtons, QStringLiteral("Save"), "Save", [this] { Save(); })->setVisible(m_model->CanSave());
    // Goes back without asking and drops the edits; the next Edit fills every field anew.
    AddButton(editButtons, QStringLiteral("Cancel"), "Cancel", [this] { ShowList(); });
    editButtons->addStretch();
    auto* editLayout = new QVBoxLayout(editPage);
    editLayout->addLayout(form);
    editLayout->addLayout(helpers);
    editLayout->addWidget(m_script, 1);
    editLayout->addLayout(editButtons);

    // The order sets the page numbers used elsewhere: 0 is the list for ShowList, 1 the edit page
    // for Edit and IsEditing.
    m_pages->addWidget(listPage);
    m_pages->addWidget(editPage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    FillList();
}

ReportEditorWindow::~ReportEditorWindow() = default;

// Makes a button, adds it to the row and returns it so that the caller can disable or hide it. The
// name becomes the object name by which the button can be found.
QPushButton* ReportEditorWindow::AddButton(QLayout* row, const QString& caption, const char* name,
                                           const std::function<void()>& run) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    // run is captured by value, since the reference passed in is gone long before the first click.
    connect(button, &QPushButton::clicked, this, [this, run] {
        // Qt does not support exceptions leaving a slot, so the error must be caught here.
        try {
            run();
        } catch (const HorvikError& e) {
            m_interaction.ShowError(e.TextWithCode());
        }
    });
    row->addWidget(button);
    return button;
}

bool ReportEditorWindow::IsEditing() const { return m_pages->currentIndex() == 1; }

// Reads the library again and rebuilds the rows, so a report just saved appears with its new
// values.
void ReportEditorWindow::FillList() {
    m_model->Reload();
    const std::vector<EditorRow>& rows = m_model->Rows();
    m_list->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        const QString texts[] = {rows[i].group, rows[i].description, rows[i].lastUpdate};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            // Each cell of the row carries the link, though SelectedLink reads only column 0.
            item->setData(Qt::UserRole, rows[i].link);
            // The table takes ownership of the item and deletes the one it replaces.
            m_list->setItem(row, column, item);
        }
    }
    // A selected first row gives Edit and Run a target at once; an empty list has none.
    if (!rows.empty()) m_list->selectRow(0);
}

void ReportEditorWindow::ShowList() {
    FillList();
    m_pages->setCurrentIndex(0);
}

// Without a current row currentRow is -1, the table returns no item, and the link comes out empty.
QString ReportEditorWindow::SelectedLink() const {
    const QTableWidgetItem* item = m_list->item(m_list->currentRow(), 0);
    return item != nullptr ? item->data(Qt::UserRole).toString() : QString();
}

// An empty link clears all fields for a new report. A link the model no longer finds returns
// before anything is touched, so the current page stays as it is.
void ReportEditorWindow::Edit(const QString& link) {
    const std::optional<ReportEntry> report = link.isEmpty() ? std::nullopt : m_model->Report(link);
    if (!link.isEmpty() && !report) return;
    m_group->clear();
    // Adding items to an empty combo box selects the first of them, so the report's own group must
    // be set after this.
    m_group->addItems(m_model->Groups());
    m_description->setText(report ? report->description : QString());
    m_group->setCurrentText(report ? report->group : QString());
    m_link->setText(report ? report->link : QString());
    QString updated;
    // The date is taken from the list's rows, not from the report entry. It stays blank for a new
    // report or a row without a date.
    for (const EditorRow& row : m_model->Rows()) {
        if (report && row.link == report->link && !row.lastUpdate.isEmpty()) updated = QStringLiteral("Updated ") + row.lastUpdate;
    }
    m_updated->setText(updated);
    m_script->setPlainText(report ? report->script : QString());
    m_pages->setCurrentIndex(1);
    m_script->setFocus();
}

// Puts the chosen row's insert text at the cursor, replacing any selection. When the model gives a
// refusal, that is shown in place of the list.
void ReportEditorWindow::InsertChoice(const EditorChoices& choices) {
    if (!choices.refusal.isEmpty()) {
        m_interaction.ShowError(choices.refusal);
        return;
    }
    const std::optional<int> at = choose(choices);
    // items and inserts are matched by row, and the row comes from a replaceable function, so it
    // is checked against inserts before use.
    if (!at || *at < 0 || *at >= choices.inserts.size()) return;
    m_script->insertPlainText(choices.inserts[*at]);
    m_script->setFocus();
}

// Runs the text as it stands on the page, saved or not. Without runReport it does nothing, and
// without an error place the cursor stays put.
void ReportEditorWindow::TestReport() {
    if (!runReport) return;
    const ReportResult result = runReport(m_description->text(), m_script->toPlainText());
    const std::optional<TResoForm::Place> place = TResoForm::ErrorPlace(result.scriptError);
    if (!place) return;
    // Blocks are numbered from 0, so the place's line is used as a number from 0 as well.
    const QTextBlock block = m_script->document()->findBlockByNumber(place->line);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    // A block's length counts its line end, so length - 1 is the last position on the line. For
    // "SORT Name" the length is 10, and column 40 is brought back to 9 instead of running into the
    // next line.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::min(place->column, block.length() - 1));
    m_script->setTextCursor(cursor);
    m_script->setFocus();
}

// Replaces script, group and description with a generated export. The link is left alone, so a
// later Save still passes the link of the report that was opened.
void ReportEditorWindow::MakeExport() {
    if (!m_interaction.Question(QString::fromLatin1(kMakeExportQuestion), false)) return;
    // The inserts double as the source of the table name: from "Data Orders" the first five
    // characters are dropped, leaving "Orders".
    const EditorChoices files = m_model->Files();
    const std::optional<int> at = choose(files);
    if (!at) return;
    // "Data " and the table name.
    const std::optional<TResoForm::ExportScript> made = m_model->MakeExport(files.inserts[*at].mid(5));
    if (!made) return;
    m_script->setPlainText(made->script);
    m_group->setCurrentText(made->group);
    m_description->setText(made->description);
}

// Copies another report's script into the page; group and link stay. The question comes after the
// choice, so cancelling the list asks nothing, and an empty script is replaced without asking.
void ReportEditorWindow::Import() {
    const EditorChoices reports = m_model->ImportChoices();
    const std::optional<int> at = choose(reports);
    if (!at) return;
    if (!m_script->toPlainText().isEmpty() && !m_interaction.Question(QString::fromLatin1(kReplaceScriptQuestion), false)) {
        return;
    }
    // The row refers to the list ImportChoices returned, so both must keep the same order.
    const std::optional<ReportEntry> report = m_model->ImportChoice(*at);
    if (!report) return;
    m_script->setPlainText(report->script);
    // A description already typed is kept.
    if (m_description->text().isEmpty()) m_description->setText(report->description);
}

// Writes the text on the page as UTF-8, including edits not yet saved to the library. An empty
// path means no file was chosen.
void ReportEditorWindow::SaveAsText() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString path = m_interaction.ChooseFile({QStringLiteral("Save report script as"), QStringLiteral("*.txt"),
                                                   desktop + QLatin1Char('/') + m_description->text() +
                                                       QStringLiteral(".txt"),
                                                   true});
    if (path.isEmpty()) return;
    QSaveFile file(path);
    const QByteArray text = m_script->toPlainText().toUtf8();
    // QSaveFile writes to a temporary file and puts it in place only at commit, so after a failed
    // or short write an existing file keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        m_interaction.ShowError(file.errorString() + QStringLiteral(": ") + path);
    }
}

void ReportEditorWindow::Save() {
    const SaveOutcome outcome =
        m_model->Save(m_link->text(), m_description->text(), m_group->currentText(), m_script->toPlainText());
    // A refusal leaves the edit page open with its text, so the user can correct it and save
    // again.
    if (!outcome.saved) {
        m_interaction.ShowError(outcome.refusal);
        return;
    }
    // The owner is told only after the model has saved, and before the list is rebuilt.
    if (saved) saved();
    ShowList();
}

// The model decides whether the selected report may run; for none, nothing happens. The result is
// dropped, as the list page has no script in which to show an error place.
void ReportEditorWindow::RunSelected() {
    const std::optional<ReportEntry> report = m_model->RunnableReport(SelectedLink());
    if (report && runReport) (void)runReport(report->description, report->script);
}

}  // namespace horvik
