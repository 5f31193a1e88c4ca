/*
 * Collects bytes from a serial port until a carriage return completes them, then gives them to the
 * listener or adds them to the pending text. The port calls OnReceived through a receiver that
 * lives as long as the scanner.
 */
#include "access/devices/BadgeScanner.h"

namespace horvik {

BadgeScanner::BadgeScanner(SerialPort& port) : m_port(port) {
    m_port.SetReceiver([this] { OnReceived(); });
}

// The receiver captures this, so it must be gone before the scanner is. The port has to outlive
// the scanner.
BadgeScanner::~BadgeScanner() { m_port.SetReceiver(nullptr); }

bool BadgeScanner::Open(const QString& device, QString* reason) {
    if (m_port.IsOpen()) m_port.Close();
    // The start of a code from the earlier connection must not be joined to the first bytes of the
    // new one.
    m_held.clear();
    if (!m_port.Open(device, reason)) return false;
    // Codes read while nobody listened are old: no punch comes of them.
    m_port.Discard();
    return true;
}

void BadgeScanner::Close() {
    m_port.Close();
    m_held.clear();
}

QString BadgeScanner::TakePendingText() {
    QString text;
    text.swap(m_pending);
    return text;
}

QString BadgeScanner::CodeOfFrame(const QByteArray& frame) {
    QByteArray code = frame;
    code.replace('\r', QByteArray());
    code.replace('\n', QByteArray());
    return QString::fromLatin1(code);
}

void BadgeScanner::OnReceived() {
    m_held += m_port.ReadAll();
    // Cutting at the last carriage return can put several codes in one frame: "12\r34\r5" gives
    // the frame "12\r34\r" and holds "5".
    const qsizetype lastCr = m_held.lastIndexOf('\r');
    if (lastCr < 0) {
        if (m_held.size() > kMaxUnframedBytes) m_held.clear();
        return;
    }
    QByteArray frame = m_held.left(lastCr + 1);
    m_held.remove(0, lastCr + 1);
    if (m_held.size() > kMaxUnframedBytes) m_held.clear();
    if (m_listener) {
        m_listener(frame);
        return;
    }
    // The carriage returns stay, as they separate the codes in the pending text.
    frame.replace('\n', QByteArray());
    m_pending += QString::fromLatin1(frame);
}

}  // namespace horvik
