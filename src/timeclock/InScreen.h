#pragma once

#include "core/DateTime.h"
#include "store/Record.h"
#include "store/schema/TimesTables.h"
#include "store/screens/BrowScr.h"
#include "timeclock/Lookups.h"
#include "timeclock/Punch.h"
#include "timeclock/PunchScreenRights.h"

#include <QString>

#include <optional>
#include <vector>

namespace horvik {

class ClockedInList;

inline constexpr const char* kClockedInCaption = "Clocked In Employees";

// The clocked-in rows screen (TInScr) on the record-screen base: a new row for an employee who may clock
// in, or an existing row whose employee may only become one who may clock in; with CLOCKEDINEDITNOTESONLY
// only the notes can be typed. Saving fills the row's running totals before the base's logged write.
class TInScr final : private PunchScreenRightsHolder, public TBrowScr {
public:
    TInScr(PunchContext& context, RightsQuery checkRight);

    // Add (FAIn): location = this location, in = now. Edit (FEIn) of a stored row.
    using TBrowScr::Edit;
    bool Edit(const QString& link) { return EditKey(link); }
    // Opened for a new row or on a row by a command that checked its right already (the clocked-in list).
    void StartNew() { TBrowScr::StartEdit(QString()); }
    [[nodiscard]] bool StartEdit(const QString& link);

    // The employees the employee field offers: those who may clock in, and an existing row's own.
    [[nodiscard]] std::vector<Record> EmployeeChoices() const;
    [[nodiscard]] bool OffersEmployee(const QString& link) const;
    // Whether a field may be typed: never the link or the audit fields; with CLOCKEDINEDITNOTESONLY only
    // the notes.
    [[nodiscard]] bool IsTypeable(int field) const;

    // false when the screen refuses the value: an employee the field does not offer, a field not typeable.
    [[nodiscard]] bool SetEmployee(const QString& link);
    [[nodiscard]] bool SetField(int field, const Value& value);

    // In Date as typed, the running totals, then the logged insert or update, and the edit page left;
    // false with the message when refused.
    [[nodiscard]] bool Post();
    void Cancel() { EndEdit(); }

protected:
    void ApplyNewDefaults(Record& image) override;
    void AfterLoad() override;
    [[nodiscard]] bool IsFieldReadOnly(int field) const override;
    void PrepareImage(Record& image, bool isNew) override;

private:
    PunchContext& m_context;
    QString m_ownEmployee;
};

// The clocked-in list's Insert: FAIn, then the screen on a new row.
[[nodiscard]] bool InsertFromList(const ClockedInList& list, TInScr& screen, const RightsQuery& checkRight);
// The clocked-in list's Post: FEIn and a selected line, then the screen on that line's row.
[[nodiscard]] bool PostFromList(const ClockedInList& list, TInScr& screen, const RightsQuery& checkRight);

}  // namespace horvik
