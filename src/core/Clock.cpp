/*
 * Backs the clock interfaces with the system: wall time from Qt, elapsed time from the steady
 * clock, and setting through clock_settime.
 */
#include "core/Clock.h"

#include <chrono>

namespace horvik {

QDateTime SystemClock::NowUtc() const { return QDateTime::currentDateTimeUtc(); }

std::int64_t SystemClock::MonotonicMs() const {
    // The steady clock does not jump when SetLocal moves the wall clock, so differences stay
    // usable.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace horvik

#include <cerrno>
#include <cstring>
#include <ctime>

namespace horvik {

bool SystemClockSetter::SetLocal(const QDateTime& local, QString* error) {
    std::int64_t ms = local.toMSecsSinceEpoch();
    timespec ts{};
    // 1500 ms becomes 1 s and 500,000,000 ns.
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>((ms % 1000) * 1'000'000);
    if (clock_settime(CLOCK_REALTIME, &ts) == 0) return true;
    if (error != nullptr) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

}  // namespace horvik
