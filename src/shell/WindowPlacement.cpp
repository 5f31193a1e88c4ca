/*
 * Keeps a window's state and rectangle in the per-user settings and works out where the window
 * opens next time. WritePlacement stores both under a key made from the class name, and
 * ReadPlacement brings them back. RestorePlacement then turns them into a usable rectangle, with
 * the size raised to a minimum, or centres the window when no size was stored.
 */
#include "shell/WindowPlacement.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace horvik {

namespace {

const QString kState = QStringLiteral("State");
const QString kSize = QStringLiteral("Size");

}  // namespace

QString WindowKey(const QString& className) { return QStringLiteral("Windows\\") + className; }

QString SizeText(const WindowRect& rect) {
    return QStringLiteral("%1 %2 %3 %4").arg(rect.left).arg(rect.top).arg(rect.width).arg(rect.height);
}

// Reads back what SizeText writes, in the order left, top, width, height: "10 20 800 600". Extra
// spaces are ignored, but three or five parts, or a part that is not a whole number, give no
// rectangle at all.
std::optional<WindowRect> ParseSizeText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4) return std::nullopt;
    std::array<int, 4> n{};
    for (std::size_t i = 0; i < n.size(); ++i) {
        bool ok = false;
        n[i] = parts[static_cast<qsizetype>(i)].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    return WindowRect{n[0], n[1], n[2], n[3]};
}

StoredPlacement ReadPlacement(const Settings& store, const QString& className) {
    const QString key = WindowKey(className);
    StoredPlacement stored;
    stored.state = store.ReadInt(SettingsScope::User, key, kState, 0);
    // A missing or unreadable text leaves size unset, which RestorePlacement takes as the sign to
    // centre the window.
    if (const auto text = store.Read(SettingsScope::User, key, kSize)) stored.size = ParseSizeText(text->toString());
    return stored;
}

void WritePlacement(Settings& store, const QString& className, WindowState state, const WindowRect& rect) {
    const QString key = WindowKey(className);
    store.Write(SettingsScope::User, key, kState, static_cast<int>(state));
    // A maximised window keeps the size it had before, to return to it.
    if (state != WindowState::Maximised) store.Write(SettingsScope::User, key, kSize, SizeText(rect));
}

RestoredPlacement RestorePlacement(const StoredPlacement& stored, QSize ownSize, QSize screen, QSize desktop) {
    RestoredPlacement placed;
    if (stored.size) {
        placed.rect = *stored.size;
        placed.rect.width = std::max(placed.rect.width, kMinimumWindowSide);
        placed.rect.height = std::max(placed.rect.height, kMinimumWindowSide);
    } else {
        // Half of the free space goes on each side: a window of 800 by 600 on a screen of 1920 by
        // 1080 gets left 560 and top 240.
        placed.rect = {(screen.width() - ownSize.width()) / 2, (screen.height() - ownSize.height()) / 2,
                       ownSize.width(), ownSize.height()};
    }
    // A window never opens minimised.
    placed.state =
        stored.state == static_cast<int>(WindowState::Maximised) ? WindowState::Maximised : WindowState::Normal;
    // A maximised window keeps its stored rectangle unmoved.
    if (placed.state != WindowState::Maximised) placed.rect = PullOntoDesktop(placed.rect, desktop);
    return placed;
}

// Only the position changes, never the size. A window 800 wide that reaches past the right edge of
// a desktop 1920 wide gets left 1120.
WindowRect PullOntoDesktop(WindowRect rect, QSize desktop) {
    if (rect.Right() > desktop.width()) {
        rect.left = desktop.width() - rect.width;
    } else if (rect.left < 0) {
        rect.left = 0;
    } else if (rect.top < 0) {
        rect.top = 0;
    } else if (rect.Bottom() > desktop.height()) {
        rect.top = desktop.height() - rect.height;
    }
    return rect;
}

}  // namespace horvik
