#include "interchange/TextDates.h"

#include <QRegularExpression>
#include <QStringList>

namespace horvik {

namespace {

// The year a two-digit year stands for: the one nearest today, at most 50 years away.
int WindowedYear(int twoDigits, QDate today) {
    const int current = today.isValid() ? today.year() : QDate::currentDate().year();
    int year = current - current % 100 + twoDigits;
    if (year > current + 50) year -= 100;
    if (year <= current - 50) year += 100;
    return year;
}

}  // namespace

std::optional<QDate> ReadShortDate(const QLocale& locale, const QString& shortFormat, const QString& text,
                                   QDate today) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QString order;
    for (QChar c : shortFormat) {
        if ((c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) && !order.contains(c)) {
            order += c;
        }
    }
    static const QRegularExpression named(QStringLiteral("MMM|ddd"));
    if (order.size() != 3 || shortFormat.contains(named)) {
        const QDate d = locale.toDate(t, shortFormat);
        if (!d.isValid()) return std::nullopt;
        return d;
    }
    static const QRegularExpression separators(QStringLiteral("[^0-9]+"));
    static const QRegularExpression leadingDigit(QStringLiteral("^[0-9]"));
    if (!t.contains(leadingDigit) || !t.back().isDigit()) return std::nullopt;
    const QStringList parts = t.split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 3) return std::nullopt;
    int day = 0;
    int month = 0;
    int year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString& p = parts[i];
        const int n = p.toInt();
        switch (order[i].toLatin1()) {
            case 'd':
                if (p.size() > 2) return std::nullopt;
                day = n;
                break;
            case 'M':
                if (p.size() > 2) return std::nullopt;
                month = n;
                break;
            default:
                if (p.size() == 2) {
                    year = WindowedYear(n, today);
                } else if (p.size() == 4) {
                    year = n;
                } else {
                    return std::nullopt;
                }
                break;
        }
    }
    const QDate d(year, month, day);
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<QTime> ReadClockTime(const QLocale& locale, const QString& text) {
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*(.*)$"));
    const QRegularExpressionMatch m = clock.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString half = m.captured(4).trimmed();
    if (!half.isEmpty()) {
        const auto is = [&half](const QString& name) {
            return !name.isEmpty() && half.compare(name, Qt::CaseInsensitive) == 0;
        };
        const bool am = is(locale.amText()) || is(QStringLiteral("AM"));
        const bool pm = is(locale.pmText()) || is(QStringLiteral("PM"));
        if (!am && !pm) return std::nullopt;
        if (hour < 1 || hour > 12) return std::nullopt;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    if (!time.isValid()) return std::nullopt;
    return time;
}

std::optional<QDateTime> ReadShortDateTime(const QLocale& locale, const QString& shortFormat, const QString& text,
                                           QDate today) {
    const QString t = text.trimmed();
    static const QRegularExpression timeStart(QStringLiteral("\\s+(?=\\d{1,2}:\\d)"));
    const QRegularExpressionMatch m = timeStart.match(t);
    const QString datePart = m.hasMatch() ? t.left(m.capturedStart()) : t;
    const std::optional<QDate> date = ReadShortDate(locale, shortFormat, datePart, today);
    if (!date) return std::nullopt;
    if (!m.hasMatch()) return QDateTime(*date, QTime(0, 0));
    const std::optional<QTime> time = ReadClockTime(locale, t.mid(m.capturedEnd()));
    if (!time) return std::nullopt;
    return QDateTime(*date, *time);
}

}  // namespace horvik
