#include "reports/listview/RecordList.h"

#include "reports/formula/Registry.h"
#include "reports/listview/TRView.h"
#include "store/Tdb.h"

#include <algorithm>

namespace horvik {

bool ShowsInRecordList(const Tdb& table, int field) {
    const int audit = table.AuditStart();
    const FieldDef& f = table.Def().Field(field);
    return !((audit >= 0 && field >= audit && field < audit + 8) || f.IsLargeValue() || f.secret);
}

QString ListFormName(const Tdb& table) {
    return table.screenClass.isEmpty() ? QStringLiteral("T%1Scr").arg(table.TableName()) : table.screenClass;
}

void DesignRecordList(TRView& view, const Tdb& table, const FormulaRegistry& registry) {
    for (int i = 0; i < table.Def().FieldCount(); ++i) {
        if (!ShowsInRecordList(table, i)) continue;
        const FieldDef& f = table.Def().Field(i);
        const tRelNode* relation = registry.RelationByField(table.TableName(), f.name);
        const QString formula = relation != nullptr && relation->target != nullptr
                                    ? QStringLiteral("[%1.Info]").arg(relation->name)
                                    : QStringLiteral("[%1]").arg(f.name);
        const int chars = f.IsText() ? std::clamp(f.size, 6, 30) : 10;
        view.AddColumn(0, f.name, formula, true, chars);
    }
}

}  // namespace horvik
