#pragma once

#include "reports/formula/FormulaValue.h"
#include "store/Record.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace horvik {

class MemTable;
class TableDef;
class Tdb;

// A report font: name, size in points, style bits (1 bold, 2 italic, 4 underline) and a colour number
// (blue in the third byte, red in the low one, as the page records keep it).
struct ReportFont {
    static constexpr std::uint8_t kBold = 1;
    static constexpr std::uint8_t kItalic = 2;
    static constexpr std::uint8_t kUnderline = 4;

    QString name = QStringLiteral("Arial");
    int size = 10;
    std::uint8_t style = 0;
    std::int32_t color = 0;

    friend bool operator==(const ReportFont& a, const ReportFont& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) == 0 && a.size == b.size && a.style == b.style &&
               a.color == b.color;
    }
};

// Character width and line height of a font in inches, from the one device a run measures on.
class ReportMetrics {
public:
    virtual ~ReportMetrics() = default;
    // The width of "Test Print String 12345678" divided by 26, times 1.2.
    [[nodiscard]] virtual double CharWidth(const ReportFont& font) const = 0;
    [[nodiscard]] virtual double LineHeight(const ReportFont& font) const = 0;
    [[nodiscard]] virtual double TextWidth(const ReportFont& font, const QString& text) const = 0;
};

enum class Aggregate : std::uint8_t { None, Sum, Avg, Cnt, Min, Max };
enum class OutputMode : std::uint8_t { Preview, Print, DataGrid, Export, ExportPreview };
enum class Justify : std::uint8_t { Left, Right, Centre };

struct TRptList;

// An accumulator and its run state.
struct TRptVar {
    QString formula;
    QString table;  // D: the table it reads, upper-cased; empty for the data table
    Aggregate aggregate = Aggregate::None;
    QString weight;  // AVG's weight formula
    QString initial;
    QString keyIndex;
    QStringList keyFrom;
    QStringList keyTo;
    QString condition;
    int decimals = -1;  // -1: not rounded
    int resetLevel = 0;
    QString name;
    TRptVar* source = nullptr;

    // Run state.
    FValue value = FValue::Number(0);
    double sum = 0.0;  // kept in four-decimal steps
    double count = 0.0;
    FValue smallest = FValue::Number(0);
    FValue largest = FValue::Number(0);
    bool first = true;
};

// The value an accumulator shows: the sum, average, count, smallest or largest, or its last value.
[[nodiscard]] FValue ShownValue(const TRptVar& var);

// A field of a band.
struct TRptFld {
    QString formula;
    QString condition;  // printed only when True; empty: always
    double x = 0.3;
    double y = 0.0;
    int widthChars = 20;
    double width = 0.0;
    int decimals = 0;
    QString picture;
    std::optional<ReportFont> font;
    Justify justify = Justify::Left;
    bool ruleAbove = false;
    bool ruleBelow = false;
    bool box = false;
    bool heading = false;
    bool blockStart = false;
    int blockEnd = 0;  // DE n; 0 none
    TRptVar* accumulator = nullptr;
    bool memo = false;  // shows a memo field: printed after the others, word-wrapped
    bool numeric = false;
    FKind kind = FKind::Empty;  // the value kind at definition time
    int lineBreaks = 0;          // semicolons: the next field starts this many lines lower
};

struct TRptGroup;

// A band: its fields and accumulators in script order and its layout.
struct TRptList {
    QString name;  // upper-case
    std::vector<std::unique_ptr<TRptFld>> fields;
    std::vector<std::unique_ptr<TRptVar>> vars;
    ReportFont font;
    bool hidden = false;
    QString condition;
    int lines = 0;  // L: fixed height in lines
    QString jumpTarget;
    QString jumpCondition;
    bool endJump = false;
    bool paySum = false;
    TRptGroup* group = nullptr;
    bool hasTotalsLabel = false;
    double labelRight = 0.0;  // where the totals label ends
    double height = 0.0;
    double right = 0.0;
    double cursorX = 0.3;  // where the next field goes
    double cursorY = 0.0;
    double cursorLineEnd = 0.0;
    int pendingBreaks = 0;
    bool anyField = false;
    double lastHeadingY = -1.0;
};

struct TRptGroup {
    QString name;
    QString formula;
    int number = 0;
    FValue value;
    bool newPage = false;  // EA
    bool allEmpsOnly = false;
    QString labelFormula;
    int valueWidth = 40;
    TRptList* header = nullptr;
    TRptList* footer = nullptr;
};

// The request dialog panels a script asks for.
enum class AskPanel : std::uint8_t { CurEmp, DateRange, Location, IncludeLunch, Inactive, Job, LateGrace, Sales };

// A report definition as its script describes it.
struct TReport {
    TReport();
    ~TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    QString name;
    QString script;
    OutputMode mode = OutputMode::Preview;
    bool exportAscii = false;

    // DATA: the table name as the script's look-up found it, and what it is.
    enum class DataKind : std::uint8_t { None, TimesMem, Copy, Table };
    DataKind dataKind = DataKind::None;
    QString dataName;  // "TimesMem", the copy's name, or the table's name
    const TableDef* dataDef = nullptr;
    MemTable* copy = nullptr;
    Tdb* tdb = nullptr;
    std::unique_ptr<MemTable> work;  // the time work table, filled when the run starts

    QString keyIndex;
    QStringList keyFrom;
    QStringList keyTo;
    QString when;
    QStringList sortKeys;
    QString sortCondition;
    QString countFirst;
    QString countLast;
    QString countName;
    double countValue = 0.0;
    int pageNr = 1;  // PageNr
    QString chainTo;

    std::map<QString, std::unique_ptr<TRptList>> bands;  // by upper-case name
    std::vector<std::unique_ptr<TRptGroup>> groups;
    TRptList* current = nullptr;
    TRptList* headingBand = nullptr;
    double pageWidth = 8.0;
    double pageHeight = 10.0;
    bool title = false;
    std::vector<AskPanel> asks;
    bool askPassword = false;          // ASK CUREMP for a user restricted to his own time, or nobody
    bool allEmployeesChoice = true;    // "All Employees" is offered
    bool payPanel = false;             // a PAYSUM band or group the user may see
    QString printedAt;                 // TITLE's time of reading, in the general date-time format

    [[nodiscard]] TRptList* Band(const QString& name) const;
    [[nodiscard]] bool Asks(AskPanel panel) const;
    [[nodiscard]] bool OnTimes() const { return dataKind == DataKind::TimesMem; }
    // Empties the definition for the next script of a chain.
    void Clear();
};

}  // namespace horvik
