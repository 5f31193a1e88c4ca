#pragma once

#include "reports/pages/PageStream.h"
#include "reports/pages/PreviewModel.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;

namespace horvik {

class Interaction;
class Settings;

// The preview of a report's pages: one page at a time at a zoom, with its keys, toolbar and context
// menu. It draws with the renderer that makes the PDF.
class PreviewWindow final : public QMainWindow {
    Q_OBJECT

public:
    // canPrint: the right to print reports. exportFolder: where save and open start.
    PreviewWindow(PageFile pages, Interaction& interaction, bool canPrint, QString exportFolder,
                  QWidget* parent = nullptr);
    ~PreviewWindow() override;

    [[nodiscard]] const PreviewModel& Model() const { return m_model; }
    [[nodiscard]] QString StatusText() const;
    // Keeps the window's position and state under "Windows\PreviewForm": restored now (maximised when
    // none is stored), written when the window closes.
    void KeepPlacement(Settings& store);

    // The print dialog and the print; replaced where the caller prints otherwise.
    std::function<void(const PageFile&)> print;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();
    void Scroll(int dx, int dy);
    void ScrollPage(bool down);
    void Save();
    void Open();
    void Print();
    QAction* AddAction(const QString& text, const QString& hint, const std::function<void()>& run);

    PageFile m_pages;
    Interaction& m_interaction;
    bool m_canPrint;
    QString m_exportFolder;
    PreviewModel m_model;
    QScrollArea* m_scroll = nullptr;
    class PageView* m_view = nullptr;
    QLabel* m_status = nullptr;
    QAction* m_printAction = nullptr;
    Settings* m_store = nullptr;
};

}  // namespace horvik
