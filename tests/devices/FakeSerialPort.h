#pragma once

#include "access/devices/SerialPort.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace horvik::test {

// A serial line that delivers what a test feeds it in the pieces the test cuts, as a real line splits a
// code over several reads. Records what is written and every pause.
class FakeSerialPort final : public SerialPort {
public:
    bool Open(const QString& device, QString* reason) override {
        if (!openable) {
            if (reason != nullptr) *reason = QStringLiteral("No such file or directory");
            return false;
        }
        m_open = true;
        m_device = device;
        return true;
    }
    void Close() override { m_open = false; }
    [[nodiscard]] bool IsOpen() const override { return m_open; }
    [[nodiscard]] QString Device() const override { return m_device; }
    QByteArray ReadAll() override { return std::exchange(m_waiting, QByteArray()); }
    void Write(const QByteArray& bytes) override { written.push_back({bytes, 0}); }
    void Pause(int ms) override {
        if (!written.empty()) written.back().second += ms;
    }

    // The bytes arrive in pieces of at most pieceSize, each with its own notice.
    void Feed(const QByteArray& bytes, qsizetype pieceSize = 1 << 20) {
        for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
            m_waiting += bytes.mid(at, pieceSize);
            Received();
        }
    }
    // Bytes that arrive without the line telling (as bytes that came before a listener was set).
    void Hold(const QByteArray& bytes) { m_waiting += bytes; }

    bool openable = true;
    // Each write with the milliseconds paused after it.
    std::vector<std::pair<QByteArray, int>> written;

private:
    bool m_open = false;
    QString m_device;
    QByteArray m_waiting;
};

}  // namespace horvik::test
