#pragma once

#include "access/devices/ScanAction.h"
#include "core/Interaction.h"

#include <QTextStream>

#include <optional>

namespace horvik {
class PunchContext;
}

namespace horvik::ctl {

// The button a --press value names: in, out, pause, resume, switch, email, login, logout, cancel.
[[nodiscard]] std::optional<ScanButton> ButtonNamed(const QString& name);

// The person at the console for the badge and finger punches: messages go to the run's console; the Scan
// Action window is printed and answered by the button given, else its first focus (Cancel when that is
// disabled); a punch dialog prints its heading and is accepted with its start values. Its own ready
// counter stands raised, so the tick works between the windows.
class DeviceConsole final : public Interaction {
public:
    DeviceConsole(Interaction& console, QTextStream& out, std::optional<ScanButton> press);
    // Where the run prints its lines.
    [[nodiscard]] QTextStream& Out() const { return m_out; }

    // Punch dialogs and the mail of these punches come here.
    void Attach(PunchContext& punches);
    // A code was unknown or a button was refused.
    [[nodiscard]] bool Failed() const { return m_failed; }

protected:
    void DoShowMessage(const MessageRequest& request) override;
    bool DoQuestion(const QString& text, bool defaultYes) override;
    bool DoRunDialog(DialogModel& dialog) override;

private:
    bool AnswerScanWindow(ScanActionModel& window);

    ReadyCounter m_ready;
    Interaction& m_console;
    QTextStream& m_out;
    std::optional<ScanButton> m_press;
    bool m_failed = false;
};

}  // namespace horvik::ctl
