#pragma once

#include "store/CurrentLocation.h"
#include "store/screens/BrowScr.h"

namespace horvik {

class DataModule;

inline constexpr const char* kEmployeeHasTimeRecords =
    "Can't delete.  Employee has time records.  Make inactive instead.";
inline constexpr const char* kEmployeeClockedIn = "Can't delete.  Employee is clocked in.";

// The employee screen. A new employee is active, on the DEFAULT profile, at the Current location, from
// 09:00 to 18:00. The administrator stays active; the profile and the password follow their own rights;
// the password box never shows what is stored, and what is typed into it is stored as a new password.
class TEmpScr final : public TBrowScr {
public:
    TEmpScr(DataModule& data, ScreenContext context, const CurrentLocation& location);

    // Whether the pay-rates page shows.
    [[nodiscard]] bool ShowsPayRates() const;

protected:
    void ApplyNewDefaults(Record& image) override;
    [[nodiscard]] bool IsFieldReadOnly(int field) const override;
    [[nodiscard]] Value ShownValue(int field, const Value& stored) const override;
    [[nodiscard]] bool ReadsBack(int field) const override;
    void PrepareImage(Record& image, bool isNew) override;
    void OnFieldTyped(int field) override;
    [[nodiscard]] std::optional<QString> CheckBeforeDelete(const Record& record) override;

private:
    // The Current location's setting of the same name as an employee's field, when it has one.
    [[nodiscard]] std::optional<Value> LocationValue(int field) const;
    // Puts the Current location's values into the fields of an override group.
    void TakeLocationValues(int overrideField);

    DataModule& m_data;
    const CurrentLocation& m_location;
};

}  // namespace horvik
