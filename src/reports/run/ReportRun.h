#pragma once

#include "reports/formula/FormulaEnvironment.h"
#include "reports/pages/PageStream.h"
#include "reports/script/Report.h"
#include "timeclock/TimeArithmetic.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace horvik {

struct ReportServices;

// What the request dialog settled for one run besides the shared request state.
struct RunRequest {
    bool paySummary = false;  // the pay-summary panel was shown and ticked
    QString paySummaryBand;   // the footer that keeps the pay summary flag
    bool breaksIncluded = true;
    bool allEmployees = true;
    QString department;  // a link, empty for all
    bool salesAsked = false;
    double sales = 0.0;
};

// A pay summary entry: hours type name, pay rate and the time (seconds, or decimal hours).
struct THoursSum {
    QString name;
    double rate = 0.0;
    double time = 0.0;
};

// How a run ended: 0 with output, 6155 when no record was selected, 6152 when a chained report's request
// dialog was cancelled (no message).
struct RunOutcome {
    int code = 0;
    QString message;
};

// Runs a definition that its script has built: prepares and sorts the records, walks them with group
// breaks, accumulators and the pay summary, and writes page records or export lines.
class ReportRun {
public:
    ReportRun(TReport& report, ReportServices& services, RunRequest request);
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    // In data grid mode the run stops once the records are selected and sorted: Rows() holds them.
    [[nodiscard]] RunOutcome Run();

    // The selected records in their order, owned by the report's data table (valid while the report is).
    [[nodiscard]] const std::vector<const Record*>& Rows() const { return m_rows; }

    [[nodiscard]] const PageWriter& Pages() const { return m_pages; }
    // The export text's lines (export runs).
    [[nodiscard]] const QStringList& ExportLines() const { return m_export; }

    // The export text: CRLF line ends.
    [[nodiscard]] QByteArray ExportText() const;

private:
    struct Position {
        double x = 0;
        double y = 0;
    };

    void Prepare();
    void PrepareTimes();
    void SortRows();
    [[nodiscard]] bool Passes(const Record& record);
    void RecordStep();
    void EndOfData();
    // Reads and prepares the chained report in place of this one; false when there is none to run.
    [[nodiscard]] bool Chain();
    void Status();
    void NewPage(int level);
    void PrintBand(TRptList* band);
    void PrintField(const TRptList& band, const TRptFld& field, Position start);
    void PrintPaySummary(TRptList& band);
    // A memo's text word-wrapped to a width in inches.
    [[nodiscard]] QStringList Wrapped(const QString& text, const ReportFont& font, double width) const;
    [[nodiscard]] bool OnLog() const;
    void ExportLine(const TRptList& band);

    void ResetAccumulators(int level);
    void Reset(TRptVar& var);
    void Step(TRptVar& var);
    // A D accumulator: every record of its table's key range, evaluated against the current record.
    void StepOtherTable(TRptVar& var);
    void Accumulate(TRptVar& var, const FValue& value, double weight);
    [[nodiscard]] FValue Shown(const TRptVar& var) const;

    [[nodiscard]] FValue Evaluate(const QString& formula);
    [[nodiscard]] FValue Evaluate(const QString& formula, const FormulaSource& source);
    struct Compiled;
    [[nodiscard]] Compiled& CompiledOf(const QString& formula);
    [[nodiscard]] FValue Evaluate(const QString& formula, const Compiled& c, const FormulaSource& source);
    [[nodiscard]] bool IsTrue(const QString& formula);
    [[nodiscard]] QString FieldText(const TRptFld& field, const FValue& value) const;
    [[nodiscard]] QString ExportValue(const TRptFld& field, const FValue& value) const;
    [[nodiscard]] const ReportFont& FontOf(const TRptList& band, const TRptFld& field) const;
    [[nodiscard]] double LineHeight(const ReportFont& font) const;
    [[nodiscard]] bool Takes(const TRptGroup* group) const;
    [[nodiscard]] FValue GroupValue(const TRptGroup& group);

    TReport& m_r;
    ReportServices& m_s;
    RunRequest m_q;
    QLocale m_fixed;
    HoursTextForm m_hoursText;
    // The data table's formula source, moved to each record in turn.
    FormulaSource m_source;
    PageWriter m_pages;
    QStringList m_export;
    bool m_exportHeading = false;
    std::unique_ptr<class MemTable> m_scratch;
    std::vector<const Record*> m_rows;
    // The group values of each row, from the sort when its keys are the group formulas (outermost
    // first); empty when the groups are evaluated as the walk reaches them.
    std::vector<std::vector<FValue>> m_groupKeys;
    bool m_keysAreGroups = false;
    std::size_t m_row = 0;
    const Record* m_record = nullptr;
    int m_counter = 0;
    double m_prevCount = 0;
    Position m_pos;
    double m_bottom = 0;
    std::optional<Position> m_jump;
    std::map<const TRptList*, Position> m_bandStart;
    bool m_suppress = false;
    bool m_inNewPage = false;
    bool m_finished = false;
    RunOutcome m_outcome;
    std::map<const TRptList*, std::vector<THoursSum>> m_paySums;
    // A report's formula as read once (none for a text that does not read). A formula of fields,
    // literals and operators alone gives one value per record: it keeps that value for the record it
    // was taken on, as fields, accumulators and the pay summary read the same formulas again.
    struct Kept {
        const Record* record = nullptr;
        FValue value;
    };
    struct Compiled {
        std::shared_ptr<const ParsedFormula> parsed;
        // Shared by the formulas that are the same field of the data table written in other letter case.
        std::shared_ptr<Kept> kept;
    };
    QHash<QString, Compiled> m_parsed;
    QHash<QString, std::shared_ptr<Kept>> m_keptFields;
};

}  // namespace horvik
