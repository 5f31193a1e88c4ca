#pragma once

#include "core/Progress.h"
#include "interchange/legacy/ConversionForm.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace horvik::ui {

// "Horvik Data Restructure" over its model: the folder with a button for the folder dialog, the
// conversion's progress bar and text, "&Convert Now" and "Cancel". Convert Now hands the folder to the
// model and runs the conversion with this window's bar as its progress, then closes.
class ConversionWindow final : public QDialog, private Progress {
    Q_OBJECT
public:
    using Convert = std::function<void(TConvFrm& model, Progress& progress)>;
    ConversionWindow(TConvFrm& model, Convert convert, QWidget* parent = nullptr);

private:
    void Show(const QString& caption, const QString& text, int maximum) override;
    void Step(int position, const QString& text) override;
    void End() override;
    void ChooseFolder();
    void ConvertNow();

    TConvFrm& m_model;
    Convert m_convert;
    QLineEdit* m_folder = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_text = nullptr;
};

}  // namespace horvik::ui
