#pragma once

#include "core/Value.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace horvik {

class MemTable;

// The process-wide notifications of copy updates; every open list view subscribes to add, update or
// remove its rows. Subscribers are told in the order they came; one may end its own or another's
// subscription while it is told, and the others are still told.
class CopyHooks {
public:
    using ChangedHook = std::function<void(MemTable& copy, const QString& keyField, const Value& key)>;
    using DeletedHook = std::function<void(MemTable& copy, const Value& key)>;
    // The copy's records were replaced in full (a load): views rebuild from it.
    using ReloadedHook = std::function<void(MemTable& copy)>;
    struct Subscriber {
        ChangedHook recordChanged;
        DeletedHook recordDeleted;
        ReloadedHook reloaded;
    };

    // The number that ends the subscription.
    [[nodiscard]] int Subscribe(Subscriber subscriber);
    void Unsubscribe(int id);
    [[nodiscard]] bool IsEmpty() const { return m_subscribers.empty(); }

    void RecordChanged(MemTable& copy, const QString& keyField, const Value& key) const;
    void RecordDeleted(MemTable& copy, const Value& key) const;
    void Reloaded(MemTable& copy) const;

private:
    template <typename Call>
    void Tell(const Call& call) const;

    std::vector<std::pair<int, std::shared_ptr<const Subscriber>>> m_subscribers;
    int m_next = 1;
};

// A subscription that ends when it goes; the hooks must outlive it.
class CopySubscription {
public:
    CopySubscription() = default;
    CopySubscription(CopyHooks& hooks, CopyHooks::Subscriber subscriber)
        : m_hooks(&hooks), m_id(hooks.Subscribe(std::move(subscriber))) {}
    CopySubscription(CopySubscription&& other) noexcept
        : m_hooks(std::exchange(other.m_hooks, nullptr)), m_id(other.m_id) {}
    CopySubscription& operator=(CopySubscription&& other) noexcept {
        if (this != &other) {
            End();
            m_hooks = std::exchange(other.m_hooks, nullptr);
            m_id = other.m_id;
        }
        return *this;
    }
    CopySubscription(const CopySubscription&) = delete;
    CopySubscription& operator=(const CopySubscription&) = delete;
    ~CopySubscription() { End(); }
    void End() {
        if (m_hooks != nullptr) std::exchange(m_hooks, nullptr)->Unsubscribe(m_id);
    }

private:
    CopyHooks* m_hooks = nullptr;
    int m_id = 0;
};

}  // namespace horvik
