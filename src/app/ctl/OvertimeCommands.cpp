/*
 * Calculates overtime for a period and accrues vacation and sick time from the command line. Both
 * handlers read their options through ParseOptions into one PeriodOptions, check which dates they
 * need, require their right and only then open the session. The overtime run fills a table in
 * memory, from which the rows of the asked days are printed as CSV. The accrual run fills in an
 * AccrualDialog as a user would, runs it and prints its result lines.
 */
#include "access/Lookups.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "app/ctl/TimesCsv.h"
#include "core/HorvikError.h"
#include "store/MemTable.h"
#include "store/schema/PerTable.h"
#include "timeclock/Accrual.h"
#include "timeclock/Overtime.h"

#include <QDate>

#include <optional>

namespace horvik::ctl {

namespace {

// The options of both commands: each takes a value except the switches named.
struct PeriodOptions {
    // An empty optional means that the option was not given, which the handlers must be able to
    // tell from a given value: one refuses to run without dates, the other then leaves the period
    // to the dialog.
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString employeeId;
    bool allTypes = false;
    bool zero = false;
    // Being set is itself the switch to late mode, so --late 0 is not the same as leaving --late
    // out.
    std::optional<int> lateMinutes;
};

// Each command passes the option names it accepts, so the callback can know the names of both:
// --zero given to overtime is not in its lists. A new option needs its name in a command's list as
// well as a branch here.
PeriodOptions ParseOptions(const QStringList& args, const QStringList& valued, const QStringList& switches) {
    PeriodOptions o;
    ReadOptions(args, 0, valued, switches, QStringLiteral("unexpected argument "),
                [&o](const QString& name, const QString& option, const QString& value) {
                    if (name == QStringLiteral("all-types")) {
                        o.allTypes = true;
                    } else if (name == QStringLiteral("zero")) {
                        o.zero = true;
                    } else if (name == QStringLiteral("from")) {
                        o.from = DateOption(value, option);
                    } else if (name == QStringLiteral("to")) {
                        o.to = DateOption(value, option);
                    } else if (name == QStringLiteral("employee")) {
                        o.employeeId = value;
                    } else if (name == QStringLiteral("late")) {
                        bool ok = false;
                        const int minutes = value.toInt(&ok);
                        // toInt reports text such as 7.5 or an empty value through ok. Negative
                        // numbers parse well and therefore need the second test.
                        if (!ok || minutes < 0) {
                            throw UsageError{QStringLiteral("--late expects whole minutes: ") + value};
                        }
                        o.lateMinutes = minutes;
                    }
                });
    // Equal dates pass, since a period of one day is valid. With only one of the dates given there
    // is nothing to compare, and the handlers decide whether that is allowed.
    if (o.from && o.to && *o.to < *o.from) throw UsageError{QStringLiteral("--to lies before --from")};
    return o;
}

int Overtime(CtlContext& ctx) {
    const PeriodOptions o = ParseOptions(ctx.args, {QStringLiteral("from"), QStringLiteral("to"),
                                                    QStringLiteral("employee"), QStringLiteral("late")},
                                         {QStringLiteral("all-types")});
    if (!o.from || !o.to) throw UsageError{QStringLiteral("overtime needs --from and --to")};
    // The desktop program runs the overtime calculation only in its reports.
    RequireRight(ctx, "cmReports");
    Session& session = ctx.Open();
    DataModule& data = session.Data();

    OvertimeRequest request;
    request.employee = EmployeeLink(data, o.employeeId);
    request.keepAllTypes = o.allTypes;
    // The two fields go together: the minutes fall back to 0 when --late is missing, so lateMode
    // alone tells a missing option from a limit of 0 minutes.
    request.lateMode = o.lateMinutes.has_value();
    request.lateMinutes = o.lateMinutes.value_or(0);
    request.start = DateTime::FromDate(*o.from);
    request.end = DateTime::FromDate(*o.to);
    // The calculated rows go to this table in memory, from which they are printed; it lives only
    // as long as this call.
    MemTable work(QStringLiteral("Overtime"));
    CalcOvertime(data, session.Location(), OvertimeSourcesOf(session.Copies()), request, work, ctx.progress);

    // The run reaches a week past the end for its thresholds; only the asked days are printed.
    const DateTime first = DateTime::FromDate(*o.from);
    // The upper bound is the start of the day after --to and is itself excluded. With --to
    // 2026-12-13 it is 2026-12-14, so a record that starts at 23:30 on the 13th is printed and one
    // that starts at midnight after it is not.
    const DateTime afterLast = DateTime::FromDate(o.to->addDays(1));
    const TimesCsv csv(data.Times(), data.HoursDisplaySettings(), ctx.out);
    csv.Header();
    work.ForEach(QStringLiteral("EDT"), [&](const Record& r) {
        const DateTime in = r.Date(Times::InDate);
        // A row outside the period is skipped without ending the walk. The index goes by employee
        // before start time, so rows of the next employee that do lie in the period can follow one
        // that is too late.
        if (!(in < first) && in < afterLast) csv.Row(r);
        return true;
    });
    return 0;
}

int Accrue(CtlContext& ctx) {
    const PeriodOptions o = ParseOptions(ctx.args, {QStringLiteral("from"), QStringLiteral("to"),
                                                    QStringLiteral("employee")},
                                         {QStringLiteral("zero")});
    // Either both dates or neither: the override below reads *o.to after testing only o.from, and
    // relies on this check.
    if (o.from.has_value() != o.to.has_value()) throw UsageError{QStringLiteral("--from and --to go together")};
    RequireRight(ctx, "cmAccrue");
    Session& session = ctx.Open();
    DataModule& data = session.Data();
    const QString employee = EmployeeLink(data, o.employeeId);

    // Without --from the dialog gets a null QDate here and no override below, so the period is its
    // own choice.
    AccrualDialog dialog(data, session.Location(), AccrualSourcesOf(session.Copies()), ctx.progress,
                         o.from.value_or(QDate()));
    dialog.SetEmployee(employee);
    dialog.SetZeroPrevious(o.zero);
    // The dates count only as an override of the dialog's own period, so the switch is set
    // together with both of them.
    if (o.from) {
        dialog.SetOverrideDates(true);
        dialog.SetStartDate(*o.from);
        dialog.SetEndDate(*o.to);
    }
    dialog.Run();
    for (const QString& line : dialog.Results()) ctx.out << line << Qt::endl;
    return 0;
}

}  // namespace

void AddOvertimeCommands(std::vector<CtlCommand>& commands) {
    // Marked as reading the database, since the calculated rows go to memory and standard output.
    // The accrue entry below carries no such mark.
    commands.push_back({"overtime",
                        "overtime --from YYYY-MM-DD --to YYYY-MM-DD [--employee ID] [--all-types] [--late MINUTES]",
                        "splits the period's time records into regular, overtime and double time (or picks the "
                        "late arrivals) and prints those that start in the period as CSV with their seconds and "
                        "hours (needs cmReports)",
                        Overtime, "horvikctl --data DIR --user ADMIN overtime --from 2026-12-07 --to 2026-12-13",
                        CtlDatabase::Reads});
    commands.push_back({"accrue", "accrue [--employee ID] [--from YYYY-MM-DD --to YYYY-MM-DD] [--zero]",
                        "accrues vacation and sick time since each employee's last accrual, or over the dates "
                        "given (--zero: previously accrued hours start from 0), and prints the results (needs "
                        "cmAccrue)",
                        Accrue, "horvikctl --data DIR --user ADMIN accrue --from 2026-01-01 --to 2026-12-31"});
}

}  // namespace horvik::ctl
