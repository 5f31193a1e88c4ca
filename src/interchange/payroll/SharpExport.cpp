/*
 * Produces the comma-separated payroll lines of one export format on top of the shared run in
 * PayrollExport. The constructor takes the folder and the zero-rate choice from the configuration,
 * Visit turns each work record into one line, and SaveLocation puts both choices back for the next
 * dialog.
 */
#include "interchange/payroll/SharpExport.h"

#include "interchange/payroll/PaychexExport.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <QStringList>

namespace horvik {

TExpSharp::TExpSharp(PayrollContext context, QDate periodStart, QDate periodEnd)
    : PayrollExport(std::move(context), periodStart, periodEnd) {
    const Record& config = Configuration();
    SetFileEdit(DefaultExportFile(
        config.Text(Loc::SharpPath), Context().desktopFolder,
        QStringLiteral("Payroll-") + Context().today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv")));
    m_zero = config.Bool(Loc::SharpIncZero);
}

QString TExpSharp::ProgressLabel() const { return QStringLiteral("Exporting to Millennium\n") + FileEdit(); }

void TExpSharp::SaveLocation() {
    // The edits go to a copy; the configuration changes only through UpdateLocation.
    Record image = Configuration();
    SetExportPath(image, Loc::SharpPath, ChosenFolder());
    image.Set(Loc::SharpIncZero, m_zero);
    UpdateLocation(image);
}

void TExpSharp::Visit(const Record& times) {
    const Money rate = times.MoneyValue(Times::PayRate);
    // Only the rate decides here: a record with a rate but no hours is still written.
    if (!m_zero && rate.IsZero()) return;
    static const QStringList kTypeNames = QString::fromLatin1(schema::kHoursTypeList).split(QLatin1Char(','));
    const qsizetype type = static_cast<qsizetype>(times.Int(Times::TimeHT));
    const PayrollHours hours = HoursOf(times);
    // The columns are positional, so an unknown hours type or a missing employee leaves its column
    // empty instead of dropping it. The last column multiplies the rate by the rounded hours, so
    // 0.33 hours at 15.00 gives 4.95.
    const QStringList columns{Employee(times.Text(Times::Emp)).Text(Per::SharpID),
                              QStringLiteral("\"\""),
                              QStringLiteral("E"),
                              type >= 0 && type < kTypeNames.size() ? kTypeNames.at(type) : QString(),
                              TwoDecimals(hours),
                              rate.ToString(2),
                              rate.Times(hours.Value()).ToString(2)};
    WriteLine(columns.join(QLatin1Char(',')));
}

}  // namespace horvik
