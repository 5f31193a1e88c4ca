/*
 * Implements the text functions of formulas: case, padding, cutting, searching, and conversion
 * between text and numbers. Handlers take text and counts from their arguments and build a new
 * String or number in the result slot. Numeric counts pass through ClampedCount before use, and
 * results that can outgrow their input are measured by CheckLength. The registration at the end
 * gives the argument counts on which the handlers' indexing relies.
 */
#include "reports/formula/Registry.h"
#include "reports/functions/FunctionSupport.h"

#include <cmath>

namespace horvik {

namespace {

// Only a-z and A-Z change case.
QString AsciiCase(QString s, bool upper) {
    // The string was passed by value, so the caller's argument is left as it was. Letters such as
    // é are outside both ranges and stay unchanged.
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (upper && u >= 'a' && u <= 'z') c = QChar(static_cast<char16_t>(u - 32));
        if (!upper && u >= 'A' && u <= 'Z') c = QChar(static_cast<char16_t>(u + 32));
    }
    return s;
}

void Upper(Evaluator&, int, const FValue* a, FValue& r) { r = FValue::String(AsciiCase(a[0].s, true)); }
void Lower(Evaluator&, int, const FValue* a, FValue& r) { r = FValue::String(AsciiCase(a[0].s, false)); }

// Fills up to a width in front of the text or behind it: PADL("7", 3, "0") gives "007" and PADR
// gives "700". A text already that long is returned whole, not cut.
template <bool kLeft>
void Pad(Evaluator& e, int count, const FValue* a, FValue& r) {
    const int width = ClampedCount(a[1].Real());
    const QString& s = a[0].s;
    if (s.size() >= width) {
        r = a[0];
        return;
    }
    // ClampedCount stops one above the limit, so an excessive width still exceeds it and is raised
    // here, before the padding is allocated.
    CheckLength(e, width);
    // Only the first character of the third argument counts; a missing or empty one means a space.
    const QChar fill = count > 2 && !a[2].s.isEmpty() ? a[2].s.at(0) : QLatin1Char(' ');
    const QString padding(width - s.size(), fill);
    r = FValue::String(kLeft ? padding + s : s + padding);
}

// The decimals come from the third argument when it is given. Otherwise an Integer of width up to
// 32 gets none and other values get two: Integer 5 gives "5" and Number 5 gives "5.00".
void Str(Evaluator& e, int count, const FValue* a, FValue& r) {
    int decimals = 2;
    if (count > 2) {
        decimals = ClampedCount(a[2].Real());
    } else if (a[0].kind == FKind::Integer && a[0].width <= 32) {
        decimals = 0;
    }
    // Checked before formatting, so an oversized request fails without building the text; the
    // finished length is checked again below.
    CheckLength(e, decimals);
    // A double has no more than 17 significant digits: further decimals are zeros.
    constexpr int kExactDecimals = 340;
    // An Integer without decimals is written from its integer field, because a double cannot hold
    // every 64-bit value exactly.
    QString text = a[0].kind == FKind::Integer && decimals == 0
                       ? QString::number(a[0].i)
                       : QString::number(a[0].Real(), 'f', std::min(decimals, kExactDecimals));
    // With 400 decimals asked for, 340 come from the conversion and 60 zeros are added.
    if (decimals > kExactDecimals) text += QString(decimals - kExactDecimals, QLatin1Char('0'));
    CheckLength(e, text.size());
    const QString point = e.Env().Formats().Locale().decimalPoint();
    // QString::number writes a period in any locale, so the regional decimal sign is put in
    // afterwards.
    if (point != QStringLiteral(".")) text.replace(QLatin1Char('.'), point);
    r = FValue::String(text);
}

void Val(Evaluator& e, int, const FValue* a, FValue& r) {
    const QString t = a[0].s.trimmed();
    // Blank text counts as 0 and is not an error, unlike text that cannot be read as a number.
    if (t.isEmpty()) {
        r = FValue::Number(0.0);
        return;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    // "nan" and "inf" are no numbers written in a text.
    if (!ok || !std::isfinite(d)) e.Raise(6130, a[0].s);
    r = FValue::Number(d);
}

// The clamp matters for negative counts: QString::left would return the whole text for them, while
// 0 gives an empty one. Right depends on it in the same way.
void Left(Evaluator&, int, const FValue* a, FValue& r) { r = FValue::String(a[0].s.left(ClampedCount(a[1].Real()))); }
void Right(Evaluator&, int, const FValue* a, FValue& r) {
    r = FValue::String(a[0].s.right(ClampedCount(a[1].Real())));
}
// Counts UTF-16 units, so a character outside the basic plane counts as two.
void Len(Evaluator&, int, const FValue* a, FValue& r) { r = FValue::Integer(a[0].s.size()); }
void Pos(Evaluator&, int, const FValue* a, FValue& r) {
    // The first argument is sought in the second. indexOf starts at 0 and gives -1 when nothing is
    // found, so adding 1 makes positions start at 1 and leaves 0 for no match: "b" in "ABC" gives
    // 2.
    r = FValue::Integer(a[1].s.indexOf(a[0].s, 0, Qt::CaseInsensitive) + 1);
}

// Empty or malformed hexadecimal text counts as 0 instead of raising an error.
quint64 HexOrZero(const QString& part) {
    bool ok = false;
    const quint64 v = part.toULongLong(&ok, 16);
    return ok ? v : 0;
}

void LinkStr(Evaluator&, int, const FValue* a, FValue& r) {
    const QString& s = a[0].s;
    // Text with a hyphen is taken to be in the written form already, so applying the function
    // twice changes nothing more.
    if (s.contains(QLatin1Char('-'))) {
        r = a[0];
        return;
    }
    // Four hexadecimal digits and the next eight become two decimal numbers: "000A0000001F" gives
    // "10-31". Characters after the twelfth are ignored, and a short "1F" gives "31-0".
    r = FValue::String(QString::number(HexOrZero(s.left(4))) + QLatin1Char('-') + QString::number(HexOrZero(s.mid(4, 8))));
}

}  // namespace

// Optional arguments still need a letter in the signature: "SSNS" covers the fill text of PADL and
// PADR, which may be left out because the minimum count is 2.
void RegisterStringFunctions(FormulaRegistry& r) {
    r.RegisterFunction(QStringLiteral("String uppercase"), QStringLiteral("UPPER"), 1, 1, Upper, QStringLiteral("SS"), 0, 0);
    r.RegisterFunction(QStringLiteral("String lowercase"), QStringLiteral("LOWER"), 1, 1, Lower, QStringLiteral("SS"), 0, 0);
    r.RegisterFunction(QStringLiteral("Pad string on right"), QStringLiteral("PADR"), 2, 3, Pad<false>,
                       QStringLiteral("SSNS"), 0, 0);
    r.RegisterFunction(QStringLiteral("Pad string on left"), QStringLiteral("PADL"), 2, 3, Pad<true>,
                       QStringLiteral("SSNS"), 0, 0);
    r.RegisterFunction(QStringLiteral("Convert number to string"), QStringLiteral("STR"), 1, 3, Str,
                       QStringLiteral("SNNN"), 0, 0);
    r.RegisterFunction(QStringLiteral("Convert string to number"), QStringLiteral("VAL"), 1, 1, Val,
                       QStringLiteral("NS"), 0, 0);
    r.RegisterFunction(QStringLiteral("Left portion of string"), QStringLiteral("LEFT"), 2, 2, Left,
                       QStringLiteral("SSN"), 0, 0);
    r.RegisterFunction(QStringLiteral("Right portion of string"), QStringLiteral("RIGHT"), 2, 2, Right,
                       QStringLiteral("SSN"), 0, 0);
    r.RegisterFunction(QStringLiteral("Length of string"), QStringLiteral("LEN"), 1, 1, Len, QStringLiteral("NS"), 3, 0);
    r.RegisterFunction(QStringLiteral("String position number"), QStringLiteral("POS"), 2, 2, Pos,
                       QStringLiteral("NSS"), 3, 0);
    r.RegisterFunction(QStringLiteral("Link to string"), QStringLiteral("LINKSTR"), 1, 1, LinkStr, QStringLiteral("SS"),
                       15, 0);
}

}  // namespace horvik
