#pragma once

#include "store/CurrentLocation.h"
#include "store/screens/BrowScr.h"

namespace horvik {

// The location screen: a new location starts with the defaults of a new location record; saving the
// Current location's record makes its settings (the change log switch among them) apply at once.
class TLocForm final : public TBrowScr {
public:
    TLocForm(Tdb& loc, ScreenContext context, CurrentLocation& location);
    // The Settings command: the Current location's record alone.
    bool OpenCurrent();

protected:
    void ApplyNewDefaults(Record& image) override;
    void AfterSave() override;

private:
    CurrentLocation& m_location;
};

// Jobs or phases, told apart by AcctType: the list shows one type and a new record is of that type.
// A job shows its phases' time estimates below it, for users who may view them.
class TAcctScr final : public TBrowScr {
public:
    enum class Type { Job = 0, Phase = 1 };
    TAcctScr(Tdb& acct, Tdb& est, ScreenContext context, Type type);

    [[nodiscard]] Type AcctType() const { return m_type; }
    // Whether the estimates list shows, and the estimates of the job shown or selected in order.
    [[nodiscard]] bool ShowsEstimates() const;
    [[nodiscard]] std::vector<Record> Estimates() const;
    [[nodiscard]] Tdb& EstTable() const { return m_est; }

protected:
    std::vector<Record> LoadRows() override;
    void ApplyNewDefaults(Record& image) override;

private:
    Tdb& m_est;
    Type m_type;
};

}  // namespace horvik
