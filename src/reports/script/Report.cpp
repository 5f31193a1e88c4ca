/*
 * Sets up the definition that a report script fills in, empties it between scripts, and works out
 * the values and data source read from it. The bands map owns the bands, while headingBand,
 * current and the groups hold plain pointers into it, so construction and Clear both end by
 * building the standard bands.
 */
#include "reports/script/Report.h"

#include "reports/script/ReportData.h"
#include "store/MemTable.h"
#include "store/Tdb.h"

#include <cmath>

namespace horvik {

namespace {

void AddBand(TReport& r, const QString& name, bool bold) {
    auto band = std::make_unique<TRptList>();
    band->name = name;
    band->font.style = bold ? ReportFont::kBold : 0;
    r.bands[name] = std::move(band);
}

void AddStandardBands(TReport& r) {
    for (const char* name : {"REPORTHEADER", "REPORTFOOTER", "PAGEHEADER", "PAGEFOOTER"}) {
        AddBand(r, QString::fromLatin1(name), true);
    }
    AddBand(r, QStringLiteral("DETAIL"), false);
    r.headingBand = r.Band(QStringLiteral("PAGEHEADER"));
}

}  // namespace

TReport::TReport() { AddStandardBands(*this); }
TReport::~TReport() = default;

// Upper-cases the name before the look-up, so a band stored under a key with lower-case letters
// would not be found.
TRptList* TReport::Band(const QString& bandName) const {
    auto it = bands.find(bandName.toUpper());
    return it == bands.end() ? nullptr : it->second.get();
}

bool TReport::Asks(AskPanel panel) const {
    for (AskPanel p : asks) {
        if (p == panel) return true;
    }
    return false;
}

void TReport::Clear() {
    bands.clear();
    groups.clear();
    current = nullptr;
    keyIndex.clear();
    keyFrom.clear();
    keyTo.clear();
    when.clear();
    sortKeys.clear();
    sortCondition.clear();
    countFirst.clear();
    countLast.clear();
    countName.clear();
    chainTo.clear();
    asks.clear();
    dataKind = DataKind::None;
    dataName.clear();
    // Dropped together with work, because dataDef may point into the table that work owns.
    dataDef = nullptr;
    copy = nullptr;
    tdb = nullptr;
    work.reset();
    title = false;
    AddStandardBands(*this);
}

// Dereferences the pointer that belongs to dataKind, so the kind and its pointer must be set
// together, as ScriptReader::Data does.
FormulaSource DataSource(const TReport& report, const Record* record) {
    switch (report.dataKind) {
        case TReport::DataKind::TimesMem:
            return record ? FormulaSource::Of(*report.work, *record) : FormulaSource::Of(*report.work);
        case TReport::DataKind::Copy:
            return record ? FormulaSource::Of(*report.copy, *record) : FormulaSource::Of(*report.copy);
        case TReport::DataKind::Table:
            return record ? FormulaSource::Of(*report.tdb, *record) : FormulaSource::Of(*report.tdb);
        case TReport::DataKind::None: break;
    }
    return {};
}

FValue ShownValue(const TRptVar& var) {
    switch (var.aggregate) {
        case Aggregate::Sum: return FValue::Number(var.sum);
        // An average over nothing shows 0 instead of dividing by zero; a sum of 10 over a count of
        // 3 with 2 decimals shows 3.33.
        case Aggregate::Avg: return FValue::Number(var.count == 0 ? 0.0 : RoundedTo(var.sum / var.count, var.decimals));
        case Aggregate::Cnt: return FValue::Number(var.count);
        case Aggregate::Min: return var.smallest;
        case Aggregate::Max: return var.largest;
        case Aggregate::None: break;
    }
    return var.value;
}

double RoundedTo(double value, int decimals) {
    if (decimals < 0) return value;
    // With 2 decimals, 7.126 is scaled to 712.6, rounded to 713 and returned as 7.13.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

}  // namespace horvik
