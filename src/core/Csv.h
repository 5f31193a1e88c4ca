#pragma once

#include <QString>
#include <QStringList>

namespace horvik {

// One CSV line as RFC 4180 has it: fields with a comma, quote or line break are quoted, quotes doubled,
// CR LF at the end.
QString CsvLine(const QStringList& fields);
// Splits one CSV text into rows of fields (quoted fields may hold line breaks).
QList<QStringList> ParseCsv(const QString& text);

}  // namespace horvik
