/*
 * Imports from and exports to QuickBooks through two dialog models, each with its own form. The
 * one runner tries both types and returns nothing when neither fits. The dialog only gathers the
 * choices: the import or export itself runs after it was accepted. The view state of the main
 * window carries the path and the period from one run to the next.
 */
#include "interchange/quickbooks/QuickBooksExport.h"
#include "interchange/quickbooks/QuickBooksImport.h"
#include "shell/PayrollSetup.h"
#include "shell/Session.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/QtInteraction.h"
#include "ui/interchange/PayrollForms.h"
#include "ui/interchange/QuickBooksForms.h"
#include "ui/windows/MainWindow.h"


namespace horvik::ui {

namespace {

PayrollContext ContextOf(DesktopProgram& program) {
    return PayrollContextOf(*program.TheSession(), program.TheInteraction(), program.TheProgress(),
                            OpenWithDefaultProgram);
}

void ImportQuickBooks(DesktopProgram& program) {
    TImpQB dialog(ContextOf(program), program.Window()->ViewKeeper().State().qbPath);
    // Cancel changes nothing, so the reload of the clocked-in list is skipped too.
    if (!program.TheInteraction().RunDialog(dialog)) return;
    (void)dialog.Run();
    // Names of the clocked-in employees may have changed.
    program.ReloadClockedIn();
}

void ExportQuickBooks(DesktopProgram& program) {
    ViewState& view = program.Window()->ViewKeeper().State();
    Interaction& interaction = program.TheInteraction();
    TExpQBForm dialog(ContextOf(program), view.startDate, view.endDate, view.qbPath);
    // The stamp check comes first and stops the evaluation when it fails, so the dialog is not
    // shown then.
    if (!dialog.CheckStamp() || !interaction.RunDialog(dialog)) return;
    // The period is stored as soon as the dialog is accepted. Cancelling the file choice below
    // therefore keeps the new dates but leaves the remembered path as it was.
    view.startDate = dialog.StartDate();
    view.endDate = dialog.EndDate();
    const QString path = interaction.ChooseFile(dialog.SaveChoice());
    if (path.isEmpty()) return;
    // A failure to create the file was shown; the folder is remembered all the same.
    (void)dialog.Export(path);
    // The path is read from the dialog only after Export has had the chosen file, so the order of
    // these two steps matters.
    view.qbPath = dialog.QBPath();
}

}  // namespace

void AddQuickBooksCommands(DesktopProgram& program) {
    QtInteraction& interaction = program.TheInteraction();
    interaction.AddDialogRunner([&interaction](DialogModel& model, QWidget* parent) -> std::optional<bool> {
        if (auto* importing = dynamic_cast<TImpQB*>(&model))
            return ExecAndFree(new ImpQBForm(*importing, interaction, parent));
        if (auto* exp = dynamic_cast<TExpQBForm*>(&model)) return ExecAndFree(new ExpQBForm(*exp, interaction, parent));
        return std::nullopt;
    });
    program.AddCommand(QStringLiteral("cmImportQuickbooks"), [&program] { ImportQuickBooks(program); });
    program.AddCommand(QStringLiteral("cmExportQuickbooks"), [&program] { ExportQuickBooks(program); });
}

}  // namespace horvik::ui
