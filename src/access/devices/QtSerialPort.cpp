/*
 * Runs a serial line on Qt's event loop and brings it back after a failure. OpenDevice does the
 * opening both for a caller's Open and for the retry timer, using the name kept in m_device.
 * OnError closes the line and starts that timer, which stops at the first successful attempt or in
 * Close.
 */
#include "access/devices/QtSerialPort.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace horvik {

QtSerialPort::QtSerialPort() {
    m_reopen.setInterval(kReopenMs);
    QObject::connect(&m_port, &QSerialPort::readyRead, &m_port, [this] { Received(); });
    QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port,
                     [this](QSerialPort::SerialPortError error) { OnError(error); });
    QObject::connect(&m_reopen, &QTimer::timeout, &m_port, [this] {
        if (OpenDevice(nullptr)) m_reopen.stop();
    });
}

bool QtSerialPort::Open(const QString& device, QString* reason) {
    // Also ends any retrying for the previous device, which would otherwise open the new name on
    // its own.
    Close();
    m_device = device;
    return OpenDevice(reason);
}

bool QtSerialPort::OpenDevice(QString* reason) {
    m_port.setPortName(m_device);
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (m_port.open(QIODevice::ReadWrite)) return true;
    if (reason != nullptr) *reason = m_port.errorString();
    m_port.clearError();
    return false;
}

void QtSerialPort::Close() {
    m_reopen.stop();
    if (m_port.isOpen()) m_port.close();
}

void QtSerialPort::Discard() {
    if (!m_port.isOpen()) return;
    (void)m_port.clear(QSerialPort::AllDirections);
    (void)m_port.readAll();
}

void QtSerialPort::Write(const QByteArray& bytes) {
    // Bytes for a closed line are dropped without notice. On an open one the call blocks until
    // bytes are written or two seconds have passed.
    if (!m_port.isOpen()) return;
    (void)m_port.write(bytes);
    (void)m_port.waitForBytesWritten(kReopenMs);
}

void QtSerialPort::Pause(int ms) {
    // The events keep flowing while the line waits, as the serial component's timer ticks did.
    const QDeadlineTimer deadline(ms);
    // Handlers run inside this loop, so received data, timers or an error that closes the line can
    // come in before Pause returns.
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(deadline.remainingTime()));
    }
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error) {
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
    if (m_port.isOpen()) m_port.close();
    m_port.clearError();
    // Starting an active QTimer begins its interval anew, so a flood of errors would keep pushing
    // the attempt away without this check.
    if (!m_reopen.isActive()) m_reopen.start();
}

}  // namespace horvik
