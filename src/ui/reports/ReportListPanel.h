#pragma once

#include "reports/library/ReportLibrary.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QTreeWidget;

namespace horvik {

// The report panel of the main window: the reports the user may run as Group and Description, a close
// button and "&Run Selected Report". A double-click or the button asks to run the selected row.
class ReportListPanel final : public QWidget {
    Q_OBJECT

public:
    explicit ReportListPanel(QWidget* parent = nullptr);

    void SetReports(std::vector<ReportEntry> reports);
    [[nodiscard]] const std::vector<ReportEntry>& Reports() const { return m_reports; }
    // The selected row's report; none without a selection.
    [[nodiscard]] const ReportEntry* Selected() const;

Q_SIGNALS:
    void runRequested(const horvik::ReportEntry& report);
    void closeRequested();

private:
    void RunSelected();

    std::vector<ReportEntry> m_reports;
    QTreeWidget* m_list = nullptr;
};

}  // namespace horvik
