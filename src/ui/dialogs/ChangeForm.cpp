/*
 * Lists a record's changed fields once, while the form is built, and turns the button pressed into
 * one of four answers. A click stores its answer in the model before accept() ends the dialog, so
 * an accepted result does not by itself mean Yes: the caller reads the answer from the model. The
 * form only refers to the model, which must outlive it.
 */
#include "ui/dialogs/ChangeForm.h"

#include "ui/dialogs/DialogSupport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace horvik::ui {

ChangeForm::ChangeForm(ChangeDialog& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("ChangeForm"));
    setWindowTitle(model.DialogName());
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(ChangeDialog::Text(), this);
    layout->addWidget(text);
    auto* list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("changes"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(ChangeDialog::Columns());
    for (const ChangeDialog::Row& r : model.Rows()) {
        list->addTopLevelItem(
            new QTreeWidgetItem(QStringList{r.field, DisplayText(r.oldValue), DisplayText(r.newValue)}));
    }
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    const QStringList captions = ChangeDialog::Buttons();
    // Captions, answers and object names are matched by index, so all three must keep the same
    // order and length: index 2 is the Cancel answer, named "cancel".
    const FourAnswer answers[] = {FourAnswer::Yes, FourAnswer::No, FourAnswer::Cancel, FourAnswer::All};
    const char* names[] = {"yes", "no", "cancel", "all"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(captions[i], this);
        b->setObjectName(QString::fromLatin1(names[i]));
        const FourAnswer answer = answers[i];
        // The answer is captured by value because the loop variable is gone by the time a button
        // is clicked.
        connect(b, &QPushButton::clicked, this, [this, answer] {
            m_model.SetAnswer(answer);
            accept();
        });
        buttons->addWidget(b);
        if (answer == FourAnswer::Yes) b->setDefault(true);
    }
    layout->addLayout(buttons);
    resize(560, 360);
}

}  // namespace horvik::ui
