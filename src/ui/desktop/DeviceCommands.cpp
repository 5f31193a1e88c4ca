#include "access/devices/FingerprintWindow.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/QtInteraction.h"

namespace horvik::ui {

void AddDeviceCommands(DesktopProgram& program) {
    program.AddCommand(QStringLiteral("cmRegFP"), [&program] {
        TfpFrm* window = program.Fingerprint();
        if (window == nullptr) {
            program.TheInteraction().ShowError(QString::fromLatin1(kFingerprintNotEnabled));
            return;
        }
        window->SetPasswordBox(false);
        window->Show();
        window->SetMode(FingerMode::Enroll);
        (void)program.TheInteraction().RunDialog(*window);
        window->Close();
    });
}

}  // namespace horvik::ui
