#pragma once

#include "store/Record.h"

#include <QString>

#include <functional>
#include <vector>

namespace horvik {

class FormulaRegistry;
class MemTable;
struct tRelNode;

// A drop-down choice of a linked record (tLookup) bound to a link field through the relation registered
// for it; beside it a label shows the chosen record's info text. The choices are read from the target's
// in-memory copy without moving it.
class TLookup {
public:
    static constexpr int kDropDownRows = 12;
    static constexpr int kDropDownWidth = 400;  // pixels, sizeable
    static constexpr int kLabelGap = 5;         // pixels right of the lookup
    static constexpr const char* kBlank = "<blank>";

    explicit TLookup(const FormulaRegistry& registry) : m_registry(registry) {}

    // Binds to TABLE.FIELD by the relation registered for that master field; false when there is none.
    bool Bind(const QString& tableName, const QString& fieldName);
    [[nodiscard]] bool IsBound() const { return m_relation != nullptr; }
    // The choice columns: "ID" and "Name", or "Description" where the target has no "Name".
    [[nodiscard]] const std::vector<QString>& ChoiceColumns() const { return m_columns; }
    // The target's records that pass the record filter and whose ID or second column begins with the
    // text (no case distinction; an empty text matches all), in the copy's order.
    [[nodiscard]] std::vector<const Record*> Choices(const QString& search = {}) const;
    [[nodiscard]] QString ChoiceText(const Record& record, int column) const;
    // The value a choice gives: its target key field.
    [[nodiscard]] QString ValueOf(const Record& record) const;

    [[nodiscard]] const QString& Value() const { return m_value; }
    // Sets the value; on a change the label follows and onChange runs.
    void SetValue(const QString& value);
    // The chosen record's info text, or "<blank>" when unbound, empty or not found.
    [[nodiscard]] QString LabelText() const;

    // The record filter; unset, the relation's display handler decides (a record it shows no text for
    // is not offered).
    std::function<bool(const Record&)> recordFilter;
    std::function<void()> onChange;

private:
    [[nodiscard]] bool Offered(const Record& record) const;
    [[nodiscard]] const Record* Chosen() const;

    const FormulaRegistry& m_registry;
    const tRelNode* m_relation = nullptr;
    std::vector<QString> m_columns;
    QString m_value;
};

}  // namespace horvik
