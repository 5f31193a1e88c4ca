/*
 * Checks a text log that keeps one file for each month in a given folder and adds one line per
 * call. The fixture joins a log to a temporary folder and a fixed clock, so file names and time
 * stamps are known beforehand, and moving the clock moves the log on to another file.
 * WriteProgramLog returns the line without its line end, and the tests compare that line with the
 * bytes on disk, where it ends in a carriage return and line feed. Failed writes are silent, and
 * the caller still gets the line.
 */
#include "core/ProgramLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include "support/TempDir.h"

namespace horvik {
namespace {

// Takes the parts as local time, which is also what the log prints, so the digits given here
// appear unchanged in the expected lines whatever the zone.
QDateTime Local(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    // Opened without text mode so that the carriage returns stay visible to the comparison. A file
    // that cannot be opened gives the same empty result as an empty one.
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

class ProgramLogTest : public ::testing::Test {
protected:
    test::TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(Local(2026, 12, 19, 13, 30, 5));
    // Built from the folder and the clock, so it must stay declared after both. It follows later
    // changes of m_clock, which the new-month test needs.
    ProgramLog m_log{m_dir.Path(), m_clock};
};

TEST_F(ProgramLogTest, DecemberGoesToItsMonthFile) {
    // Neither building the log nor asking for its path creates the file; the first write does.
    ASSERT_FALSE(QFileInfo::exists(m_log.CurrentFilePath()));
    EXPECT_EQ(m_log.CurrentFilePath(), m_dir.File(QStringLiteral("hvLog Dec.2026.txt")));
    QString line = m_log.WriteProgramLog(27, QString(), QString(), QStringLiteral("Disk full"));
    EXPECT_EQ(line, QStringLiteral("2026.12.19 13.30.05 : Error. Disk full"));
    EXPECT_EQ(Contents(m_dir.File(QStringLiteral("hvLog Dec.2026.txt"))),
              QByteArray("2026.12.19 13.30.05 : Error. Disk full\r\n"));
}

// A code text is followed by a point and a blank, and the file and key labels bring their own
// leading blank, hence the two blanks in "Status.  File:". The message is joined on without any
// separator, so TIMES and copied run together as TIMEScopied. When the code has no text, its point
// and blank are left out too.
TEST_F(ProgramLogTest, LineIsMadeOfTimeCodeFileKeyAndText) {
    const struct {
        const char* name;
        int code;
        const char* fileId;
        const char* key;
        const char* text;
        const char* line;
    } cases[] = {
        {"error", 27, "", "", "message", "2026.12.19 13.30.05 : Error. message"},
        {"no code", 0, "", "", "Started", "2026.12.19 13.30.05 : Started"},
        {"negative code", -1, "", "", "Started", "2026.12.19 13.30.05 : Started"},
        {"code above the table", 35, "", "", "copied", "2026.12.19 13.30.05 : Status. copied"},
        {"file id", 28, "TIMES", "", "copied", "2026.12.19 13.30.05 : Status.  File: TIMEScopied"},
        {"file id and key", 27, "TIMES", "0001000001A4", "failed",
         "2026.12.19 13.30.05 : Error.  File: TIMES Key: 0001000001A4failed"},
        {"key alone", 0, "", "0001000001A4", "m", "2026.12.19 13.30.05 :  Key: 0001000001A4m"},
        {"empty text", 29, "", "", "", "2026.12.19 13.30.05 : Information. "},
    };
    // All rows are written under the same clock time and so land in one file. Comparing the whole
    // file at the end shows that the order is kept and that no write replaces an earlier line.
    QByteArray expectedFile;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString line = m_log.WriteProgramLog(c.code, QString::fromLatin1(c.fileId), QString::fromLatin1(c.key),
                                             QString::fromLatin1(c.text));
        EXPECT_EQ(line, QString::fromLatin1(c.line));
        expectedFile += QByteArray(c.line) + "\r\n";
    }
    EXPECT_EQ(Contents(m_log.CurrentFilePath()), expectedFile);
}

TEST_F(ProgramLogTest, ExistingFileIsAppendedTo) {
    {
        // The block closes the file, and so flushes the first line, before the log appends to it.
        QFile file(m_log.CurrentFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier line\r\n");
    }
    (void)m_log.WriteProgramLog(29, QString(), QString(), QStringLiteral("later"));
    EXPECT_EQ(Contents(m_log.CurrentFilePath()),
              QByteArray("earlier line\r\n2026.12.19 13.30.05 : Information. later\r\n"));
}

TEST_F(ProgramLogTest, NewMonthStartsANewFile) {
    // The last second of December: one second more crosses both month and year, so the name must
    // change from Dec.2026 to Jan.2027.
    m_clock.Set(Local(2026, 12, 31, 23, 59, 59).toUTC());
    (void)m_log.WriteProgramLog(28, QString(), QString(), QStringLiteral("old year"));
    m_clock.AdvanceMs(1000);
    EXPECT_EQ(m_log.CurrentFilePath(), m_dir.File(QStringLiteral("hvLog Jan.2027.txt")));
    QString line = m_log.WriteProgramLog(28, QString(), QString(), QStringLiteral("new year"));
    EXPECT_EQ(line, QStringLiteral("2027.01.01 00.00.00 : Status. new year"));
    EXPECT_EQ(Contents(m_dir.File(QStringLiteral("hvLog Dec.2026.txt"))),
              QByteArray("2026.12.31 23.59.59 : Status. old year\r\n"));
    EXPECT_EQ(Contents(m_dir.File(QStringLiteral("hvLog Jan.2027.txt"))), QByteArray(line.toLatin1() + "\r\n"));
}

// The fixture's clock is set from local time and would not show a missing conversion, so this test
// starts from universal time. The expected hour holds just for the one zone, which is why the zone
// is asserted first.
TEST_F(ProgramLogTest, LinesShowTheWorkstationsLocalTime) {
    // 12:30:05 universal time is 13:30:05 in the test environment's zone (Europe/Berlin, winter).
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"));
    FixedClock utcClock(QDateTime(QDate(2026, 12, 19), QTime(12, 30, 5), Qt::UTC));
    ProgramLog log(m_dir.Path(), utcClock);
    EXPECT_EQ(log.WriteProgramLog(27, QString(), QString(), QStringLiteral("x")),
              QStringLiteral("2026.12.19 13.30.05 : Error. x"));
}

// The names are written out here and not asked of QLocale, since file names must not change with
// the region. Month 1 takes names[0].
TEST_F(ProgramLogTest, MonthNamesAreShortEnglishNames) {
    const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        EXPECT_EQ(ProgramLog::FileNameFor(DateTime::FromParts(2026, month, 15, 12, 0)),
                  QStringLiteral("hvLog %1.2026.txt").arg(QString::fromLatin1(names[month - 1])));
    }
    EXPECT_EQ(ProgramLog::FileNameFor(DateTime::FromParts(2027, 1, 1)), QStringLiteral("hvLog Jan.2027.txt"));
}

// Three things must hold for each folder: no exception leaves the call, the full line comes back,
// and no file has appeared under the path.
TEST_F(ProgramLogTest, WritingErrorsAreIgnoredAndTheLineIsStillReturned) {
    // A folder that does not exist, and one below a plain file, which nobody can create.
    QFile plain(m_dir.File(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString& base : {m_dir.File(QStringLiteral("missing/")), m_dir.File(QStringLiteral("plain/sub/"))}) {
        SCOPED_TRACE(base.toStdString());
        ProgramLog log(base, m_clock);
        QString line;
        EXPECT_NO_THROW(line = log.WriteProgramLog(27, QString(), QString(), QStringLiteral("lost")));
        EXPECT_EQ(line, QStringLiteral("2026.12.19 13.30.05 : Error. lost"));
        EXPECT_FALSE(QFileInfo::exists(log.CurrentFilePath()));
    }
}

}  // namespace
}  // namespace horvik
