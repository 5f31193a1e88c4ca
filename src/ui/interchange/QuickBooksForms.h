#pragma once

#include "interchange/quickbooks/QuickBooksExport.h"
#include "interchange/quickbooks/QuickBooksImport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace horvik::ui {

// "Import from Quickbooks Pro" over TImpQB: the file with its open dialog and the four choices, the
// inactive jobs only while jobs are imported. OK hands the choices to the model; the caller runs it.
class ImpQBForm final : public QDialog {
    Q_OBJECT

public:
    ImpQBForm(TImpQB& model, Interaction& interaction, QWidget* parent = nullptr);

private:
    void Select();
    void Ok();

    TImpQB& m_model;
    Interaction& m_interaction;
    QLineEdit* m_path = nullptr;
    QCheckBox* m_impEmp = nullptr;
    QCheckBox* m_impJobs = nullptr;
    QCheckBox* m_impPhases = nullptr;
    QCheckBox* m_inactiveJobs = nullptr;
};

// "Export to Quickbooks" over TExpQBForm: the period, one employee or department or all, and the four
// check boxes. OK stays open with the model's refusal; the caller asks for the file and runs the export.
class ExpQBForm final : public QDialog {
    Q_OBJECT

public:
    ExpQBForm(TExpQBForm& model, Interaction& interaction, QWidget* parent = nullptr);

private:
    void Ok();

    TExpQBForm& m_model;
    Interaction& m_interaction;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QComboBox* m_employee = nullptr;
    QComboBox* m_dept = nullptr;
    QCheckBox* m_incAlready = nullptr;
    QCheckBox* m_incZero = nullptr;
    QCheckBox* m_viewAfter = nullptr;
    QCheckBox* m_notBillable = nullptr;
};

}  // namespace horvik::ui
