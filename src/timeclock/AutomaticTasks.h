#pragma once

#include "core/DateTime.h"
#include "store/Record.h"
#include "timeclock/Punch.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace horvik {

inline constexpr const char* kClockEveryoneOutQuestion = "Are you sure you want to clock everyone out ?";
inline constexpr const char* kIdleClockOutNote = "Auto Clockout: Workstation idle.";
inline constexpr const char* kClosingWindowNote = "AUTO Clockout: clocked in between ";
inline constexpr const char* kTooManyHoursNote = "AUTO Clockout: more than ";
inline constexpr const char* kManagerClockOutNote = "Automatic clockout by manager on ";
// A workstation whose sign of life is older than this loses the automatic tasks to the next one that asks.
inline constexpr std::int64_t kAutoWorkstationSilenceMs = 10 * 60'000;

// The time that can run out on a clocked-in row, each with its own sound and automatic pause.
enum class RemainingKind { Lunch, Break, Job };

// When the remaining-time alarm of each clocked-in row last sounded, by row link. It lives as long as
// the program; rows that leave the clocked-in list are dropped at each list refresh.
class AlarmMemory {
public:
    // The alarm decision at t: a row not yet remembered sounds; a remembered one sounds again only when
    // repeatMinutes is above 0 and at least that many minutes passed since it last sounded. A sounding
    // is remembered.
    [[nodiscard]] bool Sounds(const QString& rowLink, DateTime t, std::int64_t repeatMinutes);
    // Keeps the rows for which present says yes.
    void KeepOnly(const std::function<bool(const QString& rowLink)>& present);
    [[nodiscard]] bool Remembers(const QString& rowLink) const { return m_lastMs.count(rowLink) != 0; }
    [[nodiscard]] std::size_t Size() const { return m_lastMs.size(); }

private:
    // Milliseconds on the punch scale, so that a repeat counts across midnight too.
    std::map<QString, std::int64_t> m_lastMs;
};

// One thing an automatic task did to a clocked-in row.
struct AutoEvent {
    enum class Kind { ClockOut, Alarm, Pause };
    Kind kind = Kind::ClockOut;
    QString employee;  // link
    QString row;       // link of the clocked-in row
    // The punch time handed to CloseSegment (before rounding), or the time of the run for an alarm.
    DateTime time;
    // Clock-out: the note added to the row's notes. Alarm: the sound file played, empty when none was.
    QString text;
    RemainingKind remaining = RemainingKind::Job;  // alarms and pauses
    // Clock-outs and pauses: Stored, or Refused when CloseSegment refused (the row stays).
    PunchResult result = PunchResult::Stored;
};

struct AutoRun {
    // This workstation went through the clocked-in rows (it is the automatic-tasks workstation, or the
    // database is this computer's alone).
    bool handledRows = false;
    bool backupStarted = false;
    std::vector<AutoEvent> events;
};

// The state of the location record's claim after ClaimAutoWorkstation.
struct AutoClaim {
    bool claimed = false;   // this workstation wrote its name and sign of life just now
    bool runsHere = false;  // AutoWS names this workstation
    QString autoWorkstation;
    DateTime active;
};

// What differs between workstations.
struct AutomaticTaskSettings {
    // "Don't sound alarms on this computer": no alarms and no automatic pauses from here.
    bool noAlarms = false;
    // A database that only this computer uses: no automatic-tasks workstation, and the daily backup.
    bool thisComputerOnly = false;
};

// Work of higher rooms that the run starts; each may be left unset.
struct AutomaticTaskHooks {
    // The new-mail notice for the logged-in user; called at most once a minute.
    std::function<void()> newMailNotice;
    // After a run that clocked out or paused somebody.
    std::function<void()> reloadClockedIn;
    // After Clock Everyone Out.
    std::function<void()> reloadCaches;
    // The automatic backup, when the last one is more than a day old.
    std::function<void()> automaticBackup;
};

// Clocks one row out without a dialog at t, as a manual clock-out at t would (rounding, schedule,
// manager rule, pay rates, deductions, bonus, sound and hook; no drug test), with note added to the
// row's notes after "\r". A row that another workstation closed or moved meanwhile is left alone
// silently (result Cancelled); a refusal shows its notice and leaves the row clocked in.
PunchOutcome AutoClockOut(PunchContext& context, const QString& note, const Record& row, const Record& employee,
                          DateTime t);

// The claim of the location record at every cache refresh: unless ForceAutoWS fixes the workstation,
// this workstation takes AutoWS when the last sign of life is more than 10 minutes old, and renews it
// while it holds it. Read and write happen in one transaction, so of two workstations asking at once
// exactly one gets it.
AutoClaim ClaimAutoWorkstation(PunchContext& context);

// The automatic tasks of one workstation: the periodic run of the clock tick, idle clock-out, Clock
// Everyone Out and the alarm memory. Punches go through the context (its clock, its interaction, its
// sound); the context and the hooks must outlive this object.
class AutomaticTasks {
public:
    explicit AutomaticTasks(PunchContext& context, AutomaticTaskSettings settings = {}, AutomaticTaskHooks hooks = {});

    // The workstation settings are read again when the settings screen saves them.
    void SetSettings(const AutomaticTaskSettings& settings) { m_settings = settings; }
    [[nodiscard]] const AutomaticTaskSettings& Settings() const { return m_settings; }

    // The periodic run (once after start-up, every minute, after every refresh interval): closing
    // window and maximum hours, remaining-time alarms and automatic pauses, on the automatic-tasks
    // workstation only; then the reload of the clocked-in list and, on a database of this computer
    // alone, the daily backup.
    AutoRun RunAutomaticTasks();
    AutoClaim ClaimAutoWorkstation() { return horvik::ClaimAutoWorkstation(m_context); }
    // Clocks out the working employees who clocked in at this workstation ("Auto Clockout: Workstation
    // idle."); on idle and when the program closes.
    std::vector<AutoEvent> IdleClockOut();
    // Asks "Are you sure you want to clock everyone out ?" (No the default); none when the answer is No.
    // Each row present now is clocked out once; refused ones stay. Then the caches are reloaded.
    std::optional<std::vector<AutoEvent>> ClockEveryoneOut();
    // Drops from the alarm memory the rows no longer in this workstation's clocked-in list.
    void ForgetEndedAlarms();

    [[nodiscard]] AlarmMemory& Alarms() { return m_alarms; }
    [[nodiscard]] const AlarmMemory& Alarms() const { return m_alarms; }
    // Whether the stored location record names this workstation in AutoWS.
    [[nodiscard]] bool IsAutoWorkstation() const;

private:
    // Closing window, then maximum hours, then remaining time, for one row of the list.
    // A clock-out a rule asks for: the note and the punch time.
    struct PlannedOut {
        QString note;
        DateTime time;
    };
    void HandleRow(const Record& row, DateTime t, std::vector<AutoEvent>& events);
    [[nodiscard]] std::optional<PlannedOut> ClosingWindowOut(const Record& employee, DateTime t) const;
    [[nodiscard]] std::optional<PlannedOut> TooManyHoursOut(const Record& row, const Record& employee,
                                                            DateTime t) const;
    void RemainingTimeUp(RemainingKind kind, const Record& row, const Record& employee, DateTime t,
                         std::vector<AutoEvent>& events);
    [[nodiscard]] std::optional<Record> StoredLocation() const;
    [[nodiscard]] std::vector<Record> ListedRows() const;

    PunchContext& m_context;
    AutomaticTaskSettings m_settings;
    AutomaticTaskHooks m_hooks;
    AlarmMemory m_alarms;
    std::optional<std::int64_t> m_lastMailMs;
};

// The kind of time that ran out on a row with no time left, if the row raises an alarm at all: Lunch
// and Break rows by their state, working rows on the special lunch or break job by that job, other
// working rows with a job by their estimate. Paused rows and working rows without a job raise none.
[[nodiscard]] std::optional<RemainingKind> RemainingKindOf(const Record& location, const Record& row);

// "lunch", "break" or "job".
[[nodiscard]] QString RemainingKindName(RemainingKind kind);

}  // namespace horvik
