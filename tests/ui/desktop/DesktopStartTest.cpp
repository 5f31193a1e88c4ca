#include "access/Administrator.h"
#include "core/ProgramLog.h"
#include "support/DialogScript.h"
#include "support/TempDir.h"
#include "ui/desktop/StartupWindow.h"
#include "ui/dialogs/DatabaseLocationForm.h"
#include "ui/dialogs/WizForm.h"
#include "ui/desktop/DesktopFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

namespace horvik::ui {
namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));

QString ProgramLogText(const test::TempDir& dir) {
    QFile file(QDir(dir.File(QStringLiteral("home"))).filePath(ProgramLog::FileNameFor(DateTime::FromLocal(kNow))));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool Contains(const std::vector<QString>& texts, const QString& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

struct UnattendedCase {
    const char* name;
    std::vector<const char*> arguments;
    bool blockBackupFolder;
    int exitCode;
    const char* logged;
    int archives;
};

// A run with BACKUP (or another that ends by itself) has nobody at the screen: it must end with its result
// in the exit status, and what it would have said is in the program log instead of a window waiting for a
// click, the complaints about its own command line included.
TEST(UnattendedRun, EndsByItselfWithItsResultInTheExitStatus) {
    const UnattendedCase cases[] = {
        {"good backup", {"demo", "backup"}, false, 0, "Status. Backup to ", 1},
        {"backup folder unusable", {"demo", "BACKUP"}, true, 1, "Error. Backup error: ", 0},
        {"parameter error", {"demo", "-x", "BACKUP"}, false, 0, "Error. Unknown command line parameter \"-X\"", 1},
        {"repair utility", {"rebuild"}, false, 1, "The table repair utility is not available in this version.", 0},
    };
    for (const UnattendedCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString backupFolder = QDir(dir.File(QStringLiteral("home"))).filePath(QStringLiteral("Backup"));
        if (c.blockBackupFolder) {
            ASSERT_TRUE(QDir().mkpath(dir.File(QStringLiteral("home"))));
            QFile blocker(backupFolder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        QStringList arguments;
        for (const char* argument : c.arguments) arguments << QString::fromLatin1(argument);
        MessageCloser messages;
        DesktopProgram program(PrivateDesktop(dir, arguments, kNow));
        EXPECT_FALSE(program.Start());
        EXPECT_EQ(program.ExitCode(), c.exitCode);
        QTest::qWait(50);
        EXPECT_TRUE(messages.Texts().empty()) << qPrintable(messages.Texts().front());
        EXPECT_TRUE(ProgramLogText(dir).contains(QString::fromLatin1(c.logged))) << qPrintable(ProgramLogText(dir));
        EXPECT_EQ(QDir(backupFolder).entryList({QStringLiteral("HVBackup *.zip")}, QDir::Files).size(), c.archives);
    }
}

enum class DataTelTarget { NewFile, ExistingFile, MissingFolder };

struct DataTelCase {
    const char* name;
    DataTelTarget target;
    int exitCode;
    const char* logged;  // with the file's path in place of %1
};

// The R parameter's DataTel export for the 14 days ending on its date: the file written and exit 0, or
// exit 1 with the reason in the program log. Nobody answers the overwrite question, so it takes its
// default No at once and the file stays as it was.
TEST(UnattendedRun, TheDataTelParameterWritesItsFileOrSaysWhyNot) {
    const DataTelCase cases[] = {
        {"new file", DataTelTarget::NewFile, 0, ""},
        {"existing file", DataTelTarget::ExistingFile, 1, "Overwrite %1 ? No"},
        {"folder missing", DataTelTarget::MissingFolder, 1, "Error. Unable to create export file."},
    };
    const QByteArray before = "kept as it was\r\n";
    for (const DataTelCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString file = c.target == DataTelTarget::MissingFolder ? dir.File(QStringLiteral("none/dtel.csv"))
                                                                      : dir.File(QStringLiteral("dtel.csv"));
        if (c.target == DataTelTarget::ExistingFile) {
            QFile existing(file);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write(before);
        }
        MessageCloser messages;
        DesktopProgram program(PrivateDesktop(
            dir, {QStringLiteral("demo"), QStringLiteral("r"), QStringLiteral("datatel"), QStringLiteral("bw"),
                  QStringLiteral("03102026"), file},
            kNow));
        EXPECT_FALSE(program.Start());
        EXPECT_EQ(program.ExitCode(), c.exitCode);
        QTest::qWait(20);
        EXPECT_TRUE(messages.Texts().empty()) << qPrintable(messages.Texts().front());
        EXPECT_TRUE(ProgramLogText(dir).contains(QString::fromLatin1(c.logged).replace(QStringLiteral("%1"), file)))
            << qPrintable(ProgramLogText(dir));
        QFile written(file);
        if (c.target == DataTelTarget::MissingFolder) {
            EXPECT_FALSE(written.exists());
            continue;
        }
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        if (c.target == DataTelTarget::ExistingFile) {
            EXPECT_EQ(bytes, before);
            continue;
        }
        // The demo week's records, each line with the pay cycle as typed upper-cased and the end date.
        const QList<QByteArray> lines = bytes.split('\n');
        ASSERT_GT(lines.size(), 2);
        EXPECT_TRUE(lines.back().isEmpty()) << "the last line ends too";
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].startsWith("BW  03/10/2026")) << lines[i].constData();
            EXPECT_TRUE(lines[i].endsWith('\r')) << lines[i].constData();
            const QDate day =
                QDate::fromString(QString::fromLatin1(lines[i].mid(35, 10)), QStringLiteral("MM/dd/yyyy"));
            EXPECT_TRUE(day >= QDate(2026, 2, 25) && day <= QDate(2026, 3, 10)) << lines[i].constData();
        }
    }
}

// Without a log-in the export's right is missing: the run ends without a file.
TEST(UnattendedRun, TheDataTelParameterNeedsTheExportRight) {
    test::TempDir dir;
    MessageCloser messages;
    {
        // The first start makes the demo data and logs its administrator in; later starts log nobody in.
        DesktopProgram first(PrivateDesktop(dir, {QStringLiteral("demo")}, kNow));
        ASSERT_TRUE(first.Start());
    }
    const QString file = dir.File(QStringLiteral("dtel.csv"));
    DesktopProgram program(PrivateDesktop(
        dir, {QStringLiteral("demo"), QStringLiteral("R"), QStringLiteral("datatel"), QStringLiteral("BW"),
              QStringLiteral("03102026"), file},
        kNow));
    EXPECT_FALSE(program.Start());
    EXPECT_EQ(program.ExitCode(), 1);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(ProgramLogText(dir).contains(QStringLiteral("You must be logged in")))
        << qPrintable(ProgramLogText(dir));
}

TEST(UnattendedRun, TheAdministratorPasswordWarningNeverHoldsStartUp) {
    test::TempDir dir;
    MessageCloser messages;
    DesktopProgram program(PrivateDesktop(dir, {QStringLiteral("demo")}, kNow));
    ASSERT_TRUE(program.Start());
    QTest::qWait(50);
    const QString warning = QString::fromLatin1(kChangeAdminPasswordWarning);
    EXPECT_TRUE(Contains(messages.Texts(), warning)) << "the demo administrator keeps the initial password";
    EXPECT_FALSE(Contains(messages.Waited(), warning)) << "start-up waited for the warning";
}

// The start-up window stays on top of everything; the wizard of a new database must not open beneath it.
TEST(DesktopStart, TheStartupWindowStepsAsideForTheSetupWizard) {
    test::TempDir dir;
    MessageCloser messages;
    DesktopProgram program(PrivateDesktop(dir, {QStringLiteral("D"), dir.File(QStringLiteral("new"))}, kNow));
    bool wizardShown = false;
    bool startupWindowVisible = true;
    horvik::test::DialogScript script;
    script.On<WizForm>("the setup wizard", [&](WizForm& wizard) {
        wizardShown = true;
        startupWindowVisible = program.Startup() != nullptr && program.Startup()->isVisible();
        wizard.reject();
    });
    (void)program.Start();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(wizardShown);
    EXPECT_FALSE(startupWindowVisible);
}

// A database that cannot be opened: its error, then the Database Location dialog in front of everything.
TEST(DesktopStart, ADamagedDatabaseIsReportedAndTheLocationDialogIsNotCovered) {
    test::TempDir dir;
    const QString data = dir.File(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    QFile damaged(QDir(data).filePath(QStringLiteral("horvik.db")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("this is no database, only a file of that name");
    damaged.close();

    MessageCloser messages;
    DesktopProgram program(PrivateDesktop(dir, {QStringLiteral("D"), data}, kNow));
    bool startupWindowVisible = true;
    horvik::test::DialogScript script;
    script.On<DatabaseLocationForm>("the Database Location dialog", [&](DatabaseLocationForm& form) {
        startupWindowVisible = program.Startup() != nullptr && program.Startup()->isVisible();
        form.reject();
    });
    EXPECT_FALSE(program.Start());
    EXPECT_EQ(program.ExitCode(), 1);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(startupWindowVisible);
    ASSERT_GE(messages.Texts().size(), 2U);
    EXPECT_FALSE(messages.Texts().front().isEmpty()) << "the reason the database did not open";
    EXPECT_EQ(messages.Texts().back(), QStringLiteral("No database location selected."));
}

// The desktop program as a script or a scheduler starts it: no display, its own folders.
QProcessEnvironment Headless(const test::TempDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HORVIK_HOME"), dir.File(QStringLiteral("home")));
    env.insert(QStringLiteral("HORVIK_SETTINGS"), dir.File(QStringLiteral("settings")));
    const QString runtime = dir.File(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

// The nightly backup or payroll file started by a scheduler has no display: each run says what it did
// on standard error and tells by its exit status whether its file was made. The second DataTel run
// finds the file of the first and keeps it.
TEST(UnattendedRun, RunsThatEndByThemselvesNeedNoDisplay) {
    test::TempDir dir;
    const QString dataTel = dir.File(QStringLiteral("dtel.csv"));
    const QString today = QDate::currentDate().toString(QStringLiteral("MMddyyyy"));
    QDateTime written;
    // Only a new sample database logs its administrator in by itself.
    const QStringList dataTelRun{QStringLiteral("NODUPCHECK"), QStringLiteral("demo"), QStringLiteral("L"),
                                 QStringLiteral("ADMIN"),      QStringLiteral("ADMIN"), QStringLiteral("R"),
                                 QStringLiteral("datatel"),    QStringLiteral("W1"),    today,
                                 dataTel};
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString said;
        std::function<bool()> made;
    } const cases[] = {
        {"backup", {QStringLiteral("NODUPCHECK"), QStringLiteral("demo"), QStringLiteral("BACKUP")}, 0,
         QStringLiteral("Status. Backup to "),
         [&dir] {
             const QDir backups(dir.File(QStringLiteral("home/Backup")));
             return backups.entryList({QStringLiteral("HVBackup *.zip")}).size() == 1;
         }},
        {"DataTel file", dataTelRun, 0, QString(),
         [&] {
             written = QFileInfo(dataTel).fileTime(QFileDevice::FileModificationTime);
             return QFileInfo(dataTel).size() > 0;
         }},
        {"DataTel file exists", dataTelRun, 1, QStringLiteral("Overwrite ") + dataTel + QStringLiteral(" ? No"),
         [&] { return QFileInfo(dataTel).fileTime(QFileDevice::FileModificationTime) == written; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess horvik;
        horvik.setProcessEnvironment(Headless(dir));
        horvik.start(QStringLiteral(HORVIK_DESKTOP_PROGRAM), c.arguments);
        ASSERT_TRUE(horvik.waitForFinished(120000));
        EXPECT_EQ(horvik.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(horvik.exitCode(), c.exitCode);
        const QString err = QString::fromLocal8Bit(horvik.readAllStandardError());
        EXPECT_TRUE(err.contains(c.said)) << qPrintable(err);
        // Only the program log's lines: no window of the run tried to show itself.
        static const QRegularExpression logLine(QStringLiteral(R"(^\d{4}\.\d{2}\.\d{2} \d{2}\.\d{2}\.\d{2} : )"));
        for (const QString& line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            EXPECT_TRUE(logLine.match(line).hasMatch()) << qPrintable(line);
        }
        EXPECT_TRUE(c.made());
    }
}

// Asked on a terminal or by a script, with or without a display: the command line on standard output.
TEST(DesktopHelp, HelpPrintsTheCommandLineWithoutADisplay) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        test::TempDir dir;
        QProcess horvik;
        horvik.setProcessEnvironment(Headless(dir));
        horvik.start(QStringLiteral(HORVIK_DESKTOP_PROGRAM), {QString::fromLatin1(option)});
        ASSERT_TRUE(horvik.waitForFinished(30000));
        EXPECT_EQ(horvik.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(horvik.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(horvik.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: horvik "))) << qPrintable(out);
        for (const char* parameter : {"NODUPCHECK", "demo", "D FOLDER", "L ID PASSWORD", "BACKUP", "T FOLDER"}) {
            EXPECT_TRUE(out.contains(QString::fromLatin1(parameter))) << parameter;
        }
        EXPECT_TRUE(horvik.readAllStandardError().isEmpty());
    }
}

}  // namespace
}  // namespace horvik::ui
