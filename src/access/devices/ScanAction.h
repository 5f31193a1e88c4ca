#pragma once

#include "core/DateTime.h"
#include "core/Interaction.h"
#include "timeclock/Punch.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace horvik {

class MemTable;

enum class ScanButton { ClockIn, ClockOut, Pause, Resume, Switch, Email, LogIn, LogOut, Cancel };

inline constexpr std::array<ScanButton, 9> kScanButtons = {
    ScanButton::ClockIn, ScanButton::ClockOut, ScanButton::Pause,  ScanButton::Resume, ScanButton::Switch,
    ScanButton::Email,   ScanButton::LogIn,    ScanButton::LogOut, ScanButton::Cancel};

inline constexpr const char* kScannedEmployeeLabel = "Scanned Employee:";

// Where the scanned employee stands, as the scan action finds him.
struct ScanState {
    bool clockedIn = false;
    bool rowRegular = false;    // the clocked-in row's hours type is Regular
    bool isCurrentUser = false; // the employee is the logged-in user
};

// The "Scan Action" window: the scanned employee's info text and the buttons that apply to him under the
// logged-in user's rights. A button that is pressed closes the window; its action runs afterwards.
class ScanActionModel final : public DialogModel {
public:
    ScanActionModel(QString infoText, ScanState state, const std::function<bool(const QString&)>& hasRight);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Scan Action"); }
    [[nodiscard]] const QString& InfoText() const { return m_info; }
    [[nodiscard]] static QString Caption(ScanButton button);
    // The caption as read: without its accelerator mark.
    [[nodiscard]] static QString PlainCaption(ScanButton button);
    [[nodiscard]] bool IsEnabled(ScanButton button) const;
    // Clock In when he is out, Clock Out when the row is Regular, else Resume.
    [[nodiscard]] ScanButton FirstFocus() const;
    // False, and nothing is chosen, for a disabled button.
    bool Press(ScanButton button);
    [[nodiscard]] std::optional<ScanButton> Pressed() const { return m_pressed; }

private:
    QString m_info;
    ScanState m_state;
    std::array<bool, kScanButtons.size()> m_enabled{};
    std::optional<ScanButton> m_pressed;
};

// What the scan action reaches beyond the punches.
struct ScanActionPorts {
    PunchContext& punches;
    // The log-in and log-out of the workstation; unset does nothing.
    std::function<void(const QString& employee)> logIn{};
    std::function<void()> logOut{};
    // The clock-checking form of "now"; unset takes the punches' "now".
    std::function<DateTime()> now{};
};

struct ScanOutcome {
    std::optional<ScanButton> button;  // what ran; none when the window was cancelled
    PunchResult result = PunchResult::Cancelled;
};

// The active employee whose ScanID is the code exactly (case counts) in the in-memory copy of Per; of two
// that share a code (nothing forbids it), the one with the lower Link. Null for none.
[[nodiscard]] const Record* ActiveWithScanId(const MemTable& employees, const QString& code);

// A badge, a finger or the workstation's own employee: with the window, the chosen button's action;
// without it, the obvious punch (clock-in through its dialog only when the location asks department,
// job, phase or notes; a clock-out without dialog when he is clocked in, also away).
ScanOutcome RunScanAction(const ScanActionPorts& ports, const QString& employee, bool showWindow);

}  // namespace horvik
