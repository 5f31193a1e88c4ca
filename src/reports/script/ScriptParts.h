#pragma once

#include "reports/script/Report.h"
#include "reports/script/ScriptReader.h"

#include <QString>

namespace horvik {

struct FormulaResult;
struct ReportServices;

// A reading error on its way to the line loop: the code, the text and where the evaluator stopped.
struct FieldOptions;

struct ScriptFailure {
    int code;
    QString message;
    int position = 0;
};

// The argument readers: a word (up to the next blank), a segment (up to the next "\") and a number (a
// word; not a number reads as 0). Each removes the piece and its separator and trims both.
QString TakeWord(QString& rest);
QString TakeSegment(QString& rest);
double TakeNumber(QString& rest);

// The reading of one script: the commands (ScriptReader.cpp) and the fields with their layout and
// totals (FieldReader.cpp).
class ScriptReader {
public:
    ScriptReader(TReport& report, ReportServices& services) : m_r(report), m_s(services) {}

    ScriptError Read(const QString& name, const QString& text);

    // define field(text, band) and define accumulator(text, band): none when the field is left out.
    TRptFld* DefineField(TRptList& band, const QString& text, bool fromScript);
    TRptVar* DefineVar(TRptList& band, const QString& text);

private:
    void Command(const QString& command);
    void Data();
    void KeyRange(const QString& text, QString& index, QStringList& from, QStringList& to, const QString& keySeps);
    void Sort();
    void Group();
    void BandLine();
    void Title();
    void Ask();
    void Count();
    void Page();
    [[nodiscard]] TRptList& BandNamed(const QString& name) const;

    // Fields.
    void ReadFieldOptions(TRptFld& f, TRptList& band, QString& rest, FieldOptions& o);
    void PlaceField(TRptList& band, TRptFld& f, const FieldOptions& o);
    void AddHeading(TRptFld& f, const QString& heading);
    void SettleTotals(TRptList& band, TRptFld& f, const FieldOptions& o);
    void ExpandTotals(TRptList& band, TRptFld& f, TRptVar* previous, Aggregate agg, const FieldOptions& o);
    void PlaceLabel(TRptList& footer, const TRptFld& total);
    [[nodiscard]] int LevelOf(const TRptList& band) const;
    [[nodiscard]] QString SpecialFormula(TRptFld& f, const QString& formula, bool& leftOut);

    // Evaluates once against the data table; an error stops the reading.
    FValue Check(const QString& formula);
    void CheckBoolean(const QString& formula, int code);
    [[nodiscard]] ReportFont ReadFont(const QString& segment, const ReportFont& base) const;

    TReport& m_r;
    ReportServices& m_s;
    QString m_rest;  // the not yet read rest of the current line
};

// A colour number by its system colour name without "cl" (Red, Navy, ...); -1 when unknown.
[[nodiscard]] int ColourNumber(const QString& name);

}  // namespace horvik
