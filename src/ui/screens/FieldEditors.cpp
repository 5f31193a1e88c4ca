/*
 * Creates, fills and reads the input widget of a table field. The control kind picks the widget
 * when it is made; afterwards reading and showing go by the widget's actual class, so neither
 * needs the kind again.
 */
#include "ui/screens/FieldEditors.h"

#include "store/FieldText.h"
#include "store/Tdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace horvik::ui {

QWidget* MakeFieldEditor(const Tdb& table, ControlKind kind, int field, QWidget* parent) {
    switch (kind) {
        case ControlKind::Memo:
            return new QPlainTextEdit(parent);
        case ControlKind::Check:
            return new QCheckBox(parent);
        case ControlKind::List: {
            auto* box = new QComboBox(parent);
            // A negative field has no definition to look up, so the list stays empty.
            if (field >= 0) box->addItems(table.Def().Field(field).enumItems);
            return box;
        }
        default: {
            auto* line = new QLineEdit(parent);
            if (field >= 0 && table.Def().Field(field).secret) line->setEchoMode(QLineEdit::Password);
            return line;
        }
    }
}

// A list yields the index of its selected entry, not its text, and memo text is returned unparsed.
// Only the line box, the last case, goes through ParseFieldText, which can throw.
Value FieldEditorValue(const Tdb& table, QWidget* editor, int field) {
    if (auto* check = qobject_cast<QCheckBox*>(editor)) return Value(check->isChecked());
    if (auto* box = qobject_cast<QComboBox*>(editor)) return Value(box->currentIndex());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) return Value(memo->toPlainText());
    const QString text = qobject_cast<QLineEdit*>(editor)->text();
    // A password box holds what was typed; the screen stores it in its own form.
    if (table.Def().Field(field).secret) return Value(text);
    return ParseFieldText(table, field, text);
}

void ShowFieldEditorValue(const Tdb& table, QWidget* editor, int field, const Value& value, bool readOnly,
                          int maxLength) {
    const FieldDef& f = table.Def().Field(field);
    if (auto* check = qobject_cast<QCheckBox*>(editor)) {
        check->setChecked(value.ToBool());
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // The stored number is the position in the list: 2 selects the third entry.
        box->setCurrentIndex(static_cast<int>(value.ToInteger()));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(value.ToString());
        memo->setReadOnly(readOnly);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Links and secret fields skip the field formatting and show the value's own string.
        const bool shownAsIs = field == table.LinkPosition() || f.secret;
        line->setText(shownAsIs ? value.ToString() : FieldPlainText(table, field, value));
        line->setReadOnly(readOnly);
        // A maxLength of 0 is raised to 1, so the box still takes a character. Fields of other
        // kinds keep Qt's default limit.
        if (f.kind == FieldKind::Text) line->setMaxLength(std::max(1, maxLength));
    }
}

}  // namespace horvik::ui
