#pragma once

#include "core/DateTime.h"
#include "reports/formula/Evaluator.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>

#include <QLocale>

namespace horvik {

class FormulaRegistry;

// Results longer than this raise 6137 instead of exhausting memory.
inline constexpr int kMaxResultLength = 1'000'000;

// A count argument as a whole number: NaN and negatives 0, anything above the limit the limit, so that
// the conversion to an integer is always defined.
[[nodiscard]] inline int ClampedCount(double v, int limit = kMaxResultLength + 1) {
    if (!(v > 0.0)) return 0;
    if (v >= static_cast<double>(limit)) return limit;
    return static_cast<int>(v);
}

// Raises 6137 when a text result would pass the limit.
inline void CheckLength(const Evaluator& e, qsizetype length) {
    if (length > kMaxResultLength) e.Fail(QStringLiteral("String result longer than %1 characters").arg(kMaxResultLength));
}

// A day count as a date of the years 1 to 9999, or 6137.
[[nodiscard]] DateTime CheckedDate(const Evaluator& e, double days);
// A date argument (Integer, Number or DateTime; a String through an unchecked position is read as a date).
[[nodiscard]] DateTime DateArgument(const Evaluator& e, const FValue& v);

// DTOS and TTOS: a date-time in the picture of the second argument when given, else in the default form.
[[nodiscard]] FValue PictureText(const Evaluator& e, int count, const FValue* args,
                                 QString (*defaultForm)(DateTime, const QLocale&));
// STOD and STOT: the text read by the reader, or the code with the text.
[[nodiscard]] FValue ReadText(const Evaluator& e, const FValue& text, int code,
                              std::optional<DateTime> (*reader)(const QString&, const QLocale&));

// The first day of the week that holds d by the Current location's SOW.
[[nodiscard]] DateTime BeginningOfWeek(const Evaluator& e, DateTime d);

void RegisterNumberFunctions(FormulaRegistry& registry);
void RegisterStringFunctions(FormulaRegistry& registry);
void RegisterDateFunctions(FormulaRegistry& registry);
void RegisterTimeFunctions(FormulaRegistry& registry);

}  // namespace horvik
