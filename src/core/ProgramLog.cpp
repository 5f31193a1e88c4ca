/*
 * Appends lines to a text log in the base folder, with one file for each month, named after the
 * month and year of the clock's local time. The file is opened and closed again for each line, and
 * the finished line goes back to the caller.
 */
#include "core/ProgramLog.h"

#include "core/LogCodes.h"
#include "core/TextFormats.h"

#include <QDir>
#include <QFile>

#include <array>

namespace horvik {

namespace {

constexpr std::array<const char*, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

QString ProgramLog::FileNameFor(DateTime when) {
    QDate d = when.Date();
    return QStringLiteral("hvLog ") + QString::fromLatin1(kShortMonths[static_cast<std::size_t>(d.month() - 1)]) +
           QLatin1Char('.') + QString::number(d.year()) + QStringLiteral(".txt");
}

QString ProgramLog::CurrentFilePath() const { return QDir(m_baseFolder).filePath(FileNameFor(m_clock.NowLocal())); }

QString ProgramLog::WriteProgramLog(int code, const QString& fileId, const QString& key, const QString& text) const {
    // Read once, so that the stamp in the line and the month in the file name agree even at the
    // turn of a month.
    DateTime now = m_clock.NowLocal();
    QString line = FileDateTimeText(now) + QStringLiteral(" : ");
    if (code > 0) line += LogCodeText(code) + QStringLiteral(". ");
    if (!fileId.isEmpty()) line += QStringLiteral(" File: ") + fileId;
    if (!key.isEmpty()) line += QStringLiteral(" Key: ") + key;
    // The text follows without a separator, so after a file or key the caller supplies its own.
    line += text;

    QFile file(QDir(m_baseFolder).filePath(FileNameFor(now)));
    // Carriage return and line feed on every platform, so the file reads the same wherever it was written.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write((line + QStringLiteral("\r\n")).toUtf8());
    }
    // Returned even when the file could not be opened.
    return line;
}

}  // namespace horvik
