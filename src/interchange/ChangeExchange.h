#pragma once

#include "core/DateTime.h"
#include "interchange/DataExchange.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace horvik {

class DisplayFormats;

// What the changed-data exchange is given besides the doors of the table-data exchange: the temporary
// folder (with a separator) in which each run makes a private folder of its own, and the switch of the
// clock's background work, which stays off while an import runs (may be empty).
struct ChangeExchangeContext {
    DataExchangeContext exchange;
    QString temporaryFolder;
    std::function<void(bool on)> backgroundWork;
};

// The "Update Status" window as a model: each line the date and time of its moment, two spaces and the
// message; the newest 1000 lines stay. The button reads "&Cancel" while working and "&Close" after.
class UpdateStatus {
public:
    static constexpr int kMaxLines = 1000;

    UpdateStatus(const DisplayFormats& formats, std::function<DateTime()> now);

    [[nodiscard]] static QString Caption() { return QStringLiteral("Update Status"); }
    void Add(const QString& message);
    [[nodiscard]] const QStringList& Lines() const { return m_lines; }
    // The newest line, which the window keeps selected; -1 while there is none.
    [[nodiscard]] int Selected() const { return static_cast<int>(m_lines.size()) - 1; }
    [[nodiscard]] bool Working() const { return m_working; }
    void SetWorking(bool on);
    [[nodiscard]] QString Button() const { return m_working ? QStringLiteral("&Cancel") : QStringLiteral("&Close"); }
    // The button while working: the run stops before its next table.
    void RequestCancel() { m_cancel = true; }
    [[nodiscard]] bool CancelRequested() const { return m_cancel; }

    // Told of every line added and of the button's change (the window follows).
    std::function<void(const QString& line)> lineAdded;
    std::function<void()> buttonChanged;

private:
    const DisplayFormats& m_formats;
    std::function<DateTime()> m_now;
    QStringList m_lines;
    bool m_working = false;
    bool m_cancel = false;
};

// "Export Changed Data to Other Locations": every record of the exchanged tables whose UpdDate lies in
// the date range, as table files in one ZIP archive.
class TExpChgForm : public DialogModel {
public:
    // periodStart: the current period's start, the start date when the location has never exchanged.
    TExpChgForm(ChangeExchangeContext context, QDate periodStart);

    [[nodiscard]] QString DialogName() const override {
        return QStringLiteral("Export Changed Data to Other Locations");
    }

    [[nodiscard]] QDate StartDate() const { return m_start; }
    void SetStartDate(QDate d);
    [[nodiscard]] QDate EndDate() const { return m_end; }
    void SetEndDate(QDate d);
    [[nodiscard]] const QString& FileEdit() const { return m_file; }
    void SetFileEdit(const QString& path) { m_file = path; }
    [[nodiscard]] FileChoice SelectChoice() const;
    void SelBut();

    // OK: false (the dialog stays) when a folder cannot be made; else the export ran, and wrote the
    // archive unless nothing was in range or the person declined to replace an existing archive.
    // Throws HorvikError when a file cannot be written.
    bool BitBtn1Click();
    // The archive's folder (with a separator): the program's export folder from now on.
    [[nodiscard]] const QString& ChosenFolder() const { return m_chosenFolder; }
    [[nodiscard]] bool ExportWritten() const { return m_written; }
    [[nodiscard]] bool ExportAborted() const { return m_aborted; }

private:
    void Rename();
    void RunExport();

    ChangeExchangeContext m_context;
    QDate m_start;
    QDate m_end;
    QString m_file;
    QString m_chosenFolder;
    bool m_written = false;
    bool m_aborted = false;
};

// "Import Changed": a changed-data archive merged into this database, its lines in the status window
// and, all together, in one system-log entry.
class ImportChanged {
public:
    explicit ImportChanged(ChangeExchangeContext context);

    [[nodiscard]] FileChoice OpenChoice() const;
    // Asks for the archive and imports it; false when the person cancelled the file dialog or the
    // import failed.
    bool Run(UpdateStatus* status);
    // Returns whether the session finished; a failure ends with "Error: " + the reason and "Update
    // cancelled", the tables merged so far left merged. Without a status window the failure goes to the
    // system log as a communications error.
    bool Import(const QString& path, UpdateStatus* status);

private:
    void MergeArchive(const QString& path, UpdateStatus& status);

    ChangeExchangeContext m_context;
};

// Sets LastSync of the location record of that ID, unlogged and unstamped; false when there is none.
bool SaveLastSync(Tdb& loc, std::uint16_t location, DateTime when);

}  // namespace horvik
