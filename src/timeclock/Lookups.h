#pragma once

#include "core/Link.h"
#include "store/Record.h"

#include <QString>

#include <functional>
#include <vector>

namespace horvik {

// The small doors through which the time clock reads what lives elsewhere: records of the in-memory
// copies by link, and the current user's rights.

// The record with that link, or null when there is none. The pointer is valid until the copy changes.
using RecordByLink = std::function<const Record*(const QString& link)>;
// Visits the records of a copy in its order.
using RecordWalk = std::function<void(const std::function<void(const Record&)>& visit)>;
// The estimate records (Est) of a job, in the order of the Est index "Job".
using EstimatesOfJob = std::function<std::vector<Record>(const QString& job)>;
// Whether the current rights allow a right by name (HasRight: a right that no profile field names is
// allowed), or the same with the offer to log in as another user when refused (CheckRight).
using RightsQuery = std::function<bool(const QString& right)>;

// Two link fields name the same record; empty links, in either stored form, name the same nothing.
inline bool IsSameLink(const QString& a, const QString& b) {
    // One string (the reads share the texts of their rows) is one link: walks ask for every record.
    if (a.constData() == b.constData() && a.size() == b.size()) return true;
    if (Link::IsEmpty(a) || Link::IsEmpty(b)) return Link::IsEmpty(a) && Link::IsEmpty(b);
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace horvik
