#pragma once

#include "store/TableDef.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace horvik {

class Database;
class Interaction;
class Progress;
class Tdb;

// Why a stored definition differs from the code definition, one text a difference; empty when the
// table opens as it is. The version stamp is not compared.
QStringList DefinitionDifferences(const TableDef& stored, const TableDef& code);

// Brings tables of an older definition to the code definition in place. The first restructure of a run
// is confirmed by the person and preceded by a full backup; later ones follow silently. Data of fields
// that still exist is carried over by name; new fields start empty.
class Restructurer {
public:
    Restructurer(Database& db, Interaction& interaction, Progress& progress, QString dataFolder,
                 std::function<void()> fullBackup);

    // Installed as the database's restructure hook; called by OpenChecked before the table is open.
    void Restructure(Tdb& table, const TableDef& stored);

private:
    void Confirm(const Tdb& table);
    void Migrate(Tdb& table, const TableDef& stored);

    Database& m_db;
    Interaction& m_interaction;
    Progress& m_progress;
    QString m_dataFolder;
    std::function<void()> m_fullBackup;
    bool m_confirmed = false;
};

// Rebuilds the table of a stored definition as the code definition in one transaction, copying the
// mapped fields by name and filling the others with their empty values.
void RestructureTable(Database& db, const TableDef& stored, const TableDef& code);

}  // namespace horvik
