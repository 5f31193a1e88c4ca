#pragma once

#include "store/DataModule.h"
#include "store/screens/BaseScr.h"
#include "timeclock/Lookups.h"
#include "timeclock/Punch.h"

#include <utility>

namespace horvik {

// The rights of a time screen as the record-screen base asks them: HasRight as the punch context answers
// it, CheckRight through the door the screen was given (none: granted, for runs without a person).
class PunchScreenRights final : public ScreenRights {
public:
    PunchScreenRights(PunchContext& context, RightsQuery checkRight)
        : m_context(context), m_checkRight(std::move(checkRight)) {}
    bool CheckRight(const QString& name) override { return !m_checkRight || m_checkRight(name); }
    bool HasRight(const QString& name) const override { return m_context.HasRight(name); }

private:
    PunchContext& m_context;
    RightsQuery m_checkRight;
};

// Built before the screen base it is handed to, so a time screen derives from it first.
struct PunchScreenRightsHolder {
    PunchScreenRightsHolder(PunchContext& context, RightsQuery checkRight) : screenRights(context, std::move(checkRight)) {}
    PunchScreenRights screenRights;

    [[nodiscard]] ScreenContext ScreenContextOf(PunchContext& context) {
        return {context.Ui(), screenRights, LogDisplay(context.Data().Per(), context.Data().Loc())};
    }
};

}  // namespace horvik
