#pragma once

#include "interchange/ChangeExchange.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace horvik {

class ClockSetter;
class Engine;

// Where another location's database is: a server name of the form NAME@HOST[:PORT], its database
// (empty: the server's usual one) and the log-in.
struct RemoteServer {
    QString serverName;
    QString database;
    QString user;
    QString password;
};
using RemoteConnector = std::function<std::unique_ptr<Engine>(const RemoteServer&)>;
// The PostgreSQL server of that name. Fails with the reason when it cannot be reached.
[[nodiscard]] std::unique_ptr<Engine> ConnectServer(const RemoteServer& server);

struct RemoteUpdateContext {
    ChangeExchangeContext change;
    RemoteConnector connect = ConnectServer;
    // Sets this computer's clock; none: the clock is never set (a status line says so).
    ClockSetter* clockSetter = nullptr;
    // The key of the scrambled ServerLoginPwd.
    QString scrambleKey;
};

// "Update Data From Location": the records changed in a date range travel both ways between this
// database and the server of another location, which must report a Current location of its own.
class TUpdDatForm : public DialogModel {
public:
    explicit TUpdDatForm(RemoteUpdateContext context);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Update Data From Location"); }
    [[nodiscard]] static QString Explanation() {
        return QStringLiteral("Get data added or updated in the following date range");
    }

    [[nodiscard]] int MasterLocation() const { return m_master; }
    // Shows that location's server and takes its Sync Clock.
    void SetMasterLocation(int id);
    [[nodiscard]] const QString& ServerNameLabel() const { return m_serverName; }
    [[nodiscard]] const QString& ServerAliasLabel() const { return m_serverAlias; }
    [[nodiscard]] QDate StartDate() const { return m_start; }
    void SetStartDate(QDate d) { m_start = d; }
    [[nodiscard]] QDate EndDate() const { return m_end; }
    void SetEndDate(QDate d) { m_end = d; }
    [[nodiscard]] bool SyncTime() const { return m_syncTime; }
    void SetSyncTime(bool on) { m_syncTime = on; }

    // OK: the update, its lines in the status window and, all together, in one system-log entry.
    // Returns whether the session finished; a failure is reported after "Update cancelled", with the
    // tables merged so far left merged. An unreachable server, one without a Current location and one
    // that is this very location stop before anything is merged.
    bool BitBtn1Click(UpdateStatus& status);

private:
    void RunUpdate(UpdateStatus& status);

    RemoteUpdateContext m_context;
    int m_master = 0;
    QString m_serverName;
    QString m_serverAlias;
    QDate m_start;
    QDate m_end;
    bool m_syncTime = false;
};

}  // namespace horvik
