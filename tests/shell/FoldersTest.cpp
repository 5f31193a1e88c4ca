/*
 * Checks how the working folders are named, created and replaced. Folders takes its surroundings
 * from a HostEnvironment, so the tests can point it at a temporary directory instead of the user's
 * real folders. Failures are provoked by a plain file standing where a parent folder is needed,
 * and they surface in three ways: CreateMissing returns the folders it could not make,
 * UseTemporaryFolder returns false, and EnsureFolder throws.
 */
#include "core/HorvikError.h"
#include "shell/Folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

#include "support/TempDir.h"

namespace horvik {
namespace {

std::string Text(const QString& text) { return text.toStdString(); }

class FoldersTest : public ::testing::Test {
protected:
    HostEnvironment EnvWithHome(const QString& home) const {
        HostEnvironment env;
        env.variables.insert(QStringLiteral("HORVIK_HOME"), home);
        env.userDataFolder = m_dir.File(QStringLiteral("user-data"));
        env.desktopFolder = m_dir.File(QStringLiteral("Desktop"));
        return env;
    }

    // A plain file where a folder would have to be: nothing can be created below it.
    QString Blocked() const {
        QString file = m_dir.File(QStringLiteral("plain-file"));
        QFile f(file);
        // Opening for writing is what creates the file.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return file;
    }

    test::TempDir m_dir;
};

TEST_F(FoldersTest, FoldersBelowHorvikHomeEndWithSeparator) {
    // The home folder is given with two trailing slashes, and the paths built from it must still
    // have single separators.
    Folders folders(QStringLiteral("/opt/horvik/bin"), EnvWithHome(m_dir.File(QStringLiteral("home")) + "//"));
    const QString base = m_dir.Path() + QStringLiteral("home/");

    EXPECT_EQ(Text(folders.Program()), "/opt/horvik/bin/");
    EXPECT_EQ(Text(folders.Base()), Text(base));
    EXPECT_EQ(Text(folders.Backup()), Text(base + "Backup/"));
    EXPECT_EQ(Text(folders.Sample()), Text(base + "Sample/"));
    EXPECT_EQ(Text(folders.Export()), Text(base + "Export/"));
    EXPECT_EQ(Text(folders.Temporary()), Text(base + "Temp/"));
    EXPECT_EQ(Text(folders.Data()), Text(base + "Data/"));
    EXPECT_EQ(Text(folders.Desktop()), Text(m_dir.Path() + "Desktop/"));
}

TEST_F(FoldersTest, BaseFolderWithoutHorvikHome) {
    // A HORVIK_HOME of nothing but spaces counts as unset, so the base falls back to the common
    // data folder on Windows and to the user's data folder elsewhere.
    HostEnvironment env = EnvWithHome(QStringLiteral("   "));
    env.commonDataFolder = m_dir.File(QStringLiteral("common"));
#ifdef Q_OS_WIN
    const QString expected = QDir::toNativeSeparators(env.commonDataFolder) + QStringLiteral("\\Horvik\\");
#else
    const QString expected = env.userDataFolder + QStringLiteral("/Horvik/");
#endif
    EXPECT_EQ(Text(Folders(QStringLiteral("/opt/hv"), env).Base()), Text(expected));
}

TEST_F(FoldersTest, CreateMissingMakesTheWorkingFolders) {
    Folders folders(QStringLiteral("/opt/hv"), EnvWithHome(m_dir.File(QStringLiteral("home"))));

    EXPECT_TRUE(folders.CreateMissing().isEmpty());

    for (const QString& f :
         {folders.Backup(), folders.Export(), folders.Temporary(), folders.Data(), folders.Sample()}) {
        EXPECT_TRUE(QFileInfo(f).isDir()) << Text(f);
    }
    EXPECT_FALSE(QFileInfo::exists(folders.Desktop())) << "the desktop is the system's, not ours to create";
    EXPECT_TRUE(folders.CreateMissing().isEmpty()) << "existing folders are fine";
}

TEST_F(FoldersTest, CreateMissingReportsFoldersThatCannotBeMade) {
    Folders folders(QStringLiteral("/opt/hv"), EnvWithHome(Blocked()));

    QStringList failed = folders.CreateMissing();

    // The first failure must not end the run: all five folders are tried and reported, in this
    // order.
    EXPECT_EQ(failed,
              QStringList({folders.Backup(), folders.Export(), folders.Temporary(), folders.Data(), folders.Sample()}));
}

TEST_F(FoldersTest, TemporaryFolderParameter) {
    Folders folders(QStringLiteral("/opt/hv"), EnvWithHome(m_dir.File(QStringLiteral("home"))));
    // Kept as a copy to show that a refused folder leaves the earlier one in force.
    const QString standard = folders.Temporary();

    EXPECT_FALSE(folders.UseTemporaryFolder(Blocked() + QStringLiteral("/Temp")));
    EXPECT_EQ(Text(folders.Temporary()), Text(standard)) << "a folder that cannot be created is ignored";
    // A blank parameter is refused as well, not taken as a folder name.
    EXPECT_FALSE(folders.UseTemporaryFolder(QStringLiteral(" ")));
    EXPECT_EQ(Text(folders.Temporary()), Text(standard));

    // Two levels are missing and one name holds a space, so the whole path has to be created.
    const QString chosen = m_dir.File(QStringLiteral("my temp/nested"));
    EXPECT_TRUE(folders.UseTemporaryFolder(chosen));
    EXPECT_EQ(Text(folders.Temporary()), Text(chosen + "/"));
    EXPECT_TRUE(QFileInfo(chosen).isDir()) << "created when missing";
}

TEST_F(FoldersTest, EnsureFolderNamesTheFolderItCannotCreate) {
    const QString existing = m_dir.File(QStringLiteral("there"));
    ASSERT_TRUE(QDir().mkpath(existing));
    EXPECT_NO_THROW(Folders::EnsureFolder(existing));

    const QString blocked = Blocked() + QStringLiteral("/Data/");
    try {
        Folders::EnsureFolder(blocked);
        // Reached only when nothing was thrown; without it a silent success would pass the test.
        FAIL() << "no error for a folder below a file";
    } catch (const HorvikError& e) {
        // The message repeats the path exactly as it was passed, including the trailing slash.
        EXPECT_EQ(Text(e.Text()), Text(QStringLiteral("Unable to create directory: ") + blocked));
    }
}

TEST(FoldersSeparatorTest, WithSeparator) {
    EXPECT_EQ(Text(Folders::WithSeparator(QStringLiteral("/a/b"))), "/a/b/");
    // A run of separators shrinks to one, and the root stays "/". An empty path stays empty,
    // because adding a separator would turn it into the root folder.
    EXPECT_EQ(Text(Folders::WithSeparator(QStringLiteral("/a/b///"))), "/a/b/");
    EXPECT_EQ(Text(Folders::WithSeparator(QStringLiteral("/"))), "/");
    EXPECT_EQ(Text(Folders::WithSeparator(QString())), "");
}

}  // namespace
}  // namespace horvik
