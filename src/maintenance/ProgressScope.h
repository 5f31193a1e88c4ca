#pragma once

#include "core/Progress.h"

namespace horvik {

// Shows the progress window for its lifetime and ends it on every way out, errors included.
class ProgressScope {
public:
    ProgressScope(Progress& progress, const QString& caption, const QString& text, int steps) : m_progress(progress) {
        m_progress.Show(caption, text, steps);
    }
    ~ProgressScope() { m_progress.End(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Progress& m_progress;
};

}  // namespace horvik
