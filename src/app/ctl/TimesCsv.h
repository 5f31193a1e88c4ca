#pragma once

#include "core/Csv.h"
#include "store/FieldText.h"
#include "store/Tdb.h"
#include "store/schema/TimesTables.h"

#include <QStringList>
#include <QTextStream>

namespace horvik::ctl {

// Time records as CSV: every field of Times in definition order in the plain forms of `dump`, then the
// calculated Seconds and Hours by the hours display. Serves stored records and overtime work tables
// alike, which share the fields of Times.
class TimesCsv {
public:
    TimesCsv(const Tdb& times, const HoursDisplay& display, QTextStream& out)
        : m_times(times), m_display(display), m_out(out) {}

    void Header() const {
        QStringList header;
        for (const FieldDef& f : m_times.Def().Fields()) header << f.name;
        header << QStringLiteral("Seconds") << QStringLiteral("Hours");
        m_out << CsvLine(header);
    }

    void Row(const Record& r) const {
        QStringList row;
        for (int i = 0; i < m_times.Def().FieldCount(); ++i) row << FieldPlainText(m_times, i, r.Get(i));
        row << QString::number(schema::TimesSeconds(r, m_display), 'f', 0)
            << QString::number(schema::TimesHours(r, m_display), 'f', m_display.places);
        m_out << CsvLine(row);
    }

private:
    const Tdb& m_times;
    HoursDisplay m_display;
    QTextStream& m_out;
};

}  // namespace horvik::ctl
