/*
 * Shows a report page by page, with zoom, ruler, saving, loading and printing. Toolbar, context
 * menu and keys drive the same preview model, which holds the page and zoom; after a change
 * Refresh() sizes the page widget, repaints it and renews the status text. The page widget reads
 * the window's page file and model by reference when it paints, so a loaded report shows up
 * without a new widget. The window's placement is kept between previews once a settings store is
 * given.
 */
#include "ui/reports/PreviewWindow.h"

#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "core/Progress.h"
#include "shell/WindowPlacement.h"
#include "reports/pages/PageRenderer.h"
#include "ui/reports/ReportOutput.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include <utility>

namespace horvik {

// The page at the model's zoom on a white sheet.
class PageView final : public QWidget {
public:
    // Both references point at members of the window, which Open() changes in place and does not
    // replace, so they stay valid while the window is open.
    PageView(const PageFile& pages, const PreviewModel& model, QWidget* parent)
        : QWidget(parent), m_pages(pages), m_model(model) {
        setObjectName(QStringLiteral("PageView"));
    }
    // Set by the window; left empty, a right click on the page does nothing.
    std::function<void(QContextMenuEvent*)> contextMenu;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        RenderPage(m_pages, m_model.Page(), p, logicalDpiX(), logicalDpiY(), m_model.Zoom(), m_model.Ruler());
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (contextMenu) contextMenu(e);
    }

private:
    const PageFile& m_pages;
    const PreviewModel& m_model;
};

namespace {

// In scroll bar units, which are pixels in a scroll area.
constexpr int kArrowStep = 80;
const char* const kReportFilter = "Report Files (*.rpt);;All Files (*.*)";

}  // namespace

// The model is built from m_pages and not from the parameter, which has been moved from by then;
// m_pages therefore has to be declared ahead of m_model.
PreviewWindow::PreviewWindow(PageFile pages, Interaction& interaction, bool canPrint, QString exportFolder,
                             QWidget* parent)
    : QMainWindow(parent),
      m_pages(std::move(pages)),
      m_interaction(interaction),
      m_canPrint(canPrint),
      m_exportFolder(std::move(exportFolder)),
      m_model(m_pages.PageCount(), m_pages.PageWidth(), m_pages.PageHeight(), logicalDpiX(), logicalDpiY()) {
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(m_pages.ReportName());
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PageScroll"));
    // Neither the scroll area nor the toolbar takes the focus, so keys arrive at the window's
    // keyPressEvent.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_view = new PageView(m_pages, m_model, m_scroll);
    m_scroll->setWidget(m_view);
    setCentralWidget(m_scroll);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("PageStatus"));
    statusBar()->addWidget(m_status);

    QToolBar* bar = addToolBar(QStringLiteral("Preview"));
    m_printAction = AddAction(QStringLiteral("Print"), QStringLiteral("Print [P]"), [this] { Print(); });
    m_printAction->setEnabled(m_canPrint);
    bar->addAction(m_printAction);
    bar->addAction(AddAction(QStringLiteral("Page Width"), QStringLiteral("Zoom Page Width [W]"), [this] {
        m_model.ZoomPageWidth(m_scroll->viewport()->width());
        Refresh();
    }));
    bar->addAction(AddAction(QStringLiteral("Full Page"), QStringLiteral("Zoom Full Page [F]"), [this] {
        m_model.ZoomFullPage(m_scroll->viewport()->width(), m_scroll->viewport()->height());
        Refresh();
    }));
    bar->addAction(AddAction(QStringLiteral("Save"), QStringLiteral("Save [S]"), [this] { Save(); }));
    bar->addAction(AddAction(QStringLiteral("Open"), QStringLiteral("Open Report"), [this] { Open(); }));
    bar->addAction(AddAction(QStringLiteral("Ruler"), QStringLiteral("Show Ruler Lines"), [this] {
        m_model.ToggleRuler();
        Refresh();
    }));
    bar->addAction(AddAction(QStringLiteral("+"), QStringLiteral("Zoom In [+]"), [this] {
        m_model.ZoomIn();
        Refresh();
    }));
    bar->addAction(AddAction(QStringLiteral("-"), QStringLiteral("Zoom Out [-]"), [this] {
        m_model.ZoomOut();
        Refresh();
    }));
    bar->addAction(AddAction(QStringLiteral("|<"), QStringLiteral("First Page [Home]"), [this] {
        m_model.First();
        Refresh();
    }));
    bar->addAction(AddAction(QStringLiteral("<"), QStringLiteral("Previous Page [Ctrl-PgUp]"), [this] {
        m_model.Previous();
        Refresh();
    }));
    bar->addAction(AddAction(QStringLiteral(">"), QStringLiteral("Next Page [Ctrl-PgDn]"), [this] {
        m_model.Next();
        Refresh();
    }));
    bar->addAction(AddAction(QStringLiteral(">|"), QStringLiteral("Last Page [End]"), [this] {
        m_model.Last();
        Refresh();
    }));
    bar->setFocusPolicy(Qt::NoFocus);

    m_view->contextMenu = [this](QContextMenuEvent* e) {
        QMenu menu(this);
        // The menu runs inside exec() below, so these local entries outlive it; connect() copies
        // the function it is given.
        const std::pair<const char*, std::function<void()>> entries[] = {
            {"Scroll Down", [this] { Scroll(0, kArrowStep); }},
            {"Scroll Up", [this] { Scroll(0, -kArrowStep); }},
            {"Scroll Left", [this] { Scroll(-kArrowStep, 0); }},
            {"Scroll Right", [this] { Scroll(kArrowStep, 0); }},
            {"Page Down", [this] { ScrollPage(true); }},
            {"Page Up", [this] { ScrollPage(false); }},
            {"Last Page", [this] { m_model.Last(); Refresh(); }},
            {"First Page", [this] { m_model.First(); Refresh(); }},
            {"Save Report", [this] { Save(); }},
            {"Load Report", [this] { Open(); }},
            {"Print Report", [this] { Print(); }},
            {"Zoom Page Width", [this] { m_model.ZoomPageWidth(m_scroll->viewport()->width()); Refresh(); }},
            {"Zoom Full Page",
             [this] {
                 m_model.ZoomFullPage(m_scroll->viewport()->width(), m_scroll->viewport()->height());
                 Refresh();
             }},
            {"Toggle Ruler", [this] { m_model.ToggleRuler(); Refresh(); }},
        };
        for (const auto& [text, run] : entries) {
            QAction* a = menu.addAction(QString::fromLatin1(text));
            if (QByteArray(text) == "Print Report") a->setEnabled(m_canPrint);
            connect(a, &QAction::triggered, this, run);
        }
        menu.exec(e->globalPos());
    };
    // The default way of printing, kept in a function member that Print() calls.
    print = [this](const PageFile& file) {
        NoProgress progress;
        (void)PrintWithDialog(file, this, progress);
    };
    setFocusPolicy(Qt::StrongFocus);
    m_model.ZoomPageWidth(m_scroll->viewport()->width());
    Refresh();
}

PreviewWindow::~PreviewWindow() = default;

namespace {
constexpr const char* kPreviewClass = "PreviewForm";
}  // namespace

// Call it before the window is shown to open it where the last one closed. The store is kept by
// pointer for closeEvent and must outlive the window.
void PreviewWindow::KeepPlacement(Settings& store) {
    m_store = &store;
    const StoredPlacement stored = ReadPlacement(store, QString::fromLatin1(kPreviewClass));
    // With no stored size, or when last closed maximised, the stored rectangle is not used.
    if (!stored.size || stored.state == static_cast<int>(WindowState::Maximised)) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // geometry() in closeEvent and setGeometry() here both leave out the window frame, so the
    // window does not creep by the frame's size from one preview to the next.
    setGeometry(stored.size->left, stored.size->top, stored.size->width, stored.size->height);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    if (m_store != nullptr) {
        const QRect r = geometry();
        try {
            WritePlacement(*m_store, QString::fromLatin1(kPreviewClass),
                           isMaximized() ? WindowState::Maximised : WindowState::Normal,
                           WindowRect{r.left(), r.top(), r.width(), r.height()});
        } catch (const HorvikError&) {
            // A store that refuses leaves the next preview where it would open anyway.
        }
    }
    QMainWindow::closeEvent(event);
}

// The key named in a hint is plain text; the key itself is handled in keyPressEvent, so the two
// must be changed together.
QAction* PreviewWindow::AddAction(const QString& text, const QString& hint, const std::function<void()>& run) {
    auto* a = new QAction(text, this);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    connect(a, &QAction::triggered, this, run);
    return a;
}

QString PreviewWindow::StatusText() const { return m_model.PageText() + QStringLiteral("  ") + m_model.ZoomText(); }

void PreviewWindow::Refresh() {
    m_view->resize(m_model.PixelWidth(), m_model.PixelHeight());
    // Needed apart from resize(): turning a page at the same zoom can keep the size, which by
    // itself would cause no repaint.
    m_view->update();
    m_status->setText(StatusText());
}

void PreviewWindow::Scroll(int dx, int dy) {
    QScrollBar* h = m_scroll->horizontalScrollBar();
    QScrollBar* v = m_scroll->verticalScrollBar();
    // Left and right past the edge turn the page, as the page keys do.
    if (dx < 0 && h->value() == h->minimum()) {
        if (m_model.Previous()) Refresh();
        return;
    }
    if (dx > 0 && h->value() == h->maximum()) {
        if (m_model.Next()) Refresh();
        return;
    }
    // setValue() clamps to the range. With a range of 0 to 200 and the bar at 150, a step of 80
    // stops at 200 and the next one turns the page. A page that fits the width has minimum equal
    // to maximum and turns at once.
    h->setValue(h->value() + dx);
    v->setValue(v->value() + dy);
}

// Moves by one page step and turns the page at the ends. With a range of 0 to 1000 and a step of
// 600, going down visits 0, 600 and 1000, then the top of the next page; going up past the top
// leads to the bottom of the previous one. When the model has no further page the position stays.
void PreviewWindow::ScrollPage(bool down) {
    QScrollBar* v = m_scroll->verticalScrollBar();
    if (down && v->value() >= v->maximum()) {
        if (m_model.Next()) {
            Refresh();
            v->setValue(v->minimum());
        }
        return;
    }
    if (!down && v->value() <= v->minimum()) {
        if (m_model.Previous()) {
            Refresh();
            v->setValue(v->maximum());
        }
        return;
    }
    v->setValue(v->value() + (down ? 1 : -1) * v->pageStep());
}

void PreviewWindow::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    // Cleared by the default case alone, so that a key not handled here goes on to the base class;
    // after the others one Refresh() covers the model change.
    bool changed = true;
    switch (e->key()) {
        case Qt::Key_Escape: close(); return;
        case Qt::Key_PageDown:
            if (ctrl) m_model.Next();
            else ScrollPage(true);
            break;
        case Qt::Key_PageUp:
            if (ctrl) m_model.Previous();
            else ScrollPage(false);
            break;
        case Qt::Key_Home: m_model.First(); break;
        case Qt::Key_End: m_model.Last(); break;
        case Qt::Key_Down: Scroll(0, kArrowStep); break;
        case Qt::Key_Up: Scroll(0, -kArrowStep); break;
        case Qt::Key_Left: Scroll(-kArrowStep, 0); break;
        case Qt::Key_Right: Scroll(kArrowStep, 0); break;
        case Qt::Key_Plus: m_model.ZoomIn(); break;
        case Qt::Key_Minus: m_model.ZoomOut(); break;
        case Qt::Key_F: m_model.ZoomFullPage(m_scroll->viewport()->width(), m_scroll->viewport()->height()); break;
        case Qt::Key_W: m_model.ZoomPageWidth(m_scroll->viewport()->width()); break;
        case Qt::Key_R: m_model.ToggleRuler(); break;
        case Qt::Key_S: Save(); break;
        case Qt::Key_L: Open(); break;
        case Qt::Key_P: Print(); break;
        default: changed = false;
    }
    if (changed) Refresh();
    else QMainWindow::keyPressEvent(e);
}

void PreviewWindow::Save() {
    const QString path = m_interaction.ChooseFile(
        {QStringLiteral("Save Report File"), QString::fromLatin1(kReportFilter),
         ProposedFileName(m_exportFolder, m_pages.ReportName(), DateTime::FromLocal(QDateTime::currentDateTime()),
                          QStringLiteral(".rpt")),
         true});
    if (path.isEmpty()) return;
    QSaveFile file(path);
    // The three steps run in order and stop at the first failure. QSaveFile writes to a temporary
    // file and replaces the target in commit(), so a failed or short write leaves an earlier file
    // as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_pages.Bytes()) != m_pages.Bytes().size() || !file.commit()) {
        m_interaction.ShowTimedMessage({file.errorString(), MessageKind::Error});
    }
}

void PreviewWindow::Open() {
    std::optional<PageFile> opened = ChooseReportFile(m_interaction, m_exportFolder);
    if (!opened) return;
    // Assigned in place because the page view refers to m_pages. The model must be reset next, as
    // its page count and size still belong to the old report.
    m_pages = std::move(*opened);
    m_model.Reset(m_pages.PageCount(), m_pages.PageWidth(), m_pages.PageHeight());
    setWindowTitle(m_pages.ReportName());
    Refresh();
}

void PreviewWindow::Print() {
    // The disabled action and menu entry do not stop the P key, which calls this directly.
    if (!m_canPrint) return;
    if (print) print(m_pages);
}

}  // namespace horvik
