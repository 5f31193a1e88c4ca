#pragma once

#include "core/Progress.h"
#include "interchange/DataExchange.h"
#include "store/Query.h"
#include "store/schema/AdminTables.h"
#include "timeclock/TimeclockFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <memory>
#include <vector>

#include "support/EngineChoice.h"
#include "support/ScriptedInteraction.h"

namespace horvik::test {

// The program's tables (on SQLite, or on the PostgreSQL server for the "pg" build) with a fortnight of time records for two employees, the tables they
// refer to and one record in each other exported table, and the doors of an export or import.
class DataExchangeFixture : public TimeclockFixture {
protected:
    void SetUp() override {
        TimeclockFixture::SetUp();
        m_dept = AddDept(QStringLiteral("OPS"));
        m_job = AddAccount(QStringLiteral("J1"), QStringLiteral("Framing"), 0);
        m_phase = AddAccount(QStringLiteral("P1"), QStringLiteral("Painting"), 1);
        AddEstimate(m_job, m_phase, 12.5);
        m_ann = AddEmployee(QStringLiteral("1"), QStringLiteral("Ann Able"), m_dept);
        m_bob = AddEmployee(QStringLiteral("2"), QStringLiteral("Bob Baker"), m_dept);
        for (int day = 1; day <= 14; day += 3) {
            AddTime(m_ann, HoursType::Regular, At(day, 8), At(day, 16), m_job, m_phase);
            AddTime(m_bob, HoursType::Regular, At(day, 9), At(day, 12));
        }
        Record mail = m_data->Mail().NewImage();
        mail.Set(Mail::To, m_ann);
        mail.Set(Mail::Subject, QStringLiteral("Hello"));
        mail.Set(Mail::Msg, QString(600, QLatin1Char('m')));
        m_data->Mail().InsertImage(mail);
        Record sent = m_data->Sent().NewImage();
        sent.Set(Sent::To, m_bob);
        sent.Set(Sent::Subject, QStringLiteral("Re: Hello"));
        m_data->Sent().InsertImage(sent);
        Record report = m_data->User().NewImage();
        report.Set(User::ID, QStringLiteral("R1"));
        report.Set(User::Description, QStringLiteral("Weekly hours"));
        m_data->User().InsertImage(report);
        Record sp = m_data->Sp().NewImage();
        sp.Set(SP::ID, QStringLiteral("CLERK"));
        sp.Set(SP::Description, QStringLiteral("Clerk"));
        m_data->Sp().InsertImage(sp);
        Record in = m_data->In().NewImage();
        in.Set(In::Emp, m_bob);
        in.Set(In::InDate, At(16, 7));
        in.Set(In::RealIn, At(16, 7));
        m_data->In().InsertImage(in);
        AddLogEntry(At(3, 12), 1);
        AddLogEntry(At(9, 12), 2);
    }

    std::unique_ptr<Engine> NewEngine() override {
        if (kBuiltEngine == EngineKind::Sqlite) return TimeclockFixture::NewEngine();
        OpenTestStore(kBuiltEngine, m_store);
        return m_store ? m_store->Open() : nullptr;
    }

    // A log entry stamped at a moment of the past, as the log would hold it.
    void AddLogEntry(DateTime when, int code) {
        Record entry = m_data->Log().NewImage();
        entry.Set(LogTable::Code, code);
        entry.Set(LogTable::UpdDate, when);
        entry.Set(LogTable::Data, QStringLiteral("entry"));
        m_db->auditStamping = false;
        m_data->Log().InsertImage(entry, {}, false);
        m_db->auditStamping = true;
    }

    // December 2026, day and hour.
    static DateTime At(int day, int hour, int minute = 0) { return DateTime::FromParts(2026, 12, day, hour, minute); }

    DataExchangeContext Context() {
        return DataExchangeContext{*m_data,    *m_location,  *m_caches,          m_ui,
                                   m_progress, m_out.Path(), QDate(2026, 12, 16)};
    }

    std::vector<Record> All(Tdb& table) { return table.Select(Query()); }
    std::int64_t Count(Tdb& table) { return table.RecordCount(); }

    // A file of these bytes, as a person or another program leaves it.
    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray ReadFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The files of a folder, sorted.
    static QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<TestStore> m_store;
    ReadyCounter m_ready;
    ScriptedInteraction m_ui{m_ready};
    NoProgress m_progress;
    TempDir m_out;
    QString m_dept;
    QString m_job;
    QString m_phase;
    QString m_ann;
    QString m_bob;
};

}  // namespace horvik::test
