#pragma once

#include "store/screens/BrowScr.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;

namespace horvik::ui {

class ListPane;
struct ListSources;

// A record screen's window: the buttons of its commands, the list and the edit page, whose input
// widgets are bound to the model by their object names ("d" + field identifier). Ctrl+Enter posts.
class RecordScreenWidget final : public QWidget {
    Q_OBJECT
public:
    using ModelMaker = std::function<std::unique_ptr<TBrowScr>(ScreenRights& rights)>;
    RecordScreenWidget(std::unique_ptr<ScreenRights> rights, const ModelMaker& make, const ListSources& lists,
                       QWidget* parent = nullptr);
    ~RecordScreenWidget() override;

    [[nodiscard]] TBrowScr& Model() const { return *m_model; }
    [[nodiscard]] QWidget* Editor(const QString& name) const;
    [[nodiscard]] QPushButton* Button(const QString& name) const;
    [[nodiscard]] QTableView* List() const { return m_list; }
    // A button of the screen's own beside a field's box on the edit page (objectName must not start
    // with "d", which binds a box to a field); null when the screen has no such box.
    QPushButton* AddFieldButton(const QString& editorName, const QString& caption, const QString& objectName);
    // Shows the model's present state: page, values, enabled states, buttons, caption.
    void ShowState();

Q_SIGNALS:
    void captionChanged(const QString& caption);
    void closeRequested();

private:
    void BuildEditors(QWidget* page);
    // The edit page's values into the model; false (with the message shown) when one does not read,
    // unless lenient, which leaves such a value out.
    bool PushEdits(bool lenient = false);
    void Run(const std::function<bool()>& command, bool pushFirst, bool lenient = false);
    void FillWidget(QWidget* editor, const BoundControl& control);
    void ShowEstimates();
    // The screen's row of a row of the list (which may be sorted otherwise); -1 for none.
    [[nodiscard]] int ScreenRow(int viewRow) const;
    // Add, Edit and Delete of the job's estimate rows below their list.
    void BuildEstimateButtons(QWidget* page);

    std::unique_ptr<ScreenRights> m_rights;
    std::unique_ptr<TBrowScr> m_model;
    std::map<QString, QWidget*> m_editors;  // by object name
    std::map<QString, QPushButton*> m_buttons;
    QStackedWidget* m_pages = nullptr;
    QTableView* m_list = nullptr;
    ListPane* m_listPane = nullptr;
    QLabel* m_updateInfo = nullptr;
    QTableView* m_estimates = nullptr;  // a job's time estimates, on the job screen
    QStandardItemModel* m_estimateRows = nullptr;
    QWidget* m_estimateBar = nullptr;
    std::vector<QString> m_estimateLinks;  // of the detail list's rows
    bool m_showing = false;
};

}  // namespace horvik::ui
