/*
 * Runs the badge scanner and the fingerprint reader from the command line. Commands that may punch
 * build a DeviceConsole as the person answering, then a CtlStation on it, and attach the console
 * to the station's punches. Codes, typed or from a serial port, pass through BadgeScanner into a
 * ConsoleTick. Fingers pass through the window of ConsoleFingerprint, and the employee link it
 * yields drives a scan action, a punch or a log-in. Failures gather in DeviceConsole and
 * ConsoleTick, from which scan and the idle identification work out their exit code.
 */
#include "access/IdentifyDialog.h"
#include "access/Passwords.h"
#include "access/devices/BadgeScanner.h"
#include "access/devices/FingerprintWindow.h"
#include "access/devices/FprintReader.h"
#include "access/devices/QtSerialPort.h"
#include "access/devices/ScanAction.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "app/ctl/CtlStation.h"
#include "app/ctl/DeviceConsole.h"
#include "shell/ClockTick.h"
#include "shell/StationTick.h"
#include "store/schema/PerTable.h"
#include "timeclock/ClockIn.h"
#include "timeclock/Punch.h"
#include "timeclock/PunchDialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcessEnvironment>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <map>

namespace horvik::ctl {

namespace {

// The line of the scan command: the codes typed on the command line arrive as the scanner sends them.
class TypedLine final : public SerialPort {
public:
    // The device name is ignored, since the bytes come from Type. That is why Scan can open the
    // line with an empty name.
    bool Open(const QString&, QString*) override { return m_open = true; }
    void Close() override { m_open = false; }
    [[nodiscard]] bool IsOpen() const override { return m_open; }
    [[nodiscard]] QString Device() const override { return QString(); }
    // Takes the bytes and empties the buffer in one step, so nothing is delivered twice: a reader
    // that calls after each of two codes gets "1002\r" the second time, not "1001\r1002\r".
    QByteArray ReadAll() override { return std::exchange(m_bytes, QByteArray()); }
    void Write(const QByteArray&) override {}
    void Pause(int) override {}
    // The bytes are appended before Received is called, so a listener that reads at once finds
    // them. Bytes not yet read stay in the buffer and the next call adds to them.
    void Type(const QByteArray& bytes) {
        m_bytes += bytes;
        Received();
    }

private:
    bool m_open = false;
    QByteArray m_bytes;
};

// Nobody is ever idle at the headless tool.
class NeverIdle final : public IdleSource {
public:
    [[nodiscard]] int IdleMinutes() const override { return 0; }
};

// The clock tick of one station, as the time clock runs it, with the scans' outcomes counted.
class ConsoleTick {
public:
    // Either device may be null: scan and serial-listen pass only a scanner, the idle
    // identification only a finger window. The hooks capture this object's address, so an instance
    // must stay where it was built.
    ConsoleTick(CtlStation& station, DeviceConsole& person, BadgeScanner* scanner, TfpFrm* finger,
                std::function<void()> end)
        : m_out(person.Out()),
          m_input(scanner, finger),
          m_actions(station.Station(), nullptr, Hooks(station, std::move(end))),
          m_tick({station.TheSession().TheClock(), person, m_idle, m_input, m_actions, station.Settings(),
                  &station.TheSession().Log(), station.TheSession().Db().Formats()}) {}

    [[nodiscard]] ClockTick& Tick() { return m_tick; }
    [[nodiscard]] bool AnyRefused() const { return m_refused; }
    [[nodiscard]] StationTickActions& Actions() { return m_actions; }

private:
    // Called from the initializer of m_actions, before m_tick and m_refused are constructed, so it
    // may only store lambdas that use such members later. The station is captured by reference and
    // must outlive this object.
    TickHooks Hooks(CtlStation& station, std::function<void()> end) {
        TickHooks hooks;
        hooks.logIn = [&station](const QString& employee) { station.User().LogIn(employee); };
        hooks.logOut = [&station] { station.User().LogIn(QString()); };
        hooks.endProgram = std::move(end);
        // A refusal sticks: if only the second of three codes is refused, m_refused is still true
        // after the third and scan exits with 1.
        hooks.scanned = [this](const ScanOutcome& outcome) {
            if (outcome.result == PunchResult::Refused) m_refused = true;
        };
        hooks.queueSent = [this](const std::vector<ReplayOutcome>& sent, int) {
            for (const ReplayOutcome& o : sent) m_out << ReplayLine(o) << Qt::endl;
        };
        return hooks;
    }

    // Members are constructed in the order declared. m_tick is built from m_idle, m_input and
    // m_actions and must stay below them.
    QTextStream& m_out;
    NeverIdle m_idle;
    DeviceTickInput m_input;
    StationTickActions m_actions;
    ClockTick m_tick;
    bool m_refused = false;
};

// Without --press the result is empty, which lets DeviceConsole answer with the window's first
// focus. A name ButtonNamed does not know is a usage error, raised before a station is built.
std::optional<ScanButton> PressOption(const QString& value) {
    if (value.isEmpty()) return std::nullopt;
    if (const std::optional<ScanButton> button = ButtonNamed(value)) return button;
    throw UsageError{QStringLiteral("--press expects in, out, pause, resume, switch, email, login, logout or cancel")};
}

int Scan(CtlContext& ctx) {
    QString press;
    QStringList codes;
    for (qsizetype i = 0; i < ctx.args.size(); ++i) {
        const QString& a = ctx.args.at(i);
        if (a == QStringLiteral("--press")) {
            if (i + 1 >= ctx.args.size()) throw UsageError{QStringLiteral("--press needs a button")};
            // The increment consumes the button's name, so that the next round does not take it
            // for a code: "--press out 1001" leaves press as "out" and one code, "1001". A second
            // --press replaces the first.
            press = ctx.args.at(++i);
        } else if (a.startsWith(QStringLiteral("--"))) {
            throw UsageError{QStringLiteral("unexpected argument ") + a};
        } else {
            codes << a;
        }
    }
    if (codes.isEmpty()) throw UsageError{QStringLiteral("scan needs at least one code")};
    // The person is declared before the station, which receives its address, and so is also
    // destroyed after it. Attach has to wait until the station exists, because it changes the
    // ports of the station's punch context.
    DeviceConsole person(*ctx.interaction, ctx.out, PressOption(press));
    CtlStation station(ctx, &person);
    person.Attach(station.Punches());

    TypedLine line;
    BadgeScanner scanner(line);
    (void)scanner.Open(QString());
    // The carriage return marks the end of a code; without it two codes would run together. All
    // codes are typed first, and the single PunchScannedCodes call below then works through them.
    for (const QString& code : codes) line.Type(code.toLatin1() + '\r');
    ConsoleTick tick(station, person, &scanner, nullptr, nullptr);
    tick.Tick().PunchScannedCodes();
    return person.Failed() || tick.AnyRefused() ? 1 : 0;
}

// A signal handler receives no context pointer, so the flag has to be global. The handler only
// stores to it, because quitting an event loop or printing is not allowed inside a signal handler;
// the watch timer in SerialListen acts on the flag.
std::atomic<bool> g_stopListening{false};

extern "C" void StopListening(int) { g_stopListening = true; }

int SerialListen(CtlContext& ctx) {
    QString port;
    QString press;
    ReadOptions(ctx.args, 0, {QStringLiteral("port"), QStringLiteral("press")}, {}, QStringLiteral("unexpected argument "),
                [&](const QString& name, const QString&, const QString& value) {
                    (name == QStringLiteral("port") ? port : press) = value;
                });
    DeviceConsole person(*ctx.interaction, ctx.out, PressOption(press));
    CtlStation station(ctx, &person, true);
    person.Attach(station.Punches());

    // A port given on the command line wins over the workstation's settings. An empty name from
    // either route ends the command before a port is opened.
    const QString device =
        !port.isEmpty() ? DeviceOfPortName(port) : ScannerDevice(station.Settings().scanPort, station.Settings().scanDevice);
    if (device.isEmpty()) {
        ctx.err << "No barcode scanner port is set." << Qt::endl;
        return 1;
    }
    QtSerialPort serial;
    BadgeScanner scanner(serial);
    QString reason;
    if (!scanner.Open(device, &reason)) {
        ctx.err << "Unable to open scanner port " << device << ": " << reason << Qt::endl;
        return 1;
    }
    ctx.out << "Listening on " << device << Qt::endl;

    QEventLoop loop;
    bool ended = false;
    // The flag tells the two ways out apart: the endProgram hook gives exit code 1, a signal 0.
    // Refused punches do not affect the code here. The loop and the flag are captured by
    // reference, so both are declared before the tick.
    ConsoleTick tick(station, person, &scanner, nullptr, [&] {
        ended = true;
        loop.quit();
    });
    // Cleared before the handlers are installed. A value left by an earlier run would end the loop
    // at the first check, and clearing it after installation could lose a signal that had just
    // arrived.
    g_stopListening = false;
    struct sigaction stop {};
    stop.sa_handler = StopListening;
    sigemptyset(&stop.sa_mask);
    struct sigaction oldInt {};
    struct sigaction oldTerm {};
    sigaction(SIGINT, &stop, &oldInt);
    sigaction(SIGTERM, &stop, &oldTerm);

    QTimer second;
    second.setInterval(1000);
    QObject::connect(&second, &QTimer::timeout, &loop, [&] { tick.Tick().Tick(); });
    // A signal ends the run between two ticks, never inside one.
    QTimer watch;
    // Checking every 50 ms lets a signal end an idle run without waiting for the next one-second
    // tick.
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (g_stopListening) loop.quit();
    });
    second.start();
    watch.start();
    loop.exec();
    // Puts back the handling that was in force before. Otherwise a later SIGINT would only set a
    // flag that no timer reads any more.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return ended ? 1 : 0;
}

int SecondsOption(const QString& value, const QString& option) {
    bool ok = false;
    // toInt fails on text, fractions and numbers beyond int. So "45" gives 45, while "1.5", an
    // empty value and "0" all throw; callers can rely on a result of at least 1.
    const int seconds = value.toInt(&ok);
    if (!ok || seconds <= 0) throw UsageError{option + QStringLiteral(" expects whole seconds: ") + value};
    return seconds;
}

// The fingerprint window of this workstation on its reader, with what it writes printed as it comes.
class ConsoleFingerprint {
public:
    // checkPassword: the identity dialog's password check, for a window that shows its password box.
    ConsoleFingerprint(CtlContext& ctx, CtlStation& station, Interaction& person,
                       std::function<QStringList(const QString&, const QString&)> checkPassword = nullptr)
        : m_out(ctx.out),
          m_window(Ports(station, person, std::move(checkPassword))) {}

    [[nodiscard]] TfpFrm& Window() { return m_window; }
    [[nodiscard]] FprintReader& Reader() { return m_reader; }

    // Runs the event loop until done says so or the seconds pass; each finger is processed at once and
    // the window's new lines are printed. False when the time ran out.
    bool RunUntil(int seconds, const std::function<bool()>& done) {
        // Widened before multiplying: from 2147484 seconds up, the product in milliseconds no
        // longer fits a 32-bit int.
        const QDeadlineTimer deadline(static_cast<qint64>(seconds) * 1000);
        for (;;) {
            // The finger is looked at before the deadline, so one that arrived in the last round
            // of events still counts. done is asked only after a finger has been processed; a
            // change in the window without a finger does not end the loop.
            if (m_window.HasPendingFinger()) {
                m_window.ProcessFingerImage();
                Print();
                if (done()) return true;
            }
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }

    void Print() {
        const QStringList& log = m_window.LogLines();
        for (qsizetype i = m_printed; i < log.size(); ++i) {
            // The enrolment's success is a message of its own, printed as it was shown.
            if (log.at(i).startsWith(QString::fromLatin1(kEnrolledFor))) continue;
            m_out << PlainText(log.at(i)) << Qt::endl;
        }
        m_printed = log.size();
    }

private:
    FingerprintPorts Ports(CtlStation& station, Interaction& person,
                           std::function<QStringList(const QString&, const QString&)> checkPassword) {
        Session& session = station.TheSession();
        FingerprintPorts ports{session.Data(), session.Copies().PerMem(), person, session.Location().Configuration()};
        ports.family = station.Settings().useFP;
        ports.allowPwd = station.Settings().allowPwd;
        // This runs in the initializer of m_window and already asks m_reader, so m_reader must
        // stay declared above m_window. The window keeps working on the reader through this
        // pointer, which is null when no reader is found.
        ports.reader = m_reader.ReaderCount() > 0 ? &m_reader : nullptr;
        ports.checkPassword = std::move(checkPassword);
        return ports;
    }

    QTextStream& m_out;
    FprintReader m_reader;
    TfpFrm m_window;
    qsizetype m_printed = 0;
};

int FingerprintEnroll(CtlContext& ctx, const QStringList& args) {
    if (args.isEmpty() || args.front().startsWith(QStringLiteral("--"))) {
        throw UsageError{QStringLiteral("fingerprint enroll needs an employee ID")};
    }
    const QString id = args.front();
    int timeout = 60;
    // Reading starts at index 1 because index 0 is the employee ID.
    ReadOptions(args, 1, {QStringLiteral("timeout")}, {}, QStringLiteral("unexpected argument "),
                [&](const QString&, const QString& option, const QString& value) { timeout = SecondsOption(value, option); });
    RequireRight(ctx, "cmRegFP");
    DeviceConsole person(*ctx.interaction, ctx.out, std::nullopt);
    CtlStation station(ctx, &person);
    if (station.Settings().useFP <= 0) {
        ctx.err << kFingerprintNotEnabled << Qt::endl;
        return 1;
    }
    (void)EmployeeNamed(station.TheSession().Data(), id);
    ConsoleFingerprint finger(ctx, station, person);
    TfpFrm& window = finger.Window();
    // No password check was handed to this window, so its password box stays off.
    window.SetPasswordBox(false);
    window.Show();
    window.SetMode(FingerMode::Enroll);
    (void)window.SelectEmployeeById(id);
    finger.Print();
    ctx.out << PlainText(window.MessageLine()) << Qt::endl;
    // Remembers the message just printed, so that the first finger prints one only if the text has
    // changed.
    QString shown = window.MessageLine();
    const bool enrolled = finger.RunUntil(timeout, [&] {
        // RunUntil prints the new log lines before it calls this, so a message that also stands in
        // the log is left out here; it would otherwise appear twice.
        if (window.MessageLine() != shown && !window.LogLines().contains(window.MessageLine())) {
            ctx.out << PlainText(window.MessageLine()) << Qt::endl;
        }
        shown = window.MessageLine();
        // The window's change from Enroll to Test mode counts as a finished enrolment. Until then
        // each finger adds a round, all within the one timeout.
        return window.Mode() == FingerMode::Test;
    });
    return enrolled ? 0 : 1;
}

// What --for names: the identification's purpose, the punch it runs (none for a log-in) and its right
// (none for a log-in).
struct ForCommand {
    IdentifyPurpose purpose;
    std::optional<PunchAction> punch;
    const char* right;
};

ForCommand ForOption(const QString& value) {
    static const std::map<QString, ForCommand> commands = {
        {QStringLiteral("in"), {IdentifyPurpose::ClockIn, PunchAction::ClockIn, "cmClockIn"}},
        {QStringLiteral("out"), {IdentifyPurpose::ClockOut, PunchAction::ClockOut, "cmClockOut"}},
        {QStringLiteral("switch"), {IdentifyPurpose::SwitchJobs, PunchAction::Switch, "cmChangeJobs"}},
        {QStringLiteral("pause"), {IdentifyPurpose::PauseTime, PunchAction::Pause, "cmPause"}},
        {QStringLiteral("resume"), {IdentifyPurpose::ResumeTime, PunchAction::Resume, "cmResume"}},
        // Log In is always open, as on the time clock.
        {QStringLiteral("login"), {IdentifyPurpose::LogIn, std::nullopt, nullptr}}};
    // The value is matched exactly as typed, unlike --press, which ignores case: "out" is found,
    // "Out" is a usage error.
    const auto found = commands.find(value);
    if (found == commands.end()) throw UsageError{QStringLiteral("--for expects in, out, switch, pause, resume or login")};
    return found->second;
}

// The identification of a punch or log-in through the shown window, then the command for the employee.
int IdentifyFor(CtlContext& ctx, const ForCommand& command, const QString& employeeId, DeviceConsole& person,
                CtlStation& station, int timeout) {
    PunchContext& punches = station.Punches();
    const Record& location = station.TheSession().Location().Configuration();
    const PunchFilter& filter = station.Station().Filter();
    // Each check builds a fresh dialog model, so nothing carries over from an earlier attempt. The
    // model demands a password, takes the employee and the text, and the list Accept returns goes
    // back to the window as it is.
    const auto checkPassword = [&](const QString& link, const QString& password) {
        IdentifyDialogModel model(station.User(), location, ReadPasswordSettings(station.TheSession().Store()),
                                  command.purpose, link, filter);
        model.RequirePassword();
        (void)model.Select(link);
        model.SetPassword(password);
        return model.Accept();
    };
    ConsoleFingerprint finger(ctx, station, person, checkPassword);
    TfpFrm& window = finger.Window();
    window.SetFilter([&](const Record& e) { return OffersEmployee(punches, command.purpose, e); });
    window.SetPasswordBox(station.Settings().allowPwd);
    window.Show();
    finger.Print();
    if (!employeeId.isEmpty()) {
        // With --employee no finger is awaited: one TryAccept decides, and the timeout plays no
        // part. An unset HORVIK_PASSWORD arrives as an empty password.
        if (!window.IsEmployeeBoxEnabled()) throw UsageError{QStringLiteral("--employee: the employee box is disabled")};
        (void)window.SelectEmployeeById(employeeId);
        window.SetPassword(QProcessEnvironment::systemEnvironment().value(QStringLiteral("HORVIK_PASSWORD")));
        if (!window.TryAccept()) return 1;
    } else if (!finger.RunUntil(timeout, [&] { return window.EndedWithOk(); })) {
        return 1;
    }
    // The link is fetched while the window is still open, since the log-in or punch below depends
    // on it.
    const QString link = window.IdentifiedLink();
    window.Close();
    if (!command.punch) {
        station.User().LogIn(link);
        ctx.out << "Logged in " << punches.InfoText(*punches.Employee(link)) << Qt::endl;
        return 0;
    }
    // Clocking in has a function of its own; the other four actions share the punch dialog, which
    // the attached console accepts with its start values. Any outcome but Stored gives exit code
    // 1.
    const PunchOutcome outcome = *command.punch == PunchAction::ClockIn ? ClockIn(punches, link)
                                                                        : RunPunchDialog(punches, link, *command.punch);
    return outcome.result == PunchResult::Stored ? 0 : 1;
}

int FingerprintIdentify(CtlContext& ctx, const QStringList& args) {
    QString press;
    QString forCommand;
    QString employeeId;
    int timeout = 30;
    ReadOptions(args, 0,
                {QStringLiteral("press"), QStringLiteral("timeout"), QStringLiteral("for"), QStringLiteral("employee")},
                {}, QStringLiteral("unexpected argument "),
                [&](const QString& name, const QString& option, const QString& value) {
                    if (name == QStringLiteral("press")) {
                        press = value;
                    } else if (name == QStringLiteral("for")) {
                        forCommand = value;
                    } else if (name == QStringLiteral("employee")) {
                        employeeId = value;
                    } else {
                        timeout = SecondsOption(value, option);
                    }
                });
    if (!employeeId.isEmpty() && forCommand.isEmpty()) {
        throw UsageError{QStringLiteral("--employee answers the window of --for")};
    }
    const std::optional<ForCommand> command =
        forCommand.isEmpty() ? std::nullopt : std::optional<ForCommand>(ForOption(forCommand));
    // Checked before the station is built, so a user without the right never gets as far as the
    // reader. The log-in has a null right and skips the check.
    if (command && command->right != nullptr) RequireRight(ctx, command->right);
    DeviceConsole person(*ctx.interaction, ctx.out, PressOption(press));
    CtlStation station(ctx, &person);
    person.Attach(station.Punches());
    if (station.Settings().useFP <= 0) {
        ctx.err << kFingerprintNotEnabled << Qt::endl;
        return 1;
    }
    if (command) return IdentifyFor(ctx, *command, employeeId, person, station, timeout);
    // An idle workstation: the window hidden, the active employees the candidates, a match punching as
    // a badge does.
    ConsoleFingerprint finger(ctx, station, person);
    ConsoleTick tick(station, person, nullptr, &finger.Window(), nullptr);
    bool matched = false;
    // Returns true whether or not the finger matched, so the first finger processed settles the
    // run. matched then separates an unknown finger from a known one; a timeout leaves fingerRead
    // false.
    const bool fingerRead = finger.RunUntil(timeout, [&] {
        const QString link = finger.Window().TakeIdentifiedLink();
        matched = !link.isEmpty();
        if (matched) {
            const std::optional<TickEmployee> employee = tick.Actions().FindEmployee(link);
            // The employee's own scanDlg counts only when orScanDlg is set; otherwise the
            // workstation's applies. With orScanDlg set and scanDlg off, no window is asked for
            // even if the workstation has it on. An employee not found gives false as well.
            const bool window = employee && (employee->orScanDlg ? employee->scanDlg : station.Settings().scanDlg);
            tick.Actions().RunScanAction(link, window);
        }
        return true;
    });
    if (!fingerRead || !matched) return 1;
    return person.Failed() || tick.AnyRefused() ? 1 : 0;
}

int Fingerprint(CtlContext& ctx) {
    // Without arguments value(0) is an empty string and mid(1) an empty list, so a bare
    // "fingerprint" ends in the usage error below.
    const QString verb = ctx.args.value(0);
    const QStringList rest = ctx.args.mid(1);
    if (verb == QStringLiteral("enroll")) return FingerprintEnroll(ctx, rest);
    if (verb == QStringLiteral("identify")) return FingerprintIdentify(ctx, rest);
    throw UsageError{QStringLiteral("fingerprint expects enroll or identify")};
}

}  // namespace

void AddDeviceCommands(std::vector<CtlCommand>& commands) {
    // The button names listed here also stand in PressOption's error text and in the table of
    // ButtonNamed; a new button has to be added to all three.
    commands.push_back(
        {"scan", "scan [--press BUTTON] CODE...",
         "hands each code, ended by a carriage return, to the badge scanner's input handling and punches the "
         "codes as the clock tick does: an unknown or inactive code is refused, a known one runs the scan action. "
         "A Scan Action window prints \"Scanned Employee: \" with the employee and \"Buttons: \" with the enabled "
         "buttons (the first focus marked *) and is answered by BUTTON (in, out, pause, resume, switch, email, "
         "login, logout, cancel), else by its first focus; a punch dialog prints its heading and keeps its start "
         "values. Exit 1 when a code was unknown or a punch refused",
         Scan, "horvikctl --demo scan 1001 --press out"});
    commands.push_back(
        {"serial-listen", "serial-listen [--port DEVICE] [--press BUTTON]",
         "opens the badge scanner (DEVICE a path or COMn, default the workstation's), prints \"Listening on \" and "
         "the device, and runs the clock tick each second on the codes that arrive, printed as scan prints them, "
         "until SIGINT or SIGTERM ends it after the running tick; the automatic tasks stay with the time clock",
         SerialListen, "horvikctl --data DIR serial-listen --port /dev/ttyUSB0"});
    // The 60 and 30 seconds in this text repeat the start values of timeout in FingerprintEnroll
    // and FingerprintIdentify and must change with them.
    commands.push_back(
        {"fingerprint",
         "fingerprint enroll ID [--timeout S] | fingerprint identify [--for in|out|switch|pause|resume|login] "
         "[--employee ID] [--press BUTTON] [--timeout S]",
         "the fingerprint reader of the workstation (UseFP). enroll (needs cmRegFP) enrols the employee's finger, "
         "printing the window's lines; exit 0 once enrolled, 1 after S seconds (60). identify waits S seconds (30) "
         "for a finger as an idle workstation does: a match among the active employees runs the scan action, "
         "printed as scan prints it; no match or no finger: exit 1. With --for, the identification of that "
         "command through the shown window (the command's candidates, the password box with AllowPwd), then the "
         "command runs as punch or the log-in does; --employee answers the box and OK instead of a finger (the "
         "password from HORVIK_PASSWORD; a disabled box is a usage error)",
         Fingerprint, "horvikctl --data DIR --user ADMIN fingerprint enroll MARY"});
}

}  // namespace horvik::ctl
