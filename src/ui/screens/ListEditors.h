#pragma once

#include "reports/listview/Lookup.h"
#include "reports/listview/SearchEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimeEdit>
#include <QTimer>

class QLabel;

namespace horvik::ui {

// The incremental search on a line edit: key releases and leaving the field go to the search model,
// whose delay runs on a single-shot timer; a found value is shown with its untyped part selected.
class SearchLineEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchLineEdit(QWidget* parent = nullptr);
    [[nodiscard]] TRobSearchEdit& Search() { return m_search; }

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Timer final : SearchTimer {
        QTimer timer;
        void Start(int milliseconds) override { timer.start(milliseconds); }
        void Stop() override { timer.stop(); }
    };
    void ShowResult();

    Timer m_timer;
    TRobSearchEdit m_search{m_timer};
};

// A lookup of a linked record on a combo box of its choices (ID and name), with the chosen record's
// info text in a label beside it.
class LookupCombo final : public QComboBox {
    Q_OBJECT
public:
    LookupCombo(const FormulaRegistry& registry, QLabel* label, QWidget* parent = nullptr);
    [[nodiscard]] TLookup& Lookup() { return m_lookup; }
    // Binds to TABLE.FIELD and offers its choices; false when no relation is registered for it.
    bool Bind(const QString& tableName, const QString& fieldName);

private:
    void Offer();

    TLookup m_lookup;
    QLabel* m_label;
};

// The time-of-day field: shown with seconds.
class TimeEditBox final : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimeEditBox(QWidget* parent = nullptr);
    // The fraction of a day shown; a negative value shows the current time.
    void SetTime(double dayFraction);
    [[nodiscard]] double Time() const;
};

}  // namespace horvik::ui
