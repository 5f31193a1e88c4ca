/*
 * Loads who the mail is shown for, what that employee may do with it, and the texts that stand for
 * employee links. LoadMailOwner goes from the employee to his security profile and from there to a
 * MailRights value, so later checks need no profile. EmployeeTexts reads all employees once, and
 * changes made afterwards appear only in a newly built object.
 */
#include "mail/MailOwner.h"

#include "access/BuiltInProfiles.h"
#include "access/Lookups.h"
#include "access/Rights.h"
#include "core/Link.h"
#include "store/DataModule.h"
#include "store/schema/PerTable.h"

namespace horvik {

namespace {

// Rights that grant something more than the tables allow: a profile without the field has not got them.
bool Granted(const Record& profile, const char* name) {
    const RightCheck check = HasRight(profile, QString::fromLatin1(name));
    return check.exists && check.allowed;
}

}  // namespace

// Letter case is ignored, as in the upper-cased keys of EmployeeTexts. Two empty links count as
// the same.
bool SameLink(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

MailRights MailRightsOf(const Record& profile) {
    MailRights r;
    // The four table rights take HasRight's answer as it is, even when the profile lacks the
    // field; only the two commands below also require the field to exist.
    r.view = HasRight(profile, QStringLiteral("FVMail")).allowed;
    r.add = HasRight(profile, QStringLiteral("FAMail")).allowed;
    r.edit = HasRight(profile, QStringLiteral("FEMail")).allowed;
    r.del = HasRight(profile, QStringLiteral("FDMail")).allowed;
    r.deleteAll = Granted(profile, "MailDeleteAll");
    r.disableAnon = Granted(profile, "DisableAnon");
    return r;
}

MailOwner LoadMailOwner(DataModule& data, const QString& link) {
    MailOwner owner;
    owner.link = link;
    const std::optional<Record> employee = Link::IsEmpty(link) ? std::nullopt : FindEmployee(data, link);
    // The result then keeps the link as given, with an empty name and every right false.
    if (!employee) return owner;
    owner.link = employee->Text(Per::Link);
    owner.name = employee->Text(Per::Name);
    std::optional<Record> profile = FindProfile(data, employee->Text(Per::Sec));
    owner.rights = MailRightsOf(profile ? *profile : EnsureBuiltInProfile(data.Sp(), BuiltInProfile::Default));
    return owner;
}

EmployeeTexts::EmployeeTexts(DataModule& data) {
    for (const Record& e : AllEmployees(data)) {
        const QString link = e.Text(Per::Link);
        m_byLink.insert(link.toUpper(), {e.Text(Per::ID), e.Text(Per::Name)});
        m_order.push_back(link);
    }
}

// The pointer leads into the hash, which is filled only by the constructor, so it stays valid as
// long as this object does.
const EmployeeTexts::Entry* EmployeeTexts::Find(const QString& link) const {
    auto it = m_byLink.constFind(link.toUpper());
    return it == m_byLink.constEnd() ? nullptr : &it.value();
}

bool EmployeeTexts::Exists(const QString& link) const { return Find(link) != nullptr; }

// ID 12 and name Ann give "12 - Ann". An empty link gives an empty text, not the note about a
// missing user.
QString EmployeeTexts::Display(const QString& link) const {
    if (const Entry* e = Find(link)) return e->id + QStringLiteral(" - ") + e->name;
    if (Link::IsEmpty(link)) return {};
    return link + QString::fromLatin1(kNotOnFile);
}

QString EmployeeTexts::Name(const QString& link) const {
    if (const Entry* e = Find(link)) return e->name;
    return Display(link);
}

}  // namespace horvik
