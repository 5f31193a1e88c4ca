/*
 * Turns one entry of a table's field list into the matching call on its TableDef. The macros of
 * the header call it once per entry, so the order of the list becomes the order of the
 * definitions.
 */
#include "store/schema/FieldList.h"

namespace horvik::schema {

void ApplyFieldSpec(TableDef& def, const char* name, const FieldSpec& spec) {
    const QString n = QString::fromUtf8(name);
    switch (spec.op) {
        case SpecOp::LinkKey: def.DefineLinkKey(); break;
        case SpecOp::Link: def.DefineLink(n, false); break;
        case SpecOp::RequiredLink: def.DefineLink(n, true); break;
        case SpecOp::Text:
            // The flag has to be set on the field itself, so a secret text is built by hand. A
            // size outside 1 to kMaxTextSize goes to DefineText like plain text.
            if (spec.secret && spec.size >= 1 && spec.size <= TableDef::kMaxTextSize) {
                FieldDef f;
                f.name = n;
                f.kind = FieldKind::Text;
                f.size = spec.size;
                f.secret = true;
                def.AddField(std::move(f));
            } else {
                def.DefineText(n, spec.size);
            }
            break;
        // The size in the spec is not passed on here.
        case SpecOp::RequiredText: def.DefineRequiredText(n, true); break;
        case SpecOp::Word: def.DefineWord(n); break;
        case SpecOp::Integer: def.DefineInteger(n); break;
        case SpecOp::Boolean: def.DefineBoolean(n); break;
        case SpecOp::Float: def.DefineFloat(n, spec.size, spec.decimals); break;
        case SpecOp::Money: def.DefineMoney(n); break;
        case SpecOp::DateTime: def.DefineDateTime(n); break;
        case SpecOp::Date: def.DefineDate(n); break;
        case SpecOp::Time: def.DefineTime(n); break;
        case SpecOp::Memo: def.DefineMemo(n); break;
        case SpecOp::Blob: def.DefineBlob(n); break;
        case SpecOp::Enum: def.DefineEnum(n, QString::fromUtf8(spec.list)); break;
        // Last entry of the audit block, so UpdDate is already defined when the index names it.
        case SpecOp::AuditLast:
            def.DefineText(n, spec.size);
            def.DefineIndex(QStringLiteral("Updated"), QStringLiteral("UpdDate"));
            break;
    }
}

}  // namespace horvik::schema
