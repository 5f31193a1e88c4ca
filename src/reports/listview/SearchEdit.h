#pragma once

#include "store/Record.h"

#include <QString>

#include <functional>

namespace horvik {

class MemTable;

// The timer of an incremental search; the window's is a single-shot Qt timer, tests step their own.
class SearchTimer {
public:
    virtual ~SearchTimer() = default;
    // (Re)starts the timer; when it runs out the owner's TimerFired is called.
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
};

// An edit field that searches a table while the user types (TRobSearchEdit): each key release restarts
// the delay; when it runs out, or the field is left, with a text not searched yet, the nearest record on
// the index is sought. The search keeps its own position: the copy searched is never moved.
class TRobSearchEdit {
public:
    explicit TRobSearchEdit(SearchTimer& timer) : m_timer(timer) {}

    // The copy and the index searched on (its first field is compared), or a field of the copy.
    void SetDataSource(const MemTable* copy, const QString& indexName);
    // Never negative; 500 ms unless set.
    void SetKeyDelay(int milliseconds) { m_keyDelay = milliseconds < 0 ? 0 : milliseconds; }
    [[nodiscard]] int KeyDelay() const { return m_keyDelay; }
    bool autoSearch = true;
    bool caseSensitive = false;
    bool showResults = true;

    // The field's text after a key was released.
    void KeyReleased(const QString& text);
    void Leave();
    void TimerFired();
    // Searches the text now; the number of searches run so far.
    void Search();
    [[nodiscard]] int SearchCount() const { return m_searches; }

    // What the field shows: its text and the selected part.
    [[nodiscard]] const QString& Text() const { return m_text; }
    [[nodiscard]] int SelectionStart() const { return m_selStart; }
    [[nodiscard]] int SelectionLength() const { return m_selLength; }
    [[nodiscard]] const QString& LastSearched() const { return m_last; }
    // The record the search stands on; none before a search found one.
    [[nodiscard]] const Record* Position() const { return m_position; }
    // Told after each search.
    std::function<void()> searched;

private:
    [[nodiscard]] QString Compared(const QString& text) const { return caseSensitive ? text : text.toUpper(); }

    SearchTimer& m_timer;
    const MemTable* m_copy = nullptr;
    QString m_index;
    int m_keyDelay = 500;
    QString m_text;
    QString m_last;
    int m_selStart = 0;
    int m_selLength = 0;
    const Record* m_position = nullptr;
    int m_searches = 0;
    // Typed since the last search.
    bool m_modified = false;
};

// The time of day of a time entry field (TTimeEdit), shown with seconds. Reading a text that is not a
// time yields 0 and gives the focus back to the field when it is enabled.
class TTimeEdit {
public:
    static constexpr const char* kFormat = "hh:mm:ss";

    // The fraction of a day the text gives, or 0.
    [[nodiscard]] double Time();
    // A negative value sets the current time of day.
    void SetTime(double dayFraction);

    QString text;
    bool enabled = true;
    std::function<void()> focus;
    // "Now"; the workstation clock unless set.
    std::function<double()> now;
};

}  // namespace horvik
