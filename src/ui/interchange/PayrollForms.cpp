/*
 * Lets the user set up and run a payroll export, with the formats differing in their extra rows.
 * The constructor lays out the shared rows, has AddFormatControls add those for the model's
 * concrete class, and wires each input to a setter, so Ok has nothing to collect before it runs
 * the export. Initial values go in before the signals are connected, so building the dialog does
 * not write back to the model. The model and the interaction are held by reference and must
 * outlive the dialog.
 */
#include "ui/interchange/PayrollForms.h"

#include "interchange/payroll/AdpExport.h"
#include "interchange/payroll/DataTelExport.h"
#include "interchange/payroll/EasyPayExport.h"
#include "interchange/payroll/PaychexExport.h"
#include "interchange/payroll/SharpExport.h"
#include "store/MemTable.h"
#include "store/Tdb.h"
#include "store/schema/PerTable.h"
#include "ui/dialogs/DialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace horvik::ui {

namespace {

// Must agree with the length the model cuts the pay cycle to, since the box refuses further
// characters by this limit.
constexpr int kPayCycleLength = 4;
constexpr int kFileEditCharacters = 50;

}  // namespace

// Walks the parts two at a time, description then patterns, and joins the results with the ";;" Qt
// expects between filters. A last description without patterns is dropped, and an empty input
// gives an empty filter.
QString FileDialogFilter(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString& patterns = parts[i + 1];
        // Qt separates patterns by spaces, not semicolons: "Text Files|*.txt;*.csv" becomes "Text
        // Files (*.txt *.csv)". A description that already ends in or holds the same bracketed
        // list is kept, so the patterns are not shown twice.
        const QString shown = QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (description.contains(QLatin1Char('(') + shown + QLatin1Char(')'))
                        ? description
                        : description + QStringLiteral(" (") + shown + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

bool OpenWithDefaultProgram(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

PayrollForm::PayrollForm(PayrollExport& model, const MemTable& employees, const Tdb& employeeTable,
                         Interaction& interaction, QWidget* parent)
    : QDialog(parent), m_model(model), m_interaction(interaction) {
    setObjectName(QStringLiteral("PayrollForm"));
    setWindowTitle(model.DialogName());
    m_rows = new QFormLayout;

    (void)AddDate("StartDate", QStringLiteral("&Start Date"), model.StartDate(),
                  [this](QDate d) { m_model.SetStartDate(d); });
    (void)AddDate("EndDate", QStringLiteral("&End Date"), model.EndDate(), [this](QDate d) { m_model.SetEndDate(d); });
    AddEmployees(employees, employeeTable);

    m_file = new QLineEdit(model.FileEdit(), this);
    m_file->setObjectName(QStringLiteral("FileEdit"));
    m_file->setMinimumWidth(m_file->fontMetrics().averageCharWidth() * kFileEditCharacters);
    connect(m_file, &QLineEdit::textChanged, this, [this](const QString& text) { m_model.SetFileEdit(text); });
    auto* select = new QPushButton(QStringLiteral("Selec&t"), this);
    select->setObjectName(QStringLiteral("SelBut"));
    // Push buttons in a dialog are auto-default, which would let this one answer the Enter key;
    // turning that off leaves Enter to the dialog's default button.
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, &PayrollForm::Select);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(select);
    m_rows->addRow(QStringLiteral("&File"), fileRow);
    // A row whose field is a layout gets a label without a buddy, so the shortcut in "&File" would
    // lead nowhere until the edit box is set by hand.
    if (auto* label = qobject_cast<QLabel*>(m_rows->labelForField(fileRow))) label->setBuddy(m_file);

    AddFormatControls();
    (void)AddCheck("View", QStringLiteral("View after export ?"), model.View(),
                   [this](bool on) { m_model.SetView(on); });

    QDialogButtonBox* buttons = AddOkCancel(*this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PayrollForm::Ok);
    auto* layout = new QVBoxLayout(this);
    // The row layout was created without a parent; adding it here gives it its owner.
    layout->addLayout(m_rows);
    layout->addWidget(buttons);
}

void PayrollForm::AddEmployees(const MemTable& employees, const Tdb& employeeTable) {
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("EmpLookup"));
    // Blank is every employee.
    m_employee->addItem(QString(), QString());
    // Lists by the ID index where the table has one; otherwise the empty name is passed to
    // ForEach.
    const QString byId = employees.HasIndex(QStringLiteral("ID")) ? QStringLiteral("ID") : QString();
    employees.ForEach(byId, [&](const Record& employee) {
        // The info text is what the user sees, while the link stored beside it is what goes to the
        // model.
        m_employee->addItem(employeeTable.InfoText(employee), employee.Text(Per::Link));
        return true;
    });
    // findData gives -1 for a link that is not in the list, and the test below turns that into 0,
    // the blank entry.
    const int chosen = m_employee->findData(m_model.EmpLookup());
    m_employee->setCurrentIndex(chosen > 0 ? chosen : 0);
    connect(m_employee, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_model.SetEmpLookup(m_employee->itemData(index).toString()); });
    m_rows->addRow(QStringLiteral("E&mployee"), m_employee);
}

// Picks the rows by the model's runtime type, and a model of some other type gets none. The slots
// capture the cast pointer, which points at the same object as m_model, so they depend on the
// model's lifetime just as the dialog does.
void PayrollForm::AddFormatControls() {
    if (auto* adp = dynamic_cast<TExpADP*>(&m_model)) {
        auto* batch = new QLineEdit(adp->BatchID(), this);
        batch->setObjectName(QStringLiteral("BatchID"));
        connect(batch, &QLineEdit::textChanged, this, [adp](const QString& text) { adp->SetBatchID(text); });
        m_rows->addRow(QStringLiteral("&Batch ID"), batch);
    } else if (auto* paychex = dynamic_cast<TExpPayChex*>(&m_model)) {
        (void)AddCheck("UseHVRates", QStringLiteral("Use Horvik payrates"), paychex->UseHVRates(),
                       [paychex](bool on) { paychex->SetUseHVRates(on); });
        (void)AddCheck("ExpZero", QStringLiteral("Export hours with zero payrate"), paychex->ExpZero(),
                       [paychex](bool on) { paychex->SetExpZero(on); });
        (void)AddCheck("UseDept", QStringLiteral("Export Horvik Department ID"), paychex->UseDept(),
                       [paychex](bool on) { paychex->SetUseDept(on); });
    } else if (auto* sharp = dynamic_cast<TExpSharp*>(&m_model)) {
        (void)AddCheck("ExpZero", QStringLiteral("Export hours with zero payrate"), sharp->ExpZero(),
                       [sharp](bool on) { sharp->SetExpZero(on); });
    } else if (auto* easyPay = dynamic_cast<TExpEPay*>(&m_model)) {
        (void)AddDate("tcDate", QStringLiteral("Time &Card Date"), easyPay->TcDate(),
                      [easyPay](QDate d) { easyPay->SetTcDate(d); });
        (void)AddCheck("hvPayrates", QStringLiteral("Use Horvik Payrates"), easyPay->HvPayrates(),
                       [easyPay](bool on) { easyPay->SetHvPayrates(on); });
    } else if (auto* dataTel = dynamic_cast<TExpDTel*>(&m_model)) {
        auto* cycle = new QLineEdit(dataTel->PayCycle(), this);
        cycle->setObjectName(QStringLiteral("PayCycle"));
        cycle->setMaxLength(kPayCycleLength);
        // The model keeps the cycle cut and upper-cased; the box shows what it keeps.
        connect(cycle, &QLineEdit::textEdited, this, [dataTel, cycle](const QString& text) {
            dataTel->SetPayCycle(text);
            // setText does not emit textEdited, so this correction cannot call itself. It does
            // move the cursor to the end, hence the saved position: with "AB" in the box, typing c
            // between the letters gives "AcB", the model keeps "ACB", and the cursor stays at 2
            // after the C.
            if (cycle->text() != dataTel->PayCycle()) {
                const int position = cycle->cursorPosition();
                cycle->setText(dataTel->PayCycle());
                cycle->setCursorPosition(position);
            }
        });
        m_rows->addRow(QStringLiteral("&Pay Cycle"), cycle);
    }
}

// The name becomes the object name by which the control can be found, and store receives each new
// state. The empty label puts the box in the field column, in line with the other inputs.
QCheckBox* PayrollForm::AddCheck(const char* name, const QString& caption, bool on, std::function<void(bool)> store) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(on);
    connect(box, &QCheckBox::toggled, this, [store = std::move(store)](bool checked) { store(checked); });
    m_rows->addRow(QString(), box);
    return box;
}

QDateEdit* PayrollForm::AddDate(const char* name, const QString& caption, QDate start,
                                std::function<void(QDate)> store) {
    auto* edit = new QDateEdit(start, this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    // Connected after the edit was given its start date, so store first runs when the date really
    // changes.
    connect(edit, &QDateEdit::dateChanged, this, [store = std::move(store)](QDate d) { store(d); });
    m_rows->addRow(caption, edit);
    return edit;
}

// Offers the current file as the default and puts the choice into the box, whose textChanged
// signal then carries it to the model.
void PayrollForm::Select() {
    const QString current = m_file->text();
    FileChoice choice;
    choice.title = PayrollExport::SaveDialogTitle();
    choice.filter = FileDialogFilter(m_model.SaveDialogFilter());
    // With a start folder set, only the file name of the current path is kept: with D:/Pay and
    // C:/Old/hours.txt the dialog opens at D:/Pay/hours.txt.
    choice.defaultPath =
        m_startFolder.isEmpty() ? current : QDir(m_startFolder).filePath(QFileInfo(current).fileName());
    choice.save = true;
    const QString chosen = m_interaction.ChooseFile(choice);
    if (!chosen.isEmpty()) m_file->setText(QDir::toNativeSeparators(chosen));
}

// The outcome starts as StayOpen, so a run that ends before returning one counts as not finished.
// The dialog closes when the guarded call succeeded and the model returned something other than
// StayOpen. okRun is emitted in either case, and before accept, so its listeners run while the
// dialog is still open.
void PayrollForm::Ok() {
    ExportOutcome outcome = ExportOutcome::StayOpen;
    const bool ran = RunGuarded(m_interaction, [&] { outcome = m_model.BitBtn1Click(); });
    Q_EMIT okRun();
    if (ran && outcome != ExportOutcome::StayOpen) accept();
}

}  // namespace horvik::ui
