#pragma once

#include "reports/formula/FormulaValue.h"
#include "reports/formula/ParsedFormula.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace horvik {

class DisplayFormats;

// The kind of a list column: what its cells hold, how they are written and aligned.
enum class RVKind : std::uint8_t { Boolean, DateTime, Real, Integer, String };
enum class RVAlign : std::uint8_t { Left, Right, Center };

inline constexpr const char* kRealColumnFormat = "#,##0.00;(#,##0.00)";
inline constexpr const char* kExprErrorPrefix = "Expr error: ";
inline constexpr const char* kKeyColumnCaption = "Key";

// B Boolean, D DateTime, F real, I integer, S string; none for another letter.
[[nodiscard]] std::optional<RVKind> KindOfLetter(QChar letter);
// The column kind of a formula's value; Empty, Null and String give string columns.
[[nodiscard]] RVKind KindOfValue(FKind kind);

// One column of a list view. A formula of one character is a kind letter: the column is filled by the
// view's build-line event instead.
struct RVColumn {
    QString caption;  // also the column's name in the stored order
    QString formula;
    RVKind kind = RVKind::String;
    int widthChars = 10;
    int width = 0;  // pixels
    QString format;
    bool sortable = true;
    bool shown = true;
    bool grouped = false;
    std::shared_ptr<const ParsedFormula> parsed;

    [[nodiscard]] bool HasFormula() const { return formula.size() > 1; }
    [[nodiscard]] const QString& Hint() const { return formula; }
    [[nodiscard]] RVAlign Align() const;
};

// A value converted to the column's kind where the two are numbers: a real column holds reals, an
// integer column whole numbers (rounded half away from zero). Other values stay as they are.
[[nodiscard]] FValue AsColumnKind(FValue value, RVKind kind);

// A number written by a picture of sections "positive;negative;zero" made of 0 (digit), # (digit when
// needed), "," (thousands), "." (decimal point) and literal text; the locale gives the separators. A
// negative value with a negative section is written by it without a minus sign.
[[nodiscard]] QString FormatNumber(double value, const QString& picture, const QLocale& locale);

// How a cell is written: on the screen (regional dates; a Boolean is drawn as a check box, so its text
// is empty) or as plain text for files (YYYY-MM-DD hh:mm:ss, Yes/No); on the screen a DateTime column with
// a format is written by that picture of the report language. A DateTime of 0 is empty either way, and a String (the
// text of a failed formula among them) is written as it is in any column.
enum class CellStyle : std::uint8_t { Screen, Plain };
[[nodiscard]] QString CellText(const RVColumn& column, const FValue& value, const DisplayFormats& formats,
                               CellStyle style);

// The order of two cells of one column: empty values first, numbers and date-times by value, false
// before true, texts without regard to case (then with it); values of different kinds by kind.
[[nodiscard]] int CompareCells(const FValue& a, const FValue& b);

}  // namespace horvik
