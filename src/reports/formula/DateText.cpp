/*
 * Reads dates and times out of formula text and writes them back as text, taking field order,
 * separators and formats from the given QLocale. The readers cut the text into groups of digits
 * and return none for what does not make a real date or time. The writers share one store per
 * thread, which holds a single locale's formats and the texts already made with them; it is
 * rebuilt when a call brings another locale. FormatPicture walks its picture from left to right,
 * one run of equal letters at a time, and goes through the same writers for its short and long
 * forms.
 */
#include "reports/formula/DateText.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTime>

#include <array>
#include <optional>

namespace horvik {

namespace {

// The order of day, month and year in a short date format: 'd', 'M' and 'y' as they first appear.
QString FieldOrder(const QString& format) {
    QString order;
    for (QChar c : format) {
        const char l = c.toLatin1();
        // Only the first of each letter counts, so "dd.MM.yyyy" gives "dMy" and "M/d/yy" gives
        // "Mdy".
        if ((l == 'd' || l == 'M' || l == 'y') && !order.contains(c)) order += c;
    }
    // A format that lacks one of the three falls back to day, month, year. The result thus has
    // exactly three letters, and ReadDateText can index it without a check.
    return order.size() == 3 ? order : QStringLiteral("dMy");
}

bool IsDateSeparator(QChar c, QChar own) {
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/') ||
           c == own;
}

// The first character of the format that is no letter: its date separator.
QChar OwnSeparator(const QString& format) {
    for (QChar c : format) {
        // Quote marks enclose literal text in a Qt format and are no separators themselves.
        if (!c.isLetter() && c != QLatin1Char('\'')) return c;
    }
    return QLatin1Char('/');
}

// Accepts plain ASCII digits only; toInt alone would also take a sign or blanks around the number.
// The limit on length keeps the value far from overflow.
std::optional<int> Digits(const QString& part, int maxDigits) {
    if (part.isEmpty() || part.size() > maxDigits) return std::nullopt;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    return part.toInt();
}

// The first character of the short time format that is no letter, blank or quote mark: "HH.mm"
// gives ".". A format without one gives ":".
QString TimeSeparatorOf(const QLocale& locale) {
    const QString f = locale.timeFormat(QLocale::ShortFormat);
    for (QChar c : f) {
        if (!c.isLetter() && c != QLatin1Char(' ') && c != QLatin1Char('\'')) return QString(c);
    }
    return QStringLiteral(":");
}

// Fills with zeros up to the width and never cuts: 5 in width 2 gives "05", and 12 in width 1
// stays "12".
QString Padded(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

}  // namespace

std::optional<DateTime> ReadDateText(const QString& text, const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const QString order = FieldOrder(format);
    const QChar own = OwnSeparator(format);
    QStringList parts;
    QString current;
    for (QChar c : text.trimmed()) {
        // Separators in a row count as one because empty parts are dropped, so "1. 2. 2024" still
        // gives three parts. Different separators may be mixed in one date.
        if (IsDateSeparator(c, own)) {
            if (!current.isEmpty()) parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) parts << current;
    if (parts.size() != 3) return std::nullopt;
    int day = 0;
    int month = 0;
    int year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString& p = parts.at(i);
        switch (order.at(i).toLatin1()) {
            case 'd': {
                auto v = Digits(p, 2);
                if (!v) return std::nullopt;
                day = *v;
                break;
            }
            case 'M': {
                auto v = Digits(p, 2);
                if (!v) return std::nullopt;
                month = *v;
                break;
            }
            default: {
                auto v = Digits(p, 4);
                if (!v) return std::nullopt;
                // One or two digits count from 2000, so "24" gives 2024, while "1999" is taken as
                // written.
                year = p.size() <= 2 ? 2000 + *v : *v;
                break;
            }
        }
    }
    // Digits limits only the length of each part; QDate refuses days and months that do not exist,
    // such as 31 February or month 13.
    const QDate d(year, month, day);
    if (!d.isValid() || year < 1) return std::nullopt;
    return DateTime::FromDate(d);
}

std::optional<DateTime> ReadTimeText(const QString& text, const QLocale& locale) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    int halfDay = -1;  // 0 morning, 1 afternoon
    // The locale's own markers are tried before the English ones, and the first match ends the
    // search. A locale may have empty markers; every text ends with an empty string, so those must
    // be passed over.
    const std::array<std::pair<QString, int>, 4> markers{{{locale.amText(), 0},
                                                          {locale.pmText(), 1},
                                                          {QStringLiteral("AM"), 0},
                                                          {QStringLiteral("PM"), 1}}};
    for (const auto& [marker, half] : markers) {
        if (!marker.isEmpty() && t.endsWith(marker, Qt::CaseInsensitive)) {
            t.chop(marker.size());
            t = t.trimmed();
            halfDay = half;
            break;
        }
    }
    const QString separator = TimeSeparatorOf(locale);
    // From here on only ":" has to be split at. A time written with ":" is read too, whatever the
    // locale's own separator is.
    t.replace(separator, QStringLiteral(":"));
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    auto h = Digits(parts.at(0), 2);
    auto m = Digits(parts.at(1), 2);
    auto s = parts.size() == 3 ? Digits(parts.at(2), 2) : std::optional<int>(0);
    if (!h || !m || !s || *m > 59 || *s > 59) return std::nullopt;
    int hour = *h;
    if (halfDay >= 0) {
        // With a marker the hour must be one of a 12-hour clock, so "13:00 PM" and "0:30 AM" give
        // none.
        if (hour < 1 || hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives
        // 12 and 3 PM gives 15.
        hour = hour % 12 + (halfDay == 1 ? 12 : 0);
    }
    if (hour > 23) return std::nullopt;
    return DateTime::FromTime(QTime(hour, *m, *s));
}

namespace {

// The locale's formats, asked once: a report writes thousands of dates and the system locale answers
// each question anew.
struct LocaleForms {
    // The locale that the formats and remembered texts below belong to; FormsOf compares it with
    // the one asked for.
    QLocale locale;
    QString shortDate;
    QString shortTime;
    QString longTime;
    // Texts written before, by day or by millisecond of the day: a report's dates repeat on every line.
    QHash<qint64, QString> dates;
    // Short and long times need separate stores, as the same millisecond of the day has a
    // different text in each.
    QHash<qint64, QString> shortTimes;
    QHash<qint64, QString> longTimes;
};

// The reference points into this thread's store. It must not be kept across a call with another
// locale, which replaces the contents.
LocaleForms& FormsOf(const QLocale& locale) {
    thread_local std::optional<LocaleForms> forms;
    if (!forms || !(forms->locale == locale)) {
        QString longTime = locale.timeFormat(QLocale::LongFormat);
        // The zone name is not part of a time of day.
        longTime.remove(QStringLiteral(" t")).remove(QLatin1Char('t'));
        // A fresh object also drops the remembered texts, which were written in the former
        // locale's formats.
        forms.emplace();
        forms->locale = locale;
        forms->shortDate = locale.dateFormat(QLocale::ShortFormat);
        forms->shortTime = locale.timeFormat(QLocale::ShortFormat);
        forms->longTime = longTime.trimmed();
    }
    return *forms;
}

// Looks the key up and calls make only when it is missing. The key must settle the text
// completely, so each format needs a hash of its own.
template <typename Make>
QString Remembered(QHash<qint64, QString>& texts, qint64 key, Make make) {
    if (const auto it = texts.constFind(key); it != texts.cend()) return *it;
    constexpr qsizetype kMostKept = 4096;
    // A full store is emptied at once instead of tracking which text is oldest. 4096 days are
    // about eleven years of different dates, so a report rarely gets here with dates.
    if (texts.size() >= kMostKept) texts.clear();
    return *texts.insert(key, make());
}

}  // namespace

QString ShortDateText(DateTime value, const QLocale& locale) {
    LocaleForms& forms = FormsOf(locale);
    const QDate date = value.Date();
    return Remembered(forms.dates, date.toJulianDay(), [&] { return locale.toString(date, forms.shortDate); });
}

QString ShortTimeText(DateTime value, const QLocale& locale) {
    LocaleForms& forms = FormsOf(locale);
    const QTime time = value.Time();
    // Invalid times share the key -1, which no real time can have, as milliseconds of the day
    // start at 0.
    return Remembered(forms.shortTimes, time.isValid() ? time.msecsSinceStartOfDay() : -1,
                      [&] { return locale.toString(time, forms.shortTime); });
}

QString LongTimeText(DateTime value, const QLocale& locale) {
    LocaleForms& forms = FormsOf(locale);
    const QTime time = value.Time();
    return Remembered(forms.longTimes, time.isValid() ? time.msecsSinceStartOfDay() : -1,
                      [&] { return locale.toString(time, forms.longTime); });
}

QString FormatPicture(DateTime value, const QString& picture, const QLocale& locale) {
    const QDate date = value.Date();
    const QTime time = value.Time();
    QString out;
    const int n = static_cast<int>(picture.size());
    // Set by an hour field and kept across separators and other fields until the next run of m,
    // which it turns into minutes.
    bool afterHour = false;
    // Length of the run of one letter from i, in either case, so "Dd" counts as two.
    auto run = [&](int i, QChar c) {
        int k = i;
        while (k < n && picture.at(k).toLower() == c) ++k;
        return k - i;
    };
    for (int i = 0; i < n;) {
        const QChar c = picture.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = static_cast<int>(picture.indexOf(c, i + 1));
            // A quote without its partner takes the rest of the picture as literal text.
            const int stop = end < 0 ? n : end;
            out += picture.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // The half-day markers are tested before single letters; otherwise the m in "am/pm" would
        // be written as a month or as minutes.
        if (picture.mid(i, 5).compare(QStringLiteral("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            // The case of the first letter decides for the whole marker, so the "am" or "pm" just
            // added is exchanged for capitals.
            if (c.isUpper()) out = out.left(out.size() - 2) + (time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
            i += 5;
            continue;
        }
        if (picture.mid(i, 3).compare(QStringLiteral("a/p"), Qt::CaseInsensitive) == 0) {
            const QString half = time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            out += c.isUpper() ? half.toUpper() : half;
            i += 3;
            continue;
        }
        if (picture.mid(i, 4).compare(QStringLiteral("ampm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? locale.amText() : locale.pmText();
            i += 4;
            continue;
        }
        const int len = run(i, lower);
        switch (lower.toLatin1()) {
            case 'c':
                out += ShortDateText(value, locale);
                if (!value.TimePart().IsZero()) out += QLatin1Char(' ') + LongTimeText(value, locale);
                i += 1;
                continue;
            case 'd':
                // Longer runs are used up in pieces: seven d give the long date and then the day
                // number, since only six are consumed here.
                if (len >= 6) {
                    out += locale.toString(date, QLocale::LongFormat);
                    i += 6;
                } else if (len == 5) {
                    out += ShortDateText(value, locale);
                    i += 5;
                } else if (len == 4) {
                    out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
                    i += 4;
                } else if (len == 3) {
                    out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
                    i += 3;
                } else {
                    out += Padded(date.day(), len);
                    i += len;
                }
                continue;
            case 'm':
                // In "hh:mm" the m run gives minutes, in "dd.mm" the month. Three or more m are a
                // month name even after an hour.
                if (afterHour && len <= 2) {
                    out += Padded(time.minute(), len);
                } else if (len >= 4) {
                    out += locale.monthName(date.month(), QLocale::LongFormat);
                } else if (len == 3) {
                    out += locale.monthName(date.month(), QLocale::ShortFormat);
                } else {
                    out += Padded(date.month(), len);
                }
                i += std::min(len, 4);
                afterHour = false;
                continue;
            case 'y':
                // For 2005 one or two y give "05", and three or four give "2005".
                out += len <= 2 ? Padded(date.year() % 100, 2) : Padded(date.year(), 4);
                i += len <= 2 ? len : std::min(len, 4);
                continue;
            case 'h': {
                int hour = time.hour();
                // The hour is written before its marker is reached, so the rest of the picture is
                // searched for one to choose between the 12-hour and the 24-hour clock.
                const QString rest = picture.mid(i + len);
                if (rest.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive) ||
                    rest.contains(QStringLiteral("a/p"), Qt::CaseInsensitive) ||
                    rest.contains(QStringLiteral("ampm"), Qt::CaseInsensitive)) {
                    // Hours 0 and 12 both become 12, and 15 becomes 3: five past midnight in "h:nn
                    // am/pm" gives "12:05 am" where the time separator is ":".
                    hour = hour % 12 == 0 ? 12 : hour % 12;
                }
                out += Padded(hour, std::min(len, 2));
                i += std::min(len, 2);
                afterHour = true;
                continue;
            }
            case 'n':
                out += Padded(time.minute(), std::min(len, 2));
                i += std::min(len, 2);
                continue;
            case 's':
                out += Padded(time.second(), std::min(len, 2));
                i += std::min(len, 2);
                continue;
            case 'z':
                // 7 milliseconds give "007" for zzz, but "7" for z or zz.
                out += len >= 3 ? Padded(time.msec(), 3) : QString::number(time.msec());
                i += len >= 3 ? 3 : len;
                continue;
            case 't':
                out += len >= 2 ? LongTimeText(value, locale) : ShortTimeText(value, locale);
                i += std::min(len, 2);
                continue;
            case '/': {
                const QString& f = FormsOf(locale).shortDate;
                QChar sep = QLatin1Char('/');
                for (QChar fc : f) {
                    if (!fc.isLetter()) {
                        sep = fc;
                        break;
                    }
                }
                out += sep;
                i += 1;
                continue;
            }
            case ':':
                out += TimeSeparatorOf(locale);
                i += 1;
                continue;
            default:
                // The character itself is added, not its lower-case form, so literal letters keep
                // their case.
                out += c;
                i += 1;
                continue;
        }
    }
    return out;
}

}  // namespace horvik
