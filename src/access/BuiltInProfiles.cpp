/*
 * Defines the four built-in security profiles and keeps them as records of the profile table,
 * whose Boolean fields are the rights. BuiltInRights turns the fixed name lists into fields of the
 * table's definition, FillBuiltInProfile writes them onto an image, and the Ensure functions look
 * a profile up by ID and insert it when it is missing. ADMIN is filled anew by
 * EnsureBuiltInProfiles, while the other three keep whatever rights their stored records have.
 */
#include "access/BuiltInProfiles.h"

#include "access/Rights.h"
#include "store/Query.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"

#include <optional>

namespace horvik {

namespace {

// The rights every profile but ADMIN builds on: the clock, the windows and help.
constexpr const char* kBasicCommands[] = {
    "CMPRINTERSETUP", "CMLOADREPORT",      "CMPACKFILES",     "CMEXITPROGRAM",  "CMCLOCKIN",
    "CMCLOCKOUT",     "CMCHANGEJOBS",      "CMPAUSE",         "CMRESUME",       "CMCALCULATOR",
    "CMCALENDAR",     "CMSHOWTINYTOOLBAR", "NEXTWINDOW",      "PREVIOUSWINDOW", "ABOUT",
    "CMHELP",         "CMSHOWDAYHOURS",    "CMSHOWWEEKHOURS", "CMSHOWHOURS",
};
// Despite the name, DEFAULT starts from these too, and MANAGER from all but
// ASKPASSWORDFOREMPLREPORTS.
constexpr const char* kLoggedOutOptions[] = {"DEPARTMENTIGNOREDEPARTMENTS", "REPORTSHOWPAYONREPORTS",
                                             "ASKPASSWORDFOREMPLREPORTS"};
// Granted by name to LOGGEDOUT, DEFAULT and MANAGER alike, so these reports need no log-in.
constexpr const char* kPublicReports[] = {"RPT00000000000E", "RPT000000000010", "RPT00000000001A", "RPT00000000001E"};
// What DEFAULT adds to the rights of nobody; MANAGER holds these as well.
constexpr const char* kDefaultExtras[] = {"FVMail",       "FAMail",       "FEMail",         "CMCHANGEPASSWORD",
                                          "PRINTREPORTS", "SHOWOWNTIMES", "RPT000000000009"};
// clang-format off
constexpr const char* kManagerExtras[] = {
    "FVPer", "FAPer", "FEPer", "FVTimes", "FATimes", "FETimes", "FDTimes", "FVIn", "FAIn", "FEIn", "FDIn", "FVLog",
    "FVAcct", "FAAcct", "FEAcct", "FDAcct", "CMCREATEDEMODATA", "CMREPORTS", "CMCLOCKEVERYONEOUT", "CMUPDPARENT",
    "CMBACKUPDATA", "CMBACKUPALLDATA", "CMTIMECLOCK", "CMSHOWTOOLBAR", "CMSHOWCLOCKEDIN", "CMTRAYICON",
    "MANAGERCLOCKOUT", "MAILDELETEALL", "EDITOWNTIME", "FVPERWAGE"};
// clang-format on
// The options ADMIN does without: each one narrows what its holder sees or may do.
constexpr const char* kAdminExceptions[] = {
    "CLOCKEDINEDITNOTESONLY", "ASKPASSWORDFOREMPLREPORTS", "DISABLETASKBAR", "DISABLEANON",
    "DISABLECLOCKINLIST",     "DISABLELOGINLIST",          "SHOWOWNTIMES"};

// Takes an array of any length by reference, so its size is not lost. Names are appended without a
// check for duplicates, which BuiltInRights drops later.
template <typename List>
void AddAll(QStringList& names, const List& list) {
    for (const char* n : list) names << QString::fromLatin1(n);
}

std::optional<Record> FindById(Tdb& sp, const QString& id) { return sp.First(Query().Equals(SP::ID, Value(id))); }

}  // namespace

// LoggedOut leaves the switch for the last return, so a value outside the enumeration also gets
// the LOGGEDOUT ID, the profile of nobody.
QString BuiltInProfileId(BuiltInProfile profile) {
    switch (profile) {
        case BuiltInProfile::Admin:
            return QString::fromLatin1(kAdminProfileId);
        case BuiltInProfile::Manager:
            return QString::fromLatin1(kManagerProfileId);
        case BuiltInProfile::Default:
            return QString::fromLatin1(kDefaultProfileId);
        case BuiltInProfile::LoggedOut:
            break;
    }
    return QString::fromLatin1(kLoggedOutProfileId);
}

QString BuiltInProfileDescription(BuiltInProfile profile) {
    switch (profile) {
        case BuiltInProfile::Admin:
            return QStringLiteral("Administrator profile has access to ALL functions");
        case BuiltInProfile::Manager:
            return QStringLiteral("Manager profile");
        case BuiltInProfile::Default:
            return QStringLiteral("Default profile for new employees");
        case BuiltInProfile::LoggedOut:
            break;
    }
    return QStringLiteral("Profile used when nobody is logged in");
}

// ADMIN works by exclusion: a Boolean field newly added to the definition is granted without a
// change here, unless it is listed in kAdminExceptions. The other profiles work by inclusion, so a
// new right stays refused to them until a list names it.
QStringList BuiltInRights(const TableDef& sp, BuiltInProfile profile) {
    QStringList wanted;
    switch (profile) {
        case BuiltInProfile::Admin: {
            QStringList except;
            AddAll(except, kAdminExceptions);
            QStringList all;
            // Rights are looked for only after Description, and fields of other kinds are passed
            // over.
            for (int i = SP::Description + 1; i < sp.FieldCount(); ++i) {
                const FieldDef& f = sp.Field(i);
                if (f.kind == FieldKind::Boolean && !except.contains(f.name, Qt::CaseInsensitive)) all << f.name;
            }
            return all;
        }
        case BuiltInProfile::LoggedOut:
            AddAll(wanted, kBasicCommands);
            AddAll(wanted, kLoggedOutOptions);
            AddAll(wanted, kPublicReports);
            break;
        // MANAGER is built on top of DEFAULT: both take the same four lists, and DEFAULT leaves
        // the switch before the manager's changes.
        case BuiltInProfile::Default:
        case BuiltInProfile::Manager:
            AddAll(wanted, kBasicCommands);
            AddAll(wanted, kLoggedOutOptions);
            AddAll(wanted, kPublicReports);
            AddAll(wanted, kDefaultExtras);
            if (profile == BuiltInProfile::Default) break;
            // Must follow the adding of kLoggedOutOptions, which brings the name in. removeAll
            // compares case as well, so the spelling has to match that list.
            wanted.removeAll(QStringLiteral("ASKPASSWORDFOREMPLREPORTS"));
            AddAll(wanted, kManagerExtras);
            for (int n = 1; n <= schema::kSystemReportRights; ++n) wanted << schema::SystemReportRight(n);
            for (int n = 1; n < schema::kUserReportRights; ++n) wanted << schema::UserReportRight(n);
            break;
    }
    // In definition order, each once, under the definition's spelling.
    QStringList out;
    // Walking the definition rather than the list gives all of this: a field is visited once
    // however often its name was added, and a name without a field is never reached.
    for (int i = SP::Description + 1; i < sp.FieldCount(); ++i) {
        const FieldDef& f = sp.Field(i);
        if (f.kind == FieldKind::Boolean && wanted.contains(f.name, Qt::CaseInsensitive)) out << f.name;
    }
    return out;
}

// The image must belong to the profile table. Its link is not touched, so a stored profile filled
// again keeps the employees that refer to it.
void FillBuiltInProfile(Record& image, BuiltInProfile profile) {
    const TableDef& sp = image.Def();
    image.Set(SP::ID, Value(BuiltInProfileId(profile)));
    image.Set(SP::Description, Value(BuiltInProfileDescription(profile)));
    // Everything is cleared first, so that a right outside the profile's list does not survive
    // from the earlier record.
    for (int i = SP::Description + 1; i < sp.FieldCount(); ++i) {
        if (sp.Field(i).kind == FieldKind::Boolean) image.Set(i, Value(false));
    }
    // BuiltInRights returns only names this definition has, so each of them finds its field.
    for (const QString& right : BuiltInRights(sp, profile)) SetRight(image, right, true);
}

// A stored profile is returned as it stands, with any changes made to its rights; the built-in
// rights serve only for a new one.
Record EnsureBuiltInProfile(Tdb& sp, BuiltInProfile profile) {
    if (std::optional<Record> found = FindById(sp, BuiltInProfileId(profile))) return *found;
    Record image = sp.NewImage();
    FillBuiltInProfile(image, profile);
    sp.InsertImage(image);
    // Callers read the new profile's link from this image, without another lookup.
    return image;
}

BuiltInProfiles EnsureBuiltInProfiles(Tdb& sp) {
    BuiltInProfiles out;
    // ADMIN follows the rights of this version: a right added since is granted, a stray change undone.
    if (std::optional<Record> admin = FindById(sp, BuiltInProfileId(BuiltInProfile::Admin))) {
        // The copy is changed while admin stays as it was read; its link is still right below,
        // because filling does not alter it.
        Record image = *admin;
        FillBuiltInProfile(image, BuiltInProfile::Admin);
        (void)sp.UpdateImage(image);
        out.admin = admin->Text(SP::Link);
    } else {
        out.admin = EnsureBuiltInProfile(sp, BuiltInProfile::Admin).Text(SP::Link);
    }
    out.manager = EnsureBuiltInProfile(sp, BuiltInProfile::Manager).Text(SP::Link);
    out.defaultProfile = EnsureBuiltInProfile(sp, BuiltInProfile::Default).Text(SP::Link);
    out.loggedOut = EnsureBuiltInProfile(sp, BuiltInProfile::LoggedOut).Text(SP::Link);
    return out;
}

BuiltInProfiles FindBuiltInProfiles(Tdb& sp) {
    auto link = [&sp](BuiltInProfile p) {
        std::optional<Record> found = FindById(sp, BuiltInProfileId(p));
        return found ? found->Text(SP::Link) : QString();
    };
    // The order must be that of the members of BuiltInProfiles. All four are strings, so two of
    // them exchanged would still compile.
    return {link(BuiltInProfile::Admin), link(BuiltInProfile::Manager), link(BuiltInProfile::Default),
            link(BuiltInProfile::LoggedOut)};
}

}  // namespace horvik
