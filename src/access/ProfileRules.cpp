/*
 * Adjusts security profiles at the points where they are saved or deleted and where user reports
 * get their numbers. The save rules change only the record they are handed, and the delete check
 * only reads. NumberUserReports writes reports first, then the stored profile, then the rights in
 * memory, so a right is granted only for a number already given to a report.
 */
#include "access/ProfileRules.h"

#include "access/CurrentUser.h"
#include "access/Lookups.h"
#include "access/Rights.h"
#include "store/DataModule.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"

#include <set>

namespace horvik {

void ApplyProfileSaveRules(Record& profile) {
    if (profile.Text(SP::ID).compare(QString::fromLatin1(kLoggedOutProfileId), Qt::CaseInsensitive) != 0) return;
    SetRight(profile, QStringLiteral("FVMail"), false);
    SetRight(profile, QStringLiteral("CMCHANGEPASSWORD"), false);
    SetRight(profile, QStringLiteral("ASKPASSWORDFOREMPLREPORTS"), true);
    SetRight(profile, schema::SystemReportRight(9), false);
}

std::optional<QString> ProfileDeleteRefusal(DataModule& data, const Record& profile) {
    const QString id = profile.Text(SP::ID);
    if (!id.isEmpty() && QStringLiteral("ADMIN,DEFAULT,LOGGEDOUT").contains(id, Qt::CaseInsensitive)) {
        return QStringLiteral("You can't delete the ") + id + QStringLiteral(" security profile.");
    }
    const QString link = profile.Text(SP::Link);
    // Without this return an empty link would be searched for in Sec and could match employees who
    // have no profile.
    if (link.isEmpty()) return std::nullopt;
    if (std::optional<Record> user = data.Per().First(Query().Equals(Per::Sec, Value(link)).OrderBy(Per::ID))) {
        return QStringLiteral("Unable to delete.  Security profile in use by employee ") + data.Per().InfoText(*user);
    }
    return std::nullopt;
}

std::vector<int> NumberUserReports(DataModule& data, CurrentUser& user) {
    Tdb& reports = data.User();
    // Order by Link decides which of several reports with the same number counts as the first and
    // keeps it.
    const std::vector<Record> all = reports.Select(Query().OrderBy(User::Link));
    // A number belongs to the first report that holds it; the others, and reports without one, need one.
    std::set<std::int64_t> taken;
    std::vector<std::size_t> needing;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::int64_t spid = all[i].Int(User::SPID);
        // The insert fails for a number already seen, so SPIDs 2, 2, 0 leave the first report
        // alone and put the second and third in needing.
        if (spid != 0 && taken.insert(spid).second) continue;
        needing.push_back(i);
    }
    std::vector<int> numbered;
    // The candidate never moves back, because numbers are only added to taken. With 2 taken, two
    // needing reports get 1 and 3.
    int candidate = 1;
    for (std::size_t i : needing) {
        while (candidate <= schema::kUserReportRights && taken.contains(candidate)) ++candidate;
        // Once the numbers run out, the remaining reports keep the SPID they had.
        if (candidate > schema::kUserReportRights) break;
        Record image = all[i];
        image.Set(User::SPID, Value(candidate));
        (void)reports.UpdateImage(image);
        taken.insert(candidate);
        numbered.push_back(candidate);
    }
    if (numbered.empty() || !user.Rights().IsBound()) return numbered;

    // The stored profile is changed, not the image in memory, which may carry grants of this workstation.
    std::optional<Record> profile = FindProfile(data, user.Rights().Text(SP::Link));
    if (profile) {
        Record image = *profile;
        for (int n : numbered) SetRight(image, schema::UserReportRight(n), true);
        (void)data.Sp().UpdateImage(image);
    }
    // The rights in memory are granted even when no stored profile was found.
    for (int n : numbered) user.GrantInMemory(schema::UserReportRight(n));
    return numbered;
}

}  // namespace horvik
