#pragma once

#include "core/Interaction.h"

#include <QString>

#include <functional>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QWidget;

namespace horvik::ui {

// The system's texts break lines with "\r" (and sometimes "\r\n"); labels want "\n".
[[nodiscard]] QString DisplayText(const QString& text);

// Places a window in the middle of the screen it is on (or the primary screen).
void CenterOnScreen(QWidget& window);

// Runs a dialog made with new until it ends and frees it. The parent may go away while the dialog runs its
// own event loop; the dialog then goes with it and is not freed twice. Returns whether it was accepted.
bool ExecAndFree(QDialog* dialog);

// OK and Cancel (named "ok" and "cancel"); Cancel rejects the dialog, OK is the caller's to connect.
QDialogButtonBox* AddOkCancel(QDialog& dialog);

// A label that shows its text as it stands, never as markup.
QLabel* PlainLabel(const QString& text, const QString& objectName, QWidget* parent);

// A word-wrapped label would break even a short line in two: it gets the width of its widest line, up to
// the limit, beyond which it wraps.
void KeepLinesWhole(QLabel& label, int limit);

// Runs a dialog action at the event loop's boundary: a failure is shown as an error message and the
// dialog stays as it was. Returns whether the action completed.
bool RunGuarded(Interaction& interaction, const std::function<void()>& action);

}  // namespace horvik::ui
