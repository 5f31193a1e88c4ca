#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>

namespace horvik::test {

// The visible top-level window of type W, if any.
template <class W>
W* ShownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<W*>(widget); window != nullptr && window->isVisible()) return window;
    }
    return nullptr;
}

// A named child that the test cannot go on without.
template <class W>
W& Child(QWidget& window, const char* name) {
    W* child = window.findChild<W*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("%s has no child named %s", qPrintable(window.objectName()), name);
    return *child;
}

// Answers modal windows from inside their own event loops, step after step: each step waits until a
// window of its type is the modal window in front, then acts on it. Actions run queued, so an action
// that opens a further modal window does not hold up the steps that answer that one. A step whose
// window never comes, or a window that stays open long after the last step, fails the test and closes
// what is open, so the test ends instead of hanging.
class DialogScript {
public:
    DialogScript() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(kPollMs);
    }

    template <class W, class Act>
    DialogScript& On(const char* what, Act act) {
        m_steps.push_back({what, [] { return static_cast<QWidget*>(qobject_cast<W*>(QApplication::activeModalWidget())); },
                           [act](QWidget& window) { act(static_cast<W&>(window)); }});
        return *this;
    }

    // Every step ran and none had to give up.
    [[nodiscard]] bool Done() const { return m_steps.empty() && !m_stuck; }

private:
    static constexpr int kPollMs = 10;
    static constexpr int kMaxPolls = 1000;

    struct Step {
        std::string what;
        std::function<QWidget*()> find;
        std::function<void(QWidget&)> act;
    };

    void Poll() {
        if (m_stuck) {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            return;
        }
        if (m_steps.empty()) {
            if (QApplication::activeModalWidget() == nullptr) {
                m_polls = 0;
            } else if (++m_polls > kMaxPolls) {
                ADD_FAILURE() << "a window stayed open after the last step";
                m_stuck = true;
            }
            return;
        }
        QWidget* window = m_steps.front().find();
        if (window == nullptr) {
            if (++m_polls > kMaxPolls) {
                ADD_FAILURE() << "the window of step \"" << m_steps.front().what << "\" never came";
                m_stuck = true;
            }
            return;
        }
        m_polls = 0;
        std::function<void(QWidget&)> act = std::move(m_steps.front().act);
        m_steps.pop_front();
        QPointer<QWidget> target(window);
        QTimer::singleShot(0, window, [act, target] {
            if (target) act(*target);
        });
    }

    std::deque<Step> m_steps;
    QTimer m_timer;
    int m_polls = 0;
    bool m_stuck = false;
};

}  // namespace horvik::test
