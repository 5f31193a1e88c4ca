#pragma once

#include "core/DateTime.h"
#include "interchange/DataExchange.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

namespace horvik {

class Record;
class Tdb;

// The "Export / Delete Data" dialog: the time records and log entries of a date range with the tables
// they refer to, written as native table files or dBase files into a folder or one ZIP archive, and
// then, as chosen, deleted. Deletion removes exactly the records the run exported, and only from tables
// whose file it wrote. With Compress the table files are made in a private folder of their own, so no
// file of the chosen folder is touched but the archive.
class TExpForm : public DialogModel {
public:
    TExpForm(DataExchangeContext context, QDate startDate, QDate endDate);
    ~TExpForm() override;

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Export / Delete Data"); }

    [[nodiscard]] QDate StartDate() const { return m_start; }
    void SetStartDate(QDate d);
    [[nodiscard]] QDate EndDate() const { return m_end; }
    void SetEndDate(QDate d);
    // The employee link; empty for all employees.
    [[nodiscard]] const QString& EmpLookup() const { return m_employee; }
    void SetEmpLookup(const QString& link) { m_employee = link; }
    [[nodiscard]] TableFileType ExpType() const { return m_type; }
    void SetExpType(TableFileType type);
    [[nodiscard]] bool Compress() const { return m_compress; }
    void SetCompress(bool on);
    [[nodiscard]] bool DelTime() const { return m_delTime; }
    void SetDelTime(bool on) { m_delTime = on; }
    [[nodiscard]] bool DelLog() const { return m_delLog; }
    void SetDelLog(bool on) { m_delLog = on; }
    // The folder, or the archive's path when compressing.
    [[nodiscard]] const QString& FileEdit() const { return m_file; }
    void SetFileEdit(const QString& path) { m_file = path; }

    // The captions of the controls.
    [[nodiscard]] static QString EmpLookupCaption() {
        return QStringLiteral("&Export only this employee (blank for all)");
    }
    [[nodiscard]] static QString ExpTypeCaption() { return QStringLiteral("Export File Type"); }
    [[nodiscard]] static QString TypeCaption(TableFileType type);
    [[nodiscard]] static QString CompressCaption() { return QStringLiteral("&Compress exported data into ZIP file?"); }
    [[nodiscard]] static QString DelTimeCaption() { return QStringLiteral("&Delete time records after export?"); }
    [[nodiscard]] static QString DelLogCaption() { return QStringLiteral("Delete &log records after export?"); }
    [[nodiscard]] static QString FileEditCaption() { return QStringLiteral("E&xport to:"); }

    // "Selec&t": the save dialog for the archive, or the folder dialog; a chosen path becomes FileEdit.
    [[nodiscard]] FileChoice SelectChoice() const;
    void SelBut();

    // OK: asks before replacing an archive and makes the folder. False keeps the dialog open; true
    // when the export ran (ExportWritten tells whether it wrote anything). Throws HorvikError when a
    // file cannot be written; nothing is deleted then.
    bool BitBtn1Click();
    // The folder chosen by OK (with a separator): the program's export folder from now on.
    [[nodiscard]] const QString& ChosenFolder() const { return m_chosenFolder; }
    [[nodiscard]] bool ExportWritten() const { return m_written; }
    [[nodiscard]] bool ExportAborted() const { return m_aborted; }
    // The files the run left behind: the archive alone when compressing, else every table file.
    [[nodiscard]] const QStringList& FilesWritten() const { return m_left; }

private:
    struct Run;
    void UpdateFileEdit();
    void RunExport();
    // Writes one table's records of a query into its file; false when the person cancelled.
    bool ExportTable(Run& run, Tdb& table, const std::function<void(const std::function<bool(const Record&)>&)>& walk,
                     QStringList* keys);
    void DeleteExported(Tdb& table, const QStringList& keys);
    [[nodiscard]] QString LogText() const;

    DataExchangeContext m_context;
    QDate m_start;
    QDate m_end;
    QString m_employee;
    TableFileType m_type = TableFileType::Native;
    bool m_compress = false;
    bool m_delTime = false;
    bool m_delLog = false;
    QString m_file;
    QString m_chosenFolder;
    bool m_written = false;
    bool m_aborted = false;
    QStringList m_left;
};

}  // namespace horvik
