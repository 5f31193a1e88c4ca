#pragma once

namespace horvik {

// The one counter that keeps the clock tick's work away from open dialogs and long operations.
// 0 at program start; start-up raises it to 1; work runs only while it is above 0.
class ReadyCounter {
public:
    void Lower() { --m_value; }
    void Raise() { ++m_value; }
    [[nodiscard]] int Value() const { return m_value; }
    [[nodiscard]] bool IsReady() const { return m_value > 0; }

private:
    int m_value = 0;
};

// Lowers the counter for its lifetime and raises it again on every exit path, errors included.
// Abandon() is for the fatal path, which ends the program with the counter still lowered.
class ReadyGuard {
public:
    explicit ReadyGuard(ReadyCounter& counter) : m_counter(&counter) { m_counter->Lower(); }
    ~ReadyGuard() {
        if (m_counter != nullptr) m_counter->Raise();
    }
    ReadyGuard(const ReadyGuard&) = delete;
    ReadyGuard& operator=(const ReadyGuard&) = delete;

    void Abandon() { m_counter = nullptr; }

private:
    ReadyCounter* m_counter;
};

}  // namespace horvik
