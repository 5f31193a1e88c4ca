/*
 * Builds and takes down the database that maintenance tests run on, fills it with employees and
 * time records, and reads tables and the log back for comparison. OpenDatabase stacks the engine,
 * the Database, then the DataModule and CurrentLocation built on it; CloseDatabase releases them
 * in reverse. Helpers that touch records need the database open in between, while ProgramLogLines
 * reads only the log file.
 */
#include "MaintenanceFixture.h"

#include "store/Tdb.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/IdTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>

#include "support/ForwardingEngine.h"

namespace horvik::test {

// Waits at most two minutes (120,000 ms). A crashed program yields -1 in place of its exit code,
// and both streams are decoded as UTF-8.
ToolResult RunTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(120'000);
    ToolResult r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT macros leave only this function, so the calling test continues after a failure unless
// it checks for one.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

void MaintenanceFixture::OpenDatabase(const QString& serverName) {
    QDir().mkpath(DataFolder());
    std::unique_ptr<Engine> engine = SqliteEngine::OpenFolder(DataFolder());
    if (!serverName.isEmpty()) engine = std::make_unique<ForwardingEngine>(std::move(engine), serverName);
    m_db = std::make_unique<Database>(std::move(engine), m_clock, &m_log);
    m_db->Context().workstation = QStringLiteral("FRONTDESK");
    m_data = std::make_unique<DataModule>(*m_db);
    m_data->OpenAll();
    m_location = std::make_unique<CurrentLocation>(
        *m_db, LocationFolders{m_home.File(QStringLiteral("Export/")), BackupFolder(), m_home.Path()});
    m_location->Choose();
    m_location->Apply();
    schema::RebuildIdCounters(*m_db, false);
}

// Resetting an empty pointer does nothing, so a test may close the database itself before TearDown
// does.
void MaintenanceFixture::CloseDatabase() {
    m_location.reset();
    m_data.reset();
    m_db.reset();
}

QStringList MaintenanceFixture::AddEmployees(int count, const QString& prefix) {
    QStringList links;
    Transaction tx(*m_db);
    // Numbering restarts at 1 on each call, so a second call needs another prefix to keep the IDs
    // distinct.
    for (int i = 1; i <= count; ++i) {
        Record per = m_data->Per().NewImage();
        per.Set(Per::ID, QStringLiteral("%1%2").arg(prefix).arg(i));
        per.Set(Per::Name, QStringLiteral("Employee %1 of %2 – Zoë").arg(i).arg(prefix));
        m_data->Per().InsertImage(per);
        links << per.Text(Per::Link);
        Record times = m_data->Times().NewImage();
        times.Set(Times::Emp, per.Text(Per::Link));
        // The modulo keeps the day within 1 to 28: i = 1 gives day 2, 27 gives 28 and 28 gives 1.
        times.Set(Times::InDate, DateTime::FromParts(2026, 12, i % 28 + 1, 8));
        times.Set(Times::OutDate, DateTime::FromParts(2026, 12, i % 28 + 1, 16, 30));
        times.Set(Times::Notes, QStringLiteral("note %1").arg(i));
        m_data->Times().InsertImage(times);
    }
    tx.Commit();
    return links;
}

std::vector<Record> MaintenanceFixture::Rows(const QString& table) {
    Tdb* t = m_db->FindTable(table);
    EXPECT_NE(t, nullptr) << table.toStdString();
    if (t == nullptr) return {};
    // A table without a link field is ordered by its first field instead.
    const int key = t->LinkPosition() >= 0 ? t->LinkPosition() : 0;
    return t->Select(Query().OrderBy(key));
}

QStringList MaintenanceFixture::ProgramLogLines() const {
    QFile file(m_log.CurrentFilePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The text after the final CRLF is empty and is dropped, so it does not count as a line.
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void MaintenanceFixture::SetLastBackup(DateTime when) {
    Record loc;
    // When no row has the configuration's ID, the function returns here and neither copy is
    // changed.
    ASSERT_TRUE(m_data->Loc().FindImage(Loc::ID, m_location->Configuration().Get(Loc::ID), loc));
    loc.Set(Loc::LastBackup, when);
    (void)m_data->Loc().UpdateImage(loc);
    m_location->Configuration().Set(Loc::LastBackup, when);
}

}  // namespace horvik::test
