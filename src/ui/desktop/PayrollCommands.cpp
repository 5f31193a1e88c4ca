/*
 * Runs the payroll exports, which differ in their model class but share one form and one path. A
 * command takes the current export period, makes a fresh model with it and gives that to
 * RunDialog, where the single runner wraps it in the form. Each press of OK writes the dates and
 * the folder back to the program, so the next export, of whatever kind, starts from them.
 */
#include "interchange/payroll/AdpExport.h"
#include "interchange/payroll/DataTelExport.h"
#include "interchange/payroll/EasyPayExport.h"
#include "interchange/payroll/PaychexExport.h"
#include "interchange/payroll/PayrollCsExport.h"
#include "interchange/payroll/SharpExport.h"
#include "shell/PayrollSetup.h"
#include "shell/Session.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/QtInteraction.h"
#include "ui/interchange/PayrollForms.h"
#include "ui/windows/MainWindow.h"

#include <functional>
#include <memory>

namespace horvik::ui {

namespace {

using MakeExport = std::function<std::unique_ptr<PayrollExport>(PayrollContext, QDate, QDate)>;

// Hides the concrete export behind one function type, so that RunExport needs no template. Model
// must derive from PayrollExport and take the context and the two dates in this order.
template <class Model>
MakeExport Make() {
    return [](PayrollContext context, QDate start, QDate end) {
        return std::make_unique<Model>(std::move(context), start, end);
    };
}

// Each press of OK stores the dialog's dates into the shared period pair and its file's folder as the
// export folder, even when the dialog stays open.
void KeepChoices(DesktopProgram& program, const PayrollExport& model) {
    KeepExportPeriod(program, model.StartDate(), model.EndDate());
    program.TheSession()->TheFolders().ChooseExport(model.ChosenFolder());
}

// A run of an export command: its dialog over the shared period pair.
void RunExport(DesktopProgram& program, const MakeExport& make) {
    // The dates are copied out before the dialog opens; changes come back only through
    // KeepChoices. The dialog's answer can therefore be ignored below, since a press of OK has
    // already stored what is to be kept.
    const auto [start, end] = ExportPeriod(program);
    const std::unique_ptr<PayrollExport> model = make(PayrollContextOf(*program.TheSession(), program.TheInteraction(),
                                                                       program.TheProgress(), OpenWithDefaultProgram),
                                                      start, end);
    (void)program.TheInteraction().RunDialog(*model);
}

}  // namespace

void AddPayrollCommands(DesktopProgram& program) {
    program.TheInteraction().AddDialogRunner([&program](DialogModel& dialog,
                                                              QWidget* parent) -> std::optional<bool> {
        // The cast is to the common base, so this one runner serves each export in the table
        // below, and a new export needs only a new row there.
        auto* model = dynamic_cast<PayrollExport*>(&dialog);
        if (model == nullptr) return std::nullopt;
        Session& session = *program.TheSession();
        auto* form =
            new PayrollForm(*model, session.Copies().PerMem(), session.Data().Per(), program.TheInteraction(), parent);
        form->SetStartFolder(session.TheFolders().ChosenExport());
        // The form is also the connection's context, so the connection ends with it. The raw model
        // pointer holds until then, because RunExport owns the model until RunDialog returns.
        QObject::connect(form, &PayrollForm::okRun, form, [&program, model] { KeepChoices(program, *model); });
        return ExecAndFree(form);
    });
    const std::pair<const char*, MakeExport> commands[] = {
        {"cmADPExport", Make<TExpADP>()},     {"cmPayChexExport", Make<TExpPayChex>()},
        {"cmSharpExport", Make<TExpSharp>()}, {"cmPayrollCS", Make<TExpCS>()},
        {"cmEasyPay", Make<TExpEPay>()},      {"CMEXPORTDATATEL", Make<TExpDTel>()},
    };
    for (const auto& [name, make] : commands) {
        // The maker is copied into the command, because the table is local and gone when this
        // function returns, while the command runs later.
        program.AddCommand(QString::fromLatin1(name), [&program, make = make] { RunExport(program, make); });
    }
}

}  // namespace horvik::ui
