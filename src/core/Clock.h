#pragma once

#include "core/DateTime.h"

#include <QDateTime>

#include <cstdint>

namespace horvik {

// The one source of "now" for the logic. Tests and scripted runs use a fixed or stepping clock.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual QDateTime NowUtc() const = 0;
    // Milliseconds of a steady counter with an arbitrary origin.
    [[nodiscard]] virtual std::int64_t MonotonicMs() const = 0;

    // The workstation's local time as a day count.
    [[nodiscard]] DateTime NowLocal() const { return DateTime::FromLocal(NowUtc().toLocalTime()); }
};

class SystemClock final : public Clock {
public:
    [[nodiscard]] QDateTime NowUtc() const override;
    [[nodiscard]] std::int64_t MonotonicMs() const override;
};

// A clock that stands still until told to move; the monotonic counter moves with it.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime utc) : m_utc(std::move(utc)) {}
    static FixedClock AtLocal(const QDateTime& local) { return FixedClock(local.toUTC()); }

    [[nodiscard]] QDateTime NowUtc() const override { return m_utc; }
    [[nodiscard]] std::int64_t MonotonicMs() const override { return m_monotonicMs; }

    void Set(const QDateTime& utc) { m_utc = utc.toUTC(); }
    void AdvanceMs(std::int64_t ms) {
        m_utc = m_utc.addMSecs(ms);
        m_monotonicMs += ms;
    }

private:
    QDateTime m_utc;
    std::int64_t m_monotonicMs = 0;
};

}  // namespace horvik

namespace horvik {

// Sets the workstation's clock. Needs a privilege the process may not have.
class ClockSetter {
public:
    virtual ~ClockSetter() = default;
    // False with the reason when the clock could not be set.
    virtual bool SetLocal(const QDateTime& local, QString* error) = 0;
};

class SystemClockSetter final : public ClockSetter {
public:
    bool SetLocal(const QDateTime& local, QString* error) override;
};

}  // namespace horvik
