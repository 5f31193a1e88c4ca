#pragma once

#include "core/DateTime.h"

#include <QLocale>
#include <QString>

namespace horvik {

// Fixed texts for file names and log lines, independent of the regional settings.
QString FileDateText(DateTime value);      // "yyyy.mm.dd"
QString FileTimeText(DateTime value);      // "hh.nn.ss"
QString FileDateTimeText(DateTime value);  // date, a space, time

// Regional display forms of the workstation: short date, long time and the two combined.
class DisplayFormats {
public:
    explicit DisplayFormats(QLocale locale = QLocale::system());

    [[nodiscard]] QString ShortDate(DateTime value) const;
    [[nodiscard]] QString LongTime(DateTime value) const;
    // The date alone when the time is midnight, else date and time, as the regional combined form does.
    [[nodiscard]] QString DateAndTime(DateTime value) const;
    [[nodiscard]] const QLocale& Locale() const { return m_locale; }

private:
    QLocale m_locale;
    // Asked of the locale once: the system locale answers each question anew, which every punch's
    // status text would otherwise pay for several times.
    QString m_shortDate;
    QString m_longTime;
};

}  // namespace horvik
