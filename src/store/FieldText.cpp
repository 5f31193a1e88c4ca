/*
 * Converts stored values to plain text and typed text back to stored values, choosing the form by
 * the kind of the field. Both directions share the same date and time formats and the enumeration
 * lists of the table's database, so most texts written by one are read by the other. Text that
 * does not fit the field ends in Refuse, which throws.
 */
#include "store/FieldText.h"

#include "core/HorvikError.h"
#include "core/Link.h"
#include "store/Database.h"

#include <QDateTime>

#include <cmath>

namespace horvik {

namespace {

const QString kDate = QStringLiteral("yyyy-MM-dd");
const QString kTime = QStringLiteral("HH:mm:ss");

// Never returns, which is why the cases of ParseFieldText may end in this call without a return of
// their own.
[[noreturn]] void Refuse(const Tdb& table, int field, const QString& text) {
    throw HorvikError(QStringLiteral("Invalid value \"") + text + QStringLiteral("\" for field \"") +
                      table.Def().Field(field).name + QStringLiteral("\""));
}

}  // namespace

QString FieldPlainText(const Tdb& table, int field, const Value& value) {
    const FieldDef& f = table.Def().Field(field);
    switch (f.kind) {
        case FieldKind::Link:
        case FieldKind::Text:
        case FieldKind::Memo: return value.ToString();
        case FieldKind::Word:
        case FieldKind::Integer: return QString::number(value.ToInteger());
        // The list is found by the field's name, not by its enumItems; a value outside the list
        // gives an empty text.
        case FieldKind::Enum: return table.Db().Enums().Display(f.name, value.ToInteger());
        case FieldKind::Boolean: return value.ToBool() ? QStringLiteral("Yes") : QStringLiteral("No");
        // Rounds to the decimals of the field: 3.14159 with 2 decimals gives "3.14".
        case FieldKind::Float: return QString::number(value.ToNumber(), 'f', f.decimals);
        case FieldKind::Money: return value.ToMoney().ToString(2);
        case FieldKind::Date: return value.ToDateTime().Date().toString(kDate);
        case FieldKind::Time: return value.ToDateTime().Time().toString(kTime);
        case FieldKind::DateTime: {
            DateTime d = value.ToDateTime();
            if (d.IsZero()) return QString();
            return d.Date().toString(kDate) + QLatin1Char(' ') + d.Time().toString(kTime);
        }
        case FieldKind::Blob: return QString::number(value.ToBytes().size());
    }
    return value.ToString();
}

Value ParseFieldText(const Tdb& table, int field, const QString& text) {
    const FieldDef& f = table.Def().Field(field);
    const QString t = text.trimmed();
    // Starts as true because empty text skips the conversions that would set it.
    bool ok = true;
    switch (f.kind) {
        case FieldKind::Link: return Value(Link::FromEntry(t));
        case FieldKind::Text:
            // The untrimmed text is measured, so spaces at the ends count towards the size; a size
            // of 0 sets no limit.
            if (f.size > 0 && text.size() > f.size) Refuse(table, field, text);
            return Value(f.IsLinkField() ? Link::FromEntry(text) : text);
        case FieldKind::Memo: return Value(text);
        case FieldKind::Word: {
            // Read in 64 bits so that a number too large for the field reaches the range check:
            // "70000" and "-1" are refused, and empty text gives 0.
            qint64 v = t.isEmpty() ? 0 : t.toLongLong(&ok);
            if (!ok || v < 0 || v > 65535) Refuse(table, field, text);
            return Value(static_cast<std::int64_t>(v));
        }
        case FieldKind::Integer: {
            qint64 v = t.isEmpty() ? 0 : t.toLongLong(&ok);
            if (!ok || v < INT32_MIN || v > INT32_MAX) Refuse(table, field, text);
            return Value(static_cast<std::int64_t>(v));
        }
        case FieldKind::Enum: {
            // Item texts go before positions. With the items Open and Closed, "closed" and "1"
            // both give 1 and "2" is refused; an item that is itself called "1" would win over
            // position 1. Empty text is refused unless the list has an empty item.
            int pos = table.Db().Enums().Match(f.name, t);
            if (pos < 0) {
                int n = t.toInt(&ok);
                const QStringList* items = table.Db().Enums().Find(f.name);
                if (!ok || items == nullptr || n < 0 || n >= items->size()) Refuse(table, field, text);
                pos = n;
            }
            return Value(pos);
        }
        case FieldKind::Boolean: {
            // Empty text reads as false; a word outside the two lists is refused, not taken as
            // false.
            const QString l = t.toLower();
            if (l == QStringLiteral("yes") || l == QStringLiteral("true") || l == QStringLiteral("1")) return Value(true);
            if (l == QStringLiteral("no") || l == QStringLiteral("false") || l == QStringLiteral("0") || l.isEmpty()) {
                return Value(false);
            }
            Refuse(table, field, text);
        }
        case FieldKind::Float: {
            double v = t.isEmpty() ? 0.0 : t.toDouble(&ok);
            if (!ok || !std::isfinite(v)) Refuse(table, field, text);
            return Value(v);
        }
        case FieldKind::Money: {
            Money m = Money::Parse(t, &ok);
            if (!ok) Refuse(table, field, text);
            return Value(m);
        }
        case FieldKind::Date: {
            if (t.isEmpty()) return Value(DateTime());
            QDate d = QDate::fromString(t, kDate);
            if (!d.isValid()) Refuse(table, field, text);
            return Value(DateTime::FromDate(d));
        }
        case FieldKind::Time: {
            if (t.isEmpty()) return Value(DateTime());
            QTime tm = QTime::fromString(t, kTime);
            // Seconds may be left out: "14:30" fails the first format and is read by this one.
            if (!tm.isValid()) tm = QTime::fromString(t, QStringLiteral("HH:mm"));
            if (!tm.isValid()) Refuse(table, field, text);
            return Value(DateTime::FromTime(tm));
        }
        case FieldKind::DateTime: {
            if (t.isEmpty()) return Value(DateTime());
            // Tries the longest form first, then without seconds, then the date alone, so
            // "2024-03-05 14:30" is read by the second attempt and "2024-03-05" by the third.
            QDateTime dt = QDateTime::fromString(t, kDate + QLatin1Char(' ') + kTime);
            if (!dt.isValid()) dt = QDateTime::fromString(t, kDate + QStringLiteral(" HH:mm"));
            if (!dt.isValid()) {
                QDate d = QDate::fromString(t, kDate);
                if (!d.isValid()) Refuse(table, field, text);
                return Value(DateTime::FromDate(d));
            }
            return Value(DateTime::FromParts(dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                                             dt.time().minute(), dt.time().second()));
        }
        // The plain form of a blob is only its byte count, from which no content can be read back.
        case FieldKind::Blob: Refuse(table, field, text);
    }
    Refuse(table, field, text);
}

}  // namespace horvik
