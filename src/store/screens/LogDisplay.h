#pragma once

#include "store/Tdb.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace horvik {

// How Log entries and audit stamps show their users and locations, and the texts of an entry. Reads the
// employees and locations through their in-memory copies when they have one, else from their tables.
class LogDisplay {
public:
    LogDisplay(Tdb& per, Tdb& loc) : m_per(&per), m_loc(&loc) {}

    // The employee's ID, " - " and Name, or the link as displayed and " - (user no longer on file)".
    [[nodiscard]] QString UserName(const QString& link) const;
    // The number, and " - " with the location's Name when it is known.
    [[nodiscard]] QString LocName(std::int64_t number) const;
    // The code's text, with the entry's subject for the codes that carry one.
    [[nodiscard]] QString LogInfo(const Record& entry) const;

    // Adds the calculated fields UserName, LocName and LogInfo to the open Log table.
    void AddFields(Tdb& log) const;

private:
    Tdb* m_per;
    Tdb* m_loc;
};

// The lines of a Log entry's Data (CR LF, CR or LF breaks; a last empty line dropped).
[[nodiscard]] QStringList LogDataLines(const QString& data);
// What the log viewer shows of an entry: a change one line per field ("F changed from "a" to "b""), an
// added record one line per field ("F = "v""), without the info text; other entries their Data.
[[nodiscard]] QStringList LogDetailLines(int code, const QString& data);

}  // namespace horvik
