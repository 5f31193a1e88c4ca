/*
 * Pins down how the database location is read from the settings and from "horvik.ini" files, and
 * how it is stored. A location in the user's settings wins; otherwise the first existing file in
 * the Configpath, site and base folders is read and its values are stored for the user, so that
 * the next read finds them there. The fixture makes the three folders in a temporary directory,
 * and the tests place files in some of them, call Read and check the returned location, the stored
 * settings or both. Settings that refuse user writes separate the tolerant write-back from an
 * explicit write, which passes the error on.
 */
#include "core/HorvikError.h"
#include "shell/DatabaseLocation.h"
#include "shell/Folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <ostream>
#include <string>

#include "support/TempDir.h"

namespace horvik {
namespace {

// Comparing as std::string lets expectations use plain literals and keeps failure output readable.
std::string Text(const QString& text) { return text.toStdString(); }

const QString kUserKey;

// User writes fail, as a locked-down profile's would; everything else as in memory.
class UserReadOnlySettings final : public Settings {
public:
    [[nodiscard]] std::optional<QVariant> Read(SettingsScope scope, const QString& key,
                                               const QString& name) const override {
        return m_inner.Read(scope, key, name);
    }
    void Write(SettingsScope scope, const QString& key, const QString& name, const QVariant& value) override {
        // Only the user scope is refused. Machine values still reach the inner store, and the
        // throw comes before anything is changed.
        if (scope == SettingsScope::User) throw HorvikError(QStringLiteral("access denied"));
        m_inner.Write(scope, key, name, value);
    }

private:
    MemorySettings m_inner;
};

// Three candidate folders for "horvik.ini": the one named by Configpath, the site folder and the base.
class DatabaseLocationTest : public ::testing::Test {
protected:
    // The three paths are built from m_dir, so it must stay declared before them. Its path is
    // joined without adding a separator and therefore has to end in one.
    DatabaseLocationTest()
        : m_config(m_dir.Path() + QStringLiteral("shared config/")),
          m_site(m_dir.Path() + QStringLiteral("site/")),
          m_folders(QStringLiteral("/opt/hv"), Env(m_dir.Path() + QStringLiteral("base"))) {
        // All three folders exist from the start, so the tests differ only in which of them holds
        // a file.
        for (const QString& f : {m_config, m_site, m_folders.Base()}) EXPECT_TRUE(QDir().mkpath(f));
    }

    static HostEnvironment Env(const QString& home) {
        HostEnvironment env;
        env.variables.insert(QStringLiteral("HORVIK_HOME"), home);
        return env;
    }

    static void WriteIni(const QString& folder, const QByteArray& text) {
        QFile f(QDir(folder).filePath(QStringLiteral("horvik.ini")));
        // A failed ASSERT leaves only this helper and the calling test runs on. The file is opened
        // without text mode, so the line ends reach the disk exactly as given.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Uses CRLF line ends while other tests write bare LF, so both forms are read.
    static QByteArray ServerIni(const char* server) {
        return QByteArray("[DataLocation]\r\nAccessMethod=1\r\nServer=") + server + "\r\n";
    }

    // Passes the fixture's own site folder instead of SiteConfigFolder(), which keeps a
    // configuration file on the host machine out of the tests.
    DatabaseLocation Read(Settings& settings) { return ReadDatabaseLocation(settings, m_folders, m_site); }

    void PointConfigPath(Settings& settings) {
        settings.Write(SettingsScope::Machine, kUserKey, QStringLiteral("Configpath"), m_config);
    }

    test::TempDir m_dir;
    QString m_config;
    QString m_site;
    Folders m_folders;
    MemorySettings m_settings;
};

TEST_F(DatabaseLocationTest, FreshWorkstationIsNetworkWithoutServerAndWritesNothing) {
    DatabaseLocation location = Read(m_settings);

    EXPECT_EQ(location.accessMethod, AccessMethod::Network);
    EXPECT_EQ(Text(location.serverName), "");
    EXPECT_EQ(Text(location.dataLocation), Text(m_folders.Data()));
    // Nothing may be stored when no file was found. A stored default would win over a
    // configuration file that is put in place later.
    EXPECT_FALSE(m_settings.Read(SettingsScope::User, kUserKey, QStringLiteral("AccessMethod")).has_value());
}

TEST_F(DatabaseLocationTest, StoredValuesWinOverConfigurationFiles) {
    WriteIni(m_folders.Base(), ServerIni("fromfile@10.0.0.1"));
    struct Row {
        int accessMethod;
        const char* server;
        AccessMethod expectedMethod;
        const char* expectedServer;
    };
    // With local access an empty server is complete and must not start a file lookup, and a server
    // that is stored is still returned although local access does not need it.
    const Row rows[] = {
        {0, "", AccessMethod::Local, ""},
        {0, "kept@10.0.0.2", AccessMethod::Local, "kept@10.0.0.2"},
        {1, "stored@10.0.0.3", AccessMethod::Network, "stored@10.0.0.3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.server);
        // Fresh settings for each row keep the values of one from leaking into the next.
        MemorySettings settings;
        settings.Write(SettingsScope::User, kUserKey, QStringLiteral("AccessMethod"), row.accessMethod);
        settings.Write(SettingsScope::User, kUserKey, QStringLiteral("ServerName"), QString::fromUtf8(row.server));

        DatabaseLocation location = Read(settings);

        EXPECT_EQ(location.accessMethod, row.expectedMethod);
        EXPECT_EQ(Text(location.serverName), row.expectedServer);
    }
}

// States which files exist and whether Configpath points to its folder; an empty expectedServer
// means that no file is found.
struct LookupCase {
    const char* name;
    bool configPathSet;
    bool inConfig;
    bool inSite;
    bool inBase;
    const char* expectedServer;
};

// GoogleTest finds this overload by argument lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

// Each folder's file names a different server, so the server in the result tells which file was
// read. SiteBeforeBase sets Configpath to a folder without a file, which must not end the search.
const LookupCase kLookupCases[] = {
    {"ConfigPathFirst", true, true, true, true, "config@10.0.0.1"},
    {"SiteBeforeBase", true, false, true, true, "site@10.0.0.2"},
    {"BaseLast", true, false, false, true, "base@10.0.0.3"},
    {"NoConfigPathSkipsThatFolder", false, true, false, true, "base@10.0.0.3"},
    {"NoFileAnywhere", true, false, false, false, ""},
};

class ConfigLookupTest : public DatabaseLocationTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(ConfigLookupTest, FirstExistingFileIsReadAndWrittenBack) {
    const LookupCase& c = GetParam();
    if (c.configPathSet) PointConfigPath(m_settings);
    if (c.inConfig) WriteIni(m_config, ServerIni("config@10.0.0.1"));
    if (c.inSite) WriteIni(m_site, ServerIni("site@10.0.0.2"));
    if (c.inBase) WriteIni(m_folders.Base(), ServerIni("base@10.0.0.3"));

    DatabaseLocation location = Read(m_settings);

    EXPECT_EQ(location.accessMethod, AccessMethod::Network);
    EXPECT_EQ(Text(location.serverName), c.expectedServer);
    // A file in the Configpath folder counts only when the setting points there. In
    // NoConfigPathSkipsThatFolder that file exists, but the read comes from the base folder.
    const bool anyRead = (c.configPathSet && c.inConfig) || c.inSite || c.inBase;
    auto written = m_settings.Read(SettingsScope::User, kUserKey, QStringLiteral("ServerName"));
    // Also guards the dereference of written below.
    ASSERT_EQ(written.has_value(), anyRead);
    if (anyRead) {
        EXPECT_EQ(Text(written->toString()), c.expectedServer);
        EXPECT_EQ(m_settings.ReadInt(SettingsScope::User, kUserKey, QStringLiteral("AccessMethod"), -1), 1);
    }
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigLookupTest, ::testing::ValuesIn(kLookupCases),
                         [](const ::testing::TestParamInfo<LookupCase>& row) { return std::string(row.param.name); });

TEST_F(DatabaseLocationTest, FileChoosingLocalAccessIsStoredAndStaysOnNextStart) {
    PointConfigPath(m_settings);
    WriteIni(m_config, "[DataLocation]\nAccessMethod=0\n");
    // Would supply a server if the lookup went on past the first file.
    WriteIni(m_folders.Base(), ServerIni("base@10.0.0.3"));

    DatabaseLocation first = Read(m_settings);
    EXPECT_EQ(first.accessMethod, AccessMethod::Local);
    EXPECT_EQ(Text(first.serverName), "");
    EXPECT_EQ(m_settings.ReadInt(SettingsScope::User, kUserKey, QStringLiteral("AccessMethod"), -1), 0);

    // The stored local access now comes first; a changed file is no longer consulted.
    WriteIni(m_config, ServerIni("changed@10.0.0.9"));
    // A stored 0 is a real choice and must not be taken for a missing value; otherwise the changed
    // file would switch the access to network.
    EXPECT_EQ(Read(m_settings).accessMethod, AccessMethod::Local);
}

TEST_F(DatabaseLocationTest, ExistingFileWithoutTheSectionStillEndsTheLookup) {
    PointConfigPath(m_settings);
    // The file exists but has no [DataLocation] section. It still ends the search, so the defaults
    // apply and the server in the base folder is not used.
    WriteIni(m_config, "[Other]\nServer=no@10.0.0.1\n");
    WriteIni(m_folders.Base(), ServerIni("base@10.0.0.3"));

    DatabaseLocation location = Read(m_settings);

    EXPECT_EQ(location.accessMethod, AccessMethod::Network);
    EXPECT_EQ(Text(location.serverName), "");
    // The empty server is stored all the same, unlike on a fresh workstation where no file was
    // found.
    EXPECT_TRUE(m_settings.Read(SettingsScope::User, kUserKey, QStringLiteral("ServerName")).has_value());
}

TEST_F(DatabaseLocationTest, ConfigPathWithoutSeparatorAndOddAccessMethod) {
    QString path = m_config;
    // Removes the trailing separator, which the lookup has to add again before the file name.
    path.chop(1);
    m_settings.Write(SettingsScope::Machine, kUserKey, QStringLiteral("Configpath"), path);
    // An access method that is not a number is read as network access.
    WriteIni(m_config, "[DataLocation]\nAccessMethod=network\nServer=cfg@10.0.0.4\n");

    DatabaseLocation location = Read(m_settings);

    EXPECT_EQ(location.accessMethod, AccessMethod::Network);
    EXPECT_EQ(Text(location.serverName), "cfg@10.0.0.4");
}

TEST_F(DatabaseLocationTest, FolderNamedLikeTheFileIsNotAFile) {
    // Creates a directory with the name of the file. A check for mere existence would stop here
    // and never reach the base folder.
    ASSERT_TRUE(QDir().mkpath(m_site + QStringLiteral("horvik.ini")));
    WriteIni(m_folders.Base(), ServerIni("base@10.0.0.3"));

    EXPECT_EQ(Text(Read(m_settings).serverName), "base@10.0.0.3");
}

TEST_F(DatabaseLocationTest, RefusedWriteBackStillUsesTheFile) {
    UserReadOnlySettings settings;
    WriteIni(m_folders.Base(), ServerIni("base@10.0.0.3"));

    DatabaseLocation location = Read(settings);

    // The refused write must not escape from the read or lose the server that the file supplied.
    EXPECT_EQ(Text(location.serverName), "base@10.0.0.3");
}

TEST_F(DatabaseLocationTest, WriteThenReadRoundTrip) {
    // The server is kept even with local access, so switching back to network later does not lose
    // it.
    WriteDatabaseLocation(m_settings, {AccessMethod::Local, QStringLiteral("srv@10.1.1.1"), QString()});
    DatabaseLocation back = Read(m_settings);
    EXPECT_EQ(back.accessMethod, AccessMethod::Local);
    EXPECT_EQ(Text(back.serverName), "srv@10.1.1.1");

    UserReadOnlySettings refusing;
    // An explicit write has to report the refusal, because the caller would otherwise believe that
    // the choice was saved.
    EXPECT_THROW(WriteDatabaseLocation(refusing, back), HorvikError);
}

TEST(SiteConfigFolderTest, CandidatesInLookupOrder) {
    MemorySettings settings;
    settings.Write(SettingsScope::Machine, QString(), QStringLiteral("Configpath"), QStringLiteral("/shared/cfg"));
    // Only builds the list of names; none of these files has to exist. Configpath is given without
    // a trailing separator here too.
    QStringList files = ConfigFileCandidates(settings, SiteConfigFolder(), QStringLiteral("/hv/"));
#ifdef Q_OS_WIN
    const QString site = QStringLiteral("c:/horvik/horvik.ini");
#else
    const QString site = QStringLiteral("/etc/horvik/horvik.ini");
#endif
    EXPECT_EQ(files, QStringList({QStringLiteral("/shared/cfg/horvik.ini"), site, QStringLiteral("/hv/horvik.ini")}));
}

}  // namespace
}  // namespace horvik
