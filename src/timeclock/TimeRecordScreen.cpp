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

QString CurrentUserOf(const PunchContext& context) {
    return context.Ports().currentUser ? context.Ports().currentUser() : QString();
}

// The user's employee list holds anybody at all. Only the fields the visibility asks are read.
bool SeesAnyEmployee(PunchContext& context) {
    bool any = false;
    const Query query = Query().Fields({Per::Link, Per::Active, Per::Dept, Per::HomeLocation});
    context.Data().Per().Scan(query, [&](const Record& e) {
        any = IsVisibleEmployee(context, e);
        return !any;
    });
    return any;
}

}  // namespace

TTimeScr::TTimeScr(PunchContext& context, RightsQuery checkRight)
    : m_context(context),
      m_checkRight(std::move(checkRight)),
      m_window(context.Data().Times()),
      m_lineMaker(context),
      m_image(context.Data().Times().NewImage()) {}

bool TTimeScr::Open(const TimeRecordFilter& shared) {
    if (!SeesAnyEmployee(m_context)) {
        m_context.Ui().ShowError(QString::fromLatin1(kNoTimeRecordAccess));
        return false;
    }
    m_filter = shared;
    const QDate today = m_context.Now().Date();
    if (!m_filter.end.isValid()) m_filter.end = today;
    if (!m_filter.start.isValid()) m_filter.start = m_filter.end.addDays(-14);
    m_ownTimesOnly = m_context.HasRight(QStringLiteral("ShowOwnTimes"));
    if (m_ownTimesOnly) {
        m_filter.employee = CurrentUserOf(m_context);
        m_filter.choice = TimeFilterChoice::SingleEmployee;
    }
    LoadWindow(true);
    FillList();
    return true;
}

void TTimeScr::SetFilter(TimeRecordFilter filter) {
    if (m_ownTimesOnly) {
        filter.employee = m_filter.employee;
        filter.choice = TimeFilterChoice::SingleEmployee;
    }
    m_filter = std::move(filter);
    LoadWindow(false);
    FillList();
}

bool TTimeScr::ShowsPayRates() const { return m_context.HasRight(QStringLiteral("ReportShowPayOnReports")); }

bool TTimeScr::ShowsItem() const { return m_context.Location().Bool(Loc::TeleEnabled); }

void TTimeScr::LoadWindow(bool force) {
    const QString employee = m_filter.choice == TimeFilterChoice::SingleEmployee ? m_filter.employee : QString();
    QDate start = m_filter.start;
    QDate end = std::max(m_filter.end, start);
    (void)m_window.Load(start, end, employee, force, m_context.Data().Db().CurrentTime());
}

void TTimeScr::FillList() {
    m_columns = m_lineMaker.Columns();
    m_lines = m_lineMaker.Fill(m_window, m_filter);
}

void TTimeScr::RefreshLines(const QStringList& links) {
    TimeRecordLines::LineCache cache;
    for (const QString& link : links) {
        // Links are stored upper-case, so the lines are found by plain comparison.
        const QString stored = link.toUpper();
        const auto listed = std::find_if(m_lines.begin(), m_lines.end(),
                                         [&stored](const TimeRecordLine& l) { return l.link == stored; });
        if (listed != m_lines.end()) m_lines.erase(listed);
        const Record* record = m_window.Find(link);
        if (record == nullptr ||
            !PassesTimeFilter(*record, m_filter, m_context.Location(), m_context.LocationNumber())) {
            continue;
        }
        TimeRecordLine line = m_lineMaker.Line(*record, m_columns, cache);
        const auto at = std::upper_bound(m_lines.begin(), m_lines.end(), line, TimeRecordLines::Before);
        m_lines.insert(at, std::move(line));
    }
}

void TTimeScr::RefreshList() {
    const DateTime now = m_context.Data().Db().CurrentTime();
    if (m_window.Refresh(now)) FillList();
}

std::optional<Record> TTimeScr::StoredRecord(const QString& link) const {
    return m_context.Data().Times().First(Query().Equals(Times::Link, link.toUpper()));
}

bool TTimeScr::Add() {
    if (m_checkRight && !m_checkRight(QStringLiteral("FATimes"))) return false;
    m_loaded = LoadedTimes{};
    m_loadedEmployee.clear();
    m_group.clear();
    m_groupRates = false;
    Prefill();
    m_editing = true;
    return true;
}

void TTimeScr::Prefill() {
    Tdb& times = m_context.Data().Times();
    m_image = times.NewImage();
    m_image.Set(Times::OutWS, m_context.Workstation());
    m_image.Set(Times::Location, static_cast<std::int64_t>(m_context.LocationNumber()));
    if (m_lastSaved) {
        for (int field : {Times::Location, Times::Emp, Times::TimeHT, Times::Job, Times::Phase, Times::InDate,
                          Times::OutDate, Times::PayRate, Times::OTRate, Times::DTRate}) {
            m_image.Set(field, m_lastSaved->Get(field));
        }
        if (m_lastType) m_image.Set(Times::TimeHT, static_cast<int>(*m_lastType));
    } else {
        const DateTime today = m_context.Now().DatePart();
        m_image.Set(Times::InDate, today);
        m_image.Set(Times::OutDate, today);
        if (m_ownTimesOnly) SetEmployee(CurrentUserOf(m_context));
    }
    RecomputeHours();
}

std::optional<Record> TTimeScr::ChangeableRecord(const QString& right, const QString& link) {
    if (m_checkRight && !m_checkRight(right)) return std::nullopt;
    std::optional<Record> stored = StoredRecord(link);
    if (!stored) {
        ShowNotFound(m_context, link);
        return std::nullopt;
    }
    if (RefusedAsOwnRecord(m_context, *stored)) return std::nullopt;
    return stored;
}

bool TTimeScr::Edit(const QString& link) {
    const std::optional<Record> stored = ChangeableRecord(QStringLiteral("FETimes"), link);
    if (!stored) return false;
    m_image = *stored;
    m_loaded = LoadedTimes{true, stored->Date(Times::InDate), stored->Date(Times::OutDate)};
    m_loadedEmployee = stored->Text(Times::Emp);
    m_group.clear();
    RecomputeHours();
    m_editing = true;
    return true;
}

bool TTimeScr::Delete(const QString& link) {
    const std::optional<Record> stored = ChangeableRecord(QStringLiteral("FDTimes"), link);
    if (!stored) return false;
    if (!m_context.Ui().Question(QStringLiteral("Delete this record ?"), false)) return false;
    Tdb& times = m_context.Data().Times();
    times.LocateForEdit(Value(stored->Text(Times::Link)));
    times.DeleteLogged(&m_window);
    RefreshClockedInTotals(m_context, stored->Text(Times::Emp), stored->Date(Times::InDate));
    if (m_editing && IsSameLink(m_image.Text(Times::Link), link)) m_editing = false;
    RefreshLines({stored->Text(Times::Link)});
    return true;
}

std::vector<QString> TTimeScr::AddLunch(const QString& link) {
    const std::vector<QString> parts = horvik::AddLunch(m_context, link);
    if (!parts.empty()) {
        for (const QString& part : parts) {
            if (std::optional<Record> r = StoredRecord(part)) m_window.SyncCopyRecord(*r);
        }
        RefreshLines(QStringList(parts.begin(), parts.end()));
    }
    return parts;
}

bool TTimeScr::IsEditable() const {
    const TableRights& rights = m_context.Data().Times().rights;
    return m_editing && (m_loaded.existing ? rights.edit : rights.add);
}

bool TTimeScr::IsTypeable(int field) const {
    const Tdb& times = m_context.Data().Times();
    if (field == Times::Link || (field >= times.AuditStart() && field < times.AuditStart() + 8)) return false;
    if (field == Times::PayRate || field == Times::OTRate || field == Times::DTRate) return ShowsPayRates();
    if (field == Times::InWS) return ShowsItem();
    return true;
}

QString TTimeScr::Caption() const {
    const QString caption = QString::fromLatin1(kTimeRecordsCaption);
    if (!m_loaded.existing) return caption + QStringLiteral(" (adding new)");
    return caption + QStringLiteral(" - ") + m_context.Data().Times().InfoText(m_image) +
           (IsEditable() ? QStringLiteral(" (editing)") : QStringLiteral(" (read only)"));
}

void TTimeScr::RecomputeHours() {
    const std::int64_t seconds = SecondsBetween(m_image.Date(Times::OutDate), m_image.Date(Times::InDate),
                                                HoursDisplayOf(m_context.Location()).format);
    m_hours = static_cast<double>(seconds) / 3600.0;
}

void TTimeScr::SetIn(DateTime in) {
    m_image.Set(Times::InDate, in);
    RecomputeHours();
}

void TTimeScr::SetOut(DateTime out) {
    m_image.Set(Times::OutDate, out);
    RecomputeHours();
}

void TTimeScr::SetHours(double hours) {
    m_hours = hours;
    if (hours > 0.0) {
        m_image.Set(Times::OutDate,
                    FromTotalMs(TotalMs(m_image.Date(Times::InDate)) + std::llround(hours * 3'600'000.0)));
    }
}

void TTimeScr::SetEmployee(const QString& link) {
    m_image.Set(Times::Emp, link);
    if (!m_loaded.existing) {
        if (const std::optional<Record> e = m_context.Employee(link)) {
            m_image.Set(Times::Dept, e->Get(Per::Dept));
            m_image.Set(Times::Job, e->Get(Per::DefaultJob));
            m_image.Set(Times::Phase, e->Get(Per::DefaultPhase));
            m_image.Set(Times::Location, e->Get(Per::HomeLocation));
        }
    }
    ApplyPayRateRule(m_context, m_image, !m_loaded.existing, m_loadedEmployee);
}

void TTimeScr::SetJob(const QString& link) {
    m_image.Set(Times::Job, link);
    ApplyPayRateRule(m_context, m_image, !m_loaded.existing, m_loadedEmployee);
}

void TTimeScr::SetPhase(const QString& link) {
    m_image.Set(Times::Phase, link);
    ApplyPayRateRule(m_context, m_image, !m_loaded.existing, m_loadedEmployee);
}

void TTimeScr::SetType(HoursType type) {
    m_image.Set(Times::TimeHT, static_cast<int>(type));
    ApplyPayRateRule(m_context, m_image, !m_loaded.existing, m_loadedEmployee);
}

bool TTimeScr::SetField(int field, const Value& value) {
    if (!IsTypeable(field)) return false;
    m_image.Set(field, value);
    if (field == Times::InDate || field == Times::OutDate) RecomputeHours();
    return true;
}

bool TTimeScr::Post() {
    if (!m_editing || !IsEditable()) return false;
    Interaction& ui = m_context.Ui();
    Tdb& times = m_context.Data().Times();
    const DateTime in = m_image.Date(Times::InDate);
    const DateTime out = m_image.Date(Times::OutDate);
    if (in > out) {
        ui.ShowError(QString::fromLatin1(kInAfterOut));
        return false;
    }
    const auto type = static_cast<HoursType>(m_image.Int(Times::TimeHT));
    if (!m_loaded.existing && !m_group.isEmpty()) {
        (void)BookForGroup(m_context, m_image, m_group, m_groupRates, &m_window);
        m_lastType = type;
        m_editing = false;
        FillList();
        return true;
    }
    if (Link::IsEmpty(m_image.Text(Times::Emp))) {
        ui.ShowError(QString::fromLatin1(kEmpRequired));
        return false;
    }
    QStringList moved;
    try {
        if (!m_context.Location().Bool(Loc::IgnoreOverlap)) {
            moved = CheckNeighbours(m_context, m_image, m_loaded, &m_window);
        }
        if (m_loaded.existing) {
            (void)times.UpdateImage(m_image, {}, true, &m_window);
        } else {
            ManualTimeEntry manual(times);
            times.InsertImage(m_image, {}, true, &m_window);
        }
    } catch (const HorvikError& e) {
        // Another workstation deleted the record meanwhile: nothing of it is written, the edit stays.
        ui.ShowError(e.Text());
        return false;
    }
    const QString employee = m_image.Text(Times::Emp);
    RefreshClockedInTotals(m_context, employee, m_loaded.existing ? std::max(in, m_loaded.in) : in);
    if (m_loaded.existing && !IsSameLink(employee, m_loadedEmployee)) {
        RefreshClockedInTotals(m_context, m_loadedEmployee, m_loaded.in);
    }
    m_lastSaved = m_image;
    m_lastType = type;
    m_lastStoredLink = m_image.Text(Times::Link);
    m_editing = false;
    RefreshLines(moved << m_lastStoredLink);
    return true;
}

QString TTimeScr::ChangeText() const {
    if (!m_loaded.existing) return QString();
    const std::optional<Record> stored = StoredRecord(m_image.Text(Times::Link));
    if (!stored) return QString();
    return horvik::ChangeText(m_context.Data().Times(), *stored, m_image, {});
}

}  // namespace horvik
