#pragma once

#include "core/Progress.h"

#include <QElapsedTimer>
#include <QWidget>

#include <vector>

class QLabel;
class QProgressBar;

namespace horvik::ui {

// The shared progress window of long operations: caption, a text line and a bar. Each Show opens a
// level and each End closes it; the window shows the innermost level and hides when the last one ends.
// It keeps the window painted while the operation holds the event loop.
class ProgressWindow final : public QWidget, public Progress {
    Q_OBJECT

public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    // maximum 0: a bar that only shows that work goes on.
    void Show(const QString& caption, const QString& text, int maximum) override;
    // An empty text keeps the text shown.
    void Step(int position, const QString& text) override;
    void End() override;

    [[nodiscard]] int Depth() const { return static_cast<int>(m_levels.size()); }

private:
    struct Level {
        QString caption;
        QString text;
        int maximum = 0;
        int position = 0;
    };

    void Present();
    void Repaint(bool always);

    std::vector<Level> m_levels;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QElapsedTimer m_sincePaint;
};

}  // namespace horvik::ui
