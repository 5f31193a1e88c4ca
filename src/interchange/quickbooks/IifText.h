#pragma once

#include "interchange/payroll/PayrollText.h"

#include <QString>
#include <QStringList>

namespace horvik {

// One line of an IIF file split at its tabs. Field n (from 1) is the text between the (n-1)-th and the
// n-th tab, without one leading and one trailing double quote and without surrounding blanks; a field
// past the end of the line is empty.
class IifLine {
public:
    explicit IifLine(const QString& line);
    [[nodiscard]] QString Field(int n) const;
    // Field n cut to at most length characters.
    [[nodiscard]] QString Field(int n, int length) const { return Field(n).left(length); }

private:
    QStringList m_fields;
};

// A text as one IIF column: tabs and line breaks would start a new field or record, so each becomes a
// space.
[[nodiscard]] QString IifColumn(const QString& text);

// The IIF duration of a record's hours: whole hours, a colon and two-digit minutes (7.5 hours: 7:30).
// Minutes are the fractional hour x 60 rounded half up; a round to 60 carries into the hour.
[[nodiscard]] QString IifDuration(const PayrollHours& hours);

// The NOTE column: each line of the notes as a column followed by a backslash and n, all joined.
[[nodiscard]] QString IifNote(const QString& notes);

}  // namespace horvik
