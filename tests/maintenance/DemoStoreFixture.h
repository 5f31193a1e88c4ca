#pragma once

#include "core/Clock.h"
#include "core/Progress.h"
#include "core/ReadyCounter.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"

#include <gtest/gtest.h>

#include <QDir>

#include <memory>
#include <vector>

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace horvik::test {

// Every stage of the shared progress window, and how many are still open.
class StageProgress final : public Progress {
public:
    struct Stage {
        QString caption;
        QString text;
        int maximum;
        int lastPosition;
    };

    void Show(const QString& caption, const QString& text, int maximum) override {
        stages.push_back({caption, text, maximum, 0});
        ++open;
    }
    void Step(int position, const QString&) override {
        if (!stages.empty()) stages.back().lastPosition = position;
    }
    void End() override { --open; }

    std::vector<Stage> stages;
    int open = 0;
};

// The data module with its in-memory copies on a fresh SQLite folder named by the test (a name with
// "Sample" makes it the sample database), at workstation "FRONTDESK", on a fixed clock.
class DemoStoreFixture : public ::testing::Test {
protected:
    void Open(const QString& folderName = QStringLiteral("Data")) {
        m_folder = m_dir.File(folderName);
        QDir().mkpath(m_folder);
        m_db = std::make_unique<Database>(SqliteEngine::OpenFolder(m_folder), m_clock, nullptr);
        m_db->Context().workstation = QStringLiteral("FRONTDESK");
        m_data = std::make_unique<DataModule>(*m_db);
        m_data->OpenAll();
        m_location = std::make_unique<CurrentLocation>(
            *m_db, LocationFolders{QStringLiteral("/exp/"), QStringLiteral("/bak/"), QStringLiteral("/prog/")});
        m_caches = std::make_unique<Caches>(*m_data, *m_location);
        m_caches->AttachCopies();
    }

    [[nodiscard]] static std::int64_t Count(Tdb& table) { return table.RecordCount(); }

    TempDir m_dir;
    QString m_folder;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    ReadyCounter m_ready;
    ScriptedInteraction m_interaction{m_ready};
    StageProgress m_progress;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<CurrentLocation> m_location;
    std::unique_ptr<Caches> m_caches;
};

}  // namespace horvik::test
