#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace horvik {

// Enumeration lists by upper-cased field name for the whole program; the first registration wins.
class EnumRegistry {
public:
    void Register(const QString& fieldName, const QStringList& items) {
        QString key = fieldName.toUpper();
        if (!m_lists.contains(key)) m_lists.insert(key, items);
    }
    [[nodiscard]] const QStringList* Find(const QString& fieldName) const {
        auto it = m_lists.constFind(fieldName.toUpper());
        return it == m_lists.constEnd() ? nullptr : &*it;
    }
    // Item v + 1 of the list; empty when v is out of range.
    [[nodiscard]] QString Display(const QString& fieldName, std::int64_t value) const;
    // The position of the item matching the text without case; -1 when nothing matches.
    [[nodiscard]] int Match(const QString& fieldName, const QString& text) const;

private:
    QHash<QString, QStringList> m_lists;
};

}  // namespace horvik
