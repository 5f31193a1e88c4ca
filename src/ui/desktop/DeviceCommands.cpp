/*
 * Connects the badge scanner, the workstation settings and the fingerprint window to the program's
 * commands. A command builds a dialog model and hands it to RunDialog; the runners registered here
 * recognise a model by its dynamic type, wrap it in its Qt form and return nothing for a model of
 * another type. The settings form gets a callback that opens the scanner set-up as a further
 * dialog. The lambdas hold the program by reference and look up its session when they run, so the
 * program must outlive them.
 */
#include "access/devices/FingerprintWindow.h"
#include "access/devices/ScanSetup.h"
#include "access/devices/SerialPort.h"
#include "shell/Session.h"
#include "shell/WorkstationSettingsDialog.h"
#include "store/Caches.h"
#include "store/DataModule.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/BadgeCaptureForm.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/QtInteraction.h"
#include "ui/dialogs/WorkstationSettingsForm.h"
#include "ui/screens/BadgeScanButton.h"

#include <QFileInfo>

namespace horvik::ui {

namespace {

// The scanner set-up of the settings screen's scanner button: the port chosen, nothing on Cancel.
std::optional<int> SetUpScanner(DesktopProgram& program, int port) {
    BadgeScanner* scanner = program.Scanner();
    Session* session = program.TheSession();
    // Without a scanner or a session the result is the same as on Cancel, so the caller can't tell
    // the cases apart.
    if (scanner == nullptr || session == nullptr) return std::nullopt;
    // The last argument tells the dialog whether a port is present: port n counts when its device
    // path exists in the file system.
    TScanForm setup(*scanner, ScanLookup{session->Copies().PerMem(), session->Data().Per()}, program.TheInteraction(),
                    port, [](int n) { return QFileInfo::exists(ScannerDevice(n, QString())); });
    if (!program.TheInteraction().RunDialog(setup)) return std::nullopt;
    return setup.SelectedPort();
}

}  // namespace

void AddBadgeScan(DesktopProgram& program, RecordScreenWidget& employeeScreen) {
    Session& session = *program.TheSession();
    // The scanner is passed as a lookup, not as a pointer, so the button sees the scanner the
    // program has at the time of the scan. The session is used at once and must already exist.
    AddBadgeScanButton(
        employeeScreen, [&program] { return program.Scanner(); },
        ScanLookup{session.Copies().PerMem(), session.Data().Per()}, program.TheInteraction());
}

void AddDeviceCommands(DesktopProgram& program) {
    program.TheInteraction().AddDialogRunner([](DialogModel& dialog, QWidget* parent) -> std::optional<bool> {
        auto* capture = dynamic_cast<BadgeCapture*>(&dialog);
        if (capture == nullptr) return std::nullopt;
        return ExecAndFree(new BadgeCaptureForm(*capture, parent));
    });
    program.TheInteraction().AddDialogRunner([&program](DialogModel& dialog, QWidget* parent) -> std::optional<bool> {
        auto* settings = dynamic_cast<Twscfg*>(&dialog);
        if (settings == nullptr) return std::nullopt;
        return ExecAndFree(new WorkstationSettingsForm(
            *settings, program.TheInteraction(), [&program](int port) { return SetUpScanner(program, port); },
            parent));
    });
    program.AddCommand(QStringLiteral("cmWS"), [&program] {
        Session& session = *program.TheSession();
        Twscfg screen(session.Store(), session.Location().Configuration(), program.Workstation());
        // Both choice lists must be filled before RunDialog, because the form is built from this
        // model inside that call.
        screen.employees = LookupChoices(session.Copies().PerMem(), session.Data().Per());
        screen.departments = LookupChoices(session.Copies().DeptMem(), session.Data().Dept());
        // Cancel leaves here, before the running program takes over any new settings.
        if (!program.TheInteraction().RunDialog(screen)) return;
        program.ApplyWorkstationSettings(screen.Saved());
    });
    program.AddCommand(QStringLiteral("cmRegFP"), [&program] {
        TfpFrm* window = program.Fingerprint();
        if (window == nullptr) {
            program.TheInteraction().ShowError(QString::fromLatin1(kFingerprintNotEnabled));
            return;
        }
        // The window belongs to the program and is used again, so the password box and the mode
        // are set on each run. Close follows whatever the dialog's answer was.
        window->SetPasswordBox(false);
        window->Show();
        window->SetMode(FingerMode::Enroll);
        (void)program.TheInteraction().RunDialog(*window);
        window->Close();
    });
}

}  // namespace horvik::ui
