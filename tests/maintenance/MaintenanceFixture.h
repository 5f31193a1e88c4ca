#pragma once

#include "core/Clock.h"
#include "core/ProgramLog.h"
#include "core/Progress.h"
#include "maintenance/Backup.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace horvik::test {

// Another program run: exit code and output.
struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};
ToolResult RunTool(const QString& program, const QStringList& arguments);

// A file's bytes; empty when it cannot be read.
QByteArray ReadAll(const QString& path);
// Writes the bytes as the whole file; a failure fails the test.
void WriteAll(const QString& path, const QByteArray& bytes);

// Test names from the cases' own names, for INSTANTIATE_TEST_SUITE_P.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& c) const {
        return c.param.name;
    }
};

// A program's database in a private base folder (data folder "Data/", backup folder "Backup/") with
// every table of the data module, its Current location, a program log and a clock standing at
// 2026-12-19 13:30:05 local time.
class MaintenanceFixture : public ::testing::Test {
protected:
    void SetUp() override { OpenDatabase(); }
    void TearDown() override { CloseDatabase(); }

    // serverName: the engine reports that name, as a database reached through a server does.
    void OpenDatabase(const QString& serverName = QString());
    void CloseDatabase();

    [[nodiscard]] QString DataFolder() const { return m_home.File(QStringLiteral("Data")) + QLatin1Char('/'); }
    [[nodiscard]] QString BackupFolder() const { return m_home.File(QStringLiteral("Backup")) + QLatin1Char('/'); }
    [[nodiscard]] Database& Db() { return *m_db; }
    [[nodiscard]] DataModule& Data() { return *m_data; }
    [[nodiscard]] CurrentLocation& Location() { return *m_location; }
    [[nodiscard]] BackupPorts Ports() { return {*m_db, *m_location, BackupFolder(), m_interaction, m_progress}; }

    // Employees E1... with a time record each through the framework; returns their links.
    QStringList AddEmployees(int count, const QString& prefix = QStringLiteral("E"));
    // The records of a table in key order, for comparing two states of it.
    [[nodiscard]] std::vector<Record> Rows(const QString& table);
    [[nodiscard]] QStringList ProgramLogLines() const;
    // Sets LastBackup of the current location, in the record and in memory.
    void SetLastBackup(DateTime when);
    [[nodiscard]] DateTime Now() const { return m_clock.NowLocal(); }

    TempDir m_home;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    ProgramLog m_log{m_home.Path(), m_clock};
    ReadyCounter m_ready;
    ScriptedInteraction m_interaction{m_ready};
    NoProgress m_progress;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<CurrentLocation> m_location;
};

}  // namespace horvik::test
