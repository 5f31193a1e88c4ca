#pragma once

#include "reports/script/Report.h"

#include <QString>

namespace horvik {

struct ReportServices;

// How a script's reading ended: code 0, or the first error with the text shown to the user.
struct ScriptError {
    int code = 0;
    QString message;   // the error text
    QString lineText;  // the script line as written
    int line = 0;      // 1-based
    int column = 0;
    [[nodiscard]] bool Ok() const { return code == 0; }
    // The message, the line, then "Line: " n and "  Col: " c, on three lines.
    [[nodiscard]] QString Shown() const;
};

// Reads the script into the definition, line by line until the end or the first error. Registers the
// report variables PDATETIME and PageNr and those the script names.
[[nodiscard]] ScriptError ReadScript(TReport& report, const QString& name, const QString& text,
                                     ReportServices& services);

}  // namespace horvik
