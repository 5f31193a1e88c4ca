#pragma once

#include "store/screens/ChgLogForm.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QPlainTextEdit;
class QStandardItemModel;
class QTableView;
class QTimer;

namespace horvik::ui {

// The system log viewer's window: file and type boxes, the entries with the newest current, the current
// entry's text below; read again every 30 seconds; Escape closes it.
class LogViewerWidget final : public QWidget {
    Q_OBJECT
public:
    explicit LogViewerWidget(std::unique_ptr<TChgLogForm> model, QWidget* parent = nullptr);
    ~LogViewerWidget() override;

    [[nodiscard]] TChgLogForm& Model() const { return *m_model; }
    // Shows what the model holds now.
    void ShowEntries();

Q_SIGNALS:
    void closeRequested();

private:
    void ShowDetails();

    std::unique_ptr<TChgLogForm> m_model;
    QComboBox* m_files = nullptr;
    QComboBox* m_types = nullptr;
    QTableView* m_list = nullptr;
    QStandardItemModel* m_rows = nullptr;
    QPlainTextEdit* m_details = nullptr;
    QTimer* m_refresh = nullptr;
    bool m_showing = false;
};

}  // namespace horvik::ui
