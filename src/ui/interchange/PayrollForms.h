#pragma once

#include "interchange/payroll/PayrollExport.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLineEdit;

namespace horvik {
class MemTable;
class Tdb;
}  // namespace horvik

namespace horvik::ui {

// The dialog of a payroll export over its model: the period, the employee (blank for all), the file
// with "Selec&t", "View after export ?" and the format's own controls, each named as the model names
// it. Every control writes into the model as it changes, so the model's rules (a pay cycle of four
// upper-case characters) show at once. OK runs the export; when the overwrite question is answered No
// the dialog stays open for another file.
class PayrollForm final : public QDialog {
    Q_OBJECT

public:
    // employees: the in-memory copy the picker lists, described by the table's info text.
    PayrollForm(PayrollExport& model, const MemTable& employees, const Tdb& employeeTable, Interaction& interaction,
                QWidget* parent = nullptr);

    // The folder the save dialog starts in once an export chose one; empty: the file's own folder.
    void SetStartFolder(const QString& folder) { m_startFolder = folder; }

Q_SIGNALS:
    // OK has run the export, whatever came of it (the dialog may stay open): the chosen dates and
    // folder are the model's now.
    void okRun();

private:
    void AddEmployees(const MemTable& employees, const Tdb& employeeTable);
    void AddFormatControls();
    QCheckBox* AddCheck(const char* name, const QString& caption, bool on, std::function<void(bool)> store);
    QDateEdit* AddDate(const char* name, const QString& caption, QDate start, std::function<void(QDate)> store);
    void Select();
    void Ok();

    PayrollExport& m_model;
    Interaction& m_interaction;
    QString m_startFolder;
    QFormLayout* m_rows = nullptr;
    QComboBox* m_employee = nullptr;
    QLineEdit* m_file = nullptr;
};

// A save-dialog filter in the pairs form "Text Files (*.txt)|*.txt" as the window system's file
// dialog reads it: "Text Files (*.txt)".
[[nodiscard]] QString FileDialogFilter(const QString& pairs);

// Opens a file with the desktop's default program; false when none could be started.
[[nodiscard]] bool OpenWithDefaultProgram(const QString& path);

}  // namespace horvik::ui
