#pragma once

#include "access/devices/FingerprintReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "support/TempDir.h"

namespace horvik::test {

// libfprint's virtual reader: its socket lives in a private folder named by FP_VIRTUAL_DEVICE, which must
// be set before the reader is made. Each command goes over a connection of its own, and the library
// answers on the event loop, so the loop runs while the command is sent.
class VirtualReaderSocket {
public:
    VirtualReaderSocket() : m_path(m_dir.Path() + QStringLiteral("fp")) {
        qputenv("FP_VIRTUAL_DEVICE", m_path.toLocal8Bit());
    }
    ~VirtualReaderSocket() { qunsetenv("FP_VIRTUAL_DEVICE"); }

    // False when the reader did not take the command within five seconds.
    bool Send(const QString& command) const {
        QLocalSocket socket;
        socket.connectToServer(m_path);
        const QDeadlineTimer deadline(5000);
        while (socket.state() != QLocalSocket::ConnectedState) {
            if (deadline.hasExpired() || socket.state() == QLocalSocket::UnconnectedState) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        socket.write(command.toLatin1());
        socket.flush();
        while (socket.state() != QLocalSocket::UnconnectedState) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            (void)socket.readAll();
        }
        return true;
    }

private:
    TempDir m_dir;
    QString m_path;
};

// Runs the event loop until the condition holds or the time is up.
inline bool RunUntil(const std::function<bool()>& condition, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Every report of a reader, in order.
class RecordingListener final : public FingerListener {
public:
    void ReadersChanged(int count, bool plugged) override {
        events.push_back(QStringLiteral("readers ") + QString::number(count) + (plugged ? " plugged" : " unplugged"));
    }
    void EnrollStage(int completed) override { events.push_back(QStringLiteral("stage ") + QString::number(completed)); }
    void PoorPress(const QString&) override { events.push_back(QStringLiteral("poor press")); }
    void Enrolled(const QByteArray& bytes) override {
        print = bytes;
        events.push_back(QStringLiteral("enrolled"));
    }
    void EnrollFailed(const QString& reason) override { events.push_back(QStringLiteral("enroll failed ") + reason); }
    void Identified(std::optional<std::size_t> candidate) override {
        identified.push_back(candidate);
        events.push_back(QStringLiteral("identified"));
    }
    void IdentifyFailed(const QString& reason) override { events.push_back(QStringLiteral("failed ") + reason); }

    std::vector<QString> events;
    QByteArray print;
    std::vector<std::optional<std::size_t>> identified;
};

}  // namespace horvik::test
