/*
 * Turns enumeration values into item texts and texts back into positions, both through Find, so
 * the field name counts without regard to case.
 */
#include "store/EnumRegistry.h"

namespace horvik {

QString EnumRegistry::Display(const QString& fieldName, std::int64_t value) const {
    const QStringList* items = Find(fieldName);
    if (items == nullptr || value < 0 || value >= items->size()) return QString();
    return items->at(static_cast<qsizetype>(value));
}

int EnumRegistry::Match(const QString& fieldName, const QString& text) const {
    const QStringList* items = Find(fieldName);
    if (items == nullptr) return -1;
    for (qsizetype i = 0; i < items->size(); ++i) {
        // Only the typed text is trimmed: with the items Open and Closed, " closed " gives 1.
        if (items->at(i).compare(text.trimmed(), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace horvik
