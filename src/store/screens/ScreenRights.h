#pragma once

#include <QString>

namespace horvik {

// What a record screen asks of the access rules, which sit above the store: the check that may offer
// a log-in (true when the right is held in the end) and the plain look-up of a right by name.
class ScreenRights {
public:
    virtual ~ScreenRights() = default;
    [[nodiscard]] virtual bool CheckRight(const QString& name) = 0;
    [[nodiscard]] virtual bool HasRight(const QString& name) const = 0;
};

}  // namespace horvik
