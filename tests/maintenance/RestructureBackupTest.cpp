/*
 * Checks that a session which finds its stored Dept table outdated first archives that table as it
 * stands and then restructures it. A first session creates the database with one record and takes
 * a field away again, so a second session with the same options and folders meets the older
 * definition. The archive is unpacked with unzip and its table file read with sqlite3, which keeps
 * the check independent of the program's own reading code.
 */
#include "shell/Session.h"
#include "store/Restructure.h"
#include "store/Tdb.h"
#include "store/schema/TimesTables.h"

#include "MaintenanceFixture.h"

namespace horvik::test {
namespace {

// The program's own session makes the backup that a restructure asks for, before the table changes.
TEST(RestructureBackup, HoldsTheTableInTheDefinitionItHadBefore) {
    TempDir home;
    HostEnvironment env;
    env.variables.insert(QStringLiteral("HORVIK_HOME"), home.Path());
    env.userDataFolder = home.File(QStringLiteral("user"));
    env.desktopFolder = home.File(QStringLiteral("Desktop"));
    const SessionOptions options{home.Path(), QString(), QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5))};
    ReadyCounter ready;
    ScriptedInteraction interaction(ready);
    NoProgress progress;

    TableDef older(QStringLiteral("Dept"));
    {
        // The inner scope ends this session before the second one opens the same database.
        Session earlier(options, env);
        earlier.OpenDatabase(interaction, progress);
        Tdb& dept = earlier.Data().Dept();
        Record d = dept.NewImage();
        d.Set(Dept::ID, QStringLiteral("D1"));
        dept.InsertImage(d);
        for (const FieldDef& f : dept.Def().Fields()) {
            if (f.name != QStringLiteral("SD2Rate")) older.AddField(f);
        }
        for (const IndexDef& ix : dept.Def().Indexes())
            older.DefineIndex(ix.name, ix.fields.join(QLatin1Char(',')), ix.options);
        older.SetVersionStamp(QStringLiteral("2020.1"));
        RestructureTable(earlier.Db(), dept.Def(), older);
    }

    Session session(options, env);
    session.OpenDatabase(interaction, progress);
    // The same interaction serves both sessions, so this single question is the total of the two
    // openings.
    ASSERT_EQ(interaction.Questions().size(), 1u);
    EXPECT_TRUE(session.Db().StoredDefinition(QStringLiteral("Dept"))->HasField(QStringLiteral("SD2Rate")));

    const QStringList archives =
        MatchingFiles(session.TheFolders().Backup(), QString::fromLatin1(kBackupArchivePattern));
    // The name carries the time from the session options: 19 December 2026, 13:30:05 gives
    // 2026.12.19 13.30.05.
    ASSERT_EQ(archives, QStringList{QStringLiteral("HVBackup 2026.12.19 13.30.05.zip")});
    TempDir out;
    ASSERT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-q"), session.TheFolders().Backup() + archives[0],
                                                QStringLiteral("-d"), out.Path()})
                  .exitCode,
              0);
    const QString file = out.File(QStringLiteral("Dept.hvt"));
    ToolResult def =
        RunTool(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT Definition FROM HorvikDefinitions")});
    // The sqlite3 tool ends its output with a newline, which the serialized definition lacks,
    // hence the trim.
    EXPECT_EQ(def.out.trimmed(), older.Serialize());
    ToolResult rows = RunTool(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT ID FROM Dept")});
    EXPECT_EQ(rows.out, QStringLiteral("D1\n"));
}

}  // namespace
}  // namespace horvik::test
