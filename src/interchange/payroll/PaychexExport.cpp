/*
 * Turns a time record into its fixed-width line at once, with nothing carried from one Visit to
 * the next. The file name and two of the options start from the location record, and SaveLocation
 * puts the folder and those options back when BitBtn1Click has opened the file. The department
 * option is not stored and starts switched off.
 */
#include "interchange/payroll/PaychexExport.h"

#include "core/Link.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <QDate>

namespace horvik {

namespace {

// The location field of each hours type's earnings code; -1 for the types that have none.
int CodeField(HoursType type) {
    switch (type) {
        case HoursType::Regular:
            return Loc::PayChexRegID;
        case HoursType::Overtime:
            return Loc::PayChexOTID;
        case HoursType::DoubleTime:
            return Loc::PaychexDTID;
        case HoursType::Lunch:
            return Loc::PaychexLunchID;
        case HoursType::Break:
            return Loc::PaychexBreakID;
        case HoursType::Sick:
            return Loc::PaychexSickID;
        case HoursType::Holiday:
            return Loc::PaychexHolidayID;
        case HoursType::Vacation:
            return Loc::PaychexVacationID;
        default:
            return -1;
    }
}

constexpr int kDeptWidth = 6;

}  // namespace

void SetExportPath(Record& location, int field, const QString& folder) {
    // A folder of exactly 80 characters is still stored.
    if (folder.size() <= kExportPathLength) location.Set(field, folder);
}

TExpPayChex::TExpPayChex(PayrollContext context, QDate periodStart, QDate periodEnd)
    : PayrollExport(std::move(context), periodStart, periodEnd) {
    const Record& config = Configuration();
    SetFileEdit(DefaultExportFile(config.Text(Loc::PaychexPath), Context().desktopFolder,
                                  config.Text(Loc::PayChexClientID) + QStringLiteral("_ta.txt")));
    m_useRates = config.Bool(Loc::PaychexUseHVRates);
    m_zero = config.Bool(Loc::PaychexUseZero);
}

QString TExpPayChex::ProgressLabel() const { return QStringLiteral("Exporting to PayChex\n") + FileEdit(); }

void TExpPayChex::SaveLocation() {
    // The changes go into a copy; UpdateLocation stores it and then makes it the current
    // configuration.
    Record image = Configuration();
    // ChosenFolder is filled by BitBtn1Click before it calls SaveLocation.
    SetExportPath(image, Loc::PaychexPath, ChosenFolder());
    image.Set(Loc::PaychexUseHVRates, m_useRates);
    image.Set(Loc::PaychexUseZero, m_zero);
    UpdateLocation(image);
}

void TExpPayChex::Visit(const Record& times) {
    if (!m_zero && times.MoneyValue(Times::PayRate).IsZero()) return;
    const int codeField = CodeField(static_cast<HoursType>(times.Int(Times::TimeHT)));
    // Must come before the code is read, as -1 is no field of the location record.
    if (codeField < 0) return;
    const Record& config = Configuration();
    const QString code = config.Text(codeField);
    if (code.isEmpty()) return;

    const Record& employee = Employee(times.Text(Times::Emp));
    QString line = RightIn(employee.Text(Per::PayChexID), 6) + QString(25, QLatin1Char(' '));
    if (m_useDept) {
        QString dept = times.Text(Times::Dept);
        // The department on the time record wins; the employee's own is used only when that link
        // is empty.
        if (Link::IsEmpty(dept)) dept = employee.Text(Per::Dept);
        // Cut from the left first, so a longer ID keeps its beginning: 1234567 goes out as 123456.
        line += RightIn(Department(dept).Text(Dept::ID).left(kDeptWidth), kDeptWidth);
    } else {
        line += QString(kDeptWidth, QLatin1Char(' '));
    }
    // The widths 6 + 25 + 6 + 12 + 4 + 9 + 8 + 8 make up the 78 characters, so an unused
    // department or rate is filled with blanks instead of being dropped.
    line += RightIn(Job(times.Text(Times::Job)).Text(Acct::PaychexJobID), 12);
    line += QStringLiteral(" E") + RightIn(code, 2);
    line += m_useRates ? RightIn(times.MoneyValue(Times::PayRate).ToString(3), 9) : QString(9, QLatin1Char(' '));
    line += RightIn(TwoDecimals(HoursOf(times)), 8);
    const QDate in = times.Date(Times::InDate).Date();
    // Only the year is filled with zeros; month and day are filled with blanks, so 5 March 2024 is
    // written as "2024 3 5".
    line += QStringLiteral("%1%2%3").arg(in.year(), 4, 10, QLatin1Char('0')).arg(in.month(), 2).arg(in.day(), 2);
    WriteLine(line);
}

}  // namespace horvik
