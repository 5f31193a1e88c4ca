#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace horvik {

// A serial line at 9600 baud, 8 data bits, no parity, 1 stop bit. The owner hears of new bytes through
// the receiver and takes them with ReadAll; recovering a line that failed is the adapter's business.
class SerialPort {
public:
    virtual ~SerialPort() = default;
    // False, with the reason in reason when given, when the device cannot be opened.
    virtual bool Open(const QString& device, QString* reason) = 0;
    virtual void Close() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;
    // The device last opened, also while the adapter waits to reopen it.
    [[nodiscard]] virtual QString Device() const = 0;
    // Every byte that arrived and was not read yet.
    virtual QByteArray ReadAll() = 0;
    // Drops what the line holds, also what the system keeps for it and the program has not seen yet.
    virtual void Discard() { (void)ReadAll(); }
    virtual void Write(const QByteArray& bytes) = 0;
    // Waits that many milliseconds with the line open, so that written bytes leave before the next ones.
    virtual void Pause(int ms) = 0;

    void SetReceiver(std::function<void()> receiver) { m_receiver = std::move(receiver); }

protected:
    void Received() const {
        if (m_receiver) m_receiver();
    }

private:
    std::function<void()> m_receiver;
};

// The device a port name stands for: "COMn" is /dev/ttyS(n-1) outside Windows, anything else is a path.
[[nodiscard]] QString DeviceOfPortName(const QString& name);
// The workstation's scanner device: the machine-wide ScanDevice when set, else port n of Scanport as
// "COMn"; empty when there is no scanner.
[[nodiscard]] QString ScannerDevice(int scanPort, const QString& scanDevice);

}  // namespace horvik
