#pragma once

#include "store/Tdb.h"

namespace horvik {

// The plain text forms of stored values used by the headless tool and files for scripts: text as
// stored, links as 12 hex digits, Boolean "Yes"/"No", enumerations as their item, whole numbers in
// decimal, Float with its decimals, Money with 2 decimals, "YYYY-MM-DD", "hh:mm:ss",
// "YYYY-MM-DD hh:mm:ss" (empty when 0), memos as text, blobs as their byte count.
QString FieldPlainText(const Tdb& table, int field, const Value& value);

// Reads a value typed in the same forms (a link may also be typed as location-counter). Throws
// HorvikError naming the field and the value when the text does not read as the field's kind.
Value ParseFieldText(const Tdb& table, int field, const QString& text);

}  // namespace horvik
