/*
 * Writes the tables for a date range, and optionally for one employee, to native or dBase files,
 * packs them into a zip if asked and can then delete the exported time and log records. The
 * setters keep the proposed archive name in step with range and type; BitBtn1Click settles the
 * folder and starts RunExport. That passes one Run through the ExportTable calls, and its lists of
 * files and tables decide whether further tables follow, what is packed and what may be deleted.
 * Deletion comes last and goes by the keys gathered while writing, not by a second query.
 */
#include "interchange/DataExport.h"

#include "core/HorvikError.h"
#include "core/LogCodes.h"
#include "core/Version.h"
#include "core/Zip.h"
#include "interchange/dbase/DBaseFile.h"
#include "interchange/payroll/PayrollExport.h"
#include "store/DataModule.h"
#include "store/Query.h"
#include "store/TableFile.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace horvik {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString YesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }

// A walk of a whole table in the order of one of its indexes (its key order when it has no such index).
Query ByIndexOf(const Tdb& table, const QString& index) {
    Query q;
    if (table.Def().FindIndex(index) != nullptr) q.ByIndex(index);
    return q;
}

}  // namespace

// One export run: where the files go, the range and what was written.
struct TExpForm::Run {
    QString folder;  // the table files' folder, with a separator
    DateTime from;
    DateTime to;
    // Set by the answer All to an overwrite question; it then holds for the remaining tables of
    // this run.
    bool yesToAll = false;
    QStringList files;   // every file written, in order
    // A table that was empty or skipped is missing here, which keeps its records from being
    // deleted later.
    QStringList tables;  // the tables whose file was written
};

// The folder is read from m_context because the parameter has already been moved from; this needs
// m_context to be declared before m_file in the class.
TExpForm::TExpForm(DataExchangeContext context, QDate startDate, QDate endDate)
    : m_context(std::move(context)), m_start(startDate), m_end(endDate), m_file(m_context.exportFolder) {}

TExpForm::~TExpForm() = default;

// The ampersand marks the shortcut letter of the caption; LogText strips it before the text goes
// into the log.
QString TExpForm::TypeCaption(TableFileType type) {
    return type == TableFileType::Native ? QStringLiteral("&Horvik native") : QStringLiteral("d&Base III or IV");
}

void TExpForm::SetStartDate(QDate d) {
    m_start = d;
    UpdateFileEdit();
}

void TExpForm::SetEndDate(QDate d) {
    m_end = d;
    UpdateFileEdit();
}

void TExpForm::SetExpType(TableFileType type) {
    m_type = type;
    UpdateFileEdit();
}

// m_file has two meanings: the archive's path while compressing, the target folder otherwise.
// Switching off therefore cuts it back to the folder, and switching on adds a generated name.
void TExpForm::SetCompress(bool on) {
    m_compress = on;
    if (!on) {
        m_file = FolderOf(m_file);
        return;
    }
    UpdateFileEdit();
}

// Keeps the folder and rebuilds the name, so a file name picked through SelBut is replaced as soon
// as a date or the type changes. A dBase export is named "Export dBase", the first day, "thru",
// the last day and ".Zip".
void TExpForm::UpdateFileEdit() {
    if (!m_compress) return;
    const QString kind = m_type == TableFileType::Native ? QStringLiteral(" ") : QStringLiteral("dBase ");
    m_file = FolderOf(m_file) + QStringLiteral("Export ") + kind + m_start.toString(QStringLiteral("yyyy-MM-dd")) +
             QStringLiteral(" thru ") + m_end.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".Zip");
}

FileChoice TExpForm::SelectChoice() const {
    if (m_compress)
        return FileChoice{QStringLiteral("Save Exported Data as"), QStringLiteral("Zip Files (*.Zip)"), m_file, true};
    FileChoice folder{QStringLiteral("Select Export Path"), QString(), m_file, false};
    folder.folder = true;
    return folder;
}

void TExpForm::SelBut() {
    const QString chosen = m_context.interaction.ChooseFile(SelectChoice());
    // An empty answer means nothing was chosen, and the earlier path stays.
    if (chosen.isEmpty()) return;
    m_file = chosen;
    if (!m_compress && !m_file.endsWith(QLatin1Char('/')) && !m_file.endsWith(QDir::separator())) {
        m_file += QDir::separator();
    }
}

bool TExpForm::BitBtn1Click() {
    QString folder;
    if (m_compress) {
        // Asked once for the archive as a whole; the table files of a compressed run go to a new
        // temporary folder, where none exist yet.
        if (QFileInfo::exists(m_file) &&
            !m_context.interaction.Question(QStringLiteral("Overwrite ") + m_file, false)) {
            return false;
        }
        folder = FolderOf(m_file);
    } else {
        folder = m_file;
        // ExportTable appends the file name directly to the folder, so without a separator the two
        // would run together.
        if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator())) folder += QLatin1Char('/');
    }
    if (!QDir().mkpath(folder)) {
        m_context.interaction.ShowError(QStringLiteral("No valid export path selected"));
        return false;
    }
    m_chosenFolder = folder;
    RunExport();
    // True says that the run went through without an exception, not that files exist: an aborted
    // or empty run ends here as well, and m_aborted and m_written tell them apart.
    return true;
}

QString TExpForm::LogText() const {
    const DisplayFormats& formats = m_context.data.Db().Formats();
    QString employee = QStringLiteral("All");
    if (!m_employee.isEmpty()) {
        Tdb& per = m_context.data.Per();
        Record image = per.NewImage();
        if (per.FindImage(Per::Link, m_employee, image)) employee = per.InfoText(image);
    }
    QString type = TypeCaption(m_type);
    type.remove(QLatin1Char('&'));
    return QStringList{QStringLiteral("Dates: ") + formats.ShortDate(DateTime::FromDate(m_start)) +
                           QStringLiteral(" thru ") + formats.ShortDate(DateTime::FromDate(m_end)),
                       QStringLiteral("Employee: ") + employee,
                       QStringLiteral("Destination: ") + m_file,
                       QStringLiteral("Type: ") + type,
                       QStringLiteral("Compress: ") + YesNo(m_compress),
                       QStringLiteral("Delete Log: ") + YesNo(m_delLog),
                       QStringLiteral("Delete Time: ") + YesNo(m_delTime)}
        .join(kCrLf);
}

// Returns false just for the answer Cancel, which ends the whole run; a skipped or empty table
// returns true and the run goes on. When keys is given, it receives the key of each record
// written, for DeleteExported.
bool TExpForm::ExportTable(Run& run, Tdb& table,
                           const std::function<void(const std::function<bool(const Record&)>&)>& walk,
                           QStringList* keys) {
    Database& db = m_context.data.Db();
    const QString name = table.TableName();
    const bool native = m_type == TableFileType::Native;
    const QString shownName = name + (native ? QString::fromLatin1(TableFile::kExtension) : QStringLiteral(".dbf"));
    const QString path = native ? run.folder + TableFile::FileNameOf(name) : DBaseFile::TablePath(run.folder, name);
    std::unique_ptr<TableFileWriter> nativeFile;
    std::unique_ptr<DBaseFile> dbaseFile;
    bool skipped = false;
    bool cancelled = false;
    std::int64_t count = 0;
    ProgressShown progress(m_context.progress);
    walk([&](const Record& record) {
        // The file is opened at the first record, so a table without records in the walk raises no
        // overwrite question and leaves no empty file.
        if (!nativeFile && !dbaseFile) {
            if (!run.yesToAll && QFileInfo::exists(path)) {
                const FourAnswer answer =
                    m_context.interaction.QuestionFour(QStringLiteral("Overwrite %1 ?").arg(shownName), FourAnswer::No);
                // Returning false from the visitor stops the walk; the flag tells the code after
                // it whether to go on with the next table or end the run.
                if (answer == FourAnswer::No) {
                    skipped = true;
                    return false;
                }
                if (answer == FourAnswer::Cancel) {
                    cancelled = true;
                    return false;
                }
                if (answer == FourAnswer::All) run.yesToAll = true;
            }
            if (native) {
                progress.Show(QStringLiteral("Export Data"), QStringLiteral("Exporting data from ") + name);
                // The definition stored in the database is preferred, with the table's own as the
                // fallback.
                nativeFile = std::make_unique<TableFileWriter>(path, db.StoredDefinition(name).value_or(table.Def()));
            } else {
                progress.Show(QStringLiteral("Export Data"),
                              QStringLiteral("Exporting data from ") + name + QStringLiteral(" to ") + path);
                try {
                    dbaseFile = DBaseFile::Create(run.folder, name, table.Def(), db.Formats(), db.CurrentTime());
                } catch (const HorvikError& e) {
                    // The full text is shown here because the exception that follows carries just
                    // the error number in its message.
                    m_context.interaction.ShowError(e.Text());
                    throw HorvikError(QStringLiteral("Error #%1 creating dbase file").arg(e.Code()), e.Code());
                }
            }
        }
        if (nativeFile) {
            nativeFile->Add(record);
        } else {
            try {
                dbaseFile->WriteRecord(record);
            } catch (const HorvikError& e) {
                m_context.interaction.ShowError(e.Text());
                throw HorvikError(QStringLiteral("dbase export error #%1").arg(e.Code()), e.Code());
            }
        }
        // Added after the write, so a record whose write threw has no key in the list.
        if (keys != nullptr) keys->append(table.KeyOf(record).ToString());
        ++count;
        return true;
    });
    // No and Cancel are both answered before a file is opened, so there is nothing to commit or
    // close for this table.
    if (cancelled) return false;
    if (skipped || count == 0) {
        if (keys != nullptr) keys->clear();
        return true;
    }
    QStringList written;
    if (nativeFile) {
        // The path is listed after the commit, so a failing commit never puts the table into the
        // run's lists.
        nativeFile->Commit();
        written << path;
    } else {
        dbaseFile->Close();
        // A dBase table can consist of more than one file, hence a list of paths.
        written = dbaseFile->Paths();
    }
    run.files << written;
    run.tables << name;
    return true;
}

void TExpForm::RunExport() {
    DataModule& data = m_context.data;
    Database& db = data.Db();
    m_written = false;
    m_aborted = false;
    m_left.clear();
    Run run;
    run.from = DateTime::FromDate(m_start);
    // 0.99999999 of a day is 86400 seconds less about 0.0009, so the range ends just short of the
    // next midnight and takes in the last day.
    run.to = DateTime::FromDate(m_end).AddDays(0.99999999);
    // Declared at function level because the archive is built from this folder further down;
    // QTemporaryDir removes the folder when the function ends, also on an exception.
    std::optional<QTemporaryDir> privateFolder;
    if (m_compress) {
        // A folder of its own in the system's temporary place, so no file beside the archive is touched.
        privateFolder.emplace();
        if (!privateFolder->isValid())
            throw HorvikError(QStringLiteral("Unable to create a temporary folder for the export"));
        run.folder = privateFolder->path() + QLatin1Char('/');
    } else {
        run.folder = m_chosenFolder;
    }
    // Logged before the first table is walked, so an aborted run leaves its entry too.
    db.WriteLogEntry(static_cast<int>(LogCode::ExportToFile), QString(), QString(), LogText());

    // The keys of what the run exports, kept only where it is to be deleted after.
    QStringList timesKeys;
    QStringList logKeys;
    QStringList* const deleteTimes = m_delTime ? &timesKeys : nullptr;
    // The log is exported only in a run for all employees, so with one employee selected no log
    // keys are gathered. A null pointer tells ExportTable to collect none.
    QStringList* const deleteLog = m_delLog && m_employee.isEmpty() ? &logKeys : nullptr;
    bool completed = true;
    {
        ChangeLogOff off(db);
        // The returned walk refers to the table but holds its own copy of the query, which lets
        // the local queries below be passed by value.
        const auto walkQuery = [](Tdb& table, Query query) {
            return [&table, query](const std::function<bool(const Record&)>& visit) { table.Scan(query, visit); };
        };
        const auto walkAll = [&walkQuery](Tdb& table, const QString& index) {
            return walkQuery(table, ByIndexOf(table, index));
        };
        // Stops at the first table for which the person cancels; the tables after it are not
        // touched.
        const auto each = [&](std::initializer_list<std::pair<Tdb*, QString>> tables) {
            for (const auto& [table, index] : tables) {
                if (!ExportTable(run, *table, walkAll(*table, index), nullptr)) return false;
            }
            return true;
        };
        if (!m_employee.isEmpty()) {
            Query times;
            times.Equals(Times::Emp, m_employee).Range(Times::InDate, run.from, run.to).ByIndex(QStringLiteral("EDT"));
            completed = ExportTable(run, data.Times(), walkQuery(data.Times(), times), deleteTimes);
            // The employee's other tables go along only if time records were written. With none in
            // the range, or with the overwrite refused, the run ends without them.
            if (completed && !run.tables.isEmpty()) {
                Query employee;
                employee.Equals(Per::Link, m_employee);
                completed = ExportTable(run, data.Per(), walkQuery(data.Per(), employee), nullptr) &&
                            each({{&data.Acct(), QStringLiteral("ID")},
                                  {&data.Est(), QStringLiteral("Link")},
                                  {&data.Dept(), QStringLiteral("ID")}});
            }
        } else {
            Query times;
            times.Range(Times::InDate, run.from, run.to).ByIndex(QStringLiteral("Date"));
            Query log;
            log.Range(LogTable::UpdDate, run.from, run.to).ByIndex(QStringLiteral("Updated"));
            completed = ExportTable(run, data.Times(), walkQuery(data.Times(), times), deleteTimes) &&
                        ExportTable(run, data.Log(), walkQuery(data.Log(), log), deleteLog);
            // Either of the two is enough: with no times but five log entries in the range,
            // run.tables holds Log and the remaining tables follow.
            if (completed && !run.tables.isEmpty()) {
                completed = each({{&data.Per(), QStringLiteral("ID")},
                                  {&data.Acct(), QStringLiteral("ID")},
                                  {&data.Est(), QStringLiteral("Link")},
                                  {&data.Mail(), QStringLiteral("Link")},
                                  {&data.Sent(), QStringLiteral("Link")},
                                  {&data.Loc(), QStringLiteral("ID")},
                                  {&data.User(), QStringLiteral("Descr")},
                                  {&data.In(), QStringLiteral("DT")},
                                  {&data.Dept(), QStringLiteral("ID")},
                                  {&data.Sp(), QStringLiteral("ID")}});
            }
        }
    }
    // Returns ahead of packing and deleting, so after a cancel no record is removed and m_left
    // stays empty.
    if (!completed) {
        m_aborted = true;
        m_context.interaction.ShowInformation(QStringLiteral("Export aborted."));
        return;
    }
    if (run.files.isEmpty()) return;

    if (m_compress) {
        ProgressShown progress(m_context.progress);
        progress.Show(QStringLiteral("Compressing Data"), QStringLiteral("Creating ") + m_file);
        ZipWriter zip(m_file);
        // Entries are stored under the bare file name, so the path of the temporary folder does
        // not get into the archive.
        for (const QString& f : run.files) zip.AddFile(QFileInfo(f).fileName(), f);
        zip.SetComment(QStringLiteral("Horvik ") + VersionText() + QStringLiteral(" exported data ") +
                       m_start.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char(' ') +
                       m_end.toString(QStringLiteral("yyyyMMdd")));
        try {
            zip.Commit();
        } catch (const HorvikError& e) {
            // Leaves before the deletions below, so records stay in the database when their
            // archive could not be made.
            throw HorvikError(QStringLiteral("Creating ") + m_file + QStringLiteral(" failed: ") + e.Text(), e.Code());
        }
        m_left << m_file;
    } else {
        m_left = run.files;
    }
    m_written = true;

    ChangeLogOff off(db);
    // The check of run.tables matters when the overwrite of the Times file was refused while Log
    // was exported: the time records then stay, although deletion was asked for.
    if (m_delTime && run.tables.contains(data.Times().TableName())) DeleteExported(data.Times(), timesKeys);
    if (m_employee.isEmpty() && m_delLog && run.tables.contains(data.Log().TableName())) {
        DeleteExported(data.Log(), logKeys);
    }
}

// Works from the gathered keys, so a record that came into the range after the walk is not
// deleted. LocateForEdit has to come first, as DeleteLogged acts on the record it selected. The
// commit follows the last key, so an exception part-way skips it.
void TExpForm::DeleteExported(Tdb& table, const QStringList& keys) {
    Transaction tx(table.Db());
    for (const QString& key : keys) {
        table.LocateForEdit(key);
        table.DeleteLogged(nullptr, false);
    }
    tx.Commit();
}

}  // namespace horvik
