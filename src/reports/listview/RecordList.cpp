/*
 * Designs the list of a table's records and turns their stored values into cells. DesignRecordList
 * picks the fields, adds their columns to view 0 and installs a build-line hook. The view runs
 * that hook for each row it makes, and FieldCell converts the values through the column and field
 * pairs fixed at design time.
 */
#include "reports/listview/RecordList.h"

#include "core/Link.h"
#include "reports/listview/TRView.h"
#include "store/Database.h"
#include "store/Hooks.h"
#include "store/Tdb.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace horvik {

bool ShowsInRecordList(const Tdb& table, int field) {
    const int audit = table.AuditStart();
    const FieldDef& f = table.Def().Field(field);
    // A negative audit start means there is no block to hide. With a start of 20, fields 20 to 27
    // are left out and 28 is judged by its own definition again.
    return !((audit >= 0 && field >= audit && field < audit + 8) || f.IsLargeValue() || f.secret);
}

QString ListFormName(const Tdb& table) {
    return table.screenClass.isEmpty() ? QStringLiteral("T%1Scr").arg(table.TableName()) : table.screenClass;
}

namespace {

// The letter is passed to AddColumn in place of a formula. Kinds not named here, enumerations
// among them, become text, matching the strings FieldCell makes for them.
const char* KindLetter(FieldKind kind) {
    switch (kind) {
        case FieldKind::Boolean:
            return "B";
        case FieldKind::DateTime:
        case FieldKind::Date:
        case FieldKind::Time:
            return "D";
        case FieldKind::Float:
        case FieldKind::Money:
            return "F";
        case FieldKind::Word:
        case FieldKind::Integer:
            return "I";
        default:
            return "S";
    }
}

// A field's cell: its stored value by kind; a link the info text of the record it points at (empty for
// none), the record's own link in display form, an enumeration its item's name.
FValue FieldCell(const Tdb& table, int field, const Value& v) {
    const FieldDef& f = table.Def().Field(field);
    if (v.IsEmpty() || v.IsNull())
        return f.IsText() || f.kind == FieldKind::Enum ? FValue::String(QString()) : FValue();
    switch (f.kind) {
        case FieldKind::Boolean:
            return FValue::Boolean(v.ToBool());
        case FieldKind::DateTime:
        case FieldKind::Date:
        case FieldKind::Time:
            return FValue::Date(v.ToDateTime().Days());
        case FieldKind::Float:
        case FieldKind::Money:
            return FValue::Number(v.ToNumber());
        case FieldKind::Word:
        case FieldKind::Integer:
            return FValue::Integer(v.ToInteger(), 64);
        case FieldKind::Enum:
            return FValue::String(table.Db().Enums().Display(f.name, v.ToInteger()));
        default:
            break;
    }
    const QString text = v.ToString();
    if (!f.IsLinkField() || text.isEmpty()) return FValue::String(text);
    // The record's own key skips the lookup. It, and a link for which no info text comes back,
    // falls through to the link's display form.
    if (field != table.KeyPosition()) {
        if (RelationResolver* relations = table.Db().Relations()) {
            if (std::optional<QString> info = relations->RelatedInfoText(table, field, v)) return FValue::String(*info);
        }
    }
    return FValue::String(Link::Display(text));
}

}  // namespace

void DesignRecordList(TRView& view, const Tdb& table) {
    // Shared with the hook, so the pairs outlive this call. Column and field numbers differ
    // because column 0 is the key and hidden fields are skipped.
    auto fields = std::make_shared<std::vector<std::pair<int, int>>>();  // column, field
    for (int i = 0; i < table.Def().FieldCount(); ++i) {
        if (!ShowsInRecordList(table, i)) continue;
        const FieldDef& f = table.Def().Field(i);
        // A text of size 3 gets 6 characters, one of size 80 gets 30.
        const int chars = f.IsText() ? std::clamp(f.size, 6, 30) : 10;
        const QString format = f.kind == FieldKind::Time   ? QStringLiteral("hh:nn:ss")
                               : f.kind == FieldKind::Date ? QStringLiteral("ddddd")
                                                           : QString();
        fields->emplace_back(view.AddColumn(0, f.name, QString::fromLatin1(KindLetter(f.kind)), true, chars, format),
                             i);
    }
    // The hook keeps a bare pointer, so the table must outlive the hook's use.
    const Tdb* source = &table;
    view.onBuildLine = [source, fields](const Record& r, RVRow& row) {
        for (const auto& [column, field] : *fields) {
            row.cells[static_cast<std::size_t>(column)] = FieldCell(*source, field, r.Get(field));
        }
    };
}

}  // namespace horvik
