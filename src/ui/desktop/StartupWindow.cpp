#include "ui/desktop/StartupWindow.h"

#include "core/Version.h"
#include "ui/dialogs/DialogSupport.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

namespace horvik::ui {

StartupWindow::StartupWindow(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("StartupWindow"));
    setWindowTitle(QString::fromLatin1(kStartupCaption));
    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel(QString::fromLatin1(kProductName) + QLatin1Char(' ') + VersionText(), this);
    product->setObjectName(QStringLiteral("lProduct"));
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    auto* built = new QLabel(BuildDateText(), this);
    built->setObjectName(QStringLiteral("lBuilt"));
    m_activity = new QLabel(this);
    m_activity->setObjectName(QStringLiteral("lActivity"));
    layout->addWidget(product);
    layout->addWidget(built);
    layout->addWidget(m_activity);
    setMinimumWidth(320);

    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideAfterMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void StartupWindow::ShowStartup(const QString& activity) {
    m_activity->setText(activity);
    // In the middle of the screen, where the time clock is about to appear, not in a corner.
    if (isHidden()) {
        adjustSize();
        CenterOnScreen(*this);
    }
    show();
    raise();
    m_hideTimer.start();
    // Start-up runs without the event loop; the window paints now or not at all.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString StartupWindow::Activity() const { return m_activity->text(); }

}  // namespace horvik::ui
