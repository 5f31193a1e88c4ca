/*
 * Keeps a stack of open levels and draws the innermost one while a long operation holds the
 * thread. Show pushes a level, Step changes the top one and End pops it; while a level is left,
 * Present copies the top one into the widgets and Repaint runs the event loop briefly so that they
 * are drawn. Opening or closing a level paints at once, but steps are held to a time limit.
 */
#include "ui/dialogs/ProgressWindow.h"

#include "ui/dialogs/DialogSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace horvik::ui {

namespace {

// Painting between steps costs more than the steps of a fast loop; a few times a second is enough.
constexpr qint64 kPaintIntervalMs = 100;
constexpr int kMinimumWidth = 360;

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setMinimumWidth(kMinimumWidth);
    m_text = PlainLabel(QString(), QStringLiteral("text"), this);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
}

void ProgressWindow::Show(const QString& caption, const QString& text, int maximum) {
    m_levels.push_back({caption, text, std::max(0, maximum), 0});
    Present();
    if (!isVisible()) {
        adjustSize();
        CenterOnScreen(*this);
        show();
        raise();
    }
    Repaint(true);
}

void ProgressWindow::Step(int position, const QString& text) {
    // Present reads the top level unchecked, so a step with no level open has to stop here.
    if (m_levels.empty()) return;
    Level& level = m_levels.back();
    level.position = position;
    if (!text.isEmpty()) level.text = text;
    Present();
    Repaint(false);
}

void ProgressWindow::End() {
    if (m_levels.empty()) return;
    m_levels.pop_back();
    if (m_levels.empty()) {
        hide();
        return;
    }
    Present();
    Repaint(true);
}

void ProgressWindow::Present() {
    const Level& level = m_levels.back();
    setWindowTitle(level.caption);
    m_text->setText(level.text);
    m_bar->setRange(0, level.maximum);
    // A maximum of 0 gives the range 0 to 0, Qt's busy bar. Otherwise the position is kept in
    // range: 12 of 10 shows as 10.
    m_bar->setValue(level.maximum > 0 ? std::clamp(level.position, 0, level.maximum) : 0);
}

void ProgressWindow::Repaint(bool always) {
    // The first call finds the timer invalid and paints. A step 40 ms after the last paint returns
    // here, its values already in the widgets for the next one.
    if (!always && m_sincePaint.isValid() && m_sincePaint.elapsed() < kPaintIntervalMs) return;
    m_sincePaint.restart();
    // Input waits until the operation is over; painting and timers do not.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace horvik::ui
