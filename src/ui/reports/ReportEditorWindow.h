#pragma once

#include "reports/library/ReportEditor.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace horvik {

class Interaction;
class ReportEditorHighlighter;
struct ReportResult;

// The report editor ("Reports") bound to its model: the list page and the edit page with the script in
// a fixed-pitch editor without word wrap, coloured as a script, and the buttons that help write it.
class ReportEditorWindow final : public QWidget {
    Q_OBJECT

public:
    ReportEditorWindow(std::unique_ptr<TResoForm> model, Interaction& interaction, QWidget* parent = nullptr);
    ~ReportEditorWindow() override;

    [[nodiscard]] TResoForm& Model() { return *m_model; }
    [[nodiscard]] QPlainTextEdit& Script() const { return *m_script; }
    [[nodiscard]] ReportEditorHighlighter& Highlighter() const { return *m_highlighter; }
    [[nodiscard]] bool IsEditing() const;

    // The edit page on the report of the link; an empty link starts a new report.
    void Edit(const QString& link);
    // "&Test Report": runs the script in preview; after a script error the cursor goes to its place.
    void TestReport();
    // A choice list ("Select ... from List"): the chosen row, none when cancelled. Tests replace it.
    std::function<std::optional<int>(const EditorChoices& choices)> choose;

    // The doors above: running a script as the report panel does, and being told of a save.
    std::function<ReportResult(const QString& name, const QString& script)> runReport;
    std::function<void()> saved;

Q_SIGNALS:
    void closeRequested();

private:
    QPushButton* AddButton(QLayout* row, const QString& caption, const char* name, const std::function<void()>& run);
    void FillList();
    void ShowList();
    void InsertChoice(const EditorChoices& choices);
    void MakeExport();
    void Import();
    void SaveAsText();
    void Save();
    void RunSelected();
    [[nodiscard]] QString SelectedLink() const;

    std::unique_ptr<TResoForm> m_model;
    Interaction& m_interaction;
    QStackedWidget* m_pages = nullptr;
    QTableWidget* m_list = nullptr;
    QLineEdit* m_description = nullptr;
    QComboBox* m_group = nullptr;
    QLineEdit* m_link = nullptr;
    QLabel* m_updated = nullptr;
    QPlainTextEdit* m_script = nullptr;
    ReportEditorHighlighter* m_highlighter = nullptr;
};

}  // namespace horvik
