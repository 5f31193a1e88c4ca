/*
 * Adapts the generic record screen to employees by overriding its hooks for defaults, read-only
 * state, shown values, saving and deletion. The table of override groups ties these together: a
 * box that is off locks its fields and fills them from the Current location, a box that is on
 * frees them for the employee's own values. Passwords are masked on the way to the screen and
 * hashed on the way to the record.
 */
#include "access/screens/EmpScr.h"

#include "access/BuiltInProfiles.h"
#include "access/Passwords.h"
#include "store/ChangeText.h"
#include "store/DataModule.h"
#include "store/MemTable.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <QTime>

namespace horvik {

namespace {

// Totals that IsFieldReadOnly keeps locked for all users, whatever their rights.
constexpr int kBalances[] = {Per::VacAccruedTotal, Per::SickAccruedTotal, Per::VacAccrued,
                             Per::SickAccrued,     Per::SickTaken,        Per::VacTaken};

// Each "Override config" box and the employee's own fields it enables.
struct OverrideGroup {
    int box;
    std::vector<int> fields;
};
// Built once on first use and kept for the life of the program, so the pointers GroupOf returns
// stay valid.
const std::vector<OverrideGroup>& OverrideGroups() {
    static const std::vector<OverrideGroup> groups = {
        {Per::ORScanDlg, {Per::ScanDlg}},
        {Per::ORRounding,
         {Per::UseRounding, Per::RoundPause, Per::RoundTime, Per::PerRoundMethod, Per::UseRoundingOut,
          Per::RoundTimeOut, Per::PerRoundMethodOut}},
        {Per::ORAutoOut, {Per::UseAutoOut, Per::AutoOut, Per::AutoOut2}},
        {Per::ORAutoHrs, {Per::UseAutoHrs, Per::AutoOutHrs}},
        {Per::ORAskLunch, {Per::LunchMethod, Per::MinLunch}},
        {Per::ORAutoLunch, {Per::UseAutoLunch, Per::AutoLunch, Per::LunchTime, Per::LunchDed, Per::MaxLunch}},
        {Per::ORAutoBreak, {Per::UseAutoBreak, Per::AutoBreak, Per::BreakTime, Per::BreakDed, Per::MaxBreak}},
        {Per::ORAskOutTime, {Per::AskOutTime, Per::AskOutHrs}},
        {Per::ORMgrOut, {Per::UseMgrOut, Per::MgrOutHrs}},
    };
    return groups;
}

// Null means that the field belongs to no override group, so no box governs it.
const OverrideGroup* GroupOf(int field) {
    for (const OverrideGroup& g : OverrideGroups()) {
        if (std::find(g.fields.begin(), g.fields.end(), field) != g.fields.end()) return &g;
    }
    return nullptr;
}

}  // namespace

TEmpScr::TEmpScr(DataModule& data, ScreenContext context, const CurrentLocation& location)
    : TBrowScr(data.Per(), std::move(context), QStringLiteral("Employees")), m_data(data), m_location(location) {}

bool TEmpScr::ShowsPayRates() const { return Rights().HasRight(QStringLiteral("fvPerWage")); }

void TEmpScr::ApplyNewDefaults(Record& image) {
    image.Set(Per::Active, Value(true));
    // Without a default profile in the table, Sec keeps whatever the image already holds.
    if (std::optional<Record> profile =
            m_data.Sp().First(Query().Equals(SP::ID, Value(QString::fromLatin1(kDefaultProfileId))))) {
        image.Set(Per::Sec, profile->Get(SP::Link));
    }
    image.Set(Per::HomeLocation, Value(static_cast<std::int64_t>(m_location.Number())));
    image.Set(Per::ClockInBy, Value(DateTime::FromTime(QTime(9, 0))));
    image.Set(Per::ClockOutBy, Value(DateTime::FromTime(QTime(18, 0))));
    // All groups are filled, whatever the state of their boxes, so a new record starts with the
    // location's settings.
    for (const OverrideGroup& g : OverrideGroups()) {
        for (int field : g.fields) {
            if (std::optional<Value> v = LocationValue(field)) image.Set(field, *v);
        }
    }
}

std::optional<Value> TEmpScr::LocationValue(int field) const {
    const Record& config = m_location.Configuration();
    // The two tables number their fields differently, so the employee field's name is the link
    // between them. A setting the location lacks gives nothing, and callers then leave the
    // employee's field as it is.
    const int own = config.Def().FieldIndex(Table().Def().Field(field).name);
    if (own < 0) return std::nullopt;
    return config.Get(own);
}

void TEmpScr::TakeLocationValues(int overrideField) {
    for (const OverrideGroup& g : OverrideGroups()) {
        if (g.box != overrideField) continue;
        for (int field : g.fields) {
            // Goes through SetFieldValue on the open screen, whereas ApplyNewDefaults writes
            // straight into the image it is given.
            if (std::optional<Value> v = LocationValue(field)) SetFieldValue(field, *v);
        }
    }
}

void TEmpScr::OnFieldTyped(int field) {
    const bool isBox = std::any_of(OverrideGroups().begin(), OverrideGroups().end(),
                                   [field](const OverrideGroup& g) { return g.box == field; });
    if (!isBox) return;
    // Turning a box off replaces the employee's own values with the location's; turning it on
    // keeps the present values as a starting point. Unticking ORAutoHrs, for example, reloads
    // UseAutoHrs and AutoOutHrs.
    if (!Image().Bool(field)) TakeLocationValues(field);
    // IsFieldReadOnly depends on the box, so the group's fields must be locked or freed at once.
    RefreshControlStates();
}

bool TEmpScr::IsFieldReadOnly(int field) const {
    const bool canEdit = Rights().HasRight(QStringLiteral("FEPer"));
    if (field == Per::Active) {
        // The ID is compared without regard to case. A new record is exempt, so its Active box can
        // be changed even while "admin" is typed as the ID.
        return !IsNewRecord() && Image().Text(Per::ID).compare(QStringLiteral("admin"), Qt::CaseInsensitive) == 0;
    }
    if (field == Per::Sec) return !(canEdit && Rights().HasRight(QStringLiteral("EmployeeEditSecurity")));
    if (field == Per::Password) {
        // A new record accepts a password without either right; an existing one needs both.
        return !IsNewRecord() && !(canEdit && Rights().HasRight(QStringLiteral("EmployeeEditPassword")));
    }
    if (const OverrideGroup* group = GroupOf(field); group != nullptr && !Image().Bool(group->box)) return true;
    return std::find(std::begin(kBalances), std::end(kBalances), field) != std::end(kBalances);
}

Value TEmpScr::ShownValue(int field, const Value& stored) const {
    if (field == Per::Password)
        return Value(stored.ToString().isEmpty() ? QString() : QString::fromLatin1(kSecretMask));
    return stored;
}

// The box holds a mask or newly typed text, neither of which is the stored value, so it must not
// be read back as the field.
bool TEmpScr::ReadsBack(int field) const { return field != Per::Password; }

void TEmpScr::PrepareImage(Record& image, bool isNew) {
    (void)isNew;
    const std::optional<Value> typed = TypedValue(Per::Password);
    const QString shown = ShownValue(Per::Password, Image().Get(Per::Password)).ToString();
    // Text equal to what the box showed counts as untouched, which keeps the mask from being
    // hashed as a password. With a password stored, leaving the mask changes nothing, while typing
    // "abc" stores the hash of "abc".
    if (typed && typed->ToString() != shown) image.Set(Per::Password, Value(HashPassword(typed->ToString())));
}

std::optional<QString> TEmpScr::CheckBeforeDelete(const Record& record) {
    const Value link = record.Get(Per::Link);
    // Time records are checked first, so an employee who has them and is also clocked in gets that
    // message.
    if (m_data.Times().First(Query().Equals(Times::Emp, link)).has_value()) {
        return QString::fromLatin1(kEmployeeHasTimeRecords);
    }
    bool clockedIn = false;
    // An open in-memory copy of the clocked-in rows is searched row by row, stopping at the first
    // match; otherwise the table itself is queried.
    if (const auto* copy = dynamic_cast<const MemTable*>(m_data.In().ownCopy); copy != nullptr && copy->IsOpen()) {
        for (int row = 0; row < copy->RecordCount() && !clockedIn; ++row) {
            clockedIn = copy->At(row).Text(In::Emp).compare(link.ToString(), Qt::CaseInsensitive) == 0;
        }
    } else {
        clockedIn = m_data.In().First(Query().Equals(In::Emp, link)).has_value();
    }
    if (clockedIn) return QString::fromLatin1(kEmployeeClockedIn);
    return std::nullopt;
}

}  // namespace horvik
