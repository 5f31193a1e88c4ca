/*
 * Asks the X server for the time since the last input, over a connection opened with the object
 * and held until it is destroyed. A failed setup step leaves the info block null, which CanTell
 * reports and IdleMinutes turns into 0. Built without HORVIK_HAVE_XSS, the same methods answer
 * false and 0.
 */
#include "ui/platform/X11IdleSource.h"

#ifdef HORVIK_HAVE_XSS
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace horvik::ui {

#ifdef HORVIK_HAVE_XSS

// A connection of its own, so that the answer does not depend on which platform plug-in Qt chose.
struct X11IdleSource::Connection {
    Display* display = nullptr;
    XScreenSaverInfo* info = nullptr;

    Connection() {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        int eventBase = 0;
        int errorBase = 0;
        // The display stays open on this path; the destructor closes it although info was never
        // allocated.
        if (XScreenSaverQueryExtension(display, &eventBase, &errorBase) == 0) return;
        info = XScreenSaverAllocInfo();
    }
    ~Connection() {
        if (info != nullptr) XFree(info);
        if (display != nullptr) XCloseDisplay(display);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

X11IdleSource::X11IdleSource() : m_connection(std::make_unique<Connection>()) {}

bool X11IdleSource::CanTell() const { return m_connection->info != nullptr; }

int X11IdleSource::IdleMinutes() const {
    if (!CanTell()) return 0;
    Display* display = m_connection->display;
    if (XScreenSaverQueryInfo(display, XDefaultRootWindow(display), m_connection->info) == 0) return 0;
    // The server counts in milliseconds and the division drops the rest: 119,999 ms is 1 minute.
    return static_cast<int>(m_connection->info->idle / 60'000UL);
}

#else

struct X11IdleSource::Connection {};

X11IdleSource::X11IdleSource() : m_connection(std::make_unique<Connection>()) {}

bool X11IdleSource::CanTell() const { return false; }

int X11IdleSource::IdleMinutes() const { return 0; }

#endif

// Defined here, where Connection is complete, because unique_ptr needs the full type to delete it.
X11IdleSource::~X11IdleSource() = default;

}  // namespace horvik::ui
