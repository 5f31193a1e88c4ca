/*
 * Calls the stored function at each QTimer timeout; Start swaps the function before restarting the
 * timer, replacing both callback and interval.
 */
#include "access/devices/RepeatingTimer.h"

namespace horvik {

QtRepeatingTimer::QtRepeatingTimer() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_timeout) m_timeout();
    });
}

void QtRepeatingTimer::Start(int intervalMs, std::function<void()> timeout) {
    m_timeout = std::move(timeout);
    m_timer.start(intervalMs);
}

}  // namespace horvik
