/*
 * Builds a message box for a question, runs it modally and turns the pressed button into the
 * caller's answer. Both functions work alike: create the box, name its buttons, set what Enter and
 * Escape do, run it, delete it and only then map the result, which is a plain number by that time.
 */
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
    // Plain text is forced because the box would otherwise guess the format and could render a
    // text containing tags as markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->button(QMessageBox::Yes)->setObjectName(QStringLiteral("yes"));
    box->button(QMessageBox::No)->setObjectName(QStringLiteral("no"));
    box->setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Escape and the title bar's close button count as No, whatever the default is.
    box->setEscapeButton(QMessageBox::No);
    const int answer = box->exec();
    // If the parent destroyed the box during exec, the QPointer is null and the delete does
    // nothing.
    delete box.data();
    return answer == QMessageBox::Yes;
}

FourAnswer AskFourQuestion(const QString& text, FourAnswer defaultAnswer, QWidget* parent) {
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, QuestionCaption(), DisplayText(text),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll, parent);
    box->setObjectName(QStringLiteral("QuestionBox"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->button(QMessageBox::Yes)->setObjectName(QStringLiteral("yes"));
    box->button(QMessageBox::No)->setObjectName(QStringLiteral("no"));
    box->button(QMessageBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    box->button(QMessageBox::YesToAll)->setObjectName(QStringLiteral("all"));
    // Maps the caller's default to its button; the switch after exec is the way back, so a new
    // answer needs a case in both.
    const auto buttonOf = [](FourAnswer a) {
        switch (a) {
            case FourAnswer::Yes:
                return QMessageBox::Yes;
            case FourAnswer::No:
                return QMessageBox::No;
            case FourAnswer::Cancel:
                return QMessageBox::Cancel;
            case FourAnswer::All:
                return QMessageBox::YesToAll;
        }
        // Reached only by a value outside the four enumerators.
        return QMessageBox::No;
    };
    box->setDefaultButton(buttonOf(defaultAnswer));
    box->setEscapeButton(QMessageBox::Cancel);
    const int answer = box->exec();
    delete box.data();
    switch (answer) {
        case QMessageBox::Yes:
            return FourAnswer::Yes;
        case QMessageBox::No:
            return FourAnswer::No;
        case QMessageBox::YesToAll:
            return FourAnswer::All;
        // Takes the Cancel button, which Escape also presses, and the 0 that exec returns when the
        // box is destroyed while running.
        default:
            return FourAnswer::Cancel;
    }
}

}  // namespace horvik::ui
