/*
 * Opens the mail screens and connects mail to punching, log-in and the clock tick. All ways to
 * read mail, by command, from access control, after a punch or from the new-mail notice, end in
 * one function that loads the owner and shows a single reused window. The archive is a separate
 * window made for each opening. The connecting step needs the station and the session to exist
 * already, and the hooks it leaves behind keep references to the program and its data.
 */
#include "mail/NewMail.h"
#include "mail/PunchedMail.h"
#include "shell/TimeClockStation.h"
#include "store/schema/LocTable.h"
#include "timeclock/AutomaticTasks.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/QtInteraction.h"
#include "ui/mail/MailWindow.h"
#include "ui/windows/MainWindow.h"

#include <memory>

namespace horvik::ui {

namespace {

// The one mail screen, created on first use and refreshed for each owner after.
void OpenMailFor(DesktopProgram& program, const QString& employee) {
    MainWindow* window = program.Window();
    DataModule& data = program.TheSession()->Data();
    // The search goes by object name among the window's direct children. A mail screen with
    // another name or parent would not be found, and a second one would be created beside it.
    auto* mail = window->findChild<MailWindow*>(QStringLiteral("MailWindow"), Qt::FindDirectChildrenOnly);
    if (mail == nullptr) mail = new MailWindow(data, program.TheInteraction(), window);
    mail->Open(LoadMailOwner(data, employee));
    mail->show();
    mail->raise();
    mail->activateWindow();
}

void OpenArchive(DesktopProgram& program) {
    MainWindow* window = program.Window();
    auto* archive = new MailArchiveWindow(program.TheSession()->Data(), program.TheInteraction(),
                                          program.Station()->User().Link(), window);
    // Nothing looks for an archive window to use it again, so each one frees itself on closing;
    // otherwise they would pile up under the main window until it ends.
    archive->setAttribute(Qt::WA_DeleteOnClose);
    archive->show();
}

}  // namespace

void AddMailCommands(DesktopProgram& program) {
    program.AddCommand(QStringLiteral("fvMail"),
                       [&program] { OpenMailFor(program, program.Station()->User().Link()); });
    program.AddCommand(QStringLiteral("fvSent"), [&program] { OpenArchive(program); });
}

void ConnectDesktopMail(DesktopProgram& program, AutomaticTaskHooks& hooks) {
    TimeClockStation& station = *program.Station();
    Session& session = *program.TheSession();
    DataModule& data = session.Data();
    AccessControl& access = station.Access();
    access.unreadMailCount = [&data](const QString& employee) { return CountNewMail(data, employee); };
    access.openMail = [&program] { OpenMailFor(program, program.Station()->User().Link()); };

    PunchedMailPorts punched;
    // Only the yes or no of the password dialog is passed on. The caller supplies the expectation,
    // so the password asked for can be that of the employee who punched, not of the logged-in
    // user.
    punched.askPassword = [&access](const PasswordDialogModel::Expectation& expected) {
        return access.AskPassword(QString(), expected).ok;
    };
    punched.open = [&program](const QString& employee) { OpenMailFor(program, employee); };
    ConnectPunchedMail(station.Punches().Ports(), data, session.Location().Configuration(), station.Passwords(),
                       std::move(punched));

    // Shared ownership is needed because both the screen closer and the tick hook below keep the
    // notice after this function has returned, and either may be released first.
    auto notice = std::make_shared<NewMailNotice>(data, program.TheInteraction(), [&program](const QString& employee) {
        OpenMailFor(program, employee);
    });
    // A log-in closes the mail screens, which show the previous owner's mail under his rights, and asks
    // about new mail again even if it was declined before.
    CurrentUser& user = station.User();
    user.AddScreenCloser([notice, &program] {
        // The list of children is complete before the loop starts, so closing a screen does not
        // disturb the iteration. The casts leave the main window's other children open.
        for (QWidget* screen : program.Window()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<MailWindow*>(screen) != nullptr || qobject_cast<MailArchiveWindow*>(screen) != nullptr) {
                screen->close();
            }
        }
        notice->LoggedIn();
    });
    // The setting and the user are read on each tick rather than captured, so the notice follows a
    // log-in without being connected again.
    hooks.newMailNotice = [notice, &program] {
        TimeClockStation& s = *program.Station();
        (void)notice->Tick(program.TheSession()->Location().Configuration().Bool(Loc::ShowMail), s.User().Link());
    };
}

}  // namespace horvik::ui
