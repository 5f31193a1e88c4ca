#pragma once

#include "reports/formula/FormulaValue.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace horvik {

class Evaluator;
class MemTable;
class Record;

// Type codes of signature letters and variables.
inline constexpr int kTypeInteger = 3;
inline constexpr int kTypeNumber = 5;
inline constexpr int kTypeDateTime = 7;
inline constexpr int kTypeBoolean = 11;
inline constexpr int kTypeVariant = 12;
inline constexpr int kTypeAny = 13;
inline constexpr int kTypeString = 256;

// A function's routine: the reading state, the number of arguments given (0 to 5), the arguments in
// order and the result slot, which arrives empty. It may raise a formula error through the state.
using FormulaHandler = void (*)(Evaluator& state, int count, const FValue* args, FValue& result);

// A built-in function (the name is its registry key).
struct TFormula {
    std::uint8_t minCount = 0;
    std::uint8_t maxCount = 0;  // at most 5
    FormulaHandler handler = nullptr;
    std::uint8_t width = 0;     // display width and decimals, recorded for the editor
    std::uint8_t decimals = 0;
    std::vector<int> types;     // the result's, then each argument's; 0 is not checked
    QString description;
    QString letters;            // as registered
};

// The type code of one signature letter (any case); 0 for a letter that checks nothing.
[[nodiscard]] int SignatureCode(QChar letter);

// A variable: its type code and the storage it is read from each time it is named.
struct TVar {
    int type = kTypeVariant;
    std::function<FValue()> storage;
    // The current value by the type code.
    [[nodiscard]] FValue Read() const;
};

// A named link from a master table into an in-memory copy, followed by dotted field references.
struct tRelNode {
    QString masterTable;
    QString name;         // upper-cased
    QString masterField;  // holds the link value
    MemTable* target = nullptr;
    QString targetKey = QStringLiteral("Link");
    QString targetDisplay = QStringLiteral("ID");
    std::function<QString(const Record&)> displayHandler;
};

// A sorted name list, compared without regard to case and searched by binary search; one entry a name.
template <typename T>
class NameList {
public:
    [[nodiscard]] const T* Find(const QString& name) const {
        auto it = LowerBound(name);
        if (it == m_entries.end() || it->first.compare(name, Qt::CaseInsensitive) != 0) return nullptr;
        return &it->second;
    }
    [[nodiscard]] T* Find(const QString& name) {
        return const_cast<T*>(static_cast<const NameList&>(*this).Find(name));
    }
    // Adds the entry, or gives the one already there (and false) when the name is taken.
    std::pair<T*, bool> Insert(const QString& name, T value) {
        auto it = LowerBound(name);
        if (it != m_entries.end() && it->first.compare(name, Qt::CaseInsensitive) == 0) return {&it->second, false};
        it = m_entries.insert(it, {name, std::move(value)});
        return {&it->second, true};
    }
    void Clear() { m_entries.clear(); }
    [[nodiscard]] const std::vector<std::pair<QString, T>>& Entries() const { return m_entries; }

private:
    auto LowerBound(const QString& name) const {
        return std::lower_bound(m_entries.begin(), m_entries.end(), name, [](const auto& entry, const QString& n) {
            return entry.first.compare(n, Qt::CaseInsensitive) < 0;
        });
    }
    auto LowerBound(const QString& name) {
        return std::lower_bound(m_entries.begin(), m_entries.end(), name, [](const auto& entry, const QString& n) {
            return entry.first.compare(n, Qt::CaseInsensitive) < 0;
        });
    }
    std::vector<std::pair<QString, T>> m_entries;
};

// The five registries: functions, global variables, report variables, and the relations by master
// field and by name. Relation nodes are shared by their two keys.
class FormulaRegistry {
public:
    // Registering a name again updates its descriptor.
    void RegisterFunction(const QString& description, const QString& name, int minCount, int maxCount,
                          FormulaHandler handler, const QString& letters, int width, int decimals);
    // Registering a name again keeps the first entry, which is returned unchanged.
    TVar& RegisterVariable(NameList<TVar>& list, const QString& name, int type, std::function<FValue()> storage);
    void RegisterRelation(const QString& masterTable, MemTable* target, const QString& name,
                          const QString& masterField, const QString& targetKey = QStringLiteral("Link"),
                          const QString& targetDisplay = QStringLiteral("ID"),
                          std::function<QString(const Record&)> displayHandler = {});

    [[nodiscard]] const NameList<TFormula>& Functions() const { return m_functions; }
    [[nodiscard]] NameList<TVar>& Globals() { return m_globals; }
    [[nodiscard]] NameList<TVar>& ReportVariables() { return m_reportVariables; }
    [[nodiscard]] const NameList<TVar>& Globals() const { return m_globals; }
    [[nodiscard]] const NameList<TVar>& ReportVariables() const { return m_reportVariables; }
    // Relations by "table.field" and by "table.name".
    [[nodiscard]] const tRelNode* RelationByField(const QString& table, const QString& field) const;
    [[nodiscard]] const tRelNode* RelationByName(const QString& table, const QString& name) const;
    [[nodiscard]] std::size_t RelationCount() const { return m_byName.Entries().size(); }
    // The relations of a master table, in the order of their names.
    [[nodiscard]] std::vector<const tRelNode*> RelationsOf(const QString& table) const;
    // Grows with every registration of a relation, a name registered again included.
    [[nodiscard]] std::size_t RelationRegistrations() const { return m_nodes.size(); }

private:
    NameList<TFormula> m_functions;
    NameList<TVar> m_globals;
    NameList<TVar> m_reportVariables;
    std::vector<std::unique_ptr<tRelNode>> m_nodes;
    NameList<const tRelNode*> m_byField;
    NameList<const tRelNode*> m_byName;
};

}  // namespace horvik
