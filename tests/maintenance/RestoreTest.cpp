/*
 * Runs RestoreFromBackup against real archives and SQLite files in temporary folders. The usual
 * path is: make a backup, change the data, queue the answer to the question, restore, then compare
 * table dumps, messages, archives and leftovers. The ports carry a callback through which the
 * restore closes the test's database, so a test must open it again before reading through the
 * store. Three parameterized suites cover refusals before anything starts, archives that are
 * damaged or crafted, and target folders that cannot be written. In each of these the data in
 * place must come through unchanged.
 */
#include "core/Zip.h"
#include "maintenance/Backup.h"
#include "maintenance/Restore.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include "MaintenanceFixture.h"

namespace horvik::test {
namespace {

// Reads the file in a separate sqlite3 process, past the store, so it also works while the test's
// database is closed. The shell separates columns with a bar and ends each row with a newline,
// which is why expected values look like "5\n". A failing command marks the test as failed but
// does not stop it.
QString Sqlite(const QString& file, const QString& sql) {
    ToolResult r = RunTool(QStringLiteral("sqlite3"), {file, sql});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
}

// An archive of the given entries: (entry name, file whose bytes it holds).
QString MakeArchive(const QString& path, const std::vector<std::pair<QString, QString>>& entries) {
    // The entry names go in just as given, which lets the cases below craft names such as
    // "../Per.hvt".
    ZipWriter zip(path);
    for (const auto& [name, file] : entries) zip.AddFile(name, file);
    zip.Commit();
    return path;
}

class Restore : public MaintenanceFixture {
protected:
    [[nodiscard]] RestorePorts Ports(bool loggedIn = true) {
        // The callback reads the ID table before it closes the database, because the restore
        // writes its own log entry and backup first and the counters may have moved since the test
        // last looked. After it has run, m_db is null and Db() must not be used until
        // OpenDatabase.
        return {Db(), BackupFolder(), loggedIn, m_interaction, m_progress, [this] {
                    m_idAtClose = Sqlite(DatabaseFile(DataFolder()), QStringLiteral("SELECT * FROM ID"));
                    CloseDatabase();
                }};
    }
    // A table as text, one line a record, in key order: comparable across closing and opening.
    QStringList Dump(const QString& table) {
        QStringList lines;
        for (const Record& r : Rows(table)) {
            QStringList values;
            for (int i = 0; i < r.Size(); ++i) values << r.Get(i).ToString();
            lines << values.join(QLatin1Char('|'));
        }
        return lines;
    }
    // The folder must end in a slash, since the name is simply appended; the targets below add one
    // for this reason.
    [[nodiscard]] QString DatabaseFile(const QString& folder) const { return folder + QStringLiteral("horvik.db"); }
    // Names that begin with a dot are hidden on Unix, and entryList leaves them out unless
    // QDir::Hidden is given. Without that flag this check would pass whatever was left behind.
    [[nodiscard]] bool HasStagingLeft(const QString& folder) const {
        return !QDir(folder).entryList({QStringLiteral(".restore-*")}, QDir::AllEntries | QDir::Hidden).isEmpty();
    }
    [[nodiscard]] QString LastMessage() const {
        return m_interaction.Messages().empty() ? QString() : m_interaction.Messages().back().text;
    }

    // The record counters as the restore found them when it closed the database.
    QString m_idAtClose;
};

TEST_F(Restore, RoundTripBringsTheArchivedTablesBackAndLeavesIdAlone) {
    AddEmployees(3);
    const QString archive = BackupEngine(Db(), BackupFolder(), m_progress).Run();
    const QStringList perThen = Dump(QStringLiteral("Per"));
    const QStringList timesThen = Dump(QStringLiteral("Times"));
    // Taken at the time of the backup, to be told apart later from the counters at the time of the
    // restore.
    const QString idThen = Sqlite(DatabaseFile(DataFolder()), QStringLiteral("SELECT * FROM ID"));

    // Work after the backup: two new employees and a changed one.
    m_clock.AdvanceMs(60'000);
    AddEmployees(2, QStringLiteral("N"));
    Record first = Rows(QStringLiteral("Per")).front();
    first.Set(Per::Name, QStringLiteral("Renamed"));
    Data().Per().SetCurrent(first);
    ASSERT_TRUE(Data().Per().UpdateImage(first));

    // The question is put and answered inside the call, so the answer has to be queued before it.
    m_interaction.QueueAnswer(true);
    EXPECT_EQ(RestoreFromBackup(Ports(), archive, DataFolder()), RestoreOutcome::Restored);
    ASSERT_EQ(m_interaction.Questions().size(), 1u);
    EXPECT_EQ(m_interaction.Questions()[0].text, QStringLiteral("Are you sure you want to restore from ") + archive +
                                                     QStringLiteral(" to ") + DataFolder() +
                                                     QStringLiteral("\r\nAll data in the selected folder will be "
                                                                    "backed up and replaced."));
    // The question must offer No as its default, because Yes replaces all data in the folder.
    EXPECT_FALSE(m_interaction.Questions()[0].defaultYes);
    EXPECT_EQ(LastMessage(), QStringLiteral("Please restart Horvik to use the restored data."));
    EXPECT_EQ(m_db, nullptr) << "the database stayed open";
    // The counters must have moved since the backup. If they were equal, the next check could not
    // tell an ID table left alone from one brought back out of the archive.
    ASSERT_NE(m_idAtClose, idThen);
    EXPECT_EQ(Sqlite(DatabaseFile(DataFolder()), QStringLiteral("SELECT * FROM ID")), m_idAtClose);
    EXPECT_FALSE(HasStagingLeft(DataFolder()));

    OpenDatabase();
    EXPECT_EQ(Dump(QStringLiteral("Per")), perThen);
    EXPECT_EQ(Dump(QStringLiteral("Times")), timesThen);

    // What was there went into a backup first, with the restore's own log entry.
    const QString safety = BackupFolder() + QStringLiteral("HVBackup 2026.12.19 13.31.05.zip");
    ASSERT_TRUE(QFileInfo::exists(safety));
    TempDir out;
    ASSERT_EQ(
        RunTool(QStringLiteral("unzip"), {QStringLiteral("-q"), safety, QStringLiteral("-d"), out.Path()}).exitCode, 0);
    // Three employees from before the backup and two from after it: the safety archive holds the
    // state just before the restore, not the older one. Each .hvt file is an SQLite database
    // holding the table it is named after.
    EXPECT_EQ(Sqlite(out.File(QStringLiteral("Per.hvt")), QStringLiteral("SELECT COUNT(*) FROM Per")),
              QStringLiteral("5\n"));
    EXPECT_EQ(Sqlite(out.File(QStringLiteral("Log.hvt")), QStringLiteral("SELECT Data FROM Log WHERE Code = 15")),
              archive + QLatin1Char('\n'));
}

TEST_F(Restore, TheArchiveChosenIsReadBeforeTheBackupMayPruneIt) {
    AddEmployees(2);
    const QString archive = BackupEngine(Db(), BackupFolder(), m_progress).Run();
    const QStringList perThen = Dump(QStringLiteral("Per"));
    // Thirty newer archives: the backup before the restore deletes the oldest, the one chosen.
    for (int i = 0; i < 30; ++i) {
        // The names run from 2026.12.01 to 2026.12.30, while the chosen archive is named for
        // 2026.12.19. By name it would lie in the middle, so only its modification time makes it
        // the oldest.
        const QString other =
            BackupFolder() + QStringLiteral("HVBackup 2026.12.%1 10.00.00.zip").arg(i + 1, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::copy(archive, other));
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The copies are stamped 60 to 89 seconds ahead of the real time, each one a second later
        // than the one before.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(i + 60), QFileDevice::FileModificationTime));
    }
    {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-10), QFileDevice::FileModificationTime));
    }
    m_clock.AdvanceMs(60'000);
    AddEmployees(1, QStringLiteral("N"));

    m_interaction.QueueAnswer(true);
    EXPECT_EQ(RestoreFromBackup(Ports(), archive, DataFolder()), RestoreOutcome::Restored)
        << LastMessage().toStdString();
    // Proves that the pruning really took the chosen archive. Otherwise the successful restore
    // would say nothing about when the archive is read.
    EXPECT_FALSE(QFileInfo::exists(archive)) << "the chosen archive was not the oldest";
    OpenDatabase();
    EXPECT_EQ(Dump(QStringLiteral("Per")), perThen);
}

TEST_F(Restore, IntoAnotherFolderBacksUpThatFoldersDatabaseFirst) {
    // The target's database: its own employees, made in the data folder and then moved away.
    AddEmployees(2, QStringLiteral("T"));
    CloseDatabase();
    const QString target = m_home.File(QStringLiteral("Target")) + QLatin1Char('/');
    // Moves the whole data folder away, which is possible only with the database closed. The
    // OpenDatabase further down then starts with a new, empty one in the old place.
    ASSERT_TRUE(QDir().rename(DataFolder(), target));
    const QString targetFile = DatabaseFile(target);
    // ID and HorvikDefinitions are left out because the archive is not expected to carry them, and
    // the sqlite_ names belong to SQLite itself.
    QStringList tables =
        Sqlite(targetFile,
               QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                              "name NOT IN ('ID', 'HorvikDefinitions') AND name NOT LIKE 'sqlite_%' ORDER BY name"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // If the query found nothing, the comparisons below would run over empty lists and pass.
    ASSERT_GT(tables.size(), 10);
    // The quotes keep a table name from being read as an SQL keyword, and the fixed sort order
    // makes the two outputs comparable as text.
    const auto records = [](const QString& file, const QString& table) {
        return Sqlite(file, QStringLiteral("SELECT * FROM \"") + table + QStringLiteral("\" ORDER BY 1"));
    };
    std::vector<QString> targetRecords;
    for (const QString& table : tables) targetRecords.push_back(records(targetFile, table));

    OpenDatabase();
    AddEmployees(3);
    const QString archive = BackupEngine(Db(), BackupFolder(), m_progress).Run();
    m_clock.AdvanceMs(60'000);
    m_interaction.QueueAnswer(true);
    ASSERT_EQ(RestoreFromBackup(Ports(), archive, target), RestoreOutcome::Restored) << LastMessage().toStdString();
    // The target's own T employees are gone, and the three from the archive have taken their
    // place.
    EXPECT_EQ(Sqlite(targetFile, QStringLiteral("SELECT ID FROM Per ORDER BY ID")), QStringLiteral("E1\nE2\nE3\n"));

    // The archive made before holds exactly what the target held, table by table and record by record.
    const QString safety = BackupFolder() + QStringLiteral("HVBackup 2026.12.19 13.31.05.zip");
    ASSERT_TRUE(QFileInfo::exists(safety));
    TempDir out;
    ASSERT_EQ(
        RunTool(QStringLiteral("unzip"), {QStringLiteral("-q"), safety, QStringLiteral("-d"), out.Path()}).exitCode, 0);
    QStringList entries;
    for (const QString& name : QDir(out.Path()).entryList(QDir::Files, QDir::Name)) {
        entries << QFileInfo(name).completeBaseName();
    }
    tables.sort(Qt::CaseInsensitive);
    entries.sort(Qt::CaseInsensitive);
    EXPECT_EQ(entries, tables);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString file = out.File(tables[i] + QStringLiteral(".hvt"));
        EXPECT_EQ(records(file, tables[i]), targetRecords[static_cast<std::size_t>(i)]) << tables[i].toStdString();
    }
    // One archive made by the test and one made by the restore before it replaced the target.
    EXPECT_EQ(MatchingFiles(BackupFolder(), QString::fromLatin1(kBackupArchivePattern)).size(), 2);
}

TEST_F(Restore, IntoAFolderWithoutADatabaseBacksUpNothing) {
    AddEmployees(2);
    const QString archive = BackupEngine(Db(), BackupFolder(), m_progress).Run();
    m_clock.AdvanceMs(60'000);
    // The test never creates this folder, so the restore has to make it.
    const QString target = m_home.File(QStringLiteral("Empty")) + QLatin1Char('/');
    m_interaction.QueueAnswer(true);
    ASSERT_EQ(RestoreFromBackup(Ports(), archive, target), RestoreOutcome::Restored) << LastMessage().toStdString();
    // Only the archive that the test made is there: with no database in the target there was
    // nothing to save.
    EXPECT_EQ(MatchingFiles(BackupFolder(), QString::fromLatin1(kBackupArchivePattern)),
              QStringList{QFileInfo(archive).fileName()});
    EXPECT_EQ(Sqlite(DatabaseFile(target), QStringLiteral("SELECT ID FROM Per ORDER BY ID")),
              QStringLiteral("E1\nE2\n"));
}

struct RefusalCase {
    const char* name;
    bool loggedIn;
    const char* engine;
    bool answer;
    const char* message;  // null: none
    // Whether the confirmation is expected to appear. Both refusals with a message come before it,
    // so the user is not asked about a restore that cannot run.
    bool asked;
};
// GoogleTest finds this function by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RestoreRefusal : public Restore, public ::testing::WithParamInterface<RefusalCase> {
protected:
    // Opens the database with the case's engine. The inherited SetUp is not called, so nothing
    // else may be expected from it here.
    void SetUp() override { OpenDatabase(QString::fromLatin1(GetParam().engine)); }
};

TEST_P(RestoreRefusal, ChangesNothing) {
    const RefusalCase& c = GetParam();
    AddEmployees(2);
    const QString archive = BackupEngine(Db(), BackupFolder(), m_progress).Run();
    // Makes the table differ from the archive. Without this employee, a restore that went ahead by
    // mistake would leave the same records and go unnoticed.
    AddEmployees(1, QStringLiteral("N"));
    const QStringList perNow = Dump(QStringLiteral("Per"));
    m_interaction.QueueAnswer(c.answer);

    EXPECT_EQ(RestoreFromBackup(Ports(c.loggedIn), archive, DataFolder()), RestoreOutcome::NotStarted);
    EXPECT_EQ(m_interaction.Questions().size(), c.asked ? 1u : 0u);
    if (c.message == nullptr) {
        EXPECT_TRUE(m_interaction.Messages().empty());
    } else {
        ASSERT_EQ(m_interaction.Messages().size(), 1u);
        EXPECT_EQ(m_interaction.Messages()[0].text, QString::fromLatin1(c.message));
    }
    ASSERT_NE(m_db, nullptr);
    EXPECT_EQ(Dump(QStringLiteral("Per")), perNow);
    // Code 15 is the log entry that a restore writes with the archive's path, as the round trip
    // test reads it; a refused restore must not leave one.
    EXPECT_TRUE(Data().Log().Select(Query().Equals(LogTable::Code, 15)).empty());
    // Still just the test's own archive: no safety backup was made either.
    EXPECT_EQ(MatchingFiles(BackupFolder(), QString::fromLatin1(kBackupArchivePattern)).size(), 1);
}

// The two cases refused before the question have Yes queued, so their refusal cannot come from the
// answer.
INSTANTIATE_TEST_SUITE_P(Cases, RestoreRefusal,
                         ::testing::Values(RefusalCase{"NobodyLoggedIn", false, "", true, kLoginFirstText, false},
                                           RefusalCase{"ThroughAServer", true, "postgresql", true, kLocalAccessOnlyText,
                                                       false},
                                           RefusalCase{"AnswerNo", true, "", false, nullptr, true}),
                         CaseName());

// What a bad-input case builds on: a good archive of three employees and its table files.
struct Materials {
    QString good;
    QString files;  // the good archive's entries, extracted
    QString work;   // a folder for the case's own files
    [[nodiscard]] QString File(const QString& table) const { return files + table + QStringLiteral(".hvt"); }
    [[nodiscard]] QString Out(const QString& name) const { return work + name; }
};

// The builder is a std::function because some cases use plain functions and others the closures
// that Entries returns.
struct BadInputCase {
    const char* name;
    std::function<QString(const Materials&)> build;  // returns the archive to restore
    const char* failedItem;                          // the entry named in "Failed to extract ", or null
    const char* itemReason;                          // what follows the name
    const char* error;                               // a part of the "Restore error. " message
};
void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

// A zip archive keeps its directory at the end. Half of the file has lost it, so the archive
// cannot be opened at all and no single entry is named in the messages.
QString Truncated(const Materials& m) {
    const QByteArray bytes = ReadAll(m.good);
    WriteAll(m.Out(QStringLiteral("truncated.zip")), bytes.left(bytes.size() / 2));
    return m.Out(QStringLiteral("truncated.zip"));
}

QString Corrupt(const Materials& m) {
    QByteArray bytes = ReadAll(m.good);
    // The first entry's compressed data starts after its local header, name and extra field.
    const auto u16 = [&](int at) {
        // Zip stores numbers with the low byte first: 07 00 gives 7 | 0 << 8 = 7. The casts to
        // unsigned keep bytes above 0x7F from turning negative.
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    };
    // The fixed part of a local header is 30 bytes, with the name's length at offset 26 and the
    // extra field's at 28. For Log.hvt without an extra field, the data starts at 30 + 7 + 0 = 37.
    const int start = 30 + u16(26) + u16(28);
    // XOR with a nonzero value changes each of the 16 bytes for certain. The headers and the
    // directory stay intact, so the archive still opens and the fault shows only when this entry
    // is extracted.
    for (int i = 0; i < 16; ++i) bytes[start + 40 + i] = static_cast<char>(bytes[start + 40 + i] ^ 0x5a);
    WriteAll(m.Out(QStringLiteral("corrupt.zip")), bytes);
    return m.Out(QStringLiteral("corrupt.zip"));
}

// Returns a builder instead of an archive, because the cases are set up before any test has run
// and the materials do not exist yet. Each pair is an entry name and the table whose file supplies
// the bytes. The list is captured by value, since the parameter is gone when the builder runs.
std::function<QString(const Materials&)> Entries(std::vector<std::pair<QString, QString>> entries) {
    return [entries](const Materials& m) {
        std::vector<std::pair<QString, QString>> files;
        for (const auto& [name, table] : entries) files.emplace_back(name, m.File(table));
        return MakeArchive(m.Out(QStringLiteral("crafted.zip")), files);
    };
}

// The entry name is that of a real table, so only the content can give the file away; the message
// ends in SQLite's own words.
QString NotADatabase(const Materials& m) {
    WriteAll(m.Out(QStringLiteral("Per.hvt")), "ID,Name\r\nE1,Somebody\r\n");
    return MakeArchive(m.Out(QStringLiteral("crafted.zip")),
                       {{QStringLiteral("Per.hvt"), m.Out(QStringLiteral("Per.hvt"))}});
}

// The record is 22 bytes long, a 4-byte signature and 18 zero bytes, so the number of entries and
// the size of the directory are both zero.
QString NoEntries(const Materials& m) {
    // The end-of-directory record alone is an archive without entries.
    WriteAll(m.Out(QStringLiteral("empty.zip")), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    return m.Out(QStringLiteral("empty.zip"));
}

QString DuplicateKey(const Materials& m) {
    // Each file is sound; only the table's unique index, built at the target, refuses the second copy.
    const QString times = m.Out(QStringLiteral("Times.hvt"));
    // Works on a copy, so that the extracted files stay as the backup made them.
    EXPECT_TRUE(QFile::copy(m.File(QStringLiteral("Times")), times));
    // Doubles one record. This succeeds because the table in the archive's file has no unique
    // index to object.
    Sqlite(times, QStringLiteral("INSERT INTO Times SELECT * FROM Times LIMIT 1"));
    return MakeArchive(
        m.Out(QStringLiteral("crafted.zip")),
        {{QStringLiteral("Per.hvt"), m.File(QStringLiteral("Per"))}, {QStringLiteral("Times.hvt"), times}});
}

class RestoreBadInput : public Restore, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(RestoreBadInput, SaysWhyAndLosesNothingInPlace) {
    const BadInputCase& c = GetParam();
    AddEmployees(3);
    TempDir files;
    TempDir work;
    // The archive is made first, and its entries are then unpacked into the files folder for the
    // builders to use.
    Materials m{BackupEngine(Db(), BackupFolder(), m_progress).Run(), files.Path(), work.Path()};
    ASSERT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-q"), m.good, QStringLiteral("-d"), m.files}).exitCode,
              0);
    const QString archive = c.build(m);
    // The builders report trouble with EXPECT, which does not stop the test. This line does,
    // before a badly built archive could fail for the wrong reason.
    ASSERT_FALSE(HasFailure());
    // In place now differs from every archive.
    m_clock.AdvanceMs(60'000);
    AddEmployees(2, QStringLiteral("N"));
    const QStringList perNow = Dump(QStringLiteral("Per"));
    const QStringList timesNow = Dump(QStringLiteral("Times"));

    m_interaction.QueueAnswer(true);
    EXPECT_EQ(RestoreFromBackup(Ports(), archive, DataFolder()), RestoreOutcome::Failed);
    const std::vector<MessageRequest>& messages = m_interaction.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().kind, MessageKind::Error);
    EXPECT_TRUE(messages.back().text.startsWith(QStringLiteral("Restore error. ")));
    EXPECT_TRUE(messages.back().text.contains(QString::fromUtf8(c.error))) << messages.back().text.toStdString();
    // A fault in one entry gives two messages: first the entry with its reason, then the closing
    // "Restore error. " text. A fault of the whole archive gives only the closing one.
    if (c.failedItem != nullptr) {
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Failed to extract ") + QString::fromUtf8(c.failedItem) +
                                                QStringLiteral(". ") + QString::fromUtf8(c.itemReason)))
            << messages[0].text.toStdString();
    } else {
        EXPECT_EQ(messages.size(), 1u);
    }

    EXPECT_FALSE(HasStagingLeft(DataFolder()));
    // Where "../Per.hvt" and "/Per.hvt" would have landed if their names had been followed.
    EXPECT_FALSE(QFileInfo::exists(m_home.File(QStringLiteral("Per.hvt"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/Per.hvt")));
    // Opening the database anew makes the dumps show what is stored on disk, and not something
    // still held by the earlier connection.
    CloseDatabase();
    OpenDatabase();
    EXPECT_EQ(Dump(QStringLiteral("Per")), perNow);
    EXPECT_EQ(Dump(QStringLiteral("Times")), timesNow);
}

// In the cases with two table entries the sound one comes first, so they also show that a good
// start is not kept when a later entry fails. PER.hvt beside Per.hvt counts as the same table,
// since table names are compared without regard to case. Names with backslashes or a drive letter
// are refused on each platform, not just on Windows.
INSTANTIATE_TEST_SUITE_P(
    Archives, RestoreBadInput,
    ::testing::Values(BadInputCase{"Truncated", Truncated, nullptr, "", "cannot be read: "},
                      BadInputCase{"Corrupt", Corrupt, "Log.hvt", "", "Restore error. Restore aborted."},
                      BadInputCase{"ParentFolder",
                                   Entries({{QStringLiteral("Per.hvt"), QStringLiteral("Per")},
                                            {QStringLiteral("../Per.hvt"), QStringLiteral("Per")}}),
                                   "../Per.hvt", "Its name points outside the target folder.", "Restore aborted."},
                      BadInputCase{"AbsolutePath", Entries({{QStringLiteral("/Per.hvt"), QStringLiteral("Per")}}),
                                   "/Per.hvt", "Its name points outside the target folder.", "Restore aborted."},
                      BadInputCase{"DriveLetter", Entries({{QStringLiteral("C:Per.hvt"), QStringLiteral("Per")}}),
                                   "C:Per.hvt", "Its name points outside the target folder.", "Restore aborted."},
                      BadInputCase{"Backslashes", Entries({{QStringLiteral("..\\Per.hvt"), QStringLiteral("Per")}}),
                                   "..\\Per.hvt", "Its name points outside the target folder.", "Restore aborted."},
                      BadInputCase{"SubFolder", Entries({{QStringLiteral("old/Per.hvt"), QStringLiteral("Per")}}),
                                   "old/Per.hvt", "Its name is not a bare file name.", "Restore aborted."},
                      BadInputCase{"OtherFile", Entries({{QStringLiteral("notes.txt"), QStringLiteral("Per")}}),
                                   "notes.txt", "It is not a table file.", "Restore aborted."},
                      BadInputCase{"NotADatabase", NotADatabase, "Per.hvt",
                                   "Per.hvt is not a table file. file is not a database", "Restore aborted."},
                      BadInputCase{"AnotherTableUnderTheName",
                                   Entries({{QStringLiteral("Per.hvt"), QStringLiteral("Dept")}}), "Per.hvt",
                                   "It holds the table Dept.", "Restore aborted."},
                      BadInputCase{"TableTwice",
                                   Entries({{QStringLiteral("Per.hvt"), QStringLiteral("Per")},
                                            {QStringLiteral("PER.hvt"), QStringLiteral("Per")}}),
                                   "PER.hvt", "The archive holds the table PER twice.", "Restore aborted."},
                      BadInputCase{"NoEntries", NoEntries, nullptr, "", "holds no tables."},
                      BadInputCase{"RecordsBreakingAnIndex", DuplicateKey, nullptr, "", "UNIQUE constraint failed"}),
    CaseName());

struct TargetCase {
    const char* name;
    const char* databaseFile;  // what stands where the target's database file goes; null: the target is a file
    // FILE stands for the path of the target's database file, which is known only while the test
    // runs.
    const char* error;
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class RestoreTarget : public Restore, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(RestoreTarget, ThatCannotBeWrittenSaysWhyAndKeepsWhatIsThere) {
    const TargetCase& c = GetParam();
    AddEmployees(2);
    const QString archive = BackupEngine(Db(), BackupFolder(), m_progress).Run();
    const QStringList perNow = Dump(QStringLiteral("Per"));
    const QString target = m_home.File(QStringLiteral("Target")) + QLatin1Char('/');
    const QByteArray garbage("not a database, but somebody's file");
    // A null leaves a plain file where the target folder should be, "folder" puts a directory in
    // the database file's place, and any other text writes a file there that is no database.
    if (c.databaseFile == nullptr) {
        WriteAll(m_home.File(QStringLiteral("Target")), garbage);
    } else if (QByteArray(c.databaseFile) == "folder") {
        // mkpath creates the missing parents too, so this makes both the target and a folder named
        // horvik.db inside it.
        QDir().mkpath(DatabaseFile(target));
    } else {
        QDir().mkpath(target);
        WriteAll(DatabaseFile(target), garbage);
    }

    m_interaction.QueueAnswer(true);
    EXPECT_EQ(RestoreFromBackup(Ports(), archive, target), RestoreOutcome::Failed);
    ASSERT_FALSE(m_interaction.Messages().empty());
    // Turns "FILE is not a Horvik database" into the full path ending in Target/horvik.db,
    // followed by the same words.
    const QString error = QString::fromUtf8(c.error).replace(QStringLiteral("FILE"), DatabaseFile(target));
    EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("Restore error. ") + error)) << LastMessage().toStdString();
    if (c.databaseFile == nullptr) {
        // What stood in the way must still be there afterwards, byte for byte, or as a folder in
        // the second case.
        EXPECT_EQ(ReadAll(m_home.File(QStringLiteral("Target"))), garbage);
    } else if (QByteArray(c.databaseFile) == "folder") {
        EXPECT_TRUE(QFileInfo(DatabaseFile(target)).isDir());
    } else {
        EXPECT_EQ(ReadAll(DatabaseFile(target)), garbage);
        EXPECT_FALSE(HasStagingLeft(target));
    }
    // The failure may come before or after the restore closes the database, so it is opened only
    // when it is really closed. The dump then shows that the current data did not suffer from a
    // restore meant for another folder.
    if (m_db == nullptr) OpenDatabase();
    EXPECT_EQ(Dump(QStringLiteral("Per")), perNow);
}

// "unable to open database file" is SQLite's own text for a path it cannot open as a file, here a
// directory.
INSTANTIATE_TEST_SUITE_P(Targets, RestoreTarget,
                         ::testing::Values(TargetCase{"TargetIsAFile", nullptr, "Unable to create directory: "},
                                           TargetCase{"DatabaseIsNoDatabase", "garbage",
                                                      "FILE is not a Horvik database or is damaged; restore a backup."},
                                           TargetCase{"DatabaseIsAFolder", "folder", "unable to open database file"}),
                         CaseName());

}  // namespace
}  // namespace horvik::test
