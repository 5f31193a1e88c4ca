/*
 * Runs formulas, hands back each outcome as a FormulaResult, and builds the FormulaSource that
 * tells an evaluation which table, fields and record it reads. Both Evaluate overloads give
 * Guarded a lambda that builds an Evaluator, and Guarded turns whatever that throws into a code
 * and a message. Parse bypasses Guarded and reports a failure only as a null pointer. Guarded,
 * EvaluateNested and the reader share m_depth, where zero marks the next evaluation as outermost,
 * so each path has to leave the count as it found it.
 */
#include "reports/formula/FormulaEnvironment.h"

#include "core/HorvikError.h"
#include "reports/formula/Evaluator.h"
#include "store/MemTable.h"
#include "store/Tdb.h"

#include <QDateTime>

#include <exception>

namespace horvik {

FormulaSource FormulaSource::Of(const Tdb& table) {
    // Only the name is held by value; the other members are bare pointers, so the table must
    // outlive the source.
    return {table.TableName(), &table.Def(), table.Current() ? &*table.Current() : nullptr, &table, nullptr};
}

FormulaSource FormulaSource::Of(const Tdb& table, const Record& record) {
    return {table.TableName(), &table.Def(), &record, &table, nullptr};
}

FormulaSource FormulaSource::Of(const MemTable& copy) {
    // A copy without a source table gives a null tdb beside a set mem.
    return {CopiedTableName(copy), &copy.Def(), copy.Current(), copy.Source(), &copy};
}

QString CopiedTableName(const MemTable& copy) {
    if (copy.Source() != nullptr) return copy.Source()->TableName();
    const QString& name = copy.Name();
    // "TimesMem" becomes "Times", but a table called just "Mem" keeps its name, since cutting it
    // would leave nothing.
    if (name.size() > 3 && name.endsWith(QStringLiteral("Mem"), Qt::CaseInsensitive)) return name.chopped(3);
    return name;
}

FormulaSource FormulaSource::Of(const MemTable& copy, const Record& record) {
    return {CopiedTableName(copy), &copy.Def(), &record, copy.Source(), &copy};
}

QString FormulaErrorText(int code) {
    // 6142 has an empty text just as 0 has, so success must be judged by the code and not by the
    // text.
    switch (code) {
        case 0: return QString();
        case 6130: return QStringLiteral("Invalid Number");
        case 6131: return QStringLiteral("operator expected");
        case 6132: return QStringLiteral("open parenthasies expected");
        case 6133: return QStringLiteral("close parenthasies expected");
        case 6134: return QStringLiteral("comma expected for end of paramater");
        case 6135: return QStringLiteral("formula is undefined");
        case 6136: return QStringLiteral("identifier is unknown");
        case 6137: return QStringLiteral("types do not match");
        case 6138: return QStringLiteral("operand does not match types");
        case 6139: return QStringLiteral("attempt to divide by zero");
        case 6140: return QStringLiteral("too many recursive formula calls");
        case 6141: return QStringLiteral("unexpected end of expression");
        case 6142: return QString();
        case 6143: return QStringLiteral("symbol not recognized");
        case 6144: return QStringLiteral("type mismatch begween results and native value");
        case 6145: return QStringLiteral("not a valid date");
        case 6146: return QStringLiteral("not a valid time");
        case 6147: return QStringLiteral("evaluator not initialized");
        case 6148: return QStringLiteral("formula is already defined");
        case 6149: return QStringLiteral("Invalid name");
        case 6150: return QStringLiteral("close field expected \"]\"");
        case 6151: return QStringLiteral("Report not found");
        case 6152: return QStringLiteral("User Abort");
        case 6153: return QStringLiteral("Printer not found");
        case 6154: return QStringLiteral("No report database selected");
        case 6155: return QStringLiteral("No records selected");
        case 6156: return QStringLiteral("Invalid Key Range");
        case 6158: return QStringLiteral("Invalid String");
        case 6159: return QStringLiteral("String value expected");
        case 6160: return QStringLiteral("Number value expected");
        case 6161: return QStringLiteral("Date/Time value expected");
        case 6162: return QStringLiteral("Boolean value expected");
        case 6163: return QStringLiteral("Unknown script command");
        default: return QStringLiteral("Unknown Error");
    }
}

FormulaEnvironment::FormulaEnvironment() = default;

DateTime FormulaEnvironment::Now() const {
    return now ? now() : DateTime::FromLocal(QDateTime::currentDateTime());
}

FormulaResult FormulaEnvironment::Evaluate(const QString& text, const FormulaSource& table) {
    // Building the Evaluator inside the lambda puts its constructor under Guarded's handlers too.
    return Guarded(text, [&] { return Evaluator(*this, text, table).Run(); });
}

FormulaResult FormulaEnvironment::Evaluate(const ParsedFormula& formula, const FormulaSource& table) {
    return Guarded(formula.text, [&] { return Evaluator(*this, formula.text, table).Run(formula.root); });
}

std::shared_ptr<const ParsedFormula> FormulaEnvironment::Parse(const QString& text) {
    // A failed parse puts this count back; if it stayed raised, the next Evaluate would not pass
    // for outermost and would leave the last-error store untouched.
    const int depth = m_depth;
    try {
        auto parsed = std::make_shared<ParsedFormula>();
        parsed->text = text;
        // The Evaluator keeps a reference to this temporary source, which lives until the full
        // expression ends. An Evaluator stored in a variable and used on a later line would refer
        // to a dead object.
        parsed->root = Evaluator(*this, text, FormulaSource{}).Parse();
        return parsed;
    } catch (...) {
        // The text reports its fault again when evaluated: it is read from the text each time.
        m_depth = depth;
        return nullptr;
    }
}

FormulaResult FormulaEnvironment::Guarded(const QString& text, const std::function<FValue()>& evaluate) {
    FormulaResult r;
    const bool outermost = m_depth == 0;
    // EvaluateNested called with no evaluation around it can leave the flag set, so an outermost
    // run clears it first.
    if (outermost) m_depthExceeded = false;
    // A nested evaluation (an info text reached from a formula) counts towards the depth limit.
    ++m_depth;
    try {
        // A count of 256 still runs; 257 is refused before an Evaluator is built. Throwing inside
        // the try sends the refusal through the same handler as the reader's own aborts.
        if (m_depth > kMaxDepth) {
            throw FormulaAbort{6140, 0, FormulaErrorText(6140) + QStringLiteral(": \"") + text + QLatin1Char('"')};
        }
        r.value = evaluate();
    } catch (const FormulaAbort& abort) {
        r.code = abort.code;
        r.position = abort.position;
        r.message = abort.message;
    } catch (const HorvikError& error) {
        // Failures other than a FormulaAbort carry no place in the text, so position stays 0.
        r.code = 6137;
        r.message = error.Text();
    } catch (const std::exception& error) {
        r.code = 6137;
        r.message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        r.code = 6137;
        r.message = FormulaErrorText(6137);
    }
    // Reached after success and failure alike, because the last handler lets nothing through.
    --m_depth;
    // Lets the surrounding evaluation learn of the overrun through TakeDepthExceeded; an outermost
    // run has nobody around it to tell.
    if (!outermost && r.code == 6140) m_depthExceeded = true;
    if (outermost) m_depthExceeded = false;
    if (r.code != 0) r.value = FValue();
    if (outermost) m_lastError = r;
    return r;
}

FormulaResult FormulaEnvironment::EvaluateNested(const QString& text, const FormulaSource& table) {
    // This extra level keeps Guarded from seeing zero, so the last-error store is left alone even
    // when nothing else is running. Guarded adds its own level, so one nested evaluation uses two
    // of the 256.
    ++m_depth;
    FormulaResult r = Evaluate(text, table);
    --m_depth;
    return r;
}

}  // namespace horvik
