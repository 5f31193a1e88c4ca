/*
 * Runs a report over its records and produces drawn pages or comma-separated lines. Run calls
 * Prepare, which collects, sorts and filters the rows, then walks them through RecordStep, which
 * closes and opens groups where their values change and prints the detail band. PrintBand steps a
 * band's variables, breaks pages through NewPage and hands the fields to PrintField or ExportLine.
 * After the last row EndOfData prints the footers and may chain to another script, which refills
 * the rows for the same loop. The steps share m_record, m_row and m_pos, so their order matters.
 */
#include "reports/run/ReportRun.h"

#include "core/Link.h"
#include "core/Progress.h"
#include "reports/FormulaModule.h"
#include "reports/formula/DateText.h"
#include "reports/formula/FormulaEnvironment.h"
#include "reports/script/ReportData.h"
#include "reports/script/ReportServices.h"
#include "reports/script/ScriptReader.h"
#include "store/Caches.h"
#include "store/Database.h"
#include "store/MemTable.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"
#include "store/screens/LogDisplay.h"
#include "timeclock/Overtime.h"
#include "timeclock/TimeArithmetic.h"

#include <algorithm>
#include <cmath>

namespace horvik {

namespace {

constexpr double kRule = 0.015;

bool SameValue(const FValue& a, const FValue& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case FKind::Integer: return a.i == b.i;
        case FKind::Number:
        case FKind::DateTime: return a.d == b.d;
        case FKind::Boolean: return a.b == b.b;
        case FKind::String: return a.s == b.s;
        default: return true;
    }
}

// The order of sort keys by their typed values: numbers as numbers (negatives before positives),
// strings upper-cased on their first 30 characters; other kinds do not order.
// Strings compare in their sort form (SortForm).
int CompareKey(const FValue& a, const FValue& b) {
    if (a.kind == FKind::String || b.kind == FKind::String) return a.s.compare(b.s);
    // False sorts before true, as 0 - 1 is negative.
    if (a.kind == FKind::Boolean) return static_cast<int>(a.b) - static_cast<int>(b.b);
    if (a.IsNumeric() || a.kind == FKind::DateTime) {
        const double x = a.Real();
        const double y = b.Real();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Zero leaves the decision to the next key and, after the last one, to the order the rows came
    // in.
    return 0;
}

// A string key upper-cased on its first 30 characters, made once before the sort compares it.
FValue SortForm(const FValue& v) {
    if (v.kind != FKind::String) return v;
    return FValue::String(v.s.left(30).toUpper());
}

// A formula value as a key value of an index.
Value ValueOf(const FValue& v) {
    switch (v.kind) {
        case FKind::Integer: return Value(v.i);
        case FKind::Number: return Value(v.d);
        case FKind::DateTime: return Value(DateTime(v.d));
        case FKind::Boolean: return Value(v.b);
        case FKind::String: return Value(v.s);
        default: return Value();
    }
}

// Rounds the running sum to four decimals at each addition, so binary errors do not pile up: 0.1 +
// 0.2 gives 0.3 and not 0.30000000000000004. An amount of 0.00004 added to a rounded sum
// disappears.
double Sum4(double sum, double value) { return std::round((sum + value) * 10000.0) / 10000.0; }

}  // namespace

// services.env must be set before construction, because its locale is read here for both number
// forms.
ReportRun::ReportRun(TReport& report, ReportServices& services, RunRequest request)
    : m_r(report),
      m_s(services),
      m_q(std::move(request)),
      m_fixed(services.env->Formats().Locale()),
      m_hoursText(services.hours, services.env->Formats().Locale()) {
    // Fixed notation: the regional separator, no thousands groups.
    m_fixed.setNumberOptions(QLocale::OmitGroupSeparator);
}

ReportRun::~ReportRun() = default;

// Whether a formula's value depends on the record alone: no variable (report variables change during the
// walk) and no function (some read the clock or the run's state).
static bool DependsOnRecordOnly(const FormulaNode& node) {
    // One such node anywhere in the tree rules out the whole formula. A node without children
    // passes, since all_of over nothing is true.
    if (node.kind == FormulaNode::Kind::Variable || node.kind == FormulaNode::Kind::Call) return false;
    return std::all_of(node.children.begin(), node.children.end(), DependsOnRecordOnly);
}

// Evaluates on the current record and reuses the kept value while m_record stays the same. The
// kept value is tied to the record's address, so stepping back to the previous row for a footer
// evaluates again and replaces it. Without a record nothing is reused.
FValue ReportRun::Evaluate(const QString& formula) {
    m_source.record = m_record;
    Compiled& c = CompiledOf(formula);
    if (!c.kept || m_record == nullptr) return Evaluate(formula, c, m_source);
    Kept& kept = *c.kept;
    if (kept.record != m_record) {
        kept.value = Evaluate(formula, c, m_source);
        kept.record = m_record;
    }
    return kept.value;
}

FValue ReportRun::Evaluate(const QString& formula, const FormulaSource& source) {
    return Evaluate(formula, CompiledOf(formula), source);
}

ReportRun::Compiled& ReportRun::CompiledOf(const QString& formula) {
    // Each formula is read from its text once per report and its steps taken for every record.
    auto it = m_parsed.find(formula);
    // A formula that cannot be parsed is stored as well, so parsing is tried once; its text then
    // goes to the environment at each evaluation.
    if (it == m_parsed.end()) {
        Compiled c;
        c.parsed = m_s.env->Parse(formula);
        if (c.parsed && DependsOnRecordOnly(c.parsed->root)) {
            // All spellings of a plain field share one holder, so the field is evaluated once per
            // record however many formulas name it. A reference with a dot, or a compound formula,
            // gets a holder of its own.
            const FormulaNode& root = c.parsed->root;
            // Field names are compared without regard to case: [In Date] and [in date] are one value.
            if (root.kind == FormulaNode::Kind::Field && !root.reference.contains(QLatin1Char('.'))) {
                std::shared_ptr<Kept>& shared = m_keptFields[root.reference.toLower()];
                if (!shared) shared = std::make_shared<Kept>();
                c.kept = shared;
            } else {
                c.kept = std::make_shared<Kept>();
            }
        }
        it = m_parsed.insert(formula, std::move(c));
    }
    return *it;
}

FValue ReportRun::Evaluate(const QString& formula, const Compiled& c, const FormulaSource& source) {
    return c.parsed ? m_s.env->Evaluate(*c.parsed, source).value : m_s.env->Evaluate(formula, source).value;
}

// An empty condition holds. Any other has to yield a Boolean true, so a numeric 1 counts as false.
bool ReportRun::IsTrue(const QString& formula) {
    if (formula.isEmpty()) return true;
    const FValue v = Evaluate(formula);
    return v.kind == FKind::Boolean && v.b;
}

// A group marked allEmpsOnly drops out of a run for one employee: its value changes are ignored
// and its bands are not printed, though their variables still step.
bool ReportRun::Takes(const TRptGroup* group) const { return group == nullptr || !group->allEmpsOnly || m_q.allEmployees; }

// Fills the work table through CalcOvertime, picks the selected rows from it, and settles the
// default sort keys and the bands that carry a pay summary.
void ReportRun::PrepareTimes() {
    RequestChoices& c = *m_s.choices;
    const bool lateMode = m_r.Asks(AskPanel::LateGrace);
    OvertimeRequest request;
    request.employee = m_q.allEmployees ? QString() : c.curEmp;
    request.keepAllTypes = m_q.breaksIncluded;
    request.lateMode = lateMode;
    request.lateMinutes = c.lateGrace;
    request.start = c.sdate;
    request.end = c.edate;
    NoProgress progress;
    CalcOvertime(*m_s.data, *m_s.location, m_s.overtimeSources(), request, *m_r.work, progress);
    // The work table holds whole weeks around the range; the run reads the selected days only.
    const std::vector<Value> low = m_q.allEmployees ? std::vector<Value>{Value(c.sdate)}
                                                    : std::vector<Value>{Value(c.curEmp), Value(c.sdate)};
    const std::vector<Value> high = m_q.allEmployees ? std::vector<Value>{Value(c.edate)}
                                                     : std::vector<Value>{Value(c.curEmp), Value(c.edate)};
    // The bounds have to match the index: a date alone for all employees, the employee and then
    // the date for EDT.
    m_rows = m_r.work->Range(m_q.allEmployees ? QStringLiteral("Date") : QStringLiteral("EDT"), low, high);
    if (m_r.sortKeys.isEmpty()) {
        // Group 1 is the innermost, so the groups become keys from last to first. Two groups give
        // the order group 2, group 1, [in date], which GroupValue counts on when it looks up a
        // position.
        for (auto it = m_r.groups.rbegin(); it != m_r.groups.rend(); ++it) m_r.sortKeys << (*it)->formula;
        m_r.sortKeys << QStringLiteral("[in date]");
        // The sort has the group values already, unless they could depend on the walk's own state.
        bool named = !m_r.countName.isEmpty();
        for (const auto& entry : m_r.bands) {
            for (const auto& var : entry.second->vars) named = named || !var->name.isEmpty();
        }
        m_keysAreGroups = !named && !m_r.groups.empty();
    }
    if (m_q.paySummary) {
        // Only the requested band keeps its mark, and only if the script had set it. With the
        // summary off all marks go, so PrintBand gathers nothing.
        for (auto& [name, band] : m_r.bands) band->paySum = band->paySum && name == m_q.paySummaryBand.toUpper();
    } else {
        for (auto& entry : m_r.bands) entry.second->paySum = false;
    }
}

// Leaves in m_rows the rows to print, in their final order. It runs again for a chained report,
// after Chain has replaced the report and its request.
void ReportRun::Prepare() {
    m_source = DataSource(m_r);
    if (m_r.OnTimes()) {
        PrepareTimes();
    } else {
        const MemTable* table = m_r.copy;
        if (m_r.dataKind == TReport::DataKind::Table) {
            // m_rows holds pointers, so the records of a database table are first copied into
            // m_scratch, which keeps them alive during the walk.
            m_scratch = std::make_unique<MemTable>(m_r.tdb->TableName());
            m_scratch->Define(m_r.tdb->Def(), QString());
            std::vector<Record> all;
            m_r.tdb->Scan(Query(), [&all](const Record& r) {
                all.push_back(r);
                return true;
            });
            m_scratch->AppendMany(std::move(all));
            table = m_scratch.get();
        }
        const int n = static_cast<int>(m_r.keyTo.size());
        // One to five to-keys select a range of the index; otherwise the whole table is taken.
        // value(i) yields an empty formula where there are fewer from-keys than to-keys.
        if (!m_r.keyIndex.isEmpty() && n >= 1 && n <= 5) {
            std::vector<Value> low;
            std::vector<Value> high;
            for (int i = 0; i < n; ++i) {
                low.push_back(ValueOf(Evaluate(m_r.keyFrom.value(i))));
                high.push_back(ValueOf(Evaluate(m_r.keyTo.value(i))));
            }
            m_rows = table->Range(m_r.keyIndex, low, high);
        } else {
            table->ForEach(m_r.keyIndex, [this](const Record& r) {
                m_rows.push_back(&r);
                return true;
            });
        }
    }
    SortRows();
    std::vector<const Record*> kept;
    std::vector<std::vector<FValue>> keys;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!Passes(*m_rows[i])) continue;
        kept.push_back(m_rows[i]);
        // The group keys are filtered in step with the rows, because GroupValue finds them by row
        // number. When SortRows kept none, the list stays empty and group values are evaluated
        // during the walk.
        if (!m_groupKeys.empty()) keys.push_back(std::move(m_groupKeys[i]));
    }
    m_rows = std::move(kept);
    m_groupKeys = std::move(keys);
}

FValue ReportRun::GroupValue(const TRptGroup& group) {
    if (m_groupKeys.empty() || m_row >= m_groupKeys.size()) return Evaluate(group.formula);
    // The keys run from the outermost group inwards. With three groups, number 3 is at position 0
    // and number 1 at 3 - 1 = 2; the date key behind them is not a group's.
    return m_groupKeys[m_row][m_r.groups.size() - static_cast<std::size_t>(group.number)];
}

// Evaluates each key once per row into two blocks: the values as evaluated, for GroupValue, and
// their sort form, for the comparisons.
void ReportRun::SortRows() {
    // Without keys the rows stay in the order they were read, and the sort condition is not
    // applied either.
    if (m_r.sortKeys.isEmpty()) return;
    // The keys of all rows in one block, a row's keys side by side: no allocation per row.
    const std::size_t n = static_cast<std::size_t>(m_r.sortKeys.size());
    std::vector<const Record*> records;
    std::vector<FValue> keys;     // as evaluated
    std::vector<FValue> sorted;   // in their sort form
    records.reserve(m_rows.size());
    keys.reserve(m_rows.size() * n);
    sorted.reserve(m_rows.size() * n);
    for (const Record* r : m_rows) {
        m_record = r;
        if (!m_r.sortCondition.isEmpty() && !IsTrue(m_r.sortCondition)) continue;
        records.push_back(r);
        for (const QString& key : m_r.sortKeys) {
            keys.push_back(Evaluate(key));
            sorted.push_back(SortForm(keys.back()));
        }
    }
    // The positions are sorted, not the keys, so nothing large moves while it sorts.
    std::vector<std::size_t> order(records.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A stable sort keeps rows with equal keys in the order they were read. The keys of row a
    // start at a * n: with three keys, row 2 has positions 6 to 8.
    std::stable_sort(order.begin(), order.end(), [&sorted, n](std::size_t a, std::size_t b) {
        const FValue* x = &sorted[a * n];
        const FValue* y = &sorted[b * n];
        for (std::size_t i = 0; i < n; ++i) {
            const int c = CompareKey(x[i], y[i]);
            if (c != 0) return c < 0;
        }
        return false;
    });
    m_rows.clear();
    m_groupKeys.clear();
    for (std::size_t i : order) {
        m_rows.push_back(records[i]);
        if (m_keysAreGroups) {
            // Moving the values out is possible because each position occurs once in the order and
            // the block is not read again.
            m_groupKeys.emplace_back(std::make_move_iterator(keys.begin() + static_cast<std::ptrdiff_t>(i * n)),
                                     std::make_move_iterator(keys.begin() + static_cast<std::ptrdiff_t>((i + 1) * n)));
        }
    }
    // Formulas evaluated before the next record is set must not see the last row of the sort.
    m_record = nullptr;
}

// Decides whether a row is printed. It makes the row the current record first, as the report's
// when-condition is evaluated on it.
bool ReportRun::Passes(const Record& record) {
    m_record = &record;
    const TableDef& def = record.Def();
    // The job chosen in the dialog is compared with the record's Job link itself.
    const QString& job = m_s.choices->selJob;
    // A table without a Job field is not narrowed by the chosen job.
    if (!job.isEmpty() && def.FieldIndex(QStringLiteral("Job")) >= 0 &&
        record.ByName(QStringLiteral("Job")).ToString().compare(job, Qt::CaseInsensitive) != 0) {
        return false;
    }
    if (m_r.OnTimes()) {
        const QString emp = record.Text(Times::Emp);
        // The employee and department checks read fields of the Times table, so they apply to time
        // reports alone.
        if (m_s.employeeVisible && !m_s.employeeVisible(emp)) return false;
        if (!m_q.department.isEmpty() && record.Text(Times::Dept).compare(m_q.department, Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return IsTrue(m_r.when);
}

void ReportRun::Status() {
    if (m_s.progress != nullptr) m_s.progress->Step(m_r.pageNr, QStringLiteral("Processing report page: ") + QString::number(m_r.pageNr));
}

RunOutcome ReportRun::Run() {
    Prepare();
    if (m_rows.empty()) return {6155, QStringLiteral("No records in selected range.")};
    // A data grid needs only the selected rows, so no page is started.
    if (m_r.mode == OutputMode::DataGrid) return m_outcome;
    m_r.pageNr = 1;
    if (m_s.progress != nullptr) m_s.progress->Show(QStringLiteral("Report Status"), QStringLiteral("Processing report page: 1"), 0);
    m_pages.Start(m_r.name, m_r.pageWidth, m_r.pageHeight);
    m_pos = {};
    while (!m_finished) {
        // EndOfData either sets m_finished or, through a chained report, refills m_rows and puts
        // m_row back to 0, and the loop goes on with the new rows.
        if (m_row >= m_rows.size()) {
            EndOfData();
            continue;
        }
        m_record = m_rows[m_row];
        if (m_r.countName.isEmpty()) {
            RecordStep();
        } else {
            // A counting report takes one step per count value for the same record: bounds 1 and 3
            // give three steps, and a last value below the first gives none. Fractions of the
            // bounds are cut off.
            const auto first = static_cast<std::int64_t>(Evaluate(m_r.countFirst).Real());
            const auto last = static_cast<std::int64_t>(Evaluate(m_r.countLast).Real());
            for (std::int64_t v = first; v <= last; ++v) {
                m_r.countValue = static_cast<double>(v);
                RecordStep();
            }
        }
        ++m_row;
    }
    if (m_s.progress != nullptr) m_s.progress->End();
    return m_outcome;
}

// Takes one step of the walk. The first step opens the report; later ones close the groups that
// changed and open them again. Both end with the detail band.
void ReportRun::RecordStep() {
    ++m_counter;
    const int groups = static_cast<int>(m_r.groups.size());
    if (m_counter == 1) {
        ResetAccumulators(255);
        PrintBand(m_r.Band(QStringLiteral("REPORTHEADER")));
        PrintBand(m_r.Band(QStringLiteral("PAGEHEADER")));
        // The group values are set on the first record, so the second step has something to
        // compare with. Headers print from the outermost group inwards.
        for (auto& g : m_r.groups) g->value = GroupValue(*g);
        for (int i = groups - 1; i >= 0; --i) PrintBand(m_r.groups[static_cast<std::size_t>(i)]->header);
    } else {
        int level = 0;
        bool newPage = false;
        // The loop does not stop at the first change, because every group's value must be brought
        // up to date. The level ends as the highest group that changed: a change in group 3 also
        // closes groups 1 and 2, even if their own values are the same.
        for (auto& g : m_r.groups) {
            if (!Takes(g.get())) continue;
            FValue v = GroupValue(*g);
            if (!SameValue(v, g->value)) {
                g->value = std::move(v);
                level = g->number;
                newPage = newPage || g->newPage;
            }
        }
        if (level > 0) {
            const double count = m_r.countValue;
            const Record* record = m_record;
            // Footers belong to the groups just finished, so the count value and the record go
            // back while they print and are restored afterwards.
            m_r.countValue = m_prevCount;
            if (m_row > 0) m_record = m_rows[m_row - 1];
            for (int i = 0; i < level; ++i) PrintBand(m_r.groups[static_cast<std::size_t>(i)]->footer);
            m_r.countValue = count;
            m_record = record;
            // The reset has to wait until the footers have shown their totals, and must come
            // before the headers and the detail band step the variables for the new group.
            ResetAccumulators(level);
            // The headers and one detail band must fit together, so that headers are not left
            // alone at the foot of a page. At position 9.5, a detail of 0.2 and headers of 0.4
            // need 10.1, which starts a new page on a height of 10.
            double needed = m_pos.y + m_r.Band(QStringLiteral("DETAIL"))->height;
            for (int i = 0; i < level; ++i) {
                const TRptGroup& g = *m_r.groups[static_cast<std::size_t>(i)];
                if (Takes(&g)) needed += g.header->height;
            }
            if (newPage || needed >= m_r.pageHeight) {
                // NewPage prints the group headers itself, so they are printed here only when the
                // page goes on.
                NewPage(level);
            } else {
                for (int i = level - 1; i >= 0; --i) PrintBand(m_r.groups[static_cast<std::size_t>(i)]->header);
            }
        }
    }
    PrintBand(m_r.Band(QStringLiteral("DETAIL")));
    // The footers of the next change, or of the end of the data, print with this count value.
    m_prevCount = m_r.countValue;
}

void ReportRun::EndOfData() {
    // If no step was taken, for example because all count ranges were empty, no header was printed
    // and no footer follows.
    if (m_counter > 0) {
        m_r.countValue = m_prevCount;
        if (!m_rows.empty()) m_record = m_rows.back();
        // All groups close at the end, from the innermost outwards, with the last row as the
        // current record.
        for (auto& g : m_r.groups) PrintBand(g->footer);
        if (m_r.mode != OutputMode::Export && m_r.mode != OutputMode::ExportPreview) {
            PrintBand(m_r.Band(QStringLiteral("REPORTFOOTER")));
            PrintBand(m_r.Band(QStringLiteral("PAGEFOOTER")));
        }
    }
    // A chain that succeeds leaves m_finished unset, so Run continues. If it fails, the pages made
    // so far are finished here and m_outcome tells the reason, where Chain has set one.
    if (!m_r.chainTo.isEmpty() && Chain()) return;
    m_pages.Finish();
    m_finished = true;
}

// Replaces the report in place with the chained script and prepares its rows. True means there are
// rows to walk; false ends the run.
bool ReportRun::Chain() {
    const std::optional<QString> script = m_s.systemReport ? m_s.systemReport(m_r.chainTo) : std::nullopt;
    if (!script) return false;
    // The name and the page number are copied first, because Clear resets the report they come
    // from.
    const QString name = m_r.chainTo;
    const int page = m_r.pageNr;
    m_r.Clear();
    // The parsed formulas point at the report variables the chained script replaces.
    m_parsed.clear();
    // Kept values are recognised by record address, and the next selection may place a different
    // record at the same address.
    m_keptFields.clear();
    m_s.env->Registry().ReportVariables().Clear();
    const ScriptError error = ReadScript(m_r, name, *script, m_s);
    // Put back after the script is read, so the chained report counts its pages on from here.
    m_r.pageNr = page;
    m_rows.clear();
    m_groupKeys.clear();
    m_keysAreGroups = false;
    m_row = 0;
    // A counter of 0 makes the next RecordStep a first step again, with the report header and a
    // reset of the variables.
    m_counter = 0;
    m_paySums.clear();
    m_bandStart.clear();
    m_exportHeading = false;
    if (!error.Ok()) {
        m_outcome = {error.code, error.Shown()};
        return false;
    }
    // Without this callback the chained report runs with the request of the one before it. An
    // empty answer ends the run with no message. The request has to be in place before Prepare,
    // which selects rows by it.
    if (m_s.chainedRequest) {
        std::optional<RunRequest> request = m_s.chainedRequest(m_r);
        if (!request) {
            m_outcome = {6152, QString()};
            return false;
        }
        m_q = std::move(*request);
    }
    // The chained report's pages follow those made so far; an empty selection ends the run as for a first report.
    Prepare();
    if (m_rows.empty()) {
        m_outcome = {6155, QStringLiteral("No records in selected range.")};
        return false;
    }
    return true;
}

// Ends the page with its footer and starts the next with the page header and the group headers.
// The level is the highest group that has just changed: headers up to it belong to new groups and
// step their variables, while those above it are mere repeats. Level 0 makes them all repeats.
void ReportRun::NewPage(int level) {
    // A band printed here never starts another page: a header taller than the page would recurse.
    m_inNewPage = true;
    TRptList* footer = m_r.Band(QStringLiteral("PAGEFOOTER"));
    // The footer is placed against the lower edge: on a height of 11 a footer of 0.5 starts at
    // 10.5.
    m_pos = {0, m_r.pageHeight - footer->height};
    PrintBand(footer);
    m_pages.PageEnd();
    ++m_r.pageNr;
    Status();
    m_pos = {};
    PrintBand(m_r.Band(QStringLiteral("PAGEHEADER")));
    for (auto it = m_r.groups.rbegin(); it != m_r.groups.rend(); ++it) {
        // A repeated header is drawn without stepping its variables, which would otherwise count
        // the same group once per page.
        m_suppress = (*it)->number > level;
        PrintBand((*it)->header);
    }
    m_suppress = false;
    m_inNewPage = false;
}

// Steps the band's variables, then draws it or writes its export line. The variables come first,
// so a band shows totals that already include the current record.
void ReportRun::PrintBand(TRptList* band) {
    if (band == nullptr || m_finished) return;
    // A false condition also keeps the variables from stepping, which a hidden band does not.
    if (!IsTrue(band->condition)) return;
    if (!m_suppress) {
        // Collects the time of each detail record for the bands that print a pay summary, even if
        // the detail band is hidden. Time of one type and rate is added up, so 3 and 5 hours at
        // the same rate become one line of 8, while another rate gets its own line.
        if (m_q.paySummary && band->name == QStringLiteral("DETAIL") && m_r.OnTimes() && m_record != nullptr) {
            // Time is gathered in hours for the decimal format and in seconds otherwise;
            // PrintPaySummary reads the sums by the same setting.
            const bool decimal = m_s.hours.format == HoursFormat::Decimal;
            const double time =
                m_r.work->DerivedValue(decimal ? QStringLiteral("Hours") : QStringLiteral("Seconds"), *m_record)
                    .value_or(Value(0.0))
                    .ToNumber();
            const QString type = m_record->Def().Field(Times::TimeHT).enumItems.value(m_record->Int(Times::TimeHT));
            const double rate = m_record->Float(Times::PayRate);
            for (auto& [name, b] : m_r.bands) {
                if (!b->paySum) continue;
                std::vector<THoursSum>& sums = m_paySums[b.get()];
                auto hit = std::find_if(sums.begin(), sums.end(),
                                        [&](const THoursSum& s) { return s.name == type && s.rate == rate; });
                if (hit == sums.end()) sums.push_back({type, rate, time});
                else hit->time += time;
            }
        }
        for (auto& var : band->vars) Step(*var);
    }
    // A hidden band's accumulators run; only its printing is left out.
    if (band->hidden || !Takes(band->group)) return;
    if (band->fields.empty()) return;
    if (m_r.mode == OutputMode::Export || m_r.mode == OutputMode::ExportPreview) {
        ExportLine(*band);
        return;
    }
    const bool pageBand = band->name == QStringLiteral("PAGEHEADER") || band->name == QStringLiteral("PAGEFOOTER");
    // The groups go on across this break, so level 0 repeats their headers without stepping them.
    if (!pageBand && !m_inNewPage && m_pos.y + band->height > m_r.pageHeight) NewPage(0);
    // The band that ends a row of side-by-side bands goes on at the left edge, below the lowest of
    // them.
    if (band->endJump && m_jump) {
        m_pos = *m_jump;
        m_jump.reset();
    }
    const Position start = m_pos;
    m_bandStart[band] = start;
    m_bottom = start.y + band->height;
    // Memo fields come last because they can lengthen the band or start a new page, after which
    // the start position would no longer suit the other fields.
    for (const auto& f : band->fields) {
        if (!f->memo) PrintField(*band, *f, start);
    }
    for (const auto& f : band->fields) {
        if (f->memo) PrintField(*band, *f, start);
    }
    // Printed after the fields, since the summary starts below m_bottom and then moves it down.
    if (!m_paySums[band].empty()) PrintPaySummary(*band);
    TRptList* target = band->jumpTarget.isEmpty() ? nullptr : m_r.Band(band->jumpTarget);
    if (target != nullptr) {
        // A band with a jump that is not taken (a false condition, no room) goes on at the left edge.
        if (IsTrue(band->jumpCondition) && m_bandStart.count(target) != 0) {
            const Position t = m_bandStart[target];
            const double x = t.x + target->right;
            // The next band goes beside the target if there is room. With a target at 0 and both
            // right edges at 2.5, x is 2.5 and 2.5 + 5 fits a width of 8. From a target at 2.5, x
            // is 5 and 5 + 5 does not, so the band below starts at the left edge.
            if (x + 2 * band->right <= m_r.pageWidth) {
                // The maximum keeps the lowest bottom of the bands placed side by side, so the
                // endJump band does not overlap the tallest.
                m_jump = Position{0, std::max(m_jump ? m_jump->y : 0.0, m_bottom)};
                m_pos = {x, t.y};
                return;
            }
        }
        m_pos = {0, m_bottom};
        return;
    }
    // The x position is kept, so the bands that follow a jump stay in its column.
    m_pos = {start.x, m_bottom};
}

const ReportFont& ReportRun::FontOf(const TRptList& band, const TRptFld& field) const {
    return field.font ? *field.font : band.font;
}

double ReportRun::LineHeight(const ReportFont& font) const { return m_s.metrics->LineHeight(font); }

QString ReportRun::FieldText(const TRptFld& field, const FValue& value) const {
    const QLocale& locale = m_s.env->Formats().Locale();
    switch (value.kind) {
        case FKind::Integer: return QString::number(value.i);
        case FKind::Number: {
            // The picture H turns the number, rounded to a whole one, into an hours text; the
            // field's decimals play no part.
            if (field.picture == QStringLiteral("H")) return m_hoursText.Text(std::llround(value.d));
            return m_fixed.toString(value.d, 'f', std::max(0, field.decimals));
        }
        case FKind::DateTime: {
            const DateTime t = DateTime(value.d);
            // A whole part of 0 means a time without a day: 0.5 is shown as noon in the short or
            // long time form, and the field's picture is not used.
            if (std::floor(value.d) != 0.0) {
                return FormatPicture(t, field.picture.isEmpty() ? QStringLiteral("c") : field.picture, locale).trimmed();
            }
            return (m_s.hours.format == HoursFormat::Long ? LongTimeText(t, locale) : ShortTimeText(t, locale)).trimmed();
        }
        case FKind::Boolean: return value.b ? QStringLiteral("Yes") : QStringLiteral("No");
        default: return PlainText(value).trimmed();
    }
}

// Fills each line with as many words as fit. A word wider than the field gets a line of its own
// instead of being cut. Runs of spaces shrink to one, and an empty paragraph stays as an empty
// line.
QStringList ReportRun::Wrapped(const QString& text, const ReportFont& font, double width) const {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString current;
        for (const QString& word : paragraph.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && m_s.metrics->TextWidth(font, candidate) > width) {
                lines << current;
                current = word;
            } else {
                current = candidate;
            }
        }
        lines << current;
    }
    return lines;
}

bool ReportRun::OnLog() const {
    return m_r.dataKind == TReport::DataKind::Table && m_r.tdb != nullptr &&
           m_r.tdb->TableName().compare(QStringLiteral("Log"), Qt::CaseInsensitive) == 0;
}

void ReportRun::PrintField(const TRptList& band, const TRptFld& field, Position start) {
    if (!IsTrue(field.condition) || field.box) return;
    // A field tied to a variable shows that variable's current value, and its own formula is not
    // evaluated.
    FValue value = field.accumulator != nullptr ? Shown(*field.accumulator) : Evaluate(field.formula);
    if (value.kind == FKind::Number) value.d = RoundedTo(value.d, field.decimals);
    const ReportFont& font = FontOf(band, field);
    m_pages.Font(font);
    if (field.blockStart) m_pages.Marker(PageRecord::BlockStart);
    if (field.blockEnd > 0) m_pages.Marker(PageRecord::BlockEnd);
    const double line = LineHeight(font);
    double x = start.x + field.x;
    double y = start.y + field.y;
    if (field.ruleAbove) {
        m_pages.Line(x, y, x + field.width, y, 0, kRule);
        y += 0.03;
    }
    const bool right = field.numeric || value.kind == FKind::Integer || value.kind == FKind::Number ||
                       field.justify == Justify::Right;
    if (field.memo) {
        QStringList lines;
        if (OnLog() && m_record != nullptr) {
            // A Log entry shows as the log viewer shows it, a line per field, not wrapped.
            lines = LogDetailLines(static_cast<int>(m_record->Int(LogTable::Code)), m_record->Text(LogTable::Data));
        } else {
            lines = Wrapped(value.s, font, field.width);
        }
        while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
        // Room is checked for each line, so a memo can run over several pages. After a break y
        // continues below the repeated headers, and the font is set again because the bands
        // printed there set their own.
        for (const QString& l : lines) {
            if (!m_inNewPage && y + line > m_r.pageHeight) {
                NewPage(0);
                y = m_pos.y;
                m_pages.Font(font);
            }
            m_pages.Text(x, y, field.width, kAlignLeft, l);
            y += line;
            m_bottom = std::max(m_bottom, y);
        }
        return;
    }
    const QString text = FieldText(field, value);
    // Centring goes by the page width and ignores the field's x: a text of 2 on a width of 8
    // starts at 3, and one wider than the page at 0.
    if (field.justify == Justify::Centre) {
        const double w = m_s.metrics->TextWidth(font, text);
        m_pages.Text(std::max(0.0, (m_r.pageWidth - w) / 2), y, w, kAlignLeft, text);
    } else {
        m_pages.Text(x, y, field.width, right ? kAlignRight : kAlignLeft, text);
    }
    if (field.ruleBelow) m_pages.Line(x, y + line + 0.03 - kRule, x + field.width, y + line + 0.03 - kRule, 0, kRule);
}

void ReportRun::PrintPaySummary(TRptList& band) {
    std::vector<THoursSum> sums = std::move(m_paySums[&band]);
    // A moved-from vector has no guaranteed content, so it is cleared; the band's next group then
    // starts with no sums.
    m_paySums[&band].clear();
    const QLocale& locale = m_s.env->Formats().Locale();
    const ReportFont& font = band.font;
    m_pages.Font(font);
    const double line = LineHeight(font);
    // The labels are right-aligned in a width of 2.0, so they end at the totals label's right
    // edge: with an edge at 3.5 they start at 1.5, and the amounts follow at 3.6.
    const double x = band.hasTotalsLabel ? band.labelRight - 2.0 : 1.0;
    double y = m_bottom + line;
    const bool decimal = m_s.hours.format == HoursFormat::Decimal;
    auto money = [&locale](double v, int width) {
        QLocale l = locale;
        return l.toCurrencyString(v, QString(), 2).rightJustified(width);
    };
    double total = 0;
    for (const THoursSum& s : sums) {
        if (!m_inNewPage && y + line >= m_r.pageHeight) {
            NewPage(0);
            y = m_pos.y;
            m_pages.Font(font);
        }
        m_pages.Text(x, y, 2.0, kAlignRight, s.name + QStringLiteral(" hours:"));
        double pay = 0;
        QString amount;
        // Each line's pay is rounded to the cent and the total adds the rounded amounts. At a rate
        // of 10.25, 7.25 hours or 26100 seconds both give 74.3125, which becomes 74.31.
        if (decimal) {
            amount = QString::number(s.time, 'f', m_s.hours.places);
            pay = std::round(s.rate * s.time * 100.0) / 100.0;
        } else {
            amount = HoursText(std::llround(s.time), m_s.hours, locale);
            pay = std::round(s.time / 3600.0 * s.rate * 100.0) / 100.0;
        }
        // Time without a positive rate shows its hours alone.
        if (s.rate > 0) amount += QStringLiteral(" @ ") + money(s.rate, 6) + QStringLiteral(" = ") + money(pay, 10);
        m_pages.Text(x + 2.1, y, 3.0, kAlignLeft, amount);
        y += line;
        total += pay;
    }
    if (total > 0) {
        m_pages.Text(x + 2.1, y, 3.0, kAlignLeft, QStringLiteral("Total Pay = ") + money(total, 10));
        y += line;
    }
    if (m_q.salesAsked) {
        // Sales of zero give a ratio of 0 instead of a division by zero. A pay of 500 on sales of
        // 2000 shows 0.250.
        const double ratio = m_q.sales == 0 ? 0.0 : total / m_q.sales;
        m_pages.Text(x, y, 4.0, kAlignLeft,
                     QStringLiteral("Labor based on $") + QString::number(total, 'f', 0) +
                         QStringLiteral(" gross pay / $") + QString::number(m_q.sales, 'f', 2) +
                         QStringLiteral(" in sales = ") + QString::number(ratio, 'f', 3));
        y += line;
    }
    m_bottom = y;
}

QString ReportRun::ExportValue(const TRptFld& field, const FValue& value) const {
    switch (value.kind) {
        case FKind::Integer: return QString::number(value.i);
        case FKind::Number:
            // Files for other programs carry the point as decimal separator.
            if (field.picture == QStringLiteral("H")) return HoursText(std::llround(value.d), m_s.hours, QLocale::c());
            return QString::number(RoundedTo(value.d, field.decimals), 'f', std::max(0, field.decimals));
        case FKind::DateTime:
            return FormatPicture(DateTime(value.d), field.picture.isEmpty() ? QStringLiteral("c") : field.picture,
                                 m_s.env->Formats().Locale())
                .trimmed();
        case FKind::Boolean: return value.b ? QStringLiteral("1") : QStringLiteral("0");
        case FKind::String: {
            // A quote inside the text is doubled, so a reader finds where the text ends.
            QString s = value.s.trimmed();
            // The text 5" pipe is written as "5"" pipe".
            s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return QLatin1Char('"') + s + QLatin1Char('"');
        }
        default: return PlainText(value).trimmed();
    }
}

// Adds one line of values for a band. The heading line goes before the first band exported,
// whichever that is.
void ReportRun::ExportLine(const TRptList& band) {
    const TRptList& header = *m_r.Band(QStringLiteral("PAGEHEADER"));
    // Chain clears this flag, so a chained report writes a heading of its own.
    if (!m_exportHeading) {
        QStringList headings;
        for (const auto& f : header.fields) {
            const FValue v = Evaluate(f->formula);
            // Page header fields that do not yield a string are left out of the heading.
            if (v.kind == FKind::String) {
                QString s = v.s.trimmed();
                s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                headings << QLatin1Char('"') + s + QLatin1Char('"');
            }
        }
        m_export << headings.join(QLatin1Char(','));
        m_exportHeading = true;
    }
    // The page header gives the heading line alone.
    if (&band == &header) return;
    QStringList values;
    for (const auto& f : band.fields) {
        FValue v = f->accumulator != nullptr ? Shown(*f->accumulator) : Evaluate(f->formula);
        values << ExportValue(*f, v).trimmed();
    }
    m_export << values.join(QLatin1Char(','));
}

QByteArray ReportRun::ExportText() const {
    QByteArray out;
    // Each line ends with a carriage return and a line feed, the last one too.
    for (const QString& line : m_export) out += ToCodePage(line) + "\r\n";
    return out;
}

void ReportRun::ResetAccumulators(int level) {
    for (auto& entry : m_r.bands) {
        for (auto& var : entry.second->vars) {
            // Takes the given level and those below it: level 2 resets the variables of groups 1
            // and 2 and leaves those of group 3 running.
            if (var->resetLevel <= level) Reset(*var);
        }
    }
}

// Puts a variable back to its start. An initial formula counts as a first value: an average
// starting at 5 and then given 7 holds the sum 12 and the count 2. A counter starts at the initial
// value itself.
void ReportRun::Reset(TRptVar& var) {
    if (!var.initial.isEmpty()) {
        FValue v = Evaluate(var.initial);
        if (v.kind == FKind::Number) v.d = RoundedTo(v.d, var.decimals);
        var.value = v;
        var.sum = v.Real();
        var.smallest = v;
        var.largest = v;
        var.count = var.aggregate == Aggregate::Cnt ? v.Real() : 1.0;
        var.first = false;
        return;
    }
    var.value = FValue::Number(0);
    var.sum = 0;
    var.count = 0;
    var.smallest = FValue::Number(0);
    var.largest = FValue::Number(0);
    // Marks the zeros as placeholders, so Accumulate does not take them for a real minimum or
    // maximum.
    var.first = true;
}

// Adds one value to a variable. The weight goes into the count of an average only and does not
// multiply the value: 20 with weight 4 and 5 with weight 1 give the sum 25 and the count 5.
void ReportRun::Accumulate(TRptVar& var, const FValue& value, double weight) {
    switch (var.aggregate) {
        case Aggregate::Sum: var.sum = Sum4(var.sum, value.Real()); break;
        case Aggregate::Avg:
            var.count += weight;
            var.sum = Sum4(var.sum, value.Real());
            break;
        case Aggregate::Cnt: var.count += 1; break;
        case Aggregate::Min:
        case Aggregate::Max: {
            const bool min = var.aggregate == Aggregate::Min;
            FValue& kept = min ? var.smallest : var.largest;
            // The first value is taken as it is. Compared with the 0 of a reset, the minimum of 3
            // and 5 would stay 0.
            if (var.first || (min ? value.Real() < kept.Real() : value.Real() > kept.Real())) kept = value;
            break;
        }
        case Aggregate::None: break;
    }
    var.value = value;
    var.first = false;
}

// Advances a variable by one step from one of three sources: another variable, the records of
// another table, or a formula on the current record.
void ReportRun::Step(TRptVar& var) {
    if (var.source != nullptr) {
        const FValue v = Shown(*var.source);
        // An average of averages takes over the sums and counts, so large groups weigh more: 10
        // over 1 and 80 over 4 give 90 over 5, which is 18, and not the 15 halfway between 10 and
        // 20.
        if (var.aggregate == Aggregate::Avg) {
            var.count += var.source->count;
            var.sum = Sum4(var.sum, var.source->sum);
            var.value = v;
            var.first = false;
            return;
        }
        Accumulate(var, v, 1.0);
        return;
    }
    if (!var.table.isEmpty()) {
        // The value is worked out anew from the table at each step, so what an earlier step found
        // must not remain.
        Reset(var);
        StepOtherTable(var);
        return;
    }
    if (!IsTrue(var.condition)) return;
    FValue v = Evaluate(var.formula);
    // Rounding comes before adding, so a total agrees with the values rounded to the same
    // decimals.
    if (v.kind == FKind::Number) v.d = RoundedTo(v.d, var.decimals);
    const double weight = var.weight.isEmpty() ? 1.0 : Evaluate(var.weight).Real();
    Accumulate(var, v, weight);
}

// Accumulates over the records of another table. The key formulas are evaluated on the report's
// current record, the condition and the formula on each record found there.
void ReportRun::StepOtherTable(TRptVar& var) {
    auto stepIn = [this, &var](const FormulaSource& source) {
        if (!var.condition.isEmpty()) {
            const FValue c = Evaluate(var.condition, source);
            if (c.kind != FKind::Boolean || !c.b) return;
        }
        FValue v = Evaluate(var.formula, source);
        if (v.kind == FKind::Number) v.d = RoundedTo(v.d, var.decimals);
        Accumulate(var, v, 1.0);
    };
    std::vector<Value> low;
    std::vector<Value> high;
    for (const QString& k : var.keyFrom) low.push_back(ValueOf(Evaluate(k)));
    for (const QString& k : var.keyTo) high.push_back(ValueOf(Evaluate(k)));
    // The copy in memory is looked up without the suffix, so PERMEM becomes PER, and is preferred
    // to the database table, which is looked up by the full name.
    const QString name = var.table.chopped(var.table.endsWith(QStringLiteral("MEM")) ? 3 : 0);
    if (MemTable* copy = m_s.copies != nullptr ? m_s.copies->FindMemTable(name) : nullptr) {
        for (const Record* r : copy->Range(var.keyIndex, low, high)) stepIn(FormulaSource::Of(*copy, *r));
        return;
    }
    Tdb* table = m_s.db != nullptr ? m_s.db->FindTable(var.table) : nullptr;
    if (table == nullptr) return;
    // A table of the database is read by its index, from the from-keys to the to-keys on the index's first
    // fields, in key order.
    const TableDef& def = table->Def();
    const IndexDef* index = var.keyIndex.isEmpty() ? nullptr : def.FindIndex(var.keyIndex);
    std::vector<int> keyFields;
    // Without a known index, without to-keys or with more than five of them, keyFields stays empty
    // and the whole table is read.
    if (index != nullptr && !high.empty() && high.size() <= 5) {
        for (qsizetype i = 0; i < index->fields.size() && keyFields.size() < high.size(); ++i) {
            keyFields.push_back(def.FieldIndex(index->fields.at(i)));
        }
    }
    // A missing from-key leaves that field open below.
    const std::size_t from = std::min(low.size(), keyFields.size());
    for (std::size_t i = 0; i < keyFields.size(); ++i) {
        if (i < from) low[i] = Record::Normalize(def.Field(keyFields[i]), low[i]);
        high[i] = Record::Normalize(def.Field(keyFields[i]), high[i]);
    }
    Query query;
    if (index != nullptr) query.ByIndex(index->name);
    // The query narrows the scan by the first key field alone; inRange then checks the complete
    // key of each record.
    if (!keyFields.empty()) {
        if (from > 0) query.Where(keyFields[0], CompareOp::GreaterOrEqual, low[0]);
        query.Where(keyFields[0], CompareOp::LessOrEqual, high[0]);
    }
    // The first field that differs from the bound decides, and later ones no longer matter. For
    // the bounds (5, 10) and (6, 20) the key (5, 25) is inside, because 5 is already below 6. For
    // (5, 10) and (5, 20) it is beyond.
    auto beyond = [&](const Record& r, const std::vector<Value>& bound, std::size_t count, int outside) {
        for (std::size_t i = 0; i < count; ++i) {
            const Value& v = r.Get(keyFields[i]);
            const int c = Value::CompareAs(v.Kind(), v, bound[i]);
            if (c != 0) return c == outside;
        }
        return false;
    };
    // The record's key against the bounds field by field, as an index orders it.
    auto inRange = [&](const Record& r) {
        return !beyond(r, low, from, -1) && !beyond(r, high, keyFields.size(), 1);
    };
    table->Scan(query, [&](const Record& r) {
        if (inRange(r)) stepIn(FormulaSource::Of(*table, r));
        return true;
    });
}

FValue ReportRun::Shown(const TRptVar& var) const { return ShownValue(var); }

}  // namespace horvik
