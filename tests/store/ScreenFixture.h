/*
 * Sets up a complete store for screen tests: a SQLite database in a temporary folder, the tables
 * opened through DataModule, a chosen location, a fixed clock and a set of granted rights. A test
 * builds a screen from Context(), scripts the user's answers in m_interaction, then reads back
 * Shown(), LogEntries() or m_rights.checked. SetUp works in dependency order: the tables must be
 * open before a location is chosen and the ID counters are rebuilt.
 */
#pragma once

#include "core/Clock.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "store/screens/BrowScr.h"

#include <gtest/gtest.h>

#include <QSet>

#include <memory>

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace horvik::test {

// Rights granted by name (no case distinction); every check is remembered.
class FakeScreenRights final : public ScreenRights {
public:
    bool CheckRight(const QString& name) override {
        // Recorded before the answer is known, so refused names appear in the list too. HasRight
        // leaves no trace, which lets a test tell a real check from a mere query.
        checked.push_back(name);
        return HasRight(name);
    }
    bool HasRight(const QString& name) const override { return granted.contains(name.toUpper()); }
    void Grant(const QString& name) { granted.insert(name.toUpper()); }
    QSet<QString> granted;
    std::vector<QString> checked;
};

// The program's tables in a private SQLite folder with location 0 Current and a clock that stands still
// until moved; every right granted until a test takes one away.
class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_unique<Database>(SqliteEngine::OpenFolder(m_dir.Path()), m_clock, nullptr);
        m_db->Context().workstation = QStringLiteral("WS1");
        m_data = std::make_unique<DataModule>(*m_db);
        m_data->OpenAll();
        m_location = std::make_unique<CurrentLocation>(*m_db, LocationFolders{});
        m_location->Choose();
        schema::RebuildIdCounters(*m_db, false);
        for (const char* r : {"FAPer", "FEPer", "FDPer", "FATimes", "FETimes", "FDTimes", "FALoc", "FELoc", "FDLoc",
                              "FADept", "FEDept", "FDDept", "FVLog", "PRINTREPORTS"}) {
            m_rights.Grant(QString::fromLatin1(r));
        }
    }

    [[nodiscard]] ScreenContext Context() {
        return {m_interaction, m_rights, LogDisplay(m_data->Per(), m_data->Loc())};
    }

    // Returns the link that InsertImage put into the record, for use as the employee key in other
    // tables. An empty name becomes "Name of " plus the ID.
    QString AddEmployee(const QString& id, const QString& name = QString()) {
        Record r = m_data->Per().NewImage();
        r.Set(Per::ID, Value(id));
        r.Set(Per::Name, Value(name.isEmpty() ? QStringLiteral("Name of ") + id : name));
        m_data->Per().InsertImage(r);
        return r.Text(Per::Link);
    }

    std::vector<Record> LogEntries() { return m_data->Log().Select(Query().OrderBy(LogTable::Link)); }

    // Errors and information the screen showed, in order.
    std::vector<QString> Shown() const {
        std::vector<QString> texts;
        for (const MessageRequest& m : m_interaction.Messages()) texts.push_back(m.text);
        return texts;
    }

    // Members are destroyed in reverse order, so the database closes before its clock and folder
    // go; m_ready must likewise precede m_interaction, which is built from it.
    TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    ReadyCounter m_ready;
    ScriptedInteraction m_interaction{m_ready};
    FakeScreenRights m_rights;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<CurrentLocation> m_location;
};

}  // namespace horvik::test
