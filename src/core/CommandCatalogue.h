#pragma once

#include <QString>

#include <span>

namespace horvik {

// The menu of the main window that holds a command's entry.
enum class CommandMenu { None, File, View, Actions, ImportExport, Window, Help };

// One command of the main window. The command's name, upper-cased, is the security-profile right that
// enables it. Texts are the program's own; "&" marks the access key of a caption.
struct CommandInfo {
    const char* name;
    const char* caption;
    const char* shortcut;  // key sequence in portable text form ("Ctrl+O"), empty when none
    CommandMenu menu;
    const char* menuCaption = nullptr;  // the menu entry's own text where it differs from the caption
    bool menuHidden = false;            // the entry exists but is not shown
    bool toggle = false;                // carries a checked state
    bool rightOnly = false;             // exists only to carry a right; no action of its own
};

// A command offered in another place with a text and shortcut of that place's own.
struct PlacedCommand {
    const char* command;
    const char* caption;
    const char* shortcut;
};

// An entry of the Edit menu: it acts on the focused input control and is no command of the catalogue.
struct EditMenuItem {
    const char* caption;
    const char* shortcut;
};

// Every command in the order of the command list. The command rights of the security profiles follow
// this order, so a new command goes to the end.
std::span<const CommandInfo> CommandCatalogue();
// A command by name, ignoring case; nullptr when there is none.
const CommandInfo* FindCommand(const QString& name);

// The menu entries in menu order (File, View, Actions, Import/Export Data, Window, Help).
std::span<const char* const> MenuOrder();
std::span<const EditMenuItem> EditMenuItems();

// Lists of command names for the other places; nullptr stands for a separator.
std::span<const char* const> ToolbarCommands();
std::span<const char* const> ClockPanelLeftColumn();
std::span<const char* const> ClockPanelRightColumn();
std::span<const char* const> TrayMenuCommands();
std::span<const char* const> TinyToolbarCommands();
// The tiny toolbar's context menu, with its own captions and shortcuts.
std::span<const PlacedCommand> TinyToolbarMenu();
// Hint of the tiny toolbar's stay-on-top button, which is no command.
inline constexpr const char* kStayOnTopHint = "Stay on top of other windows";

// A clock panel button's caption: the command caption and its shortcut, "Clock In (F5)".
QString ClockPanelCaption(const CommandInfo& command);

}  // namespace horvik
