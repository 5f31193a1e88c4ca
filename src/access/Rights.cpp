/*
 * Reads and changes the Boolean fields of a profile record as named rights. A lookup accepts a
 * name that merely begins with a field's name, while a change needs the field's own name. Both
 * leave out the fields up to Description.
 */
#include "access/Rights.h"

#include "store/schema/AdminTables.h"

#include <QStringList>

namespace horvik {

int RightField(const TableDef& sp, const QString& name) {
    for (int i = sp.FieldCount() - 1; i > SP::Description; --i) {
        const FieldDef& f = sp.Field(i);
        if (f.kind == FieldKind::Boolean && name.startsWith(f.name, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

RightCheck HasRight(const Record& rights, const QString& name) {
    // An unbound record has no definition to search, so it gives the default answer: allowed, but
    // not existing.
    if (!rights.IsBound()) return {};
    const int field = RightField(rights.Def(), name);
    if (field < 0) return {};
    return {rights.Bool(field), true};
}

bool SetRight(Record& rights, const QString& name, bool value) {
    const int field = rights.Def().FieldIndex(name);
    // The index test also keeps a Boolean field at or before Description from being set as a
    // right.
    if (field <= SP::Description || rights.Def().Field(field).kind != FieldKind::Boolean) return false;
    rights.Set(field, Value(value));
    return true;
}

QStringList GrantedRights(const Record& rights) {
    QStringList out;
    for (int i = SP::Description + 1; i < rights.Size(); ++i) {
        if (rights.Def().Field(i).kind == FieldKind::Boolean && rights.Bool(i)) out << rights.Def().Field(i).name;
    }
    return out;
}

}  // namespace horvik
