/*
 * Opens a session on a data folder that cannot be created and checks what happens next. The
 * fixture prepares the impossible path, and the tests vary the chooseLocation callback: it
 * supplies a usable folder, it declines, or it is not set at all. The outcome is, in that order,
 * an open session, a fixed "no location" error, or the original failure.
 */
#include "core/HorvikError.h"
#include "shell/Session.h"
#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

namespace horvik {
namespace {

class SessionConnect : public ::testing::Test {
protected:
    SessionConnect() {
        m_env.variables.insert(QStringLiteral("HORVIK_HOME"), m_home.Path());
        m_env.variables.insert(QStringLiteral("HORVIK_SETTINGS"), m_home.File(QStringLiteral("settings")));
        m_env.variables.insert(QStringLiteral("COMPUTERNAME"), QStringLiteral("WS1"));
        // An ordinary file named "file" stands where the path "file/db" needs a folder, so
        // creating the data folder fails whatever the access rights are.
        QFile blocker(m_home.File(QStringLiteral("file")));
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        m_options.programFolder = m_home.Path();
        m_options.dataFolder = m_home.File(QStringLiteral("file/db"));
        m_options.fixedLocalNow = QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5));
    }

    test::TempDir m_home;
    HostEnvironment m_env;
    SessionOptions m_options;
    ReadyCounter m_ready;
    test::ScriptedInteraction m_ui{m_ready};
    NoProgress m_progress;
};

TEST_F(SessionConnect, AFailedOpenAsksWhereTheDataIsAndTriesAgain) {
    Session session(m_options, m_env);
    QStringList failures;
    // OpenDatabase passes the failure in, and returning true asks it to try again. The new
    // location has to be set before returning, or the retry would meet the same impossible folder.
    session.chooseLocation = [&](const HorvikError& e) {
        failures << e.Text();
        session.UseLocation(m_home.File(QStringLiteral("Data")), QString());
        return true;
    };
    session.OpenDatabase(m_ui, m_progress);
    // One failure means that the callback ran once and the second attempt went through.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("Unable to create directory: ")));
    EXPECT_TRUE(session.IsOpen());
    // The session reports its folder with a closing slash, although UseLocation was given none.
    EXPECT_EQ(session.DataFolder(), m_home.File(QStringLiteral("Data")) + QLatin1Char('/'));
}

TEST_F(SessionConnect, NoChoiceEndsWithNoDatabaseLocationSelected) {
    Session session(m_options, m_env);
    session.chooseLocation = [](const HorvikError&) { return false; };
    try {
        session.OpenDatabase(m_ui, m_progress);
        FAIL() << "opened without a location";
    } catch (const HorvikError& e) {
        // Declining replaces the directory error with this text; the cause was already handed to
        // the callback.
        EXPECT_EQ(e.Text(), QStringLiteral("No database location selected."));
    }
    // Without the dialog the failure itself is reported.
    Session headless(m_options, m_env);
    try {
        headless.OpenDatabase(m_ui, m_progress);
        FAIL() << "opened an impossible folder";
    } catch (const HorvikError& e) {
        EXPECT_TRUE(e.Text().startsWith(QStringLiteral("Unable to create directory: ")));
    }
}

}  // namespace
}  // namespace horvik
