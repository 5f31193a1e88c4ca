/*
 * Reads and writes the tab-separated text of IIF files. IifLine takes an incoming line apart,
 * while the other functions shape outgoing values so that none of them brings a tab or line break
 * of its own into a record.
 */
#include "interchange/quickbooks/IifText.h"

#include <QRegularExpression>

#include <cstdlib>

namespace horvik {

IifLine::IifLine(const QString& line) {
    QString text = line;
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n'))) text.chop(1);
    m_fields = text.split(QLatin1Char('\t'));
}

QString IifLine::Field(int n) const {
    if (n < 1 || n > m_fields.size()) return {};
    // Blanks are trimmed first so that a quote is found at the very edge, and again afterwards for
    // blanks that stood inside the quotes.
    QString field = m_fields.at(n - 1).trimmed();
    if (field.startsWith(QLatin1Char('"'))) field.remove(0, 1);
    if (field.endsWith(QLatin1Char('"'))) field.chop(1);
    return field.trimmed();
}

QString IifColumn(const QString& text) {
    QString column = text;
    for (QChar& c : column) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    }
    return column;
}

QString IifDuration(const PayrollHours& hours) {
    std::int64_t scale = 1;
    for (int i = 0; i < hours.places; ++i) scale *= 10;
    const std::int64_t magnitude = std::llabs(hours.ticks);
    std::int64_t whole = magnitude / scale;
    // The fraction's minutes rounded half up, in whole steps so that 0.25 is exactly 15.
    std::int64_t minutes = ((magnitude % scale) * 60 * 2 + scale) / (2 * scale);
    // With 3 places, 1.999 hours leaves 999 ticks, which round to 60 minutes; the carry makes it
    // 2:00 instead of 1:60.
    if (minutes == 60) {
        ++whole;
        minutes = 0;
    }
    const QString text =
        QString::number(whole) + QLatin1Char(':') + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
    return hours.ticks < 0 ? QLatin1Char('-') + text : text;
}

QString IifNote(const QString& notes) {
    if (notes.isEmpty()) return {};
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // The pattern tries the two-character line end first, so it counts as one break. Empty lines
    // in the middle are kept and yield a bare marker.
    QStringList lines = notes.split(lineEnd);
    // A final line end closes the last line; it starts no empty one.
    if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
    QString note;
    for (const QString& line : lines) note += IifColumn(line) + QStringLiteral("\\n");
    return note;
}

}  // namespace horvik
