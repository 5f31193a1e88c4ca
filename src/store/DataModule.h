#pragma once

#include "store/Database.h"
#include "store/Tdb.h"
#include "store/schema/TimesTables.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace horvik {

// The program's own tables. They are opened in a fixed order: the Log first (from then on entries go
// to it), SP after the tables whose rights it stores and ID last (its counters are built from the tables
// open before it). The data module's own order of tables, which the rights and counters follow, is
// another one: Per, Times, In, Log, User, Mail, Acct, Dept, Loc, SP, Sent, Est, ID.
class DataModule {
public:
    explicit DataModule(Database& db);
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    // OpenChecked for every table in the opening order.
    void OpenAll();
    // Table names in the opening order.
    [[nodiscard]] QStringList TableNames() const;
    // The tables in the data module's order.
    [[nodiscard]] const std::vector<const Tdb*>& Tables() const { return m_moduleOrder; }

    // The Current location's hours display, used by the calculated Seconds and Hours of Times and In.
    // Until the location record is loaded it holds the defaults of a new location.
    void SetHoursDisplay(const HoursDisplay& display) { *m_hoursDisplay = display; }
    [[nodiscard]] const HoursDisplay& HoursDisplaySettings() const { return *m_hoursDisplay; }

    [[nodiscard]] Database& Db() { return m_db; }
    [[nodiscard]] Tdb& Log() { return *m_log; }
    [[nodiscard]] Tdb& Per() { return *m_per; }
    [[nodiscard]] Tdb& Times() { return *m_times; }
    [[nodiscard]] Tdb& In() { return *m_in; }
    [[nodiscard]] Tdb& User() { return *m_user; }
    [[nodiscard]] Tdb& Mail() { return *m_mail; }
    [[nodiscard]] Tdb& Sent() { return *m_sent; }
    [[nodiscard]] Tdb& Est() { return *m_est; }
    [[nodiscard]] Tdb& Acct() { return *m_acct; }
    [[nodiscard]] Tdb& Dept() { return *m_dept; }
    [[nodiscard]] Tdb& Loc() { return *m_loc; }
    [[nodiscard]] Tdb& Sp() { return *m_sp; }
    [[nodiscard]] Tdb& Id() { return *m_id; }

private:
    Tdb& Add(const QString& name, Tdb::DefineHandler define, void (*describe)(Tdb&));

    Database& m_db;
    std::shared_ptr<HoursDisplay> m_hoursDisplay = std::make_shared<HoursDisplay>();
    std::vector<const Tdb*> m_moduleOrder;
    Tdb* m_log = nullptr;
    Tdb* m_per = nullptr;
    Tdb* m_times = nullptr;
    Tdb* m_in = nullptr;
    Tdb* m_user = nullptr;
    Tdb* m_mail = nullptr;
    Tdb* m_sent = nullptr;
    Tdb* m_est = nullptr;
    Tdb* m_acct = nullptr;
    Tdb* m_dept = nullptr;
    Tdb* m_loc = nullptr;
    Tdb* m_sp = nullptr;
    Tdb* m_id = nullptr;
};

}  // namespace horvik
