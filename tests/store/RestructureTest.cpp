/*
 * Checks how tables stored under an older definition are brought up to the one in the code when
 * the program opens its folder. Most tests work in two runs: the first stores records and puts
 * tables back to an older shape with RestructureTable, the second opens everything again and looks
 * at the result. The folder carries the data between them, so the first run sits in its own block
 * and is destroyed before the second begins. Only the second run goes through the Database hook
 * into Restructurer, with its question and backup. The last test compares definitions in memory.
 */
#include "core/Clock.h"
#include "core/HorvikError.h"
#include "core/ReadyCounter.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/Restructure.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

// A program run on the folder: the data module with the restructure question, backup and progress.
struct ProgramRun {
    ProgramRun(const QString& folder, const Clock& clock, bool answer = true)
        : interaction(ready),
          db(SqliteEngine::OpenFolder(folder), clock, nullptr),
          restructurer(db, interaction, progress, folder, [this] { ++backups; }) {
        // One answer is queued per run, so a run is prepared for a single question however many
        // tables have changed.
        interaction.QueueAnswer(answer);
        // The hook is set before the data module is built, so it is in place when OpenAll meets a
        // stored definition that differs. It captures this, as the backup callback does, so a run
        // must stay at the address where it was built.
        db.restructure = [this](Tdb& t, const TableDef& stored) {
            // The name is noted before the restructure starts, so a table whose restructure throws
            // is in the list too.
            restructured << t.TableName();
            restructurer.Restructure(t, stored);
        };
        data = std::make_unique<DataModule>(db);
    }

    // The order of the members matters, because they are constructed in it: interaction needs
    // ready, and restructurer needs db, interaction and progress. Destruction goes the other way,
    // so data is gone before the db it was made with.
    ReadyCounter ready;
    ScriptedInteraction interaction;
    NoProgress progress;
    Database db;
    Restructurer restructurer;
    std::unique_ptr<DataModule> data;
    int backups = 0;
    QStringList restructured;
};

// The code definition of a table with changes, as an older version would have stored it.
TableDef OlderDefinition(const Tdb& table, const std::function<void(TableDef&)>& change, const QString& stamp) {
    // Starts from an empty definition with the same name, so the old version has just the fields
    // and indexes that change adds. The block size is copied because a different one would count
    // as a difference by itself.
    TableDef old(table.TableName());
    old.SetBlockSize(table.Def().BlockSize());
    change(old);
    // Set after change has run, so the stamp passed in is the one that stays.
    old.SetVersionStamp(stamp);
    return old;
}

// Copies a definition's fields except the named ones, then adds the extra ones.
std::function<void(TableDef&)> Without(const Tdb& table, QStringList drop, std::vector<FieldDef> extra = {}) {
    // The table is captured by reference and its definition is read only when the function is
    // called, so the table must still exist then. The lists are copied.
    return [&table, drop, extra](TableDef& def) {
        for (const FieldDef& f : table.Def().Fields()) {
            if (!drop.contains(f.name, Qt::CaseInsensitive)) def.AddField(f);
        }
        // Extra fields go to the end. Dropping a field and passing it again as an extra therefore
        // moves it to the last place without removing it.
        for (const FieldDef& f : extra) def.AddField(f);
        for (const IndexDef& ix : table.Def().Indexes()) {
            // An index stays only if all its fields are still there, so dropping one field of a
            // two-field index drops the whole index. The check comes after the extras are added,
            // so an index on a moved field is kept.
            bool keep = true;
            for (const QString& f : ix.fields) keep = keep && def.HasField(f);
            if (keep) def.DefineIndex(ix.name, ix.fields.join(QLatin1Char(',')), ix.options);
        }
    };
}

class Restructuring : public ::testing::Test {
protected:
    // Creates the tables with the current definitions. New tables have no older form, so the hook
    // must not be called for them.
    void SetUp() override {
        ProgramRun first(m_dir.Path(), m_clock);
        first.data->OpenAll();
        EXPECT_TRUE(first.restructured.isEmpty());
    }

    TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
};

TEST_F(Restructuring, AnEqualDefinitionOpensAsItIsAlsoUnderAnotherVersionStamp) {
    {
        ProgramRun run(m_dir.Path(), m_clock);
        // Changes the stamp in the stored rows directly and leaves the definitions alone, so the
        // stamp is the only thing that differs in the next run.
        run.db.Db().Execute(QStringLiteral("UPDATE HorvikDefinitions SET Version = '1999.1'"));
    }
    ProgramRun run(m_dir.Path(), m_clock);
    run.data->OpenAll();
    EXPECT_TRUE(run.restructured.isEmpty());
    EXPECT_TRUE(run.interaction.Questions().empty());
}

TEST_F(Restructuring, TwoChangedTablesGiveOneQuestionOneBackupAndTwoRestructures) {
    {
        ProgramRun run(m_dir.Path(), m_clock);
        run.data->OpenAll();
        Record job = run.data->Acct().NewImage();
        job.Set(Acct::ID, QStringLiteral("J1"));
        run.data->Acct().InsertImage(job);
        Record dept = run.data->Dept().NewImage();
        dept.Set(Dept::ID, QStringLiteral("D1"));
        dept.Set(Dept::PaychexDept, QStringLiteral("PX"));
        run.data->Dept().InsertImage(dept);
        // An older version had Dept's PaychexDept last and knew no shift times.
        RestructureTable(run.db, run.data->Dept().Def(),
                         OlderDefinition(run.data->Dept(),
                                         Without(run.data->Dept(), {QStringLiteral("PaychexDept"), QStringLiteral("SD1StartTime")},
                                                 {run.data->Dept().Def().Field(Dept::PaychexDept)}),
                                         QStringLiteral("2020.1")));
        // Dept was put back first and Acct second, yet the next run reports Acct before Dept: the
        // order follows OpenAll, not the order of these calls.
        RestructureTable(run.db, run.data->Acct().Def(),
                         OlderDefinition(run.data->Acct(), Without(run.data->Acct(), {QStringLiteral("Position")}),
                                         QStringLiteral("2020.1")));
    }
    ProgramRun run(m_dir.Path(), m_clock);
    run.data->OpenAll();
    EXPECT_EQ(run.restructured, (QStringList{QStringLiteral("Acct"), QStringLiteral("Dept")}));
    ASSERT_EQ(run.interaction.Questions().size(), 1u);
    // The question names only the first table met, Acct. The yes given there also covers Dept.
    EXPECT_EQ(run.interaction.Questions()[0].text,
              m_dir.Path() + QStringLiteral("Acct table was created with a different version of Horvik and needs to be "
                                            "restructured. Perform restructure now?"));
    EXPECT_TRUE(run.interaction.Questions()[0].defaultYes);
    EXPECT_EQ(run.backups, 1);
    // A field that only moved keeps its data; a field the old version lacked starts empty.
    std::vector<Record> depts = run.data->Dept().Select(Query());
    ASSERT_EQ(depts.size(), 1u);
    EXPECT_EQ(depts[0].Text(Dept::PaychexDept), QStringLiteral("PX"));
    EXPECT_EQ(depts[0].Date(Dept::SD1StartTime), DateTime());
    EXPECT_EQ(run.data->Acct().Select(Query())[0].Text(Acct::ID), QStringLiteral("J1"));
    EXPECT_EQ(run.db.StoredDefinition(QStringLiteral("Dept"))->VersionStamp(), QStringLiteral("2023.10290"));

    // A third run shows that the new definitions were stored: had the old ones remained, the same
    // tables would be restructured again.
    ProgramRun again(m_dir.Path(), m_clock);
    again.data->OpenAll();
    EXPECT_TRUE(again.restructured.isEmpty());
}

TEST_F(Restructuring, ARenamedFieldLosesItsDataAndANewBooleanIsFalse) {
    {
        ProgramRun run(m_dir.Path(), m_clock);
        run.data->OpenAll();
        Record r = run.data->Dept().NewImage();
        r.Set(Dept::ID, QStringLiteral("D1"));
        r.Set(Dept::PaychexDept, QStringLiteral("PX"));
        run.data->Dept().InsertImage(r);
        // The renamed field is a copy that differs only in its name. Fields are matched by name,
        // so PayDept does not count as PaychexDept although type and size agree.
        FieldDef renamed = run.data->Dept().Def().Field(Dept::PaychexDept);
        renamed.name = QStringLiteral("PayDept");
        RestructureTable(run.db, run.data->Dept().Def(),
                         OlderDefinition(run.data->Dept(), Without(run.data->Dept(), {QStringLiteral("PaychexDept")}, {renamed}),
                                         QStringLiteral("2020.1")));
    }
    ProgramRun run(m_dir.Path(), m_clock);
    run.data->OpenAll();
    Record r = run.data->Dept().Select(Query())[0];
    EXPECT_TRUE(r.Text(Dept::PaychexDept).isEmpty());
    EXPECT_EQ(r.Text(Dept::ID), QStringLiteral("D1"));
    EXPECT_FALSE(run.db.StoredDefinition(QStringLiteral("Dept"))->HasField(QStringLiteral("PayDept")));
    // The empty values are real values: a query for them finds the record.
    EXPECT_EQ(run.data->Dept().Select(Query().Equals(Dept::SD1Rate, Money())).size(), 1u);
}

TEST_F(Restructuring, RefusedRestructureStopsWithTheBackupMessage) {
    {
        ProgramRun run(m_dir.Path(), m_clock);
        run.data->OpenAll();
        RestructureTable(run.db, run.data->Dept().Def(),
                         OlderDefinition(run.data->Dept(), Without(run.data->Dept(), {QStringLiteral("SD2Rate")}),
                                         QStringLiteral("2020.1")));
    }
    // The answer is no this time, so OpenAll has to end in an exception.
    ProgramRun run(m_dir.Path(), m_clock, false);
    try {
        run.data->OpenAll();
        FAIL() << "a refused restructure opened the table";
    } catch (const HorvikError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("Backup required before updating."));
    }
    // The refusal comes before the backup callback, so nothing was counted.
    EXPECT_EQ(run.backups, 0);
}

TEST_F(Restructuring, OldPhaseSlotsOfJobsBecomePhaseRecordsInSlotOrder) {
    QString jobLink;
    {
        ProgramRun run(m_dir.Path(), m_clock);
        run.data->OpenAll();
        Record job = run.data->Acct().NewImage();
        job.Set(Acct::ID, QStringLiteral("J1"));
        run.data->Acct().InsertImage(job);
        jobLink = job.Text(Acct::Link);
        // The current Acct has no slot fields, so a scratch definition per slot is used to produce
        // them. Three slots of three fields give nine extra columns.
        std::vector<FieldDef> slots;
        for (int n = 1; n <= 3; ++n) {
            TableDef scratch;
            scratch.DefineLink(QStringLiteral("Phase%1").arg(n));
            scratch.DefineFloat(QStringLiteral("Hours%1").arg(n), 10, 2);
            scratch.DefineBoolean(QStringLiteral("Enabled%1").arg(n));
            for (const FieldDef& f : scratch.Fields()) slots.push_back(f);
        }
        RestructureTable(run.db, run.data->Acct().Def(),
                         OlderDefinition(run.data->Acct(), Without(run.data->Acct(), {}, slots), QStringLiteral("5.0")));
        // Written in SQL because the columns exist only in the old shape. Slot 2 is left unfilled
        // and slot 3 gets no Enabled value, which gives the two cases checked below.
        run.db.Db().Execute(QStringLiteral("UPDATE \"Acct\" SET \"Phase1\" = '000000000011', \"Hours1\" = 2.5, "
                                           "\"Enabled1\" = 1, \"Phase3\" = '000000000013', \"Hours3\" = 4"));
    }
    ProgramRun run(m_dir.Path(), m_clock);
    run.data->OpenAll();
    std::vector<Record> est = run.data->Est().Select(Query().OrderBy(Est::Position));
    // Three slots give two records, since the unfilled slot 2 makes none.
    ASSERT_EQ(est.size(), 2u);
    EXPECT_EQ(est[0].Text(Est::Job), jobLink);
    EXPECT_EQ(est[0].Text(Est::Phase), QStringLiteral("000000000011"));
    EXPECT_EQ(est[0].Float(Est::Hours), 2.5);
    EXPECT_TRUE(est[0].Bool(Est::Enabled));
    EXPECT_EQ(est[0].Int(Est::Position), 1);
    EXPECT_EQ(est[1].Text(Est::Phase), QStringLiteral("000000000013"));
    EXPECT_FALSE(est[1].Bool(Est::Enabled));
    // Position keeps the slot number, so the second record has 3 and not 2. The gap shows where
    // the empty slot was.
    EXPECT_EQ(est[1].Int(Est::Position), 3);
    EXPECT_FALSE(run.data->Acct().Def().HasField(QStringLiteral("Phase1")));
}

TEST_F(Restructuring, TimesWithoutDeptTakeTheirEmployeesDepartment) {
    QString known;
    {
        ProgramRun run(m_dir.Path(), m_clock);
        run.data->OpenAll();
        Record dept = run.data->Dept().NewImage();
        dept.Set(Dept::ID, QStringLiteral("D1"));
        run.data->Dept().InsertImage(dept);
        Record emp = run.data->Per().NewImage();
        emp.Set(Per::ID, QStringLiteral("E1"));
        emp.Set(Per::Dept, dept.Get(Dept::Link));
        run.data->Per().InsertImage(emp);
        known = dept.Text(Dept::Link);
        // One time belongs to the employee just stored, the other to a link that no employee
        // record here has.
        for (const Value& who : {emp.Get(Per::Link), Value(QStringLiteral("000100000099"))}) {
            Record t = run.data->Times().NewImage();
            t.Set(Times::Emp, who);
            run.data->Times().InsertImage(t);
        }
        RestructureTable(run.db, run.data->Times().Def(),
                         OlderDefinition(run.data->Times(), Without(run.data->Times(), {QStringLiteral("Dept")}),
                                         QStringLiteral("6.0")));
    }
    ProgramRun run(m_dir.Path(), m_clock);
    run.data->OpenAll();
    // Sorting by Link is expected to give the order of insertion, so times[0] is the known
    // employee's and times[1] the unknown one's.
    std::vector<Record> times = run.data->Times().Select(Query().OrderBy(Times::Link));
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0].Text(Times::Dept), known);
    EXPECT_TRUE(times[1].Text(Times::Dept).isEmpty()) << "an employee no longer on file leaves Dept empty";
}

TEST_F(Restructuring, SecurityProfilesGainTheClockDisplayRightsByTheirOldVersion) {
    struct Case {
        const char* stamp;
        bool granted;
    };
    // The stamp decides the rights: 7.5 is old enough to gain them, 2023.10290 is not, and beta,
    // which is no number, is treated like an old version.
    for (const Case& c : {Case{"7.5", true}, Case{"2023.10290", false}, Case{"beta", true}}) {
        // Each case gets its own folder, so a profile from one case can't turn up in the next. It
        // is declared before the runs and so outlives them.
        TempDir dir;
        {
            ProgramRun run(dir.Path(), m_clock);
            run.data->OpenAll();
            Record profile = run.data->Sp().NewImage();
            profile.Set(SP::ID, QStringLiteral("CLERK"));
            run.data->Sp().InsertImage(profile);
            // USERREPORT50 is dropped merely to make the definitions differ. A different stamp
            // alone would not start a restructure, and the rights would then never be looked at.
            RestructureTable(run.db, run.data->Sp().Def(),
                             OlderDefinition(run.data->Sp(), Without(run.data->Sp(), {QStringLiteral("USERREPORT50")}),
                                             QString::fromLatin1(c.stamp)));
        }
        ProgramRun run(dir.Path(), m_clock);
        run.data->OpenAll();
        Record profile = run.data->Sp().Select(Query())[0];
        for (const char* right : {"CMSHOWHOURS", "CMSHOWDAYHOURS", "CMSHOWWEEKHOURS"}) {
            EXPECT_EQ(profile.ByName(QString::fromLatin1(right)).ToBool(), c.granted) << c.stamp << " " << right;
        }
        // CMREPORTS stays off for all three stamps; the next test shows a stamp that does grant
        // it.
        EXPECT_FALSE(profile.ByName(QStringLiteral("CMREPORTS")).ToBool()) << c.stamp;
        EXPECT_EQ(run.data->Log().Select(Query().Equals(LogTable::Code, 2)).size(), 0u) << "not logged";
    }
}

TEST_F(Restructuring, TheOldestProfilesGainTheBasicRightsAndLoggedOutLosesMail) {
    {
        ProgramRun run(m_dir.Path(), m_clock);
        run.data->OpenAll();
        for (const char* id : {"LOGGEDOUT", "CLERK"}) {
            Record profile = run.data->Sp().NewImage();
            profile.Set(SP::ID, QString::fromLatin1(id));
            // Both profiles start with mail on, so a loss for LOGGEDOUT alone can be seen.
            profile.Set(QStringLiteral("FVMail"), true);
            run.data->Sp().InsertImage(profile);
        }
        RestructureTable(run.db, run.data->Sp().Def(),
                         OlderDefinition(run.data->Sp(), Without(run.data->Sp(), {QStringLiteral("USERREPORT50")}),
                                         QStringLiteral("DataDict 2.0")));
    }
    ProgramRun run(m_dir.Path(), m_clock);
    run.data->OpenAll();
    for (const Record& p : run.data->Sp().Select(Query())) {
        const bool loggedOut = p.Text(SP::ID) == QStringLiteral("LOGGEDOUT");
        EXPECT_TRUE(p.ByName(QStringLiteral("CMREPORTS")).ToBool());
        EXPECT_TRUE(p.ByName(QStringLiteral("CMCALENDAR")).ToBool());
        // The clock display right is not granted here, unlike for 7.5 and beta: this stamp takes
        // the path of the basic rights instead.
        EXPECT_FALSE(p.ByName(QStringLiteral("CMSHOWHOURS")).ToBool());
        EXPECT_EQ(p.ByName(QStringLiteral("FVMail")).ToBool(), !loggedOut);
        EXPECT_EQ(p.ByName(QStringLiteral("ASKPASSWORDFOREMPLREPORTS")).ToBool(), loggedOut);
    }
}

TEST_F(Restructuring, ALogWithoutRecordNumbersIsEmptiedFirst) {
    {
        ProgramRun run(m_dir.Path(), m_clock);
        run.data->OpenAll();
        // Gives the log an entry to lose, so that the count of 0 at the end means something.
        run.db.WriteLogEntry(29, QString(), QString(), QStringLiteral("old entry"));
        // All fields are kept and only the indexes change: none of the current ones is copied, and
        // one on UpdDate takes their place.
        TableDef old = OlderDefinition(run.data->Log(), [&run](TableDef& def) {
            for (const FieldDef& f : run.data->Log().Def().Fields()) def.AddField(f);
            def.DefineIndex(QStringLiteral("Updated"), QStringLiteral("UpdDate"));
        }, QStringLiteral("3.0"));
        RestructureTable(run.db, run.data->Log().Def(), old);
    }
    ProgramRun run(m_dir.Path(), m_clock);
    run.data->OpenAll();
    EXPECT_EQ(run.restructured, QStringList{QStringLiteral("Log")});
    // Zero also means that the restructure left no entry of its own in the log.
    EXPECT_EQ(run.data->Log().RecordCount(), 0);
}

TEST(DefinitionDifferencesTest, NamesWhatDiffers) {
    TableDef a(QStringLiteral("T"));
    a.DefineLinkKey();
    a.DefineText(QStringLiteral("Name"), 20);
    TableDef b = a;
    EXPECT_TRUE(DefinitionDifferences(a, b).isEmpty());
    // The stamp is not compared, which is why a new program version alone leaves the tables as
    // they are.
    b.SetVersionStamp(QStringLiteral("other"));
    EXPECT_TRUE(DefinitionDifferences(a, b).isEmpty());
    // Built anew with the same name and key, so the width of Name, 20 against 30, is the single
    // difference.
    TableDef wider(QStringLiteral("T"));
    wider.DefineLinkKey();
    wider.DefineText(QStringLiteral("Name"), 30);
    EXPECT_EQ(DefinitionDifferences(a, wider).size(), 1);
    TableDef block = a;
    block.SetBlockSize(8192);
    EXPECT_EQ(DefinitionDifferences(a, block).size(), 1);
    TableDef indexed = a;
    indexed.DefineIndex(QStringLiteral("Name"), QStringLiteral("Name"), kIndexCaseInsensitive);
    // Only asks for at least one difference, so the test does not fix how many entries a new index
    // gives.
    EXPECT_FALSE(DefinitionDifferences(a, indexed).isEmpty());
}

}  // namespace
}  // namespace horvik::test
