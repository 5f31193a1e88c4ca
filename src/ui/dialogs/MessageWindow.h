#pragma once

#include "core/Interaction.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

namespace horvik::ui {

// The self-closing message window: the icon and caption of its kind, the text word-wrapped and OK.
// During the last seconds of its lifetime the caption counts down and the window then closes by itself;
// a click on its body stops the count and the next one resumes it. Ctrl+C copies the window as text.
class MessageWindow final : public QDialog {
    Q_OBJECT

public:
    explicit MessageWindow(const MessageRequest& request, QWidget* parent = nullptr);

    // The text as shown: formatted with the lifetime.
    [[nodiscard]] const QString& Text() const { return m_text; }
    [[nodiscard]] const MessageCountdown& Countdown() const { return m_countdown; }
    // The window's content as Ctrl+C puts it on the clipboard: caption, text and the button's caption.
    [[nodiscard]] QString ClipboardText() const;

    // One second of the lifetime; the window closes once it has run out. The window's own timer calls it.
    void Tick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MessageCountdown m_countdown;
    QString m_text;
    QTimer m_timer;
    QPushButton* m_ok = nullptr;
};

// Shows a timed message. A waiting one runs its own event loop until it closes; a non-waiting one is
// shown on its own and frees itself when it closes, and the call returns at once.
void ShowMessageWindow(const MessageRequest& request, QWidget* parent);

}  // namespace horvik::ui
