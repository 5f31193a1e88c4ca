#pragma once

#include <QString>

namespace horvik {

// The shared progress window of long operations: caption, a text line and a bar. Calls may nest.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void Show(const QString& caption, const QString& text, int maximum) = 0;
    virtual void Step(int position, const QString& text) = 0;
    virtual void End() = 0;
};

// Progress that goes nowhere, for runs without a window.
class NoProgress final : public Progress {
public:
    void Show(const QString&, const QString&, int) override {}
    void Step(int, const QString&) override {}
    void End() override {}
};

}  // namespace horvik
