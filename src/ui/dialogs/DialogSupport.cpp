/*
 * Small helpers the dialogs share for text, placement, lifetime, buttons and errors. They keep no
 * state between calls and work on the widgets passed in. The widgets they create belong to the
 * given parent, so callers must not delete them.
 */
#include "ui/dialogs/DialogSupport.h"

#include "core/HorvikError.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace horvik::ui {

QString DisplayText(const QString& text) {
    QString out = text;
    // The pair goes first: replacing single "\r" first would turn "a\r\nb" into "a\n\nb", an extra
    // blank line.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

void CenterOnScreen(QWidget& window) {
    QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // The frame includes the title bar, and move() places the frame's corner, so both use the same
    // rectangle.
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

bool ExecAndFree(QDialog* dialog) {
    QPointer<QDialog> guard(dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete guard.data();
    return accepted;
}

QDialogButtonBox* AddOkCancel(QDialog& dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

QLabel* PlainLabel(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Measures the text and font at the time of the call, so set them first. With a limit of 560 and
// characters 7 wide, a 300 pixel line gives 307 and a 600 pixel line gives 560.
void KeepLinesWhole(QLabel& label, int limit) {
    int widest = 0;
    for (const QString& line : label.text().split(QLatin1Char('\n'))) {
        widest = std::max(widest, label.fontMetrics().horizontalAdvance(line));
    }
    // A character of slack: the label lays its text out a little wider than the font measures it.
    label.setMinimumWidth(std::min(limit, widest + label.fontMetrics().averageCharWidth()));
}

bool RunGuarded(Interaction& interaction, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const HorvikError& e) {
        interaction.ShowError(e.Text(), e.Code());
    } catch (const std::exception& e) {
        interaction.ShowError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

}  // namespace horvik::ui
