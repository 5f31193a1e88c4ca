#pragma once

#include "core/Clock.h"

#include <QString>

namespace horvik {

// The monthly program log: "hvLog " + "mmm.yyyy" + ".txt" in the base folder, one line a call.
// Writing errors are ignored, so a full disk never stops the program.
class ProgramLog {
public:
    ProgramLog(QString baseFolder, const Clock& clock) : m_baseFolder(std::move(baseFolder)), m_clock(clock) {}

    // Appends and returns the line (without its line end). A code of 0 or less adds no code text; codes
    // above 29 read as "Status". File id and key are added as " File: " id and " Key: " key when given.
    QString WriteProgramLog(int code, const QString& fileId, const QString& key, const QString& text) const;

    [[nodiscard]] static QString FileNameFor(DateTime when);
    [[nodiscard]] QString CurrentFilePath() const;
    [[nodiscard]] const QString& BaseFolder() const { return m_baseFolder; }

private:
    QString m_baseFolder;
    const Clock& m_clock;
};

}  // namespace horvik
