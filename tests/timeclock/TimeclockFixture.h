/*
 * Builds a small working database for each test and offers helpers that add rows to it. SetUp goes
 * from engine to database, data module, location and caches, each built on the ones before it, so
 * the order is fixed. The Add helpers share one path: take a new image from a table, set its
 * columns and insert it. Those for employees, accounts and departments return the row's Link text,
 * which a test can keep to refer to the row.
 */
#pragma once

#include "core/Clock.h"
#include "core/TextFormats.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/IdTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/TimeclockRecords.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/QtPrinters.h"
#include "support/TempDir.h"

namespace horvik::test {

// The program's tables in a private SQLite folder with their in-memory copies, location 0 Current with its
// defaults, British display formats ("HH:mm" short, "HH:mm:ss" long) and a clock fixed in December 2026.
class TimeclockFixture : public ::testing::Test {
protected:
    // With no engine this returns early and the pointers stay null. GoogleTest skips the test body
    // after a skip or fatal failure here but still runs TearDown, so a suite's own TearDown must
    // allow for null members.
    void SetUp() override {
        std::unique_ptr<Engine> engine = NewEngine();
        if (!engine) return;
        m_db = std::make_unique<Database>(std::move(engine), m_clock, nullptr);
        m_db->Context().workstation = QStringLiteral("WS1");
        m_db->SetFormats(DisplayFormats(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        m_data = std::make_unique<DataModule>(*m_db);
        m_data->OpenAll();
        m_location = std::make_unique<CurrentLocation>(
            *m_db, LocationFolders{QStringLiteral("/exp/"), QStringLiteral("/bak/"), QStringLiteral("/prog/")});
        m_location->Choose();
        schema::RebuildIdCounters(*m_db, false);
        m_caches = std::make_unique<Caches>(*m_data, *m_location);
        m_caches->AttachCopies();
        m_caches->ReloadCaches();
    }

    // The database the tables live in: a private SQLite folder unless a suite chooses another; none
    // when the suite skipped or failed the test.
    virtual std::unique_ptr<Engine> NewEngine() { return SqliteEngine::OpenFolder(m_dir.Path()); }

    // Hands out a reference, so a test's edits reach the record m_location holds. Valid only once
    // SetUp has run to its end.
    Record& Config() { return m_location->Configuration(); }

    QString AddEmployee(const QString& id, const QString& name, const QString& dept = {}, bool hideIn = false) {
        Record r = m_data->Per().NewImage();
        r.Set(Per::ID, id);
        r.Set(Per::Name, name);
        r.Set(Per::Dept, dept);
        r.Set(Per::HideIn, hideIn);
        r.Set(Per::Active, true);
        m_data->Per().InsertImage(r);
        // The Link column, not the id passed in.
        return r.Text(Per::Link);
    }

    // type 0 job, 1 phase.
    QString AddAccount(const QString& id, const QString& description, int type, bool nonQuoted = false) {
        Record r = m_data->Acct().NewImage();
        r.Set(Acct::ID, id);
        r.Set(Acct::Description, description);
        r.Set(Acct::AcctType, type);
        r.Set(Acct::NonQuoted, nonQuoted);
        r.Set(Acct::Active, true);
        m_data->Acct().InsertImage(r);
        return r.Text(Acct::Link);
    }

    QString AddDept(const QString& id) {
        Record r = m_data->Dept().NewImage();
        r.Set(Dept::ID, id);
        m_data->Dept().InsertImage(r);
        return r.Text(Dept::Link);
    }

    void AddEstimate(const QString& job, const QString& phase, double hours) {
        Record r = m_data->Est().NewImage();
        r.Set(Est::Job, job);
        r.Set(Est::Phase, phase);
        r.Set(Est::Hours, hours);
        r.Set(Est::Enabled, true);
        m_data->Est().InsertImage(r);
    }

    // Writes the same in and out to the plain and the Real columns. A test that needs them to
    // differ must build its own record.
    void AddTime(const QString& emp, HoursType type, DateTime in, DateTime out, const QString& job = {},
                 const QString& phase = {}) {
        Record r = m_data->Times().NewImage();
        r.Set(Times::Emp, emp);
        r.Set(Times::TimeHT, static_cast<int>(type));
        r.Set(Times::InDate, in);
        r.Set(Times::OutDate, out);
        r.Set(Times::RealIn, in);
        r.Set(Times::RealOut, out);
        r.Set(Times::Job, job);
        r.Set(Times::Phase, phase);
        m_data->Times().InsertImage(r);
    }

    // Members are destroyed in reverse order, so the caches go first and the folder outlives the
    // database in it.
    TempDir m_dir;
    // A Wednesday with non-zero seconds, so the short format gives 10:15 and the long one
    // 10:15:20.
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 16), QTime(10, 15, 20)));
    std::unique_ptr<Database> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<CurrentLocation> m_location;
    std::unique_ptr<Caches> m_caches;
};

}  // namespace horvik::test
