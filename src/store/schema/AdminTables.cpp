#include "store/schema/AdminTables.h"

#include "store/Tdb.h"

namespace horvik::schema {

void DefineLog(TableDef& def) {
    DefineLogTableFields(def);
    def.DefineIndex(QStringLiteral("Rec"), QStringLiteral("FileID,Key,UpdDate"));
}

void DescribeLog(Tdb& table) {
    table.screenClass = QStringLiteral("TChgLogForm");
    table.recordCaption = QStringLiteral("System Log");
    table.infoExpression =
        QStringLiteral("\"Location: \"+str([Add Loc])+\" \"+dtos([Add Date])+\" \"+ttos([Add Date])");
}

}  // namespace horvik::schema
