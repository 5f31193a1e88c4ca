#pragma once

#include "core/Settings.h"
#include "shell/ClosingRules.h"
#include "shell/ViewState.h"
#include "shell/WorkstationSettings.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;

namespace horvik::ui {

// The report list panel before any report exists.
inline constexpr const char* kNoReportsText = "No reports yet";

class ClockPanel;
class TinyToolbar;
class TrayIcon;

// The frame of the program: menus, toolbar, the clock panel above the clocked-in list, the report list
// panel, the status bar, the tray icon and the tiny toolbar. It owns one QAction per command of the
// catalogue that has an action, named after the command; every other place of a command (clock panel
// button, tray menu, tiny toolbar button and menu entry) runs that action and follows its enabled state.
// The window decides nothing about rights or punches: it reports commands by name to the handler.
//
// The view toggles cmTimeClock, cmShowToolbar, cmShowClockedIn, cmTrayIcon and cmShowTinyToolbar are
// applied by the window itself whenever their checked state changes; the handler is told as for any
// other command.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // Reads the view state (defaults for the report dates from today's date) and the window placement
    // from userSettings and applies them; the window is not shown: ShowAtStart() does that. Both
    // userSettings and workstation are kept by reference and must outlive the window.
    MainWindow(Settings& userSettings, const WorkstationSettings& workstation, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The action of a catalogue command (name as in the catalogue, case ignored); nullptr for names
    // without an action.
    [[nodiscard]] QAction* Action(const QString& commandName) const;

    // Called once with the catalogue name for every trigger from any place. It runs inside Qt's event
    // handling and must not throw.
    void SetCommandHandler(std::function<void(const QString& commandName)> handler);
    // Enables or disables every place of every command; the Edit menu stays as it is.
    void EnableCommands(const std::function<bool(const QString& commandName)>& isEnabled);

    // The clock tick's texts; the clock display follows the time text.
    void ShowDateTime(const QString& dateText, const QString& timeText);
    // The two status bar panels: the current user's text ("Nobody logged in.") and the connection text
    // ("Database: " + folder or "Server: " + name), as CurrentUser makes them.
    void ShowStatus(const QString& userText, const QString& connectionText);
    void ShowTrayHint(const QString& hint, int picture);

    // Takes ownership of the list widget and shows it below the clock panel; an earlier one is deleted.
    void SetClockedInList(QWidget* list);
    // Takes ownership of the report list widget; the panel is shown only on request.
    void SetReportList(QWidget* list);
    void ShowReportList(bool show);
    [[nodiscard]] bool IsReportListShown() const;

    // The clock display's view state values; kept for the close.
    void SetClockDisplay(int mode, bool militaryTime, int digitalColor);

    // Checked: hides the main window and shows the tiny toolbar (made on first use); unchecked: the
    // reverse. Calling it again with the same state only shows again what should be shown.
    void ShowTinyToolbar(bool show);
    // The tiny toolbar stands in for the main window at start when the user left it so or the
    // workstation says "Always start as tiny toolbar".
    [[nodiscard]] bool StartsTiny() const;
    void ShowAtStart();

    // With a handler, every close (the window's close button, close(), the tiny toolbar's close) asks
    // it, with the tiny toolbar as origin while that is on screen; true lets the window close, and the
    // handler is expected to have saved through the Save calls below, as CloseProgram does. Without a
    // handler the window saves the view state and the placement itself, ignoring failures.
    void SetCloseHandler(std::function<bool(CloseOrigin origin)> handler);
    // Throw HorvikError when the store refuses a value.
    void SaveViewState();
    void SavePlacement();
    // Never throws: the tiny toolbar's close does not wait for its state.
    void SaveStayOnTop();

    // The user's view state as read at start; the report and time record screens share its values.
    [[nodiscard]] ViewStateKeeper& ViewKeeper() { return m_viewState; }

    // The record screens as tabs beside the time clock; the window takes each screen over. Closing deletes
    // it; the time clock's own tab stays.
    void AddScreenTab(QWidget* screen, const QString& caption);
    void SetScreenTabCaption(QWidget* screen, const QString& caption);
    void CloseScreenTab(QWidget* screen);
    void CloseScreenTabs();
    // To the next (1) or previous (-1) tab, around the end.
    void CycleTabs(int step);
    [[nodiscard]] QTabWidget* Tabs() const { return m_tabs; }

    [[nodiscard]] ClockPanel* Panel() const { return m_panel; }
    [[nodiscard]] QToolBar* Toolbar() const { return m_toolbar; }
    [[nodiscard]] TrayIcon* Tray() const { return m_tray; }
    // nullptr until the tiny toolbar is first shown.
    [[nodiscard]] TinyToolbar* Tiny() const { return m_tiny.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void MakeActions();
    void MakeMenus();
    void MakeEditMenu(QMenu* menu);
    void MakeToolbar();
    void MakeCentre();
    void MakeTray();
    void MakeStatusBar();
    // A place of a command that is not its action: it runs the action and follows its enabled state.
    void Follow(QAction* place, QAction* action);
    void ApplyToggle(const QString& commandName, bool checked);
    void ApplyTinyToolbar(bool show);
    void EnsureTinyToolbar();
    void RestoreViewState();
    void RestorePlacement();
    void RestoreToScreen();

    Settings& m_settings;
    const WorkstationSettings& m_workstation;
    ViewStateKeeper m_viewState;
    std::map<QString, QAction*> m_actions;  // by the upper-cased command name
    std::function<void(const QString&)> m_commandHandler;
    std::function<bool(CloseOrigin)> m_closeHandler;

    QToolBar* m_toolbar = nullptr;
    QSplitter* m_splitter = nullptr;
    QTabWidget* m_tabs = nullptr;
    ClockPanel* m_panel = nullptr;
    QWidget* m_listArea = nullptr;
    QWidget* m_list = nullptr;
    QDockWidget* m_reportPanel = nullptr;
    QLabel* m_userStatus = nullptr;
    QLabel* m_connectionStatus = nullptr;
    TrayIcon* m_tray = nullptr;
    std::unique_ptr<TinyToolbar> m_tiny;
    bool m_restoring = false;
    bool m_shownOnce = false;
};

}  // namespace horvik::ui
