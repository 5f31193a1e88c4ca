/*
 * Runs real backups into a test folder and inspects what is left there: the zip archive, the files
 * around it, the program log and the stored time of the last backup. A run copies tables to .hvt
 * files, zips them, removes the copies and thins out old archives. Some tests drive the engine
 * directly, others go through the command or the automatic run, which also keep the last-backup
 * time. The archive is opened with the external unzip, zipinfo and sqlite3 tools, so these must be
 * installed for the content checks.
 */
#include "core/HorvikError.h"
#include "maintenance/Backup.h"
#include "store/TableFile.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "MaintenanceFixture.h"

namespace horvik::test {
namespace {

// The archive is named after the time on the test clock, the same time that stamps the log lines
// checked below.
const QString kArchiveName = QStringLiteral("HVBackup 2026.12.19 13.30.05.zip");

// Keeps the database's own table order, which the archive listing is compared against.
QStringList TableNamesBut(const Database& db, const QString& left) {
    QStringList names;
    for (const auto& t : db.Tables()) {
        if (t->TableName() != left) names << t->TableName();
    }
    return names;
}

// The one-line answer of the sqlite3 tool.
QString Sqlite(const QString& file, const QString& sql) {
    // A failing tool is recorded as a test failure, but the helper still returns what was printed.
    // Trimming removes the final line break so that the answer can be compared directly.
    ToolResult r = RunTool(QStringLiteral("sqlite3"), {file, sql});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out.trimmed();
}

// Creates missing folders as well. ASSERT macros return from the enclosing function, so this
// helper has to be void, and a failure here ends the helper but not the calling test.
void Touch(const QString& path, const QDateTime& modified) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("old");
    // Written out first: a later flush would stamp the time anew.
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

class Backup : public MaintenanceFixture {};

// Checks the archive from outside in: its integrity and listing first, then each unpacked table's
// count, definition and columns, and at last the records of one table.
TEST_F(Backup, ArchiveHoldsEveryTableButIdWithDefinitionAndRecords) {
    AddEmployees(3);
    const QString archive = BackupEngine(Db(), BackupFolder(), m_progress).Run();
    EXPECT_EQ(archive, BackupFolder() + kArchiveName);

    ToolResult test = RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
    QStringList expected;
    for (const QString& name : TableNamesBut(Db(), QStringLiteral("ID"))) expected << name + QStringLiteral(".hvt");
    ToolResult list = RunTool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive});
    // The lists are compared as they stand, so the order of the entries counts as well as their
    // names.
    EXPECT_EQ(list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    ToolResult verbose = RunTool(QStringLiteral("unzip"), {QStringLiteral("-v"), archive});
    // In the verbose listing "Defl:N" marks an entry compressed by normal deflate; as many marks
    // as entries means that none is merely stored.
    EXPECT_EQ(verbose.out.count(QStringLiteral("Defl:N")), expected.size()) << verbose.out.toStdString();

    TempDir out;
    ASSERT_EQ(
        RunTool(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), out.Path()}).exitCode,
        0);
    for (const QString& name : TableNamesBut(Db(), QStringLiteral("ID"))) {
        SCOPED_TRACE(name.toStdString());
        const QString file = out.File(name + QStringLiteral(".hvt"));
        Tdb* table = Db().FindTable(name);
        EXPECT_EQ(Sqlite(file, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(name)).toLongLong(),
                  table->RecordCount());
        // Each file carries its table's definition in a table of its own, so a copy can be
        // understood without the database.
        EXPECT_EQ(Sqlite(file, QStringLiteral("SELECT Definition FROM HorvikDefinitions")),
                  Db().StoredDefinition(name)->Serialize());
        QStringList fields;
        for (const FieldDef& f : table->Def().Fields()) fields << f.name;
        EXPECT_EQ(Sqlite(file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(name)),
                  fields.join(QLatin1Char('\n')));
    }
    // An empty table is there all the same, and the records are the ones of the database.
    EXPECT_EQ(Db().FindTable(QStringLiteral("Mail"))->RecordCount(), 0);
    std::vector<Record> per;
    // Returning true keeps the scan going to the last record.
    TableFile(out.File(QStringLiteral("Per.hvt"))).Scan([&](const Record& r) {
        per.push_back(r);
        return true;
    });
    // Both sides are sorted by the first field, because the file and the database need not give
    // records in the same order.
    std::sort(per.begin(), per.end(), [](const Record& a, const Record& b) { return a.Text(0) < b.Text(0); });
    std::vector<Record> stored = Rows(QStringLiteral("Per"));
    std::sort(stored.begin(), stored.end(), [](const Record& a, const Record& b) { return a.Text(0) < b.Text(0); });
    EXPECT_EQ(per, stored);
}

TEST_F(Backup, ScratchCopiesAreClearedBeforeAndAfterAndTheLogNamesEachStep) {
    AddEmployees(3);
    // Two leftovers, one with the extension in capitals. Neither may end up in the archive, which
    // shows that they are removed before zipping.
    Touch(BackupFolder() + QStringLiteral("Stale.hvt"), QDateTime::currentDateTime());
    Touch(BackupFolder() + QStringLiteral("OLD.HVT"), QDateTime::currentDateTime());
    const QString archive = BackupEngine(Db(), BackupFolder(), m_progress).Run();

    // With only the archive left, the run has also removed the copies it made itself.
    EXPECT_EQ(QDir(BackupFolder()).entryList(QDir::Files), QStringList{kArchiveName});
    ToolResult list = RunTool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive});
    EXPECT_FALSE(list.out.contains(QStringLiteral("Stale"), Qt::CaseInsensitive));
    EXPECT_FALSE(list.out.contains(QStringLiteral("OLD"), Qt::CaseInsensitive));

    const QStringList lines = ProgramLogLines();
    // Compares line endings, as every line starts with a time stamp.
    const auto has = [&](const QString& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.endsWith(text); });
    };
    EXPECT_TRUE(has(QStringLiteral(" : Status. Copying Per (3 records)")));
    EXPECT_TRUE(has(QStringLiteral(" : Status. Copying Times (3 records)")));
    // The Mail table is empty and gets no copying line, although its file is in the archive.
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const QString& l) { return l.contains(QStringLiteral("Copying Mail")); }));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back(), QStringLiteral("2026.12.19 13.30.05 : Status. Backup ") + BackupFolder() +
                                QStringLiteral("*.hvt to ") + archive + QStringLiteral(" complete."));
}

TEST_F(Backup, ThirtyOlderArchivesStayTheOldestByFileTimeGo) {
    // Names in another order than their times, in mixed case; other files are no archives.
    const QDateTime base(QDate(2025, 1, 1), QTime(12, 0));
    QStringList byAge;
    // 17 and 35 share no factor, so the days 0 to 34 each occur once. Day 0 belongs to number 0,
    // day 1 to 33, day 2 to 31, day 3 to 29 and day 4 to 27; deleting by name would thus pick
    // other files than deleting by time.
    for (int i = 0; i < 35; ++i) {
        const int day = (i * 17) % 35;  // a permutation of 0..34
        const QString name = (i % 2 == 0 ? QStringLiteral("HVBackup %1.zip") : QStringLiteral("hvBACKUP %1.ZIP"))
                                 .arg(i, 2, 10, QLatin1Char('0'));
        Touch(BackupFolder() + name, base.addDays(day));
        // Two digits with a leading zero make the text order the same as the order by age.
        byAge << QStringLiteral("%1|%2").arg(day, 2, 10, QLatin1Char('0')).arg(name);
    }
    // Both files are five years older than any archive and would be the first to go if they were
    // counted.
    Touch(BackupFolder() + QStringLiteral("notes.zip"), base.addYears(-5));
    Touch(BackupFolder() + QStringLiteral("hvbackup.txt"), base.addYears(-5));
    byAge.sort();
    QStringList oldest;
    for (int i = 0; i < 5; ++i) oldest << byAge[i].section(QLatin1Char('|'), 1);

    (void)BackupEngine(Db(), BackupFolder(), m_progress).Run();

    const QStringList archives = MatchingFiles(BackupFolder(), QString::fromLatin1(kBackupArchivePattern));
    // Of the 35 archives 30 stay, and the new one comes on top.
    EXPECT_EQ(archives.size(), 31);
    for (const QString& name : oldest) EXPECT_FALSE(archives.contains(name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(BackupFolder() + QStringLiteral("notes.zip")));
    EXPECT_TRUE(QFileInfo::exists(BackupFolder() + QStringLiteral("hvbackup.txt")));
    QStringList deleted;
    for (const QString& line : ProgramLogLines()) {
        const qsizetype at = line.indexOf(QStringLiteral("Status. Delete old backup "));
        // 26 is the length of the text searched for, so what is left is the file name.
        if (at >= 0) deleted << line.mid(at + 26);
    }
    // The log lists the deletions from the oldest on, in the same order as the sorted list.
    EXPECT_EQ(deleted, oldest);
}

TEST_F(Backup, AFailedArchiveLeavesNothingHalfWrittenAndLogsEveryLine) {
    // Something that is no file stands where the archive would go.
    QDir().mkpath(BackupFolder() + kArchiveName);
    // The engine reports a failed zip by throwing, after writing the lines checked below to the
    // log.
    try {
        (void)BackupEngine(Db(), BackupFolder(), m_progress).Run();
        FAIL() << "the backup reported success";
    } catch (const HorvikError& e) {
        EXPECT_FALSE(e.Text().isEmpty());
    }
    // The folder in the way is left as it was, and the listing of files alone, which omits
    // folders, shows that the table copies are cleaned up after a failure too.
    EXPECT_TRUE(QFileInfo(BackupFolder() + kArchiveName).isDir());
    EXPECT_EQ(QDir(BackupFolder()).entryList(QDir::Files), QStringList());
    const QString errors = ProgramLogLines().filter(QStringLiteral(" : Error. ")).join(QLatin1Char('\n'));
    const QString archive = BackupFolder() + kArchiveName;
    EXPECT_TRUE(errors.contains(QStringLiteral("Error. Zip ") + BackupFolder() + QStringLiteral("*.hvt to ") + archive +
                                QStringLiteral(" failed. ")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Error. Backup error: "))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Error. Backup problem "))) << errors.toStdString();
}

TEST_F(Backup, CommandSetsLastBackupInMemoryAndRecordAndReportsIt) {
    // An earlier time is set first, so that finding the present time afterwards proves the command
    // wrote it.
    SetLastBackup(DateTime::FromParts(2026, 12, 1, 9));
    const std::optional<QString> archive = BackupAllData(Ports());
    ASSERT_TRUE(archive.has_value());
    EXPECT_EQ(*archive, BackupFolder() + kArchiveName);
    // The time is held twice, in the loaded configuration and in the Loc record, and both have to
    // agree.
    EXPECT_EQ(Location().Configuration().Date(Loc::LastBackup), Now());
    EXPECT_EQ(Rows(QStringLiteral("Loc")).front().Date(Loc::LastBackup), Now());

    const QString text = QStringLiteral("Backup to ") + *archive + QStringLiteral(" complete.");
    ASSERT_EQ(m_interaction.Messages().size(), 1u);
    EXPECT_EQ(m_interaction.Messages()[0].text, text);
    EXPECT_EQ(m_interaction.Messages()[0].kind, MessageKind::Information);
    // One entry with code 28 belongs to each completed backup; the failure test below expects
    // none.
    std::vector<Record> entries = Data().Log().Select(Query().Equals(LogTable::Code, 28));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Text(LogTable::Data), text);
}

TEST_F(Backup, CommandFailureShowsTheReasonAndKeepsLastBackup) {
    const DateTime last = DateTime::FromParts(2026, 12, 1, 9);
    SetLastBackup(last);
    // The backup folder cannot be made: a file has its name.
    Touch(m_home.File(QStringLiteral("Backup")), QDateTime::currentDateTime());

    // The command turns the engine's exception into an error message and an empty result, so its
    // caller sees no throw.
    EXPECT_FALSE(BackupAllData(Ports()).has_value());
    ASSERT_EQ(m_interaction.Messages().size(), 1u);
    EXPECT_EQ(m_interaction.Messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(m_interaction.Messages()[0].text,
              QStringLiteral("Backup error: Unable to create directory: ") + BackupFolder());
    // Unchanged in memory and on disk, so the next automatic check still counts from the last
    // backup that worked.
    EXPECT_EQ(Location().Configuration().Date(Loc::LastBackup), last);
    EXPECT_EQ(Rows(QStringLiteral("Loc")).front().Date(Loc::LastBackup), last);
    EXPECT_TRUE(Data().Log().Select(Query().Equals(LogTable::Code, 28)).empty());
}

struct DueCase {
    const char* name;
    const char* engine;  // empty: opened locally
    double hoursSinceLast;
    bool runs;
};
// GoogleTest finds this by the type of the argument and prints the case's name instead of its raw
// bytes.
void PrintTo(const DueCase& c, std::ostream* os) { *os << c.name; }

class AutomaticBackup : public MaintenanceFixture, public ::testing::WithParamInterface<DueCase> {
protected:
    // Empty on purpose: the database is opened in the test body, where the engine of the case is
    // known.
    void SetUp() override {}
};

TEST_P(AutomaticBackup, RunsOnlyLocallyAndMoreThanADayAfterTheLast) {
    OpenDatabase(QString::fromLatin1(GetParam().engine));
    // Counts back from the test clock: 25 hours are 90,000 seconds.
    SetLastBackup(Now().AddSeconds(-GetParam().hoursSinceLast * 3600.0));
    // Asked before the run, because a backup moves the last time forward and the answer would then
    // be no.
    EXPECT_EQ(IsAutomaticBackupDue(Db(), Location()), GetParam().runs);
    EXPECT_EQ(RunAutomaticBackup(Ports()), GetParam().runs);
    EXPECT_EQ(QFileInfo::exists(BackupFolder() + kArchiveName), GetParam().runs);
}

// The limit is strict: exactly 24 hours is not yet due. The server case is two days old, so only
// its engine can be what holds it back.
INSTANTIATE_TEST_SUITE_P(Cases, AutomaticBackup,
                         ::testing::Values(DueCase{"LocalAfterTwentyFiveHours", "", 25.0, true},
                                           DueCase{"LocalAfterExactlyOneDay", "", 24.0, false},
                                           DueCase{"LocalAfterTwentyThreeHours", "", 23.0, false},
                                           DueCase{"ServerAfterTwoDays", "postgresql", 48.0, false}),
                         CaseName());

// A completed run starts the waiting time afresh, so the second call does nothing. After 23 hours
// it is still too early; two more make 25 and the next backup runs.
TEST_F(Backup, AutomaticBackupRunsAtMostOnceADay) {
    SetLastBackup(Now().AddDays(-3.0));
    EXPECT_TRUE(RunAutomaticBackup(Ports()));
    EXPECT_FALSE(RunAutomaticBackup(Ports()));
    m_clock.AdvanceMs(23 * 3'600'000);
    EXPECT_FALSE(RunAutomaticBackup(Ports()));
    m_clock.AdvanceMs(2 * 3'600'000);
    EXPECT_TRUE(RunAutomaticBackup(Ports()));
    // The clock has moved between the two runs, so their archives have different names and both
    // are kept.
    EXPECT_EQ(MatchingFiles(BackupFolder(), QString::fromLatin1(kBackupArchivePattern)).size(), 2);
}

}  // namespace
}  // namespace horvik::test
