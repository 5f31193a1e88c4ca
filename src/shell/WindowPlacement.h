#pragma once

#include "core/Settings.h"

#include <QSize>
#include <QString>

#include <optional>

namespace horvik {

// A window's place in pixels: left and top of its frame, then its size.
struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    [[nodiscard]] int Right() const { return left + width; }
    [[nodiscard]] int Bottom() const { return top + height; }
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// The stored window states: "State" holds these numbers.
enum class WindowState { Normal = 0, Minimised = 1, Maximised = 2 };

inline constexpr int kMinimumWindowSide = 200;
inline constexpr const char* kTinyToolbarWindow = "TinyToolbar";

// What the per-user key holds for one window under "Windows\" + its class name.
struct StoredPlacement {
    std::optional<WindowRect> size;  // "Size", absent when never stored or unreadable
    int state = 0;                   // "State"
};

struct RestoredPlacement {
    WindowRect rect;
    WindowState state = WindowState::Normal;
};

// "Windows\" followed by the window's class name.
[[nodiscard]] QString WindowKey(const QString& className);

// "Size" as "%d %d %d %d": left, top, width, height. Anything but four whole numbers reads as absent.
[[nodiscard]] QString SizeText(const WindowRect& rect);
[[nodiscard]] std::optional<WindowRect> ParseSizeText(const QString& text);

[[nodiscard]] StoredPlacement ReadPlacement(const Settings& store, const QString& className);
// "State" always, "Size" only when the window is not maximised. Throws HorvikError when the store refuses.
void WritePlacement(Settings& store, const QString& className, WindowState state, const WindowRect& rect);

// Where a window opens: the stored size raised to at least 200 pixels each way, or, with none stored,
// its own size centred on the screen; a stored minimised state opens as normal; unless maximised, the
// window is then pulled onto the desktop.
[[nodiscard]] RestoredPlacement RestorePlacement(const StoredPlacement& stored, QSize ownSize, QSize screen,
                                                 QSize desktop);

// One correction at most, in this order: a right edge beyond the desktop moves the window left to end
// there; else a negative left becomes 0; else a negative top becomes 0; else a bottom edge beyond the
// desktop moves it up to end there.
[[nodiscard]] WindowRect PullOntoDesktop(WindowRect rect, QSize desktop);

}  // namespace horvik
