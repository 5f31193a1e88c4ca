#include "maintenance/Pack.h"
#include "store/Tdb.h"

#include <QDir>
#include <QFile>

#include "MaintenanceFixture.h"

namespace horvik::test {
namespace {

class Pack : public MaintenanceFixture {
protected:
    [[nodiscard]] PackPorts Ports() { return {Db(), BackupFolder(), m_interaction, m_progress}; }
    std::int64_t Pragma(const char* name) {
        std::unique_ptr<Statement> s = Db().Db().Prepare(QStringLiteral("PRAGMA ") + QString::fromLatin1(name));
        return s->Step() ? s->Int64(0) : -1;
    }
    [[nodiscard]] QStringList PackLines() const {
        QStringList lines;
        for (const QString& line : ProgramLogLines()) {
            if (line.contains(QStringLiteral("Pack")) || line.contains(QStringLiteral("database pack"))) {
                lines << line.section(QStringLiteral(" : "), 1);
            }
        }
        return lines;
    }
};

TEST_F(Pack, BacksUpRebuildsEveryTableAndGivesTheSpaceOfDeletedRecordsBack) {
    AddEmployees(3);
    {
        Transaction tx(Db());
        for (int i = 0; i < 2000; ++i) Db().WriteLogEntry(29, QString(), QString(), QString(400, QLatin1Char('x')));
        tx.Commit();
    }
    // SQLite keeps the emptied pages in the file on its free list, so the space of 2000 texts of
    // 400 characters stays taken until the pack.
    Db().Db().Execute(QStringLiteral("DELETE FROM \"Log\""));
    const std::vector<Record> per = Rows(QStringLiteral("Per"));
    const std::int64_t pagesBefore = Pragma("page_count");
    // Without free pages here, the checks after the pack would prove nothing.
    ASSERT_GT(Pragma("freelist_count"), 0);

    EXPECT_TRUE(PackFiles(Ports()));
    EXPECT_TRUE(m_interaction.Messages().empty());
    EXPECT_EQ(Pragma("freelist_count"), 0);
    EXPECT_LT(Pragma("page_count"), pagesBefore);
    EXPECT_EQ(Rows(QStringLiteral("Per")), per);
    EXPECT_EQ(MatchingFiles(BackupFolder(), QString::fromLatin1(kBackupArchivePattern)).size(), 1);

    const QString file = DataFolder() + QStringLiteral("horvik.db");
    QStringList expected{QStringLiteral("Status. Begin database pack.")};
    for (const auto& t : Db().Tables())
        expected << QStringLiteral("Status. Packing ") + file + QStringLiteral(": ") + t->TableName();
    // The last packing line names the file alone, after one line for each table in the order of
    // Tables().
    expected << QStringLiteral("Status. Packing ") + file << QStringLiteral("Status. Pack complete.");
    EXPECT_EQ(PackLines(), expected);
}

TEST_F(Pack, OnAServerOnlyPointsToTheServerMonitor) {
    CloseDatabase();
    OpenDatabase(QStringLiteral("postgresql"));
    EXPECT_FALSE(PackFiles(Ports()));
    ASSERT_EQ(m_interaction.Messages().size(), 1u);
    EXPECT_EQ(m_interaction.Messages()[0].text, QStringLiteral("Please use Server Monitor to perform Pack/Rebuild"));
    EXPECT_TRUE(MatchingFiles(BackupFolder(), QString::fromLatin1(kBackupArchivePattern)).isEmpty());
    EXPECT_TRUE(PackLines().isEmpty());
}

TEST_F(Pack, StopsWhenTheBackupFails) {
    // A plain file takes the backup folder's name, so creating the folder must fail.
    QFile blocker(m_home.File(QStringLiteral("Backup")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(PackFiles(Ports()));
    const QStringList lines = PackLines();
    // The error stands alone, without the begin line: the backup runs before the pack reports its
    // start.
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        lines[0].startsWith(QStringLiteral("Error. Pack stopped, the backup failed: Unable to create directory: ")));
}

}  // namespace
}  // namespace horvik::test
