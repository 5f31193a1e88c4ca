// The badge scanner and the fingerprint reader on the punch database of 1,000 employees and 1,000,000 time
// records. ScanToCommit: a badge code written to the far end of a pseudo-terminal pair until its punch has
// committed (the port's ready-read, the input handling, the tick's scanned codes at once), clock-in and
// clock-out alternating; PlainPunch: the same punches through the identification and the punch dialog, as
// `punch in|out` makes them; PtyHandOver: the pair's part of ScanToCommit alone; PlainPunchAfterPty: PlainPunch
// behind the pair's hand-over, which tells the scan path's own cost from the line's. FingerAmong10, 100 and
// 1000: one finger identified on libfprint's virtual reader among N enrolled employees. The generated database and the enrolled prints are kept in the build folder.

#include "access/devices/BadgeScanner.h"
#include "access/devices/FingerprintWindow.h"
#include "access/devices/FprintReader.h"
#include "access/devices/QtSerialPort.h"
#include "access/devices/ScanAction.h"
#include "core/Interaction.h"
#include "shell/ClockTick.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/ClockIn.h"
#include "timeclock/PunchDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kEmployees = 1'000;
constexpr int kTimeRecords = 1'000'000;

class SilentInteraction final : public Interaction {
public:
    explicit SilentInteraction(ReadyCounter& ready) : Interaction(ready) { ready.Raise(); }

protected:
    void DoShowMessage(const MessageRequest&) override {}
    bool DoQuestion(const QString&, bool defaultYes) override { return defaultYes; }
};

QString Folder(const char* name) { return QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(QString::fromLatin1(name)); }

struct Station {
    BenchOffice& office;
    ReadyCounter ready;
    SilentInteraction ui{ready};
    std::unique_ptr<PunchContext> context;
    std::vector<QString> employees;
    QString who;  // whom the identification finds
    // The punches made so far by either side: each employee is punched in and then out, whichever side
    // makes the next punch, so that no punch is refused.
    std::size_t punches = 0;

    explicit Station(BenchOffice& o) : office(o) {
        PunchPorts ports = CachePorts(*office.caches);
        ports.showDialog = [](PunchDialogModel& dialog) { return dialog.TryAccept(); };
        ports.identify = [this](IdentifyPurpose, const QString&) { return IdentifyResult{true, who}; };
        context = std::make_unique<PunchContext>(*office.data, office.location->Configuration(), ui, std::move(ports));
        for (const Record& e : office.data->Per().Select(Query().OrderBy(Per::Link))) {
            employees.push_back(e.Text(Per::Link));
        }
    }
};

Station& Prepared() {
    static std::unique_ptr<Station> station;
    if (station) return *station;
    BenchOffice& office = PreparedOffice(Folder("devices"), QStringLiteral("DEVICEBENCH"), kEmployees, kTimeRecords,
                                         [](BenchOffice& o) {
                                             const std::vector<QString> links = AddEmployees(
                                                 *o.db, o.data->Per(), kEmployees, [](Record& r) {
                                                     r.Set(Per::Active, true);
                                                     r.Set(Per::ScanID, r.Text(Per::ID));
                                                 });
                                             FillTimeRecords(*o.db, o.data->Times(), links, kTimeRecords,
                                                             DateTime::FromParts(2023, 1, 1, 8));
                                         });
    office.db->Db().Execute(QStringLiteral("DELETE FROM \"In\""));
    office.caches->ReloadCaches();
    station = std::make_unique<Station>(office);
    return *station;
}

// What the tick needs for its scanned codes: the copies of the office and the scan action without window.
class BenchTickActions final : public TickActions {
public:
    explicit BenchTickActions(Station& s) : m_station(s) {}
    void ShowDateTime(const QString&, const QString&) override {}
    [[nodiscard]] bool IsConnected() const override { return true; }
    [[nodiscard]] std::int64_t LastClockCheckMs() const override { return 0; }
    void ClockCheck() override {}
    void IdleClockOut() override {}
    void IdleShutDown() override {}
    void IdleLogOut() override {}
    [[nodiscard]] bool IsClockedIn(const QString& link) const override { return m_station.context->ListedRow(link).has_value(); }
    [[nodiscard]] std::optional<TickEmployee> FindEmployee(const QString& link) const override {
        if (m_station.office.caches->PerMem().FindByKey(link) == nullptr) return std::nullopt;
        return TickEmployee{link, false, false};
    }
    [[nodiscard]] std::optional<TickEmployee> FindActiveByScanId(const QString& code) const override {
        const Record* per = ActiveWithScanId(m_station.office.caches->PerMem(), code);
        if (per == nullptr) return std::nullopt;
        return TickEmployee{per->Text(Per::Link), false, false};
    }
    void RunScanAction(const QString& link, bool window) override {
        lastResult = horvik::RunScanAction(ScanActionPorts{*m_station.context}, link, window).result;
    }
    void RefreshCaches() override {}
    void ReloadCaches() override {}
    void RunAutomaticTasks() override {}
    void ForgetEndedAlarms() override {}
    [[nodiscard]] int ClockedInCount() const override { return 0; }
    void ShowTrayHint(const QString&, int) override {}
    [[nodiscard]] bool IsEngineError(const std::exception&) const override { return false; }
    void EndAfterFatalError() override {}

    PunchResult lastResult = PunchResult::Cancelled;

private:
    Station& m_station;
};

class NeverIdle final : public IdleSource {
public:
    [[nodiscard]] int IdleMinutes() const override { return 0; }
};

// Employee n's punch of iteration n: each employee in and then out.
const QString& EmployeeOf(const Station& s, std::size_t n) { return s.employees[(n / 2) % s.employees.size()]; }

// A pseudo-terminal pair with the scanner on its terminal end; the far end is the master.
struct PtyScanner {
    int far = posix_openpt(O_RDWR | O_NOCTTY);
    QtSerialPort port;
    BadgeScanner scanner{port};
    bool ok = far >= 0 && grantpt(far) == 0 && unlockpt(far) == 0 &&
              scanner.Open(QString::fromLocal8Bit(ptsname(far)));
    ~PtyScanner() {
        scanner.Close();
        if (far >= 0) ::close(far);
    }
    // A code written to the far end until the scanner holds it.
    bool HandOver() {
        if (::write(far, "E1\r", 3) != 3) return false;
        while (scanner.PendingText().isEmpty()) QCoreApplication::processEvents(QEventLoop::AllEvents);
        (void)scanner.TakePendingText();
        return true;
    }
};

void ScanToCommit(benchmark::State& state) {
    Station& s = Prepared();
    // The pair itself, without a relay between its ends: the far end is the master, the scanner's port
    // the terminal the system makes for it.
    PtyScanner pty;
    if (!pty.ok) {
        state.SkipWithError("no pseudo-terminal pair");
        return;
    }
    const int far = pty.far;
    BadgeScanner& scanner = pty.scanner;
    NeverIdle idle;
    BenchTickActions actions(s);
    struct Input final : TickInput {
        BadgeScanner& scanner;
        explicit Input(BadgeScanner& b) : scanner(b) {}
        QString TakeScannedText() override { return scanner.TakePendingText(); }
        [[nodiscard]] bool HasPendingFinger() const override { return false; }
        void ProcessFingerImage() override {}
        [[nodiscard]] bool IsFingerprintWindowOnScreen() const override { return false; }
        QString TakeIdentifiedLink() override { return QString(); }
    } input(scanner);
    WorkstationSettings settings;
    settings.scanDlg = false;
    ClockTick tick({s.office.clock, s.ui, idle, input, actions, settings});
    for (auto _ : state) {
        const Record* per = s.office.caches->PerMem().FindByKey(EmployeeOf(s, s.punches++));
        s.office.clock.AdvanceMs(60'000);
        const QByteArray code = per->Text(Per::ScanID).toLatin1() + '\r';
        if (::write(far, code.constData(), static_cast<std::size_t>(code.size())) != code.size()) {
            state.SkipWithError("the code was not written");
            break;
        }
        while (scanner.PendingText().isEmpty()) QCoreApplication::processEvents(QEventLoop::AllEvents);
        tick.PunchScannedCodes();
        if (actions.lastResult != PunchResult::Stored) state.SkipWithError("the scan did not punch");
    }
}

// The pair's hand-over alone: a code written to the far end until the scanner holds it, nothing punched.
void PtyHandOver(benchmark::State& state) {
    PtyScanner pty;
    if (!pty.ok) {
        state.SkipWithError("no pseudo-terminal pair");
        return;
    }
    for (auto _ : state) {
        if (!pty.HandOver()) state.SkipWithError("the code was not written");
    }
}

// The next punch as `punch in|out` makes it: the identification and the punch dialog.
void PunchAsTyped(benchmark::State& state, Station& s) {
    s.who = EmployeeOf(s, s.punches);
    const bool in = s.punches++ % 2 == 0;
    s.office.clock.AdvanceMs(60'000);
    const PunchOutcome outcome = in ? ClockIn(*s.context) : RunPunchDialog(*s.context, QString(), PunchAction::ClockOut);
    if (outcome.result != PunchResult::Stored) state.SkipWithError("the punch was refused");
}

void PlainPunch(benchmark::State& state) {
    Station& s = Prepared();
    for (auto _ : state) PunchAsTyped(state, s);
}

// PlainPunch after the pair's hand-over of a code that is not used: what the line costs a punch, its wait
// and what the wait leaves behind (other work on the processor, cold caches), without the scan path.
void PlainPunchAfterPty(benchmark::State& state) {
    Station& s = Prepared();
    PtyScanner pty;
    if (!pty.ok) {
        state.SkipWithError("no pseudo-terminal pair");
        return;
    }
    for (auto _ : state) {
        if (!pty.HandOver()) state.SkipWithError("the code was not written");
        PunchAsTyped(state, s);
    }
}

// libfprint's virtual reader: one command a connection, answered on the event loop.
bool SendToReader(const QString& socketPath, const QByteArray& command) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    for (int i = 0; i < 5000 && socket.state() != QLocalSocket::ConnectedState; ++i) {
        if (socket.state() == QLocalSocket::UnconnectedState) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    socket.write(command);
    socket.flush();
    while (socket.state() != QLocalSocket::UnconnectedState) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return true;
}

struct Enrolment final : FingerListener {
    QByteArray print;
    void ReadersChanged(int, bool) override {}
    void EnrollStage(int) override {}
    void PoorPress(const QString&) override {}
    void Enrolled(const QByteArray& bytes) override { print = bytes; }
    void EnrollFailed(const QString&) override {}
    void Identified(std::optional<std::size_t>) override {}
    void IdentifyFailed(const QString&) override {}
};

struct Fingers {
    QString socket;
    std::unique_ptr<FprintReader> reader;
    std::unique_ptr<TfpFrm> window;
};

// The reader with the first 1,000 employees enrolled, each with the finger of his ID; prints kept in FPT.
Fingers& PreparedFingers() {
    static std::unique_ptr<Fingers> fingers;
    if (fingers) return *fingers;
    Station& s = Prepared();
    fingers = std::make_unique<Fingers>();
    fingers->socket = QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(QStringLiteral("fp"));
    QFile::remove(fingers->socket);
    qputenv("FP_VIRTUAL_DEVICE", fingers->socket.toLocal8Bit());
    fingers->reader = std::make_unique<FprintReader>();
    Enrolment enrolment;
    fingers->reader->SetListener(&enrolment);
    Tdb& per = s.office.data->Per();
    int enrolled = 0;
    for (const QString& link : s.employees) {
        const Record* e = s.office.caches->PerMem().FindByKey(link);
        if (e->Bytes(Per::FPT).size() > 1) continue;
        enrolment.print.clear();
        for (int i = 0; i < fingers->reader->EnrollStages(); ++i) {
            SendToReader(fingers->socket, "SCAN " + e->Text(Per::ID).toLatin1());
        }
        fingers->reader->StartEnroll();
        while (enrolment.print.isEmpty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        per.LocateForEdit(Value(link));
        Record image = *per.Current();
        image.Set(Per::FPT, Value(enrolment.print));
        (void)per.UpdateImage(image, {}, false);
        ++enrolled;
    }
    if (enrolled > 0) std::fprintf(stderr, "enrolled %d fingers\n", enrolled);
    fingers->reader->SetListener(nullptr);
    FingerprintPorts ports{*s.office.data, s.office.caches->PerMem(), s.ui, s.office.location->Configuration()};
    ports.reader = fingers->reader.get();
    fingers->window = std::make_unique<TfpFrm>(std::move(ports));
    return *fingers;
}

// The finger of the last of the first n employees, identified among those n.
void FingerAmong(benchmark::State& state, std::size_t n) {
    Station& s = Prepared();
    Fingers& f = PreparedFingers();
    std::map<QString, bool> among;
    for (std::size_t i = 0; i < n; ++i) among[s.employees[i]] = true;
    f.window->SetFilter([among](const Record& e) { return among.count(e.Text(Per::Link)) > 0; });
    const Record* target = s.office.caches->PerMem().FindByKey(s.employees[n - 1]);
    const QByteArray scan = "SCAN " + target->Text(Per::ID).toLatin1();
    for (auto _ : state) {
        SendToReader(f.socket, scan);
        while (!f.window->HasPendingFinger()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        f.window->ProcessFingerImage();
        if (f.window->TakeIdentifiedLink() != s.employees[n - 1]) state.SkipWithError("the wrong employee");
    }
}

BENCHMARK(ScanToCommit)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(PlainPunch)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(PlainPunchAfterPty)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(PtyHandOver)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Names of their own: the ratio table reads a name only up to its first slash.
    for (std::size_t n : {10, 100, 1000}) {
        benchmark::RegisterBenchmark(("FingerAmong" + std::to_string(n)).c_str(), horvik::bench::FingerAmong, n)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.5);
    }
    return horvik::bench::RunWithRatios(argc, argv,
                                        {{"ScanToCommit", "PlainPunch"},
                                         {"PtyHandOver", "PlainPunch"},
                                         {"ScanToCommit", "PlainPunchAfterPty"},
                                         {"FingerAmong1000", "FingerAmong10"}});
}
