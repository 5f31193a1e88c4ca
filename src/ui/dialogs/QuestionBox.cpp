#include "ui/dialogs/QuestionBox.h"

#include "core/Interaction.h"
#include "ui/dialogs/DialogSupport.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>

namespace horvik::ui {

bool AskQuestion(const QString& text, bool defaultYes, QWidget* parent) {
    // Made with new: the parent may go away while the question runs its own event loop.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, QuestionCaption(), DisplayText(text),
                                                QMessageBox::Yes | QMessageBox::No, parent);
    box->setObjectName(QStringLiteral("QuestionBox"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->button(QMessageBox::Yes)->setObjectName(QStringLiteral("yes"));
    box->button(QMessageBox::No)->setObjectName(QStringLiteral("no"));
    box->setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    const int answer = box->exec();
    delete box.data();
    return answer == QMessageBox::Yes;
}

}  // namespace horvik::ui
