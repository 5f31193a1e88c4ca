/*
 * Turns the clocked-in rows into display lines with running times, remaining estimates and column
 * texts. Fill does the work: it fixes one "now", rebuilds the columns for the viewer, sums the
 * running time by job and phase, then filters the rows and computes a line for each that passes.
 * The totals, summaries, selection and commands work on those stored lines, so they reflect the
 * last fill and not the table. After a delete the list has to be filled again, since the lines are
 * not touched by it.
 */
#include "timeclock/ClockedInList.h"

#include "core/CommandCatalogue.h"
#include "core/Interaction.h"
#include "core/Link.h"
#include "store/DataModule.h"
#include "store/Tdb.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "timeclock/TimeArithmetic.h"

#include <QHash>

#include <cassert>
#include <iterator>

namespace horvik {

namespace {

// The fixed part of a column; BuildColumns copies it and then applies settings and rights.
struct ColumnSpec {
    ClockedInColumn column;
    const char* caption;
    bool shown;
};

// Caption and whether the main view shows it, before the visibility rules.
constexpr ColumnSpec kColumns[] = {
    {ClockedInColumn::WeekTime, "WeekTime", false},
    {ClockedInColumn::DayTime, "DayTime", false},
    {ClockedInColumn::InAt, "InAt", false},
    {ClockedInColumn::Type, "Type", true},
    {ClockedInColumn::InTime, "In Time", true},
    {ClockedInColumn::Name, "Name", true},
    {ClockedInColumn::Job, "Job", true},
    {ClockedInColumn::Phase, "Phase", true},
    {ClockedInColumn::Shift, "Shift", true},
    {ClockedInColumn::Day, "Day", true},
    {ClockedInColumn::Week, "Week", true},
    {ClockedInColumn::EmpID, "EmpID", false},
    {ClockedInColumn::HT, "HT", false},
    {ClockedInColumn::Hide, "Hide", false},
    {ClockedInColumn::NonQuoted, "NonQuoted", false},
    {ClockedInColumn::SR, "SR", false},
    {ClockedInColumn::Remaining, "Remaining", true},
    {ClockedInColumn::JobL, "JobL", false},
    {ClockedInColumn::PhaseL, "PhaseL", false},
    {ClockedInColumn::Dept, "Dept", true},
    {ClockedInColumn::DeptLink, "DeptLink", false},
    {ClockedInColumn::Loc, "Loc", false},
    {ClockedInColumn::Item, "Item", true},
    {ClockedInColumn::Notes, "Notes", true},
};
// Also the size of the position table, which is indexed by the enum value. A new ClockedInColumn
// therefore needs its entry in kColumns, or its value would lie beyond the end of that table.
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// Remaining's text is right-aligned in this many characters.
constexpr int kRemainingWidth = 10;
// Notes shorter than this count as none.
constexpr int kMinNotes = 4;

QString YesNo(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

QString WholeNumber(double value) { return QString::number(value, 'f', 0); }

// Job and phase as one key; empty links in either stored form are the same key.
QString JobPhaseKey(const Record& row) {
    // Upper case makes links that differ only in case one key, so "ab12" and "AB12" add up
    // together. Rows with neither job nor phase share the key "/".
    const QString job = Link::IsEmpty(row.Text(In::Job)) ? QString() : row.Text(In::Job).toUpper();
    const QString phase = Link::IsEmpty(row.Text(In::Phase)) ? QString() : row.Text(In::Phase).toUpper();
    return job + QLatin1Char('/') + phase;
}

}  // namespace

// The data module and the location are kept as references and must outlive the list. No column or
// line exists until the first Fill.
ClockedInList::ClockedInList(DataModule& data, const Record& location, ClockedInSources sources)
    : m_data(data), m_location(location), m_sources(std::move(sources)) {}

// The bounds test also covers the time before the first fill, when the position table is still
// empty and every column answers -1.
int ClockedInList::ColumnIndex(ClockedInColumn column) const {
    const auto c = static_cast<std::size_t>(column);
    return c < m_columnOf.size() ? m_columnOf[c] : -1;
}

// Runs at each fill, because the viewer's rights and the location's settings may have changed
// since the last one. It must come before the lines are made, as their texts follow the order of
// m_columns.
void ClockedInList::BuildColumns(const ClockedInViewer& viewer) {
    const HoursFormat format = HoursDisplayOf(m_location).format;
    const bool items = m_location.Bool(Loc::TeleEnabled);
    m_columns.clear();
    m_columnOf.assign(kColumnCount, -1);
    for (const ColumnSpec& spec : kColumns) {
        // Item is left out altogether, not just hidden, so later columns move up: Notes stands at
        // position 22 instead of 23. Positions must therefore be taken from ColumnIndex, not from
        // the enum value.
        if (spec.column == ClockedInColumn::Item && !items) continue;
        ClockedInColumnInfo info{spec.column, QString::fromLatin1(spec.caption), spec.shown, false};
        switch (spec.column) {
            case ClockedInColumn::Dept:
                // Without this optional source the column stays hidden.
                info.visible = m_sources.hasDepartments && m_sources.hasDepartments();
                break;
            case ClockedInColumn::Job:
                info.visible = m_location.Bool(Loc::BoClkInJob);
                break;
            case ClockedInColumn::Phase:
                info.visible = m_location.Bool(Loc::BoClkInPhase);
                break;
            case ClockedInColumn::Shift:
                info.caption = HoursCaption(format);
                // Hiding affects the display only; the texts and totals of a hidden column are
                // computed all the same.
                info.visible = viewer.hasRight(QStringLiteral("CMSHOWHOURS"));
                info.hasTotal = true;
                break;
            case ClockedInColumn::Day:
                info.visible = viewer.hasRight(QStringLiteral("CMSHOWDAYHOURS"));
                info.hasTotal = true;
                break;
            case ClockedInColumn::Week:
                info.visible = viewer.hasRight(QStringLiteral("CMSHOWWEEKHOURS"));
                info.hasTotal = true;
                break;
            case ClockedInColumn::Remaining:
                info.visible = m_location.Bool(Loc::ShowRemain);
                info.hasTotal = true;
                break;
            default:
                break;
        }
        // Taken before the push, so the current size is the position this column is about to get.
        m_columnOf[static_cast<std::size_t>(spec.column)] = static_cast<int>(m_columns.size());
        m_columns.push_back(std::move(info));
    }
}

// Every rule can only exclude a row. Excluded rows still count in the job and phase sums that Fill
// makes beforehand.
bool ClockedInList::IsListed(const Record& row, const Record* per, const ClockedInViewer& viewer) const {
    const QString employee = row.Text(In::Emp);
    // A restricted workstation lists just its ClockinLink and AlwaysIn employees.
    if (viewer.restrictIn && !IsSameLink(employee, viewer.clockinLink) && !IsSameLink(employee, viewer.alwaysIn)) {
        return false;
    }
    // Without this right a row needs a department that is among the visible ones: a row with no
    // department is hidden, and an empty list of departments hides every row.
    if (!viewer.hasRight(QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS"))) {
        const QString dept = row.Text(In::Dept);
        if (Link::IsEmpty(dept)) return false;
        bool visible = false;
        for (const QString& d : viewer.visibleDepartments) visible = visible || IsSameLink(d, dept);
        if (!visible) return false;
    }
    // An employee who is not on file cannot be marked hidden, so his row stays and shows an empty
    // name.
    if (per != nullptr && per->Bool(Per::HideIn)) return false;
    // Compares the location stored in the row, not the employee's home location.
    if (m_location.Bool(Loc::HomeLocOnly) && row.Int(In::Location) != m_location.Int(Loc::ID)) return false;
    return true;
}

QString ClockedInList::TimeText(DateTime t) const {
    return ListTimeText(t, HoursDisplayOf(m_location).format, m_data.Db().Formats());
}

// Needs the columns and the hours text form of the current fill, so it may be called only after
// Fill has set both. sameJobSeconds is the running time of the other rows with the same job and
// phase, without this row's own.
ClockedInLine ClockedInList::MakeLine(const Record& row, const Record* per, DateTime now,
                                      std::int64_t sameJobSeconds) const {
    const HoursDisplay display = HoursDisplayOf(m_location);
    const HoursTextForm& hours = *m_hoursText;
    const DateTime inDate = row.Date(In::InDate);
    ClockedInLine line;
    line.rowLink = row.Text(In::Link);
    line.employee = row.Text(In::Emp);
    line.type = static_cast<HoursType>(row.Int(In::InHT));

    std::int64_t s = SecondsBetween(now, inDate, display.format);
    line.shift = s;
    const bool nonQuoted = row.Bool(In::NonQuoted);
    const auto phaseRemain = static_cast<std::int64_t>(row.Float(In::PhaseRemain));
    if (nonQuoted) {
        line.remaining = 0;
    } else if (line.type == HoursType::Pause) {
        // A paused row shows its stored estimate unchanged, whatever time has run on it or on
        // others.
        line.remaining = phaseRemain;
    } else {
        // The others on the same job and phase use up the estimate too. With 7200 seconds left,
        // 1800 run here and 3600 by others, 1800 remain. The result may go below zero.
        line.remaining = phaseRemain - (s + sameJobSeconds);
    }
    // An estimate used up exactly, at 0, already raises the alarm. Rows marked NonQuoted show 0 as
    // well but never raise it.
    line.remainingAlarm = !nonQuoted && line.remaining <= 0;
    // Only working time runs on into the day and the week.
    if (line.type != HoursType::Regular) s = 0;
    // The stored sum plus the running time: with 10000 stored and 600 running, a Regular row shows
    // 10600 and a Lunch row 10000. line.shift was set before s was cleared, so it shows the
    // elapsed time for both.
    line.day = static_cast<std::int64_t>(row.Float(In::DayTime)) + s;
    line.week = static_cast<std::int64_t>(row.Float(In::WeekTime)) + s;

    // Each of these may be null, for instance for a row without a phase; the text is then empty.
    const Record* job = m_sources.account(row.Text(In::Job));
    const Record* phase = m_sources.account(row.Text(In::Phase));
    const Record* dept = m_sources.department(row.Text(In::Dept));
    const DisplayFormats& formats = m_data.Db().Formats();

    line.texts.reserve(static_cast<qsizetype>(m_columns.size()));
    // Exactly one text is added per column, even an empty one, so that a position from ColumnIndex
    // fits both m_columns and the texts.
    for (const ClockedInColumnInfo& c : m_columns) {
        QString text;
        switch (c.column) {
            case ClockedInColumn::WeekTime:
                text = WholeNumber(row.Float(In::WeekTime));
                break;
            case ClockedInColumn::DayTime:
                text = WholeNumber(row.Float(In::DayTime));
                break;
            case ClockedInColumn::InAt:
                text = formats.ShortDate(inDate) + QLatin1Char(' ') + TimeText(inDate);
                break;
            case ClockedInColumn::Type:
                text = HoursTypeName(row.Int(In::InHT));
                break;
            case ClockedInColumn::InTime:
                text = TimeText(inDate);
                break;
            case ClockedInColumn::Name:
                text = per != nullptr ? m_data.Per().InfoText(*per) : QString();
                break;
            case ClockedInColumn::Job:
                text = job != nullptr ? m_data.Acct().InfoText(*job) : QString();
                break;
            case ClockedInColumn::Phase:
                text = phase != nullptr ? m_data.Acct().InfoText(*phase) : QString();
                break;
            case ClockedInColumn::Shift:
                text = hours.Text(line.shift);
                break;
            case ClockedInColumn::Day:
                text = hours.Text(line.day);
                break;
            case ClockedInColumn::Week:
                text = hours.Text(line.week);
                break;
            case ClockedInColumn::EmpID:
                text = line.employee;
                break;
            case ClockedInColumn::HT:
                text = QString::number(row.Int(In::InHT));
                break;
            case ClockedInColumn::Hide:
                text = YesNo(per != nullptr && per->Bool(Per::HideIn));
                break;
            case ClockedInColumn::NonQuoted:
                text = YesNo(nonQuoted);
                break;
            case ClockedInColumn::SR:
                text = WholeNumber(row.Float(In::PhaseRemain));
                break;
            case ClockedInColumn::Remaining:
                // Padded on the left: a text of 4 characters gets 6 spaces. A longer text is not
                // cut.
                text = hours.Text(line.remaining).rightJustified(kRemainingWidth);
                break;
            case ClockedInColumn::JobL:
                text = row.Text(In::Job);
                break;
            case ClockedInColumn::PhaseL:
                text = row.Text(In::Phase);
                break;
            case ClockedInColumn::Dept:
                text = dept != nullptr ? dept->Text(Dept::ID) : QString();
                break;
            case ClockedInColumn::DeptLink:
                text = row.Text(In::Dept);
                break;
            case ClockedInColumn::Loc:
                text = QString::number(row.Int(In::Location));
                break;
            case ClockedInColumn::Item:
                text = row.Text(In::AddWS);
                break;
            case ClockedInColumn::Notes:
                // Tells only whether there are notes, not what they say; a text of up to three
                // characters gives No.
                text = YesNo(row.Text(In::Notes).size() >= kMinNotes);
                break;
        }
        line.texts.push_back(text);
    }
    return line;
}

void ClockedInList::Fill(const ClockedInViewer& viewer, DateTime now) {
    // hasDepartments and reloadInRows are not required here, as both are tested where they are
    // used.
    assert(viewer.hasRight && m_sources.inRows && m_sources.employee && m_sources.account && m_sources.department);
    const HoursFormat format = HoursDisplayOf(m_location).format;
    // Done once, before any subtraction, so that the sums and the lines are measured against the
    // same moment.
    now = WithSecondsStep(now, format);
    // Made once per fill and shared by the lines, which read it through m_hoursText.
    m_hoursText.emplace(HoursDisplayOf(m_location), m_data.Db().Formats().Locale());
    BuildColumns(viewer);

    // The running time of every row, listed or not, summed by job and phase.
    QHash<QString, std::int64_t> byJob;
    // A walk of its own is needed, because a line's remaining time depends on rows that may come
    // after it.
    m_sources.inRows(
        [&](const Record& row) { byJob[JobPhaseKey(row)] += SecondsBetween(now, row.Date(In::InDate), format); });

    // The link is copied before the lines are cleared, because the selected index means nothing in
    // the new list, where rows may have come, gone or moved.
    const std::optional<QString> selectedRow =
        m_selected ? std::optional<QString>(m_lines[static_cast<std::size_t>(*m_selected)].rowLink) : std::nullopt;
    m_lines.clear();
    m_selected.reset();
    m_sources.inRows([&](const Record& row) {
        const Record* per = m_sources.employee(row.Text(In::Emp));
        if (!IsListed(row, per, viewer)) return;
        const std::int64_t own = SecondsBetween(now, row.Date(In::InDate), format);
        // The row's own time is taken out of the sum, since MakeLine subtracts it separately. With
        // two rows of 1800 and 3600 seconds on one job and phase, the first gets 3600 and the
        // second 1800, and both lose 5400 in all.
        m_lines.push_back(MakeLine(row, per, now, byJob.value(JobPhaseKey(row)) - own));
        if (selectedRow && IsSameLink(*selectedRow, m_lines.back().rowLink)) m_selected = LineCount() - 1;
    });
    // When the selected row is no longer listed, the first line takes over; an empty list has no
    // selection.
    if (!m_selected && !m_lines.empty()) m_selected = 0;
}

// The reload must come first, since Fill reads only the copy.
void ClockedInList::Refresh(const ClockedInViewer& viewer, DateTime now) {
    if (m_sources.reloadInRows) m_sources.reloadInRows();
    Fill(viewer, now);
}

// An absent column gives an empty text, but the line number is not checked and must lie within
// LineCount().
QString ClockedInList::Text(int line, ClockedInColumn column) const {
    const int c = ColumnIndex(column);
    return c < 0 ? QString() : Line(line).texts.at(c);
}

// Sums the listed lines only. A column without a total gives 0, so ask hasTotal to tell that from
// a real zero.
std::int64_t ClockedInList::Total(ClockedInColumn column) const {
    std::int64_t sum = 0;
    for (const ClockedInLine& l : m_lines) {
        switch (column) {
            case ClockedInColumn::Shift:
                sum += l.shift;
                break;
            case ClockedInColumn::Day:
                sum += l.day;
                break;
            case ClockedInColumn::Week:
                sum += l.week;
                break;
            case ClockedInColumn::Remaining:
                sum += l.remaining;
                break;
            default:
                break;
        }
    }
    return sum;
}

// Formats the summed seconds rather than adding up texts, so the rounding of single lines does not
// build up.
QString ClockedInList::TotalText(ClockedInColumn column) const {
    const int c = ColumnIndex(column);
    if (c < 0 || !m_columns[static_cast<std::size_t>(c)].hasTotal) return QString();
    return HoursText(Total(column), HoursDisplayOf(m_location), m_data.Db().Formats().Locale());
}

// Together with OnBreakSummary this covers each listed line once: whatever is not Regular counts
// as on break.
QString ClockedInList::ClockedInSummary() const {
    int n = 0;
    for (const ClockedInLine& l : m_lines) n += l.type == HoursType::Regular ? 1 : 0;
    return QString::number(n) + QStringLiteral(" clocked in");
}

QString ClockedInList::OnBreakSummary() const {
    int n = 0;
    for (const ClockedInLine& l : m_lines) n += l.type == HoursType::Regular ? 0 : 1;
    return QString::number(n) + QStringLiteral(" on break");
}

// A number out of range leaves the selection as it is. The movement methods rely on this: Prior
// stays on the first line, Next on the last, and on an empty list First and Last do nothing.
void ClockedInList::Select(int line) {
    if (line >= 0 && line < LineCount()) m_selected = line;
}

void ClockedInList::First() { Select(0); }

void ClockedInList::Prior() {
    if (m_selected) Select(*m_selected - 1);
}

void ClockedInList::Next() {
    if (m_selected) Select(*m_selected + 1);
}

void ClockedInList::Last() { Select(LineCount() - 1); }

bool ClockedInList::Insert(const RightsQuery& checkRight) const { return checkRight(QStringLiteral("FAIN")); }

// The right is asked before the question, so a user without it is never asked to confirm. The
// lines stay as they are, including the deleted one, until the next fill.
bool ClockedInList::DeleteSelected(const RightsQuery& checkRight, Interaction& interaction) {
    if (!checkRight(QStringLiteral("FDIN")) || !m_selected) return false;
    if (!interaction.Question(QStringLiteral("Delete this record ?"), false)) return false;
    Tdb& in = m_data.In();
    Record image = in.NewImage();
    // The row is looked up again by its link, because it may have left the table since the fill,
    // for instance by a clock-out elsewhere; then nothing is deleted. The lookup must come
    // directly before DeleteLogged, which is not told which row to delete.
    if (!in.FindImage(In::Link, Value(Line(*m_selected).rowLink), image)) return false;
    in.DeleteLogged();
    return true;
}

// Gives the link of the row, where DoubleClick gives that of the employee.
std::optional<QString> ClockedInList::Post(const RightsQuery& checkRight) const {
    if (!checkRight(QStringLiteral("FEIN")) || !m_selected) return std::nullopt;
    return Line(*m_selected).rowLink;
}

// Uses the line that was clicked, not the selection, and leaves the selection alone.
std::optional<QString> ClockedInList::DoubleClick(int line, const RightsQuery& hasRight) const {
    if (line < 0 || line >= LineCount() || !hasRight(QStringLiteral("CMCLOCKOUT"))) return std::nullopt;
    return Line(line).employee;
}

std::vector<ClockedInMenuItem> ClockedInList::ContextMenu(const RightsQuery& hasRight) const {
    std::vector<ClockedInMenuItem> items;
    for (const char* name : {"faIN", "fdIN", "feIn"}) {
        const CommandInfo* command = FindCommand(QString::fromLatin1(name));
        // These names must be in the command catalogue, since the pointer is used right below and
        // the assert is absent from builds with NDEBUG.
        assert(command != nullptr);
        const QString commandName = QString::fromLatin1(command->name);
        // A missing right disables the entry instead of leaving it out, so the menu keeps its
        // length and order.
        items.push_back({QString::fromUtf8(command->caption), commandName, hasRight(commandName)});
    }
    // The empty command name marks an entry that depends on no right; a caller has to recognise it
    // by that.
    items.push_back({QStringLiteral("Refresh"), QString(), true});
    return items;
}

}  // namespace horvik
