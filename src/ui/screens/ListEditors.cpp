/*
 * Wires three Qt input widgets to model objects that hold their logic. Key releases, loss of focus
 * and timer ticks go to the search model, which calls back when it has a result to show. The
 * lookup combo is filled from the lookup's choices and hands a picked value back, and the time box
 * converts through text.
 */
#include "ui/screens/ListEditors.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>

namespace horvik::ui {

SearchLineEdit::SearchLineEdit(QWidget* parent) : QLineEdit(parent) {
    m_timer.timer.setSingleShot(true);
    connect(&m_timer.timer, &QTimer::timeout, this, [this] { m_search.TimerFired(); });
    m_search.searched = [this] { ShowResult(); };
}

void SearchLineEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    m_search.KeyReleased(text());
}

void SearchLineEdit::focusOutEvent(QFocusEvent* event) {
    m_search.Leave();
    QLineEdit::focusOutEvent(event);
}

void SearchLineEdit::ShowResult() {
    // setText drops the selection, so the text is replaced only when it differs, and the selection
    // is set afterwards.
    if (m_search.Text() != text()) setText(m_search.Text());
    setSelection(m_search.SelectionStart(), m_search.SelectionLength());
}

LookupCombo::LookupCombo(const FormulaRegistry& registry, QLabel* label, QWidget* parent)
    : QComboBox(parent), m_lookup(registry), m_label(label) {
    setMaxVisibleItems(TLookup::kDropDownRows);
    setEditable(true);
    m_lookup.onChange = [this] {
        if (m_label != nullptr) m_label->setText(m_lookup.LabelText());
    };
    // activated comes only from a pick by the user, so refilling the box in Offer does not write
    // to the lookup.
    connect(this, &QComboBox::activated, this, [this](int index) { m_lookup.SetValue(itemData(index).toString()); });
    if (m_label != nullptr) m_label->setText(m_lookup.LabelText());
}

bool LookupCombo::Bind(const QString& tableName, const QString& fieldName) {
    if (!m_lookup.Bind(tableName, fieldName)) return false;
    Offer();
    return true;
}

void LookupCombo::Offer() {
    clear();
    addItem(QString(), QString());
    for (const Record* r : m_lookup.Choices()) {
        addItem(m_lookup.ChoiceText(*r, 0) + QStringLiteral("  ") + m_lookup.ChoiceText(*r, 1), m_lookup.ValueOf(*r));
    }
    view()->setMinimumWidth(TLookup::kDropDownWidth);
}

TimeEditBox::TimeEditBox(QWidget* parent) : QTimeEdit(parent) { setDisplayFormat(QStringLiteral("HH:mm:ss")); }

void TimeEditBox::SetTime(double dayFraction) {
    // The fraction goes through text: the model writes it and QTime parses it with the same
    // kFormat, so a mismatch would give an invalid time.
    TTimeEdit model;
    model.SetTime(dayFraction);
    setTime(QTime::fromString(model.text, QString::fromLatin1(TTimeEdit::kFormat)));
}

double TimeEditBox::Time() const {
    TTimeEdit model;
    model.text = time().toString(QString::fromLatin1(TTimeEdit::kFormat));
    return model.Time();
}

}  // namespace horvik::ui
