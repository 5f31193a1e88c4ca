#include "store/DataModule.h"

#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"

namespace horvik {

DataModule::DataModule(Database& db) : m_db(db) {
    m_log = &Add(QStringLiteral("Log"), schema::DefineLog);
    schema::DescribeLog(*m_log);
    m_id = &Add(QStringLiteral("ID"), [this](TableDef& def) { schema::DefineId(m_db, def); });
    schema::DescribeId(*m_id);
}

Tdb& DataModule::Add(const QString& name, Tdb::DefineHandler define) {
    return m_db.AddTable(std::make_unique<Tdb>(m_db, name, std::move(define)));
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
