/*
 * Shows the settings of the QuickBooks import and export in two dialogs and hands them to their
 * models on OK, without running either transfer. Both load the controls from the model in the
 * constructor and copy them back in Ok, which is the reverse of a live binding: most edits stay in
 * the controls until then. The import dialog writes two things earlier, the job choice and the
 * path before browsing, because it needs an answer from the model that follows them. Models and
 * interaction are held by reference and must outlive the dialogs.
 */
#include "ui/interchange/QuickBooksForms.h"

#include "ui/dialogs/DialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace horvik::ui {

namespace {

// The name is the object name for finding the box, not something the user sees; the caption may
// carry a shortcut mark.
QCheckBox* NewCheck(const QString& caption, const char* name, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

QDateEdit* NewDate(QDate date, const char* name, QWidget* parent) {
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    return edit;
}

// A lookup with a blank first entry (all) and the model's choices; the current entry is the link given.
QComboBox* NewLookup(const std::vector<LookupChoice>& choices, const QString& current, const char* name,
                     QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // The first item added to an empty combo box becomes current, so this blank entry stays chosen
    // when no link matches.
    combo->addItem(QString(), QString());
    for (const LookupChoice& c : choices) {
        combo->addItem(c.text, c.link);
        // The entry just added has index count - 1: after the blank and two choices, the second
        // choice is at 2. Should a link occur twice, the later entry ends up selected.
        if (c.link == current) combo->setCurrentIndex(combo->count() - 1);
    }
    return combo;
}

}  // namespace

ImpQBForm::ImpQBForm(TImpQB& model, Interaction& interaction, QWidget* parent)
    : QDialog(parent), m_model(model), m_interaction(interaction) {
    setObjectName(QStringLiteral("ImpQBForm"));
    setWindowTitle(model.DialogName());

    m_path = new QLineEdit(model.QbPath(), this);
    m_path->setObjectName(QStringLiteral("qbPath"));
    m_path->setMinimumWidth(360);
    auto* select = new QPushButton(QStringLiteral("&Select..."), this);
    select->setObjectName(QStringLiteral("SelBut"));
    // Keeps Enter in the path box from opening the file dialog in place of pressing the default
    // button.
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, &ImpQBForm::Select);
    m_impEmp = NewCheck(QStringLiteral("Import Inactive &Employees"), "ImpEmp", model.ImpEmp(), this);
    m_impJobs = NewCheck(QStringLiteral("Import &Jobs"), "ImpJobs", model.ImpJobs(), this);
    m_impPhases = NewCheck(QStringLiteral("Import Phases"), "ImpPhases", model.ImpPhases(), this);
    // The doubled ampersand shows as a plain "&", and the single one makes P the shortcut.
    m_inactiveJobs =
        NewCheck(QStringLiteral("Import Inactive Jobs && &Phases"), "InactiveJobs", model.InactiveJobs(), this);
    m_inactiveJobs->setEnabled(model.InactiveJobsEnabled());
    // The model decides whether the inactive box may be used, so it has to learn the new job
    // choice before it is asked. Reversing the two lines would enable the box by the previous
    // state.
    connect(m_impJobs, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetImpJobs(on);
        m_inactiveJobs->setEnabled(m_model.InactiveJobsEnabled());
    });

    QDialogButtonBox* buttons = AddOkCancel(*this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ImpQBForm::Ok);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(select);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Quickbooks Pro File"), this));
    layout->addLayout(fileRow);
    for (QCheckBox* box : {m_impEmp, m_impJobs, m_impPhases, m_inactiveJobs}) layout->addWidget(box);
    layout->addWidget(buttons);
}

// Stores the typed path first, so the model is asked for its file choice with what the box now
// shows. The chosen file goes into the box alone and reaches the model in Ok; cancelling changes
// nothing there.
void ImpQBForm::Select() {
    m_model.SetQbPath(m_path->text());
    const QString chosen = m_interaction.ChooseFile(m_model.SelectChoice());
    if (!chosen.isEmpty()) m_path->setText(chosen);
}

// Copies every setting without checking it. A disabled box still reports its check mark, so the
// inactive choice is stored as it stands even while jobs are off.
void ImpQBForm::Ok() {
    m_model.SetQbPath(m_path->text());
    m_model.SetImpEmp(m_impEmp->isChecked());
    m_model.SetImpJobs(m_impJobs->isChecked());
    m_model.SetImpPhases(m_impPhases->isChecked());
    m_model.SetInactiveJobs(m_inactiveJobs->isChecked());
    accept();
}

ExpQBForm::ExpQBForm(TExpQBForm& model, Interaction& interaction, QWidget* parent)
    : QDialog(parent), m_model(model), m_interaction(interaction) {
    setObjectName(QStringLiteral("ExpQBForm"));
    setWindowTitle(model.DialogName());

    m_start = NewDate(model.StartDate(), "StartDate", this);
    m_end = NewDate(model.EndDate(), "EndDate", this);
    // Shows the model's links again by their texts; a link not among the choices shows as blank,
    // which stands for all.
    m_employee = NewLookup(model.EmployeeChoices(), model.EmpLookup(), "EmpLookup", this);
    m_dept = NewLookup(model.DepartmentChoices(), model.DeptLookup(), "DeptLookup", this);
    m_incAlready =
        NewCheck(QStringLiteral("Include already exported records ?"), "IncAlready", model.IncAlready(), this);
    m_incZero = NewCheck(QStringLiteral("Include records with zero payrate ?"), "IncZero", model.IncZero(), this);
    m_viewAfter = NewCheck(QStringLiteral("View in Notepad after export ?"), "ViewAfter", model.ViewAfter(), this);
    m_notBillable = NewCheck(QStringLiteral("Flag Hours as not billable ?"), "NotBillable", model.NotBillable(), this);

    QDialogButtonBox* buttons = AddOkCancel(*this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ExpQBForm::Ok);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Starting Date"), m_start);
    fields->addRow(QStringLiteral("Ending Date"), m_end);
    fields->addRow(QStringLiteral("Employee"), m_employee);
    fields->addRow(QStringLiteral("Department"), m_dept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    for (QCheckBox* box : {m_incAlready, m_incZero, m_viewAfter, m_notBillable}) layout->addWidget(box);
    layout->addWidget(buttons);
}

// Validate judges the model, not the controls, so all values are stored first. After a refusal the
// model keeps these values and the dialog stays open; the next OK overwrites them.
void ExpQBForm::Ok() {
    m_model.SetStartDate(m_start->date());
    m_model.SetEndDate(m_end->date());
    // The blank entry carries an empty link, so choosing it clears the restriction in the model.
    m_model.SetEmpLookup(m_employee->currentData().toString());
    m_model.SetDeptLookup(m_dept->currentData().toString());
    m_model.SetIncAlready(m_incAlready->isChecked());
    m_model.SetIncZero(m_incZero->isChecked());
    m_model.SetViewAfter(m_viewAfter->isChecked());
    m_model.SetNotBillable(m_notBillable->isChecked());
    if (const std::optional<QString> refusal = m_model.Validate()) {
        m_interaction.ShowError(*refusal);
        return;
    }
    accept();
}

}  // namespace horvik::ui
