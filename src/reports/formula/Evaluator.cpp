/*
 * Reads a formula by recursive descent and either computes its value on the way or, with Build
 * set, records the same steps as a tree of FormulaNode that Evaluate can run later. Expression,
 * Negation, Comparison, Sum, Product and Operand call one another from the loosest binding to the
 * tightest. They share m_pos, m_mark and m_token: every operand ends by calling NextOperator, and
 * the loops above it decide by the token this leaves. Errors leave as a thrown FormulaAbort. Both
 * ways must keep the same order of steps, depth levels and positions, or a formula would report
 * its errors differently when run from its tree.
 */
#include "reports/formula/Evaluator.h"

#include "reports/formula/DateText.h"

namespace horvik {

namespace {

// Restricted to ASCII on purpose of the grammar: a letter with an accent neither starts nor
// continues a name.
bool IsAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool IsDigitOrPoint(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || u == '.';
}

}  // namespace

// Counts one more level of nesting and raises 6140 beyond the limit. The count is taken back
// before raising, because a constructor that throws gets no destructor call to do it.
Evaluator::Level::Level(const Evaluator& e) : m_depth(e.m_env.Depth()) {
    if (++m_depth > FormulaEnvironment::kMaxDepth) {
        --m_depth;
        e.Raise(6140);
    }
}

Evaluator::Evaluator(FormulaEnvironment& env, const QString& text, const FormulaSource& table)
    : m_env(env), m_table(table), m_text(text), m_len(static_cast<int>(text.size())) {}

// Never returns, so the callers go on as if the condition they tested were false. With nothing
// offending given, or an empty text, the message quotes the whole formula.
void Evaluator::Raise(int code, int position, const QString& offending) const {
    const QString quoted = offending.isEmpty() ? m_text : offending;
    throw FormulaAbort{code, position, FormulaErrorText(code) + QStringLiteral(": \"") + quoted + QLatin1Char('"')};
}

// For messages that are already complete: the text is passed on without the standard wording and
// without quoting the formula.
void Evaluator::Fail(const QString& text) const { throw FormulaAbort{6137, m_pos, text}; }

// Starts from the current m_pos and does not set it back, so one evaluator reads its text once.
FValue Evaluator::Run() { return Whole<false>(); }

FormulaNode Evaluator::Parse() { return Whole<true>(); }

// The text is not read again, but error messages still quote m_text, so the evaluator should hold
// the formula the tree was built from.
FValue Evaluator::Run(const FormulaNode& root) { return Evaluate(root); }

namespace {

FormulaNode Step(FormulaNode::Kind kind, int position) {
    FormulaNode n;
    n.kind = kind;
    n.position = position;
    return n;
}

// Sets no kind, so a new FormulaNode has to start out as Kind::Value, the kind for which Evaluate
// returns the stored value.
FormulaNode Constant(FValue v) {
    FormulaNode n;
    n.value = std::move(v);
    return n;
}

}  // namespace

template <bool Build>
Evaluator::Out<Build> Evaluator::Whole() {
    // A formula that is one field reference is resolved without reading it as an expression.
    if (m_len >= 2 && m_text.at(0) == QLatin1Char('[') && m_text.indexOf(QLatin1Char(']')) == m_len - 1) {
        // The first "]" must be the last character, so "[A]+[B]" does not come here. The position
        // is put at the end, where reading the reference would have left it.
        m_pos = m_len;
        const QString reference = m_text.mid(1, m_len - 2).trimmed();
        if constexpr (Build) {
            FormulaNode n = Step(FormulaNode::Kind::Field, m_pos);
            n.reference = reference;
            return n;
        } else {
            return FieldReference(reference);
        }
    }
    Out<Build> v = Expression<Build>();
    if (m_parens > 0) Raise(6133, m_mark);
    return v;
}

// The one place where two operands meet. Building stores them with m_pos as it stands after the
// right operand; Evaluate returns to that position before it computes.
template <bool Build>
Evaluator::Out<Build> Evaluator::Combined(FormulaNode::Kind kind, int op, Out<Build> a, Out<Build> b) {
    if constexpr (Build) {
        FormulaNode n = Step(kind, m_pos);
        n.op = op;
        n.children.push_back(std::move(a));
        n.children.push_back(std::move(b));
        return n;
    } else {
        switch (kind) {
            case FormulaNode::Kind::Logic: return Logic(*this, op, a, b);
            // Needs the namespace, as the member function of the same name would otherwise hide
            // the free one.
            case FormulaNode::Kind::Comparison: return horvik::Comparison(*this, op, a, b);
            default: return Arithmetic(*this, op, a, b);
        }
    }
}

void Evaluator::NextOperator() {
    SkipBlanks();
    // Remembers where the operator starts, so that an error found after it has been read can still
    // point to it.
    m_mark = m_pos;
    const QChar raw = At(m_pos);
    int token = kNone;
    int length = 1;
    switch (raw.toUpper().unicode()) {
        case 17: m_token = kEnd; return;
        // An opening parenthesis where an operator is due ends the formula; the rest is not read.
        case '(': m_token = kEnd; return;
        case '+': token = kPlus; break;
        case '-': token = kMinus; break;
        case '*': token = kTimes; break;
        case '/': token = kDivide; break;
        case '=': token = kEqual; break;
        case '<':
            if (At(m_pos + 1) == QLatin1Char('=')) {
                token = kLessEqual;
                length = 2;
            } else if (At(m_pos + 1) == QLatin1Char('>')) {
                token = kNotEqual;
                length = 2;
            } else {
                token = kLess;
            }
            break;
        case '>':
            if (At(m_pos + 1) == QLatin1Char('=')) {
                token = kGreaterEqual;
                length = 2;
            } else {
                token = kGreater;
            }
            break;
        case 'A':
            if (At(m_pos + 1).toUpper() == QLatin1Char('N') && At(m_pos + 2).toUpper() == QLatin1Char('D')) {
                token = kAnd;
                length = 3;
            }
            break;
        case 'O':
            if (At(m_pos + 1).toUpper() == QLatin1Char('R')) {
                token = kOr;
                length = 2;
            }
            break;
        case ')':
            // A closing parenthesis counts only while a group or an argument list is open, and a
            // comma only inside an argument list. Elsewhere they stay kNone and raise 6131.
            if (m_parens > 0 || m_argLists > 0) token = kClose;
            break;
        case ',':
            if (m_argLists > 0) token = kComma;
            break;
        default: break;
    }
    if (token == kNone) Raise(6131, m_mark, QString(raw));
    m_pos += length;
    m_token = token;
    SkipBlanks();
}

// AND and OR bind equally and are taken from left to right: "a OR b AND c" means "(a OR b) AND c".
// Both sides are evaluated whatever the left one gives, so an error on the right is still raised.
template <bool Build>
Evaluator::Out<Build> Evaluator::Expression() {
    Out<Build> v = Negation<Build>();
    while (m_token == kAnd || m_token == kOr) {
        // Kept in a local, since reading the right operand overwrites m_token.
        const int op = m_token;
        Out<Build> r = Negation<Build>();
        v = Combined<Build>(FormulaNode::Kind::Logic, op, std::move(v), std::move(r));
    }
    return v;
}

// NOT binds looser than a comparison, so "NOT a = b" negates the result of "a = b".
template <bool Build>
Evaluator::Out<Build> Evaluator::Negation() {
    SkipBlanks();
    if (m_pos + 3 <= m_len && m_text.mid(m_pos, 3).compare(QStringLiteral("NOT"), Qt::CaseInsensitive) == 0) {
        m_pos += 3;
        SkipBlanks();
        Out<Build> v = Comparison<Build>();
        if constexpr (Build) {
            FormulaNode n = Step(FormulaNode::Kind::Not, m_pos);
            n.children.push_back(std::move(v));
            return n;
        } else {
            return Negated(*this, v);
        }
    }
    return Comparison<Build>();
}

template <bool Build>
Evaluator::Out<Build> Evaluator::Comparison() {
    Out<Build> v = Sum<Build>();
    // The range test needs the comparison tokens to be numbered without a gap from kEqual to
    // kNotEqual, with no other token between them.
    while (m_token >= kEqual && m_token <= kNotEqual) {
        const int op = m_token;
        Out<Build> r = Sum<Build>();
        v = Combined<Build>(FormulaNode::Kind::Comparison, op, std::move(v), std::move(r));
    }
    return v;
}

// Repeats as long as plus or minus follows, which groups from the left: 10-4-3 gives 3. In 2+3*4
// the right-hand Product goes on over the "*" and returns 12, so the sum is 14.
template <bool Build>
Evaluator::Out<Build> Evaluator::Sum() {
    Out<Build> v = Product<Build>();
    while (m_token == kPlus || m_token == kMinus) {
        const int op = m_token;
        Out<Build> r = Product<Build>();
        v = Combined<Build>(FormulaNode::Kind::Arithmetic, op, std::move(v), std::move(r));
    }
    return v;
}

template <bool Build>
Evaluator::Out<Build> Evaluator::Product() {
    Out<Build> v = Operand<Build>();
    while (m_token == kTimes || m_token == kDivide) {
        const int op = m_token;
        Out<Build> r = Operand<Build>();
        v = Combined<Build>(FormulaNode::Kind::Arithmetic, op, std::move(v), std::move(r));
    }
    return v;
}

template <bool Build>
Evaluator::Out<Build> Evaluator::Operand() {
    SkipBlanks();
    m_mark = m_pos;
    const QChar c = At(m_pos);
    switch (c.unicode()) {
        case '"': {
            const int close = static_cast<int>(m_text.indexOf(QLatin1Char('"'), m_pos + 1));
            if (close < 0) Raise(6141, m_len);
            // The text runs to the next quote mark; there is no way to write one inside it.
            FValue v = FValue::String(m_text.mid(m_pos + 1, close - m_pos - 1));
            m_pos = close + 1;
            NextOperator();
            if constexpr (Build) return Constant(std::move(v));
            else return v;
        }
        case '(': {
            const int open = m_pos;
            Level level(*this);
            ++m_parens;
            ++m_pos;
            Out<Build> v = Expression<Build>();
            if (m_token != kClose) Raise(6133, m_mark);
            // Lowered before the next operator is read, so that the group no longer vouches for
            // another parenthesis: in "(1))" the second one raises 6131.
            --m_parens;
            NextOperator();
            if constexpr (Build) {
                // Kept as a step: a group counts towards the depth limit when evaluated too.
                FormulaNode n = Step(FormulaNode::Kind::Group, open);
                n.children.push_back(std::move(v));
                return n;
            } else {
                return v;
            }
        }
        case '[': {
            const int close = static_cast<int>(m_text.indexOf(QLatin1Char(']'), m_pos + 1));
            if (close < 0) Raise(6150, m_len);
            const QString reference = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
            m_pos = close + 1;
            if constexpr (Build) {
                FormulaNode n = Step(FormulaNode::Kind::Field, m_pos);
                n.reference = reference;
                NextOperator();
                return n;
            } else {
                // Resolved before the next operator is read. An unknown field is thus reported
                // ahead of a bad operator behind it, and m_pos stands just after the bracket.
                FValue v = FieldReference(reference);
                NextOperator();
                return v;
            }
        }
        case '{': {
            const int close = static_cast<int>(m_text.indexOf(QLatin1Char('}'), m_pos + 1));
            if (close < 0) Raise(6141, m_len);
            const auto date = ReadDateText(m_text.mid(m_pos + 1, close - m_pos - 1), m_env.Formats().Locale());
            m_pos = close + 1;
            NextOperator();
            // Text that is no date gives the value -1 instead of an error. In a tree the date is a
            // constant, fixed by the locale in force when it was built.
            FValue v = FValue::Date(date ? date->Days() : -1.0);
            if constexpr (Build) return Constant(std::move(v));
            else return v;
        }
        default: break;
    }
    if (IsAsciiLetter(c)) return Name<Build>();
    return NumberLiteral<Build>();
}

// Operand ends here for whatever it does not recognise, which then raises 6143. A minus sign
// belongs to the number, so "-5" is read but "-[A]" is not.
template <bool Build>
Evaluator::Out<Build> Evaluator::NumberLiteral() {
    const int start = m_pos;
    const bool negative = At(m_pos) == QLatin1Char('-');
    if (negative) ++m_pos;
    const int runStart = m_pos;
    while (IsDigitOrPoint(At(m_pos))) ++m_pos;
    if (m_pos == runStart) Raise(6143, m_pos, m_pos < m_len ? QString(m_text.at(m_pos)) : QString());
    QString run = m_text.mid(runStart, m_pos - runStart);
    // Completes a bare point on either side: ".5" becomes "0.5" and "5." becomes "5.0". A run such
    // as "1.2.3" fails to convert and raises 6130.
    if (run.startsWith(QLatin1Char('.'))) run.prepend(QLatin1Char('0'));
    if (run.endsWith(QLatin1Char('.'))) run.append(QLatin1Char('0'));
    bool ok = false;
    const double d = run.toDouble(&ok);
    if (!ok) Raise(6130, start, m_text.mid(start, m_pos - start));
    NextOperator();
    FValue v = FValue::Number(negative ? -d : d);
    if constexpr (Build) return Constant(std::move(v));
    else return v;
}

template <bool Build>
Evaluator::Out<Build> Evaluator::Name() {
    const int start = m_pos;
    while (IsAsciiLetter(At(m_pos))) ++m_pos;
    const QString name = m_text.mid(start, m_pos - start);
    const FormulaRegistry& registry = m_env.Registry();
    // Functions come first, then globals, then report variables, so an earlier kind hides a later
    // one of the same name.
    if (const TFormula* f = registry.Functions().Find(name)) return Call<Build>(*f, name);
    const TVar* var = registry.Globals().Find(name);
    if (var == nullptr) var = registry.ReportVariables().Find(name);
    if (var == nullptr) Raise(6135, m_pos, name);
    if constexpr (Build) {
        FormulaNode n = Step(FormulaNode::Kind::Variable, m_pos);
        // The node keeps a pointer and reads the variable anew at each evaluation. The registry's
        // entries must therefore outlive the tree; the same goes for the function of a call.
        n.variable = var;
        NextOperator();
        return n;
    } else {
        FValue v = var->Read();
        NextOperator();
        return v;
    }
}

void Evaluator::CheckArgument(const TFormula& function, int index, const FValue& v) const {
    // The entry for an argument stands one place further on: argument 0 is checked against
    // types[1]. Arguments beyond the list, and codes without a case below, pass unchecked.
    const auto position = static_cast<std::size_t>(index) + 1;
    const int code = position < function.types.size() ? function.types[position] : 0;
    switch (code) {
        case kTypeNumber:
            if (!v.IsNumeric()) Raise(6160);
            break;
        case kTypeDateTime:
            // A number will do for a date-time, but a date-time is not accepted where a number is
            // asked for unless IsNumeric says so.
            if (!v.IsNumeric() && v.kind != FKind::DateTime) Raise(6161);
            break;
        case kTypeBoolean:
            if (v.kind != FKind::Boolean) Raise(6162);
            break;
        case kTypeString:
            if (v.kind != FKind::String) Raise(6159);
            break;
        default: break;
    }
}

template <bool Build>
Evaluator::Out<Build> Evaluator::Call(const TFormula& function, const QString& name) {
    // The parenthesis must follow the name directly; a blank between them raises 6132 for a
    // function that needs arguments.
    if (function.minCount > 0 && At(m_pos) != QLatin1Char('(')) Raise(6132, m_pos, name);
    FormulaNode n;
    // Room for five arguments, as in Evaluate, so no registered function may have a maxCount above
    // 5.
    FValue args[5];
    int count = 0;
    if (At(m_pos) == QLatin1Char('(') && function.maxCount > 0) {
        // In a call node op holds the position of the opening parenthesis, where Evaluate must
        // stand when it enters the level.
        n.op = m_pos;
        Level level(*this);
        ++m_pos;
        ++m_argLists;
        for (;;) {
            Out<Build> v = Expression<Build>();
            if constexpr (Build) {
                n.children.push_back(std::move(v));
                // Types are not checked while building, as there are no values yet. The position
                // is kept so that Evaluate can check each argument from the same place.
                n.checkPositions.push_back(m_pos);
            } else {
                CheckArgument(function, count, v);
                args[count] = std::move(v);
            }
            ++count;
            // A comma after the last allowed argument ends the loop too and then raises 6133: with
            // maxCount 2 that is the second comma.
            if (m_token == kComma && count < function.maxCount) continue;
            break;
        }
        if (count < function.minCount) Raise(6134, m_mark);
        if (m_token != kClose) Raise(6133, m_mark);
        --m_argLists;
    }
    if constexpr (Build) {
        n.kind = FormulaNode::Kind::Call;
        n.position = m_pos;
        n.function = &function;
        NextOperator();
        return n;
    } else {
        FValue result = Invoke(function, count, args);
        NextOperator();
        return result;
    }
}

// The arguments are already evaluated and checked here. The outer function is put back afterwards,
// so that a handler which evaluates further calls finds its own again.
FValue Evaluator::Invoke(const TFormula& function, int count, const FValue* args) {
    FValue result;
    const TFormula* outer = m_function;
    m_function = &function;
    function.handler(*this, count, args, result);
    m_function = outer;
    return result;
}

// Takes the recorded steps in the order the reader would, standing where it stood at each.
FValue Evaluator::Evaluate(const FormulaNode& node) {
    switch (node.kind) {
        case FormulaNode::Kind::Value: return node.value;
        case FormulaNode::Kind::Field: m_pos = node.position; return FieldReference(node.reference);
        case FormulaNode::Kind::Variable: return node.variable->Read();
        case FormulaNode::Kind::Group: {
            m_pos = node.position;
            Level level(*this);
            return Evaluate(node.children.front());
        }
        case FormulaNode::Kind::Not: {
            const FValue v = Evaluate(node.children.front());
            m_pos = node.position;
            return Negated(*this, v);
        }
        case FormulaNode::Kind::Call: {
            FValue args[5];
            const auto count = static_cast<int>(node.children.size());
            if (count > 0) {
                m_pos = node.op;
                Level level(*this);
                for (int i = 0; i < count; ++i) {
                    const auto k = static_cast<std::size_t>(i);
                    args[i] = Evaluate(node.children[k]);
                    m_pos = node.checkPositions[k];
                    CheckArgument(*node.function, i, args[i]);
                }
            }
            m_pos = node.position;
            return Invoke(*node.function, count, args);
        }
        case FormulaNode::Kind::Logic:
        case FormulaNode::Kind::Comparison:
        case FormulaNode::Kind::Arithmetic: {
            // Two separate statements fix the order from left to right; as arguments of one call
            // they could be evaluated in either order, and another error might come first.
            const FValue a = Evaluate(node.children[0]);
            const FValue b = Evaluate(node.children[1]);
            m_pos = node.position;
            return Combined<false>(node.kind, node.op, a, b);
        }
    }
    return FValue();
}

// A missing resolver and one that does not know the reference end in the same error, 6136.
FValue Evaluator::FieldReference(const QString& reference) {
    FValue v;
    FieldResolver* resolver = m_env.Resolver();
    if (resolver == nullptr || !resolver->Resolve(*this, reference, m_table, v)) Raise(6136, m_pos, reference);
    return v;
}

}  // namespace horvik
