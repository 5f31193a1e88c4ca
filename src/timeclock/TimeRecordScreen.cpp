/*
 * Runs the time record screen: a window of loaded records, the filtered and sorted lines made from
 * it, and the edit of one record through the base screen. A filter change loads the window if
 * needed and fills all lines again, while the screen's own single writes go into the window first
 * and then replace just the lines concerned. In an edit, AfterLoad notes the loaded times and
 * employee, typed fields run their rules on the image, and Write leaves m_booked and m_moved for
 * AfterSave to act on. Open comes first, as it settles the filter and whether it is locked to the
 * user.
 */
#include "timeclock/TimeRecordScreen.h"

#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "store/ChangeText.h"
#include "store/DataModule.h"
#include "store/Query.h"
#include "store/Tdb.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "timeclock/AddLunch.h"
#include "timeclock/ClockIn.h"
#include "timeclock/TimeArithmetic.h"

#include <algorithm>
#include <cmath>

namespace horvik {

namespace {

// The port may be unset; the empty string then stands for no user.
QString CurrentUserOf(const PunchContext& context) {
    return context.Ports().currentUser ? context.Ports().currentUser() : QString();
}

// The user's employee list holds anybody at all. Only the fields the visibility asks are read.
bool SeesAnyEmployee(PunchContext& context) {
    bool any = false;
    // A further field tested by IsVisibleEmployee has to be added here, or the test would work on
    // a value that was not read.
    const Query query = Query().Fields({Per::Link, Per::Active, Per::Dept, Per::HomeLocation});
    context.Data().Per().Scan(query, [&](const Record& e) {
        any = IsVisibleEmployee(context, e);
        return !any;
    });
    return any;
}

}  // namespace

// Bases are built in the order of the class declaration, so the rights holder exists before
// TBrowScr and outlives it. The window and the line maker keep references into context, which must
// therefore outlive the screen.
TTimeScr::TTimeScr(PunchContext& context, RightsQuery checkRight)
    : PunchScreenRightsHolder(context, std::move(checkRight)),
      TBrowScr(context.Data().Times(), ScreenContextOf(context), QString::fromLatin1(kTimeRecordsCaption)),
      m_context(context),
      m_window(context.Data().Times()),
      m_lineMaker(context) {}

bool TTimeScr::Open(const TimeRecordFilter& shared) {
    if (!SeesAnyEmployee(m_context)) {
        m_context.Ui().ShowError(QString::fromLatin1(kNoTimeRecordAccess));
        return false;
    }
    m_filter = shared;
    const QDate today = m_context.Now().Date();
    if (!m_filter.end.isValid()) m_filter.end = today;
    // Counted from the end, not from today: an end of 20 March without a start gives 6 March.
    if (!m_filter.start.isValid()) m_filter.start = m_filter.end.addDays(-14);
    // This right restricts: whoever holds it sees his own records only. It is asked here once, and
    // SetFilter and Prefill go by the stored answer.
    m_ownTimesOnly = m_context.HasRight(QStringLiteral("ShowOwnTimes"));
    if (m_ownTimesOnly) {
        m_filter.employee = CurrentUserOf(m_context);
        m_filter.choice = TimeFilterChoice::SingleEmployee;
    }
    // The first load fills the list; browsing starts on it without a refresh of what was just read.
    LoadWindow(true);
    FillList();
    return true;
}

void TTimeScr::SetFilter(TimeRecordFilter filter) {
    // Only the employee and the choice are locked; dates, department and hours types are taken
    // from the new filter.
    if (m_ownTimesOnly) {
        filter.employee = m_filter.employee;
        filter.choice = TimeFilterChoice::SingleEmployee;
    }
    m_filter = std::move(filter);
    LoadWindow(false);
    // Needed even when nothing was loaded, because the same window can give other lines under the
    // new filter.
    FillList();
}

bool TTimeScr::ShowsPayRates() const { return m_context.HasRight(QStringLiteral("ReportShowPayOnReports")); }

bool TTimeScr::ShowsItem() const { return m_context.Location().Bool(Loc::TeleEnabled); }

void TTimeScr::LoadWindow(bool force) {
    // A department filter loads all employees of the span; the department is sorted out when the
    // lines are filled.
    const QString employee = m_filter.choice == TimeFilterChoice::SingleEmployee ? m_filter.employee : QString();
    QDate start = m_filter.start;
    // A start after the end loads the start day as a range of one day: 10 May to 3 May becomes 10
    // May to 10 May. The filter itself keeps its dates.
    QDate end = std::max(m_filter.end, start);
    (void)m_window.Load(start, end, employee, force, m_context.Data().Db().CurrentTime());
}

void TTimeScr::FillList() {
    // Kept so that RefreshLines builds single lines with the same columns as the rest of the list.
    m_columns = m_lineMaker.Columns();
    m_lines = m_lineMaker.Fill(m_window, m_filter);
}

// Serves added, changed and deleted records alike: the old line goes, and a new one is made if the
// window still holds the record and the filter lets it pass. The window must already have the
// change.
void TTimeScr::RefreshLines(const QStringList& links) {
    TimeRecordLines::LineCache cache;
    for (const QString& link : links) {
        // Links are stored upper-case, so the lines are found by plain comparison.
        const QString stored = link.toUpper();
        const auto listed = std::find_if(m_lines.begin(), m_lines.end(),
                                         [&stored](const TimeRecordLine& l) { return l.link == stored; });
        // Removed before the new place is sought, since a changed in moves the line: from 08:00 to
        // 13:00 it goes behind one of 09:00.
        if (listed != m_lines.end()) m_lines.erase(listed);
        const Record* record = m_window.Find(link);
        if (record == nullptr ||
            !PassesTimeFilter(*record, m_filter, m_context.Location(), m_context.LocationNumber())) {
            continue;
        }
        TimeRecordLine line = m_lineMaker.Line(*record, m_columns, cache);
        // The binary search relies on the lines being sorted by Before, the order Fill gives them.
        const auto at = std::upper_bound(m_lines.begin(), m_lines.end(), line, TimeRecordLines::Before);
        m_lines.insert(at, std::move(line));
    }
}

void TTimeScr::RefreshList() {
    const DateTime now = m_context.Data().Db().CurrentTime();
    if (m_window.Refresh(now)) FillList();
}

// The base gets no rows from here: RowCount and RowKey answer from m_lines, so bringing those up
// to date is enough.
std::vector<Record> TTimeScr::LoadRows() {
    RefreshList();
    return {};
}

// Reads the table, not the window, and so also finds records outside the loaded span.
std::optional<Record> TTimeScr::StoredRecord(const QString& link) const {
    return m_context.Data().Times().First(Query().Equals(Times::Link, link.toUpper()));
}

void TTimeScr::AfterLoad() {
    const TableRights& rights = Table().rights;
    const Record& image = Image();
    // A group chosen in an earlier edit must not be booked with the next record.
    m_group.clear();
    m_groupRates = false;
    if (IsNewRecord()) {
        // Set before Prefill, which may run the employee rule, and that rule asks m_loaded whether
        // the record is new.
        m_loaded = LoadedTimes{};
        m_loadedEmployee.clear();
        SetReadOnly(!rights.add);
        Prefill();
    } else {
        m_loaded = LoadedTimes{true, image.Date(Times::InDate), image.Date(Times::OutDate)};
        m_loadedEmployee = image.Text(Times::Emp);
        SetReadOnly(!rights.edit);
    }
    // Comes last because Prefill sets the in and out it computes from.
    RecomputeHours();
}

void TTimeScr::Prefill() {
    Record& image = ImageRef();
    image.Set(Times::OutWS, m_context.Workstation());
    image.Set(Times::Location, static_cast<std::int64_t>(m_context.LocationNumber()));
    if (m_lastSaved) {
        // Copied straight into the image without the field rules, so the last record's rates are
        // taken over as they were saved.
        for (int field : {Times::Location, Times::Emp, Times::TimeHT, Times::Job, Times::Phase, Times::InDate,
                          Times::OutDate, Times::PayRate, Times::OTRate, Times::DTRate}) {
            image.Set(field, m_lastSaved->Get(field));
        }
        // A group booking updates m_lastType but not m_lastSaved. After a single Regular record
        // and then a group booking of another type, the next record takes that type and the rest
        // from the single one.
        if (m_lastType) image.Set(Times::TimeHT, static_cast<int>(*m_lastType));
    } else {
        const DateTime today = m_context.Now().DatePart();
        image.Set(Times::InDate, today);
        image.Set(Times::OutDate, today);
        if (m_ownTimesOnly) {
            image.Set(Times::Emp, CurrentUserOf(m_context));
            // Set alone runs no rules; this call brings in the employee's department, job, phase,
            // location and pay rates.
            OnFieldTyped(Times::Emp);
        }
    }
}

std::optional<QString> TTimeScr::CheckBeforeEdit(const Record& record) { return OwnRecordRefusal(m_context, record); }

std::optional<QString> TTimeScr::CheckBeforeDelete(const Record& record) {
    return OwnRecordRefusal(m_context, record);
}

void TTimeScr::AfterDelete(const Record& deleted) {
    RefreshClockedInTotals(m_context, deleted.Text(Times::Emp), deleted.Date(Times::InDate));
    RefreshLines({deleted.Text(Times::Link)});
}

std::vector<QString> TTimeScr::AddLunch(const QString& link) {
    // The qualifier is needed because the member of the same name hides the free function. That
    // function is not given the window, so the parts are read back and put into it before their
    // lines are made.
    const std::vector<QString> parts = horvik::AddLunch(m_context, link);
    if (!parts.empty()) {
        for (const QString& part : parts) {
            if (std::optional<Record> r = StoredRecord(part)) m_window.SyncCopyRecord(*r);
        }
        RefreshLines(QStringList(parts.begin(), parts.end()));
    }
    return parts;
}

bool TTimeScr::IsFieldReadOnly(int field) const {
    if (field == Times::PayRate || field == Times::OTRate || field == Times::DTRate) return !ShowsPayRates();
    if (field == Times::InWS) return !ShowsItem();
    return false;
}

bool TTimeScr::IsTypeable(int field) const {
    const Tdb& times = Table();
    // The audit fields are eight in a row: with a start of 40, fields 40 to 47 are refused.
    if (field == Times::Link || (field >= times.AuditStart() && field < times.AuditStart() + 8)) return false;
    return !IsFieldReadOnly(field);
}

bool TTimeScr::IsRequired(int field) const {
    // A group booking takes its employees from the group.
    if (field == Times::Emp && IsNewRecord() && !m_group.isEmpty()) return false;
    return TBrowScr::IsRequired(field);
}

void TTimeScr::RecomputeHours() {
    const std::int64_t seconds = SecondsBetween(Image().Date(Times::OutDate), Image().Date(Times::InDate),
                                                HoursDisplayOf(m_context.Location()).format);
    // Hours as a decimal number: 4 hours 30 minutes are 16200 seconds and give 4.5.
    m_hours = static_cast<double>(seconds) / 3600.0;
}

void TTimeScr::Type(int field, const Value& value) {
    SetFieldValue(field, value);
    OnFieldTyped(field);
}

void TTimeScr::OnFieldTyped(int field) {
    Record& image = ImageRef();
    switch (field) {
        // The times change the length only; returning here leaves the pay rates alone.
        case Times::InDate:
        case Times::OutDate:
            RecomputeHours();
            return;
        case Times::Emp:
            // Only a new record takes the employee's defaults; an existing one keeps its own
            // department, job, phase and location.
            if (!m_loaded.existing) {
                if (const std::optional<Record> e = m_context.Employee(image.Text(Times::Emp))) {
                    image.Set(Times::Dept, e->Get(Per::Dept));
                    image.Set(Times::Job, e->Get(Per::DefaultJob));
                    image.Set(Times::Phase, e->Get(Per::DefaultPhase));
                    image.Set(Times::Location, e->Get(Per::HomeLocation));
                }
            }
            break;
        case Times::Job:
        case Times::Phase:
        case Times::TimeHT:
            break;
        // A pay rate typed by hand ends here and stays, until the employee, job, phase or hours
        // type of a new record is typed again.
        default:
            return;
    }
    ApplyPayRateRule(m_context, image, !m_loaded.existing, m_loadedEmployee);
    // The rules wrote into the image; the boxes show it again.
    FillControls();
}

void TTimeScr::SetHours(double hours) {
    m_hours = hours;
    if (hours > 0.0) {
        // From an in of 08:00, 7.5 hours add 27,000,000 ms and give 15:30. OnFieldTyped is not
        // called, so m_hours stays as entered.
        SetFieldValue(Times::OutDate,
                      Value(FromTotalMs(TotalMs(Image().Date(Times::InDate)) + std::llround(hours * 3'600'000.0))));
    }
}

bool TTimeScr::SetField(int field, const Value& value) {
    if (!IsTypeable(field)) return false;
    Type(field, value);
    return true;
}

std::optional<QString> TTimeScr::CheckBeforeSave(const Record& image, bool isNew) {
    (void)isNew;
    // Equal times pass, so a record of no length can be saved.
    if (image.Date(Times::InDate) > image.Date(Times::OutDate)) {
        SetFocus(QStringLiteral("dInDate"));
        return QString::fromLatin1(kInAfterOut);
    }
    return std::nullopt;
}

void TTimeScr::Write(Record& image, const MemoPairs& memos, bool isNew) {
    Tdb& times = Table();
    // Both results are set anew at each write, before any return, so AfterSave does not act on
    // those of an earlier post.
    m_booked = isNew && !m_group.isEmpty();
    m_moved.clear();
    if (m_booked) {
        // The entered record itself is not stored.
        (void)BookForGroup(m_context, image, m_group, m_groupRates, &m_window);
        return;
    }
    if (!m_context.Location().Bool(Loc::IgnoreOverlap)) m_moved = CheckNeighbours(m_context, image, m_loaded, &m_window);
    if (isNew) {
        // Only the insert is marked as made by hand; an update goes without the guard.
        ManualTimeEntry manual(times);
        times.InsertImage(image, memos, true, &m_window);
    } else {
        (void)times.UpdateImage(image, memos, true, &m_window);
    }
}

void TTimeScr::AfterSave() {
    const Record& image = Image();
    const auto type = static_cast<HoursType>(image.Int(Times::TimeHT));
    // Noted before the return below, so that a group booking also sets the type for the next
    // record.
    m_lastType = type;
    if (m_booked) {
        // A booking can touch many records, and the neighbours it moved are not in m_moved, so the
        // whole list is filled again. BookForGroup has already refreshed the totals.
        FillList();
        return;
    }
    const QString employee = image.Text(Times::Emp);
    const DateTime in = image.Date(Times::InDate);
    // The later of the old and new in decides. A record moved from this Tuesday to last Friday
    // still changes this week's totals, which the new in alone would miss.
    RefreshClockedInTotals(m_context, employee, m_loaded.existing ? std::max(in, m_loaded.in) : in);
    if (m_loaded.existing && !IsSameLink(employee, m_loadedEmployee)) {
        // The record has left the former employee, whose totals must drop it.
        RefreshClockedInTotals(m_context, m_loadedEmployee, m_loaded.in);
    }
    m_lastSaved = image;
    m_lastStoredLink = image.Text(Times::Link);
    // This appends to m_moved itself, which the next Write clears.
    RefreshLines(m_moved << m_lastStoredLink);
}

bool TTimeScr::Post() {
    // A refused post returns before EndEdit, so the entry stays open for correction.
    if (!TBaseScr::Post()) return false;
    EndEdit();
    return true;
}

QString TTimeScr::ChangeText() const {
    if (!IsEditing() || IsNewRecord()) return QString();
    // Compared with the record as stored now, not as loaded; if it is gone there is nothing to
    // compare and the text is empty.
    const std::optional<Record> stored = StoredRecord(Image().Text(Times::Link));
    if (!stored) return QString();
    return horvik::ChangeText(Table(), *stored, Image(), {});
}

}  // namespace horvik
