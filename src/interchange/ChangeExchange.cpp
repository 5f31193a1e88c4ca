/*
 * Exports the records changed in a date range as a ZIP of table files, and merges such an archive
 * into this database. TExpChgForm settles the dates and the file name, BitBtn1Click checks the
 * folders, and RunExport writes one file per table into a private folder and packs those that hold
 * records. ImportChanged unpacks the tables it knows, checks each file and merges it in a
 * transaction of its own, while UpdateStatus gathers the lines that go into the system log. A
 * finished import stamps LastSync, from which the next export takes its start date.
 */
#include "interchange/ChangeExchange.h"

#include "core/HorvikError.h"
#include "core/LogCodes.h"
#include "core/TextFormats.h"
#include "core/Zip.h"
#include "interchange/ChangeMerge.h"
#include "interchange/payroll/PayrollExport.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/TableFile.h"
#include "store/schema/LocTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace horvik {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Keeps the clock's background work off for a run.
class BackgroundOff {
public:
    // An empty function makes both switches do nothing. Because the destructor switches the work
    // back on, an exception during the run cannot leave it off.
    explicit BackgroundOff(std::function<void(bool)> work) : m_work(std::move(work)) {
        if (m_work) m_work(false);
    }
    ~BackgroundOff() {
        if (m_work) m_work(true);
    }
    BackgroundOff(const BackgroundOff&) = delete;
    BackgroundOff& operator=(const BackgroundOff&) = delete;

private:
    std::function<void(bool)> m_work;
};

// A folder of the run's own inside the temporary folder, removed with everything in it afterwards, so
// no other file there is read, replaced or deleted.
std::unique_ptr<QTemporaryDir> PrivateFolder(const QString& temporaryFolder) {
    if (!QDir().mkpath(temporaryFolder)) throw HorvikError(QStringLiteral("Invalid folder path: ") + temporaryFolder);
    // QTemporaryDir replaces the XXXXXX with characters that make the name unique, so two runs
    // sharing the temporary folder do not meet.
    auto dir = std::make_unique<QTemporaryDir>(QDir(temporaryFolder).filePath(QStringLiteral("changes-XXXXXX")));
    if (!dir->isValid()) throw HorvikError(QStringLiteral("Invalid folder path: ") + temporaryFolder);
    return dir;
}

QString DayText(QDate d, const char* pattern) { return d.toString(QString::fromLatin1(pattern)); }

}  // namespace

bool SaveLastSync(Tdb& loc, std::uint16_t location, DateTime when) {
    // The stored record is read into the image first, so the update carries its other fields along
    // unchanged. Without a record of that ID nothing is written.
    Record record = loc.NewImage();
    if (!loc.FindImage(Loc::ID, static_cast<int>(location), record)) return false;
    record.Set(Loc::LastSync, when);
    ChangeLogOff off(loc.Db());
    (void)loc.UpdateImage(record, {}, false);
    return true;
}

// ---- the status window ----

UpdateStatus::UpdateStatus(const DisplayFormats& formats, std::function<DateTime()> now)
    : m_formats(formats), m_now(std::move(now)) {}

// The line goes to the listener even though older lines may have been dropped to keep the limit:
// the 1001st message removes the first line and is still announced.
void UpdateStatus::Add(const QString& message) {
    const DateTime now = m_now();
    const QString line = m_formats.ShortDate(now) + QLatin1Char(' ') + m_formats.LongTime(now) +
                         QStringLiteral("  ") + message;
    m_lines << line;
    while (m_lines.size() > kMaxLines) m_lines.removeFirst();
    if (lineAdded) lineAdded(line);
}

void UpdateStatus::SetWorking(bool on) {
    m_working = on;
    // A cancel request left from an earlier run would otherwise stop the new one before its first
    // table. Switching off keeps the flag.
    if (on) m_cancel = false;
    if (buttonChanged) buttonChanged();
}

// ---- Export Changed ----

TExpChgForm::TExpChgForm(ChangeExchangeContext context, QDate periodStart)
    : m_context(std::move(context)), m_end(m_context.exchange.today), m_file(m_context.exchange.exportFolder) {
    // The file starts as the bare export folder. A name comes from setting a date, from SelBut or
    // from SetFileEdit, and BitBtn1Click refuses a path that is still a folder.
    const DateTime lastSync = m_context.exchange.location.Configuration().Date(Loc::LastSync);
    m_start = lastSync.IsZero() ? periodStart : lastSync.Date();
}

void TExpChgForm::SetStartDate(QDate d) {
    m_start = d;
    Rename();
}

void TExpChgForm::SetEndDate(QDate d) {
    m_end = d;
    Rename();
}

// Keeps the folder and replaces the whole file name, including one the person typed or chose. For
// 5 to 12 January 2023 the name becomes "Changed Data 2023-01-05 thru 2023-01-12.Zip".
void TExpChgForm::Rename() {
    m_file = FolderOf(m_file) + QStringLiteral("Changed Data ") + DayText(m_start, "yyyy-MM-dd") +
             QStringLiteral(" thru ") + DayText(m_end, "yyyy-MM-dd") + QStringLiteral(".Zip");
}

FileChoice TExpChgForm::SelectChoice() const {
    return FileChoice{QStringLiteral("Save Exported Data as"), QStringLiteral("Zip Files (*.Zip)"), m_file, true};
}

void TExpChgForm::SelBut() {
    const QString chosen = m_context.exchange.interaction.ChooseFile(SelectChoice());
    if (!chosen.isEmpty()) m_file = chosen;
}

bool TExpChgForm::BitBtn1Click() {
    Interaction& ui = m_context.exchange.interaction;
    // Both flags describe the latest run only. After a run, both false means that no record was in
    // range.
    m_written = false;
    m_aborted = false;
    const QString folder = FolderOf(m_file);
    // The tests run from left to right, so the target folder is created only for a path that is
    // not empty and not itself an existing folder.
    if (m_file.isEmpty() || QFileInfo(m_file).isDir() || !QDir().mkpath(folder)) {
        ui.ShowError(QStringLiteral("Invalid folder path: ") + (m_file.isEmpty() ? folder : m_file));
        return false;
    }
    if (!QDir().mkpath(m_context.temporaryFolder)) {
        ui.ShowError(QStringLiteral("Invalid folder path: ") + m_context.temporaryFolder);
        return false;
    }
    // Set before the export runs, so the folder is remembered even when nothing is in range or the
    // person declines to overwrite.
    m_chosenFolder = folder;
    RunExport();
    return true;
}

void TExpChgForm::RunExport() {
    DataExchangeContext& x = m_context.exchange;
    Database& db = x.data.Db();
    // Must outlive the ZipWriter below: the archive reads the table files only in Commit, and this
    // object deletes them when the function ends.
    const std::unique_ptr<QTemporaryDir> files = PrivateFolder(m_context.temporaryFolder);
    const UpdRange range = UpdRange::Days(m_start, m_end);
    QStringList written;
    {
        ChangeLogOff off(db);
        for (const QString& name : ExchangedTables()) {
            Tdb* table = db.FindTable(name);
            // A table this database lacks or has not opened is left out without a message.
            if (table == nullptr || !table->IsOpen()) continue;
            const QString path = QDir(files->path()).filePath(TableFile::FileNameOf(name));
            ProgressShown progress(x.progress);
            progress.Show(QStringLiteral("Export Changed"), QStringLiteral("Exporting data from ") + name);
            // The engine copies the range of the index on UpdDate straight into the file.
            if (TableFile::Write(db, name, path, TableFile::UpdatedRange{range.from, range.before}) > 0) {
                written << path;
            } else {
                // A table with no records in range leaves no file behind, so the archive holds
                // only tables with something to merge.
                QFile::remove(path);
            }
        }
    }
    if (written.isEmpty()) return;

    // The Part's question about a table file left in the temporary folder cannot arise in a private
    // folder; an archive that is already there is not replaced unasked.
    if (QFileInfo::exists(m_file)) {
        const FourAnswer answer = x.interaction.QuestionFour(
            QStringLiteral("Overwrite %1 ?").arg(QFileInfo(m_file).fileName()), FourAnswer::No);
        // Any answer other than No or Cancel goes on. The old archive still stays intact until
        // Commit renames the new one over it.
        if (answer == FourAnswer::No || answer == FourAnswer::Cancel) {
            m_aborted = true;
            x.interaction.ShowInformation(QStringLiteral("Export aborted."));
            return;
        }
    }
    {
        ProgressShown progress(x.progress);
        progress.Show(QStringLiteral("Compressing Data"), QStringLiteral("Creating ") + QFileInfo(m_file).fileName());
        ZipWriter zip(m_file);
        for (const QString& f : written) zip.AddFile(QFileInfo(f).fileName(), f);
        zip.SetComment(QStringLiteral("Changed data ") + DayText(m_start, "yyyyMMdd") + QLatin1Char(' ') +
                       DayText(m_end, "yyyyMMdd"));
        try {
            zip.Commit();
        } catch (const HorvikError& e) {
            // Puts the archive's full path before the reason and keeps the code. Failures of
            // AddFile pass by this handler, since they already name their entry.
            throw HorvikError(QStringLiteral("Creating ") + m_file + QStringLiteral(" failed: ") + e.Text(), e.Code());
        }
    }
    m_written = true;
    x.interaction.ShowInformation(QStringLiteral("Export complete to ") + m_file);
}

// ---- Import Changed ----

ImportChanged::ImportChanged(ChangeExchangeContext context) : m_context(std::move(context)) {}

FileChoice ImportChanged::OpenChoice() const {
    return FileChoice{QStringLiteral("Select Changed Data ZIP file"), QStringLiteral("Zip Files (*.zip *.Zip);;All Files (*)"),
                      m_context.exchange.exportFolder, false};
}

bool ImportChanged::Run(UpdateStatus* status) {
    const QString path = m_context.exchange.interaction.ChooseFile(OpenChoice());
    if (path.isEmpty()) return false;
    return Import(path, status);
}

bool ImportChanged::Import(const QString& path, UpdateStatus* shown) {
    DataExchangeContext& x = m_context.exchange;
    Database& db = x.data.Db();
    // Stands in when the caller shows no window, because the lines are needed for the log entry
    // either way.
    UpdateStatus own(db.Formats(), [&db] { return db.CurrentTime(); });
    UpdateStatus& status = shown != nullptr ? *shown : own;
    status.SetWorking(true);
    bool finished = false;
    {
        ChangeLogOff off(db);
        BackgroundOff background(m_context.backgroundWork);
        status.Add(QStringLiteral("Importing changed data from: ") + path);
        try {
            // LastSync is stamped only after this returns. A failed or cancelled import therefore
            // leaves the old date, and the next export still reaches back to it.
            MergeArchive(path, status);
            (void)SaveLastSync(x.data.Loc(), x.location.Number(), db.CurrentTime());
            status.Add(QStringLiteral("Update session finished."));
            finished = true;
        } catch (const HorvikError& e) {
            status.Add(QStringLiteral("Error: ") + e.Text());
            status.Add(QStringLiteral("Update cancelled"));
            if (shown == nullptr) {
                db.WriteLogEntry(static_cast<int>(LogCode::CommunicationsError), QString(), QString(), e.Text());
            }
        }
        // Runs after a failure too, since tables merged before it stay merged and the loaded
        // location and caches would no longer match the database.
        x.location.Load();
        x.caches.ReloadCaches();
    }
    status.SetWorking(false);
    db.WriteLogEntry(static_cast<int>(LogCode::ImportChangedData), QString(), QString(), status.Lines().join(kCrLf));
    return finished;
}

void ImportChanged::MergeArchive(const QString& path, UpdateStatus& status) {
    DataExchangeContext& x = m_context.exchange;
    Database& db = x.data.Db();
    const std::unique_ptr<QTemporaryDir> folder = PrivateFolder(m_context.temporaryFolder);
    if (!QFileInfo(path).isFile()) throw HorvikError(QStringLiteral("No files to import from ") + path);
    QStringList tables;
    {
        // The inner block closes the archive before merging starts; from there on only the
        // extracted copies are read.
        const ZipReader zip(path);
        for (int i = 0; i < zip.EntryCount(); ++i) {
            // Only a bare "<table>.hvt" of a table that travels is read, under a name of our own.
            const QString entry = zip.EntryName(i);
            const QFileInfo info(entry);
            // "Customers.HVT" passes because the suffix is compared in lower case, while
            // "old/Customers.hvt" is skipped for its separator.
            if (entry.contains(QLatin1Char('/')) || entry.contains(QLatin1Char('\\')) ||
                QLatin1Char('.') + info.suffix().toLower() != QString::fromLatin1(TableFile::kExtension)) {
                continue;
            }
            const QString table = ExchangedTableName(info.completeBaseName());
            // When two entries lead to the same table name, the first one is used and the later
            // one ignored.
            if (table.isEmpty() || tables.contains(table)) continue;
            zip.Extract(i, QDir(folder->path()).filePath(TableFile::FileNameOf(table)));
            tables << table;
        }
    }
    if (tables.isEmpty()) throw HorvikError(QStringLiteral("No files to import from ") + path);

    // One merge object serves all tables. There is no second database here, hence the null pointer
    // and the location 0.
    ChangeMerge merge(MergeSides{db, x.location.Number(), nullptr, 0}, [&status](const QString& l) { status.Add(l); });
    for (const QString& name : MergeOrder(tables)) {
        // Cancelling takes the same way out as an error: Import catches it and writes the closing
        // lines. It is looked at between tables, so a merge under way is completed.
        if (status.CancelRequested()) throw HorvikError(QStringLiteral("Cancelled"));
        const TableFile file(QDir(folder->path()).filePath(TableFile::FileNameOf(name)));
        // The entry name alone does not decide the target. A file renamed to another table's name
        // is rejected here, before its records could reach the wrong table.
        if (file.Definition().TableName().compare(name, Qt::CaseInsensitive) != 0) {
            throw HorvikError(TableFile::FileNameOf(name) + QStringLiteral(" holds the table ") +
                              file.Definition().TableName());
        }
        Tdb* table = db.FindTable(name);
        if (table == nullptr || !table->IsOpen()) continue;
        // A table is merged whole or not at all, so a damaged file leaves the tables before it merged.
        Transaction tx(db);
        merge.Merge(SourceOf(file), *table, true);
        tx.Commit();
    }
}

}  // namespace horvik
