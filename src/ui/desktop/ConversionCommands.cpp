/*
 * Connects the conversion of legacy data to the desktop. The command hands a model to the
 * interaction, whose dialog runner recognises it and opens a ConversionWindow, and that window
 * calls RunConversion back. RunConversion supplies the ports and refreshes the in-memory state
 * afterwards.
 */
#include "access/Passwords.h"
#include "interchange/legacy/ConversionForm.h"
#include "maintenance/Backup.h"
#include "shell/Session.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/QtInteraction.h"
#include "ui/interchange/ConversionWindow.h"

namespace horvik::ui {

namespace {

// Convert Now of the dialog: the backup command first, the clock's work held back meanwhile, and the
// in-memory copies and the clocked-in list reloaded after.
void RunConversion(DesktopProgram& program, TConvFrm& model, Progress& progress) {
    Session& s = *program.TheSession();
    Interaction& interaction = program.TheInteraction();
    // The ports are filled by position, so their order must follow the struct's; the empty braces
    // leave one port at its default.
    const LegacyConversionPorts ports{
        s.Data(),
        s.Location(),
        interaction,
        progress,
        ReadPasswordSettings(s.Store()),
        [&] {
            // The converter learns only yes or no: a backup that returns no value counts as not
            // done.
            return BackupAllData({s.Db(), s.Location(), s.TheFolders().Backup(), interaction, program.TheProgress()})
                .has_value();
        },
        {},
        [&program](bool on) {
            if (on) {
                program.Ready().Raise();
            } else {
                program.Ready().Lower();
            }
        }};
    const LegacyConversionResult result = model.ConvertNow(ports);
    // Without a conversion there is nothing new to apply, so configuration, caches and list stay
    // as they are.
    if (!result.converted) return;
    // The old configuration may have reached the Current location.
    s.ApplyConfiguration();
    s.Copies().ReloadCaches();
    program.ReloadClockedIn();
}

}  // namespace

void AddConversionCommands(DesktopProgram& program) {
    program.TheInteraction().AddDialogRunner([&program](DialogModel& dialog, QWidget* parent) -> std::optional<bool> {
        auto* model = dynamic_cast<TConvFrm*>(&dialog);
        // No value means that this runner does not handle the dialog; only a TConvFrm is taken
        // here.
        if (model == nullptr) return std::nullopt;
        return ExecAndFree(new ConversionWindow(
            *model, [&program](TConvFrm& m, Progress& progress) { RunConversion(program, m, progress); }, parent));
    });
    program.AddCommand(QStringLiteral("cmImportfromHorvik"), [&program] {
        TConvFrm model(program.TheSession()->Store());
        (void)program.TheInteraction().RunDialog(model);
    });
}

}  // namespace horvik::ui
