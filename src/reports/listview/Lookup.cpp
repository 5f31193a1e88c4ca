/*
 * Offers the records a link field may point to and keeps the chosen one as key text. Bind must
 * succeed before ChoiceText or ValueOf is called, since they rely on its columns and relation.
 * SetValue stores only the text; LabelText looks the record up anew on each call.
 */
#include "reports/listview/Lookup.h"

#include "reports/formula/Registry.h"
#include "store/MemTable.h"

namespace horvik {

bool TLookup::Bind(const QString& tableName, const QString& fieldName) {
    m_relation = m_registry.RelationByField(tableName, fieldName);
    m_columns.clear();
    if (m_relation == nullptr || m_relation->target == nullptr) {
        // A relation without a target counts as no relation, so IsBound agrees with the result
        // returned here. A value set earlier is kept.
        m_relation = nullptr;
        return false;
    }
    const TableDef& def = m_relation->target->Def();
    m_columns.emplace_back(QStringLiteral("ID"));
    m_columns.emplace_back(def.FieldIndex(QStringLiteral("Name")) >= 0 ? QStringLiteral("Name")
                                                                       : QStringLiteral("Description"));
    return true;
}

bool TLookup::Offered(const Record& record) const {
    if (recordFilter) return recordFilter(record);
    if (m_relation->displayHandler) return !m_relation->displayHandler(record).isEmpty();
    return true;
}

QString TLookup::ChoiceText(const Record& record, int column) const {
    const int field = record.Def().FieldIndex(m_columns[static_cast<std::size_t>(column)]);
    return field >= 0 ? record.Get(field).ToString() : QString();
}

QString TLookup::ValueOf(const Record& record) const {
    const int field = record.Def().FieldIndex(m_relation->targetKey);
    return field >= 0 ? record.Get(field).ToString() : QString();
}

std::vector<const Record*> TLookup::Choices(const QString& search) const {
    std::vector<const Record*> out;
    if (m_relation == nullptr) return out;
    m_relation->target->ForEach(QString(), [&](const Record& r) {
        if (!Offered(r)) return true;
        if (search.isEmpty() || ChoiceText(r, 0).startsWith(search, Qt::CaseInsensitive) ||
            ChoiceText(r, 1).startsWith(search, Qt::CaseInsensitive)) {
            out.push_back(&r);
        }
        return true;
    });
    return out;
}

void TLookup::SetValue(const QString& value) {
    // An equal value stops here, so onChange runs only on a real change and finds the new value
    // already stored.
    if (value == m_value) return;
    m_value = value;
    if (onChange) onChange();
}

const Record* TLookup::Chosen() const {
    if (m_relation == nullptr || m_value.isEmpty()) return nullptr;
    const MemTable& target = *m_relation->target;
    const int field = target.Def().FieldIndex(m_relation->targetKey);
    if (field < 0) return nullptr;
    // The target's own key can be looked up directly, with the text turned into a number where the
    // key field holds whole numbers.
    if (field == target.KeyPosition()) {
        const FieldDef& f = target.Def().Field(field);
        return target.FindByKey(f.IsWholeNumber() ? horvik::Value(m_value.toInt()) : horvik::Value(m_value));
    }
    const Record* found = nullptr;
    // Another field needs a scan: the text must match exactly, case included, and the first match
    // ends it.
    target.ForEach(QString(), [&](const Record& r) {
        if (r.Get(field).ToString() != m_value) return true;
        found = &r;
        return false;
    });
    return found;
}

QString TLookup::LabelText() const {
    const Record* r = Chosen();
    if (r == nullptr) return QString::fromLatin1(kBlank);
    const Tdb* table = m_relation->target->Source();
    // Without a source table the label falls back to the record's ID text.
    return table != nullptr ? table->InfoText(*r) : ChoiceText(*r, 0);
}

}  // namespace horvik
