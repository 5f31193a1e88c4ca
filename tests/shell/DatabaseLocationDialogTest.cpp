/*
 * Exercises choosing where the database lives, both through the dialog's own methods and through
 * ChooseLocation and CopyDataFrom run against a scripted user interface. Answers and dialog
 * actions are queued on the ScriptedInteraction before the call under test, and the messages,
 * questions and dialogs it recorded are checked afterwards. A fake finder replaces the network
 * search, while the copy tests work on real SQLite folders in a temporary directory and tell them
 * apart by a marker row. The last test covers the length limit in the log-on dialog.
 */
#include "core/Clock.h"
#include "core/HorvikError.h"
#include "core/Settings.h"
#include "shell/DatabaseLocationDialog.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/TimesTables.h"
#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace horvik {
namespace {

// Returns a preset list at once and counts the calls, so a test can prove how often the dialog
// searched. The expected wait of 2000 is checked inside the fake, which makes a changed wait fail
// wherever a search runs.
class FakeFinder final : public ServerFinder {
public:
    std::vector<FoundServer> servers;
    int searches = 0;
    std::vector<FoundServer> FindServers(int waitMs) override {
        ++searches;
        EXPECT_EQ(waitMs, 2000);
        return servers;
    }
};

DatabaseLocation Local(const QString& folder) {
    DatabaseLocation l;
    l.accessMethod = AccessMethod::Local;
    l.dataLocation = folder;
    return l;
}

TEST(DatabaseLocationDialogTest, TheSearchListsServersWithTheirHostsAndWarnsAboutExtras) {
    struct Case {
        const char* name;
        std::vector<FoundServer> servers;
        QStringList list;
        QString label;
        bool warning;
    };
    const Case cases[] = {
        {"none", {}, {}, QStringLiteral("Found 0 server on your network."), false},
        {"one", {{QStringLiteral("Main@10.0.0.5"), QStringLiteral("office")}},
         {QStringLiteral("Main@10.0.0.5 [office]")}, QStringLiteral("Found 1 server on your network."), false},
        {"two",
         {{QStringLiteral("A@10.0.0.5:5433"), QString()}, {QStringLiteral("B@10.0.0.6"), QStringLiteral("shop")}},
         {QStringLiteral("A@10.0.0.5:5433"), QStringLiteral("B@10.0.0.6 [shop]")},
         QStringLiteral("Found 2 servers on your network. Error: Uninstall extra servers!"), true},
    };
    for (const Case& c : cases) {
        FakeFinder finder;
        finder.servers = c.servers;
        // The dialog gets only the finder's address, so the finder is declared first and outlives
        // it.
        DatabaseLocationDialog dialog(Local(QStringLiteral("/data/")), &finder);
        dialog.ChooseMethod(AccessMethod::Network);
        // One search in total covers construction as well: opening with local access must not
        // search, and switching to network must search once.
        EXPECT_EQ(finder.searches, 1) << c.name;
        EXPECT_EQ(dialog.ServerList(), c.list) << c.name;
        EXPECT_EQ(dialog.FoundText(), c.label) << c.name;
        EXPECT_EQ(dialog.FoundWarning(), c.warning) << c.name;
        // The first server found is preselected; with none found the field stays empty.
        EXPECT_EQ(dialog.ServerText(), c.list.isEmpty() ? QString() : c.list.front()) << c.name;
    }
}

TEST(DatabaseLocationDialogTest, OkNeedsAServerForNetworkAccessAndStoresItWithoutTheHost) {
    // Without a finder nothing fills the server field, so switching to network leaves it empty and
    // validation complains until a text is set.
    DatabaseLocationDialog dialog(Local(QStringLiteral("/data/")), nullptr);
    EXPECT_EQ(dialog.DataFolderText(), QStringLiteral("Data folder: /data/"));
    EXPECT_TRUE(dialog.Validate().isEmpty());
    dialog.ChooseMethod(AccessMethod::Network);
    EXPECT_EQ(dialog.Validate(), QStringLiteral("Server address required"));
    dialog.SetServerText(QStringLiteral("Main@10.0.0.5 [office]"));
    EXPECT_TRUE(dialog.Validate().isEmpty());
    EXPECT_EQ(dialog.Result().serverName, QStringLiteral("Main@10.0.0.5"));
    EXPECT_EQ(dialog.Result().accessMethod, AccessMethod::Network);
}

TEST(DatabaseLocationDialogTest, ChoosingStoresTheLocationAndTellsWhenARestartIsNeeded) {
    ReadyCounter ready;
    test::ScriptedInteraction ui(ready);
    MemorySettings settings;
    DatabaseLocation location = Local(QStringLiteral("/data/"));

    // No dialog action is queued yet, so this dialog ends as cancelled, and the missing
    // AccessMethod value shows that cancelling stores nothing.
    EXPECT_EQ(ChooseLocation(ui, settings, location, nullptr, true), LocationChoice::Cancelled);
    EXPECT_FALSE(settings.Read(SettingsScope::User, QString(), QStringLiteral("AccessMethod")).has_value());

    // Runs in place of the user when the dialog is shown, and returning true accepts it. The cast
    // to a reference throws if some other dialog turns up, so a wrong dialog cannot pass
    // unnoticed.
    ui.QueueDialog([](DialogModel& d) {
        auto& dialog = dynamic_cast<DatabaseLocationDialog&>(d);
        dialog.ChooseMethod(AccessMethod::Network);
        dialog.SetServerText(QStringLiteral("Main@10.0.0.5 [office]"));
        return true;
    });
    EXPECT_EQ(ChooseLocation(ui, settings, location, nullptr, true), LocationChoice::Changed);
    // The fallback of -1 differs from both access methods, so a missing value cannot pass for a
    // stored one.
    EXPECT_EQ(settings.ReadInt(SettingsScope::User, QString(), QStringLiteral("AccessMethod"), -1), 1);
    EXPECT_EQ(settings.ReadText(SettingsScope::User, QString(), QStringLiteral("ServerName")),
              QStringLiteral("Main@10.0.0.5"));
    // Stops the test here when no message was shown, because back() on an empty list is undefined.
    ASSERT_FALSE(ui.Messages().empty());
    EXPECT_EQ(ui.Messages().back().text, QStringLiteral("Data location changed. Please restart Horvik"));
}

TEST(DatabaseLocationDialogTest, TheSampleDatabaseRefusesTheDialog) {
    ReadyCounter ready;
    test::ScriptedInteraction ui(ready);
    MemorySettings settings;
    DatabaseLocation location = Local(QStringLiteral("/home/x/Horvik/sample/"));
    // The result is the same Cancelled that a user's own cancel gives. Only the message and the
    // absence of a dialog show that the choice was refused.
    EXPECT_EQ(ChooseLocation(ui, settings, location, nullptr, false), LocationChoice::Cancelled);
    EXPECT_TRUE(ui.DialogsShown().empty());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, QStringLiteral("You are using the demo database in /home/x/Horvik/sample/ "
                                                    "Unable to change demo database location."));
}

// The member order matters: m_log is built from m_dir and m_clock, and m_ui from m_ready, so each
// must be declared after what it uses.
class FindMyData : public ::testing::Test {
protected:
    // A database folder with its Times table, as another workstation or an old install left it.
    static void MakeDatabase(const QString& folder, const QString& marker) {
        QDir().mkpath(folder);
        auto engine = SqliteEngine::OpenFolder(folder);
        TableDef def(QStringLiteral("Times"));
        schema::DefineTimes(def);
        engine->CreateTable(def);
        engine->Execute(QStringLiteral("CREATE TABLE Marker (Text TEXT)"));
        // The marker is joined into the SQL text as it stands, so it has to be a plain word
        // without quotes.
        engine->Execute(QStringLiteral("INSERT INTO Marker VALUES ('") + marker + QStringLiteral("')"));
    }
    // Opens the folder again on each call, so the answer reflects the files as they are after a
    // copy. An empty string means that the table has no row.
    static QString MarkerOf(const QString& folder) {
        auto engine = SqliteEngine::OpenFolder(folder);
        auto s = engine->Prepare(QStringLiteral("SELECT Text FROM Marker"));
        return s->Step() ? s->Text(0) : QString();
    }

    test::TempDir m_dir;
    // The log file is named after the month, so a fixed date in December 2026 gives the
    // predictable "hvLog Dec.2026.txt".
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    ProgramLog m_log{m_dir.Path(), m_clock};
    ReadyCounter m_ready;
    test::ScriptedInteraction m_ui{m_ready};
};

TEST_F(FindMyData, CopiesTheFoundDatabaseAfterABackupWhenConfirmed) {
    const QString data = m_dir.File(QStringLiteral("Data")) + QLatin1Char('/');
    const QString other = m_dir.File(QStringLiteral("Old")) + QLatin1Char('/');
    MakeDatabase(data, QStringLiteral("current"));
    MakeDatabase(other, QStringLiteral("found"));
    // The target must already hold a database, otherwise the backup and overwrite would not be put
    // to the test.
    ASSERT_TRUE(FolderHoldsDatabase(data));

    int backups = 0;
    int disconnects = 0;
    m_ui.QueueAnswer(true);
    // The source is the path of the chosen file, yet the question and the log name its folder:
    // ".../Old/horvik.db" is reported as ".../Old/". The first callback makes the backup and
    // returns a text, the second disconnects, and each must run once.
    CopyDataFrom(m_ui, m_log, QDir(other).filePath(QStringLiteral("horvik.db")), data, [&] {
        ++backups;
        return QStringLiteral("archive");
    }, [&] { ++disconnects; });
    ASSERT_EQ(m_ui.Questions().size(), 1u);
    EXPECT_EQ(m_ui.Questions()[0].text, QStringLiteral("Copy data files from ") + other + QStringLiteral(" to ") + data +
                                             QStringLiteral(" ? Current data will be backed up and overwritten."));
    // Overwriting data must not be the preselected answer.
    EXPECT_FALSE(m_ui.Questions()[0].defaultYes);
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(MarkerOf(data), QStringLiteral("found"));
    EXPECT_EQ(m_ui.Messages().back().text, QStringLiteral("Copy complete"));
    QFile log(m_dir.File(QStringLiteral("hvLog Dec.2026.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Status. Copying 1 files from ") + other));
}

TEST_F(FindMyData, NoKeepsTheCurrentDataAndNoChoiceSaysSo) {
    const QString data = m_dir.File(QStringLiteral("Data")) + QLatin1Char('/');
    const QString other = m_dir.File(QStringLiteral("Old")) + QLatin1Char('/');
    MakeDatabase(data, QStringLiteral("current"));
    MakeDatabase(other, QStringLiteral("found"));
    m_ui.QueueAnswer(false);
    // Neither call in this test gets as far as copying, so an empty disconnect callback is enough.
    CopyDataFrom(m_ui, m_log, QDir(other).filePath(QStringLiteral("horvik.db")), data, [] { return QString(); }, {});
    EXPECT_EQ(MarkerOf(data), QStringLiteral("current"));
    // An empty path stands for a file choice that was cancelled; it ends in a message.
    CopyDataFrom(m_ui, m_log, QString(), data, [] { return QString(); }, {});
    EXPECT_EQ(m_ui.Messages().back().text, QStringLiteral("No folder selected"));
}

}  // namespace
}  // namespace horvik

#include "shell/ServerLogOnDialog.h"

namespace horvik {
namespace {

// A user name of 40 characters comes back as 31, without an error, while a short password is kept
// whole.
TEST(ServerLogOnDialogTest, AnswersAreCutToTheirLength) {
    ServerLogOnDialog dialog(QStringLiteral("Main@10.0.0.5"));
    EXPECT_EQ(dialog.DialogName(), QStringLiteral("Server Log On"));
    dialog.SetUser(QString(40, QLatin1Char('u')));
    dialog.SetPassword(QStringLiteral("secret"));
    EXPECT_EQ(dialog.User().size(), 31);
    EXPECT_EQ(dialog.Password(), QStringLiteral("secret"));
}

}  // namespace
}  // namespace horvik
