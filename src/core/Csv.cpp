/*
 * Writes and reads CSV text. CsvLine quotes just the fields that need it; ParseCsv walks the text
 * once, with a flag that tells whether commas and line breaks are data or separators.
 */
#include "core/Csv.h"

namespace horvik {

QString CsvLine(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields) {
        if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\r')) ||
            f.contains(QLatin1Char('\n'))) {
            QString q = f;
            // Doubling comes before the outer quotes are added, so those stay single: a"b becomes
            // "a""b".
            q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << f;
        }
    }
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QList<QStringList> ParseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Set once the current row has begun, so a final line break adds no extra row, while a last
    // row holding just "" still counts.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    // Skips the second quote of a pair, which would otherwise end the field.
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF is one break; otherwise the LF would add a row with one empty field, as a
            // blank line does.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

}  // namespace horvik
