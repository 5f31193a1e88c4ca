#pragma once

#include "core/DateTime.h"
#include "core/TextFormats.h"
#include "reports/formula/FormulaValue.h"
#include "reports/formula/ParsedFormula.h"
#include "reports/formula/Registry.h"
#include "store/schema/TimesTables.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace horvik {

class Caches;
class DataModule;
class Evaluator;
class MemTable;
class Record;
class TableDef;
class Tdb;

// The table a formula reads: its name (an in-memory copy goes by the name of the table it copies), its
// fields and its current record (none when it is not positioned).
struct FormulaSource {
    QString name;
    const TableDef* def = nullptr;
    const Record* record = nullptr;
    const Tdb* tdb = nullptr;
    const MemTable* mem = nullptr;

    static FormulaSource Of(const Tdb& table);
    static FormulaSource Of(const Tdb& table, const Record& record);
    static FormulaSource Of(const MemTable& copy);
    static FormulaSource Of(const MemTable& copy, const Record& record);
};

// The table name an in-memory table goes by in formulas: that of the table it copies, or for a work
// table named like a copy ("TimesMem") that name without "Mem".
[[nodiscard]] QString CopiedTableName(const MemTable& copy);

// The outcome of one evaluation. position is the 0-based index where reading stopped (the text's length
// at its end); message is empty on success.
struct FormulaResult {
    int code = 0;
    int position = 0;
    QString message;
    FValue value;
    [[nodiscard]] bool Ok() const { return code == 0; }
};

// The text of an error code, as the last-error store and the report layer show it.
[[nodiscard]] QString FormulaErrorText(int code);

// The table field the most recent field reference of an evaluation resolved to, with its record.
struct LastField {
    const TableDef* def = nullptr;
    int field = -1;
    const Record* record = nullptr;
};

// Answers field references; the data module's resolver is installed at start.
class FieldResolver {
public:
    virtual ~FieldResolver() = default;
    // False when the reference is unknown. May raise through the state.
    virtual bool Resolve(Evaluator& state, const QString& reference, const FormulaSource& table, FValue& result) = 0;
};

// Everything a formula reaches: the registries, the field resolver, the last-error store, the regional
// formats and the settings of the Current location. One per program; evaluations run one at a time
// (a nested one, from an info text, inside another).
class FormulaEnvironment {
public:
    // Groups, calls and nested evaluations deeper than this raise 6140 instead of exhausting the stack.
    static constexpr int kMaxDepth = 256;

    FormulaEnvironment();

    [[nodiscard]] FormulaRegistry& Registry() { return m_registry; }
    [[nodiscard]] const FormulaRegistry& Registry() const { return m_registry; }

    // Reads the formula from its text against the table's current record. Writes nothing, throws
    // nothing; the outermost evaluation leaves its outcome in the last-error store.
    FormulaResult Evaluate(const QString& text, const FormulaSource& table = {});
    // The same for a formula parsed before: outcome, messages and positions as from its text.
    FormulaResult Evaluate(const ParsedFormula& formula, const FormulaSource& table = {});
    // Reads a formula once for evaluating it many times; none when its text does not read (it is then
    // evaluated from the text, which reports the fault). Table-independent: fields resolve when evaluated.
    [[nodiscard]] std::shared_ptr<const ParsedFormula> Parse(const QString& text);
    [[nodiscard]] const FormulaResult& LastError() const { return m_lastError; }
    // An evaluation inside the work of another (the write path's info texts): counted towards the depth
    // limit and leaving the last-error store to the outer work.
    FormulaResult EvaluateNested(const QString& text, const FormulaSource& table);

    void SetResolver(FieldResolver* resolver) { m_resolver = resolver; }
    [[nodiscard]] FieldResolver* Resolver() const { return m_resolver; }

    [[nodiscard]] const DisplayFormats& Formats() const { return m_formats; }
    void SetFormats(DisplayFormats formats) { m_formats = std::move(formats); }

    // The Current location's settings and "now"; fixed values until the data module sets the sources.
    std::function<HoursDisplay()> hoursDisplay;
    std::function<int()> startOfWeek;  // SOW, already brought into 0..6
    std::function<std::uint16_t()> locationNumber;
    std::function<DateTime()> now;
    [[nodiscard]] HoursDisplay Hours() const { return hoursDisplay ? hoursDisplay() : HoursDisplay{}; }
    [[nodiscard]] int StartOfWeek() const { return startOfWeek ? startOfWeek() : 0; }
    [[nodiscard]] std::uint16_t LocationNumber() const { return locationNumber ? locationNumber() : 0; }
    [[nodiscard]] DateTime Now() const;

    // The data module and its copies, for the time-keeping functions; null before it opens.
    DataModule* data = nullptr;
    Caches* copies = nullptr;
    // The late-arrival list ISLATE searches; emptied by each overtime run.
    QString lateList;

    // Depth bookkeeping of the reader.
    [[nodiscard]] int& Depth() { return m_depth; }
    // Whether a nested evaluation ran into the depth limit since the last ask: the evaluation that
    // reached it then stops with 6140 too, instead of reading the message as a text.
    [[nodiscard]] bool TakeDepthExceeded() { return std::exchange(m_depthExceeded, false); }

private:
    FormulaResult Guarded(const QString& text, const std::function<FValue()>& evaluate);

    FormulaRegistry m_registry;
    FieldResolver* m_resolver = nullptr;
    FormulaResult m_lastError;
    DisplayFormats m_formats;
    int m_depth = 0;
    bool m_depthExceeded = false;
};

}  // namespace horvik
