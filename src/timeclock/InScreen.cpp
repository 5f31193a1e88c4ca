/*
 * Puts the rules of the clocked-in rows on top of the general record screen. The base loads the
 * image and writes it, and the overrides here supply a new row's defaults, the read-only state and
 * the last changes before the write. Typed values enter through SetField, which hands the employee
 * field to SetEmployee so that the choice is checked against who may clock in. The two functions
 * at the end open the screen from the list once the list has checked the right.
 */
#include "timeclock/InScreen.h"

#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "store/DataModule.h"
#include "store/Query.h"
#include "store/Tdb.h"
#include "store/schema/PerTable.h"
#include "timeclock/ClockIn.h"
#include "timeclock/ClockedInList.h"
#include "timeclock/TimeArithmetic.h"
#include "timeclock/TimeRecordScreen.h"

namespace horvik {

// Bases are built in the order of the class declaration, so the rights holder already has
// checkRight when ScreenContextOf is called for the screen base.
TInScr::TInScr(PunchContext& context, RightsQuery checkRight)
    : PunchScreenRightsHolder(context, std::move(checkRight)),
      TBrowScr(context.Data().In(), ScreenContextOf(context), QString::fromLatin1(kClockedInCaption)),
      m_context(context) {}

bool TInScr::StartEdit(const QString& link) {
    try {
        TBrowScr::StartEdit(link);
    } catch (const HorvikError& e) {
        m_context.Ui().ShowError(e.Text());
        return false;
    }
    return true;
}

void TInScr::ApplyNewDefaults(Record& image) {
    image.Set(In::Location, static_cast<std::int64_t>(m_context.LocationNumber()));
    image.Set(In::InDate, WithSecondsStep(m_context.Now(), HoursDisplayOf(m_context.Location()).format));
}

void TInScr::AfterLoad() {
    // Kept apart from the image, so the stored employee can be chosen again after another one was
    // set.
    m_ownEmployee = IsNewRecord() ? QString() : Image().Text(In::Emp);
    SetReadOnly(!(IsNewRecord() ? Table().rights.add : Table().rights.edit));
}

bool TInScr::OffersEmployee(const QString& link) const {
    if (!IsNewRecord() && IsSameLink(link, m_ownEmployee)) return true;
    const std::optional<Record> employee = m_context.Employee(link);
    // The namespace is spelled out because the member of the same name hides the free function.
    return employee && horvik::OffersEmployee(m_context, IdentifyPurpose::ClockIn, *employee);
}

std::vector<Record> TInScr::EmployeeChoices() const {
    std::vector<Record> choices;
    m_context.Data().Per().Scan(Query().ByIndex(QStringLiteral("ID")), [&](const Record& e) {
        if (OffersEmployee(e.Text(Per::Link))) choices.push_back(e);
        return true;
    });
    return choices;
}

bool TInScr::IsFieldReadOnly(int field) const {
    // This right narrows: whoever has it can type the notes and nothing else.
    return m_context.HasRight(QStringLiteral("ClockedInEditNotesOnly")) && field != In::Notes;
}

bool TInScr::IsTypeable(int field) const {
    const Tdb& in = Table();
    // The audit fields are the eight from AuditStart() to AuditStart() + 7.
    if (field == In::Link || (field >= in.AuditStart() && field < in.AuditStart() + 8)) return false;
    return !IsFieldReadOnly(field);
}

bool TInScr::SetEmployee(const QString& link) {
    if (!IsTypeable(In::Emp) || !OffersEmployee(link)) return false;
    SetFieldValue(In::Emp, Value(link));
    return true;
}

bool TInScr::SetField(int field, const Value& value) {
    if (field == In::Emp) return SetEmployee(value.ToString());
    if (!IsTypeable(field)) return false;
    SetFieldValue(field, value);
    return true;
}

void TInScr::PrepareImage(Record& image, bool isNew) {
    // A punch keeps the time as punched beside the rounded one; a row typed in starts as typed.
    if (isNew && image.Date(In::RealIn).IsZero()) image.Set(In::RealIn, image.Get(In::InDate));
    // Runs after the employee and In Date are settled, since both decide which time records are
    // summed.
    m_context.Totals().RefreshInTotals(image.Text(In::Emp), image);
}

bool TInScr::Post() {
    // A refused save leaves the edit open with its values.
    if (!TBaseScr::Post()) return false;
    EndEdit();
    return true;
}

bool InsertFromList(const ClockedInList& list, TInScr& screen, const RightsQuery& checkRight) {
    if (!list.Insert(checkRight)) return false;
    screen.StartNew();
    return true;
}

bool PostFromList(const ClockedInList& list, TInScr& screen, const RightsQuery& checkRight) {
    const std::optional<QString> row = list.Post(checkRight);
    // Without a row from the list the screen is not touched.
    return row && screen.StartEdit(*row);
}

}  // namespace horvik
