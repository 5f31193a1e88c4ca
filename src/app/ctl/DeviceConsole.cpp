/*
 * Answers in place of a person when badges and fingers are punched from the console. Scan Action
 * windows are settled here from the chosen button, punch dialogs through the port that Attach
 * installs, and everything else is passed to the wrapped console. Unknown cards and refused
 * buttons set one flag that is never cleared, so callers read Failed after the run.
 */
#include "app/ctl/DeviceConsole.h"

#include "app/ctl/ConsoleInteraction.h"
#include "shell/ClockTick.h"
#include "timeclock/PunchDialog.h"

#include <QStringList>

#include <map>

namespace horvik::ctl {

std::optional<ScanButton> ButtonNamed(const QString& name) {
    static const std::map<QString, ScanButton> names = {
        {QStringLiteral("in"), ScanButton::ClockIn},      {QStringLiteral("out"), ScanButton::ClockOut},
        {QStringLiteral("pause"), ScanButton::Pause},     {QStringLiteral("resume"), ScanButton::Resume},
        {QStringLiteral("switch"), ScanButton::Switch},   {QStringLiteral("email"), ScanButton::Email},
        {QStringLiteral("login"), ScanButton::LogIn},     {QStringLiteral("logout"), ScanButton::LogOut},
        {QStringLiteral("cancel"), ScanButton::Cancel}};
    // Lower-cased first, so "OUT" finds "out".
    const auto found = names.find(name.toLower());
    if (found == names.end()) return std::nullopt;
    return found->second;
}

DeviceConsole::DeviceConsole(Interaction& console, QTextStream& out, std::optional<ScanButton> press)
    : Interaction(m_ready), m_console(console), m_out(out), m_press(press) {
    m_ready.Raise();
}

void DeviceConsole::Attach(PunchContext& punches) {
    // There is no mail screen here: the new-mail question is never asked.
    punches.Ports().unreadMail = [](const QString&) { return 0; };
    // The lambda captures this, so the console must outlive the punch context's use of the port.
    punches.Ports().showDialog = [this](PunchDialogModel& dialog) {
        m_out << PlainText(dialog.Heading()) << Qt::endl;
        return dialog.TryAccept();
    };
}

void DeviceConsole::DoShowMessage(const MessageRequest& request) {
    // An unknown card is recognised only by how its message begins; a message that bypassed this
    // prefix would not count as a failure.
    if (request.text.startsWith(QString::fromLatin1(kUnknownCardPrefix))) m_failed = true;
    m_console.ShowTimedMessage(request);
}

bool DeviceConsole::DoQuestion(const QString& text, bool defaultYes) { return m_console.Question(text, defaultYes); }

bool DeviceConsole::DoRunDialog(DialogModel& dialog) {
    if (auto* window = dynamic_cast<ScanActionModel*>(&dialog)) return AnswerScanWindow(*window);
    return m_console.RunDialog(dialog);
}

bool DeviceConsole::AnswerScanWindow(ScanActionModel& window) {
    const ScanButton focus = window.IsEnabled(window.FirstFocus()) ? window.FirstFocus() : ScanButton::Cancel;
    const ScanButton chosen = m_press.value_or(focus);
    QStringList buttons;
    for (ScanButton b : kScanButtons) {
        if (!window.IsEnabled(b)) continue;
        // The star marks the focus, not the answer: with --press out it can stand on another
        // button.
        buttons << (b == focus ? QStringLiteral("*") : QString()) + ScanActionModel::PlainCaption(b);
    }
    m_out << kScannedEmployeeLabel << ' ' << window.InfoText() << Qt::endl;
    m_out << "Buttons: " << buttons.join(QStringLiteral(", ")) << Qt::endl;
    // A disabled --press button fails here, after the list of enabled buttons has been printed.
    if (!window.Press(chosen)) {
        m_failed = true;
        m_console.ShowError(QStringLiteral("Button \"") + ScanActionModel::PlainCaption(chosen) +
                            QStringLiteral("\" is not enabled."));
        return false;
    }
    return true;
}

}  // namespace horvik::ctl
