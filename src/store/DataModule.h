#pragma once

#include "store/Database.h"
#include "store/Tdb.h"

#include <QStringList>

namespace horvik {

// The program's own tables, registered and opened in their fixed order: the Log first (from then on
// entries go to it) and the ID table last (its counters are built from the tables open before it).
class DataModule {
public:
    explicit DataModule(Database& db);

    // OpenChecked for every table in order.
    void OpenAll();
    [[nodiscard]] QStringList TableNames() const;

    [[nodiscard]] Database& Db() { return m_db; }
    [[nodiscard]] Tdb& Log() { return *m_log; }
    [[nodiscard]] Tdb& Id() { return *m_id; }

private:
    Tdb& Add(const QString& name, Tdb::DefineHandler define);

    Database& m_db;
    Tdb* m_log = nullptr;
    Tdb* m_id = nullptr;
};

}  // namespace horvik
