#pragma once

#include "access/devices/SerialPort.h"

#include <QSerialPort>
#include <QTimer>

namespace horvik {

// The serial line through QSerialPort. A read or resource error (an unplugged adapter raises them by the
// hundred thousand) closes the line and tries to open it again every two seconds until it opens.
class QtSerialPort final : public SerialPort {
public:
    static constexpr int kReopenMs = 2000;

    QtSerialPort();

    bool Open(const QString& device, QString* reason) override;
    void Close() override;
    [[nodiscard]] bool IsOpen() const override { return m_port.isOpen(); }
    [[nodiscard]] QString Device() const override { return m_device; }
    QByteArray ReadAll() override { return m_port.readAll(); }
    void Discard() override;
    void Write(const QByteArray& bytes) override;
    void Pause(int ms) override;
    // Whether the line failed and waits to be opened again.
    [[nodiscard]] bool IsReopening() const { return m_reopen.isActive(); }

private:
    bool OpenDevice(QString* reason);
    void OnError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QTimer m_reopen;
    QString m_device;
};

}  // namespace horvik
