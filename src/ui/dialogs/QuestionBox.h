#pragma once

#include "core/Interaction.h"

#include <QString>

class QWidget;

namespace horvik::ui {

// The Yes/No question titled "Confirm" with a question-mark icon, on top of other windows; Enter
// answers with the default the caller names. Runs its own event loop; true for Yes.
[[nodiscard]] bool AskQuestion(const QString& text, bool defaultYes, QWidget* parent);
// The same with Yes, No, Cancel and Yes to All; Escape cancels.
[[nodiscard]] FourAnswer AskFourQuestion(const QString& text, FourAnswer defaultAnswer, QWidget* parent);

}  // namespace horvik::ui
