#include "core/TextFormats.h"

namespace horvik {

namespace {

// The long time form without its time-zone name ("t" outside quotes), as the workstation's long time
// shows hours, minutes, seconds and the day half only.
QString WithoutZoneName(const QString& format) {
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        out += c;
    }
    return out.simplified();
}

// Newer regional data separates the day half with narrow or non-breaking blanks; texts that go into
// records and files keep to the plain blank, as the workstation's own settings write it.
QString WithPlainBlanks(QString text) {
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

}  // namespace

QString FileDateText(DateTime value) { return value.Date().toString(QStringLiteral("yyyy.MM.dd")); }

QString FileTimeText(DateTime value) { return value.Time().toString(QStringLiteral("hh.mm.ss")); }

QString FileDateTimeText(DateTime value) { return FileDateText(value) + QLatin1Char(' ') + FileTimeText(value); }

DisplayFormats::DisplayFormats(QLocale locale)
    : m_locale(std::move(locale)),
      m_shortDate(m_locale.dateFormat(QLocale::ShortFormat)),
      m_longTime(WithoutZoneName(m_locale.timeFormat(QLocale::LongFormat))) {}

QString DisplayFormats::ShortDate(DateTime value) const {
    return WithPlainBlanks(m_locale.toString(value.Date(), m_shortDate));
}

QString DisplayFormats::LongTime(DateTime value) const {
    return WithPlainBlanks(m_locale.toString(value.Time(), m_longTime));
}

QString DisplayFormats::DateAndTime(DateTime value) const {
    QString date = ShortDate(value);
    if (value.Time().msecsSinceStartOfDay() == 0) return date;
    return date + QLatin1Char(' ') + LongTime(value);
}

}  // namespace horvik
