/*
 * Drives the main window through its actions, shortcuts, buttons and menus, and checks that a
 * command reaches the handler once, under its catalogue name. The fixture gives the windows of a
 * test the same in-memory settings and gathers the handled names in calls. A test can therefore
 * close a window, call Open again and see what the next start makes of the stored state. Tests
 * that send keys or need focus must make the window active first. The tray icon is tested on its
 * own at the end, with a function in place of the desktop's tray.
 */
#include "ui/windows/MainWindow.h"

#include "core/CommandCatalogue.h"
#include "shell/ViewState.h"
#include "shell/WindowPlacement.h"
#include "ui/windows/ClockPanel.h"
#include "ui/windows/TinyToolbar.h"
#include "shell/ClockTick.h"
#include "ui/windows/TrayIcon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <vector>

namespace horvik::ui {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    void Open() {
        // The new window is built before the assignment destroys the old one, so anything it is to
        // restore must already be in the settings. Tests that reopen close the old window first
        // for that reason.
        window = std::make_unique<MainWindow>(settings, workstation);
        // Set anew for the new window; calls itself is not cleared, so names from before an Open
        // stay in it.
        window->SetCommandHandler([this](const QString& name) { calls.push_back(name); });
    }

    static void ShowActive(QWidget& widget) {
        widget.show();
        widget.activateWindow();
        // show() returns before the window system has made the window active, and shortcuts and
        // focus depend on that. The assertion ends this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    }

    QMenu* Menu(const char* objectName) const {
        // Null when the menu bar holds no menu with that object name; the name must match the one
        // the window sets.
        return window->menuBar()->findChild<QMenu*>(QLatin1String(objectName));
    }

    // The command names of a place's entries in order; separators as empty names.
    static std::vector<QString> EntryNames(const QWidget* place) {
        std::vector<QString> names;
        for (const QAction* action : place->actions()) {
            QString name = action->objectName();
            // Some menus hold an action of their own for a command, named with this ending.
            // Without it, cmImportfromHorvikMenuEntry compares equal to the command
            // cmImportfromHorvik.
            name.remove(QStringLiteral("MenuEntry"));
            names.push_back(action->isSeparator() ? QString() : name);
        }
        return names;
    }

    static std::vector<QString> Names(std::span<const char* const> list) {
        std::vector<QString> names;
        // A null in a command list marks a separator. It becomes an empty name, as in EntryNames,
        // so the two lists can be compared directly.
        for (const char* name : list) names.push_back(name == nullptr ? QString() : QString::fromLatin1(name));
        return names;
    }

    // The settings and the workstation record are declared above the window so that they outlive
    // it, and they stay in place when Open swaps windows.
    MemorySettings settings;
    WorkstationSettings workstation;
    std::unique_ptr<MainWindow> window;
    std::vector<QString> calls;
};

// The Edit menu is missing on purpose of the checks that use this table: its entries act on the
// focused input and are not catalogue commands.
const std::map<CommandMenu, const char*> kMenuObjects = {
    {CommandMenu::File, "FileMenu"},       {CommandMenu::View, "ViewMenu"},
    {CommandMenu::Actions, "ActionsMenu"}, {CommandMenu::ImportExport, "ImportExportMenu"},
    {CommandMenu::Window, "WindowMenu"},   {CommandMenu::Help, "HelpMenu"},
};

TEST_F(MainWindowTest, EveryCommandWithAnActionHasOneActionWithItsShortcutAndMenu) {
    std::set<QString> shortcuts;
    for (const CommandInfo& command : CommandCatalogue()) {
        const QString name = QString::fromLatin1(command.name);
        SCOPED_TRACE(name.toStdString());
        const QList<QAction*> found = window->findChildren<QAction*>(name);
        // Such a command has no action anywhere in the window, so the pass ends before the checks
        // below, which would use one.
        if (command.rightOnly) {
            EXPECT_TRUE(found.isEmpty());
            EXPECT_EQ(window->Action(name), nullptr);
            continue;
        }
        // Two actions of one name would make lookups by name ambiguous, and with none front()
        // would be undefined, so the test stops here.
        ASSERT_EQ(found.size(), 1);
        QAction* action = found.front();
        EXPECT_EQ(window->Action(name), action);
        EXPECT_EQ(action->text(), QString::fromUtf8(command.caption));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(command.shortcut)));
        EXPECT_EQ(action->isCheckable(), command.toggle);
        // Every shortcut, hidden entries included, is live on the window and belongs to one command.
        EXPECT_TRUE(window->actions().contains(action));
        if (!action->shortcut().isEmpty()) {
            // insert() reports false for a text already in the set, which is how a second command
            // with the same shortcut shows up.
            EXPECT_TRUE(shortcuts.insert(action->shortcut().toString()).second) << "shared shortcut";
        }

        // All six menus are searched, not just the command's own, so an entry that also appears in
        // a wrong menu is caught. A command with menuHidden must be in none of them.
        for (const auto& [menuKind, menuName] : kMenuObjects) {
            const std::vector<QString> entries = EntryNames(Menu(menuName));
            const bool listed = std::find(entries.begin(), entries.end(), name) != entries.end();
            const bool expected = menuKind == command.menu && !command.menuHidden;
            EXPECT_EQ(listed, expected) << menuName;
        }
    }
}

TEST_F(MainWindowTest, MenusFollowTheMenuOrder) {
    std::vector<QString> shown;
    for (const char* menuName : {"FileMenu", "ViewMenu", "ActionsMenu", "ImportExportMenu", "WindowMenu", "HelpMenu"}) {
        const std::vector<QString> entries = EntryNames(Menu(menuName));
        // The menus are joined into one list, which proves the order but not where one menu ends.
        // Which menu holds an entry is settled by the catalogue test above.
        shown.insert(shown.end(), entries.begin(), entries.end());
    }
    std::vector<QString> expected;
    for (const char* name : MenuOrder()) {
        // Hidden entries are skipped without disturbing the order of the rest. A name that
        // FindCommand does not know would fail on this dereference.
        if (!FindCommand(QLatin1String(name))->menuHidden) expected.push_back(QString::fromLatin1(name));
    }
    EXPECT_EQ(shown, expected);
    QStringList menuTitles;
    for (const QAction* menu : window->menuBar()->actions()) menuTitles << menu->text();
    EXPECT_EQ(menuTitles, QStringList({QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
                                       QStringLiteral("&Actions"), QStringLiteral("&Import/Export Data"),
                                       QStringLiteral("&Window"), QStringLiteral("&Help")}));
    QStringList editEntries;
    for (const QAction* item : Menu("EditMenu")->actions()) {
        // Caption and shortcut are joined, as in "&Copy Ctrl+C", so one comparison covers both
        // along with the order.
        editEntries << item->text() + QLatin1Char(' ') + item->shortcut().toString();
    }
    EXPECT_EQ(editEntries, QStringList({QStringLiteral("&Select All Ctrl+A"), QStringLiteral("Cu&t Ctrl+X"),
                                        QStringLiteral("&Copy Ctrl+C"), QStringLiteral("&Paste Ctrl+V")}));
}

TEST_F(MainWindowTest, CaptionsShortcutsAndMenusAsTheUsersKnowThem) {
    struct Case {
        const char* command;
        const char* text;
        const char* shortcut;
        const char* menu;
    };
    // Written out by hand rather than taken from the catalogue: the catalogue test compares the
    // window with the catalogue and would still pass if a caption changed in both.
    const Case cases[] = {
        {"cmClockIn", "Clock In", "F5", "ActionsMenu"},
        {"Logout", "Log Out", "F12", "ActionsMenu"},
        {"cmExitProgram", "Exit Horvik", "Alt+X", "FileMenu"},
        {"cmChangePassword", "Change Your Pass&word...", "", "FileMenu"},
        {"fvPER", "&Employee Records", "Ctrl+E", "ViewMenu"},
        {"cmWS", "Workstation Settings", "Ctrl+W", "ViewMenu"},
        {"cmShowTinyToolbar", "Show Tiny Toolbar", "Ctrl+F12", "WindowMenu"},
        {"cmExportTele", "US Telepunch Export", "", "ImportExportMenu"},
        {"SetupWizard", "Setup Wizard", "", "HelpMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        QAction* action = window->Action(QLatin1String(c.command));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QLatin1String(c.text));
        EXPECT_EQ(action->shortcut(), QKeySequence(QLatin1String(c.shortcut)));
        EXPECT_TRUE(Menu(c.menu)->actions().contains(action));
    }
    // One entry reads differently in the menu from the command's caption.
    QAction* entry = Menu("ImportExportMenu")->findChild<QAction*>(QStringLiteral("cmImportfromHorvikMenuEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("Import from Horvik version 4 or earlier"));
    EXPECT_EQ(window->Action(QStringLiteral("cmImportfromHorvik"))->text(),
              QStringLiteral("Import data from old Horvik versions"));
}

TEST_F(MainWindowTest, EveryPlaceOfACommandCallsTheHandlerOnceWithItsName) {
    ShowActive(*window);
    struct Case {
        const char* expected;
        std::function<void()> trigger;
    };
    const auto key = [this](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The key and modifiers are captured by value because the click happens in the loop below,
        // long after key() has returned.
        return [this, k, modifiers] { QTest::keyClick(window.get(), k, modifiers); };
    };
    const auto button = [this](const char* name) {
        return [this, name] { QTest::mouseClick(window->Panel()->Button(QLatin1String(name)), Qt::LeftButton); };
    };
    const Case cases[] = {
        {"cmClockIn", key(Qt::Key_F5)},
        {"Logout", key(Qt::Key_F12)},
        {"MyTime", key(Qt::Key_F7, Qt::ControlModifier)},
        {"fvRESO", key(Qt::Key_F7, Qt::ShiftModifier)},  // a hidden menu entry keeps its shortcut
        {"cmClockIn", button("cmClockIn")},
        {"Logout", button("Logout")},
        {"cmChangeJobs",
         [this] {
             // Clicks the button the toolbar made for the action, so the toolbar's own wiring is
             // part of the test.
             QTest::mouseClick(window->Toolbar()->widgetForAction(window->Action(QStringLiteral("cmChangeJobs"))),
                               Qt::LeftButton);
         }},
        {"cmExitProgram",
         [this] {
             QAction* exit = window->Action(QStringLiteral("cmExitProgram"));
             // The tray menu holds the very same action as the window, so triggering it stands for
             // a click in the tray. If the check fails, only this lambda ends; calls stays empty
             // and the comparison below fails as well.
             ASSERT_TRUE(window->Tray()->Menu()->actions().contains(exit));
             exit->trigger();
         }},
        {"cmImportfromHorvik",
         [this] { window->findChild<QAction*>(QStringLiteral("cmImportfromHorvikMenuEntry"))->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Emptied per case, so exactly one name must follow. A place wired twice would leave two.
        calls.clear();
        c.trigger();
        EXPECT_EQ(calls, std::vector<QString>{QString::fromLatin1(c.expected)});
    }
}

TEST_F(MainWindowTest, EachColumnButtonRunsItsCommand) {
    // calls is not cleared between the clicks: it must end up as the left column's names followed
    // by the right column's, and a lost or doubled call makes the lists differ.
    std::vector<QString> expected;
    for (const auto& column : {ClockPanelLeftColumn(), ClockPanelRightColumn()}) {
        for (const char* name : column) {
            QTest::mouseClick(window->Panel()->Button(QLatin1String(name)), Qt::LeftButton);
            expected.push_back(QString::fromLatin1(name));
        }
    }
    EXPECT_EQ(calls, expected);
}

TEST_F(MainWindowTest, ToolbarAndTrayMenuHoldTheirCommandsInOrder) {
    // Separators count too, so a group split in another place fails even if the commands keep
    // their order.
    EXPECT_EQ(EntryNames(window->Toolbar()), Names(ToolbarCommands()));
    EXPECT_EQ(EntryNames(window->Tray()->Menu()), Names(TrayMenuCommands()));
}

TEST_F(MainWindowTest, TinyToolbarStandsInForTheWindowAndReturnsToIt) {
    ShowActive(*window);
    // One trigger has three effects: the toolbar appears, the main window goes away and the
    // handler still hears the command.
    window->Action(QStringLiteral("cmShowTinyToolbar"))->trigger();
    TinyToolbar* tiny = window->Tiny();
    ASSERT_NE(tiny, nullptr);
    EXPECT_TRUE(tiny->isVisible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("cmShowTinyToolbar")});

    // Its menu has texts and shortcuts of its own, and runs the catalogue command.
    calls.clear();
    ShowActive(*tiny);
    QTest::keyClick(tiny, Qt::Key_J, Qt::ControlModifier);
    QAction* pause = nullptr;
    for (QAction* item : tiny->ContextMenu()->actions()) {
        // Found by its text, since that text belongs to this menu alone. Its shortcut is Alt+F8,
        // while the Pause button of the clock panel names F3.
        if (item->text() == QLatin1String("&Pause Time")) pause = item;
    }
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->shortcut(), QKeySequence(QStringLiteral("Alt+F8")));
    pause->trigger();
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("cmChangeJobs"), QStringLiteral("cmPause")}));

    calls.clear();
    QAction* back = tiny->Buttons()->findChild<QAction*>(QStringLiteral("cmShowTinyToolbar"));
    ASSERT_NE(back, nullptr);
    // The same command leads back. The action's check mark must follow, or the next trigger would
    // flip it in the wrong direction.
    QTest::mouseClick(tiny->Buttons()->widgetForAction(back), Qt::LeftButton);
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("cmShowTinyToolbar")});
    EXPECT_FALSE(tiny->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->Action(QStringLiteral("cmShowTinyToolbar"))->isChecked());
}

TEST_F(MainWindowTest, DisabledCommandIsDeadInEveryPlace) {
    // Shown and put away again, so that Tiny() has its actions to look up while the main window is
    // back to take clicks and keys.
    window->ShowTinyToolbar(true);
    window->ShowTinyToolbar(false);
    // The function is asked by command name and its answer has to reach the places of that
    // command. Here it refuses cmClockIn alone, with cmClockOut as the counterpart that stays
    // enabled.
    window->EnableCommands([](const QString& name) { return name != QLatin1String("cmClockIn"); });

    QAction* clockIn = window->Action(QStringLiteral("cmClockIn"));
    QPushButton* button = window->Panel()->Button(QStringLiteral("cmClockIn"));
    EXPECT_FALSE(clockIn->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(window->Action(QStringLiteral("cmClockOut"))->isEnabled());
    EXPECT_TRUE(window->Panel()->Button(QStringLiteral("cmClockOut"))->isEnabled());
    // These pointers are used again after the command is enabled, so EnableCommands has to change
    // the existing actions and must not replace them.
    const QList<QAction*> tinyPlaces = window->Tiny()->findChildren<QAction*>(QStringLiteral("cmClockIn"));
    EXPECT_EQ(tinyPlaces.size(), 2);  // its button and its menu entry
    for (const QAction* place : tinyPlaces) EXPECT_FALSE(place->isEnabled());
    // An inactive window would not get F5 in the first place, and the empty list below would then
    // prove nothing.
    ShowActive(*window);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(window.get(), Qt::Key_F5);
    // This also shows that calling ShowTinyToolbar directly, as done above, does not go through
    // the command handler.
    EXPECT_TRUE(calls.empty());

    window->EnableCommands([](const QString&) { return true; });
    EXPECT_TRUE(button->isEnabled());
    for (const QAction* place : tinyPlaces) EXPECT_TRUE(place->isEnabled());
    // The same key now gets through, which shows that the silence before came from the disabled
    // command and not from the way the key was sent.
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("cmClockIn")});
}

TEST_F(MainWindowTest, TickAndLogInTextsReachTheWindow) {
    window->ShowDateTime(QStringLiteral("Friday, 3 March 2023"), QStringLiteral("2:05:09 PM"));
    EXPECT_EQ(window->Panel()->DateText(), QStringLiteral("Friday, 3 March 2023"));
    EXPECT_EQ(window->Panel()->TimeText(), QStringLiteral("2:05:09 PM"));
    // The text goes to the panel unchanged, while the face gets the parsed time: 2:05:09 PM
    // becomes 14:05:09.
    EXPECT_EQ(window->Panel()->Face()->Time(), QTime(14, 5, 9));

    window->ShowStatus(QStringLiteral("Nobody logged in."), QStringLiteral("Database: data/"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("StatusUser"))->text(), QStringLiteral("Nobody logged in."));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("StatusConnection"))->text(),
              QStringLiteral("Database: data/"));

    window->ShowTrayHint(QStringLiteral("3 employees clocked in"), 4);
    // Hint and picture number must arrive together, unaltered, from one call.
    EXPECT_EQ(window->Tray()->Hint(), QStringLiteral("3 employees clocked in"));
    EXPECT_EQ(window->Tray()->Picture(), 4);
}

TEST_F(MainWindowTest, EditMenuActsOnTheFocusedInput) {
    auto* list = new QWidget;
    auto* input = new QLineEdit(QStringLiteral("08:15"), list);
    list->setLayout(new QVBoxLayout);
    list->layout()->addWidget(input);
    // Puts the line edit inside the main window, where it can hold the focus while the Edit menu
    // is used.
    window->SetClockedInList(list);
    ShowActive(*window);
    input->setFocus();
    // The Edit entries work on the focused widget; without the focus on this input, the checks
    // below would fail for an unrelated reason.
    ASSERT_EQ(QApplication::focusWidget(), input);

    const auto run = [this](const char* name) { window->findChild<QAction*>(QLatin1String(name))->trigger(); };
    run("EditSelectAll");
    EXPECT_EQ(input->selectedText(), QStringLiteral("08:15"));
    run("EditCut");
    // Cutting the whole selection empties the field and leaves 08:15 on the clipboard, which the
    // two pastes below rely on.
    EXPECT_EQ(input->text(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("08:15"));
    // After the first paste the cursor stands behind the text, so the second one is appended:
    // 08:15 and 08:15 give 08:1508:15.
    run("EditPaste");
    run("EditPaste");
    EXPECT_EQ(input->text(), QStringLiteral("08:1508:15"));
    // Selects two characters from position 0, so copying must replace the clipboard's 08:15 with
    // 08.
    input->setSelection(0, 2);
    run("EditCopy");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("08"));
    EXPECT_TRUE(calls.empty());  // no catalogue command
}

TEST_F(MainWindowTest, ViewStateAndPlacementSurviveCloseAndReopen) {
    // The panel height is taken up when a window is built, so it is stored first and the window
    // from SetUp is replaced.
    settings.Write(SettingsScope::User, QString::fromLatin1(kAppearanceKey), QStringLiteral("clockpanel"), 240);
    Open();
    window->resize(700, 500);
    window->move(40, 50);
    ShowActive(*window);
    EXPECT_EQ(window->Panel()->height(), 240);
    // Triggering flips a toggle: the toolbar goes from shown to hidden, the tray icon from off to
    // on.
    window->Action(QStringLiteral("cmShowToolbar"))->trigger();
    window->Action(QStringLiteral("cmTrayIcon"))->trigger();
    window->SetClockDisplay(kAnalogClock, true, 0x00FF00);
    EXPECT_TRUE(window->Toolbar()->isHidden());
    // Closing has to come before the settings are read and before Open, since the next window gets
    // its state from what was stored.
    ASSERT_TRUE(window->close());

    const ViewState stored = ReadViewState(settings, QDate(2023, 3, 3));
    EXPECT_FALSE(stored.showToolbar);
    EXPECT_TRUE(stored.trayIcon);
    EXPECT_EQ(stored.clockPanel, 240);
    EXPECT_EQ(stored.clockDisplayMode, kAnalogClock);
    // The rectangle is left, top, width and height, as set by move(40, 50) and resize(700, 500).
    EXPECT_EQ(ReadPlacement(settings, QStringLiteral("MainWindow")).size, (WindowRect{40, 50, 700, 500}));

    Open();
    EXPECT_EQ(window->pos(), QPoint(40, 50));
    EXPECT_EQ(window->size(), QSize(700, 500));
    // The check mark and the widget are tested separately, because a restored widget with a stale
    // mark would make the next trigger do the wrong thing.
    EXPECT_FALSE(window->Action(QStringLiteral("cmShowToolbar"))->isChecked());
    EXPECT_TRUE(window->Toolbar()->isHidden());
    EXPECT_TRUE(window->Action(QStringLiteral("cmTrayIcon"))->isChecked());
    EXPECT_TRUE(window->Tray()->IsActive());
    // The clock was not switched off before the close, so its mark must come back set.
    EXPECT_TRUE(window->Action(QStringLiteral("cmTimeClock"))->isChecked());
    EXPECT_EQ(window->Panel()->Face()->Mode(), kAnalogClock);
    EXPECT_TRUE(window->Panel()->Face()->IsMilitaryTime());
    // The colour is stored as one number with red in the high byte: 0x00FF00 is red 0, green 255,
    // blue 0.
    EXPECT_EQ(window->Panel()->Face()->DigitalColor(), QColor(0, 255, 0));
}

TEST_F(MainWindowTest, HiddenPanelsStayHiddenAtTheNextStart) {
    window->Action(QStringLiteral("cmTimeClock"))->trigger();
    window->Action(QStringLiteral("cmShowClockedIn"))->trigger();
    // The window has not been shown yet, so isHidden() is asked: it tells whether the panel itself
    // was hidden, whatever the state of its parent.
    EXPECT_TRUE(window->Panel()->isHidden());
    ASSERT_TRUE(window->close());

    Open();
    // Showing a window also shows its children, except those hidden on their own account. The two
    // panels must be among these.
    window->show();
    EXPECT_TRUE(window->Panel()->isHidden());
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("ClockedInArea"))->isHidden());
    // Not switched off above, so it must still be there; this rules out a restore that hides
    // everything.
    EXPECT_FALSE(window->Toolbar()->isHidden());
}

TEST_F(MainWindowTest, TinyToolbarStateComesBackAtTheNextStart) {
    // With nothing stored and no workstation option set, ShowAtStart has to choose the main
    // window.
    ASSERT_FALSE(window->StartsTiny());
    window->ShowAtStart();
    EXPECT_TRUE(window->isVisible());
    window->ShowTinyToolbar(true);
    window->Tiny()->move(30, 20);
    // The toolbar stays on top by default, so one trigger turns that off and the image changes to
    // kNormalPlaceImage.
    window->Tiny()->StayOnTopButton()->trigger();
    EXPECT_EQ(window->Tiny()->StayOnTopImage(), kNormalPlaceImage);
    // The main window is closed while the tiny toolbar stands in for it. The next start must find
    // that state, the position and the stay-on-top choice.
    ASSERT_TRUE(window->close());

    Open();
    EXPECT_TRUE(window->StartsTiny());
    window->ShowAtStart();
    ASSERT_NE(window->Tiny(), nullptr);
    EXPECT_TRUE(window->Tiny()->isVisible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->Tiny()->pos(), QPoint(30, 20));
    EXPECT_EQ(window->Tiny()->StayOnTopImage(), kNormalPlaceImage);
    // The image on the button could be right while the window itself is not, so the real window
    // flag is checked too.
    EXPECT_FALSE(window->Tiny()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(MainWindowTest, WorkstationCanAlwaysStartTiny) {
    // The window from SetUp was built before this change, so a new one is opened. The settings
    // hold no tiny state here, which leaves the workstation option as the reason to start tiny.
    workstation.startTiny = true;
    Open();
    window->ShowAtStart();
    ASSERT_NE(window->Tiny(), nullptr);
    EXPECT_TRUE(window->Tiny()->isVisible());
    EXPECT_TRUE(window->Tiny()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->Action(QStringLiteral("cmShowTinyToolbar"))->isChecked());
}

TEST_F(MainWindowTest, CloseHandlerDecidesAndKnowsWhereTheCloseCameFrom) {
    std::vector<CloseOrigin> asked;
    bool allow = false;
    // asked and allow are captured by reference, so changing allow later changes the answer
    // without setting a new handler.
    window->SetCloseHandler([&](CloseOrigin origin) {
        asked.push_back(origin);
        return allow;
    });
    window->show();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // A refused close must not leave a stored placement behind.
    EXPECT_FALSE(settings.Read(SettingsScope::User, WindowKey(QStringLiteral("MainWindow")), QStringLiteral("State")));

    window->ShowTinyToolbar(true);
    // Closing the tiny toolbar asks the same handler under its own origin, and a refusal keeps it
    // open as well.
    window->Tiny()->close();
    EXPECT_TRUE(window->Tiny()->isVisible());

    allow = true;
    window->Tiny()->close();
    EXPECT_FALSE(window->Tiny()->isVisible());
    // Three closes, three questions: the main window refused, the toolbar refused, the toolbar
    // allowed. Hiding the main window for the toolbar must not ask.
    EXPECT_EQ(asked, (std::vector<CloseOrigin>{CloseOrigin::MainWindow, CloseOrigin::TinyToolbar,
                                               CloseOrigin::TinyToolbar}));
}

// F7 before any report exists: a panel a person can read, saying there is nothing in it yet.
TEST_F(MainWindowTest, ReportListPanelOpensAtAUsableWidthAndSaysWhenItIsEmpty) {
    window->resize(1000, 700);
    ShowActive(*window);
    window->ShowReportList(true);
    // Lets the event loop run for a moment, so the layout has given the panel its real width
    // before it is measured.
    QTest::qWait(20);
    auto* panel = window->findChild<QWidget*>(QStringLiteral("ReportListPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_GE(panel->width(), 200);
    auto* empty = panel->findChild<QLabel*>(QStringLiteral("NoReports"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No reports yet"));
    EXPECT_TRUE(empty->isVisible());
    // Measured with the label's own font, so the text must fit uncut whatever font the machine
    // uses.
    EXPECT_GE(empty->width(), empty->fontMetrics().horizontalAdvance(empty->text()));
}

// A tray host that comes up after the program (the desktop session still starting) still gets the icon,
// with the hint the tick gave meanwhile.
TEST(TrayIconTest, TheIconAppearsOnceATrayHostAppears) {
    QWidget owner;
    bool host = false;
    // The function reads host by reference, so the test can let a tray host appear later.
    TrayIcon tray(&owner, [&host] { return host; });
    // Switched on while there is no host: the wish and the hint that follows must be kept until an
    // icon can be made.
    tray.SetActive(true);
    tray.ShowHint(QStringLiteral("2 employees clocked in"), kTrayPictureSomebody);
    EXPECT_FALSE(tray.HasTray());
    // A look without a host must change nothing, and it must not use up the request, since a later
    // look has to succeed.
    tray.LookForTray();
    EXPECT_FALSE(tray.HasTray());
    host = true;
    tray.LookForTray();
    ASSERT_TRUE(tray.HasTray());
    auto* icon = tray.findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    // The hint was given before the icon existed and is not sent again, so it must have been kept
    // and applied when the icon was made.
    EXPECT_EQ(icon->toolTip(), QStringLiteral("2 employees clocked in"));
}

}  // namespace
}  // namespace horvik::ui
