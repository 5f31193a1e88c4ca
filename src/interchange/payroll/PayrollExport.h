#pragma once

#include "core/Interaction.h"
#include "interchange/payroll/ExportChoice.h"
#include "interchange/payroll/PayrollText.h"
#include "store/Record.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSaveFile;

namespace horvik {

class Caches;
class CurrentLocation;
class DataModule;
class MemTable;
class Progress;

// What a payroll export is given by the program around it: the data, the doors to the person and the
// folders, which live above this room.
struct PayrollContext {
    DataModule& data;
    CurrentLocation& location;
    Caches& caches;
    Interaction& interaction;
    Progress& progress;
    QString desktopFolder;  // ends with a separator
    QDate today;
    // Opens a file with the desktop's default program; false when it could not. None: never opens.
    std::function<bool(const QString& path)> openFile;
};

// How an OK run ended.
enum class ExportOutcome {
    Written,     // the file is complete; the dialog closes
    StayOpen,    // the overwrite question was answered No: nothing written, the dialog stays
    NotCreated,  // "Unable to create export file." was shown; the dialog closes
};

// The dialog model shared by the payroll exports: period, one employee or all, the file and the view
// switch, and the OK run that fills a work table through the overtime calculation and walks it.
// Formats add their controls and the walk's lines. The file is written to a temporary name and renamed
// when complete, so a failure keeps the previous file.
class PayrollExport : public DialogModel, public ExportChoice {
public:
    // periodStart and periodEnd: the shared period pair, which the caller stores back from StartDate()
    // and EndDate() after OK.
    PayrollExport(PayrollContext context, QDate periodStart, QDate periodEnd);
    ~PayrollExport() override;

    [[nodiscard]] const QString& FileEdit() const { return m_file; }
    void SetFileEdit(const QString& path) { m_file = path; }
    [[nodiscard]] bool View() const { return m_view; }
    void SetView(bool view) { m_view = view; }

    // The save-file dialog of "Selec&t".
    [[nodiscard]] static QString SaveDialogTitle() { return QStringLiteral("Save Exported Data as"); }
    [[nodiscard]] virtual QString SaveDialogFilter() const = 0;

    // The OK button. Throws HorvikError when writing fails after the file was created.
    ExportOutcome BitBtn1Click();
    // The folder of the chosen file once OK has run (with a separator): the program's export folder.
    [[nodiscard]] const QString& ChosenFolder() const { return m_chosenFolder; }

protected:
    // " ?" for the formats whose question ends with one.
    [[nodiscard]] virtual QString QuestionSuffix() const { return {}; }
    [[nodiscard]] virtual QString ProgressLabel() const = 0;
    // The index the walk follows.
    [[nodiscard]] virtual QString WalkIndex() const { return QStringLiteral("EDT"); }
    // Gives the empty work table what the format needs beyond the Times structure.
    virtual void PrepareWork(MemTable& work);
    // Stores the dialog's choices in the location record; runs only once the file exists.
    virtual void SaveLocation() {}
    virtual void Begin() {}
    // A work-table record whose In Date lies in the period.
    virtual void Visit(const Record& times) = 0;
    // After the walk: the pending group.
    virtual void Finish() {}

    void WriteLine(const QString& line);

    [[nodiscard]] const PayrollContext& Context() const { return m_context; }
    [[nodiscard]] const Record& Configuration() const;
    // Looks up by link in the in-memory copies; a missing record is all empty.
    [[nodiscard]] const Record& Employee(const QString& link) const;
    [[nodiscard]] const Record& Job(const QString& link) const;
    [[nodiscard]] const Record& Department(const QString& link) const;
    [[nodiscard]] PayrollHours HoursOf(const Record& times) const;
    // Zero in the run's places, the start of every sum.
    [[nodiscard]] PayrollHours NoHours() const { return {0, m_places}; }
    // Saves a changed location record through the write path and into the configuration.
    void UpdateLocation(Record& image);

private:
    PayrollContext m_context;
    QString m_file;
    bool m_view = true;
    QString m_chosenFolder;
    int m_places = 2;
    std::unique_ptr<QSaveFile> m_out;
    Record m_noEmployee;
    Record m_noJob;
    Record m_noDepartment;
};

// The key of a grouped format's pending line: the employee, and the job where lines are per job.
// The first record always starts a group.
class PendingGroup {
public:
    // True when the record's key differs from the pending one, so that the pending line is due first.
    [[nodiscard]] bool Differs(const QString& emp, const QString& job = {}) const;
    void Start(const QString& emp, const QString& job = {});
    [[nodiscard]] bool IsStarted() const { return m_started; }
    [[nodiscard]] const QString& Emp() const { return m_emp; }
    [[nodiscard]] const QString& Job() const { return m_job; }

private:
    bool m_started = false;
    QString m_emp;
    QString m_job;
};

// The default file of a format: a folder (the desktop's when empty, a separator added when missing)
// and a name.
[[nodiscard]] QString DefaultExportFile(const QString& folder, const QString& desktopFolder, const QString& name);
// The folder of a path, with a separator.
[[nodiscard]] QString FolderOf(const QString& path);

}  // namespace horvik
