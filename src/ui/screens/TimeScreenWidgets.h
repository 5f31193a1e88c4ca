#pragma once

#include "core/Value.h"
#include "timeclock/InScreen.h"
#include "timeclock/TimeRecordScreen.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QStackedWidget;
class QTableView;

namespace horvik {
class Tdb;
}

namespace horvik::ui {

// An edit page of a table's fields, each input widget named "d" + field identifier. It reports what was
// typed since it was last filled, so that only those fields go through the screen's rules.
class FieldEditPage final : public QWidget {
    Q_OBJECT
public:
    FieldEditPage(const Tdb& table, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* Editor(const QString& name) const;
    // shown: whether the field's widget shows at all; typeable: whether it may be changed.
    void Fill(const Record& image, const std::function<bool(int)>& shown, const std::function<bool(int)>& typeable);
    // The changed fields with their typed values; throws when one does not read.
    [[nodiscard]] std::vector<std::pair<int, Value>> Changes() const;

private:
    const Tdb& m_table;
    std::map<QString, std::pair<int, QWidget*>> m_editors;  // by object name: field, widget
    std::map<int, Value> m_shown;
};

// The shared frame of the time screens: the commands of the record-screen base as buttons (Add, Edit,
// Delete, Save, Cancel/Close, Refresh Data, Print), the list and the edit page; Ctrl+Enter posts.
class TimeScreenFrame : public QWidget {
    Q_OBJECT
public:
    [[nodiscard]] QWidget* Editor(const QString& name) const { return m_page->Editor(name); }
    [[nodiscard]] QPushButton* Button(const QString& name) const;
    [[nodiscard]] QTableView* List() const { return m_list; }
    [[nodiscard]] FieldEditPage& Page() const { return *m_page; }
    virtual void ShowState() = 0;

Q_SIGNALS:
    void captionChanged(const QString& caption);
    void closeRequested();

protected:
    TimeScreenFrame(const Tdb& table, const QString& name, QWidget* parent);
    // The buttons of the screen's commands; the screen must outlive the frame's use of it.
    void AddCommands(TBrowScr& screen, Interaction& ui);
    // Shows the page, the buttons by the screen's state and its caption.
    void ShowFrame();
    // A typed change through the screen's rules for its field, and what the page shows beyond the fields.
    virtual void PushChange(int field, const Value& value) = 0;
    virtual void PushExtra() {}
    [[nodiscard]] int SelectedRow() const;
    // The screen's row of a row of the list; the list shows the screen's rows in their order unless
    // a screen sorts it otherwise.
    [[nodiscard]] virtual int ScreenRow(int tableRow) const { return tableRow; }

private:
    void AddButton(const QString& name, const QString& caption, std::function<void()> run);
    // Pushes what was typed (a value that does not read stops the command, unless lenient: then the
    // typed changes count as none), runs the command, shows the state, and closes the tab when asked.
    void Run(const std::function<bool()>& command, bool push, bool lenient = false);
    [[nodiscard]] bool Push(bool lenient);

    std::map<QString, QPushButton*> m_buttons;
    QWidget* m_bar = nullptr;
    QStackedWidget* m_pages = nullptr;
    QTableView* m_list = nullptr;
    FieldEditPage* m_page = nullptr;
    TBrowScr* m_screen = nullptr;
    Interaction* m_ui = nullptr;
};

// The time records screen (fvTimes) over its model.
class TimeRecordScreenWidget final : public TimeScreenFrame {
    Q_OBJECT
public:
    TimeRecordScreenWidget(std::unique_ptr<TTimeScr> model, PunchContext& context, const struct ListSources& lists,
                           QWidget* parent = nullptr);
    [[nodiscard]] TTimeScr& Model() const { return *m_model; }
    void ShowState() override;

private:
    void PushChange(int field, const Value& value) override;
    void PushExtra() override;
    [[nodiscard]] int ScreenRow(int tableRow) const override;
    [[nodiscard]] QString SelectedLink() const;
    std::unique_ptr<TTimeScr> m_model;
    class ListPane* m_rows = nullptr;
    // The records of the lines shown, and each line by its record's link.
    std::vector<Record> m_lineRecords;
    QHash<QString, std::size_t> m_lineOfLink;
    QLineEdit* m_hours = nullptr;
    QString m_hoursShown;
};

// The clocked-in rows screen (feIn): the rows of the In table and the edit of one through its model.
class InScreenWidget final : public TimeScreenFrame {
    Q_OBJECT
public:
    InScreenWidget(std::unique_ptr<TInScr> model, PunchContext& context, const struct ListSources& lists,
                   QWidget* parent = nullptr);
    [[nodiscard]] TInScr& Model() const { return *m_model; }
    void ShowState() override;

private:
    void PushChange(int field, const Value& value) override;
    [[nodiscard]] int ScreenRow(int tableRow) const override;
    std::unique_ptr<TInScr> m_model;
    class ListPane* m_rows = nullptr;
};

}  // namespace horvik::ui
