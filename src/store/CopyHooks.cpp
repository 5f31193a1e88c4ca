/*
 * Passes notices about updated copies to the subscribers in subscription order. Each notice method
 * wraps its arguments in a call and skips a hook left empty; Tell walks a copy of the list, so a
 * subscriber added during a round is first told in the next one.
 */
#include "store/CopyHooks.h"

#include <algorithm>

namespace horvik {

int CopyHooks::Subscribe(Subscriber subscriber) {
    const int id = m_next++;
    // The shared pointer keeps a callback alive while it runs, even when it ends its own
    // subscription.
    m_subscribers.emplace_back(id, std::make_shared<const Subscriber>(std::move(subscriber)));
    return id;
}

void CopyHooks::Unsubscribe(int id) {
    std::erase_if(m_subscribers, [id](const auto& s) { return s.first == id; });
}

template <typename Call>
void CopyHooks::Tell(const Call& call) const {
    // A snapshot: a subscriber may end subscriptions while it is told; one ended meanwhile is skipped.
    const auto snapshot = m_subscribers;
    for (const auto& [id, subscriber] : snapshot) {
        const bool live =
            std::any_of(m_subscribers.begin(), m_subscribers.end(), [id = id](const auto& s) { return s.first == id; });
        if (live) call(*subscriber);
    }
}

void CopyHooks::RecordChanged(MemTable& copy, const QString& keyField, const Value& key) const {
    Tell([&](const Subscriber& s) {
        if (s.recordChanged) s.recordChanged(copy, keyField, key);
    });
}

void CopyHooks::RecordDeleted(MemTable& copy, const Value& key) const {
    Tell([&](const Subscriber& s) {
        if (s.recordDeleted) s.recordDeleted(copy, key);
    });
}

void CopyHooks::Reloaded(MemTable& copy) const {
    Tell([&](const Subscriber& s) {
        if (s.reloaded) s.reloaded(copy);
    });
}

}  // namespace horvik
