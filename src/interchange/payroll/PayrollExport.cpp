/*
 * Runs an export from pressing OK to the finished file, while derived classes supply the line
 * format. BitBtn1Click opens the file, saves the location settings, has CalcOvertime fill a work
 * table and walks it through Begin, Visit and Finish, which write through WriteLine. The output is
 * a QSaveFile, so the chosen path gets its new content only at commit, and a run that throws
 * earlier leaves an existing file as it was.
 */
#include "interchange/payroll/PayrollExport.h"

#include "core/HorvikError.h"
#include "core/Link.h"
#include "core/Progress.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/MemTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/CopySources.h"
#include "timeclock/Lookups.h"
#include "timeclock/Overtime.h"
#include "timeclock/TimeArithmetic.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace horvik {

namespace {

// Ends the progress window however the walk ends.
class ProgressScope {
public:
    ProgressScope(Progress& progress, const QString& label, int total) : m_progress(progress) {
        m_progress.Show(label, QString(), total);
    }
    ~ProgressScope() { m_progress.End(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Progress& m_progress;
};

// Returns a reference to the cached record or to none, so none must outlive the use of the result.
// Callers can read fields of an unknown link without testing for null.
const Record& FoundOr(const MemTable& copy, const QString& link, const Record& none) {
    if (Link::IsEmpty(link)) return none;
    const Record* found = copy.FindByKey(Value(link));
    return found != nullptr ? *found : none;
}

}  // namespace

QString FolderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath() + QLatin1Char('/'));
}

QString DefaultExportFile(const QString& folder, const QString& desktopFolder, const QString& name) {
    QString base = folder.isEmpty() ? desktopFolder : folder;
    // A separator is added only where one is missing. With no folder and no desktop folder the
    // bare name is returned.
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\'))) {
        base += QDir::separator();
    }
    return base + name;
}

bool PendingGroup::Differs(const QString& emp, const QString& job) const {
    // True until the first Start, so callers ask IsStarted before they write out the group that
    // ended.
    return !m_started || !IsSameLink(emp, m_emp) || !IsSameLink(job, m_job);
}

void PendingGroup::Start(const QString& emp, const QString& job) {
    m_started = true;
    m_emp = emp;
    m_job = job;
}

// The blank records are made through m_context, as the parameter has been moved from by then;
// m_context must therefore stay declared before them.
PayrollExport::PayrollExport(PayrollContext context, QDate periodStart, QDate periodEnd)
    : ExportChoice(periodStart, periodEnd),
      m_context(std::move(context)),
      m_noEmployee(m_context.caches.PerMem().NewImage()),
      m_noJob(m_context.caches.AcctMem().NewImage()),
      m_noDepartment(m_context.caches.DeptMem().NewImage()) {}

PayrollExport::~PayrollExport() = default;

const Record& PayrollExport::Configuration() const { return m_context.location.Configuration(); }

const Record& PayrollExport::Employee(const QString& link) const {
    return FoundOr(m_context.caches.PerMem(), link, m_noEmployee);
}

const Record& PayrollExport::Job(const QString& link) const {
    return FoundOr(m_context.caches.AcctMem(), link, m_noJob);
}

const Record& PayrollExport::Department(const QString& link) const {
    return FoundOr(m_context.caches.DeptMem(), link, m_noDepartment);
}

// m_places is set by BitBtn1Click just before the calculation, so the result fits the current
// settings only during a run.
PayrollHours PayrollExport::HoursOf(const Record& times) const {
    return RecordHours(times.Date(Times::InDate), times.Date(Times::OutDate), m_places);
}

void PayrollExport::UpdateLocation(Record& image) {
    Tdb& loc = m_context.data.Loc();
    // The store comes first: if it throws, the configuration in memory stays unchanged.
    loc.LocateForEdit(loc.KeyOf(image));
    (void)loc.UpdateImage(image);
    m_context.location.Configuration() = image;
}

void PayrollExport::PrepareWork(MemTable& work) { DefineOvertimeTable(work, HoursDisplayOf(Configuration())); }

void PayrollExport::WriteLine(const QString& line) {
    // Payroll services read single-byte text with CRLF line ends.
    const QByteArray bytes = line.toLatin1() + "\r\n";
    // write returns the number of bytes taken, or -1 on an error. Throwing here ends the walk
    // before commit.
    if (m_out->write(bytes) != bytes.size()) {
        throw HorvikError(QStringLiteral("Unable to write export file: ") + m_out->errorString());
    }
}

ExportOutcome PayrollExport::BitBtn1Click() {
    const QString path = m_file;
    if (QFileInfo::exists(path) &&
        !m_context.interaction.Question(QStringLiteral("Overwrite ") + path + QuestionSuffix(), false)) {
        return ExportOutcome::StayOpen;
    }
    // Set before SaveLocation, which may store this folder.
    m_chosenFolder = FolderOf(path);

    const DateTime first = DateTime::FromDate(StartDate());
    // Midnight after the last day, used as an open end: for a period ending on the 14th, a record
    // of 23:30 that day is in and one of 00:00 on the 15th is out.
    const DateTime afterLast = DateTime::FromDate(EndDate().addDays(1));
    m_out = std::make_unique<QSaveFile>(path);
    if (path.isEmpty() || !m_out->open(QIODevice::WriteOnly)) {
        m_out.reset();
        m_context.interaction.ShowError(QStringLiteral("Unable to create export file."));
        return ExportOutcome::NotCreated;
    }
    // Runs only once the file is open, so a mistyped path is not stored. It also precedes the
    // reading of the configuration for the work table and the walk.
    SaveLocation();
    m_places = static_cast<int>(Configuration().Int(Loc::HoursPlaces));

    MemTable work(QStringLiteral("Export"));
    PrepareWork(work);
    OvertimeRequest request;
    request.employee = EmpLookup();
    request.keepAllTypes = true;
    request.start = first;
    request.end = DateTime::FromDate(EndDate());
    CalcOvertime(m_context.data, m_context.location, OvertimeSourcesOf(m_context.caches), request, work,
                 m_context.progress);
    {
        // The block ends the progress window before the commit and any message about viewing.
        const ProgressScope progress(m_context.progress, ProgressLabel(), work.RecordCount());
        Begin();
        int visited = 0;
        work.ForEach(WalkIndex(), [&](const Record& r) {
            const DateTime in = r.Date(Times::InDate);
            // With several employees chosen EmpLookup is empty, so the table holds others too and
            // IsChosen drops them here. Skipped records still count as progress, because the total
            // is the whole table.
            if (!(in < first) && in < afterLast && IsChosen(r.TextRef(Times::Emp))) Visit(r);
            m_context.progress.Step(++visited, QString());
            return true;
        });
        Finish();
    }
    if (!m_out->commit()) {
        // Copied first, since reset destroys the file object that is asked for the reason.
        const QString reason = m_out->errorString();
        m_out.reset();
        throw HorvikError(QStringLiteral("Unable to write export file: ") + reason);
    }
    m_out.reset();

    // Asking to view without an openFile handler also shows the error. The result stays Written,
    // as the file is already in place.
    if (m_view && !(m_context.openFile && m_context.openFile(path))) {
        m_context.interaction.ShowError(QStringLiteral("Unable to open: \n") + path);
    }
    return ExportOutcome::Written;
}

}  // namespace horvik
