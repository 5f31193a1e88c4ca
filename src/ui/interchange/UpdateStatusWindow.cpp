/*
 * Mirrors the log lines and button caption of a running update in a window. It copies the lines
 * already there, then hooks itself into the model's two callbacks, through which later lines and
 * caption changes arrive until the destructor unhooks it. The status object must outlive the
 * window.
 */
#include "ui/interchange/UpdateStatusWindow.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace horvik::ui {

UpdateStatusWindow::UpdateStatusWindow(UpdateStatus& status, QWidget* parent) : QDialog(parent), m_status(status) {
    setObjectName(QStringLiteral("UpdateStatus"));
    setWindowTitle(UpdateStatus::Caption());
    auto* layout = new QVBoxLayout(this);
    m_lines = new QListWidget(this);
    m_lines->setObjectName(QStringLiteral("lines"));
    m_lines->setMinimumSize(560, 300);
    layout->addWidget(m_lines);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("button"));
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    for (const QString& line : m_status.Lines()) m_lines->addItem(line);
    ShowButton();
    m_status.lineAdded = [this](const QString& line) { AddLine(line); };
    m_status.buttonChanged = [this] { ShowButton(); };
    connect(m_button, &QPushButton::clicked, this, [this] {
        // While the run works, a click only asks it to stop and leaves the window open; the model
        // decides when the caption changes.
        if (m_status.Working()) {
            m_status.RequestCancel();
        } else {
            accept();
        }
    });
}

UpdateStatusWindow::~UpdateStatusWindow() {
    // Both callbacks capture this window, so a line reported after its end would reach a dead
    // object if they stayed set.
    m_status.lineAdded = {};
    m_status.buttonChanged = {};
}

void UpdateStatusWindow::AddLine(const QString& line) {
    // Trimming drops the oldest lines from the top. takeItem hands the item over to the caller,
    // which is why it is deleted, and the newest row is selected after the trimming, when its
    // index is final.
    m_lines->addItem(line);
    while (m_lines->count() > UpdateStatus::kMaxLines) delete m_lines->takeItem(0);
    m_lines->setCurrentRow(m_lines->count() - 1);
    // The run works on this thread: the window shows each line and its button stays usable.
    QCoreApplication::processEvents();
}

void UpdateStatusWindow::ShowButton() {
    m_button->setText(m_status.Button());
    m_button->setDefault(true);
}

}  // namespace horvik::ui
