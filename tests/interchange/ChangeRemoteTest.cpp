/*
 * Runs the update and export dialogs against a real server database: location 1 is local, location
 * 2 lives on the PostgreSQL test server. The fixture writes location 2's server details into
 * location 1's tables, and the update finds and opens the server from there, while the tests use
 * their own connection to prepare and inspect it. Results are read from the status lines, the
 * stored records, the scripted user interface and a clock setter that only records. Without a test
 * server the remote site stays null, so a test checks for it before anything else.
 */
#include "access/Passwords.h"
#include "core/Clock.h"
#include "core/LogCodes.h"
#include "core/Progress.h"
#include "core/ReadyCounter.h"
#include "core/Zip.h"
#include "store/TableFile.h"
#include "interchange/ChangeExchangeRemote.h"
#include "store/schema/AdminTables.h"
#include "store/schema/TimesTables.h"

#include <gtest/gtest.h>

#include "ExchangeSites.h"
#include "support/EngineChoice.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace horvik::test {
namespace {

// Kept within December 2026 like the fixture's fixed clock, so that records fall inside or outside
// the date ranges by design.
DateTime At(int day, int hour, int minute = 0) { return DateTime::FromParts(2026, 12, day, hour, minute); }

// Stands in for setting the computer's clock. An attempt is recorded even when it is refused, so a
// test can tell "refused" from "never tried"; the error text is written only on refusal.
class RecordingClockSetter final : public ClockSetter {
public:
    bool SetLocal(const QDateTime& local, QString* error) override {
        set << local;
        if (!permitted) *error = QStringLiteral("Operation not permitted");
        return permitted;
    }
    QList<QDateTime> set;
    bool permitted = true;
};

// Location 1 on SQLite, this workstation's, and location 2 in a database of the test server, which
// location 1 knows by its server name.
class ChangeRemoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestStore(EngineKind::Postgres, m_store);
        // Leaves remote null when there is no server to test against, and the tests then return at
        // once.
        if (!m_store) return;
        remote = std::make_unique<ExchangeSite>(2, clock, m_store->Open());
        m_serverName = m_store->ServerName();
        AddServerLocation(m_serverName, m_store->Settings().database,
                          m_store->ServerParameter("user", QStringLiteral("postgres")));
    }

    // Location 2's record at location 1, and location 1's MasterLocation pointing at it.
    void AddServerLocation(const QString& serverName, const QString& database, const QString& user) {
        Record loc = local.Data().Loc().NewImage();
        local.Location().FillNewDefaults(loc);
        loc.Set(Loc::ID, 2);
        loc.Set(Loc::Current, false);
        loc.Set(Loc::ServerName, serverName);
        loc.Set(Loc::ServerAlias, database);
        loc.Set(Loc::ServerLoginID, user);
        // Scrambled with the same key that Context() hands to the update, which needs it to get
        // the password back.
        loc.Set(Loc::ServerLoginPwd, ScramblePassword(QString(), m_key));
        loc.Set(Loc::SyncClock, true);
        local.Put(local.Data().Loc(), loc, At(1, 8));
        Record own = *local.Find(local.Data().Loc(), 1);
        own.Set(Loc::MasterLocation, 2);
        ChangeLogOff off(local.Db());
        ASSERT_TRUE(local.Data().Loc().UpdateImage(own, {}, false));
        // The configuration was loaded before MasterLocation changed, so it is read again;
        // otherwise the dialog would not start at location 2.
        local.Location().Load();
    }

    // The remote site is not passed in: the update has to reach location 2 through ConnectServer
    // and the location record, as it would in use.
    RemoteUpdateContext Context() {
        return RemoteUpdateContext{
            ChangeExchangeContext{DataExchangeContext{local.Data(), local.Location(), local.Copies(), ui, progress,
                                                      QString(), QDate(2026, 12, 16)},
                                  QString(), {}},
            ConnectServer, &setter, m_key};
    }
    // An update of December 1 to 16.
    bool Update(UpdateStatus& status, bool syncTime = false) {
        TUpdDatForm form(Context());
        // Only the start is set. The end stays at the context's date, December 16, so the records
        // dated December 9 to 12 in the tests fall inside.
        form.SetStartDate(QDate(2026, 12, 1));
        // Set every time because the dialog takes its starting value from the location record,
        // where SyncClock is on.
        form.SetSyncTime(syncTime);
        return form.BitBtn1Click(status);
    }
    UpdateStatus Status() {
        return UpdateStatus(local.Db().Formats(), [this] { return local.Db().CurrentTime(); });
    }
    static QStringList Messages(const UpdateStatus& status) {
        QStringList texts;
        // Cuts off what stands before the first double space and keeps the rest, later double
        // spaces included. A counts line therefore keeps its own indent of two spaces, which the
        // tests look for.
        for (const QString& line : status.Lines()) texts << line.section(QStringLiteral("  "), 1);
        return texts;
    }
    static std::vector<Record> Employees(ExchangeSite& site) {
        // Ordered by Link, which is the same on both sides, so that two sites' lists can be
        // compared position by position.
        return site.Data().Per().Select(Query().OrderBy(Per::Link));
    }

    const QString m_key = QString::fromLatin1(kDefaultScrambleKey);
    FixedClock clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 16), QTime(10, 15, 20)));
    // Declared before remote, which is opened from it; members are destroyed in reverse order, so
    // the site goes first.
    std::unique_ptr<TestStore> m_store;
    ExchangeSite local{1, clock};
    std::unique_ptr<ExchangeSite> remote;
    ReadyCounter ready;
    ScriptedInteraction ui{ready};
    NoProgress progress;
    RecordingClockSetter setter;
    QString m_serverName;
};

TEST_F(ChangeRemoteTest, DialogStartsAtTheMasterLocationAndItsServer) {
    if (!remote) return;
    TUpdDatForm form(Context());
    EXPECT_EQ(form.MasterLocation(), 2);
    EXPECT_EQ(form.ServerNameLabel(), m_serverName);
    EXPECT_EQ(form.ServerAliasLabel(), m_store->Settings().database);
    EXPECT_TRUE(form.SyncTime());
    // The default range reaches 14 days back from the context's date: December 16 gives December
    // 2.
    EXPECT_EQ(form.StartDate(), QDate(2026, 12, 2));
    EXPECT_EQ(form.EndDate(), QDate(2026, 12, 16));
    // Choosing another location replaces the server labels and the clock choice with that
    // location's own values.
    form.SetMasterLocation(1);
    EXPECT_TRUE(form.ServerNameLabel().isEmpty());
    EXPECT_EQ(form.SyncTime(), local.Location().Configuration().Bool(Loc::SyncClock));
}

// Both sides changed: new employees on each, one employee changed on both (the later change wins on
// both), and a time record deleted at the server that location 1 still holds.
TEST_F(ChangeRemoteTest, UpdateBringsBothSidesToTheSameRecords) {
    if (!remote) return;
    const Record onlyLocal = local.Employee(QStringLiteral("L1"), QStringLiteral("Local one"), At(10, 9));
    const Record onlyRemote = remote->Employee(QStringLiteral("R1"), QStringLiteral("Remote one"), At(10, 9));
    Record shared = local.Employee(QStringLiteral("ANN"), QStringLiteral("Ann at 1"), At(11, 9));
    Record sharedThere = shared;
    sharedThere.Set(Per::Name, QStringLiteral("Ann at 2, later"));
    // An hour later than location 1's copy, 10:00 against 09:00, so this name must win on both
    // sides.
    remote->Put(remote->Data().Per(), sharedThere, At(11, 10));
    Record time = remote->Data().Times().NewImage();
    time.Set(Times::Emp, shared.Text(Per::Link));
    time.Set(Times::InDate, At(12, 8));
    time.Set(Times::OutDate, At(12, 16));
    time = remote->Put(remote->Data().Times(), time, At(12, 16));
    // Location 1 gets the record as the server stored it, with the same Link, so the server's
    // logged deletion can find it.
    local.Put(local.Data().Times(), time, At(12, 16));
    remote->Data().Times().SetCurrent(time);
    remote->Data().Times().DeleteLogged();

    UpdateStatus status = Status();
    ASSERT_TRUE(Update(status)) << Messages(status).join(QLatin1Char('\n')).toStdString();
    const QStringList lines = Messages(status);
    EXPECT_EQ(lines.front(), QStringLiteral("Updating data from server: ") + m_serverName);
    EXPECT_EQ(lines.back(), QStringLiteral("Update session finished."));
    // R1 is the new one and ANN the updated one; L1 exists only here and travels the other way.
    EXPECT_TRUE(lines.contains(QStringLiteral("  1 new, 1 updated, 0 deleted")));  // Per into location 1
    EXPECT_TRUE(lines.contains(QStringLiteral("  1 new, 0 updated, 1 deleted")));  // the log entry and its deletion

    const std::vector<Record> here = Employees(local);
    const std::vector<Record> there = Employees(*remote);
    ASSERT_EQ(here.size(), 3u);
    ASSERT_EQ(here.size(), there.size());
    // Whole records are compared, so a field lost or altered on the way shows up, not just a
    // missing employee.
    for (std::size_t i = 0; i < here.size(); ++i) EXPECT_EQ(here[i], there[i]);
    EXPECT_EQ(local.Find(local.Data().Per(), shared.Get(Per::Link))->Text(Per::Name), QStringLiteral("Ann at 2, later"));
    EXPECT_TRUE(local.Find(local.Data().Per(), onlyRemote.Get(Per::Link)));
    EXPECT_TRUE(remote->Find(remote->Data().Per(), onlyLocal.Get(Per::Link)));
    EXPECT_FALSE(local.Find(local.Data().Times(), time.Get(Times::Link)));
    EXPECT_FALSE(remote->Find(remote->Data().Times(), time.Get(Times::Link)));

    // Can be compared exactly because the fixture's clock stands still.
    EXPECT_EQ(local.Location().Configuration().Date(Loc::LastSync), local.Db().CurrentTime());
    EXPECT_FALSE(remote->Find(remote->Data().Loc(), 2)->Date(Loc::LastSync).IsZero());
    const std::vector<Record> entries =
        local.Data().Log().Select(Query().Equals(LogTable::Code, static_cast<int>(LogCode::UpdateFromRemoteServer)));
    ASSERT_EQ(entries.size(), 1u);
    // The log entry holds the complete status text, one line after another, including the closing
    // line.
    EXPECT_EQ(entries.front().Text(LogTable::Data), status.Lines().join(QStringLiteral("\r\n")));

    // Once both are the same, another update carries only the first one's own log entry to the server.
    UpdateStatus again = Status();
    ASSERT_TRUE(Update(again));
    const QStringList second = Messages(again);
    // Starts at 1 because a counts line is judged together with the line before it, which names
    // the table and the direction. Indented lines are the counts; they may appear only under the
    // log's merge to the server.
    for (qsizetype i = 1; i < second.size(); ++i) {
        if (!second[i].startsWith(QStringLiteral("  "))) continue;
        EXPECT_EQ(second[i], QStringLiteral("  1 new, 0 updated, 0 deleted"));
        EXPECT_TRUE(second[i - 1].startsWith(QStringLiteral("Log v")) && second[i - 1].endsWith(QStringLiteral("(remote)")))
            << second[i - 1].toStdString();
    }
    EXPECT_TRUE(remote->Find(remote->Data().Log(), entries.front().Get(LogTable::Link)));
}

TEST_F(ChangeRemoteTest, RefusalsStopBeforeAnyMerge) {
    if (!remote) return;
    local.Employee(QStringLiteral("L1"), QStringLiteral("Local one"), At(10, 9));
    remote->Employee(QStringLiteral("R1"), QStringLiteral("Remote one"), At(10, 9));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString reason;
    };
    // The server's one location record as another ID or no longer Current.
    const auto setRemoteLocation = [this](int id, bool current) {
        Tdb& loc = remote->Data().Loc();
        const Record old = *loc.First(Query());
        Record r = old;
        r.Set(Loc::ID, id);
        r.Set(Loc::Current, current);
        loc.PostDirect(r, loc.KeyOf(old));
    };
    // The unreachable server comes last: it leaves location 1 without the test server's name.
    const Case cases[] = {
        {"no current location there", [&] { setRemoteLocation(2, false); },
         QStringLiteral("Error: No active location at ") + m_serverName},
        {"this very location", [&] { setRemoteLocation(1, true); },
         QStringLiteral("Error: Can't update from same location ID")},
        {"unreachable server",
         [&] {
             // The cases build on each other: this undoes the previous one, so that the
             // unreachable server is the only reason left to refuse.
             setRemoteLocation(2, true);
             Record loc = *local.Find(local.Data().Loc(), 2);
             loc.Set(Loc::ServerName, QStringLiteral("Nobody@127.0.0.1:1"));
             ChangeLogOff off(local.Db());
             ASSERT_TRUE(local.Data().Loc().UpdateImage(loc, {}, false));
         },
         QStringLiteral("Unable to connect to server: Nobody@127.0.0.1:1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Drops the messages of earlier cases, so the last one found below belongs to this case.
        ui.Clear();
        UpdateStatus status = Status();
        EXPECT_FALSE(Update(status));
        const QStringList lines = Messages(status);
        // Guards the index below: the reason stands second to last, just before "Update
        // cancelled".
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[lines.size() - 2], c.reason);
        EXPECT_EQ(lines.back(), QStringLiteral("Update cancelled"));
        ASSERT_FALSE(ui.Messages().empty());
        EXPECT_EQ(ui.Messages().back().text, c.reason);
        // Each side still has only the employee it began with, and LastSync is still unset, so a
        // refused update leaves no trace of having run.
        EXPECT_EQ(Employees(local).size(), 1u);
        EXPECT_EQ(Employees(*remote).size(), 1u);
        EXPECT_TRUE(local.Location().Configuration().Date(Loc::LastSync).IsZero());
    }
}

// A server database writes its archive row by row: only the range's records go in.
TEST_F(ChangeRemoteTest, ServerDatabaseExportsOnlyItsChangedRecords) {
    if (!remote) return;
    remote->Employee(QStringLiteral("IN"), QStringLiteral("In range"), At(15, 23, 59));
    remote->Employee(QStringLiteral("OUT"), QStringLiteral("After it"), At(16, 0));
    test::TempDir out;
    // Here the server's database is the one exporting, so its own data, location and copies go
    // into the context and location 1 plays no part.
    TExpChgForm form(ChangeExchangeContext{DataExchangeContext{remote->Data(), remote->Location(), remote->Copies(), ui,
                                                               progress, out.Path(), QDate(2026, 12, 16)},
                                           out.Path() + QStringLiteral("temp/"), {}},
                     QDate(2026, 12, 1));
    // With December 15 as the last day, the record of 23:59 that day goes in and the one of 00:00
    // on the 16th stays out.
    form.SetEndDate(QDate(2026, 12, 15));
    ASSERT_TRUE(form.BitBtn1Click());
    ASSERT_TRUE(form.ExportWritten());
    const ZipReader zip(form.FileEdit());
    // Only the employee table is expected in the archive; an entry for another table would mean
    // that records outside the range were written.
    ASSERT_EQ(zip.EntryCount(), 1);
    EXPECT_EQ(zip.EntryName(0), QStringLiteral("Per.hvt"));
    zip.Extract(0, out.Path() + QStringLiteral("Per.hvt"));
    const TableFile file(out.Path() + QStringLiteral("Per.hvt"));
    QStringList ids;
    // Reads the extracted table back record by record, so the check rests on what was really
    // written and not on the dialog's own report.
    file.Scan([&ids](const Record& r) {
        ids << r.Text(Per::ID);
        return true;
    });
    EXPECT_EQ(ids, QStringList{QStringLiteral("IN")});
}

// The server's clock against this computer's: set when more than 20 seconds apart, where permitted.
TEST_F(ChangeRemoteTest, ClockFollowsTheServerWhenAsked) {
    if (!remote) return;
    struct Case {
        const char* name;
        bool farOff;
        bool permitted;
        bool syncTime;
        QStringList lines;  // the lines about the clock
        // How many times setting the clock was tried, whether or not it was permitted; the refused
        // case therefore expects 1.
        int set;
    };
    const QString updating = QStringLiteral("Updating our clock to server time of: ");
    const Case cases[] = {
        {"off and permitted", true, true, true, {updating}, 1},
        {"off and refused", true, false, true, {updating, QStringLiteral("Clock not set: Operation not permitted")}, 1},
        {"not asked", true, true, false, {}, 0},
        {"close enough", false, true, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "Close enough" needs the real time, since the server's clock runs on while the fixture's
        // stands still. It holds only as long as this computer and the test server agree to within
        // 20 seconds.
        clock.Set(c.farOff ? QDateTime(QDate(2026, 12, 16), QTime(10, 15, 20)) : QDateTime::currentDateTimeUtc());
        setter.set.clear();
        setter.permitted = c.permitted;
        UpdateStatus status = Status();
        // The update must succeed even when setting the clock is refused; that costs a status line
        // and nothing more.
        ASSERT_TRUE(Update(status, c.syncTime));
        QStringList about;
        for (const QString& line : Messages(status)) {
            if (line.startsWith(updating)) {
                // Only the fixed beginning is kept, because the server's time that follows differs
                // from run to run.
                about << updating;
            } else if (line.startsWith(QStringLiteral("Clock not set"))) {
                about << line;
            }
        }
        EXPECT_EQ(about, c.lines);
        EXPECT_EQ(setter.set.size(), c.set);
    }
}

}  // namespace
}  // namespace horvik::test
