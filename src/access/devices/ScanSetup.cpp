/*
 * Two dialogs receive the badge scanner's frames: one picks the scanner's port and shows who holds
 * a code, the other takes one code for an employee. Frames reach Show or Take through the callback
 * given to m_listening, are split at carriage returns, decoded by BadgeScanner::CodeOfFrame and
 * looked up in the in-memory employees. Results go out through Interaction or, for a captured
 * code, through the taken callback.
 */
#include "access/devices/ScanSetup.h"

#include "access/devices/ScanAction.h"
#include "access/devices/SerialPort.h"
#include "store/MemTable.h"
#include "store/Tdb.h"
#include "store/schema/PerTable.h"

namespace horvik {

namespace {

constexpr int kSerialTickMs = 55;

}  // namespace

TScanForm::TScanForm(BadgeScanner& scanner, ScanLookup lookup, Interaction& ui, int port,
                     std::function<bool(int port)> portExists)
    : m_scanner(scanner),
      m_lookup(lookup),
      m_ui(ui),
      m_listening(scanner, [this](const QByteArray& frame) { Show(frame); }) {
    m_entries << QString::fromLatin1(kNoScannerEntry);
    m_ports.push_back(0);
    for (int n = 1; n <= kHighestComPort; ++n) {
        if (portExists && portExists(n)) {
            m_entries << QStringLiteral("COM") + QString::number(n);
            m_ports.push_back(n);
        }
    }
    // The port is taken over as the selection without opening anything; the scanner is first
    // touched in Choose.
    m_selected = port;
}

bool TScanForm::Choose(int port) {
    // The selection is stored before the port is tried, so it stays on the chosen port even when
    // Open fails.
    m_selected = port;
    if (m_scanner.IsOpen()) m_scanner.Close();
    if (port <= 0) return true;
    return m_scanner.Open(DeviceOfPortName(QStringLiteral("COM") + QString::number(port)));
}

void TScanForm::ResetScanner() {
    struct Step {
        const char* bytes;
        int ticks;
    };
    // Each pause follows its write; the seven ticks add up to 7 * 55 = 385 ms.
    const Step steps[] = {{"\r\r", 1}, {"/E/D/FA\r", 2}, {"AW\r", 2}, {"AZ\r", 2}};
    SerialPort& port = m_scanner.Port();
    for (const Step& s : steps) {
        port.Write(QByteArray(s.bytes));
        port.Pause(s.ticks * kSerialTickMs);
    }
}

void TScanForm::Show(const QByteArray& frame) {
    // A frame may hold several codes read together; each is shown.
    for (const QByteArray& piece : frame.split('\r')) {
        const QString code = BadgeScanner::CodeOfFrame(piece);
        // A frame ending in a carriage return, such as "12\r34\r", splits into "12", "34" and an
        // empty piece, which is skipped here.
        if (code.isEmpty()) continue;
        const Record* e = ActiveWithScanId(m_lookup.employees, code);
        const QString who = e != nullptr ? m_lookup.table.InfoText(*e) : QString::fromLatin1(kNoActiveForCode);
        m_ui.ShowTimedMessage({QString::fromLatin1(kGotScanCode) + MessageLiteral(code) + QLatin1Char('\r') +
                                   (e != nullptr ? MessageLiteral(who) : who),
                               MessageKind::Information, kScanCodeInfoSeconds, false});
    }
}

bool BadgeCapture::CanBegin(const BadgeScanner& scanner, Interaction& ui) {
    if (scanner.IsOpen()) return true;
    ui.ShowError(QString::fromLatin1(kScannerNotSetUp));
    return false;
}

BadgeCapture::BadgeCapture(BadgeScanner& scanner, ScanLookup lookup, Interaction& ui, QString employee)
    : m_lookup(lookup),
      m_ui(ui),
      m_employee(std::move(employee)),
      m_listening(scanner, [this](const QByteArray& frame) { Take(frame); }) {}

void BadgeCapture::Take(const QByteArray& frame) {
    // The first accepted code stands; later frames change nothing.
    if (m_code) return;
    QString code;
    for (const QByteArray& piece : frame.split('\r')) {
        code = BadgeScanner::CodeOfFrame(piece);
        if (!code.isEmpty()) break;
    }
    if (code.isEmpty()) return;
    const Record* holder = nullptr;
    for (const Record* e : m_lookup.employees.Range(QStringLiteral("ScanID"), {Value(code)}, {Value(code)})) {
        // The employee on the screen may scan his own present code again, and an inactive holder
        // does not block it.
        if (e->Bool(Per::Active) && e->Text(Per::Link) != m_employee) {
            holder = e;
            break;
        }
    }
    if (holder != nullptr) {
        m_ui.ShowError(QStringLiteral("Code: ") + MessageLiteral(code) + QStringLiteral(" is already in use by ") +
                       MessageLiteral(m_lookup.table.InfoText(*holder)));
        // m_code stays empty, so the dialog keeps waiting and another card can be tried.
        return;
    }
    // Set before the callback runs, so that a receiver calling Code() finds the code there.
    m_code = code;
    if (taken) taken();
}

}  // namespace horvik
