#include "reports/listview/SearchEdit.h"

#include "core/DateTime.h"
#include "store/MemTable.h"

#include <QDateTime>
#include <QTime>

#include <cmath>

namespace horvik {

void TRobSearchEdit::SetDataSource(const MemTable* copy, const QString& indexName) {
    m_copy = copy;
    m_index = indexName;
    m_position = nullptr;
}

void TRobSearchEdit::KeyReleased(const QString& text) {
    m_text = text;
    if (Compared(text) == m_last) return;
    m_modified = true;
    if (autoSearch) m_timer.Start(m_keyDelay);
}

void TRobSearchEdit::Leave() {
    m_timer.Stop();
    if (m_modified) Search();
}

void TRobSearchEdit::TimerFired() {
    m_timer.Stop();
    if (m_modified) Search();
}

void TRobSearchEdit::Search() {
    ++m_searches;
    m_modified = false;
    const QString typed = m_text;
    if (m_copy == nullptr) return;
    const TableDef& def = m_copy->Def();
    const IndexDef* index = nullptr;
    for (const IndexDef& ix : def.Indexes()) {
        if (ix.name.compare(m_index, Qt::CaseInsensitive) == 0) index = &ix;
    }
    // A field named instead of an index is searched in the copy's order.
    const int field =
        index != nullptr && !index->fields.isEmpty() ? def.FieldIndex(index->fields.front()) : def.FieldIndex(m_index);
    if (field < 0) return;
    const QString walkIndex = index != nullptr ? index->name : QString();
    const FieldDef& f = def.Field(field);
    const bool textual = f.IsText() || f.kind == FieldKind::Memo;
    // 2. A text the index's first field cannot hold: the whole text is selected for retyping.
    if (!textual) {
        bool ok = false;
        typed.toDouble(&ok);
        if (!ok) {
            m_selStart = 0;
            m_selLength = static_cast<int>(typed.size());
            if (searched) searched();
            return;
        }
    }
    // 1. The nearest record on the index: the least value that does not sort before the text, compared
    // as typed (a copy's index orders with case, the search without it).
    const QString wanted = Compared(typed);
    const double number = typed.toDouble();
    const Record* nearest = nullptr;
    QString nearestText;
    m_copy->ForEach(walkIndex, [&](const Record& r) {
        if (textual) {
            const QString value = Compared(r.Get(field).ToString());
            if (value < wanted || (nearest != nullptr && value >= nearestText)) return true;
            nearestText = value;
            nearest = &r;
            return true;
        }
        if (r.Get(field).ToNumber() < number) return true;
        nearest = &r;
        return false;
    });
    // 3. A text value that does not begin with the text leaves the position where it was.
    if (nearest == nullptr || (textual && !Compared(nearest->Get(field).ToString()).startsWith(wanted))) {
        if (searched) searched();
        return;
    }
    // 4. The found value, the part beyond the typed text selected.
    m_position = nearest;
    if (showResults) {
        const QString found = nearest->Get(field).ToString();
        m_text = textual ? typed + found.mid(typed.size()) : found;
        m_selStart = static_cast<int>(typed.size());
        m_selLength = static_cast<int>(m_text.size() - typed.size());
        m_last = wanted;
    }
    if (searched) searched();
}

double TTimeEdit::Time() {
    QTime t = QTime::fromString(text.trimmed(), QString::fromLatin1(kFormat));
    if (!t.isValid()) t = QTime::fromString(text.trimmed(), QStringLiteral("h:mm:ss"));
    if (!t.isValid()) t = QTime::fromString(text.trimmed(), QStringLiteral("h:mm"));
    if (!t.isValid()) {
        if (enabled && focus) focus();
        return 0;
    }
    return t.msecsSinceStartOfDay() / 86400000.0;
}

void TTimeEdit::SetTime(double dayFraction) {
    if (dayFraction < 0) {
        dayFraction = now ? now() : QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
    }
    const double fraction = dayFraction - std::floor(dayFraction);
    const int ms = static_cast<int>(std::llround(fraction * 86400000.0)) % 86400000;
    text = QTime::fromMSecsSinceStartOfDay(ms).toString(QString::fromLatin1(kFormat));
}

}  // namespace horvik
