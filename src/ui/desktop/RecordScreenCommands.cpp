/*
 * Opens the record, time and log screens as tabs of the main window. Each opening builds a model,
 * wraps it in a widget, connects the widget's signals to the window, adds the tab and only then
 * lets the widget show its state. Hooks on the record model lead on to the log viewer, to printing
 * and to the reports, so the screens need not know the program. A log-in closes the tabs again
 * through a closer registered with the current user.
 */
#include "access/AccessControl.h"
#include "access/CurrentUser.h"
#include "access/screens/RecordScreens.h"
#include "shell/Session.h"
#include "shell/TimeClockStation.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/QtInteraction.h"
#include "ui/screens/ListViewModel.h"
#include "ui/screens/LogViewerWidget.h"
#include "ui/screens/RecordScreenWidget.h"
#include "ui/screens/SaveChgForm.h"
#include "ui/screens/ScreenPrint.h"
#include "ui/screens/TimeScreenWidgets.h"
#include "ui/windows/MainWindow.h"

namespace horvik::ui {

namespace {

// Each name serves twice: as the command registered below and as the key by which
// OpenCommandScreen picks the screen. A name added here must be known there as well.
constexpr const char* kScreenCommands[] = {"fvPER", "fvAcct", "feAcct", "fvSP", "fvDept", "fvLoc", "feLoc"};

ScreenContext ContextOf(DesktopProgram& program, ScreenRights& rights) {
    DataModule& data = program.TheSession()->Data();
    return {program.TheInteraction(), rights, LogDisplay(data.Per(), data.Loc())};
}

void OpenLogViewer(DesktopProgram& program, const QString& table, const QString& key) {
    DataModule& data = program.TheSession()->Data();
    auto viewer = std::make_unique<TChgLogForm>(data.Log(), data.Tables(), LogDisplay(data.Per(), data.Loc()));
    // The log is loaded while this function still owns the viewer; the next line moves it into the
    // widget and leaves the pointer empty. The notice is held back until the tab is filled, so the
    // message appears over the finished screen.
    const std::optional<QString> notice = viewer->ShowRecordLog(table, key);
    auto* widget = new LogViewerWidget(std::move(viewer));
    MainWindow* window = program.Window();
    // With the window as context the connection is dropped when either side is destroyed, so the
    // raw pointers in the lambda are not used after that.
    QObject::connect(widget, &LogViewerWidget::closeRequested, window,
                     [window, widget] { window->CloseScreenTab(widget); });
    window->AddScreenTab(widget, TChgLogForm::Caption());
    widget->ShowEntries();
    if (notice) program.TheInteraction().ShowInformation(*notice);
}

void OpenScreen(DesktopProgram& program, const QString& command) {
    Session& session = *program.TheSession();
    TimeClockStation& station = *program.Station();
    // The widget calls this maker with the rights object it was given, so model and widget work
    // under the same rights. The command name is captured by value, which keeps the maker valid
    // after this function returns.
    const RecordScreenWidget::ModelMaker make = [&program, &session, command](ScreenRights& rights) {
        return OpenCommandScreen(command, {session.Data(), session.Location(), {}}, ContextOf(program, rights));
    };
    auto* widget = new RecordScreenWidget(std::make_unique<AccessScreenRights>(station.Access(), station.User()), make,
                                          ListSources{session.Formulas(), &session.Store(), &session.Copies()});
    TBrowScr& model = widget->Model();
    // The hooks are set before the tab is added and the state shown, so they are in place by the
    // time the user can reach the screen.
    model.showRecordLog = [&program](const QString& table, const QString& key) { OpenLogViewer(program, table, key); };
    model.printScreen = [widget] { PrintScreen(*widget); };
    // Scanning a badge finds an employee, so just this one screen gets the button.
    if (command == QStringLiteral("fvPER")) AddBadgeScan(program, *widget);
    model.runReport = [&program](const QString& table) { RunReportOfTable(program, table); };
    MainWindow* window = program.Window();
    QObject::connect(widget, &RecordScreenWidget::captionChanged, window,
                     [window, widget](const QString& caption) { window->SetScreenTabCaption(widget, caption); });
    QObject::connect(widget, &RecordScreenWidget::closeRequested, window,
                     [window, widget] { window->CloseScreenTab(widget); });
    // The tab must exist before ShowState: a caption change sent from there goes to
    // SetScreenTabCaption, which needs a tab for this widget.
    window->AddScreenTab(widget, model.Caption());
    widget->ShowState();
}

// Shows a time screen in its own tab, which follows the screen's caption and closes when it asks to.
void AddTimeScreenTab(DesktopProgram& program, TimeScreenFrame* widget) {
    MainWindow* window = program.Window();
    QObject::connect(widget, &TimeScreenFrame::captionChanged, window,
                     [window, widget](const QString& caption) { window->SetScreenTabCaption(widget, caption); });
    QObject::connect(widget, &TimeScreenFrame::closeRequested, window,
                     [window, widget] { window->CloseScreenTab(widget); });
    // The tab starts without a caption and gets it from captionChanged, so the connection above
    // has to be made before ShowState runs.
    window->AddScreenTab(widget, QString());
    widget->ShowState();
}

// The returned query asks access control anew on each call and looks up the station each time, so
// it keeps no copy of a right.
RightsQuery CheckRightOf(DesktopProgram& program) {
    return [&program](const QString& right) { return program.Station()->Access().CheckRight(right); };
}

void OpenTimeRecords(DesktopProgram& program) {
    PunchContext& punches = program.Station()->Punches();
    auto model = std::make_unique<TTimeScr>(punches, CheckRightOf(program));
    // When the model does not open, no widget or tab is made and the model is freed on return.
    if (!model->Open(TimeRecordFilter{})) return;
    Session& session = *program.TheSession();
    AddTimeScreenTab(program, new TimeRecordScreenWidget(std::move(model), punches,
                                                         ListSources{session.Formulas(), &session.Store(), &session.Copies()}));
}

void OpenClockedInRows(DesktopProgram& program) {
    PunchContext& punches = program.Station()->Punches();
    Session& session = *program.TheSession();
    // Unlike the time records, this model is not opened here first, so there is no early way out
    // and a tab is added each time.
    AddTimeScreenTab(program, new InScreenWidget(std::make_unique<TInScr>(punches, CheckRightOf(program)), punches,
                                                 ListSources{session.Formulas(), &session.Store(), &session.Copies()}));
}

}  // namespace

void AddRecordScreenCommands(DesktopProgram& program) {
    for (const char* name : kScreenCommands) {
        // The string is made inside the loop and copied into the lambda, so each command keeps its
        // own name.
        const QString command = QString::fromLatin1(name);
        program.AddCommand(command, [&program, command] { OpenScreen(program, command); });
    }
    program.AddCommand(QStringLiteral("fvTimes"), [&program] { OpenTimeRecords(program); });
    program.AddCommand(QStringLiteral("feIn"), [&program] { OpenClockedInRows(program); });
    program.AddCommand(QStringLiteral("fvLog"), [&program] {
        OpenLogViewer(program, QString(), QString());
    });
    // The step gives the direction: 1 goes to the next tab, -1 to the previous one.
    program.AddCommand(QStringLiteral("NextWindow"), [&program] { program.Window()->CycleTabs(1); });
    program.AddCommand(QStringLiteral("PreviousWindow"), [&program] { program.Window()->CycleTabs(-1); });
    program.TheInteraction().AddDialogRunner([](DialogModel& dialog, QWidget* parent) -> std::optional<bool> {
        auto* changes = dynamic_cast<SaveChg*>(&dialog);
        if (changes == nullptr) return std::nullopt;
        return ExecAndFree(new SaveChgForm(*changes, parent));
    });
}

// A log-in closes every screen, so that none keeps the rights of the user before.
void ConnectRecordScreens(DesktopProgram& program) {
    program.Station()->User().AddScreenCloser([&program] { program.Window()->CloseScreenTabs(); });
}

}  // namespace horvik::ui
