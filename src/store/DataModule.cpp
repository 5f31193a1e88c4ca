/*
 * Registers the program's tables with the database and connects their definition, restructure and
 * calculated-field handlers. The constructor only registers; OpenAll then opens the tables in
 * registration order, so the order of the Add calls matters. The database owns the tables and this
 * class keeps plain pointers to them.
 */
#include "store/DataModule.h"

#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/RestructureHandlers.h"
#include "store/screens/LogDisplay.h"

namespace horvik {

DataModule::DataModule(Database& db) : m_db(db) {
    // Registered in the opening order.
    m_log = &Add(QStringLiteral("Log"), schema::DefineLog, schema::DescribeLog);
    m_per = &Add(QStringLiteral("Per"), schema::DefinePer, schema::DescribePer);
    m_times = &Add(QStringLiteral("Times"), schema::DefineTimes, schema::DescribeTimes);
    m_in = &Add(QStringLiteral("In"), schema::DefineIn, schema::DescribeIn);
    m_user = &Add(QStringLiteral("User"), schema::DefineUser, schema::DescribeUser);
    m_mail = &Add(QStringLiteral("Mail"), schema::DefineMail, schema::DescribeMail);
    m_sent = &Add(QStringLiteral("Sent"), schema::DefineSent, schema::DescribeSent);
    m_est = &Add(QStringLiteral("Est"), schema::DefineEst, schema::DescribeEst);
    m_acct = &Add(QStringLiteral("Acct"), schema::DefineAcct, schema::DescribeAcct);
    m_dept = &Add(QStringLiteral("Dept"), schema::DefineDept, schema::DescribeDept);
    m_loc = &Add(QStringLiteral("Loc"), schema::DefineLoc, schema::DescribeLoc);
    // The handler reads m_moduleOrder when it runs, not here, where the list is still empty. It
    // has to run after the assignment below, as does the one for ID.
    m_sp = &Add(
        QStringLiteral("SP"), [this](TableDef& def) { schema::DefineSp(m_moduleOrder, def); }, schema::DescribeSp);
    m_id = &Add(
        QStringLiteral("ID"), [this](TableDef& def) { schema::DefineId(m_moduleOrder, def); }, schema::DescribeId);

    m_moduleOrder = {m_per, m_times, m_in, m_log, m_user, m_mail, m_acct, m_dept, m_loc, m_sp, m_sent, m_est, m_id};

    // The handlers hold the same object that SetHoursDisplay writes into, so a later change needs
    // no new registration.
    std::shared_ptr<const HoursDisplay> hours = m_hoursDisplay;
    m_times->onRestructure = schema::RestructureTimes;
    m_sp->onRestructure = schema::RestructureSp;
    m_times->onCreateFields = [hours](Tdb& table) { schema::AddTimesHoursFields(table, hours); };
    m_in->onCreateFields = [hours, &db](Tdb& table) { schema::AddInHoursFields(table, hours, db.TheClock()); };
    m_log->onCreateFields = [this](Tdb& table) { LogDisplay(*m_per, *m_loc).AddFields(table); };
}

Tdb& DataModule::Add(const QString& name, Tdb::DefineHandler define, void (*describe)(Tdb&)) {
    // The reference stays valid as more tables are added, since the list holds pointers to the
    // tables.
    Tdb& table = m_db.AddTable(std::make_unique<Tdb>(m_db, name, std::move(define)));
    describe(table);
    return table;
}

void DataModule::OpenAll() {
    for (const auto& table : m_db.Tables()) table->OpenChecked();
}

QStringList DataModule::TableNames() const {
    QStringList names;
    for (const auto& table : m_db.Tables()) names << table->TableName();
    return names;
}

}  // namespace horvik
