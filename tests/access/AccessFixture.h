#pragma once

#include "access/BuiltInProfiles.h"
#include "access/CurrentUser.h"
#include "access/IdentifyDialog.h"
#include "access/Passwords.h"
#include "access/ProcessLauncher.h"
#include "core/Clock.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace horvik::test {

// Records every program it is asked to start.
class FakeLauncher final : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        starts.push_back({program, arguments});
        return true;
    }
    std::vector<Start> starts;
};

class FakeTaskbar final : public Taskbar {
public:
    void SetHidden(bool hidden) override { calls.push_back(hidden); }
    std::vector<bool> calls;
};

// A new database with every table, its first location chosen and the built-in profiles made, and nobody
// logged in.
class AccessFixture : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    void Open() {
        m_user.reset();
        m_location.reset();
        m_data.reset();
        m_db.reset();
        m_db = std::make_unique<Database>(SqliteEngine::OpenFolder(m_dir.Path()), m_clock, nullptr);
        m_db->Context().workstation = QStringLiteral("WS1");
        m_data = std::make_unique<DataModule>(*m_db);
        m_data->OpenAll();
        m_location = std::make_unique<CurrentLocation>(*m_db, LocationFolders{});
        m_location->Choose();
        m_profiles = EnsureBuiltInProfiles(m_data->Sp());
        m_user = std::make_unique<CurrentUser>(*m_data, m_workstation, m_launcher, m_taskbar);
        m_user->SetProfiles(m_profiles);
        m_user->LoadLoggedOutRights();
    }

    // An employee with the password stored as given (already in its stored form); the profile by ID.
    QString AddEmployee(const QString& id, const QString& storedPassword = QString(),
                        const QString& profileId = QStringLiteral("DEFAULT"), bool active = true,
                        const QString& dept = QString()) {
        Record r = m_data->Per().NewImage();
        r.Set(Per::ID, Value(id));
        r.Set(Per::Name, Value(QStringLiteral("Name of ") + id));
        r.Set(Per::Active, Value(active));
        r.Set(Per::Password, Value(storedPassword));
        r.Set(Per::Sec, Value(ProfileLink(profileId)));
        r.Set(Per::Dept, Value(dept));
        m_data->Per().InsertImage(r);
        return r.Text(Per::Link);
    }

    QString ProfileLink(const QString& id) {
        std::optional<Record> p = m_data->Sp().First(Query().Equals(SP::ID, Value(id)));
        return p ? p->Text(SP::Link) : QString();
    }

    Record Profile(const QString& id) { return *m_data->Sp().First(Query().Equals(SP::ID, Value(id))); }

    // A copy of a built-in profile under another ID, with some rights changed.
    QString AddProfile(const QString& id, const std::vector<std::pair<QString, bool>>& rights,
                       const QString& from = QStringLiteral("DEFAULT")) {
        Record r = Profile(from);
        r.Set(SP::Link, Value(QString()));
        r.Set(SP::ID, Value(id));
        for (const auto& [name, value] : rights) r.Set(name, Value(value));
        m_data->Sp().InsertImage(r);
        return r.Text(SP::Link);
    }

    QString StoredPassword(const QString& link) {
        return m_data->Per().First(Query().Equals(Per::Link, Value(link)))->Text(Per::Password);
    }

    std::vector<Record> LogEntries() { return m_data->Log().Select(Query().OrderBy(LogTable::Link)); }

    QString AddDepartment(const QString& id, const QString& manager = QString()) {
        Record r = m_data->Dept().NewImage();
        r.Set(Dept::ID, Value(id));
        r.Set(Dept::Manager, Value(manager));
        m_data->Dept().InsertImage(r);
        return r.Text(Dept::Link);
    }

    void SetLocationFlag(int field, bool value) { m_location->Configuration().Set(field, Value(value)); }

    // One press of OK in the identity dialog: an employee ID and a password.
    struct IdentityTry {
        QString id;
        QString password;
    };
    // Queues the answer of the next identity dialog, as a person gives it: each try presses OK, a
    // refused one is followed by the next, std::nullopt (or running out) is Cancel.
    void QueueIdentify(std::vector<std::optional<IdentityTry>> tries) {
        m_interaction.QueueDialog([this, tries](DialogModel& dialog) {
            auto& model = dynamic_cast<IdentifyDialogModel&>(dialog);
            for (const std::optional<IdentityTry>& t : tries) {
                if (!t) return false;
                model.SelectById(t->id);
                model.SetPassword(t->password);
                if (model.TryAccept(m_interaction)) return true;
            }
            return false;
        });
    }
    // The same for the next password dialog; its prompt is kept in m_prompts.
    void QueuePassword(std::vector<std::optional<QString>> tries) {
        m_interaction.QueueDialog([this, tries](DialogModel& dialog) {
            auto& model = dynamic_cast<PasswordDialogModel&>(dialog);
            m_prompts.push_back(model.Prompt());
            for (const std::optional<QString>& t : tries) {
                if (!t) return false;
                model.SetText(*t);
                if (model.TryAccept(m_interaction)) return true;
            }
            return false;
        });
    }

    TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    ReadyCounter m_ready;
    ScriptedInteraction m_interaction{m_ready};
    FakeLauncher m_launcher;
    FakeTaskbar m_taskbar;
    AccessWorkstation m_workstation;
    PasswordSettings m_passwords;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<CurrentLocation> m_location;
    BuiltInProfiles m_profiles;
    std::unique_ptr<CurrentUser> m_user;
    std::vector<QString> m_prompts;
};

}  // namespace horvik::test
