#pragma once

#include "reports/formula/FormulaValue.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace horvik {

struct TFormula;
struct TVar;

// One step of a formula read once. position is where the reader stood when it took the step, so an
// error raised while evaluating it names the same place as a reading from the text would.
struct FormulaNode {
    enum class Kind : std::uint8_t { Value, Field, Variable, Call, Group, Not, Logic, Comparison, Arithmetic };
    Kind kind = Kind::Value;
    int op = 0;  // the operator; for a group or a call, where its parenthesis opens
    int position = 0;
    FValue value;
    QString reference;
    const TVar* variable = nullptr;
    const TFormula* function = nullptr;
    std::vector<FormulaNode> children;
    // For a call: where each argument's type was checked.
    std::vector<int> checkPositions;
};

// A formula read from its text once, evaluated per record by the same evaluator. It points into the
// registries: valid while they gain no names (a report parses after its script is read).
struct ParsedFormula {
    QString text;
    FormulaNode root;
};

}  // namespace horvik
