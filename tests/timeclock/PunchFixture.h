#pragma once

#include "access/ProcessLauncher.h"
#include "core/Clock.h"
#include "core/TextFormats.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/ClockIn.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/Punch.h"
#include "timeclock/PunchDialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace horvik::test {

// Every sound asked for.
class RecordingSound final : public SoundPlayer {
public:
    void Play(const QString& file) override { played.push_back(file); }
    std::vector<QString> played;
};

// Every program asked to start.
class RecordingLauncher final : public ProcessLauncher {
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

// A local date-time of December 2026 (the 12th is a Saturday, the 13th a Sunday, the 16th a Wednesday).
inline DateTime Dec(int day, int hour, int minute, int second = 0, int msec = 0) {
    return DateTime::FromParts(2026, 12, day, hour, minute, second, msec);
}

inline DateTime TimeOfDay(int hour, int minute, int second = 0) {
    return DateTime::FromTime(QTime(hour, minute, second));
}

// The program's tables in a private SQLite folder with location 0 Current, British display formats
// ("16 Dec 2026 08:00:00"), a clock that stands still until moved, and a punch context whose ports read
// the tables. The location asks nothing at clock-in or clock-out until a test says so. The person at
// the workstation answers from the scripted interaction; the identification offers m_who when the
// action's filter lets him through.
class PunchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_unique<Database>(OpenEngine(), m_clock, nullptr);
        m_db->Context().workstation = QStringLiteral("WS1");
        m_db->SetFormats(DisplayFormats(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        m_data = std::make_unique<DataModule>(*m_db);
        m_data->OpenAll();
        m_location = std::make_unique<CurrentLocation>(
            *m_db, LocationFolders{QStringLiteral("/exp/"), QStringLiteral("/bak/"), QStringLiteral("/prog/")});
        m_location->Choose();
        schema::RebuildIdCounters(*m_db, false);
        for (int field : {Loc::BoClkInNotes, Loc::BoClkoutNotes, Loc::BoAskLunch}) Config().Set(field, false);

        PunchPorts ports = TablePorts(*m_data);
        ports.hasRight = [this](const QString& right) { return m_rights.contains(right, Qt::CaseInsensitive); };
        ports.currentUser = [this] { return m_currentUser; };
        ports.visibleDepartments = [this] { return m_visibleDepartments; };
        ports.identify = [this](IdentifyPurpose purpose, const QString&) -> IdentifyResult {
            m_purposes.push_back(purpose);
            const std::optional<Record> e = m_context->Employee(m_who);
            if (!e || !OffersEmployee(*m_context, purpose, *e)) return {};
            return {true, m_who};
        };
        ports.drawPercent = [this] { return m_draw; };
        ports.sound = &m_sound;
        ports.scripts = &m_scripts;
        m_context = std::make_unique<PunchContext>(*m_data, Config(), m_ui, std::move(ports));
    }

    // The database the tables live in: a private SQLite folder unless a suite runs on another engine.
    virtual std::unique_ptr<Engine> OpenEngine() { return SqliteEngine::OpenFolder(m_dir.Path()); }

    Record& Config() { return m_location->Configuration(); }
    PunchContext& Context() { return *m_context; }

    void At(DateTime local) { m_clock.Set(local.ToLocal()); }

    QString AddEmployee(const QString& id, const QString& name = {}) {
        Record r = m_data->Per().NewImage();
        r.Set(Per::ID, id);
        r.Set(Per::Name, name.isEmpty() ? id : name);
        r.Set(Per::Active, true);
        r.Set(Per::Sec, QStringLiteral("0000000000FF"));
        m_data->Per().InsertImage(r);
        return r.Text(Per::Link);
    }

    // Changes fields of an employee record.
    void SetEmployee(const QString& link, const std::vector<std::pair<int, Value>>& fields) {
        m_data->Per().LocateForEdit(Value(link));
        Record r = *m_data->Per().Current();
        for (const auto& [field, value] : fields) r.Set(field, value);
        (void)m_data->Per().UpdateImage(r);
    }

    Record Employee(const QString& link) { return *m_context->Employee(link); }

    QString AddAccount(const QString& id, int type, bool active = true) {
        Record r = m_data->Acct().NewImage();
        r.Set(Acct::ID, id);
        r.Set(Acct::Description, id);
        r.Set(Acct::AcctType, type);
        r.Set(Acct::Active, active);
        m_data->Acct().InsertImage(r);
        return r.Text(Acct::Link);
    }

    QString AddDept(const QString& id) {
        Record r = m_data->Dept().NewImage();
        r.Set(Dept::ID, id);
        m_data->Dept().InsertImage(r);
        return r.Text(Dept::Link);
    }

    void AddTime(const QString& emp, HoursType type, DateTime in, DateTime out, const QString& notes = {}) {
        Record r = m_data->Times().NewImage();
        r.Set(Times::Emp, emp);
        r.Set(Times::TimeHT, static_cast<int>(type));
        r.Set(Times::InDate, in);
        r.Set(Times::OutDate, out);
        r.Set(Times::RealIn, in);
        r.Set(Times::RealOut, out);
        r.Set(Times::Notes, notes);
        m_data->Times().InsertImage(r);
    }

    // A clocked-in row written directly, as another workstation or an edit leaves it.
    void AddRow(const QString& emp, DateTime in, HoursType type = HoursType::Regular, const QString& job = {}) {
        Record r = m_data->In().NewImage();
        r.Set(In::Emp, emp);
        r.Set(In::InHT, static_cast<int>(type));
        r.Set(In::InDate, in);
        r.Set(In::RealIn, in);
        r.Set(In::Job, job);
        m_data->In().InsertImage(r);
    }

    [[nodiscard]] std::vector<Record> Rows() { return m_data->In().Select(Query().ByIndex(QStringLiteral("DT"))); }
    [[nodiscard]] std::vector<Record> TimeRecords(const QString& emp = {}) {
        Query q;
        if (!emp.isEmpty()) q.Equals(Times::Emp, emp);
        return m_data->Times().Select(q.ByIndex(QStringLiteral("EDT")));
    }
    [[nodiscard]] std::optional<Record> RowOf(const QString& emp) { return m_context->StoredRow(emp); }
    // No clocked-in rows and no time records: a fresh day for the next case of a table.
    void ClearTime() {
        for (const Record& r : Rows()) {
            m_data->In().SetCurrent(r);
            m_data->In().DeleteLogged();
        }
        for (const Record& r : TimeRecords()) {
            m_data->Times().SetCurrent(r);
            m_data->Times().DeleteLogged();
        }
    }

    // The punches as the time clock makes them: identification offers m_who.
    PunchOutcome ClockInAt(DateTime t, const QString& who) {
        At(t);
        m_who = who;
        return ClockIn(*m_context);
    }
    PunchOutcome PunchAt(DateTime t, const QString& who, PunchAction action) {
        At(t);
        m_who = who;
        return RunPunchDialog(*m_context, QString(), action);
    }

    // The next punch dialog: the answer fills the model, then OK.
    void AnswerDialog(std::function<void(PunchDialogModel&)> fill) {
        m_ui.QueueDialog([fill = std::move(fill)](DialogModel& d) {
            auto& model = dynamic_cast<PunchDialogModel&>(d);
            fill(model);
            return model.TryAccept();
        });
    }

    [[nodiscard]] std::vector<QString> Errors() const {
        std::vector<QString> out;
        for (const MessageRequest& m : m_ui.Messages()) {
            if (m.kind == MessageKind::Error) out.push_back(m.text);
        }
        return out;
    }

    TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 16), QTime(8, 0)));
    std::unique_ptr<Database> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<CurrentLocation> m_location;
    ReadyCounter m_ready;
    ScriptedInteraction m_ui{m_ready};
    RecordingSound m_sound;
    TempDir m_programFolder;
    RecordingLauncher m_launcher;
    EventScripts m_scripts{m_programFolder.Path(), m_launcher};
    std::unique_ptr<PunchContext> m_context;

    QString m_who;
    QStringList m_rights;
    QString m_currentUser;
    QStringList m_visibleDepartments;
    std::vector<IdentifyPurpose> m_purposes;
    int m_draw = 99;
};

}  // namespace horvik::test
