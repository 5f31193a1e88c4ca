/*
 * Exports a period's time records to an IIF file for QuickBooks and then flags the stored records
 * it came from. Export checks nothing about the dialog state, so CheckStamp and Validate belong
 * before it. It fills a work table through CalcOvertime, walks it by date, writes the lines that
 * pass the filters and collects the links of their stored records. Only after the file is
 * committed does Mark set the Exported flag. WriteLine sends its output to m_out, which is set
 * just for the duration of a run.
 */
#include "interchange/quickbooks/QuickBooksExport.h"

#include "core/HorvikError.h"
#include "core/Link.h"
#include "core/LogCodes.h"
#include "core/Progress.h"
#include "core/TextFormats.h"
#include "interchange/quickbooks/IifText.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/MemTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/CopySources.h"
#include "timeclock/Overtime.h"
#include "timeclock/TimeArithmetic.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <memory>

namespace horvik {

namespace {

// The walk runs through the last moment of the end date.
constexpr double kEndDayTail = 0.999999;

QString YesNo(bool yes) { return yes ? QStringLiteral("Y") : QStringLiteral("N"); }

// An empty link, a link without a record and an empty field all give an empty text, so a deleted
// job or phase leaves a blank column and the time is still exported.
QString TextOf(const RecordByLink& lookup, const QString& link, int field) {
    if (Link::IsEmpty(link)) return {};
    const Record* found = lookup(link);
    return found != nullptr ? found->Text(field) : QString();
}

}  // namespace

QString QuickBooksPayrollItem(HoursType type) {
    switch (type) {
        case HoursType::Regular:
            return QStringLiteral("Regular Pay");
        case HoursType::Overtime:
            return QStringLiteral("Overtime Pay");
        case HoursType::DoubleTime:
            return QStringLiteral("Doubletime Pay");
        case HoursType::Lunch:
            return QStringLiteral("Lunch Pay");
        case HoursType::Break:
            return QStringLiteral("Break Pay");
        case HoursType::Sick:
            return QStringLiteral("Sick Hourly");
        case HoursType::Holiday:
            return QStringLiteral("Holiday Hourly");
        case HoursType::Vacation:
            return QStringLiteral("Vacation Hourly");
        default:
            // The time line is still written for a type without a case here, with its PITEM column
            // blank.
            return {};
    }
}

TExpQBForm::TExpQBForm(PayrollContext context, QDate periodStart, QDate periodEnd, const QString& qbPathSetting)
    : ExportChoice(periodStart, periodEnd), m_context(std::move(context)), m_qbPath(qbPathSetting) {}

bool TExpQBForm::CheckStamp() {
    if (!m_context.location.Configuration().Text(Loc::QBTimeStamp).isEmpty()) return true;
    m_context.interaction.ShowError(QStringLiteral("You must first import timer lists from Quickbooks Pro"));
    return false;
}

std::vector<LookupChoice> TExpQBForm::EmployeeChoices() const {
    return LookupChoicesOf(m_context.caches.PerMem(), [](const Record& r) {
        return r.Text(Per::ID) + QStringLiteral(" - ") + r.Text(Per::Name);
    });
}

std::vector<LookupChoice> TExpQBForm::DepartmentChoices() const {
    return LookupChoicesOf(m_context.caches.DeptMem(), [](const Record& r) { return r.Text(Dept::ID); });
}

std::optional<QString> TExpQBForm::Validate() const {
    // Equal dates pass and mean a single day.
    if (EndDate() < StartDate()) return QStringLiteral("Starting date must be before ending date");
    return std::nullopt;
}

FileChoice TExpQBForm::SaveChoice() const {
    return FileChoice{PayrollExport::SaveDialogTitle(), QStringLiteral("Quickbooks Files (*.iif);;All Files (*.*)"),
                      DefaultExportFile(m_qbPath, m_context.desktopFolder, QStringLiteral("ExportQB.iif")), true};
}

void TExpQBForm::WriteLine(const QStringList& fields) {
    const QByteArray bytes = fields.join(QLatin1Char('\t')).toLatin1() + "\r\n";
    // A short write counts as a failure too; the exception leaves the file uncommitted.
    if (m_out->write(bytes) != bytes.size()) {
        throw HorvikError(QStringLiteral("Unable to write export file: ") + m_out->errorString());
    }
}

// Decides on a work-table record by the dialog's filters; the period and the chosen employee are
// tested by the caller. Pause records are left out whatever the options say.
bool TExpQBForm::IsExported(const Record& times, const Record* employee) const {
    if (!m_incAlready && times.Bool(Times::Exported)) return false;
    // Without the zero option a rate must be above zero, so a negative rate is left out as well.
    if (!m_incZero && !(times.MoneyValue(Times::PayRate) > Money())) return false;
    if (static_cast<HoursType>(times.Int(Times::TimeHT)) == HoursType::Pause) return false;
    // With a department chosen, a record whose employee is missing cannot match and is left out.
    return m_dept.isEmpty() || (employee != nullptr && IsSameLink(employee->Text(Per::Dept), m_dept));
}

ExportOutcome TExpQBForm::Export(const QString& path) {
    m_marked = 0;
    m_qbPath = FolderOf(path);
    // QSaveFile writes to a temporary file and replaces the one at path only on commit. Any exit
    // before that keeps the previous file.
    QSaveFile out(path);
    if (path.isEmpty() || !out.open(QIODevice::WriteOnly)) {
        m_context.interaction.ShowError(QStringLiteral("Unable to create export file."));
        return ExportOutcome::NotCreated;
    }
    // WriteLine needs this pointer. It refers to a local object, so it must not outlive this call.
    m_out = &out;
    Database& db = m_context.data.Db();
    const DisplayFormats& formats = db.Formats();
    const DateTime first = DateTime::FromDate(StartDate());
    // A date alone means midnight. Adding 0.999999 of a day moves the limit to a fraction of a
    // second before the next midnight, so that shifts starting during the end date are included.
    const DateTime last = DateTime::FromDate(EndDate()).AddDays(kEndDayTail);
    db.WriteLogEntry(static_cast<int>(LogCode::ExportToQuickbooks), QString(), QString(),
                     formats.ShortDate(first) + QStringLiteral(" thru ") +
                         formats.ShortDate(DateTime::FromDate(EndDate())) + QStringLiteral("\r\nDestination: ") + path);

    const Record& config = m_context.location.Configuration();
    // Lines that start with an exclamation mark name the columns of the data lines below them. A
    // column added, dropped or moved here needs the same change in its data line.
    WriteLine({QStringLiteral("!TIMERHDR"), QStringLiteral("VER"), QStringLiteral("REL"), QStringLiteral("COMPANYNAME"),
               QStringLiteral("IMPORTEDBEFORE"), QStringLiteral("FROMTIMER"), QStringLiteral("COMPANYCREATETIME")});
    WriteLine({QStringLiteral("TIMERHDR"), QStringLiteral(" 8"), QStringLiteral(" 0"),
               IifColumn(config.Text(Loc::QBName)), YesNo(m_incAlready), YesNo(true),
               IifColumn(config.Text(Loc::QBTimeStamp))});
    WriteLine({QStringLiteral("!TIMEACT"), QStringLiteral("DATE"), QStringLiteral("JOB"), QStringLiteral("EMP"),
               QStringLiteral("ITEM"), QStringLiteral("PITEM"), QStringLiteral("DURATION"), QStringLiteral("PROJ"),
               QStringLiteral("NOTE"), QStringLiteral("XFERTOPAYROLL"), QStringLiteral("BILLINGSTATUS")});

    const int places = static_cast<int>(config.Int(Loc::HoursPlaces));
    MemTable work(QStringLiteral("Export"));
    DefineOvertimeTable(work, HoursDisplayOf(config));
    // Maps the link of a work record to the link of the stored record it came from. CalcOvertime
    // fills it through the request, and the walk uses it to find what to mark.
    QHash<QString, QString> stored;
    OvertimeRequest request;
    request.employee = EmpLookup();
    request.keepAllTypes = true;
    request.start = first;
    // The request takes the plain end date, while the walk uses the limit with the day's tail.
    request.end = DateTime::FromDate(EndDate());
    request.storedLinks = &stored;
    CalcOvertime(m_context.data, m_context.location, OvertimeSourcesOf(m_context.caches), request, work,
                 m_context.progress);

    const RecordByLink employees = CopyLookup(m_context.caches.PerMem());
    const RecordByLink accounts = CopyLookup(m_context.caches.AcctMem());
    // A set, because several work records can lead to the same stored record, which then needs
    // marking just once.
    QSet<QString> toMark;
    // Both ends of the period count: the 1st to the 14th is 13 days apart and gives 14 steps.
    m_context.progress.Show(QStringLiteral("Exporting data to Quickbooks"), QString(),
                            static_cast<int>(StartDate().daysTo(EndDate())) + 1);
    try {
        work.ForEach(QStringLiteral("Date"), [&](const Record& r) {
            const DateTime in = r.Date(Times::InDate);
            // The work table may hold records outside the period, so each one is tested again by
            // its In Date.
            if (in < first || in > last) return true;
            const QString emp = r.Text(Times::Emp);
            const Record* employee = employees(emp);
            if (IsChosen(emp) && IsExported(r, employee)) {
                const auto type = static_cast<HoursType>(r.Int(Times::TimeHT));
                // The duration comes from hours already rounded to the configured places. Twenty
                // minutes is 0.33 hours at 2 places and prints 0:20, but 0.3 hours at 1 place and
                // prints 0:18.
                WriteLine({QStringLiteral("TIMEACT"), in.Date().toString(QStringLiteral("MM/dd/yy")),
                           IifColumn(TextOf(accounts, r.Text(Times::Job), Acct::ID)),
                           IifColumn(employee != nullptr ? employee->Text(Per::Name) : QString()),
                           IifColumn(TextOf(accounts, r.Text(Times::Phase), Acct::ID)), QuickBooksPayrollItem(type),
                           IifDuration(RecordHours(in, r.Date(Times::OutDate), places)), QString(),
                           IifNote(r.Text(Times::Notes)), QStringLiteral("Y"),
                           m_notBillable ? QStringLiteral("0") : QStringLiteral("1")});
                // Records already flagged are written again when the option allows it but not
                // collected. A work record without a stored source has nothing to mark.
                const auto source = stored.constFind(r.Text(Times::Link));
                if (!r.Bool(Times::Exported) && source != stored.cend()) toMark.insert(*source);
            }
            m_context.progress.Step(static_cast<int>(StartDate().daysTo(in.Date())), QString());
            return true;
        });
    } catch (...) {
        // The progress display is closed and the pointer dropped before the exception goes on; the
        // uncommitted file is then discarded with its object.
        m_context.progress.End();
        m_out = nullptr;
        throw;
    }
    m_context.progress.End();
    m_out = nullptr;
    // Must come before marking: if the rename fails, the exception leaves the stored records
    // unflagged, and they still count as not exported in the next run.
    if (!out.commit()) throw HorvikError(QStringLiteral("Unable to write export file: ") + out.errorString());
    Mark(toMark);

    // By now the file and the marks are final, so a viewer that is missing or fails only brings a
    // message and the outcome stays Written.
    if (m_viewAfter && !(m_context.openFile && m_context.openFile(path))) {
        m_context.interaction.ShowError(QStringLiteral("Unable to open file for viewing."));
    }
    return ExportOutcome::Written;
}

// Sets the Exported flag on the stored records, all in one transaction that is committed after the
// last link.
void TExpQBForm::Mark(const QSet<QString>& links) {
    if (links.isEmpty()) return;
    Tdb& times = m_context.data.Times();
    Transaction transaction(times.Db());
    for (const QString& link : links) {
        Record image = times.NewImage();
        // Each record is read afresh, because the work table holds calculated copies. One that has
        // disappeared or was flagged in the meantime is passed over and not counted.
        if (!times.FindImage(Times::Link, link, image) || image.Bool(Times::Exported)) continue;
        image.Set(Times::Exported, true);
        // The table is positioned on the record's key before the update, which then writes the
        // changed image.
        times.LocateForEdit(times.KeyOf(image));
        if (times.UpdateImage(image)) ++m_marked;
    }
    transaction.Commit();
}

}  // namespace horvik
