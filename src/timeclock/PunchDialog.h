#pragma once

#include "core/DateTime.h"
#include "core/Interaction.h"
#include "store/Record.h"
#include "timeclock/Punch.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

namespace horvik {

// The dialog's messages.
inline constexpr const char* kJobRequired = "Note: Job is required.";
inline constexpr const char* kEstimateNotComplete =
    "The estimated budgeted time for this job is not complete.  Please ask your manager to complete the estimate "
    "before using this job.";
inline constexpr const char* kPhaseRequired = "Note: Phase is required.";
inline constexpr const char* kItemRequired = "Note: Item is required.";
inline constexpr const char* kDepartmentRequired = "Note: Department is required.";
// A code typed for a job, phase or department that no record has.
inline constexpr const char* kNoJobWithId = "No job has the ID \"%1\".";
inline constexpr const char* kNoPhaseWithId = "No phase has the ID \"%1\".";
inline constexpr const char* kNoDepartmentWithId = "No department has the ID \"%1\".";
inline constexpr const char* kNobodyClockedIn = "Nobody clocked in";
inline constexpr const char* kNoClockInRecord = "No clock in record found";
inline constexpr const char* kTimeBeforeClockIn =
    "ERROR: Current time is earlier than clock in time.  Check your computer clock.";
// A typed out time may not lie ahead of the clock: the record would end in the future.
inline constexpr const char* kOutTimeInFuture = "The clock out time cannot be later than the current time.";
inline constexpr const char* kNoLunchWarning = "WARNING: You did not enter any lunch time.  Enter it now?";
inline constexpr const char* kLunchBetween = "Lunch time must be between ";
inline constexpr const char* kNotLongEnough = "Not clocked in long enough.  You must enter less than ";
inline constexpr const char* kLunchTimeRequired = "You must enter the time you took lunch.";

inline constexpr int kItemCodeLength = 15;

// The panels of the punch dialog, in the fixed order they are stacked (the buttons come last).
enum class PunchPanel { OutTime, Production, Lunch, PauseType, Job, Phase, Item, Department, Notes };

// The input controls, for the focus.
enum class PunchField {
    None,
    OutDate,
    OutTime,
    Production,
    LunchMinutes,
    LunchList,
    LunchDate,
    LunchTime,
    PauseType,
    Job,
    Phase,
    Item,
    Department,
    NewNotes,
    OldNotes,
};

// How the lunch panel asks: not at all, a minutes box, or a list of minutes.
enum class LunchEntry { None, Minutes, List };

// The punch dialog (one form for clock-in, clock-out, job switch, pause and resume): which panels show,
// their labels, start values and choices, and the checks of OK with their exact messages. The window
// binds the controls and calls TryAccept on OK; it stays open while TryAccept refuses, and closes as
// Cancel when IsCancelled is set.
class PunchDialogModel final : public DialogModel {
public:
    // row: the employee's clocked-in row (none for a clock-in); startTime: T0, the moment the punch began.
    // The employee record is the caller's and must outlive the model.
    PunchDialogModel(const PunchContext& context, PunchAction action, const Record& employee, std::optional<Record> row,
                     DateTime startTime);
    PunchDialogModel(const PunchContext&, PunchAction, Record&&, std::optional<Record>, DateTime) = delete;

    [[nodiscard]] QString DialogName() const override { return Caption(); }
    [[nodiscard]] PunchAction Action() const { return m_action; }
    // "Clock In", "Clock Out", "Switch Jobs", "Pause Time", "Resume Time".
    [[nodiscard]] QString Caption() const;
    // The employee's info text, a blank and the action word ("clocking in" ...).
    [[nodiscard]] QString Heading() const;
    [[nodiscard]] const Record& Employee() const { return m_employee; }
    // The punch the dialog belongs to: the window reads the department list and display formats there.
    [[nodiscard]] const PunchContext& Context() const { return m_context; }

    [[nodiscard]] bool IsVisible(PunchPanel panel) const;
    [[nodiscard]] std::vector<PunchPanel> VisiblePanels() const;
    [[nodiscard]] bool HasInputPanel() const { return !VisiblePanels().empty(); }
    // The first visible input control at the start, else the control of the last refusal.
    [[nodiscard]] PunchField Focus() const { return m_focus; }

    [[nodiscard]] QString JobLabel() const;
    [[nodiscard]] QString PhaseLabel() const;
    [[nodiscard]] QString ProductionLabel() const;
    [[nodiscard]] QString NotesLabel() const;
    [[nodiscard]] QString NewNotesLabel() const;
    [[nodiscard]] QString OldNotesLabel() const;
    [[nodiscard]] bool ShowsNewNotes() const { return m_newNotesBox; }
    [[nodiscard]] bool ShowsOldNotes() const { return m_oldNotesBox; }
    [[nodiscard]] static QString PauseTypeCaption() { return QStringLiteral("Pause Type"); }
    [[nodiscard]] static QStringList PauseTypeItems();
    [[nodiscard]] LunchEntry LunchKind() const { return m_lunchKind; }
    // "N Minutes" entries of the lunch list.
    [[nodiscard]] const QStringList& LunchChoices() const { return m_lunchChoices; }
    [[nodiscard]] int LunchChoice() const { return m_lunchChoice; }
    [[nodiscard]] bool IsLunchDateEditable() const;
    // The employee may type the out time (the out-time panel shows for him, not for a manager).
    [[nodiscard]] bool EmployeeMayTypeOutTime() const { return m_employeeTypesOutTime; }

    // Choices: active jobs (without those of clocked-in rows when jobs lock), and active phases (only
    // those of the job's estimate when phases are restricted, none then without a job).
    [[nodiscard]] std::vector<Record> JobChoices() const;
    [[nodiscard]] std::vector<Record> PhaseChoices() const;

    // Values. Links are stored as given; the item code is cut to 15 characters and upper-cased.
    void SetJob(const QString& link) {
        m_job = link;
        m_typedJob.clear();
    }
    void SetPhase(const QString& link) {
        m_phase = link;
        m_typedPhase.clear();
    }
    void SetDepartment(const QString& link) {
        m_department = link;
        m_typedDepartment.clear();
    }
    // The same by a code as typed (case ignored). A code that no job, phase or department has leaves the
    // box empty, and OK names the code.
    void SetJobById(const QString& id);
    void SetPhaseById(const QString& id);
    void SetDepartmentById(const QString& id);
    void SetItem(const QString& code) { m_item = code.left(kItemCodeLength).toUpper(); }
    void SetNewNotes(const QString& text) { m_newNotes = text; }
    void SetOldNotes(const QString& text) { m_oldNotes = text; }
    void SetProduction(double quantity) { m_production = quantity; }
    void SetPauseType(PauseType type) { m_pauseType = type; }
    // Minutes other than 0 place the lunch in the middle of the segment.
    void SetLunchMinutes(int minutes);
    // Chooses an entry of the lunch list, which puts its minutes into the minutes box.
    void ChooseLunchEntry(int entry);
    void SetLunchDate(std::optional<QDate> date) { m_lunchDate = date; }
    void SetLunchTime(std::optional<QTime> time) { m_lunchTime = time; }
    void SetOutDate(const QDate& date) { m_outDate = date; }
    void SetOutTime(const QTime& time) { m_outTime = time; }

    [[nodiscard]] const QString& Job() const { return m_job; }
    [[nodiscard]] const QString& Phase() const { return m_phase; }
    [[nodiscard]] const QString& Department() const { return m_department; }
    [[nodiscard]] const QString& Item() const { return m_item; }
    [[nodiscard]] const QString& NewNotes() const { return m_newNotes; }
    [[nodiscard]] const QString& OldNotes() const { return m_oldNotes; }
    [[nodiscard]] double Production() const { return m_production; }
    [[nodiscard]] PauseType ChosenPauseType() const { return m_pauseType; }
    [[nodiscard]] int LunchMinutes() const { return m_lunchMinutes; }
    [[nodiscard]] std::optional<QDate> LunchDate() const { return m_lunchDate; }
    [[nodiscard]] std::optional<QTime> LunchTime() const { return m_lunchTime; }
    // The lunch start from the date and time boxes; 0 unless both are set.
    [[nodiscard]] DateTime LunchStart() const;
    [[nodiscard]] QDate OutDate() const { return m_outDate; }
    [[nodiscard]] QTime OutTime() const { return m_outTime; }

    // OK: the checks in their order, each refusal shown as an error. True when the punch may go on.
    bool TryAccept();
    [[nodiscard]] bool IsAccepted() const { return m_accepted; }
    // A refused check that ends the punch rather than keeping the dialog open.
    [[nodiscard]] bool IsCancelled() const { return m_cancelled; }
    // T0, and T: the typed out time when the out-time panel shows, else "now" at OK.
    [[nodiscard]] DateTime StartTime() const { return m_startTime; }
    [[nodiscard]] DateTime PunchTime() const { return m_punchTime; }
    // The clocked-in row found when OK was accepted (the one the punch closes), and the mark of its read
    // when it came from the table: while the mark stands, the closing transaction need not read it again.
    [[nodiscard]] const std::optional<Record>& Row() const { return m_row; }
    [[nodiscard]] const std::optional<Database::ChangeMark>& RowMark() const { return m_rowMark; }
    // The row handed in was looked up just now and nothing was shown since: the next OK checks it as it
    // is instead of looking again.
    void TakeRowAsFound(std::optional<Database::ChangeMark> mark) {
        m_rowJustRead = true;
        m_rowMark = mark;
    }

private:
    [[nodiscard]] bool Refuse(const QString& message, PunchField focus);
    [[nodiscard]] bool CheckJob();
    [[nodiscard]] bool CheckPhase();
    [[nodiscard]] bool CheckSegment();
    [[nodiscard]] bool CheckLunch(double hours);
    [[nodiscard]] DateTime TypedOutTime() const;
    void ChooseLunchPanel();
    void ChooseOutTimePanel();
    void PlaceLunch();

    const PunchContext& m_context;
    PunchAction m_action;
    const Record& m_employee;
    std::optional<Record> m_row;
    bool m_rowJustRead = false;
    std::optional<Database::ChangeMark> m_rowMark;
    DateTime m_startTime;
    DateTime m_punchTime;

    std::vector<PunchPanel> m_panels;
    PunchField m_focus = PunchField::None;
    bool m_newNotesBox = false;
    bool m_oldNotesBox = false;
    bool m_outTimePanel = false;
    bool m_employeeTypesOutTime = false;
    LunchEntry m_lunchKind = LunchEntry::None;
    QStringList m_lunchChoices;
    int m_lunchChoice = -1;

    QString m_job;
    QString m_phase;
    QString m_department;
    QString m_typedJob;
    QString m_typedPhase;
    QString m_typedDepartment;
    QString m_item;
    QString m_newNotes;
    QString m_oldNotes;
    double m_production = 0.0;
    PauseType m_pauseType = PauseType::Lunch;
    int m_lunchMinutes = 0;
    std::optional<QDate> m_lunchDate;
    std::optional<QTime> m_lunchTime;
    QDate m_outDate;
    QTime m_outTime;

    bool m_accepted = false;
    bool m_cancelled = false;
};

// The punch dialog driver for clock-out (1), job switch (2), pause (3) and resume (4): identification
// (unless an employee is given or the workstation's always-in employee is clocked in), the dialog or,
// without input panels, its checks alone, then CloseSegment. preselect is the employee of the selected
// line of the clocked-in list, for the identification to start with.
PunchOutcome RunPunchDialog(PunchContext& context, const QString& employee, PunchAction action,
                            const QString& preselect = QString());

}  // namespace horvik
