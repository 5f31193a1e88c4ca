#pragma once

#include "reports/formula/FormulaEnvironment.h"
#include "reports/formula/ParsedFormula.h"

#include <QString>

#include <type_traits>

namespace horvik {

// A formula error on its way out of the reader: caught by FormulaEnvironment::Evaluate only.
struct FormulaAbort {
    int code;
    int position;
    QString message;
};

// The reading state of one evaluation: a recursive-descent reader over the text, discarded afterwards.
// The same reader either evaluates as it reads or records the steps it would take (Parse), which Run
// then takes for each record. The last-field register belongs to it, so a nested evaluation leaves the
// outer one's alone.
class Evaluator {
public:
    enum Token : int {
        kNone = 0,
        kPlus = 1,
        kMinus = 2,
        kTimes = 3,
        kDivide = 4,
        kOpen = 5,
        kClose = 6,
        kEqual = 7,
        kLess = 8,
        kGreater = 9,
        kLessEqual = 10,
        kGreaterEqual = 11,
        kNotEqual = 12,
        kAnd = 13,
        kOr = 14,
        kNot = 15,
        kXor = 16,
        kEnd = 17,
        kComma = 18,
    };

    Evaluator(FormulaEnvironment& env, const QString& text, const FormulaSource& table);

    [[nodiscard]] FValue Run();
    // The steps of the whole text; raises where reading it would (a name unknown now included).
    [[nodiscard]] FormulaNode Parse();
    // Evaluates steps parsed from this reader's text.
    [[nodiscard]] FValue Run(const FormulaNode& root);

    // Stops the evaluation: the code's text, ": " and the offending text quoted (the formula when none).
    [[noreturn]] void Raise(int code, int position, const QString& offending = QString()) const;
    // Raised by handlers at the reading position.
    [[noreturn]] void Raise(int code, const QString& offending = QString()) const { Raise(code, m_pos, offending); }
    // 6137 with the failure's own text.
    [[noreturn]] void Fail(const QString& text) const;

    [[nodiscard]] FormulaEnvironment& Env() const { return m_env; }
    [[nodiscard]] const FormulaSource& Table() const { return m_table; }
    [[nodiscard]] LastField& Last() { return m_last; }
    [[nodiscard]] const QString& Text() const { return m_text; }
    [[nodiscard]] const TFormula* Function() const { return m_function; }

    // Counts one level of groups, calls and nested evaluations; 6140 beyond the limit.
    class Level {
    public:
        explicit Level(const Evaluator& e);
        ~Level() { --m_depth; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

    private:
        int& m_depth;
    };

private:
    [[nodiscard]] QChar At(int i) const { return i < m_len ? m_text.at(i) : QChar(17); }
    void SkipBlanks() {
        while (m_pos < m_len && m_text.at(m_pos) == QLatin1Char(' ')) ++m_pos;
    }
    // Evaluating (false) or recording the steps (true).
    template <bool Build>
    using Out = std::conditional_t<Build, FormulaNode, FValue>;
    void NextOperator();
    template <bool Build>
    Out<Build> Whole();
    template <bool Build>
    Out<Build> Expression();
    template <bool Build>
    Out<Build> Negation();
    template <bool Build>
    Out<Build> Comparison();
    template <bool Build>
    Out<Build> Sum();
    template <bool Build>
    Out<Build> Product();
    template <bool Build>
    Out<Build> Operand();
    template <bool Build>
    Out<Build> NumberLiteral();
    template <bool Build>
    Out<Build> Name();
    template <bool Build>
    Out<Build> Call(const TFormula& function, const QString& name);
    template <bool Build>
    Out<Build> Combined(FormulaNode::Kind kind, int op, Out<Build> a, Out<Build> b);
    FValue Evaluate(const FormulaNode& node);
    FValue Invoke(const TFormula& function, int count, const FValue* args);
    FValue FieldReference(const QString& reference);
    void CheckArgument(const TFormula& function, int index, const FValue& value) const;

    FormulaEnvironment& m_env;
    const FormulaSource& m_table;
    const QString& m_text;
    int m_len;
    int m_pos = 0;
    int m_mark = 0;
    int m_token = kNone;
    int m_parens = 0;
    int m_argLists = 0;
    const TFormula* m_function = nullptr;
    LastField m_last;
};

// The operator semantics, shared by the reader and the functions.
[[nodiscard]] FValue Arithmetic(const Evaluator& e, int op, const FValue& a, const FValue& b);
[[nodiscard]] FValue Comparison(const Evaluator& e, int op, const FValue& a, const FValue& b);
[[nodiscard]] FValue Logic(const Evaluator& e, int op, const FValue& a, const FValue& b);
[[nodiscard]] FValue Negated(const Evaluator& e, const FValue& a);
// A String read as a number (point or the system's decimal separator), or 6137.
[[nodiscard]] double NumberOf(const Evaluator& e, const FValue& v);
// A String read as a date (as a date literal), or 6137.
[[nodiscard]] double DateOf(const Evaluator& e, const FValue& v);

}  // namespace horvik
