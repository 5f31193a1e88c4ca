/*
 * Drives one tick from clock display to tray hint. Tick updates the date and time, then stops
 * unless the ready counter allows work; without a connection it goes no further than punching
 * scanned codes, and with one it hands over to Work. Work applies the idle rules first, then
 * finger and badge input, then the timed refresh, and some of these steps end the tick early. The
 * interval marks are monotonic milliseconds kept between ticks, and exceptions from the work end
 * in Fatal.
 */
#include "shell/ClockTick.h"

#include "core/HorvikError.h"
#include "core/LogCodes.h"

#include <QStringList>

namespace horvik {

namespace {

// The pointer form of dynamic_cast gives null for other exception types, whose what() bytes are
// then decoded in the system's local encoding.
QString ErrorText(const std::exception& error) {
    if (const auto* horvik = dynamic_cast<const HorvikError*>(&error)) return horvik->Text();
    return QString::fromLocal8Bit(error.what());
}

}  // namespace

void ClockTick::Tick() {
    try {
        // One reading serves both the display and the test for second 0 in Work.
        const QDateTime local = m_ports.clock.NowUtc().toLocalTime();
        m_ports.actions.ShowDateTime(m_ports.formats.Locale().toString(local.date(), QLocale::LongFormat),
                                     m_ports.formats.LongTime(DateTime::FromLocal(local)));

        ReadyCounter& ready = m_ports.interaction.Ready();
        if (!ready.IsReady()) return;
        if (!m_ports.actions.IsConnected()) {
            if (m_ports.actions.PunchesWhileAway()) {
                // Holding the counter makes a tick that starts during these punches stop at the
                // ready check above.
                ReadyGuard guard(ready);
                PunchScannedCodes();
            }
            return;
        }
        ReadyGuard guard(ready);
        // Intervals use monotonic time because ClockCheck may set the wall clock.
        Work(m_ports.clock.MonotonicMs(), local);
    } catch (const std::exception& error) {
        // Unwinding has already released the guard when a handler runs.
        Fatal(ErrorText(error), m_ports.actions.IsEngineError(error));
    } catch (...) {
        Fatal(QStringLiteral("Unknown error"), false);
    }
}

void ClockTick::Work(std::int64_t t, const QDateTime& local) {
    const WorkstationSettings& ws = m_ports.settings;
    TickActions& actions = m_ports.actions;

    // The comparison is strict: with the last check at 1,000,000, t = 1,600,000 does nothing and
    // 1,600,001 checks.
    if (ws.updatePC && t - actions.LastClockCheckMs() > kClockCheckMs) actions.ClockCheck();
    actions.SendQueuedPunches();

    // One reading feeds all the idle rules, and a limit of 0 switches its rule off.
    const int idle = m_ports.idle.IdleMinutes();
    if (ws.idleClockout > 0 && idle >= ws.idleClockout) actions.IdleClockOut();
    if (ws.idleShutdown > 0 && idle >= ws.idleShutdown) {
        if (ws.closeClockout) actions.IdleClockOut();
        actions.IdleShutDown();
        return;
    }
    // Repeats on every tick while the workstation stays idle; logging out nobody is harmless.
    if (ws.idleLogout > 0 && idle >= ws.idleLogout) actions.IdleLogOut();
    // The first tick after a key press brings the workstation's employee back in.
    if (ws.idleClockin && ws.idleClockout > 0 && idle < ws.idleClockout) ClockInWorkstationEmployee();

    // Ending here leaves the scanned text uncollected, so a later tick punches it.
    if (HandleFinger()) return;
    PunchScannedCodes();

    // Setting both marks to t measures the first intervals from now instead of from 0.
    if (!m_firstTickDone) {
        m_firstTickDone = true;
        m_lastFullReloadMs = t;
        m_lastRefreshMs = t;
        ClockInWorkstationEmployee();
        actions.RunAutomaticTasks();
    }

    const std::int64_t refreshMs = static_cast<std::int64_t>(ws.refresh) * kMinuteMs;
    // Refreshes at second 0 of a minute, or once the interval has passed: refresh = 5 gives
    // 300,000 ms.
    if (local.time().second() == 0 || t - m_lastRefreshMs > refreshMs) Refresh(t);

    ShowTray();
}

void ClockTick::ClockInWorkstationEmployee() {
    const QString& link = m_ports.settings.clockinLink;
    if (link.isEmpty() || m_ports.actions.IsClockedIn(link)) return;
    if (!m_ports.actions.FindEmployee(link)) return;
    m_ports.actions.RunScanAction(link, false);
}

bool ClockTick::HandleFinger() {
    TickInput& input = m_ports.input;
    if (!input.HasPendingFinger()) return false;
    input.ProcessFingerImage();
    // The window on screen does its own work with the finger (enrolment, a punch identification).
    if (input.IsFingerprintWindowOnScreen()) return true;
    // Taking the link clears it, so one finger acts once.
    const QString link = input.TakeIdentifiedLink();
    if (link.isEmpty()) return false;
    if (const auto employee = m_ports.actions.FindEmployee(link)) {
        m_ports.actions.RunScanAction(employee->link, ShowsScanWindow(*employee));
    }
    // False lets Work go on to the scanned codes.
    return false;
}

void ClockTick::PunchScannedCodes() {
    const QString text = m_ports.input.TakeScannedText();
    if (text.isEmpty()) return;
    // Codes that came in while the tick was held back are all here, in reading order.
    const QStringList codes = text.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    // "A12\rB7\r" gives A12 and B7; the empty part after the last "\r" is skipped. An unknown code
    // does not stop the ones after it.
    for (const QString& code : codes) {
        if (const auto employee = m_ports.actions.FindActiveByScanId(code)) {
            m_ports.actions.RunScanAction(employee->link, ShowsScanWindow(*employee));
        } else {
            m_ports.interaction.ShowPassingErrorFor(QString::fromLatin1(kUnknownCardPrefix) + MessageLiteral(code),
                                                    kUnknownCardSeconds);
        }
    }
}

void ClockTick::Refresh(std::int64_t t) {
    TickActions& actions = m_ports.actions;
    // A full reload replaces the lighter refresh once more than an hour has passed since the last
    // one, and only a full reload moves this mark.
    if (t - m_lastFullReloadMs > kFullReloadMs) {
        actions.ReloadCaches();
        m_lastFullReloadMs = t;
    } else {
        actions.RefreshCaches();
    }
    m_lastRefreshMs = t;
    // Tasks and alarm cleanup follow the cache update because the cleanup compares against the
    // in-memory rows.
    actions.RunAutomaticTasks();
    actions.ForgetEndedAlarms();
}

void ClockTick::ShowTray() {
    const int n = m_ports.actions.ClockedInCount();
    if (n == 0) {
        m_ports.actions.ShowTrayHint(QString::fromLatin1(kNobodyClockedInHint), kTrayPictureNobody);
    } else {
        m_ports.actions.ShowTrayHint(QString::number(n) + QString::fromLatin1(kClockedInHintSuffix),
                                     kTrayPictureSomebody);
    }
}

// With orScanDlg set, the employee's own scanDlg decides, even when it is false; otherwise the
// workstation setting does.
bool ClockTick::ShowsScanWindow(const TickEmployee& employee) const {
    return employee.orScanDlg ? employee.scanDlg : m_ports.settings.scanDlg;
}

void ClockTick::Fatal(const QString& text, bool engineError) {
    // The log is optional and gets the bare text; the prefix appears only in the message.
    if (!engineError && m_ports.programLog != nullptr) {
        m_ports.programLog->WriteProgramLog(static_cast<int>(LogCode::GeneralError), QString(), QString(), text);
    }
    // The message leaves the counter lowered, so no tick works while the program goes down.
    m_ports.interaction.ShowFatalError(QString::fromLatin1(kFatalTickErrorPrefix) + text);
    m_ports.actions.EndAfterFatalError();
}

}  // namespace horvik
