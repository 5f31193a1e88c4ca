#pragma once

#include "access/devices/SerialPort.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace horvik {

// The badge reader on its serial line. Bytes are taken as frames ended by a carriage return; the input
// handling appends each frame, line feeds dropped, to the pending scan text, one Latin-1 character a
// byte. While a listener is set (the scanner set-up, the badge capture) the frames go to it instead.
// Bytes after the last carriage return wait for theirs, so no code is ever taken in part; without a
// carriage return they are dropped once they pass kMaxUnframedBytes.
class BadgeScanner {
public:
    static constexpr qsizetype kMaxUnframedBytes = 1024;
    using Listener = std::function<void(const QByteArray& frame)>;

    explicit BadgeScanner(SerialPort& port);
    BadgeScanner(const BadgeScanner&) = delete;
    BadgeScanner& operator=(const BadgeScanner&) = delete;
    ~BadgeScanner();

    // Opens the device and empties what it holds; false with the reason when it cannot.
    bool Open(const QString& device, QString* reason = nullptr);
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_port.IsOpen(); }
    [[nodiscard]] SerialPort& Port() { return m_port; }

    // The complete codes collected so far, each ended by "\r"; the collected text becomes empty.
    QString TakePendingText();
    [[nodiscard]] const QString& PendingText() const { return m_pending; }

    void SetListener(Listener listener) { m_listener = std::move(listener); }
    void ClearListener() { m_listener = nullptr; }
    [[nodiscard]] bool HasListener() const { return static_cast<bool>(m_listener); }

    // The bytes a frame stands for as a code: carriage returns and line feeds are not part of it.
    [[nodiscard]] static QString CodeOfFrame(const QByteArray& frame);

private:
    void OnReceived();

    SerialPort& m_port;
    QByteArray m_held;
    QString m_pending;
    Listener m_listener;
};

// Hands the scanner's frames to a listener for as long as it lives; then the input handling takes over.
class ScannerListening {
public:
    ScannerListening(BadgeScanner& scanner, BadgeScanner::Listener listener) : m_scanner(scanner) {
        m_scanner.SetListener(std::move(listener));
    }
    ~ScannerListening() { m_scanner.ClearListener(); }
    ScannerListening(const ScannerListening&) = delete;
    ScannerListening& operator=(const ScannerListening&) = delete;

private:
    BadgeScanner& m_scanner;
};

}  // namespace horvik
