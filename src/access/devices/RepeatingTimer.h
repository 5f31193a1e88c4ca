#pragma once

#include <QTimer>

#include <functional>

namespace horvik {

// A timer that calls back at a steady interval on the program's thread, until stopped. A port, so that
// tests fire it by hand.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    virtual void Start(int intervalMs, std::function<void()> timeout) = 0;
    virtual void Stop() = 0;
};

// The timer on Qt's event loop.
class QtRepeatingTimer final : public RepeatingTimer {
public:
    QtRepeatingTimer();
    void Start(int intervalMs, std::function<void()> timeout) override;
    void Stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
    std::function<void()> m_timeout;
};

}  // namespace horvik
