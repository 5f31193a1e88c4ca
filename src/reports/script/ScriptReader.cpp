/*
 * Reads a report script line by line into a TReport, checking formulas by evaluating them as it
 * goes. Read takes the first word of a line as the command and leaves the remainder in m_rest,
 * from which Command and its handlers cut their arguments piece by piece. DATA must come before
 * nearly all other commands, because it selects the table that formulas are checked against and
 * the band that fields go to. A handler reports an error by throwing ScriptFailure, which Read
 * turns into a ScriptError with line and column, ending the reading.
 */
#include "reports/script/ScriptReader.h"

#include "core/TextFormats.h"
#include "reports/FormulaModule.h"
#include "reports/formula/FormulaEnvironment.h"
#include "reports/script/ReportData.h"
#include "reports/script/ReportServices.h"
#include "reports/script/ScriptParts.h"
#include "store/Caches.h"
#include "store/Database.h"
#include "store/MemTable.h"
#include "store/Tdb.h"
#include "timeclock/Overtime.h"

#include <QStringList>

namespace horvik {

namespace {

// Skips leading separators and blanks, cuts at the next separator and leaves the trimmed remainder
// in rest. From "\W 5 \EA" with "\" it returns "W 5" and leaves "EA". Repeated separators count as
// one, so an empty piece in the middle cannot be expressed.
QString Take(QString& rest, QChar separator) {
    qsizetype start = 0;
    while (start < rest.size() && (rest.at(start) == separator || rest.at(start) == QLatin1Char(' '))) ++start;
    const qsizetype end = rest.indexOf(separator, start);
    QString piece = end < 0 ? rest.mid(start) : rest.mid(start, end - start);
    rest = end < 0 ? QString() : rest.mid(end + 1).trimmed();
    return piece.trimmed();
}

// Leaves the handler at once; the catch in ScriptReader::Read picks the failure up.
[[noreturn]] void Fail(int code, int position = 0) { throw ScriptFailure{code, FormulaErrorText(code), position}; }

}  // namespace

QString TakeWord(QString& rest) { return Take(rest, QLatin1Char(' ')); }
QString TakeSegment(QString& rest) { return Take(rest, QLatin1Char('\\')); }
double TakeNumber(QString& rest) {
    bool ok = false;
    // The word is consumed even when it is not a number. Only a decimal point is understood, so
    // "2,5" gives 0.
    const double v = TakeWord(rest).toDouble(&ok);
    return ok ? v : 0.0;
}

int ColourNumber(const QString& name) {
    static const std::pair<const char*, int> kColours[] = {
        {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
        {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},  {"Gray", 0x808080},
        {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
        {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF},
    };
    for (const auto& [colourName, number] : kColours) {
        if (name.compare(QLatin1String(colourName), Qt::CaseInsensitive) == 0) return number;
    }
    // Black is 0, so unknown needs a negative number and callers must test for >= 0.
    return -1;
}

QString ScriptError::Shown() const {
    return message + QLatin1Char('\n') + lineText + QStringLiteral("\nLine: ") + QString::number(line) +
           QStringLiteral("  Col: ") + QString::number(column);
}

ScriptError ReadScript(TReport& report, const QString& name, const QString& text, ReportServices& services) {
    return ScriptReader(report, services).Read(name, text);
}

// Adds to the report as it is passed in, without clearing it first. After an error the report
// keeps what the earlier lines have set.
ScriptError ScriptReader::Read(const QString& name, const QString& text) {
    m_r.name = name.left(100);
    m_r.script = text;
    m_r.printedAt = m_s.env->Formats().DateAndTime(m_s.env->Now());
    auto& variables = m_s.env->Registry().ReportVariables();
    m_s.env->Registry().RegisterVariable(variables, QStringLiteral("PDATETIME"), kTypeBoolean,
                                         [] { return FValue::Boolean(true); });
    // The variables are registered before the line loop so that the script's formulas can use
    // them. The getter holds a pointer and reads pageNr at each evaluation, so the report must
    // outlive the registration.
    TReport* report = &m_r;
    m_s.env->Registry().RegisterVariable(variables, QStringLiteral("PageNr"), kTypeInteger,
                                         [report] { return FValue::Integer(report->pageNr); });
    const QStringList lines = text.split(QLatin1Char('\n'));
    int lineNumber = 0;
    bool skipNext = false;
    for (const QString& raw : lines) {
        ++lineNumber;
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        // The line after SQL is dropped whatever it holds, even when it is blank or a comment,
        // which is why this test comes before the one for such lines.
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) continue;
        m_rest = trimmed;
        const QString command = TakeWord(m_rest).toUpper();
        try {
            if (command == QStringLiteral("SQL")) {
                skipNext = true;
                continue;
            }
            Command(command);
        } catch (const ScriptFailure& failure) {
            ScriptError e;
            e.code = failure.code;
            e.message = failure.message;
            e.lineText = line;
            e.line = lineNumber;
            // What has been consumed is the line length less the unread rest. For "WHEN A = 1" (10
            // characters) with "A = 1" (5) still in m_rest and an evaluator position of 1, the
            // column is 10 + 1 - 5 = 6. Handlers that keep m_rest filled until a check has passed
            // get a column inside their argument.
            e.column = static_cast<int>(line.size()) + failure.position - static_cast<int>(m_rest.size());
            return e;
        }
    }
    // A script that never names its data is an error too, reported on the last line; an empty text
    // counts as one line.
    if (m_r.dataKind == TReport::DataKind::None) {
        ScriptError e;
        e.code = 6154;
        e.message = FormulaErrorText(6154);
        e.line = lineNumber;
        return e;
    }
    return {};
}

// Evaluates on the data table without a record, so at this point only the formula and the kind of
// its result matter. The evaluator's own message is preferred over the general text for the code.
FValue ScriptReader::Check(const QString& formula) {
    const FormulaResult r = m_s.env->Evaluate(formula, DataSource(m_r));
    if (!r.Ok()) throw ScriptFailure{r.code, r.message.isEmpty() ? FormulaErrorText(r.code) : r.message, r.position};
    return r.value;
}

void ScriptReader::CheckBoolean(const QString& formula, int code) {
    if (Check(formula).kind != FKind::Boolean) Fail(code);
}

TRptList& ScriptReader::BandNamed(const QString& name) const {
    TRptList* band = m_r.Band(name);
    if (band == nullptr) Fail(6136);
    return *band;
}

// CHAINTO and EXPORTASCII are handled ahead of the DATA test and may therefore precede it.
// EXPORTASCII has to, if fields are to start in DETAIL, because Data looks at the mode when it
// picks the first band.
void ScriptReader::Command(const QString& command) {
    const bool beforeData = m_r.dataKind == TReport::DataKind::None;
    if (command == QStringLiteral("CHAINTO")) {
        m_r.chainTo = m_rest.toUpper();
        m_rest.clear();
        return;
    }
    if (command == QStringLiteral("EXPORTASCII")) {
        m_r.exportAscii = true;
        m_r.mode = OutputMode::Export;
        return;
    }
    // Lets through whatever starts with D; anything but DATA then ends at the unknown command
    // error below.
    if (beforeData && !command.startsWith(QLatin1Char('D'))) Fail(6154);
    if (command == QStringLiteral("DATA")) return Data();
    if (command == QStringLiteral("INDEX")) {
        const QString text = m_rest;
        m_rest.clear();
        return KeyRange(text, m_r.keyIndex, m_r.keyFrom, m_r.keyTo, QStringLiteral("\\!"));
    }
    if (command == QStringLiteral("WHEN")) {
        const QString condition = m_rest;
        // Checked before it is stored, so a refused condition never reaches the report.
        CheckBoolean(condition, 6162);
        m_r.when = condition;
        m_rest.clear();
        return;
    }
    if (command == QStringLiteral("SORT")) return Sort();
    if (command == QStringLiteral("GROUP")) return Group();
    if (command == QStringLiteral("BAND")) return BandLine();
    if (command == QStringLiteral("HEADER")) {
        m_r.headingBand = &BandNamed(TakeWord(m_rest));
        return;
    }
    if (command == QStringLiteral("FIELD")) {
        // m_r.current is set here, since the command is refused before DATA and Data selects a
        // standard band.
        const QString text = m_rest;
        (void)DefineField(*m_r.current, text, true);
        m_rest.clear();
        return;
    }
    if (command == QStringLiteral("VAR")) {
        const QString text = m_rest;
        if (!text.isEmpty()) (void)DefineVar(*m_r.current, text);
        m_rest.clear();
        return;
    }
    if (command == QStringLiteral("TITLE")) return Title();
    if (command == QStringLiteral("PAGE")) return Page();
    if (command == QStringLiteral("ASK")) return Ask();
    if (command == QStringLiteral("COUNT")) return Count();
    Fail(6163);
}

// A copy wins over a stored table of the same name. Only when no copy is found does the Times
// table become the TimesMem work table instead of being read directly.
void ScriptReader::Data() {
    const QString table = TakeWord(m_rest);
    MemTable* copy = m_s.copies != nullptr ? m_s.copies->FindMemTable(table) : nullptr;
    Tdb* tdb = m_s.db != nullptr ? m_s.db->FindTable(table) : nullptr;
    if (copy == nullptr && tdb == nullptr) Fail(6136);
    if (tdb != nullptr && tdb->TableName().compare(QStringLiteral("Times"), Qt::CaseInsensitive) == 0 &&
        copy == nullptr) {
        m_r.dataKind = TReport::DataKind::TimesMem;
        m_r.dataName = QStringLiteral("TimesMem");
        m_r.work = std::make_unique<MemTable>(QStringLiteral("TimesMem"));
        // Defines the work table's columns now, because formula checks and index look-ups on the
        // following lines need its definition before the run fills it.
        DefineOvertimeTable(*m_r.work, m_s.hours);
        m_r.dataDef = &m_r.work->Def();
    } else if (copy != nullptr) {
        m_r.dataKind = TReport::DataKind::Copy;
        m_r.copy = copy;
        m_r.dataName = copy->Name();
        m_r.dataDef = &copy->Def();
    } else {
        m_r.dataKind = TReport::DataKind::Table;
        m_r.tdb = tdb;
        m_r.dataName = tdb->TableName();
        m_r.dataDef = &tdb->Def();
    }
    if (m_r.mode != OutputMode::Export) m_r.current = m_r.Band(QStringLiteral("PAGEHEADER"));
    else m_r.current = m_r.Band(QStringLiteral("DETAIL"));
    // Whatever follows the table name is a key range, in the same form as for INDEX.
    const QString range = m_rest;
    m_rest.clear();
    if (!range.isEmpty()) KeyRange(range, m_r.keyIndex, m_r.keyFrom, m_r.keyTo, QStringLiteral("\\!"));
}

// Splits the text into index name, from keys and to keys, with keys separated by "|".
// "ByDate\A|B!C" gives index ByDate, from A and B, to C. Unlike TakeSegment it keeps empty pieces,
// so "ByDate\\C" sets only the to keys. The separators cut inside quoted text as well, so a key
// formula cannot contain them.
void ScriptReader::KeyRange(const QString& text, QString& index, QStringList& from, QStringList& to,
                            const QString& keySeps) {
    QStringList parts;
    QString piece;
    for (QChar c : text) {
        if (keySeps.contains(c)) {
            parts << piece.trimmed();
            piece.clear();
        } else {
            piece += c;
        }
    }
    parts << piece.trimmed();
    index = parts.value(0);
    const TableDef* def = m_r.dataDef;
    if (def == nullptr || def->FindIndex(index) == nullptr) Fail(6136);
    auto keys = [this](const QString& list) {
        QStringList out;
        // Splitting an empty list would yield one empty key, which would then be checked as a
        // formula.
        if (list.isEmpty()) return out;
        for (const QString& k : list.split(QLatin1Char('|'))) {
            (void)Check(k.trimmed());
            out << k.trimmed();
        }
        return out;
    };
    from = keys(parts.value(1));
    to = keys(parts.value(2));
}

// The keys run up to the first "\" and the optional condition is the remainder. The new list
// replaces that of an earlier SORT once all its keys have passed the check.
void ScriptReader::Sort() {
    const QString keys = TakeSegment(m_rest);
    QStringList list;
    for (const QString& k : keys.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        (void)Check(k.trimmed());
        list << k.trimmed();
    }
    m_r.sortKeys = list;
    if (!m_rest.isEmpty()) {
        const QString condition = m_rest;
        if (Check(condition).kind != FKind::Boolean) Fail(6137);
        m_r.sortCondition = condition;
        m_rest.clear();
    }
}

// Creates the group with its two bands, so a group DEPT can be addressed as DEPTHEADER and
// DEPTFOOTER from the next line on. The report's map owns the bands; the group and its bands refer
// to each other by plain pointers.
void ScriptReader::Group() {
    const QString name = TakeWord(m_rest).toUpper();
    const QString formula = TakeSegment(m_rest);
    (void)Check(formula);
    auto g = std::make_unique<TRptGroup>();
    g->name = name;
    g->formula = formula;
    g->number = static_cast<int>(m_r.groups.size()) + 1;
    for (const char* suffix : {"HEADER", "FOOTER"}) {
        auto band = std::make_unique<TRptList>();
        band->name = name + QString::fromLatin1(suffix);
        band->font.style = ReportFont::kBold;
        band->group = g.get();
        (suffix[0] == 'H' ? g->header : g->footer) = band.get();
        m_r.bands[band->name] = std::move(band);
    }
    // Taken before the move; it stays valid because only the ownership goes into the vector, not
    // the object itself.
    TRptGroup& group = *g;
    m_r.groups.push_back(std::move(g));
    while (!m_rest.isEmpty()) {
        const QString option = TakeSegment(m_rest);
        const QString upper = option.toUpper();
        if (upper == QStringLiteral("PAYSUM")) {
            // Without the pay right the option is skipped silently, so the same script reads
            // without an error for every user.
            if (m_s.canSeePay) {
                group.footer->paySum = true;
                m_r.payPanel = true;
            }
        } else if (upper == QStringLiteral("EA")) {
            group.newPage = true;
        } else if (upper == QStringLiteral("EB")) {
        } else if (upper.startsWith(QLatin1Char('W')) && upper.size() > 1 && !upper.at(1).isLetter()) {
            // Both "W25" and "W 25" arrive here as one segment. A letter after the W means a
            // formula whose name merely starts with W.
            QString number = option.mid(1);
            group.valueWidth = static_cast<int>(TakeNumber(number));
        } else if (upper == QStringLiteral("W")) {
            group.valueWidth = static_cast<int>(TakeNumber(m_rest));
        } else if (upper == QStringLiteral("ALLEMPS")) {
            group.allEmpsOnly = true;
        } else if (!option.isEmpty()) {
            (void)Check(option);
            // Any option not recognised above is taken as the label formula. Its field is defined
            // at once with the width known so far, so W must come before it: "W 25 \NAME" defines
            // "NAME \W 25", while "NAME \W 25" leaves the label at 40.
            group.labelFormula = option;
            (void)DefineField(*group.header, option + QStringLiteral(" \\W ") + QString::number(group.valueWidth), false);
        }
    }
}

// Reads "name, size words", for example "Arial, 18 bold". Size and colour fall back to the base
// font, but the style starts from plain, so a bold band loses its bold unless the word is
// repeated. The first word after the comma is always consumed as the size; unknown words after it
// are ignored.
ReportFont ScriptReader::ReadFont(const QString& segment, const ReportFont& base) const {
    ReportFont font = base;
    const qsizetype comma = segment.indexOf(QLatin1Char(','));
    font.name = (comma < 0 ? segment : segment.left(comma)).trimmed();
    font.style = 0;
    QString rest = comma < 0 ? QString() : segment.mid(comma + 1).trimmed();
    const int size = static_cast<int>(TakeNumber(rest));
    if (size > 0) font.size = size;
    while (!rest.isEmpty()) {
        const QString word = TakeWord(rest).toUpper();
        if (word == QStringLiteral("BOLD")) font.style |= ReportFont::kBold;
        else if (word == QStringLiteral("ITALICS")) font.style |= ReportFont::kItalic;
        else if (word == QStringLiteral("ULINE")) font.style |= ReportFont::kUnderline;
        else if (const int colour = ColourNumber(word); colour >= 0) font.color = colour;
    }
    return font;
}

// Makes the band current for the FIELD and VAR lines that follow, then reads the options word by
// word. Words that match no option are passed over.
void ScriptReader::BandLine() {
    TRptList& band = BandNamed(TakeWord(m_rest));
    m_r.current = &band;
    while (!m_rest.isEmpty()) {
        QString word = TakeWord(m_rest);
        if (word.startsWith(QLatin1Char('\\'))) word = word.mid(1);
        const QString upper = word.toUpper();
        if (upper.isEmpty()) continue;
        if (upper == QStringLiteral("PAYSUM")) {
            if (m_s.canSeePay) {
                band.paySum = true;
                m_r.payPanel = true;
            }
        } else if (upper == QStringLiteral("HIDE")) {
            band.hidden = true;
        } else if (upper.startsWith(QLatin1Char('F'))) {
            // The font may touch the letter or follow a blank, so the remainder of the word is
            // joined with the text up to the next "\".
            band.font = ReadFont((word.mid(1) + QLatin1Char(' ') + TakeSegment(m_rest)).trimmed(), band.font);
        } else if (upper.startsWith(QLatin1Char('J'))) {
            const QString target = upper.size() > 1 ? upper.mid(1) : TakeWord(m_rest).toUpper();
            if (target == QStringLiteral("ENDJUMP")) {
                band.endJump = true;
            } else {
                (void)BandNamed(target);
                band.jumpTarget = target;
                // The condition takes the whole rest of the line, so a jump must be the last
                // option. Its target must already exist, which means a group has to be defined
                // before a band can jump to one of its bands.
                band.jumpCondition = m_rest;
                if (!m_rest.isEmpty()) (void)Check(m_rest);
                m_rest.clear();
            }
        } else if (upper.startsWith(QLatin1Char('L'))) {
            // Accepts "L3" and "L 3"; a fraction is cut off, so 2.5 gives 2.
            band.lines = static_cast<int>(upper.size() > 1 ? upper.mid(1).toDouble() : TakeNumber(m_rest));
        } else if (upper.startsWith(QLatin1Char('W'))) {
            const QString condition = (word.mid(1) + QLatin1Char(' ') + TakeSegment(m_rest)).trimmed();
            CheckBoolean(condition, 6162);
            band.condition = condition;
        }
    }
}

// Puts the title and the print line into PAGEHEADER whatever band is current, and leaves the
// current band unchanged.
void ScriptReader::Title() {
    const QString formula = m_rest;
    m_rest.clear();
    TRptList& header = *m_r.Band(QStringLiteral("PAGEHEADER"));
    (void)DefineField(header, formula + QStringLiteral(" \\W 70 \\F Arial, 18 bold \\JC \\;;"), false);
    QString printed = m_r.printedAt;
    // The time is placed inside a quoted string of the formula below, where a double quote would
    // end the string early.
    printed.replace(QLatin1Char('"'), QLatin1Char('\''));
    (void)DefineField(header,
                      QStringLiteral("IIF(PDATETIME, \"Printed ") + printed +
                          QStringLiteral(", \", \"\") + \"Page \" + STR(PageNr, 2) \\W 40 \\;;"),
                      false);
    m_r.title = true;
}

void ScriptReader::Page() {
    const double width = TakeNumber(m_rest);
    const double height = TakeNumber(m_rest);
    // Sizes are cut to whole numbers, so "PAGE 11 8.5" gives 11 by 8. A missing or zero number
    // keeps the size already set.
    if (width > 0) m_r.pageWidth = static_cast<int>(width);
    if (height > 0) m_r.pageHeight = static_cast<int>(height);
}

void ScriptReader::Ask() {
    const QString item = TakeWord(m_rest).toUpper();
    static const std::pair<const char*, AskPanel> kItems[] = {
        {"CUREMP", AskPanel::CurEmp},         {"DATERANGE", AskPanel::DateRange}, {"LOCATION", AskPanel::Location},
        {"INCLUDELUNCH", AskPanel::IncludeLunch}, {"INACTIVE", AskPanel::Inactive}, {"JOB", AskPanel::Job},
        {"LATEGRACE", AskPanel::LateGrace},   {"SALES", AskPanel::Sales},
    };
    for (const auto& [name, panel] : kItems) {
        if (item != QLatin1String(name)) continue;
        // A repeated ASK adds its panel only once.
        if (!m_r.Asks(panel)) m_r.asks.push_back(panel);
        if (panel == AskPanel::CurEmp) {
            // The logged-in user is only a default; an employee chosen earlier is kept.
            if (m_s.choices != nullptr && m_s.choices->curEmp.isEmpty()) m_s.choices->curEmp = m_s.userLink;
            if (m_s.ownTimesOnly || m_s.userLink.isEmpty()) {
                m_r.askPassword = true;
                m_r.allEmployeesChoice = false;
            }
        }
        return;
    }
    Fail(6136);
}

// Both formulas must pass the check before anything is stored or the name is registered. The
// getter reads countValue through the report pointer, so formulas using the name see the value
// current at their evaluation.
void ScriptReader::Count() {
    const QString first = TakeSegment(m_rest);
    (void)Check(first);
    const QString last = TakeSegment(m_rest);
    (void)Check(last);
    const QString name = TakeSegment(m_rest).toUpper();
    m_r.countFirst = first;
    m_r.countLast = last;
    m_r.countName = name;
    TReport* report = &m_r;
    m_s.env->Registry().RegisterVariable(m_s.env->Registry().ReportVariables(), name, kTypeNumber,
                                         [report] { return FValue::Number(report->countValue); });
}

}  // namespace horvik
