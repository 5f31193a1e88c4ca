#pragma once

#include <QString>

namespace horvik {

class TRView;
class Tdb;

// The object name of a record screen's list; with the screen class it names the stored layout.
inline constexpr const char* kRecordListName = "List";

// Whether a record screen's list shows a field: not the audit block, a memo, a blob or a secret.
[[nodiscard]] bool ShowsInRecordList(const Tdb& table, int field);
// The form a list's layout is stored under: the table's screen class.
[[nodiscard]] QString ListFormName(const Tdb& table);
// The designed list of a record screen in its MainView: one column a shown field, captioned with the
// field's name and filled by the list's build-line event from the stored value (the list's formula
// columns are added beside them). A link shows the linked record's info text, dates and times their
// regional forms.
void DesignRecordList(TRView& view, const Tdb& table);

}  // namespace horvik
