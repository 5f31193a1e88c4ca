/*
 * Runs payroll exports from the command line by filling in the desktop program's export dialogs
 * and pressing their button. A table of formats gives each one its right, its options and a
 * factory for its dialog. The arguments are parsed against that entry first, then the right is
 * checked, the session opened and the employee IDs turned into links. The dialog built from all
 * this writes the file, and its outcome becomes the exit code; iif has no factory and branches off
 * to its own function. A second command hands its arguments to the start-up parser instead and
 * runs the DataTel export from the resulting plan.
 */
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "app/ctl/QuickBooksCommands.h"
#include "interchange/payroll/AdpExport.h"
#include "interchange/payroll/DataTelExport.h"
#include "interchange/payroll/EasyPayExport.h"
#include "interchange/payroll/PaychexExport.h"
#include "interchange/payroll/PayrollCsExport.h"
#include "interchange/payroll/SharpExport.h"
#include "shell/CommandLine.h"
#include "shell/PayrollSetup.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace horvik::ctl {

namespace {

// The options of one run: the shared ones, and the format's own by name (a switch has an empty value).
struct ExportOptions {
    QString format;
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString out;
    // IDs as typed, one for each --employee; Export turns them into links. An empty list means all
    // employees.
    QStringList employeeIds;
    // Keys carry no dashes, and a negated switch has a key of its own: --no-zero is stored as
    // "no-zero", not as a false "zero".
    QHash<QString, QString> own;

    [[nodiscard]] bool Has(const char* name) const { return own.contains(QString::fromLatin1(name)); }
    // A name that was not given yields an empty string as well, so callers that must tell the two
    // apart ask Has first.
    [[nodiscard]] QString Value(const char* name) const { return own.value(QString::fromLatin1(name)); }
    // --name sets it, --no-name clears it, neither leaves it as the dialog started.
    [[nodiscard]] std::optional<bool> Choice(const char* name) const {
        // The positive name is looked at first and would win over its negation; ParseOptions
        // refuses the pair before anyone asks.
        if (Has(name)) return true;
        if (own.contains(QStringLiteral("no-") + QString::fromLatin1(name))) return false;
        return std::nullopt;
    }
};

// One row of the format table. The option names stand here without dashes, and ParseOptions feeds
// them to ReadOptions, so an option has to be listed here before a factory can see it.
struct ExportFormat {
    const char* name;
    const char* right;  // the desktop command whose right the export needs
    // Options that take a value, on top of the four that every format shares.
    QStringList valued;
    // Options without a value. A "no-" form has to be listed too, because nothing derives it from
    // the positive name.
    QStringList switches;
    // The dialog with the format's options applied; none for iif, which has a run of its own.
    std::function<std::unique_ptr<PayrollExport>(PayrollContext, const ExportOptions&)> make;
};

// Like the other factories, this dereferences the two dates unchecked: ParseOptions has thrown
// already if one is missing.
std::unique_ptr<PayrollExport> MakeAdp(PayrollContext context, const ExportOptions& o) {
    auto dialog = std::make_unique<TExpADP>(std::move(context), *o.from, *o.to);
    // Without --batch the setter is not called and the dialog keeps the batch it started with.
    if (o.Has("batch")) dialog->SetBatchID(o.Value("batch"));
    return dialog;
}

std::unique_ptr<PayrollExport> MakePaychex(PayrollContext context, const ExportOptions& o) {
    auto dialog = std::make_unique<TExpPayChex>(std::move(context), *o.from, *o.to);
    // Three outcomes: --rates sets true, --no-rates sets false, and with neither the dialog's own
    // starting choice stands.
    if (const auto rates = o.Choice("rates")) dialog->SetUseHVRates(*rates);
    if (const auto zero = o.Choice("zero")) dialog->SetExpZero(*zero);
    // Unlike the two choices above this is set in every run, so leaving out --with-dept means
    // false.
    dialog->SetUseDept(o.Has("with-dept"));
    return dialog;
}

std::unique_ptr<PayrollExport> MakeMillennium(PayrollContext context, const ExportOptions& o) {
    auto dialog = std::make_unique<TExpSharp>(std::move(context), *o.from, *o.to);
    if (const auto zero = o.Choice("zero")) dialog->SetExpZero(*zero);
    return dialog;
}

std::unique_ptr<PayrollExport> MakeEasyPay(PayrollContext context, const ExportOptions& o) {
    auto dialog = std::make_unique<TExpEPay>(std::move(context), *o.from, *o.to);
    // The text becomes a date only here, after the right was checked and the session opened,
    // unlike --from and --to, which are converted during parsing.
    if (o.Has("card-date")) dialog->SetTcDate(DateOption(o.Value("card-date"), QStringLiteral("--card-date")));
    // There is no --no-rates for this format; a missing --rates sets false.
    dialog->SetHvPayrates(o.Has("rates"));
    return dialog;
}

std::unique_ptr<PayrollExport> MakePayrollCs(PayrollContext context, const ExportOptions& o) {
    return std::make_unique<TExpCS>(std::move(context), *o.from, *o.to);
}

std::unique_ptr<PayrollExport> MakeDataTel(PayrollContext context, const ExportOptions& o) {
    auto dialog = std::make_unique<TExpDTel>(std::move(context), *o.from, *o.to);
    // Called in every run; without --pay-cycle the dialog is given an empty string.
    dialog->SetPayCycle(o.Value("pay-cycle"));
    return dialog;
}

// The table is built on the first call and then lives unchanged until the program ends, so the
// references and pointers into it that FormatNamed and ParseOptions hand out stay valid.
const std::vector<ExportFormat>& Formats() {
    static const std::vector<ExportFormat> formats = {
        {"adp", "cmADPExport", {QStringLiteral("batch")}, {}, MakeAdp},
        {"paychex",
         "cmPayChexExport",
         {},
         {QStringLiteral("rates"), QStringLiteral("no-rates"), QStringLiteral("zero"), QStringLiteral("no-zero"),
          QStringLiteral("with-dept")},
         MakePaychex},
        {"millennium", "cmSharpExport", {}, {QStringLiteral("zero"), QStringLiteral("no-zero")}, MakeMillennium},
        {"easypay", "cmEasyPay", {QStringLiteral("card-date")}, {QStringLiteral("rates")}, MakeEasyPay},
        {"payrollcs", "cmPayrollCS", {}, {}, MakePayrollCs},
        {"datatel", "CMEXPORTDATATEL", {QStringLiteral("pay-cycle")}, {}, MakeDataTel},
        {"iif",
         "cmExportQuickbooks",
         {QStringLiteral("dept")},
         {QStringLiteral("new-only"), QStringLiteral("no-zero"), QStringLiteral("not-billable")},
         nullptr},
    };
    return formats;
}

const ExportFormat& FormatNamed(const QString& name) {
    for (const ExportFormat& f : Formats()) {
        // The comparison is exact, so "ADP" is refused where "adp" is found.
        if (name == QString::fromLatin1(f.name)) return f;
    }
    throw UsageError{QStringLiteral("unknown export format ") + name};
}

// Returns the checked options and points format at the table entry. After a normal return both
// dates are set, which the factories and Export rely on.
ExportOptions ParseOptions(const QStringList& args, const ExportFormat*& format) {
    // The format must come first, because the options allowed after it depend on it.
    if (args.isEmpty() || args.front().startsWith(QStringLiteral("--"))) {
        throw UsageError{QStringLiteral("export needs a FORMAT")};
    }
    ExportOptions o;
    o.format = args.front();
    format = &FormatNamed(o.format);
    // For adp this gives from, to, out, employee and batch.
    const QStringList valued = QStringList{QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("out"),
                                           QStringLiteral("employee")} +
                               format->valued;
    ReadOptions(args, 1, valued, format->switches, QStringLiteral("unexpected argument for ") + o.format + QStringLiteral(": "),
                [&o](const QString& name, const QString& option, const QString& value) {
                    if (name == QStringLiteral("from")) {
                        o.from = DateOption(value, option);
                    } else if (name == QStringLiteral("to")) {
                        o.to = DateOption(value, option);
                    } else if (name == QStringLiteral("out")) {
                        o.out = value;
                    } else if (name == QStringLiteral("employee")) {
                        // Appended rather than assigned, so --employee can be repeated; the other
                        // shared options keep their last value.
                        o.employeeIds << value;
                    } else {
                        o.own.insert(name, value);
                    }
                });
    // Only paychex lists both names. The easypay format has --rates alone, so there a missing
    // switch already means no.
    if (o.own.contains(QStringLiteral("rates")) && o.own.contains(QStringLiteral("no-rates")))
        throw UsageError{QStringLiteral("--rates and --no-rates exclude each other")};
    // This can only strike paychex and millennium; iif knows --no-zero without a positive form.
    if (o.Has("zero") && o.Has("no-zero")) throw UsageError{QStringLiteral("--zero and --no-zero exclude each other")};
    if (!o.from || !o.to) throw UsageError{QStringLiteral("export needs --from and --to")};
    // The QuickBooks dialog refuses the reversed period itself.
    if (*o.to < *o.from && format->make) throw UsageError{QStringLiteral("--to lies before --from")};
    return o;
}

int Export(CtlContext& ctx) {
    const ExportFormat* format = nullptr;
    const ExportOptions o = ParseOptions(ctx.args, format);
    // Each format has its own right, so this has to wait until the arguments have named the
    // format.
    RequireRight(ctx, format->right);
    Session& session = ctx.Open();
    DataModule& data = session.Data();
    QStringList links;
    for (const QString& id : o.employeeIds) links << EmployeeLink(data, id);
    // An empty std::function tests as false, which is how the iif row marks itself.
    if (!format->make) {
        return ExportIif(ctx, session,
                         IifExportChoices{*o.from, *o.to, o.out, links, o.Value("dept"), o.Has("new-only"),
                                          o.Has("no-zero"), o.Has("not-billable")});
    }

    std::unique_ptr<PayrollExport> dialog = format->make(InterchangeContextOf(ctx, session), o);
    dialog->SetEmpLookups(links);
    // Without --out the dialog keeps its default file name, and that is the name printed at the
    // end.
    if (!o.out.isEmpty()) dialog->SetFileEdit(o.out);
    // Nobody looks at the file here.
    dialog->SetView(false);
    // Every outcome other than Written gives exit code 1, a declined overwrite question included,
    // and no path is printed.
    if (dialog->BitBtn1Click() != ExportOutcome::Written) return 1;
    ctx.out << dialog->FileEdit() << Qt::endl;
    return 0;
}

// The desktop program's unattended DataTel run, read by the same parser as its start-up.
int CommandLine(CtlContext& ctx) {
    const StartupPlan plan = ParseCommandLine(ctx.args, *ctx.interaction);
    // The start-up parser may accept arguments that do not describe a DataTel run; those are a
    // usage error here.
    if (!plan.dataTel) throw UsageError{QStringLiteral("command-line runs R datatel PAYCYCLE MMDDYYYY FILE")};
    RequireRight(ctx, "CMEXPORTDATATEL");
    Session& session = ctx.Open();
    const DataTelParameter& run = *plan.dataTel;
    // The run reports success as true, while the exit code needs 0 for success.
    return RunUnattendedDataTel(InterchangeContextOf(ctx, session), run.payCycle, run.endDate.Date(), run.file) ? 0 : 1;
}

}  // namespace

PayrollContext InterchangeContextOf(CtlContext& ctx, Session& session) {
    // horvikctl never views what it wrote.
    return PayrollContextOf(session, *ctx.interaction, ctx.progress);
}

// The option lists in the help text are written by hand. Nothing ties them to the table in
// Formats, so a new format or option has to be added in both places.
void AddExportCommands(std::vector<CtlCommand>& commands) {
    commands.push_back(
        {"export",
         "export FORMAT --from YYYY-MM-DD --to YYYY-MM-DD [--out FILE] [--employee ID]... [adp: --batch TEXT] "
         "[paychex: --rates|--no-rates --zero|--no-zero --with-dept] [millennium: --zero|--no-zero] "
         "[easypay: --card-date YYYY-MM-DD --rates] [datatel: --pay-cycle TEXT] "
         "[iif: --dept ID --new-only --no-zero --not-billable]",
         "writes the payroll file of a format (adp, paychex, millennium, easypay, payrollcs, datatel, iif) for "
         "the time records that start in the period, "
         "for the employees given (any case) or all, and prints its path; without --out the format's default "
         "file; an existing file is left as it is (the overwrite question takes its default No, exit 1); "
         "paychex and millennium without --rates/--zero use the location's choices and save them back "
         "iif writes QuickBooks time activities and marks the records it wrote as exported: --dept keeps the "
         "employees of one department, --new-only leaves out records exported before, --no-zero those without a "
         "pay rate, --not-billable flags the hours as not billable; it needs a company stamp from import-iif "
         "(needs the format's export command right)",
         Export, "horvikctl --data DIR --user ADMIN export adp --from 2026-12-06 --to 2026-12-12 --out adp.csv",
         CtlDatabase::Existing});
    // The date is the last day of the period: 12202026 covers 7 to 20 December 2026, 14 days with
    // both ends counted.
    commands.push_back({"command-line", "command-line R datatel PAYCYCLE MMDDYYYY FILE",
                        "runs the desktop program's unattended DataTel export: the 14 days ending on the date, all "
                        "employees, to FILE; an existing file is kept (the overwrite question takes its default "
                        "No, exit 1) (needs CMEXPORTDATATEL)",
                        CommandLine, "horvikctl --data DIR --user ADMIN command-line R datatel BW 12202026 dtel.csv",
                        CtlDatabase::Existing});
}

}  // namespace horvik::ctl
