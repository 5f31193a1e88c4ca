/*
 * Fills and searches the name tables that formulas are resolved against. Registration turns
 * signature letters into type codes and puts functions, variables and relations into sorted lists
 * that ignore case; lookups then search those same lists. Relation nodes are owned in one place,
 * while the field list and the name list hold plain pointers to them. Reading a variable calls its
 * storage anew and fits the result to the declared type.
 */
#include "reports/formula/Registry.h"

#include <memory>

namespace horvik {

int SignatureCode(QChar letter) {
    switch (letter.toUpper().unicode()) {
        case 'N': return kTypeNumber;
        case 'D':
        case 'T': return kTypeDateTime;
        case 'B': return kTypeBoolean;
        case 'S':
        case 'M': return kTypeString;
        case 'X': return kTypeAny;
        default: return 0;
    }
}

// A stored value that does not fit the declared type becomes zero, false or empty text rather than
// an error. A Number 7.9 read as an Integer is cut to 7, and a value that is neither numeric nor a
// date reads as 0.
FValue TVar::Read() const {
    FValue v = storage ? storage() : FValue();
    switch (type) {
        case kTypeInteger:
            if (v.kind == FKind::Integer) return v;
            return FValue::Integer(v.IsNumeric() || v.kind == FKind::DateTime ? static_cast<std::int64_t>(v.Real()) : 0);
        case kTypeNumber: return FValue::Number(v.IsNumeric() || v.kind == FKind::DateTime ? v.Real() : 0.0);
        case kTypeDateTime: return FValue::Date(v.IsNumeric() || v.kind == FKind::DateTime ? v.Real() : 0.0);
        case kTypeBoolean: return FValue::Boolean(v.kind == FKind::Boolean && v.b);
        case kTypeAny: return FValue::String(QString());
        case kTypeString: return FValue::String(v.kind == FKind::String ? v.s : QString());
        // Codes without a case of their own, such as kTypeVariant, pass the stored value on with
        // the kind it has.
        default: return v;
    }
}

void FormulaRegistry::RegisterFunction(const QString& description, const QString& name, int minCount, int maxCount,
                                       FormulaHandler handler, const QString& letters, int width, int decimals) {
    TFormula f;
    f.minCount = static_cast<std::uint8_t>(std::clamp(minCount, 0, 5));
    f.maxCount = static_cast<std::uint8_t>(std::clamp(maxCount, 0, 5));
    f.handler = handler;
    f.width = static_cast<std::uint8_t>(std::clamp(width, 0, 255));
    f.decimals = static_cast<std::uint8_t>(std::clamp(decimals, 0, 255));
    // The first letter is the result and the rest are the arguments, so "SSNS" gives 256, 256, 5,
    // 256.
    for (QChar c : letters.left(20)) f.types.push_back(SignatureCode(c));
    f.description = description;
    f.letters = letters;
    auto [entry, added] = m_functions.Insert(name, f);
    // Insert received a copy, so f is still whole here. Overwriting in place keeps the entry's
    // address, which parsed formulas point to.
    if (!added) *entry = std::move(f);
}

TVar& FormulaRegistry::RegisterVariable(NameList<TVar>& list, const QString& name, int type,
                                        std::function<FValue()> storage) {
    // The reference points into a vector, so it holds only until the next new name enters the same
    // list.
    return *list.Insert(name, TVar{type, std::move(storage)}).first;
}

void FormulaRegistry::RegisterRelation(const QString& masterTable, MemTable* target, const QString& name,
                                       const QString& masterField, const QString& targetKey,
                                       const QString& targetDisplay,
                                       std::function<QString(const Record&)> displayHandler) {
    auto node = std::make_unique<tRelNode>();
    node->masterTable = masterTable;
    node->name = name.toUpper();
    node->masterField = masterField;
    node->target = target;
    node->targetKey = targetKey;
    node->targetDisplay = targetDisplay;
    node->displayHandler = std::move(displayHandler);
    const tRelNode* raw = node.get();
    // Nodes are added and not removed here, even when a key is registered again, so pointers
    // handed out earlier stay valid. Each node has its own allocation, so growth of the vector
    // does not move it.
    m_nodes.push_back(std::move(node));
    auto [byField, newField] = m_byField.Insert(masterTable + QLatin1Char('.') + masterField, raw);
    if (!newField) *byField = raw;
    auto [byName, newName] = m_byName.Insert(masterTable + QLatin1Char('.') + name, raw);
    if (!newName) *byName = raw;
}

const tRelNode* FormulaRegistry::RelationByField(const QString& table, const QString& field) const {
    const auto* node = m_byField.Find(table + QLatin1Char('.') + field);
    return node != nullptr ? *node : nullptr;
}

const tRelNode* FormulaRegistry::RelationByName(const QString& table, const QString& name) const {
    const auto* node = m_byName.Find(table + QLatin1Char('.') + name);
    return node != nullptr ? *node : nullptr;
}

std::vector<const tRelNode*> FormulaRegistry::RelationsOf(const QString& table) const {
    std::vector<const tRelNode*> out;
    // The dot ends the table name, so "Emp" does not pick up the relations of "EmpGroup".
    const QString prefix = table + QLatin1Char('.');
    for (const auto& [key, node] : m_byName.Entries()) {
        if (key.startsWith(prefix, Qt::CaseInsensitive)) out.push_back(node);
    }
    return out;
}

}  // namespace horvik
