/*
 * Turns workstation scanner settings into the device name to open, with "COMn" as the common form
 * for both platforms.
 */
#include "access/devices/SerialPort.h"

#include <QRegularExpression>

namespace horvik {

QString DeviceOfPortName(const QString& name) {
    // COM0 and COM01 do not match and pass through unchanged as paths.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(name);
    if (!m.hasMatch()) return name;
#ifdef Q_OS_WIN
    return name.toUpper();
#else
    return QStringLiteral("/dev/ttyS") + QString::number(m.captured(1).toInt() - 1);
#endif
}

QString ScannerDevice(int scanPort, const QString& scanDevice) {
    // A named device wins even when scanPort is 0.
    if (!scanDevice.isEmpty()) return DeviceOfPortName(scanDevice);
    if (scanPort <= 0) return QString();
    return DeviceOfPortName(QStringLiteral("COM") + QString::number(scanPort));
}

}  // namespace horvik
