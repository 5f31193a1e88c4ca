#pragma once

#include "store/Tdb.h"

namespace horvik {

class DisplayFormats;

// What the log shows for a secret field (FieldDef::secret) that holds a value.
inline constexpr const char* kSecretMask = "********";

// How a field shows its value on screen: links as location-counter, enumerations as their item,
// Boolean "Yes"/"No", Float with its decimals, Money with 2 decimals, dates in the regional forms.
QString FieldDisplayText(const Tdb& table, int field, const Value& value);
// The same for a field of any table, enumerations by the field's own items.
QString FieldDisplayText(const FieldDef& field, const Value& value, const DisplayFormats& formats);
// How an added or changed value is written into the log: as displayed, except that a link or number
// with a registered relation shows the target's info text, other links show as stored and a secret
// shows as kSecretMask (empty when it is empty).
QString FieldLogText(const Tdb& table, int field, const Value& value);
// Whether a value counts as empty for the added-record text.
bool IsEmptyForLog(const FieldDef& field, const Value& value);

// CR LF-terminated lines "name, value" for each non-empty field (audit fields skipped); memo pairs
// only when no field produced a line.
QString AddedRecordText(const Tdb& table, const Record& image, const MemoPairs& memos);
// CR LF-terminated lines "name, old, new" for each changed field; memo differences ("Memo", "Memo")
// only when no field differs. Empty when nothing changed.
QString ChangeText(const Tdb& table, const Record& old, const Record& image, const MemoPairs& memos);

}  // namespace horvik
