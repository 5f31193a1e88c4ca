#pragma once

#include "shell/ClockTick.h"

#include <memory>

namespace horvik::ui {

// Idle minutes from the X server's screen-saver extension. Without an X display (another platform,
// the offscreen platform of tests) or without the extension the answer is 0, so the idle rules never fire.
class X11IdleSource final : public IdleSource {
public:
    X11IdleSource();
    ~X11IdleSource() override;
    X11IdleSource(const X11IdleSource&) = delete;
    X11IdleSource& operator=(const X11IdleSource&) = delete;

    [[nodiscard]] int IdleMinutes() const override;
    // Whether the X server answers at all; false means every answer is 0.
    [[nodiscard]] bool CanTell() const;

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

}  // namespace horvik::ui
