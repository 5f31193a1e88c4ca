/*
 * Lists the reports handed to it and asks its owner to run one; it runs nothing itself. SetReports
 * keeps the entries and gives each row its index, Selected turns the current row back into an
 * entry, and RunSelected sends a copy of that entry out as a signal. The close button likewise
 * only emits a signal.
 */
#include "ui/reports/ReportListPanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace horvik {

ReportListPanel::ReportListPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReportList"));
    auto* caption = new QLabel(QStringLiteral("Reports"), this);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("CloseReports"));
    close->setText(QStringLiteral("X"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close Report Window (F7)"));
    connect(close, &QToolButton::clicked, this, &ReportListPanel::closeRequested);
    auto* top = new QHBoxLayout;
    top->addWidget(caption, 1);
    top->addWidget(close);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Reports"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Group"), QStringLiteral("Description")});
    // The rows have no children, so the space for expand arrows is left out.
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(true);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { RunSelected(); });

    auto* run = new QPushButton(QStringLiteral("&Run Selected Report"), this);
    run->setObjectName(QStringLiteral("RunSelectedReport"));
    connect(run, &QPushButton::clicked, this, [this] { RunSelected(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addWidget(run);
}

// Replaces the whole list. Pointers obtained earlier from Selected are no longer valid afterwards.
void ReportListPanel::SetReports(std::vector<ReportEntry> reports) {
    m_reports = std::move(reports);
    m_list->clear();
    for (std::size_t i = 0; i < m_reports.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_list, {m_reports[i].group, m_reports[i].description});
        // The index into m_reports is stored, so a row finds its entry by this number and not by
        // its position or its text, which two reports may share.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    // With the first row current, the run button works without a click in the list.
    if (m_list->topLevelItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
    m_list->resizeColumnToContents(0);
}

// The pointer leads into m_reports and holds only until the next SetReports.
const ReportEntry* ReportListPanel::Selected() const {
    const QTreeWidgetItem* item = m_list->currentItem();
    if (item == nullptr) return nullptr;
    const int at = item->data(0, Qt::UserRole).toInt();
    // An index outside the entries counts as no selection.
    return at >= 0 && at < static_cast<int>(m_reports.size()) ? &m_reports[static_cast<std::size_t>(at)] : nullptr;
}

void ReportListPanel::RunSelected() {
    // The row is copied: the run may rebuild the list under it.
    if (const ReportEntry* report = Selected()) Q_EMIT runRequested(ReportEntry(*report));
}

}  // namespace horvik
