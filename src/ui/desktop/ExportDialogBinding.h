#pragma once

#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace horvik::ui {

// The date range and the path of an export dialog bound to its model (TExpForm, TExpChgForm): a changed
// date renames the path as the model does, a typed path goes to the model, and Select asks for one.
template <class Model>
void BindExportDates(QDialog& dialog, Model& model, QDateEdit* start, QDateEdit* end, QLineEdit* file,
                     QPushButton* select) {
    const auto show = [file, &model] { file->setText(model.FileEdit()); };
    QObject::connect(start, &QDateEdit::dateChanged, &dialog, [&model, show](QDate d) {
        model.SetStartDate(d);
        show();
    });
    QObject::connect(end, &QDateEdit::dateChanged, &dialog, [&model, show](QDate d) {
        model.SetEndDate(d);
        show();
    });
    QObject::connect(file, &QLineEdit::textEdited, &dialog, [&model](const QString& t) { model.SetFileEdit(t); });
    QObject::connect(select, &QPushButton::clicked, &dialog, [&model, show] {
        model.SelBut();
        show();
    });
}

}  // namespace horvik::ui
