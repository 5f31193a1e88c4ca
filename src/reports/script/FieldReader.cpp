/*
 * Turns the text of one field or accumulator in a report script into a TRptFld or TRptVar that its
 * band owns. DefineField splits the formula from its backslash options, ReadFieldOptions gathers
 * those into a FieldOptions, PlaceField fixes position and size, and AddHeading and SettleTotals
 * then add what the options ask for. Headings and totals are written as new texts in the script's
 * own notation and go back through DefineField and DefineVar, so a change to an option's syntax
 * must be made in the writers here too. Band state such as anyField, height and lastHeadingY
 * builds up from field to field, which makes the order of the definitions matter.
 */
#include "reports/formula/FormulaEnvironment.h"
#include "reports/script/ReportData.h"
#include "reports/script/ReportServices.h"
#include "reports/script/ScriptParts.h"
#include "store/schema/LocTable.h"
#include "timeclock/TimeArithmetic.h"

#include <QRegularExpression>

#include <algorithm>

namespace horvik {

// What the options of one field text asked for, held until the whole text is read, because width,
// heading and totals depend on each other. An empty optional or -1 means the option was not given
// and the default from the formula's kind stands.
struct FieldOptions {
    bool positioned = false;
    std::optional<double> width;
    int semicolons = 0;
    bool derivedHeading = false;
    std::optional<QString> heading;
    QString name;
    // \S sets total, the field's own aggregate; \R sets running, which repeats the value as totals
    // in the footers of the outer levels. \SR sets both.
    Aggregate total = Aggregate::None;
    std::optional<Aggregate> running;
    int runningGroup = 0;  // R k: the total goes to group k's footer
    int widthChars = -1;
    int decimals = -1;
    std::optional<QString> weight;
};

namespace {

constexpr double kLeftEdge = 0.3;

// Reads the first word only, so "AVG [Hours]" gives Avg and DefineVar takes what follows as the
// weight. An unknown or empty word gives None rather than an error.
Aggregate AggregateOf(const QString& text) {
    const QString word = text.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (word == QStringLiteral("SUM")) return Aggregate::Sum;
    if (word == QStringLiteral("AVG")) return Aggregate::Avg;
    if (word == QStringLiteral("CNT")) return Aggregate::Cnt;
    if (word == QStringLiteral("MIN")) return Aggregate::Min;
    if (word == QStringLiteral("MAX")) return Aggregate::Max;
    return Aggregate::None;
}

// The inverse of AggregateOf, needed because totals are written out as option text and read again
// by DefineVar or ReadFieldOptions.
QString AggregateName(Aggregate a) {
    switch (a) {
        case Aggregate::Sum: return QStringLiteral("SUM");
        case Aggregate::Avg: return QStringLiteral("AVG");
        case Aggregate::Cnt: return QStringLiteral("CNT");
        case Aggregate::Min: return QStringLiteral("MIN");
        case Aggregate::Max: return QStringLiteral("MAX");
        case Aggregate::None: break;
    }
    return QString();
}

// The field named by a formula that is a single field reference: "[Name]".
QString SingleReference(const QString& formula) {
    // The whole trimmed text must be one bracket pair: "[Hours]" gives "Hours", while "[Hours] *
    // 2" gives an empty string and is treated as an expression.
    static const QRegularExpression kSingle(QStringLiteral("^\\[([^\\[\\]]+)\\]$"));
    const QRegularExpressionMatch m = kSingle.match(formula.trimmed());
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The picture letters of the regional formats, in the notation FormatPicture reads.
constexpr const char* kShortDate = "ddddd";

// Double quotes inside the text become single ones, as one left in place would end the formula's
// literal early.
QString Literal(QString text) { return QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1Char('\'')) + QLatin1Char('"'); }

}  // namespace

// The detail band is 0 and a group's band has its group's number. A band with neither, the report
// footer among them, is 255, the same value that DefineVar uses as the reset level of report
// totals.
int ScriptReader::LevelOf(const TRptList& band) const {
    if (band.name == QStringLiteral("DETAIL")) return 0;
    if (band.group != nullptr) return band.group->number;
    return 255;
}

// Adapts a script's formula to the user and the configuration. When leftOut comes back true the
// field must not be created at all; otherwise the returned formula replaces the given one, and the
// decimals and picture may have been set on the field.
QString ScriptReader::SpecialFormula(TRptFld& f, const QString& formula, bool& leftOut) {
    leftOut = false;
    QString result = formula;
    const Record& loc = m_s.configuration();
    const QString single = SingleReference(formula);
    if (m_r.OnTimes()) {
        // Any rate of pay stays off the page of a user who may not see pay, not only the two names.
        static const QRegularExpression kPay(QStringLiteral("\\[\\s*(pay|pay rate|ot rate|dt rate)\\s*\\]"),
                                             QRegularExpression::CaseInsensitiveOption);
        // Searched for anywhere in the formula, so "[Pay Rate] * 2" is withheld as well. The tests
        // below compare a single reference only: "[Location]" alone is left out at one location,
        // but an expression that contains it stays.
        if (!m_s.canSeePay && kPay.match(formula).hasMatch()) leftOut = true;
        const QString s = single.toLower();
        if (s == QStringLiteral("location") && m_s.locationCount <= 1) leftOut = true;
        if (s == QStringLiteral("production") && !loc.Bool(Loc::BoClkOutProd)) leftOut = true;
        if (s == QStringLiteral("job.id") && !loc.Bool(Loc::BoClkInJob)) leftOut = true;
        if (s == QStringLiteral("phase.id") && !loc.Bool(Loc::BoClkInPhase)) leftOut = true;
    }
    if (leftOut) return result;
    const HoursDisplay hours = m_s.hours;
    const bool clock = hours.format != HoursFormat::Decimal;
    // Clock formats show hours from the seconds value with picture H, while the decimal format
    // keeps [hours] and sets only the number of places. This happens before the options are read,
    // so a \P or \W in the script can still override it.
    if (result.contains(QStringLiteral("[hours]"), Qt::CaseInsensitive)) {
        f.decimals = hours.places;
        if (clock) {
            result.replace(QStringLiteral("[hours]"), QStringLiteral("[seconds]"), Qt::CaseInsensitive);
            if (single.compare(QStringLiteral("hours"), Qt::CaseInsensitive) == 0) result = QStringLiteral("[Seconds]");
            f.picture = QStringLiteral("H");
        }
    }
    return result;
}

// Builds a field, places it in the band and adds its heading and totals. The result is null only
// when fromScript is true and SpecialFormula leaves the field out. Texts generated here pass
// false: their formulas have already been adapted, so they must bring along any picture they need.
TRptFld* ScriptReader::DefineField(TRptList& band, const QString& text, bool fromScript) {
    auto f = std::make_unique<TRptFld>();
    const qsizetype slash = text.indexOf(QLatin1Char('\\'));
    QString formula = (slash < 0 ? text : text.left(slash)).trimmed();
    QString rest = slash < 0 ? QString() : text.mid(slash).trimmed();
    const QString original = formula;
    // The kind comes from the formula as written, before SpecialFormula can turn hours into
    // seconds, and it selects the default width, decimals and picture.
    const FValue value = Check(formula);
    f->kind = value.kind;
    switch (value.kind) {
        case FKind::Integer: f->widthChars = value.width == 16 ? 4 : value.width == 64 ? 30 : 9; break;
        case FKind::Boolean: f->widthChars = 4; break;
        case FKind::Number:
            f->widthChars = 10;
            f->decimals = 2;
            break;
        case FKind::DateTime:
            f->widthChars = 20;
            f->picture = QStringLiteral("c");
            break;
        case FKind::String: f->widthChars = 20; break;
        default: f->widthChars = 10; break;
    }
    if (fromScript) {
        bool leftOut = false;
        formula = SpecialFormula(*f, formula, leftOut);
        if (leftOut) return nullptr;
    }
    if (formula.contains(QStringLiteral("phaseest("), Qt::CaseInsensitive)) f->kind = FKind::Number;
    const QString single = SingleReference(formula);
    // A plain column reference refines those defaults from the table definition. Date and time
    // columns get a regional picture only outside export runs; an export keeps whatever picture
    // was set before.
    if (!single.isEmpty() && m_r.dataDef != nullptr) {
        const int field = m_r.dataDef->FieldIndex(single);
        if (field >= 0) {
            const FieldDef& def = m_r.dataDef->Field(field);
            const bool exportRun = m_r.mode == OutputMode::Export;
            const bool longTime = m_s.hours.format == HoursFormat::Long;
            if (!exportRun && def.kind == FieldKind::Date) f->picture = QString::fromLatin1(kShortDate);
            if (!exportRun && def.kind == FieldKind::Time) f->picture = longTime ? QStringLiteral("tt") : QStringLiteral("t");
            if (!exportRun && def.kind == FieldKind::DateTime) {
                f->picture = longTime ? QStringLiteral("c") : QString::fromLatin1(kShortDate) + QStringLiteral(" t");
            }
            if (def.kind == FieldKind::Float) f->decimals = def.decimals;
            f->memo = def.kind == FieldKind::Memo;
        }
    }
    f->numeric = f->kind == FKind::Integer || f->kind == FKind::Number;
    f->formula = formula;
    f->y = 0.0;

    FieldOptions o;
    // Options are applied after the defaults from kind, configuration and column, so they win.
    // Only a positive width and decimals of zero or more count as given.
    ReadFieldOptions(*f, band, rest, o);
    if (o.widthChars > 0) f->widthChars = o.widthChars;
    if (o.decimals >= 0) f->decimals = o.decimals;
    // \H asks for a heading made from the formula, and a text given with \HS takes precedence. The
    // original formula is used because [hours] may by now read [Seconds], and both must get the
    // caption of the hours format.
    if (o.derivedHeading && !o.heading) {
        const QString ref = SingleReference(original).toLower();
        const Record& loc = m_s.configuration();
        if (ref == QStringLiteral("hours") || ref == QStringLiteral("seconds")) {
            o.heading = HoursCaption(m_s.hours.format);
        } else if (ref == QStringLiteral("production")) {
            const QString name = loc.Text(Loc::ProductionName);
            o.heading = name.isEmpty() ? QStringLiteral("Production") : name;
        } else if (!ref.isEmpty() && m_r.dataDef != nullptr && m_r.dataDef->FieldIndex(ref) >= 0) {
            o.heading = m_r.dataDef->Field(m_r.dataDef->FieldIndex(ref)).name;
        } else {
            o.heading = QString(original).replace(QLatin1Char('"'), QLatin1Char('\''));
        }
    }
    // The column is at least as wide as its heading: \W 6 under the ten letters of "Department"
    // gives 10 characters. An explicit \WID still overrides this in PlaceField.
    if (o.heading) f->widthChars = std::max(f->widthChars, static_cast<int>(o.heading->size()));
    // Must run before the field joins band.fields, since PlaceField takes the last entry there as
    // the previous field and lays this one out after it.
    PlaceField(band, *f, o);
    TRptFld& field = *f;
    band.fields.push_back(std::move(f));
    if (o.heading && !field.heading) AddHeading(field, *o.heading);
    SettleTotals(band, field, o);
    return &field;
}

// Consumes the option text word by word. Whole words are tested before the one-letter prefixes
// that would also match them: POS before P, WID and WHEN before W, HS before H. A word that fits
// no branch is skipped without an error.
void ScriptReader::ReadFieldOptions(TRptFld& f, TRptList& band, QString& rest, FieldOptions& o) {
    const ReportFont& font = f.font ? *f.font : band.font;
    while (!rest.isEmpty()) {
        QString word = TakeWord(rest);
        while (word.startsWith(QLatin1Char('\\'))) word = word.mid(1);
        const QString u = word.toUpper();
        if (u.isEmpty()) continue;
        // The condition takes all the remaining text, so WHEN has to be the last option; anything
        // after it becomes part of the condition.
        if (u == QStringLiteral("WHEN") || u == QStringLiteral("WH")) {
            f.condition = rest;
            (void)Check(rest);
            rest.clear();
            return;
        }
        if (u == QStringLiteral("POS")) {
            f.x = TakeNumber(rest);
            f.y = TakeNumber(rest);
            o.positioned = true;
        } else if (u == QStringLiteral("WID")) {
            o.width = TakeNumber(rest);
        } else if (u.startsWith(QLatin1Char(';'))) {
            // The length of the word is the number of line breaks after the field: ";;" gives 2.
            o.semicolons = static_cast<int>(u.size());
        } else if (u.startsWith(QLatin1Char('@'))) {
            QString cell = word.mid(1);
            cell.replace(QLatin1Char(','), QLatin1Char(' '));
            // Column and row count from 1 and may be attached or follow as separate words. "@3,2"
            // gives x = 2 character widths and y = 1 line height. The cell is tested again for the
            // row because reading the column may have used it up.
            const double col = cell.trimmed().isEmpty() ? TakeNumber(rest) : TakeNumber(cell);
            const double row = cell.trimmed().isEmpty() ? TakeNumber(rest) : TakeNumber(cell);
            f.x = (col - 1) * m_s.metrics->CharWidth(font);
            f.y = (row - 1) * m_s.metrics->LineHeight(font);
            o.positioned = true;
        } else if (u == QStringLiteral("DB")) {
            f.blockStart = true;
        } else if (u == QStringLiteral("DE")) {
            f.blockEnd = std::max(1, static_cast<int>(TakeNumber(rest)));
        } else if (u == QStringLiteral("HS")) {
            o.heading = TakeSegment(rest);
        } else if (u.startsWith(QLatin1Char('F'))) {
            f.font = ReadFont((word.mid(1) + QLatin1Char(' ') + TakeSegment(rest)).trimmed(), band.font);
        } else if (u.startsWith(QLatin1Char('H'))) {
            o.derivedHeading = true;
        } else if (u == QStringLiteral("JC")) {
            f.justify = Justify::Centre;
        } else if (u == QStringLiteral("JR")) {
            f.justify = Justify::Right;
        } else if (u == QStringLiteral("JL")) {
            f.justify = Justify::Left;
        } else if (u == QStringLiteral("LA")) {
            f.ruleAbove = true;
        } else if (u == QStringLiteral("LB")) {
            f.ruleBelow = true;
        } else if (u == QStringLiteral("LX")) {
            f.box = true;
        } else if (u.startsWith(QLatin1Char('N'))) {
            o.name = (word.mid(1) + QLatin1Char(' ') + TakeSegment(rest)).trimmed().toUpper();
        } else if (u.startsWith(QLatin1Char('P'))) {
            f.picture = (word.mid(1) + QLatin1Char(' ') + TakeSegment(rest)).trimmed();
        } else if (u.startsWith(QLatin1Char('R'))) {
            // Only one digit is read, so R2 names group 2. Without a digit runningGroup stays 0
            // and the totals go to every outer level.
            if (u.size() > 1 && u.at(1).isDigit()) o.runningGroup = u.mid(1, 1).toInt();
            o.running = AggregateOf(TakeSegment(rest));
        } else if (u.startsWith(QLatin1Char('S'))) {
            const QString arg = TakeSegment(rest);
            o.total = AggregateOf(arg);
            if (u.startsWith(QStringLiteral("SR"))) o.running = o.total;
        } else if (u.startsWith(QLatin1Char('T'))) {
            (void)TakeWord(rest);
        } else if (u.startsWith(QLatin1Char('W'))) {
            // Width and decimals share one option: both "W8,1" and "W 8 1" give 8 characters and 1
            // decimal. With the width alone the decimals stay as they were.
            QString arg = (word.mid(1) + QLatin1Char(' ') + TakeSegment(rest)).trimmed();
            arg.replace(QLatin1Char(','), QLatin1Char(' '));
            o.widthChars = static_cast<int>(TakeNumber(arg));
            if (!arg.isEmpty()) o.decimals = static_cast<int>(TakeNumber(arg));
        }
    }
}

// Settles position, width and height, and enlarges the band and the page to hold the field. The
// band's height and right edge and the page width only ever grow here.
void ScriptReader::PlaceField(TRptList& band, TRptFld& f, const FieldOptions& o) {
    const ReportFont& font = f.font ? *f.font : band.font;
    const double line = m_s.metrics->LineHeight(font);
    const TRptList* headingBand = m_r.headingBand;
    // A field with a heading is measured in the heading band's font, because AddHeading gives the
    // heading this same width.
    const double charWidth =
        o.heading && headingBand != nullptr ? m_s.metrics->CharWidth(headingBand->font) : m_s.metrics->CharWidth(font);
    if (!o.positioned) {
        // An unpositioned field continues from the previous one: after n semicolons it starts n
        // lines lower at the left edge, otherwise it stands on the same line with one character's
        // gap, measured in the previous field's font.
        if (band.anyField) {
            const TRptFld& prev = *band.fields.back();
            if (prev.lineBreaks > 0) {
                f.x = kLeftEdge;
                f.y = prev.y + prev.lineBreaks * m_s.metrics->LineHeight(prev.font ? *prev.font : band.font);
            } else {
                f.x = prev.x + prev.width + m_s.metrics->CharWidth(prev.font ? *prev.font : band.font);
                f.y = prev.y;
            }
        } else {
            f.x = kLeftEdge;
            f.y = 0.0;
        }
    }
    f.width = o.width ? *o.width : f.widthChars * charWidth;
    f.lineBreaks = o.semicolons;
    double height = line;
    // Rules and boxes need room beyond the text line, or the next band would touch them. A box
    // also widens the field, even one with an explicit width.
    if (f.ruleAbove) height += 0.03;
    if (f.ruleBelow) height += 0.03;
    if (f.box) {
        height += 0.06;
        f.width += 0.06;
    }
    band.anyField = true;
    // The first semicolon only ends the field's own line and each further one adds a line. With a
    // line of 0.2 at y = 0, one semicolon gives a height of 0.2 and two give 0.4.
    band.height = std::max(band.height, f.y + height + o.semicolons * line - (o.semicolons > 0 ? line : 0.0));
    band.height = std::max(band.height, f.y + height);
    if (band.lines > 0) band.height = std::max(band.height, band.lines * line);
    band.right = std::max(band.right, f.x + f.width);
    m_r.pageWidth = std::max(m_r.pageWidth, band.right);
}

// Puts the heading over its field, with the same x and width, as an underlined literal in the
// heading band.
void ScriptReader::AddHeading(TRptFld& f, const QString& heading) {
    TRptList& band = *m_r.headingBand;
    // The first heading goes below whatever the band already holds, or at 0.12 in an empty band,
    // and later ones reuse its y. Without lastHeadingY each heading would start below the one
    // before, since defining a heading raises band.height.
    double y = 0.12;
    if (band.lastHeadingY >= 0) y = band.lastHeadingY;
    else if (band.anyField) y = band.height;
    TRptFld* h = DefineField(band,
                             Literal(heading) + QStringLiteral(" \\POS ") + QString::number(f.x, 'f', 4) +
                                 QLatin1Char(' ') + QString::number(y, 'f', 4) + QStringLiteral(" \\WID ") +
                                 QString::number(f.width, 'f', 4) + QStringLiteral(" \\LB"),
                             false);
    h->heading = true;
    band.lastHeadingY = y;
}

// Builds an accumulator from a formula and one-letter options, and adds it to the band whose
// printing steps are tied to it. The returned pointer stays owned by the band.
TRptVar* ScriptReader::DefineVar(TRptList& band, const QString& text) {
    auto v = std::make_unique<TRptVar>();
    const qsizetype slash = text.indexOf(QLatin1Char('\\'));
    v->formula = (slash < 0 ? text : text.left(slash)).trimmed();
    QString rest = slash < 0 ? QString() : text.mid(slash + 1).trimmed();
    std::optional<int> reset;
    while (!rest.isEmpty()) {
        const QString segment = TakeSegment(rest);
        if (segment.isEmpty()) continue;
        const QChar letter = segment.at(0).toUpper();
        const QString arg = segment.mid(1).trimmed();
        if (letter == QLatin1Char('D')) {
            v->table = arg.toUpper();
        } else if (letter == QLatin1Char('I')) {
            v->initial = arg;
        } else if (letter == QLatin1Char('K')) {
            // The key option has three parts split by "!": the index, the start values and the end
            // values, with "|" between values. "X ! [A] | [B] ! [C]" gives index X, from [A] and
            // [B], to [C]. Missing parts leave their lists empty.
            const QStringList parts = arg.split(QLatin1Char('!'));
            v->keyIndex = parts.value(0).trimmed();
            for (const QString& k : parts.value(1).split(QLatin1Char('|'), Qt::SkipEmptyParts)) v->keyFrom << k.trimmed();
            for (const QString& k : parts.value(2).split(QLatin1Char('|'), Qt::SkipEmptyParts)) v->keyTo << k.trimmed();
        } else if (letter == QLatin1Char('N')) {
            v->name = arg.toUpper().left(40);
        } else if (letter == QLatin1Char('P')) {
            v->decimals = arg.toInt();
        } else if (letter == QLatin1Char('R')) {
            reset = arg.toInt();
        } else if (letter == QLatin1Char('S')) {
            v->aggregate = AggregateOf(arg);
            if (v->aggregate == Aggregate::Avg) v->weight = arg.section(QLatin1Char(' '), 1).trimmed();
        } else if (letter == QLatin1Char('W')) {
            v->condition = arg;
        }
    }
    // Another table's accumulator is checked against that table when it runs.
    if (v->table.isEmpty()) {
        if (!v->formula.isEmpty()) (void)Check(v->formula);
        if (!v->weight.isEmpty()) (void)Check(v->weight);
        if (!v->condition.isEmpty()) (void)Check(v->condition);
        if (!v->initial.isEmpty()) (void)Check(v->initial);
    }
    // The report footer overrides an explicit \R. Elsewhere \R wins, then the number of the band's
    // group, and 0 for a band without one.
    if (band.name == QStringLiteral("REPORTFOOTER")) v->resetLevel = 255;
    else if (reset) v->resetLevel = *reset;
    else v->resetLevel = band.group != nullptr ? band.group->number : 0;
    // The plain pointer is taken before ownership moves to the band. The registered function keeps
    // it and reads the value at each lookup, so the variable must live as long as the registration
    // can be used.
    TRptVar* var = v.get();
    if (!v->name.isEmpty()) {
        // Registered as a variant: a variable of kind "any" reads as an empty text, and a named total
        // is there to be read.
        m_s.env->Registry().RegisterVariable(m_s.env->Registry().ReportVariables(), v->name, kTypeVariant,
                                             [var] { return ShownValue(*var); });
    }
    band.vars.push_back(std::move(v));
    return var;
}

// Attaches the accumulators that the options call for. It runs once the field is placed, because
// the totals copy its x and width.
void ScriptReader::SettleTotals(TRptList& band, TRptFld& f, const FieldOptions& o) {
    const QString decimals = QString::number(f.decimals);
    const int level = LevelOf(band);
    // A total shown in a footer has to be gathered from the records, so its variable goes into the
    // detail band and resets at the footer's level: SUM in group 2's footer becomes "\S SUM \R 2"
    // there. In the detail band itself \S alone creates no variable.
    if (o.total != Aggregate::None && band.name != QStringLiteral("DETAIL")) {
        QString text = f.formula + QStringLiteral(" \\S ") + AggregateName(o.total) + QStringLiteral(" \\P ") + decimals +
                       QStringLiteral(" \\R ") + QString::number(level);
        if (!o.name.isEmpty()) text += QStringLiteral(" \\N ") + o.name;
        f.accumulator = DefineVar(*m_r.Band(QStringLiteral("DETAIL")), text);
    } else if (!o.name.isEmpty()) {
        f.accumulator = DefineVar(band, f.formula + QStringLiteral(" \\N ") + o.name + QStringLiteral(" \\P ") + decimals);
    }
    if (!o.running) return;
    // The outer totals draw on an accumulator through their source, so a running field without one
    // gets a plain variable for its formula first.
    if (f.accumulator == nullptr) f.accumulator = DefineVar(band, f.formula + QStringLiteral(" \\P ") + decimals);
    if (o.runningGroup > 0) {
        if (o.runningGroup > static_cast<int>(m_r.groups.size())) throw ScriptFailure{6136, FormulaErrorText(6136), 0};
        // A condition that is never true replaces the field's own, and a copy in group k's footer
        // stands in for it. The copy carries \R without a digit, so its own SettleTotals call goes
        // on to ExpandTotals and does not come back here.
        f.condition = QStringLiteral("1 = 0");
        TRptList& footer = *m_r.groups[static_cast<std::size_t>(o.runningGroup - 1)]->footer;
        (void)DefineField(footer,
                          f.formula + QStringLiteral(" \\POS ") + QString::number(f.x, 'f', 4) +
                              QStringLiteral(" 0 \\WID ") + QString::number(f.width, 'f', 4) +
                              QStringLiteral(" \\LA \\JR \\R ") + AggregateName(*o.running),
                          false);
        return;
    }
    ExpandTotals(band, f, f.accumulator, *o.running, o);
}

// Adds one total per level outside the field, each fed by the one below. With two groups, a detail
// field gets a total in group 1's footer, one in group 2's and one in the report footer. A field
// already at level 255 gets none, as the loop starts past its end.
void ScriptReader::ExpandTotals(TRptList& band, TRptFld& f, TRptVar* previous, Aggregate agg, const FieldOptions& o) {
    const int groups = static_cast<int>(m_r.groups.size());
    const int fieldLevel = LevelOf(band) == 255 ? groups + 1 : LevelOf(band);
    for (int level = fieldLevel + 1; level <= groups + 1; ++level) {
        const bool reportLevel = level == groups + 1;
        // The variable belongs to the band one level further in than the footer that shows it:
        // group 2's total is defined in group 1's footer, and group 1's in the detail band. Group
        // n is at index n - 1.
        TRptList& lower = level == 1 ? *m_r.Band(QStringLiteral("DETAIL"))
                                     : *m_r.groups[static_cast<std::size_t>(level - 2)]->footer;
        TRptList& footer =
            reportLevel ? *m_r.Band(QStringLiteral("REPORTFOOTER")) : *m_r.groups[static_cast<std::size_t>(level - 1)]->footer;
        // The formula is an empty literal because the value comes from source, set below. Each
        // total resets at its own level, 255 for the report.
        QString varText = QStringLiteral("\"\" \\S ") + AggregateName(agg) + QStringLiteral(" \\P ") +
                          QString::number(f.decimals) + QStringLiteral(" \\R ") +
                          QString::number(reportLevel ? 255 : level);
        // The level's name goes in front to keep the totals apart: a field named HRS has its
        // report total under REPORTHRS.
        if (!o.name.isEmpty()) {
            varText += QStringLiteral(" \\N ") +
                       (reportLevel ? QStringLiteral("REPORT") : m_r.groups[static_cast<std::size_t>(level - 1)]->name) +
                       o.name;
        }
        TRptVar* total = DefineVar(lower, varText);
        total->source = previous;
        if (reportLevel) total->resetLevel = 255;
        // Repeats x and width so that the total stands under its column, with a rule above. It
        // carries no \S, \R or \N, so defining it creates no further variables; its accumulator is
        // attached afterwards.
        QString fieldText = f.formula + QStringLiteral(" \\POS ") + QString::number(f.x, 'f', 4) +
                            QStringLiteral(" 0 \\WID ") + QString::number(f.width, 'f', 4) + QStringLiteral(" \\LA \\W ") +
                            QString::number(f.widthChars) + QLatin1Char(' ') + QString::number(f.decimals);
        if (!f.picture.isEmpty()) fieldText += QStringLiteral(" \\P ") + f.picture;
        const bool firstTotal = !footer.hasTotalsLabel;
        TRptFld* shown = DefineField(footer, fieldText, false);
        shown->accumulator = total;
        shown->numeric = true;
        shown->kind = f.kind;
        if (firstTotal) PlaceLabel(footer, *shown);
        previous = total;
    }
}

// Sets the caption to the left of the first total defined in a footer, once per footer. A later
// total placed further left does not move it.
void ScriptReader::PlaceLabel(TRptList& footer, const TRptFld& total) {
    footer.hasTotalsLabel = true;
    footer.labelRight = total.x - 0.1;
    const bool reportFooter = footer.group == nullptr;
    const QString formula = reportFooter ? QStringLiteral("\"Report totals:\"")
                                         : (footer.group->labelFormula.isEmpty() ? footer.group->formula
                                                                                 : footer.group->labelFormula) +
                                               QStringLiteral(" + \" totals:\"");
    const double charWidth = m_s.metrics->CharWidth(footer.font);
    // The width is 14 characters for the report, the length of "Report totals:", and 40 for a
    // group's text. The label ends 0.1 before the total: with the total at 4.0 and characters of
    // 0.08, the report label runs from 2.78 to 3.9.
    const double width = (reportFooter ? 14 : 40) * charWidth;
    TRptFld* label = DefineField(footer,
                                 formula + QStringLiteral(" \\POS ") + QString::number(footer.labelRight - width, 'f', 4) +
                                     QStringLiteral(" 0.03 \\WID ") + QString::number(width, 'f', 4) + QStringLiteral(" \\JR"),
                                 false);
    (void)label;
}

}  // namespace horvik
