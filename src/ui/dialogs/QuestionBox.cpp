#include "ui/dialogs/QuestionBox.h"

#include "core/Interaction.h"
#include "ui/dialogs/DialogSupport.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace horvik::ui {

bool AskQuestion(const QString& text, bool defaultYes, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QuestionCaption(), DisplayText(text), QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.button(QMessageBox::Yes)->setObjectName(QStringLiteral("yes"));
    box.button(QMessageBox::No)->setObjectName(QStringLiteral("no"));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.raise();
    box.activateWindow();
    return box.exec() == QMessageBox::Yes;
}

}  // namespace horvik::ui
