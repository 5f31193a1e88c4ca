/*
 * Builds the program's main window around one QAction per command. Menus, toolbar, tray menu,
 * punch buttons and the tiny toolbar all lead to these actions; a triggered action calls the
 * command handler, while a toggle's check mark also shows or hides its part through ApplyToggle.
 * The constructor makes the actions first, then the parts that use them, and last restores the
 * stored view state and placement. ShowAtStart then shows either this window or the tiny toolbar.
 * On closing, the close handler decides, or without one the state is saved here.
 */
#include "ui/windows/MainWindow.h"

#include "core/CommandCatalogue.h"
#include "core/HorvikError.h"
#include "shell/WindowPlacement.h"
#include "ui/windows/ClockPanel.h"
#include "ui/windows/TinyToolbar.h"
#include "ui/windows/TrayIcon.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace horvik::ui {

namespace {

// The class name the placement is kept under: "Windows\MainWindow".
const QString kMainWindowClass = QStringLiteral("MainWindow");
// Room for the clocked-in list's columns at their natural widths on a first start.
constexpr QSize kDefaultSize(1040, 680);
// Wide enough for a report's description on one line.
constexpr int kReportPanelWidth = 240;

// The toggles that this window applies itself, in ApplyToggle, besides reporting them to the
// command handler.
const char* const kTimeClock = "cmTimeClock";
const char* const kShowToolbar = "cmShowToolbar";
const char* const kShowClockedIn = "cmShowClockedIn";
const char* const kShowTinyToolbar = "cmShowTinyToolbar";
const char* const kTrayIconCommand = "cmTrayIcon";

struct MenuInfo {
    CommandMenu menu;
    const char* objectName;
    const char* caption;
};

// The Edit menu stands after File, as on every desktop; it holds no catalogue command.
constexpr MenuInfo kMenus[] = {
    {CommandMenu::File, "FileMenu", "&File"},
    {CommandMenu::None, "EditMenu", "&Edit"},
    {CommandMenu::View, "ViewMenu", "&View"},
    {CommandMenu::Actions, "ActionsMenu", "&Actions"},
    {CommandMenu::ImportExport, "ImportExportMenu", "&Import/Export Data"},
    {CommandMenu::Window, "WindowMenu", "&Window"},
    {CommandMenu::Help, "HelpMenu", "&Help"},
};

// The values are positions: MakeEditMenu casts an item's index to a step, so this order, the names
// below and EditMenuItems must agree.
enum class EditStep { SelectAll, Cut, Copy, Paste };

constexpr const char* kEditObjectNames[] = {"EditSelectAll", "EditCut", "EditCopy", "EditPaste"};

// Select all, cut, copy or paste in the focused input control; nothing without one.
void EditFocused(EditStep step) {
    // A combo box or spin box holds the focus on behalf of its inner line edit, so the step is
    // passed on to that. A combo box without a line edit matches none of the casts, and nothing
    // happens; the same goes for no focus at all.
    QWidget* focus = QApplication::focusWidget();
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo != nullptr && combo->lineEdit() != nullptr) {
        focus = combo->lineEdit();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
        focus = spin->findChild<QLineEdit*>();
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        switch (step) {
            case EditStep::SelectAll: line->selectAll(); break;
            case EditStep::Cut: line->cut(); break;
            case EditStep::Copy: line->copy(); break;
            case EditStep::Paste: line->paste(); break;
        }
        return;
    }
    // The two editors share these calls by name but not through a common base class, hence the
    // generic lambda.
    const auto apply = [step](auto* editor) {
        switch (step) {
            case EditStep::SelectAll: editor->selectAll(); break;
            case EditStep::Cut: editor->cut(); break;
            case EditStep::Copy: editor->copy(); break;
            case EditStep::Paste: editor->paste(); break;
        }
    };
    if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        apply(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        apply(plain);
    }
}

// Storing and looking up under the upper-case name makes Action find a command whatever the case
// of its letters.
QString Key(const QString& commandName) { return commandName.toUpper(); }

// The position includes the window frame and the size does not, which is just what move and resize
// expect when the placement is restored.
WindowRect RectOf(const QWidget& window) { return {window.x(), window.y(), window.width(), window.height()}; }

}  // namespace

MainWindow::MainWindow(Settings& userSettings, const WorkstationSettings& workstation, QWidget* parent)
    : QMainWindow(parent), m_settings(userSettings), m_workstation(workstation) {
    setObjectName(kMainWindowClass);
    setWindowTitle(QStringLiteral("Horvik"));
    // The main window's own context menu would switch the toolbar past its command.
    setContextMenuPolicy(Qt::NoContextMenu);

    // The order matters: the menus, toolbar, centre and tray look their actions up with Action,
    // and RestoreViewState shows or hides the parts made before it.
    MakeActions();
    MakeMenus();
    MakeToolbar();
    MakeCentre();
    MakeTray();
    MakeStatusBar();
    RestoreViewState();
    RestorePlacement();
}

MainWindow::~MainWindow() = default;

void MainWindow::MakeActions() {
    for (const CommandInfo& command : CommandCatalogue()) {
        // A command skipped here has no action, so Action returns nullptr for it.
        if (command.rightOnly || command.caption[0] == '\0') continue;
        const QString name = QString::fromLatin1(command.name);
        auto* action = new QAction(QString::fromUtf8(command.caption), this);
        action->setObjectName(name);
        action->setShortcut(QKeySequence(QString::fromLatin1(command.shortcut), QKeySequence::PortableText));
        action->setCheckable(command.toggle);
        // On the window itself, so that the shortcut of a command without a visible entry works too.
        addAction(action);
        // The handler is looked up at each trigger, so it can be set after construction; until
        // then a trigger reports nothing.
        connect(action, &QAction::triggered, this, [this, name] {
            if (m_commandHandler) m_commandHandler(name);
        });
        if (command.toggle) {
            // The toggled signal comes with every change of the check mark, by the user or by
            // setChecked, whereas triggered does not follow setChecked. Code can thus switch a
            // part without running the command. On a user's click the part changes first and the
            // handler runs after.
            connect(action, &QAction::toggled, this, [this, name](bool checked) { ApplyToggle(name, checked); });
        }
        m_actions.emplace(Key(name), action);
    }
}

void MainWindow::MakeMenus() {
    std::map<CommandMenu, QMenu*> menus;
    for (const MenuInfo& info : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(info.caption));
        menu->setObjectName(QString::fromLatin1(info.objectName));
        if (info.menu == CommandMenu::None) {
            MakeEditMenu(menu);
        } else {
            menus.emplace(info.menu, menu);
        }
    }
    for (const char* name : MenuOrder()) {
        const CommandInfo* command = FindCommand(QLatin1String(name));
        Q_ASSERT(command != nullptr);
        // A command left out of the menus here keeps its action, and with it its shortcut.
        if (command->menuHidden || command->menu == CommandMenu::None) continue;
        QAction* action = Action(QLatin1String(name));
        // Throws std::out_of_range for a menu that kMenus does not list, so a new CommandMenu
        // value needs a row there.
        QMenu* menu = menus.at(command->menu);
        if (command->menuCaption == nullptr) {
            menu->addAction(action);
            continue;
        }
        // The entry reads differently from the command's caption.
        QAction* entry = menu->addAction(QString::fromUtf8(command->menuCaption));
        entry->setObjectName(QLatin1String(name) + QStringLiteral("MenuEntry"));
        Follow(entry, action);
    }
}

void MainWindow::MakeEditMenu(QMenu* menu) {
    const auto items = EditMenuItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction* item = menu->addAction(QString::fromUtf8(items[i].caption));
        item->setObjectName(QString::fromLatin1(kEditObjectNames[i]));
        item->setShortcut(QKeySequence(QString::fromLatin1(items[i].shortcut), QKeySequence::PortableText));
        // Item 2, for example, is named EditCopy and runs EditStep::Copy.
        const auto step = static_cast<EditStep>(i);
        connect(item, &QAction::triggered, this, [step] { EditFocused(step); });
    }
}

void MainWindow::MakeToolbar() {
    m_toolbar = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("MainToolbar"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolbar->setFloatable(false);
    // The toolbar's built-in view action would show or hide it without moving the check mark of
    // cmShowToolbar.
    m_toolbar->toggleViewAction()->setVisible(false);
    for (const char* name : ToolbarCommands()) {
        // A null name marks a separator, here as in the tray menu.
        if (name == nullptr) {
            m_toolbar->addSeparator();
        } else {
            m_toolbar->addAction(Action(QLatin1String(name)));
        }
    }
}

void MainWindow::MakeCentre() {
    // Made without a parent, like the list area below; the splitter takes ownership of both when
    // they are added.
    m_panel = new ClockPanel;
    for (const auto& columns : {ClockPanelLeftColumn(), ClockPanelRightColumn()}) {
        for (const char* name : columns) {
            QAction* action = Action(QLatin1String(name));
            QPushButton* button = m_panel->Button(QLatin1String(name));
            // No first copy of the state is needed, since actions and buttons both start enabled.
            // The button as context ends the connection with it.
            connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        }
    }
    // A punch goes through the action, so it takes the same way to the handler as a menu entry.
    connect(m_panel, &ClockPanel::commandClicked, this, [this](const QString& name) { Action(name)->trigger(); });

    m_listArea = new QWidget;
    m_listArea->setObjectName(QStringLiteral("ClockedInArea"));
    auto* listLayout = new QVBoxLayout(m_listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("TimeClock"));
    // Dragging the handle can make a part small but never fold it away; hiding is left to the
    // toggles.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_panel);
    m_splitter->addWidget(m_listArea);
    // A larger window gives its room to the list; the panel keeps the height the user chose.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Record screens open as tabs beside the time clock; with none open no tab bar shows.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("ScreenTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setTabBarAutoHide(true);
    // The time clock must stay the first tab: the tab methods below treat index 0 as the page that
    // cannot be renamed or closed.
    m_tabs->addTab(m_splitter, tr("Time Clock"));
    setCentralWidget(m_tabs);

    m_reportPanel = new QDockWidget(this);
    m_reportPanel->setObjectName(QStringLiteral("ReportListPanel"));
    m_reportPanel->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget takes the place of the title bar; without features the user cannot close,
    // float or move the panel either.
    m_reportPanel->setTitleBarWidget(new QWidget(m_reportPanel));
    // Until the report library fills it, the panel says so instead of opening as an empty sliver.
    auto* noReports = new QLabel(QString::fromLatin1(kNoReportsText), m_reportPanel);
    noReports->setObjectName(QStringLiteral("NoReports"));
    noReports->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    noReports->setMargin(12);
    m_reportPanel->setWidget(noReports);
    m_reportPanel->setMinimumWidth(kReportPanelWidth);
    addDockWidget(Qt::LeftDockWidgetArea, m_reportPanel);
    m_reportPanel->hide();
}

void MainWindow::MakeTray() {
    m_tray = new TrayIcon(this);
    for (const char* name : TrayMenuCommands()) {
        if (name == nullptr) {
            m_tray->Menu()->addSeparator();
        } else {
            m_tray->Menu()->addAction(Action(QLatin1String(name)));
        }
    }
    connect(m_tray, &TrayIcon::restoreRequested, this, [this] {
        // While the tiny toolbar is up it replaces the main window, so the tray must not bring
        // back both.
        if (m_tiny && m_tiny->isVisible()) return;
        // A window that went to the tray is minimised as well as hidden, so show alone would not
        // bring it back to the screen.
        showNormal();
        raise();
        activateWindow();
    });
}

void MainWindow::MakeStatusBar() {
    m_userStatus = new QLabel(this);
    m_userStatus->setObjectName(QStringLiteral("StatusUser"));
    m_connectionStatus = new QLabel(this);
    m_connectionStatus->setObjectName(QStringLiteral("StatusConnection"));
    statusBar()->addWidget(m_userStatus, 1);
    statusBar()->addWidget(m_connectionStatus, 1);
}

// Ties a second entry to a command's action: a click on place triggers action, and each change of
// action passes its enabled state back. Text and check mark are not carried over.
void MainWindow::Follow(QAction* place, QAction* action) {
    place->setEnabled(action->isEnabled());
    connect(place, &QAction::triggered, action, &QAction::trigger);
    connect(action, &QAction::changed, place, [place, action] { place->setEnabled(action->isEnabled()); });
}

QAction* MainWindow::Action(const QString& commandName) const {
    const auto found = m_actions.find(Key(commandName));
    return found == m_actions.end() ? nullptr : found->second;
}

void MainWindow::SetCommandHandler(std::function<void(const QString&)> handler) {
    m_commandHandler = std::move(handler);
}

// Asks by the object name, which keeps the command's own spelling, not by the upper-case key.
// Punch buttons, renamed menu entries and the tiny toolbar follow through the changed signal.
void MainWindow::EnableCommands(const std::function<bool(const QString&)>& isEnabled) {
    for (const auto& [key, action] : m_actions) action->setEnabled(isEnabled(action->objectName()));
}

void MainWindow::ShowDateTime(const QString& dateText, const QString& timeText) {
    m_panel->ShowDateTime(dateText, timeText);
}

void MainWindow::ShowStatus(const QString& userText, const QString& connectionText) {
    m_userStatus->setText(userText);
    m_connectionStatus->setText(connectionText);
}

void MainWindow::ShowTrayHint(const QString& hint, int picture) { m_tray->ShowHint(hint, picture); }

// Takes ownership of list and deletes the one before, so list must not be the widget already
// shown. A nullptr leaves the area empty.
void MainWindow::SetClockedInList(QWidget* list) {
    delete m_list;
    m_list = list;
    if (list != nullptr) m_listArea->layout()->addWidget(list);
}

void MainWindow::SetReportList(QWidget* list) {
    // On the first call this removes the text label that MakeCentre put there.
    delete m_reportPanel->widget();
    m_reportPanel->setWidget(list);
}

void MainWindow::ShowReportList(bool show) {
    m_reportPanel->setVisible(show);
    if (show) resizeDocks({m_reportPanel}, {kReportPanelWidth}, Qt::Horizontal);
}

// Asks for the panel's own hidden flag; isVisible would also be false whenever the main window
// itself is hidden, as it is behind the tiny toolbar.
bool MainWindow::IsReportListShown() const { return !m_reportPanel->isHidden(); }

// Changes the view state together with the panel, so that the next SaveViewState writes what is on
// show.
void MainWindow::SetClockDisplay(int mode, bool militaryTime, int digitalColor) {
    ViewState& state = m_viewState.State();
    state.clockDisplayMode = mode;
    state.militaryTime = militaryTime;
    state.digitalColor = digitalColor;
    m_panel->SetDisplay(mode, militaryTime, digitalColor);
}

void MainWindow::ApplyToggle(const QString& commandName, bool checked) {
    if (commandName == QLatin1String(kTimeClock)) {
        m_panel->setVisible(checked);
    } else if (commandName == QLatin1String(kShowToolbar)) {
        m_toolbar->setVisible(checked);
    } else if (commandName == QLatin1String(kShowClockedIn)) {
        m_listArea->setVisible(checked);
    } else if (commandName == QLatin1String(kTrayIconCommand)) {
        m_tray->SetActive(checked);
    } else if (commandName == QLatin1String(kShowTinyToolbar) && !m_restoring) {
        ApplyTinyToolbar(checked);
    }
}

// Brings check mark and windows into line. setChecked signals nothing when the mark already
// agrees, as after RestoreViewState has restored a checked toggle, and then the switch must be
// made directly.
void MainWindow::ShowTinyToolbar(bool show) {
    QAction* toggle = Action(QLatin1String(kShowTinyToolbar));
    if (toggle->isChecked() != show) {
        toggle->setChecked(show);  // its toggled signal applies it
    } else {
        ApplyTinyToolbar(show);
    }
}

// Swaps the two windows: either the tiny toolbar or the main window is shown.
void MainWindow::ApplyTinyToolbar(bool show) {
    if (!show) {
        if (m_tiny) m_tiny->hide();
        this->show();
        raise();
        activateWindow();
        return;
    }
    EnsureTinyToolbar();
    const QSize desktop = screen()->availableGeometry().size();
    // The stored position may lie outside a desktop that has since become smaller. Just the new
    // position is used; the size stays.
    const WindowRect pulled = PullOntoDesktop(RectOf(*m_tiny), desktop);
    m_tiny->move(pulled.left, pulled.top);
    // Shown before the main window hides, so that one of the two is on the screen throughout.
    m_tiny->show();
    hide();
}

// Builds the toolbar on first use and keeps it afterwards. The saving methods take an empty m_tiny
// to mean that it was never opened in this run.
void MainWindow::EnsureTinyToolbar() {
    if (m_tiny) return;
    m_tiny = std::make_unique<TinyToolbar>();
    m_tiny->SetStayOnTopImage(m_viewState.State().stayOnTopImageIndex);
    // Must come before the placing, since centring needs the final width.
    m_tiny->adjustSize();
    // Only its position is kept: the toolbar's size is what its buttons need.
    const StoredPlacement stored = ReadPlacement(m_settings, QString::fromLatin1(kTinyToolbarWindow));
    if (stored.size) {
        m_tiny->move(stored.size->left, stored.size->top);
    } else {
        const QRect area = screen()->availableGeometry();
        // Centred at the top edge: with an area 1920 wide starting at 0 and a toolbar of 300, the
        // centre is 959 and the left edge 809.
        m_tiny->move(area.center().x() - m_tiny->width() / 2, area.top());
    }
    for (const auto& [key, action] : m_actions) {
        const QString name = action->objectName();
        // The changed signal reports later changes only, so the present state is copied first.
        m_tiny->SetCommandEnabled(name, action->isEnabled());
        connect(action, &QAction::changed, m_tiny.get(),
                [tiny = m_tiny.get(), name, action] { tiny->SetCommandEnabled(name, action->isEnabled()); });
    }
    connect(m_tiny.get(), &TinyToolbar::commandTriggered, this, [this](const QString& name) {
        if (QAction* action = Action(name)) action->trigger();
    });
    connect(m_tiny->StayOnTopButton(), &QAction::triggered, this,
            [this] { m_viewState.State().stayOnTopImageIndex = m_tiny->StayOnTopImage(); });
    // Closing the toolbar means closing the main window; closeEvent tells the two origins apart by
    // whether the toolbar is visible.
    connect(m_tiny.get(), &TinyToolbar::closeRequested, this, &QWidget::close);
}

bool MainWindow::StartsTiny() const { return m_viewState.State().showTinyToolbar || m_workstation.startTiny; }

// Call it once the command handler is set and the commands are enabled, as the report panel is
// opened by triggering its action.
void MainWindow::ShowAtStart() {
    if (StartsTiny()) {
        ShowTinyToolbar(true);
    } else {
        show();
    }
    // The panel opens as the Reports command opens it, so it is filled for the user logged in by now.
    QAction* reports = Action(QStringLiteral("cmReports"));
    if (m_viewState.State().showReportList && reports != nullptr && reports->isEnabled() && !IsReportListShown()) {
        reports->trigger();
    }
}

void MainWindow::RestoreViewState() {
    m_viewState.Load(m_settings, QDate::currentDate());
    const ViewState& state = m_viewState.State();
    m_panel->SetDisplay(state.clockDisplayMode, state.militaryTime, state.digitalColor);
    // The tiny toolbar waits for ShowAtStart; the other toggles apply at once.
    m_restoring = true;
    const std::pair<const char*, bool> toggles[] = {
        {kTrayIconCommand, state.trayIcon},       {kTimeClock, state.timeClock},
        {kShowClockedIn, state.showClockedIn},    {kShowTinyToolbar, state.showTinyToolbar},
        {kShowToolbar, state.showToolbar},
    };
    for (const auto& [name, checked] : toggles) {
        QAction* toggle = Action(QLatin1String(name));
        toggle->setChecked(checked);
        // Called directly because setChecked is silent without a change: the actions start
        // unchecked, so a stored false for cmTimeClock would otherwise leave the panel visible.
        ApplyToggle(toggle->objectName(), checked);
    }
    m_restoring = false;
}

void MainWindow::RestorePlacement() {
    const QScreen* own = screen();
    const QSize screenSize = own->size();
    const QSize desktop = own->availableGeometry().size();
    // The default size must not exceed the desktop: with 1024 by 728 available, 1040 by 680
    // becomes 1024 by 680.
    const QSize ownSize = kDefaultSize.boundedTo(desktop);
    const RestoredPlacement placed =
        horvik::RestorePlacement(ReadPlacement(m_settings, kMainWindowClass), ownSize, screenSize, desktop);
    move(placed.rect.left, placed.rect.top);
    resize(placed.rect.width, placed.rect.height);
    // Set after move and resize, so that the window has a normal size to return to. A stored
    // minimised state is not applied here.
    if (placed.state == WindowState::Maximised) setWindowState(Qt::WindowMaximized);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Later shows, from the tray or the tiny toolbar, must not undo the height the user has
    // dragged since.
    if (m_shownOnce) return;
    m_shownOnce = true;
    // The layout has placed the splitter by now, so the stored height can be given exactly.
    const int panel = m_viewState.State().clockPanel;
    // A splitter 600 high with a panel of 200 and a handle of 5 leaves 395 for the list; a window
    // too low for the panel still passes 1.
    const int rest = std::max(1, m_splitter->height() - panel - m_splitter->handleWidth());
    m_splitter->setSizes({panel, rest});
}

void MainWindow::SaveViewState() {
    ViewState& state = m_viewState.State();
    state.trayIcon = Action(QLatin1String(kTrayIconCommand))->isChecked();
    state.timeClock = Action(QLatin1String(kTimeClock))->isChecked();
    state.showClockedIn = Action(QLatin1String(kShowClockedIn))->isChecked();
    state.showTinyToolbar = Action(QLatin1String(kShowTinyToolbar))->isChecked();
    state.showToolbar = Action(QLatin1String(kShowToolbar))->isChecked();
    // Only a panel the user could size says anything about the height.
    if (m_shownOnce && !m_panel->isHidden() && !m_listArea->isHidden()) {
        // Before the first show the stored height has not been applied yet, and with one part
        // hidden the other fills the splitter; in those cases the loaded height stays.
        state.clockPanel = std::max(m_panel->height(), kMinimumClockPanelHeight);
    }
    if (m_tiny) state.stayOnTopImageIndex = m_tiny->StayOnTopImage();
    m_viewState.Save(m_settings);
}

void MainWindow::SavePlacement() {
    WindowState state = WindowState::Normal;
    // Tested first, so a window that carries both the maximised and the minimised flag is stored
    // as maximised.
    if (isMaximized()) {
        state = WindowState::Maximised;
    } else if (isMinimized()) {
        state = WindowState::Minimised;
    }
    WritePlacement(m_settings, kMainWindowClass, state, RectOf(*this));
    // If the toolbar was never built in this run, its stored position is left alone.
    if (m_tiny) WritePlacement(m_settings, QString::fromLatin1(kTinyToolbarWindow), WindowState::Normal, RectOf(*m_tiny));
}

void MainWindow::SaveStayOnTop() {
    // Without a toolbar the index loaded at the start is still the current one.
    const int image = m_tiny ? m_tiny->StayOnTopImage() : m_viewState.State().stayOnTopImageIndex;
    WriteStayOnTopImage(m_settings, image);
}

// A handler that returns false keeps the window open. Once one is set, closeEvent no longer saves
// anything itself, so saving falls to the handler.
void MainWindow::SetCloseHandler(std::function<bool(CloseOrigin)> handler) { m_closeHandler = std::move(handler); }

void MainWindow::closeEvent(QCloseEvent* event) {
    // Read before the handler runs and before the toolbar is hidden below, as its visibility is
    // the sole sign of the origin.
    const bool fromTiny = m_tiny && m_tiny->isVisible();
    if (m_closeHandler) {
        if (!m_closeHandler(fromTiny ? CloseOrigin::TinyToolbar : CloseOrigin::MainWindow)) {
            event->ignore();
            return;
        }
    } else {
        if (fromTiny) SaveStayOnTop();
        try {
            SaveViewState();
            SavePlacement();
        } catch (const HorvikError&) {
            // Nobody to tell: the program is ending, and the defaults serve the next start.
        }
    }
    // The toolbar is a window without a parent and the tray icon stands apart too, so neither
    // would vanish with this window.
    if (m_tiny) m_tiny->hide();
    m_tray->SetActive(false);
    event->accept();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // With the tray icon on, minimising goes to the tray; hiding at once would fight the state change.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray->IsActive() && m_tray->HasTray()) {
        // The tray icon's restoreRequested, connected in MakeTray, brings the window back; without
        // a tray it stays minimised instead.
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

// The tab widget becomes the parent of screen, and the new tab comes to the front.
void MainWindow::AddScreenTab(QWidget* screen, const QString& caption) {
    m_tabs->setCurrentIndex(m_tabs->addTab(screen, caption));
}

void MainWindow::SetScreenTabCaption(QWidget* screen, const QString& caption) {
    const int index = m_tabs->indexOf(screen);
    // Passes over both -1, a widget that is no tab, and 0, the time clock.
    if (index > 0) m_tabs->setTabText(index, caption);
}

void MainWindow::CloseScreenTab(QWidget* screen) {
    const int index = m_tabs->indexOf(screen);
    if (index <= 0) return;
    m_tabs->removeTab(index);
    // removeTab does not delete the page. The deletion waits for the event loop, so a screen may
    // ask for its own closing from one of its signals.
    screen->deleteLater();
}

// Closes from the last tab down until the time clock alone remains.
void MainWindow::CloseScreenTabs() {
    while (m_tabs->count() > 1) CloseScreenTab(m_tabs->widget(m_tabs->count() - 1));
}

void MainWindow::CycleTabs(int step) {
    const int count = m_tabs->count();
    // In C++ the remainder of a negative number is negative, so count is added before the second
    // one: with 3 tabs, step -1 from tab 0 gives -1, then 2, the last tab.
    if (count > 1) m_tabs->setCurrentIndex(((m_tabs->currentIndex() + step) % count + count) % count);
}

}  // namespace horvik::ui
