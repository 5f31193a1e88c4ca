#include "timeclock/InScreen.h"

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

TInScr::TInScr(PunchContext& context, RightsQuery checkRight)
    : m_context(context), m_checkRight(std::move(checkRight)), m_image(context.Data().In().NewImage()) {}

bool TInScr::Add() {
    if (m_checkRight && !m_checkRight(QStringLiteral("FAIn"))) return false;
    StartNew();
    return true;
}

bool TInScr::Edit(const QString& link) {
    if (m_checkRight && !m_checkRight(QStringLiteral("FEIn"))) return false;
    return StartEdit(link);
}

void TInScr::StartNew() {
    m_image = m_context.Data().In().NewImage();
    m_image.Set(In::Location, static_cast<std::int64_t>(m_context.LocationNumber()));
    m_image.Set(In::InDate, WithSecondsStep(m_context.Now(), HoursDisplayOf(m_context.Location()).format));
    m_existing = false;
    m_ownEmployee.clear();
    m_editing = true;
}

bool TInScr::StartEdit(const QString& link) {
    std::optional<Record> stored = m_context.Data().In().First(Query().Equals(In::Link, link.toUpper()));
    if (!stored) {
        ShowNotFound(m_context, link);
        return false;
    }
    m_image = *stored;
    m_existing = true;
    m_ownEmployee = stored->Text(In::Emp);
    m_editing = true;
    return true;
}

QString TInScr::Caption() const {
    const QString caption = QString::fromLatin1(kClockedInCaption);
    if (!m_existing) return caption + QStringLiteral(" (adding new)");
    return caption + QStringLiteral(" - ") + m_context.Data().In().InfoText(m_image) + QStringLiteral(" (editing)");
}

bool TInScr::OffersEmployee(const QString& link) const {
    if (m_existing && IsSameLink(link, m_ownEmployee)) return true;
    const std::optional<Record> employee = m_context.Employee(link);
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

bool TInScr::IsTypeable(int field) const {
    const Tdb& in = m_context.Data().In();
    if (field == In::Link || (field >= in.AuditStart() && field < in.AuditStart() + 8)) return false;
    if (m_context.HasRight(QStringLiteral("ClockedInEditNotesOnly"))) return field == In::Notes;
    return true;
}

bool TInScr::SetEmployee(const QString& link) {
    if (!IsTypeable(In::Emp) || !OffersEmployee(link)) return false;
    m_image.Set(In::Emp, link);
    return true;
}

bool TInScr::SetField(int field, const Value& value) {
    if (field == In::Emp) return SetEmployee(value.ToString());
    if (!IsTypeable(field)) return false;
    m_image.Set(field, value);
    return true;
}

bool TInScr::Post() {
    if (!m_editing) return false;
    const TableRights& rights = m_context.Data().In().rights;
    if (!(m_existing ? rights.edit : rights.add)) return false;
    const QString employee = m_image.Text(In::Emp);
    if (Link::IsEmpty(employee)) {
        m_context.Ui().ShowError(QString::fromLatin1(kEmpRequired));
        return false;
    }
    // A punch keeps the time as punched beside the rounded one; a row typed in starts as typed.
    if (!m_existing && m_image.Date(In::RealIn).IsZero()) m_image.Set(In::RealIn, m_image.Get(In::InDate));
    m_context.Totals().RefreshInTotals(employee, m_image);
    Tdb& in = m_context.Data().In();
    if (m_existing) {
        (void)in.UpdateImage(m_image);
    } else {
        in.InsertImage(m_image);
    }
    m_editing = false;
    return true;
}

bool InsertFromList(const ClockedInList& list, TInScr& screen, const RightsQuery& checkRight) {
    if (!list.Insert(checkRight)) return false;
    screen.StartNew();
    return true;
}

bool PostFromList(const ClockedInList& list, TInScr& screen, const RightsQuery& checkRight) {
    const std::optional<QString> row = list.Post(checkRight);
    return row && screen.StartEdit(*row);
}

}  // namespace horvik
