#pragma once

#include "access/devices/FingerprintReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace horvik::test {

// A reader driven by the test: it records what it is asked to do, and a finger put on it matches the
// first candidate with the same print, as a real one would.
class ScriptedReader final : public FingerprintReader {
public:
    [[nodiscard]] int ReaderCount() const override { return 1; }
    [[nodiscard]] int EnrollStages() const override { return stages; }
    [[nodiscard]] bool Loads(const QByteArray& print) const override {
        ++loads;
        return print.startsWith("print:");
    }
    void StartEnroll() override {
        ++enrolments;
        candidates.reset();
    }
    void StartIdentify(const std::vector<QByteArray>& c) override {
        candidates = c;
        ++identifications;
    }
    void Cancel() override {}

    void Finger(const QByteArray& print) {
        ASSERT_TRUE(candidates.has_value()) << "no identification runs";
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < candidates->size() && !found; ++i) {
            if ((*candidates)[i].startsWith("print:") && (*candidates)[i] == print) found = i;
        }
        Listener()->Identified(found);
    }
    FingerListener& Hear() { return *Listener(); }

    int stages = 3;
    int enrolments = 0;
    int identifications = 0;
    mutable int loads = 0;  // prints the window had loaded to check them
    std::optional<std::vector<QByteArray>> candidates;
};

}  // namespace horvik::test
