#pragma once

#include "core/Value.h"
#include "store/screens/BaseScr.h"

class QWidget;

namespace horvik {
class Tdb;
}

namespace horvik::ui {

// The input widget of one field by its control kind (a label kind gets a line box here).
[[nodiscard]] QWidget* MakeFieldEditor(const Tdb& table, ControlKind kind, int field, QWidget* parent);
// What the widget holds as the field's value; throws when the text does not read as one.
[[nodiscard]] Value FieldEditorValue(const Tdb& table, QWidget* editor, int field);
// Shows the value; maxLength (text fields) at least 1.
void ShowFieldEditorValue(const Tdb& table, QWidget* editor, int field, const Value& value, bool readOnly,
                          int maxLength);

}  // namespace horvik::ui
