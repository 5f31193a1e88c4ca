/*
 * Shows a person's mail, the dialog for writing it and the mail archive, each as a thin layer over
 * a model object that holds the rows, the current row and the rules. Button slots call that
 * object, mostly under RunGuarded, and then redraw from it through ShowRows, so the windows keep
 * no row state of their own. Adding, replying and editing all yield a draft, which RunDraft passes
 * to the edit dialog before reloading the list. Stored texts use CR LF and text boxes use LF, so
 * texts are converted on the way in and out.
 */
#include "ui/mail/MailWindow.h"

#include "core/Interaction.h"
#include "store/DataModule.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/mail/MailListModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace horvik::ui {

namespace {

// Gives both windows the same list: whole rows, one at a time, no editing in place. The view does
// not own the model, which belongs to the window that made it.
QTableView* MakeList(QAbstractItemModel* model, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setObjectName(QStringLiteral("mailList"));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    return view;
}

QPlainTextEdit* MakeTextBox(QWidget* parent) {
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(QStringLiteral("mailText"));
    text->setReadOnly(true);
    return text;
}

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent, QLayout* row) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
}

// Memo texts keep CR LF; the text box works with LF.
QString BoxText(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
// Expects text with bare LF, as toPlainText returns it. A text that already had CR LF would get a
// second CR before each line end.
QString StoredText(QString text) { return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }

}  // namespace

// Qt::Window makes this a window of its own even when it has a parent. The list stays empty until
// Open names the owner whose mail to show.
MailWindow::MailWindow(DataModule& tables, Interaction& ui, QWidget* parent)
    : QWidget(parent, Qt::Window), m_data(tables), m_ui(ui), m_screen(tables, ui),
      m_model(new MailListModel(true, this)) {
    setObjectName(QStringLiteral("MailWindow"));
    setWindowTitle(QString::fromLatin1(kMailCaption));
    auto* layout = new QVBoxLayout(this);
    m_list = MakeList(m_model, this);
    m_text = MakeTextBox(this);
    layout->addWidget(m_list, 3);
    layout->addWidget(m_text, 2);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(Button(QStringLiteral("&Add"), QStringLiteral("add"), this, buttons), &QPushButton::clicked, this, [this] {
        (void)RunGuarded(m_ui, [this] {
            // No draft means there is nothing to edit, so no dialog opens. The draft is moved on
            // because RunDraft takes it by value and keeps it alive for the dialog.
            if (std::optional<MailDraft> draft = m_screen.Add()) RunDraft(std::move(*draft));
        });
    });
    connect(Button(QStringLiteral("&Reply"), QStringLiteral("reply"), this, buttons), &QPushButton::clicked, this,
            [this] {
                (void)RunGuarded(m_ui, [this] {
                    // Measured at each click, since the window may have been resized. Both numbers
                    // are in pixels, and from them QuoteWidth works out the line width for the
                    // quoted text.
                    const int width =
                        QuoteWidth(m_text->viewport()->width(), m_text->fontMetrics().averageCharWidth());
                    if (std::optional<MailDraft> draft = m_screen.Reply(width)) RunDraft(std::move(*draft));
                });
            });
    connect(Button(QStringLiteral("&Edit"), QStringLiteral("edit"), this, buttons), &QPushButton::clicked, this, [this] {
        (void)RunGuarded(m_ui, [this] {
            if (std::optional<MailDraft> draft = m_screen.Edit()) RunDraft(std::move(*draft));
        });
    });
    connect(Button(QStringLiteral("&Delete"), QStringLiteral("delete"), this, buttons), &QPushButton::clicked, this,
            [this] {
                (void)RunGuarded(m_ui, [this] {
                    // Delete reports whether something was removed; if not, the list and its
                    // selection are left alone.
                    if (m_screen.Delete()) ShowRows();
                });
            });
    connect(Button(QStringLiteral("Re&fresh"), QStringLiteral("refresh"), this, buttons), &QPushButton::clicked, this,
            [this] { (void)RunGuarded(m_ui, [this] { Reload(); }); });
    connect(m_list, &QTableView::clicked, this, &MailWindow::Clicked);
    // The activated signal covers the keyboard, such as Enter on a row, where clicked covers the
    // mouse.
    connect(m_list, &QTableView::activated, this, &MailWindow::Clicked);
    resize(760, 520);
}

// The caption is read after the screen has been opened, because it comes from the screen's state.
void MailWindow::Open(MailOwner owner) {
    m_screen.Open(std::move(owner));
    setWindowTitle(m_screen.Caption());
    ShowRows();
}

// Reads the mail again through the screen, then redraws; ShowRows by itself shows what the screen
// already holds.
void MailWindow::Reload() {
    m_screen.Refresh();
    ShowRows();
}

void MailWindow::ShowRows() {
    m_model->SetRows(m_screen.Rows());
    const int current = m_screen.Current();
    // Replacing the rows cleared the selection, so it is set again from the screen. A negative
    // index means there is no current row. selectRow does not emit clicked, so this does not lead
    // back into Clicked.
    if (current >= 0) m_list->selectRow(current);
    m_text->setPlainText(BoxText(m_screen.CurrentText()));
}

// Passes the row to the screen and redraws even if that call failed, so the list shows the row the
// screen regards as current. The index must not be used after ShowRows, whose model reset makes it
// stale.
void MailWindow::Clicked(const QModelIndex& index) {
    if (!index.isValid()) return;
    (void)RunGuarded(m_ui, [this, &index] { m_screen.Click(index.row()); });
    ShowRows();
}

// The dialog works on this parameter by reference, so the draft has to live here until exec
// returns. The list is reloaded only after an accepted dialog, that is, after a successful send.
void MailWindow::RunDraft(MailDraft draft) {
    MailEditDialog dialog(draft, m_screen.Employees(), m_ui, this);
    if (dialog.exec() == QDialog::Accepted) Reload();
}

// Fills the controls from the draft and edits that same draft. Private, Anonymous and the group
// are written to it as they change, while recipient, subject, priority and text wait for Take.
MailEditDialog::MailEditDialog(MailDraft& draft, const EmployeeTexts& employees, Interaction& ui, QWidget* parent)
    : QDialog(parent), m_draft(draft), m_employees(employees), m_ui(ui) {
    setObjectName(QStringLiteral("MailEditDialog"));
    setWindowTitle(QString::fromLatin1(kMailCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("dFrom"));
    m_from->setReadOnly(true);
    form->addRow(QStringLiteral("From"), m_from);
    m_to = new QComboBox(this);
    m_to->setObjectName(QStringLiteral("dTo"));
    m_to->addItem(QString(), QString());
    for (const QString& link : employees.Links()) m_to->addItem(employees.Display(link), link);
    // A recipient who is not in the list gives -1, and max turns this into 0, the blank entry.
    m_to->setCurrentIndex(std::max(0, m_to->findData(draft.Recipient())));
    auto* toRow = new QHBoxLayout;
    toRow->addWidget(m_to, 1);
    auto* groupButton = new QPushButton(QStringLiteral("Select &Group"), this);
    groupButton->setObjectName(QStringLiteral("group"));
    toRow->addWidget(groupButton);
    form->addRow(QStringLiteral("To"), toRow);
    m_group = new QLineEdit(this);
    m_group->setObjectName(QStringLiteral("dGroup"));
    m_group->setReadOnly(true);
    form->addRow(QStringLiteral("Group"), m_group);
    m_subject = new QLineEdit(draft.Subject(), this);
    m_subject->setObjectName(QStringLiteral("dSubject"));
    // Setting the limit also cuts a longer subject that is already in the box, such as one taken
    // from the draft.
    m_subject->setMaxLength(kSubjectLength);
    form->addRow(QStringLiteral("Subject"), m_subject);
    m_priority = new QComboBox(this);
    m_priority->setObjectName(QStringLiteral("dPriority"));
    for (const char* name : kPriorityNames) m_priority->addItem(QString::fromLatin1(name));
    // The priority is the index into kPriorityNames, here and in Take, so the entries must keep
    // that order.
    m_priority->setCurrentIndex(draft.Priority());
    form->addRow(QStringLiteral("Priority"), m_priority);
    auto* isPrivate = new QCheckBox(QStringLiteral("Private"), this);
    isPrivate->setObjectName(QStringLiteral("dPrivate"));
    isPrivate->setChecked(draft.IsPrivate());
    auto* anonymous = new QCheckBox(QStringLiteral("Anonymous"), this);
    anonymous->setObjectName(QStringLiteral("dAnonymous"));
    anonymous->setChecked(draft.IsAnonymous());
    anonymous->setEnabled(draft.AnonymousEnabled());
    auto* flags = new QHBoxLayout;
    flags->addWidget(isPrivate);
    flags->addWidget(anonymous);
    form->addRow(QString(), flags);
    m_textBox = new QPlainTextEdit(BoxText(draft.Text()), this);
    m_textBox->setObjectName(QStringLiteral("dMsg"));
    layout->addWidget(m_textBox, 1);
    QTextCursor caret = m_textBox->textCursor();
    // This is a position in the box, where a line end counts as one character.
    caret.setPosition(draft.Caret());
    // textCursor returns a copy, so moving it has no effect until it is set back.
    m_textBox->setTextCursor(caret);
    m_textBox->setFocus();

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto* send = Button(QStringLiteral("S&end"), QStringLiteral("send"), this, buttons);
    auto* cancel = Button(QStringLiteral("&Cancel"), QStringLiteral("cancel"), this, buttons);
    connect(send, &QPushButton::clicked, this, &MailEditDialog::Send);
    connect(cancel, &QPushButton::clicked, this, &MailEditDialog::reject);
    connect(groupButton, &QPushButton::clicked, this, &MailEditDialog::PickGroup);
    // The sender shown depends on this flag, so the draft gets it first and is then asked for the
    // text.
    connect(anonymous, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.SetAnonymous(on);
        m_from->setText(m_draft.SenderText(m_employees));
    });
    connect(isPrivate, &QCheckBox::toggled, this, [this](bool on) { m_draft.SetPrivate(on); });
    // The check boxes were set before their slots were connected, so the first sender text has to
    // be filled in here.
    m_from->setText(draft.SenderText(employees));
    resize(620, 480);
}

// Collects the fields that are not written as they change. Send calls it before validating, so the
// draft is judged by what the dialog shows.
void MailEditDialog::Take() {
    m_draft.SetRecipient(m_to->currentData().toString());
    m_draft.SetSubject(m_subject->text());
    m_draft.SetPriority(m_priority->currentIndex());
    m_draft.SetText(StoredText(m_textBox->toPlainText()));
}

// Runs a modal list with the draft's group preselected. Cancelling returns before anything is
// stored; OK replaces the whole group, and OK with nothing selected empties it.
void MailEditDialog::PickGroup() {
    QDialog picker(this);
    picker.setObjectName(QStringLiteral("GroupPicker"));
    picker.setWindowTitle(QString::fromLatin1(kGroupPickerCaption));
    auto* layout = new QVBoxLayout(&picker);
    auto* list = new QListWidget(&picker);
    list->setObjectName(QStringLiteral("employees"));
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(list);
    // Refers to the draft's own list, so it may be read only until SetGroup replaces the contents
    // further down.
    const std::vector<QString>& group = m_draft.Group();
    for (const QString& link : m_employees.Links()) {
        // Constructing the item with the list inserts it at once, which must come before
        // setSelected, as an item outside a list cannot be selected.
        auto* item = new QListWidgetItem(m_employees.Name(link), list);
        item->setData(Qt::UserRole, link);
        item->setSelected(std::any_of(group.begin(), group.end(), [&link](const QString& l) { return SameLink(l, link); }));
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &picker);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, &picker, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &picker, &QDialog::reject);
    if (picker.exec() != QDialog::Accepted) return;
    std::vector<QString> chosen;
    QStringList names;
    // Walking the rows gives the group in list order, not in the order of clicking, and keeps
    // links and names in step.
    for (int i = 0; i < list->count(); ++i) {
        if (!list->item(i)->isSelected()) continue;
        chosen.push_back(list->item(i)->data(Qt::UserRole).toString());
        names << list->item(i)->text();
    }
    m_draft.SetGroup(std::move(chosen));
    m_group->setText(names.join(QStringLiteral(", ")));
    // The draft decides whether a single recipient can still be picked next to the group just
    // stored.
    m_to->setEnabled(m_draft.RecipientPickerEnabled());
}

// Takes the fields, validates, then sends. A refusal or a failed send leaves the dialog open with
// the input in place, so the user can correct it and try again.
void MailEditDialog::Send() {
    Take();
    if (std::optional<QString> refusal = m_draft.Validate()) {
        m_ui.ShowError(*refusal);
        return;
    }
    if (RunGuarded(m_ui, [this] { (void)m_draft.Send(); })) accept();
}

// Escape and the window's close button come here as well as Cancel, so none of them skips the
// question. Only a new draft is asked about; answering No returns without closing.
void MailEditDialog::reject() {
    if (m_draft.IsNew() && !m_ui.Question(QString::fromLatin1(kCancelAdding), false)) return;
    QDialog::reject();
}

// Builds the archive's filters, list, search row and refresh timer. The slots capture the tables
// and the interaction by reference, so both must outlive the window.
MailArchiveWindow::MailArchiveWindow(DataModule& tables, Interaction& ui, const QString& viewer, QWidget* parent)
    : QWidget(parent, Qt::Window), m_archive(tables, ui, viewer), m_model(new MailListModel(false, this)),
      m_refresh(new QTimer(this)) {
    setObjectName(QStringLiteral("MailArchiveWindow"));
    setWindowTitle(QString::fromLatin1(kArchiveCaption));
    auto* layout = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    layout->addLayout(filters);
    // Makes one labelled employee filter, with a blank entry first and the link stored beside each
    // display text. The pointer is returned because the filter slots are connected later, after
    // the list and text box exist.
    auto employeePicker = [this, filters](const QString& caption, const QString& name) {
        filters->addWidget(new QLabel(caption, this));
        auto* combo = new QComboBox(this);
        combo->setObjectName(name);
        combo->addItem(QString(), QString());
        for (const QString& link : m_archive.Employees().Links()) {
            combo->addItem(m_archive.Employees().Display(link), link);
        }
        filters->addWidget(combo);
        return combo;
    };
    QComboBox* to = employeePicker(QStringLiteral("To"), QStringLiteral("filterTo"));
    QComboBox* from = employeePicker(QStringLiteral("From"), QStringLiteral("filterFrom"));
    filters->addWidget(new QLabel(QStringLiteral("Subject"), this));
    auto* subject = new QLineEdit(this);
    subject->setObjectName(QStringLiteral("filterSubject"));
    filters->addWidget(subject);
    m_list = MakeList(m_model, this);
    m_text = MakeTextBox(this);
    layout->addWidget(m_list, 3);
    layout->addWidget(m_text, 2);
    auto* search = new QHBoxLayout;
    layout->addLayout(search);
    search->addWidget(new QLabel(QStringLiteral("Search Body"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    search->addWidget(m_search);
    connect(Button(QStringLiteral("&Find First"), QStringLiteral("findFirst"), this, search), &QPushButton::clicked,
            this, [this] { Find(true); });
    connect(Button(QStringLiteral("Find &Next"), QStringLiteral("findNext"), this, search), &QPushButton::clicked,
            this, [this] { Find(false); });
    // Pairs each caption with the archive method it calls. The caption in lower case also serves
    // as the object name, so "First" gives "first".
    const std::pair<const char*, bool (MailArchive::*)()> moves[] = {
        {"First", &MailArchive::First}, {"Prior", &MailArchive::Prior}, {"Next", &MailArchive::Next},
        {"Last", &MailArchive::Last}};
    for (const auto& [caption, move] : moves) {
        // The method pointer is copied into the slot, which outlives the loop variable.
        connect(Button(QLatin1String(caption), QLatin1String(caption).toString().toLower(), this, search),
                &QPushButton::clicked, this, [this, move = move] {
                    // A move that returns false leaves the list and text untouched.
                    if ((m_archive.*move)()) ShowRows();
                });
    }
    connect(Button(QStringLiteral("&Delete"), QStringLiteral("delete"), this, search), &QPushButton::clicked, this,
            [this, &tables, &ui] {
                (void)RunGuarded(ui, [this, &tables] {
                    // The delete right is read at the click, not when the window is built, and the
                    // archive gets it as an argument.
                    if (m_archive.Delete(tables.Sent().rights.del)) ShowRows();
                });
            });
    connect(Button(QStringLiteral("Re&fresh"), QStringLiteral("refresh"), this, search), &QPushButton::clicked, this,
            [this, &ui] {
                (void)RunGuarded(ui, [this] { m_archive.Refresh(); });
                // Stands outside the guarded call, so the window follows the archive's state after
                // a failure too.
                ShowRows();
            });

    // Connected after the boxes were filled, so filling them did not set a filter. The blank entry
    // passes an empty link to the archive.
    connect(to, &QComboBox::currentIndexChanged, this, [this, to, &ui] {
        (void)RunGuarded(ui, [this, to] { m_archive.SetRecipientFilter(to->currentData().toString()); });
        ShowRows();
    });
    connect(from, &QComboBox::currentIndexChanged, this, [this, from, &ui] {
        (void)RunGuarded(ui, [this, from] { m_archive.SetSenderFilter(from->currentData().toString()); });
        ShowRows();
    });
    // Filters again at every change of the text, so the list narrows while the user types.
    connect(subject, &QLineEdit::textChanged, this, [this, &ui](const QString& text) {
        (void)RunGuarded(ui, [this, &text] { m_archive.SetSubjectFilter(text); });
        ShowRows();
    });
    connect(m_list, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // The rows do not change here and the view has already selected the clicked one, so just
        // the text is replaced.
        m_archive.Select(index.row());
        m_text->setPlainText(BoxText(m_archive.CurrentText()));
    });
    connect(m_refresh, &QTimer::timeout, this, [this, &ui] {
        (void)RunGuarded(ui, [this] { m_archive.Refresh(); });
        ShowRows();
    });
    // The timer counts in milliseconds, so a constant of 30 would mean 30000. As a child of the
    // window it stops when the window is destroyed.
    m_refresh->start(kArchiveRefreshSeconds * 1000);
    // Unlike a dialog, a plain window does not react to Escape by itself.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // The first display; until now neither the model nor the text box has been filled.
    ShowRows();
    resize(760, 520);
}

// Redraws rows, selection and text from the archive. The selection is set after the rows because
// replacing them clears it, and a negative index leaves the list without one.
void MailArchiveWindow::ShowRows() {
    m_model->SetRows(m_archive.Rows());
    if (m_archive.Current() >= 0) m_list->selectRow(m_archive.Current());
    m_text->setPlainText(BoxText(m_archive.CurrentText()));
}

// Searches from the start or from the last match on, then selects the hit in the text box. Without
// a match the window stays as it was.
void MailArchiveWindow::Find(bool first) {
    const QString text = m_search->text();
    const std::optional<MailArchive::Match> match = first ? m_archive.FindFirst(text) : m_archive.FindNext(text);
    if (!match) return;
    // Must come before the cursor is placed: it loads the matching mail's text into the box, and
    // that would drop a selection made earlier.
    ShowRows();
    // Positions count in the stored text, whose line ends the box shows as one character.
    const QString stored = m_archive.Rows()[static_cast<std::size_t>(match->row)].text;
    // Takes off one for each line end before the match. In "ab", CR LF, "cd" the match "cd" is
    // stored at 4; one line end comes before it, so it is at 3 in the box.
    const int position = match->position - static_cast<int>(stored.left(match->position).count(QStringLiteral("\r\n")));
    QTextCursor cursor = m_text->textCursor();
    cursor.setPosition(position);
    // KeepAnchor holds the start and moves only the end, which makes the selection. The length
    // needs no correction, since a single-line search box cannot hold a line end.
    cursor.setPosition(position + match->length, QTextCursor::KeepAnchor);
    m_text->setTextCursor(cursor);
}

}  // namespace horvik::ui
