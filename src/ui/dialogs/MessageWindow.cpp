/*
 * Shows a message with an optional icon and a caption that a countdown rewrites every second. The
 * timer calls Tick, which advances the countdown, copies its caption to the title bar and closes
 * the window when the countdown says so. A left click toggles the countdown's stopped state, and
 * the copy shortcut puts the message on the clipboard. ShowMessageWindow is the way in: it either
 * blocks until the window ends or leaves it to free itself.
 */
#include "ui/dialogs/MessageWindow.h"

#include "ui/dialogs/DialogSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace horvik::ui {

namespace {

constexpr int kMinimumWidth = 200;
// The window's icon and its three buttons on the title bar, each about as wide as the bar is high.
constexpr int kTitleBarItems = 4;
// Serves both as the label's maximum width and as the limit for KeepLinesWhole, so lines up to
// this width stay whole and longer ones wrap.
constexpr int kTextWidth = 480;
constexpr int kTickMs = 1000;

// A plain message gives a null icon, which the constructor takes as the sign to hide the icon
// label.
QIcon KindIcon(MessageKind kind, const QStyle& style) {
    switch (kind) {
        case MessageKind::Warning:
            return style.standardIcon(QStyle::SP_MessageBoxWarning);
        case MessageKind::Error:
            return style.standardIcon(QStyle::SP_MessageBoxCritical);
        case MessageKind::Information:
            return style.standardIcon(QStyle::SP_MessageBoxInformation);
        case MessageKind::Plain:
            break;
    }
    return {};
}

}  // namespace

MessageWindow::MessageWindow(const MessageRequest& request, QWidget* parent)
    : QDialog(parent), m_countdown(MessageCaption(request.kind), request.seconds),
      m_text(FormatMessageText(request.text, request.seconds)) {
    setObjectName(QStringLiteral("MessageWindow"));
    // A time clock left alone must show its message above everything else.
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    const QIcon kindIcon = KindIcon(request.kind, *style());
    if (!kindIcon.isNull()) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(kindIcon.pixmap(size, size));
    }
    icon->setVisible(!kindIcon.isNull());
    icon->setAlignment(Qt::AlignTop);

    auto* text = new QLabel(DisplayText(m_text), this);
    text->setObjectName(QStringLiteral("text"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMaximumWidth(kTextWidth);
    KeepLinesWhole(*text, kTextWidth);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QWidget::close);

    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    // The window is held at the size its layout asks for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setWindowTitle(m_countdown.Caption());
    // The title bar must hold the longest caption the countdown writes beside the window's icon and
    // buttons, or a short message hides its own countdown.
    const QString longest = MessageCaption(request.kind) +
                            (request.seconds > 0 ? QStringLiteral(" (closing in 20)") : QString());
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    // A strut, because the fixed-size layout would overrule a minimum width of the window itself.
    const QMargins margins = layout->contentsMargins();
    // The strut sets the least width inside the margins, so these are subtracted. For a caption
    // 150 wide, a title bar 30 high and margins of 9, the window needs 150 + 4 * 30 = 270, which
    // beats 200, and the strut is 252.
    layout->addStrut(std::max(kMinimumWidth, fontMetrics().horizontalAdvance(longest) + kTitleBarItems * titleBar) -
                     margins.left() - margins.right());
    connect(&m_timer, &QTimer::timeout, this, &MessageWindow::Tick);
    // The timer runs for every message, even one without seconds; whether to close is left to the
    // countdown.
    m_timer.start(kTickMs);
    adjustSize();
    CenterOnScreen(*this);
}

// Uses the title as it stands at that moment, countdown included, and m_text as it was before
// DisplayText changed its line breaks for the label.
QString MessageWindow::ClipboardText() const { return MessageClipboardText(windowTitle(), m_text, m_ok->text()); }

void MessageWindow::Tick() {
    m_countdown.Tick();
    setWindowTitle(m_countdown.Caption());
    if (m_countdown.ShouldClose()) {
        // Stopped before closing, so that no further tick reaches a window that has already ended.
        m_timer.stop();
        close();
    }
}

// Clicks on the icon or the text count too, because a plain label passes mouse presses on to its
// parent. The OK button keeps its own.
void MessageWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_countdown.ToggleStopped();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void MessageWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(ClipboardText());
        QApplication::beep();
        event->accept();
        return;
    }
    // Other keys must reach QDialog, which handles Escape and Enter.
    QDialog::keyPressEvent(event);
}

// A waiting caller gets control back only after the window has ended, and ExecAndFree deletes it.
// Otherwise the call returns at once, and WA_DeleteOnClose frees the window when it closes. The
// constructor takes what it needs from the request, so the window does not hold on to it.
void ShowMessageWindow(const MessageRequest& request, QWidget* parent) {
    if (request.wait) {
        (void)ExecAndFree(new MessageWindow(request, parent));
        return;
    }
    auto* window = new MessageWindow(request, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace horvik::ui
