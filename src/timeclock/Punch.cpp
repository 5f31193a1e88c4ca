/*
 * Supplies what the punches share: time arithmetic in milliseconds, two ways to fill PunchPorts,
 * and PunchContext, through which a punch reads its data and reaches the person. TablePorts
 * queries the tables, while CachePorts reads the in-memory copies. For many reads PunchContext
 * uses a port when it is set and otherwise falls back to the database, the interaction or a
 * negative answer. PunchRow tries the list by employee link first and then the In table, except
 * for a diverted punch.
 */
#include "timeclock/Punch.h"

#include "access/ProcessLauncher.h"
#include "core/Interaction.h"
#include "core/TextFormats.h"
#include "store/Caches.h"
#include "store/DataModule.h"
#include "store/MemTable.h"
#include "store/Query.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/PunchDialog.h"
#include "timeclock/PunchHook.h"
#include "timeclock/TimeArithmetic.h"

#include <QRandomGenerator>

#include <array>
#include <cmath>
#include <memory>

namespace horvik {

// LogIn and LogOut share one purpose. As there is no default label, a compiler that checks enum
// switches can point here when an action is added.
IdentifyPurpose PurposeOf(PunchAction action) {
    switch (action) {
        case PunchAction::ClockIn:
            return IdentifyPurpose::ClockIn;
        case PunchAction::ClockOut:
            return IdentifyPurpose::ClockOut;
        case PunchAction::Switch:
            return IdentifyPurpose::SwitchJobs;
        case PunchAction::Pause:
            return IdentifyPurpose::PauseTime;
        case PunchAction::Resume:
            return IdentifyPurpose::ResumeTime;
        case PunchAction::LogIn:
        case PunchAction::LogOut:
            break;
    }
    return IdentifyPurpose::LogIn;
}

HoursType HoursTypeOf(PauseType type) {
    switch (type) {
        case PauseType::Lunch:
            return HoursType::Lunch;
        case PauseType::Break:
            return HoursType::Break;
        case PauseType::Pause:
            break;
    }
    return HoursType::Pause;
}

// Adds the time of day to the days since 30 December 1899: 31 December 1899 at 06:00 gives
// 86,400,000 + 21,600,000 = 108,000,000. Earlier dates have a negative day count, but their time
// of day still counts forward, and FromTotalMs relies on that.
std::int64_t TotalMs(DateTime t) {
    const QDate kEpoch(1899, 12, 30);
    return kEpoch.daysTo(t.Date()) * DateTime::kMsPerDay + t.Time().msecsSinceStartOfDay();
}

DateTime FromTotalMs(std::int64_t ms) {
    // Integer division cuts toward zero, so negative values are rounded down by hand. For -1 the
    // day is -1 and the rest 86,399,999, the last millisecond of the day before; plain division
    // would leave a negative time of day.
    const std::int64_t days =
        ms >= 0 ? ms / DateTime::kMsPerDay : -((-ms + DateTime::kMsPerDay - 1) / DateTime::kMsPerDay);
    const std::int64_t rest = ms - days * DateTime::kMsPerDay;
    const QDate date = QDate(1899, 12, 30).addDays(days);
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest));
    return DateTime::FromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                               time.msec());
}

// The minutes may be fractional or negative; the shift is rounded to the nearest millisecond, so
// 0.5 adds 30,000.
DateTime AddMinutes(DateTime t, double minutes) { return FromTotalMs(TotalMs(t) + std::llround(minutes * 60'000.0)); }

double PunchHours(DateTime end, DateTime start) {
    if (!(start.Days() > 0.0) || !(end.Days() > 0.0) || start > end) return 0.0;
    // Whole numbers are subtracted and divided only once, so 15 minutes is 900,000 / 3,600,000,
    // the same double as 15 / 60.0. TakesAutomaticBreak needs this for a lunch of exactly the
    // limit.
    return static_cast<double>(TotalMs(end) - TotalMs(start)) / 3'600'000.0;
}

std::int64_t MsOfDay(DateTime t) { return t.Time().msecsSinceStartOfDay(); }

namespace {

// Lookups that read a table on each call; the last records handed out stay where they are.
class TableLookup {
public:
    TableLookup(Tdb& table, int linkField) : m_table(table), m_linkField(linkField) {}

    const Record* Find(const QString& link) {
        if (link.isEmpty()) return nullptr;
        std::optional<Record> found = m_table.First(Query().Equals(m_linkField, link));
        if (!found) return nullptr;
        // Only a hit takes a slot. The 16 slots are reused in turn, so a returned pointer keeps
        // its record until the sixteenth later hit overwrites it.
        m_next = (m_next + 1) % m_kept.size();
        m_kept[m_next] = std::move(found);
        return &*m_kept[m_next];
    }

private:
    Tdb& m_table;
    int m_linkField;
    std::array<std::optional<Record>, 16> m_kept;
    std::size_t m_next = 0;
};

RecordByLink LookupOf(Tdb& table, int linkField) {
    // The lookup is shared because the returned function can be copied: copies of the port use the
    // same slots, and the pointers handed out stay valid as long as one copy lives.
    auto lookup = std::make_shared<TableLookup>(table, linkField);
    return [lookup](const QString& link) { return lookup->Find(link); };
}

RecordWalk WalkOf(Tdb& table, const QString& index) {
    return [&table, index](const std::function<void(const Record&)>& visit) {
        // The selected records last only as long as this loop, so a visitor must copy what it
        // wants to keep.
        for (const Record& r : table.Select(Query().ByIndex(index))) visit(r);
    };
}

}  // namespace

// The ports hold references to the tables, so the data module must outlive them. clockedInOf and
// departments stay unset: ListedRow then walks clockedIn, and Departments reads the table.
PunchPorts TablePorts(DataModule& data) {
    PunchPorts ports;
    ports.employee = LookupOf(data.Per(), Per::Link);
    ports.account = LookupOf(data.Acct(), Acct::Link);
    ports.department = LookupOf(data.Dept(), Dept::Link);
    ports.accounts = WalkOf(data.Acct(), QStringLiteral("ID"));
    ports.clockedIn = WalkOf(data.In(), QStringLiteral("DT"));
    Tdb& est = data.Est();
    ports.estimates = [&est](const QString& job) {
        return est.Select(Query().Equals(Est::Job, job).ByIndex(QStringLiteral("Job")));
    };
    return ports;
}

namespace {

RecordByLink CopyByLink(const MemTable& copy) {
    return [&copy](const QString& link) { return link.isEmpty() ? nullptr : copy.FindByKey(Value(link)); };
}

RecordWalk CopyInOrder(const MemTable& copy, const QString& index) {
    return [&copy, index](const std::function<void(const Record&)>& visit) {
        copy.ForEach(index, [&visit](const Record& r) {
            visit(r);
            // A RecordWalk visitor returns nothing and so cannot end the walk early; the answer is
            // the same for every record.
            return true;
        });
    };
}

}  // namespace

PunchPorts CachePorts(const Caches& caches) {
    PunchPorts ports;
    ports.employee = CopyByLink(caches.PerMem());
    ports.account = CopyByLink(caches.AcctMem());
    ports.department = CopyByLink(caches.DeptMem());
    ports.accounts = CopyInOrder(caches.AcctMem(), QStringLiteral("ID"));
    ports.departments = CopyInOrder(caches.DeptMem(), QString());
    ports.clockedIn = CopyInOrder(caches.InMem(), QStringLiteral("DT"));
    const MemTable& in = caches.InMem();
    ports.clockedInOf = [&in](const QString& employee) -> const Record* {
        const Record* earliest = nullptr;
        if (employee.isEmpty()) return earliest;
        for (const Record* r : in.Range(QStringLiteral("Emp"), {Value(employee)}, {Value(employee)})) {
            // On equal times the first record met stays. The pointer leads into the in-memory
            // copy, so ListedRow copies the record at once.
            if (earliest == nullptr || r->Date(In::InDate) < earliest->Date(In::InDate)) earliest = r;
        }
        return earliest;
    };
    const MemTable& est = caches.EstMem();
    ports.estimates = [&est](const QString& job) {
        std::vector<Record> records;
        // The records are copied out, so the result does not change when the in-memory copy does.
        for (const Record* r : est.Range(QStringLiteral("Job"), {Value(job)}, {Value(job)})) records.push_back(*r);
        return records;
    };
    return ports;
}

// The data module, location record and interaction are kept by reference and must outlive the
// context; the ports become its own.
PunchContext::PunchContext(DataModule& data, const Record& location, Interaction& interaction, PunchPorts ports)
    : m_data(data), m_location(location), m_interaction(interaction), m_ports(std::move(ports)) {}

DateTime PunchContext::Now() const { return m_ports.now ? m_ports.now() : m_data.Db().CurrentTime(); }

QString PunchContext::Workstation() const { return m_data.Db().Context().workstation; }

std::uint16_t PunchContext::LocationNumber() const { return m_data.Db().Context().location; }

const DisplayFormats& PunchContext::Formats() const { return m_data.Db().Formats(); }

HoursFormat PunchContext::Format() const { return HoursDisplayOf(m_location).format; }

int PunchContext::HoursPlaces() const { return HoursDisplayOf(m_location).places; }

InTotals PunchContext::Totals() const {
    // Built anew on each call with copies of the two port functions, so a port replaced through
    // Ports() takes effect at the next call.
    return InTotals(m_data.Times(), m_location, PhaseEstimates(m_ports.account, m_ports.estimates));
}

std::optional<Record> PunchContext::Employee(const QString& link) const {
    const Record* found = m_ports.employee ? m_ports.employee(link) : nullptr;
    if (found == nullptr) return std::nullopt;
    return *found;
}

// Unlike Employee, this hands out the port's own pointer. With TablePorts later lookups can
// overwrite the record, so copy it if it is to be kept.
const Record* PunchContext::Account(const QString& link) const {
    return m_ports.account ? m_ports.account(link) : nullptr;
}

bool PunchContext::DepartmentExists(const QString& link) const {
    return m_ports.department && m_ports.department(link) != nullptr;
}

std::vector<Record> PunchContext::Departments() const {
    if (!m_ports.departments) return m_data.Dept().Select(Query());
    std::vector<Record> departments;
    m_ports.departments([&departments](const Record& d) { departments.push_back(d); });
    return departments;
}

QString PunchContext::InfoText(const Record& employee) const { return m_data.Per().InfoText(employee); }

// Without the port every right is denied.
bool PunchContext::HasRight(const QString& name) const { return m_ports.hasRight && m_ports.hasRight(name); }

std::optional<Record> PunchContext::StoredRow(const QString& employee) const {
    if (employee.isEmpty()) return std::nullopt;
    // An employee has one row, or a few for a moment when two workstations meet: his rows come by the Emp
    // index and the earliest is chosen here, which the engine would otherwise do by sorting.
    std::optional<Record> earliest;
    m_data.In().Scan(Query().Equals(In::Emp, employee), [&earliest](const Record& row) {
        // The strict comparison keeps the first row read when two have the same InDate.
        if (!earliest || row.Date(In::InDate) < earliest->Date(In::InDate)) earliest = row;
        return true;
    });
    return earliest;
}

std::optional<Record> PunchContext::StoredRow(const QString& employee,
                                              std::optional<Database::ChangeMark>& mark) const {
    std::optional<Record> row;
    // The row is read inside MarkedRead so that the mark belongs to this very read.
    mark = m_data.Db().MarkedRead([&] { row = StoredRow(employee); });
    return row;
}

std::optional<Record> PunchContext::PunchRow(const QString& employee,
                                             std::optional<Database::ChangeMark>& mark) const {
    // Cleared first, so a row taken from the list never comes back with a mark left over from an
    // earlier read.
    mark.reset();
    if (m_ports.clockedInOf) {
        if (std::optional<Record> listed = ListedRow(employee)) return listed;
    }
    // A diverted punch never reads the database: the list is all the workstation knows.
    if (IsDiverted()) return ListedRow(employee);
    return StoredRow(employee, mark);
}

std::optional<Record> PunchContext::ListedRow(const QString& employee) const {
    if (m_ports.clockedInOf) {
        const Record* row = m_ports.clockedInOf(employee);
        if (row == nullptr) return std::nullopt;
        return *row;
    }
    if (!m_ports.clockedIn) return StoredRow(employee);
    std::optional<Record> found;
    m_ports.clockedIn([&](const Record& row) {
        // The walk cannot be stopped, so the test on found keeps the first match while the
        // remaining rows pass by.
        if (!found && row.Text(In::Emp).compare(employee, Qt::CaseInsensitive) == 0) found = row;
    });
    return found;
}

void PunchContext::PlaySound(const QString& file) const {
    if (m_ports.sound != nullptr) m_ports.sound->Play(file);
}

void PunchContext::RunPunchHook(PunchAction action, const QString& employee, const QString& job,
                                const QString& phase) const {
    // The namespace is needed: the member of the same name hides the free function.
    if (m_ports.scripts != nullptr) horvik::RunPunchHook(*m_ports.scripts, action, employee, job, phase);
}

int PunchContext::UnreadMail(const QString& employee) const {
    if (m_ports.unreadMail) return m_ports.unreadMail(employee);
    return CountUnreadMail(m_data, employee);
}

int CountUnreadMail(DataModule& data, const QString& employee) {
    // A prepared statement kept by the table: this runs on every punch. The messages themselves are not
    // read, only counted.
    int unread = 0;
    // Only the link field is requested, since the callback looks at no field.
    data.Mail().Scan(Query().Equals(Mail::To, employee).Equals(Mail::Read, false).Fields({Mail::Link}),
                     [&unread](const Record&) {
                         ++unread;
                         return true;
                     });
    return unread;
}

void PunchContext::OpenMail(const QString& employee) const {
    if (m_ports.openMail) m_ports.openMail(employee);
}

int PunchContext::DrawPercent() const {
    if (m_ports.drawPercent) return m_ports.drawPercent();
    // The upper bound is excluded, so the result is 0 to 99, the same range the port promises.
    return static_cast<int>(QRandomGenerator::global()->bounded(100));
}

bool PunchContext::ShowDialog(PunchDialogModel& dialog) const {
    if (m_ports.showDialog) return m_ports.showDialog(dialog);
    return m_interaction.RunDialog(dialog);
}

void PunchContext::ShowStatus(const QString& text) const {
    m_interaction.ShowTimedMessage({text, MessageKind::Information, kStatusSeconds, false});
}

bool PunchContext::OfferMailOrStatus(const QString& employee, const QString& status) const {
    return OfferMailOrStatus(employee, status, UnreadMail(employee));
}

bool PunchContext::OfferMailOrStatus(const QString& employee, const QString& status, int unread) const {
    if (unread > 0) {
        const QString question =
            status + QStringLiteral("\r\r") +
            QString::fromLatin1(kNewMailQuestion).replace(QStringLiteral("%d"), QString::number(unread));
        // The question carries the status text, so the person has seen it whatever the answer, and
        // the result is true even when the mail is not opened.
        if (m_interaction.Question(question, true)) OpenMail(employee);
        return true;
    }
    // A false result tells the caller that the status text is still unshown;
    // ResumeWithAutomaticBreak passes it on in statusShown.
    if (!m_location.Bool(Loc::ShowTimeDlg)) return false;
    ShowStatus(status);
    return true;
}

}  // namespace horvik
