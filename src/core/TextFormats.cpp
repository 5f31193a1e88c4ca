#include "core/TextFormats.h"

namespace horvik {

QString FileDateText(DateTime value) { return value.Date().toString(QStringLiteral("yyyy.MM.dd")); }

QString FileTimeText(DateTime value) { return value.Time().toString(QStringLiteral("hh.mm.ss")); }

QString FileDateTimeText(DateTime value) { return FileDateText(value) + QLatin1Char(' ') + FileTimeText(value); }

QString DisplayFormats::ShortDate(DateTime value) const {
    return m_locale.toString(value.Date(), QLocale::ShortFormat);
}

QString DisplayFormats::LongTime(DateTime value) const {
    // The long form of some locales carries the time-zone name; the system's long time is h:mm:ss.
    QString format = m_locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t')).remove(QLatin1Char('T'));
    return m_locale.toString(value.Time(), format.trimmed());
}

QString DisplayFormats::DateAndTime(DateTime value) const {
    QString date = ShortDate(value);
    if (value.Time().msecsSinceStartOfDay() == 0) return date;
    return date + QLatin1Char(' ') + LongTime(value);
}

}  // namespace horvik
