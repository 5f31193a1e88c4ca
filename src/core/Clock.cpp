#include "core/Clock.h"

#include <chrono>

namespace horvik {

QDateTime SystemClock::NowUtc() const { return QDateTime::currentDateTimeUtc(); }

std::int64_t SystemClock::MonotonicMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace horvik
