#pragma once

#include "access/AccessControl.h"
#include "access/IdentifyDialog.h"
#include "core/DateTime.h"
#include "store/Database.h"
#include "store/Record.h"
#include "store/schema/TimesTables.h"
#include "timeclock/InTotals.h"
#include "timeclock/Lookups.h"
#include "timeclock/Rounding.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace horvik {

class DataModule;
class DisplayFormats;
class EventScripts;
class Interaction;
class PunchDialogModel;

// The action numbers of the punch hook and the punch dialog.
enum class PunchAction : int { ClockIn = 0, ClockOut = 1, Switch = 2, Pause = 3, Resume = 4, LogIn = 5, LogOut = 6 };

// The "Pause Type" radio group.
enum class PauseType : int { Lunch = 0, Break = 1, Pause = 2 };

[[nodiscard]] IdentifyPurpose PurposeOf(PunchAction action);
// The hours type a pause of that type puts the clocked-in row into.
[[nodiscard]] HoursType HoursTypeOf(PauseType type);

// Punch arithmetic is done on whole milliseconds, so that a cut, a lunch or a rounded time lands on the
// same day count a date and a time typed by hand would give.
[[nodiscard]] std::int64_t TotalMs(DateTime t);
[[nodiscard]] DateTime FromTotalMs(std::int64_t ms);
[[nodiscard]] DateTime AddMinutes(DateTime t, double minutes);
// Hours from start to end counted in whole milliseconds, 0 when either is not above 0 or start is later
// than end. Whole minutes give exact hours, so thresholds compare as the clock reads them.
[[nodiscard]] double PunchHours(DateTime end, DateTime start);
// Milliseconds since midnight of a date-time's day (the time of a Time field).
[[nodiscard]] std::int64_t MsOfDay(DateTime t);

// Plays a sound file (a WAV file named in the location record).
// How a punch ended: stored, cancelled by the person (or a check that cancels), or refused with a
// message. The status text is the one the punch built; statusShown tells whether a message showed it.
enum class PunchResult { Stored, Cancelled, Refused };

struct PunchOutcome {
    PunchResult result = PunchResult::Cancelled;
    QString employee;
    QString statusText;
    bool statusShown = false;
};

// A punch ready to be written: the action, the employee as loaded, the dialog it came through (none
// for a clock-in without questions, whose prepared row carries the employee's defaults), and the
// clocked-in row it closes or, for a clock-in, the row to insert.
struct PunchRequest {
    PunchAction action = PunchAction::ClockIn;
    const Record& employee;
    const PunchDialogModel* dialog = nullptr;
    const Record& row;
    DateTime punchTime;
    DateTime startTime;
};

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(const QString& file) = 0;
};

class NoSound final : public SoundPlayer {
public:
    void Play(const QString&) override {}
};

// Where the punches read what lives outside the time clock: the in-memory copies, the current user,
// the identification dialog, the mail, the sound, the event scripts and chance.
struct PunchPorts {
    RecordByLink employee;
    RecordByLink account;
    RecordByLink department;
    // The Acct records, for the job and phase choices.
    RecordWalk accounts;
    // The clocked-in rows as this workstation lists them (its copy of In).
    RecordWalk clockedIn;
    // An employee's row in that list by his link, the earliest when he has several; unset, the list is
    // walked.
    RecordByLink clockedInOf;
    EstimatesOfJob estimates;
    // The current user's rights; unset grants none.
    RightsQuery hasRight;
    std::function<QString()> currentUser;
    // The current user's visible departments (links).
    std::function<QStringList()> visibleDepartments;
    std::function<IdentifyResult(IdentifyPurpose, const QString& preselect)> identify;
    // Shows the punch dialog until OK or Cancel; unset shows it through the interaction.
    std::function<bool(PunchDialogModel&)> showDialog;
    // Sees every punch dialog once it is prepared, shown or not (the headless tool checks its answers
    // against the panels there).
    std::function<void(const PunchDialogModel&)> dialogPrepared;
    // Unread internal mail of an employee; unset counts the Mail table.
    std::function<int(const QString& employee)> unreadMail;
    std::function<void(const QString& employee)> openMail;
    SoundPlayer* sound = nullptr;
    const EventScripts* scripts = nullptr;
    // A whole number from 0 to 99; unset draws from the system's generator.
    std::function<int()> drawPercent;
    // The Dept records; unset reads the table.
    RecordWalk departments;
    // "Now" of the punches; unset asks the database (CurrentTime).
    std::function<DateTime()> now;
    // Takes the punch instead of the database once its checks passed (the workstation's queue while the
    // database is away); what needs the database is then left to whoever takes it. Unset, punches are
    // written.
    std::function<PunchOutcome(const PunchRequest&)> divert;
};

// The unread internal mail addressed to the employee.
[[nodiscard]] int CountUnreadMail(DataModule& data, const QString& employee);

class Caches;

// Ports on the data module's in-memory copies (PerMem, AcctMem, DeptMem, InMem, EstMem), as the time
// clock has them; the copies must outlive the ports.
[[nodiscard]] PunchPorts CachePorts(const Caches& caches);
// Ports that read the tables themselves: the headless tool and tests. A lookup's record stays valid
// for the next fifteen lookups of that port.
[[nodiscard]] PunchPorts TablePorts(DataModule& data);

// What every punch of a workstation shares: the data, the Current location's configuration record,
// the person at the workstation, the ports, and the workstation's own punch state.
class PunchContext {
public:
    PunchContext(DataModule& data, const Record& location, Interaction& interaction, PunchPorts ports);

    [[nodiscard]] DataModule& Data() const { return m_data; }
    [[nodiscard]] const Record& Location() const { return m_location; }
    [[nodiscard]] Interaction& Ui() const { return m_interaction; }
    [[nodiscard]] const PunchPorts& Ports() const { return m_ports; }
    [[nodiscard]] PunchPorts& Ports() { return m_ports; }

    // The workstation's "Default clock in employee".
    QString alwaysIn;
    // The pause type the radio group shows next; it keeps the last choice of this workstation.
    PauseType lastPauseType = PauseType::Lunch;

    // CurrentTime: the server's clock in local time, or the workstation's.
    [[nodiscard]] DateTime Now() const;
    [[nodiscard]] QString Workstation() const;
    [[nodiscard]] std::uint16_t LocationNumber() const;
    [[nodiscard]] const DisplayFormats& Formats() const;
    [[nodiscard]] HoursFormat Format() const;
    [[nodiscard]] int HoursPlaces() const;
    [[nodiscard]] TimeRounding Rounding() const { return TimeRounding(m_location); }
    [[nodiscard]] InTotals Totals() const;

    [[nodiscard]] std::optional<Record> Employee(const QString& link) const;
    [[nodiscard]] const Record* Account(const QString& link) const;
    [[nodiscard]] bool DepartmentExists(const QString& link) const;
    [[nodiscard]] std::vector<Record> Departments() const;
    // The punch is taken by the diversion instead of the database.
    [[nodiscard]] bool IsDiverted() const { return static_cast<bool>(m_ports.divert); }
    // "ID - Name" of an employee.
    [[nodiscard]] QString InfoText(const Record& employee) const;
    [[nodiscard]] bool HasRight(const QString& name) const;
    // The employee's clocked-in row as stored now.
    [[nodiscard]] std::optional<Record> StoredRow(const QString& employee) const;
    // The same, with the mark of the read (none when the engine cannot give one).
    [[nodiscard]] std::optional<Record> StoredRow(const QString& employee,
                                                  std::optional<Database::ChangeMark>& mark) const;
    // The employee's row in this workstation's clocked-in list.
    [[nodiscard]] std::optional<Record> ListedRow(const QString& employee) const;
    // The row a punch dialog works on: the list's when this workstation lists him by his link (no mark:
    // the closing transaction reads the row again), else the table's with the mark of that read; a
    // diverted punch has the list's alone.
    [[nodiscard]] std::optional<Record> PunchRow(const QString& employee,
                                                 std::optional<Database::ChangeMark>& mark) const;

    void PlaySound(const QString& file) const;
    // The event script of the action with the employee, job and phase links in their display form.
    void RunPunchHook(PunchAction action, const QString& employee, const QString& job, const QString& phase) const;
    [[nodiscard]] int UnreadMail(const QString& employee) const;
    void OpenMail(const QString& employee) const;
    [[nodiscard]] int DrawPercent() const;
    [[nodiscard]] bool ShowDialog(PunchDialogModel& dialog) const;

    // The status text in a message of 30 seconds that does not wait.
    void ShowStatus(const QString& text) const;
    // With unread mail the status text and the question to read it, else the status message when the
    // location shows one. Returns whether the status text reached the person.
    bool OfferMailOrStatus(const QString& employee, const QString& status) const;
    // The same with the unread count already read (inside the punch's own transaction).
    bool OfferMailOrStatus(const QString& employee, const QString& status, int unread) const;

private:
    DataModule& m_data;
    const Record& m_location;
    Interaction& m_interaction;
    PunchPorts m_ports;
};

inline constexpr int kStatusSeconds = 30;

}  // namespace horvik
