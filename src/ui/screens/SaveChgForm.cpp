/*
 * Lays out a SaveChg model as a dialog: its heading, a read-only table with one row per change,
 * and a button for each answer the model offers. A click stores the answer in the model and then
 * accepts the dialog, so the outcome is in the model, while the dialog's result code is Accepted
 * even for No and Cancel. The model is held by reference and must live as long as the buttons can
 * be clicked.
 */
#include "ui/screens/SaveChgForm.h"

#include "ui/dialogs/DialogSupport.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace horvik::ui {

SaveChgForm::SaveChgForm(SaveChg& model, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SaveChg"));
    setWindowTitle(model.DialogName());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlainLabel(model.Heading(), QStringLiteral("Heading"), this));
    auto* list = new QTableWidget(static_cast<int>(model.Rows().size()), 3, this);
    list->setObjectName(QStringLiteral("Changes"));
    list->setHorizontalHeaderLabels(SaveChg::Columns());
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < static_cast<int>(model.Rows().size()); ++row) {
        const SaveChg::Row& r = model.Rows()[static_cast<std::size_t>(row)];
        list->setItem(row, 0, new QTableWidgetItem(r.field));
        list->setItem(row, 1, new QTableWidgetItem(r.oldValue));
        list->setItem(row, 2, new QTableWidgetItem(r.newValue));
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(this);
    const std::pair<QString, SaveChgAnswer> answers[] = {{QStringLiteral("Yes"), SaveChgAnswer::Yes},
                                                         {QStringLiteral("No"), SaveChgAnswer::No},
                                                         {QStringLiteral("All"), SaveChgAnswer::All},
                                                         {QStringLiteral("Cancel"), SaveChgAnswer::Cancel}};
    const QStringList shown = model.Buttons();
    // The array sets the order in which buttons are added and the model's list only filters it: if
    // the model offers No, Yes, the Yes button still comes first.
    for (const auto& [caption, answer] : answers) {
        if (!shown.contains(caption)) continue;
        QPushButton* b = buttons->addButton(caption, QDialogButtonBox::ActionRole);
        b->setObjectName(caption);
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        const SaveChgAnswer a = answer;
        connect(b, &QPushButton::clicked, this, [this, &model, a] {
            model.Answer(a);
            accept();
        });
    }
    layout->addWidget(buttons);
    resize(520, 300);
}

}  // namespace horvik::ui
