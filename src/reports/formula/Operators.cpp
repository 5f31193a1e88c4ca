/*
 * Gives the formula operators their meaning for each pairing of value kinds. Each operator
 * function picks a case from the kinds of its operands and returns a new value, or stops the
 * evaluation through Fail, which does not return. The order of the tests carries meaning, since an
 * earlier case takes pairs that a later one would convert or reject. Strings become numbers or
 * dates through NumberOf and DateOf, which take the locale from the Evaluator's environment.
 */
#include "reports/formula/DateText.h"
#include "reports/formula/Evaluator.h"

#include <cmath>

namespace horvik {

namespace {

// Integers wrap instead of overflowing: the arithmetic of fixed-width registers, without undefined
// behaviour.
std::int64_t Wrapped(std::int64_t a, std::int64_t b, int op) {
    const auto x = static_cast<std::uint64_t>(a);
    const auto y = static_cast<std::uint64_t>(b);
    switch (op) {
        case Evaluator::kPlus: return static_cast<std::int64_t>(x + y);
        case Evaluator::kMinus: return static_cast<std::int64_t>(x - y);
        // Multiplication is the only operator left here, as Arithmetic keeps division away from
        // this function.
        default: return static_cast<std::int64_t>(x * y);
    }
}

QString OperandText(const FValue& v) {
    switch (v.kind) {
        case FKind::String: return v.s;
        case FKind::Integer: return QString::number(v.i);
        case FKind::Boolean: return v.b ? QStringLiteral("True") : QStringLiteral("False");
        // A DateTime shows as its day count, and Empty and Null show as 0.
        default: return QString::number(v.Real());
    }
}

[[noreturn]] void NotDefined(const Evaluator& e, const FValue& a, const FValue& b) {
    // Days and Real pass the operand they could not use first, so the message may name the
    // right-hand kind before the left-hand one.
    e.Fail(QStringLiteral("Invalid variant operation: %1 and %2").arg(FKindName(a.kind), FKindName(b.kind)));
}

// The day count of an operand beside a DateTime; numbers are day counts, Strings read as dates.
double Days(const Evaluator& e, const FValue& v, const FValue& other) {
    if (v.kind == FKind::String) return DateOf(e, v);
    if (v.kind == FKind::DateTime || v.IsNumeric()) return v.Real();
    // Empty counts as zero days, so only Null and Boolean fall through to the error.
    if (v.kind == FKind::Empty) return 0.0;
    NotDefined(e, v, other);
}

double Real(const Evaluator& e, const FValue& v, const FValue& other) {
    if (v.kind == FKind::String) return NumberOf(e, v);
    if (v.IsNumeric()) return v.Real();
    if (v.kind == FKind::Empty) return 0.0;
    NotDefined(e, v, other);
}

}  // namespace

double NumberOf(const Evaluator& e, const FValue& v) {
    if (v.kind != FKind::String) return v.Real();
    const QString t = v.s.trimmed();
    bool ok = false;
    // The point form is tried first, so "1.5" is one and a half even where the locale uses a
    // comma; "1,5" fails here and is left to the locale.
    double d = t.toDouble(&ok);
    if (!ok) d = e.Env().Formats().Locale().toDouble(t, &ok);
    if (!ok) e.Fail(QLatin1Char('"') + v.s + QStringLiteral("\" is not a valid floating point value"));
    return d;
}

double DateOf(const Evaluator& e, const FValue& v) {
    if (v.kind != FKind::String) return v.Real();
    const auto d = ReadDateText(v.s, e.Env().Formats().Locale());
    if (!d) e.Fail(QLatin1Char('"') + v.s + QStringLiteral("\" is not a valid date"));
    return d->Days();
}

FValue Arithmetic(const Evaluator& e, int op, const FValue& a, const FValue& b) {
    // Tested before the kinds are checked, so Null + True is Null and not an error.
    if (a.kind == FKind::Null || b.kind == FKind::Null) return FValue::MakeNull();
    // Two Strings join only under plus: "2" + "3" is "23", while "2" * "3" goes on to the numeric
    // case and gives 6.
    if (op == Evaluator::kPlus && a.kind == FKind::String && b.kind == FKind::String) return FValue::String(a.s + b.s);
    if (a.kind == FKind::Boolean || b.kind == FKind::Boolean) NotDefined(e, a, b);
    if (a.kind == FKind::DateTime || b.kind == FKind::DateTime) {
        const double x = Days(e, a, b);
        const double y = Days(e, b, a);
        switch (op) {
            case Evaluator::kPlus: return FValue::Date(DateTime(x).AddDays(DateTime(y).LinearDays()).Days());
            case Evaluator::kMinus:
                // The distance between two dates is a plain Number of days; with only one date
                // among the operands the result is a date again.
                if (a.kind == FKind::DateTime && b.kind == FKind::DateTime) {
                    return FValue::Number(DateTime(x).LinearDays() - DateTime(y).LinearDays());
                }
                return FValue::Date(a.kind == FKind::DateTime ? DateTime(x).AddDays(-y).Days() : x - y);
            case Evaluator::kTimes: return FValue::Number(x * y);
            default: return y == 0.0 ? FValue::Integer(0) : FValue::Number(x / y);
        }
    }
    // Division is kept out so that 7 / 2 gives 3.5 and is not cut to 3. The result takes the wider
    // operand's width, so 16 and 32 bits give 32.
    if (a.kind == FKind::Integer && b.kind == FKind::Integer && op != Evaluator::kDivide) {
        return FValue::Integer(Wrapped(a.i, b.i, op), std::max(a.width, b.width));
    }
    const double x = Real(e, a, b);
    const double y = Real(e, b, a);
    switch (op) {
        case Evaluator::kPlus: return FValue::Number(x + y);
        case Evaluator::kMinus: return FValue::Number(x - y);
        case Evaluator::kTimes: return FValue::Number(x * y);
        // A zero divisor yields Integer 0 instead of an infinity, as in the date case above.
        default: return y == 0.0 ? FValue::Integer(0) : FValue::Number(x / y);
    }
}

FValue Comparison(const Evaluator& e, int op, const FValue& a, const FValue& b) {
    int order = 0;
    const bool aEmpty = a.kind == FKind::Empty || a.kind == FKind::Null;
    const bool bEmpty = b.kind == FKind::Empty || b.kind == FKind::Null;
    if (aEmpty || bEmpty) {
        // Empty and Null equal each other and sort before everything else. So Empty = 0 is False
        // here, although Arithmetic counts Empty as 0.
        order = aEmpty && bEmpty ? 0 : (aEmpty ? -1 : 1);
    } else if (a.kind == FKind::String && b.kind == FKind::String) {
        // Text order applies when both sides are Strings, so "10" > "9" is False; "10" > 9 takes
        // the numeric branch below and is True.
        const int c = a.s.compare(b.s, Qt::CaseSensitive);
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else if (a.kind == FKind::Boolean && b.kind == FKind::Boolean) {
        order = a.b == b.b ? 0 : (a.b ? 1 : -1);
    } else if (a.kind == FKind::Boolean || b.kind == FKind::Boolean) {
        NotDefined(e, a, b);
    } else {
        // One DateTime is enough to make both sides dates: a String beside it is read as a date,
        // and a number as a day count.
        const bool dates = a.kind == FKind::DateTime || b.kind == FKind::DateTime;
        const double x = dates ? DateTime(Days(e, a, b)).LinearDays() : Real(e, a, b);
        const double y = dates ? DateTime(Days(e, b, a)).LinearDays() : Real(e, b, a);
        order = x < y ? -1 : (x > y ? 1 : 0);
    }
    // The branches above reduce each pair to -1, 0 or 1, so the operators need no knowledge of
    // kinds.
    switch (op) {
        case Evaluator::kEqual: return FValue::Boolean(order == 0);
        case Evaluator::kLess: return FValue::Boolean(order < 0);
        case Evaluator::kGreater: return FValue::Boolean(order > 0);
        case Evaluator::kLessEqual: return FValue::Boolean(order <= 0);
        case Evaluator::kGreaterEqual: return FValue::Boolean(order >= 0);
        default: return FValue::Boolean(order != 0);
    }
}

FValue Logic(const Evaluator& e, int op, const FValue& a, const FValue& b) {
    if (a.kind == FKind::Boolean && b.kind == FKind::Boolean) {
        return FValue::Boolean(op == Evaluator::kAnd ? (a.b && b.b) : (a.b || b.b));
    }
    // Integers combine bit by bit: 6 AND 3 is 2, 6 OR 3 is 7.
    if (a.kind == FKind::Integer && b.kind == FKind::Integer) {
        return FValue::Integer(op == Evaluator::kAnd ? (a.i & b.i) : (a.i | b.i), std::max(a.width, b.width));
    }
    // Mixed kinds end here, and so do Empty and Null, which get no lenient treatment as they do in
    // Arithmetic.
    e.Fail(QStringLiteral("Invalid variant operation: %1 %2 %3")
               .arg(OperandText(a), op == Evaluator::kAnd ? QStringLiteral("AND") : QStringLiteral("OR"),
                    OperandText(b)));
}

FValue Negated(const Evaluator& e, const FValue& a) {
    if (a.kind == FKind::Boolean) return FValue::Boolean(!a.b);
    // Flips every bit and keeps the width, so NOT 0 is -1 and NOT 5 is -6.
    if (a.kind == FKind::Integer) return FValue::Integer(~a.i, a.width);
    e.Fail(QStringLiteral("Invalid variant operation: NOT %1").arg(OperandText(a)));
}

}  // namespace horvik
