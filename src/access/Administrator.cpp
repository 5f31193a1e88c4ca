/*
 * Makes sure at start-up that an active employee holds the ADMIN profile, keeps later writes from
 * taking away the last one, and chooses who is logged in first. EnsureAdministrator finds or
 * writes that employee and then sets the guards; ChooseStartupLogin takes the link and
 * fingerprints from its result, so it has to run afterwards. The guards are callbacks kept on the
 * employee and profile tables, and they refuse a write by throwing HorvikError.
 */
#include "access/Administrator.h"

#include "access/IdentifyDialog.h"
#include "access/Lookups.h"
#include "access/ProfileRules.h"
#include "core/HorvikError.h"
#include "core/Link.h"
#include "store/DataModule.h"
#include "store/schema/PerTable.h"

namespace horvik {

namespace {

// Links are equal whatever the case of their letters.
bool SameLink(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// Setting the guards replaces whatever writeGuard the two tables held. They keep a reference to
// data, which must live as long as the tables can be written.
void GuardLastAdministrator(DataModule& data) {
    data.Per().writeGuard = [&data](Tdb& per, const Record& stored, const Record* updated) {
        if (!per.Db().auditStamping) return;
        const QString sec = stored.Text(Per::Sec);
        // An inactive employee, or one without a profile, does not count as an administrator, so
        // the write passes before any lookup is made.
        if (!stored.Bool(Per::Active) || Link::IsEmpty(sec)) return;
        // An update that leaves the employee active under the same profile loses nothing. A null
        // updated is a delete and goes on to the checks below.
        if (updated != nullptr && updated->Bool(Per::Active) && SameLink(updated->Text(Per::Sec), sec)) return;
        const QString admin = FindBuiltInProfiles(data.Sp()).admin;
        if (admin.isEmpty() || !SameLink(sec, admin)) return;
        // The stored record can be among the matches itself, so only one with another link counts.
        // With A and B both active administrators, deleting A finds B and passes; with A alone the
        // loop runs out and the throw follows.
        for (const Record& other : per.Select(Query().Equals(Per::Active, Value(true)).Equals(Per::Sec, Value(sec)))) {
            if (!SameLink(other.Text(Per::Link), stored.Text(Per::Link))) return;
        }
        throw HorvikError(QString::fromLatin1(kLastAdministrator));
    };
    // Nor may the profile that makes it one go, nor one that an employee holds.
    data.Sp().writeGuard = [&data](Tdb& sp, const Record& stored, const Record* updated) {
        if (updated != nullptr || !sp.Db().auditStamping) return;
        if (std::optional<QString> refusal = ProfileDeleteRefusal(data, stored)) throw HorvikError(*refusal);
    };
}

AdministratorCheck EnsureAdministrator(DataModule& data, const BuiltInProfiles& profiles, std::uint16_t location,
                                       const PasswordSettings& passwords) {
    Tdb& per = data.Per();
    const QString adminProfile = profiles.admin.isEmpty() ? FindBuiltInProfiles(data.Sp()).admin : profiles.admin;
    std::optional<Record> admin;
    // Without an ADMIN profile the search is skipped, as an empty Sec would ask for employees who
    // have no profile.
    if (!adminProfile.isEmpty()) {
        admin = per.First(
            Query().Equals(Per::Active, Value(true)).Equals(Per::Sec, Value(adminProfile)).OrderBy(Per::Link));
    }
    if (!admin) {
        // An existing employee is the base of the image, so the fields not set below, such as the
        // fingerprints, keep their values.
        std::optional<Record> existing = FindEmployeeById(data, QString::fromLatin1(kAdministratorId));
        Record image = existing ? *existing : per.NewImage();
        image.Set(Per::ID, Value(QString::fromLatin1(kAdministratorId)));
        image.Set(Per::Name, Value(QStringLiteral("Administrator")));
        image.Set(Per::Title, Value(QStringLiteral("Administrator")));
        image.Set(Per::Password, Value(HashPassword(passwords.initialAdminPassword)));
        image.Set(Per::HomeLocation, Value(static_cast<std::int64_t>(location)));
        image.Set(Per::Active, Value(true));
        image.Set(Per::Sec, Value(adminProfile));
        if (existing) {
            (void)per.UpdateImage(image);
        } else {
            per.InsertImage(image);
        }
        // The link, password and prints reported below come from this image, not from another read
        // of the table.
        admin = image;
    }
    GuardLastAdministrator(data);
    AdministratorCheck check;
    check.link = admin->Text(Per::Link);
    // Verified against the stored value on both paths, so an administrator found with the initial
    // password still in place is reported like one just made.
    check.initialPassword =
        PasswordMatches(admin->Text(Per::Password), passwords.initialAdminPassword, passwords.scrambleKey);
    check.fpt = admin->Bytes(Per::FPT);
    check.fptDp = admin->Bytes(Per::FptDP);
    return check;
}

namespace {

// Who the data and the command line log in: the L parameter, else the workstation's employee.
StartupLogin ChooseLoginOfTheData(DataModule& data, const StartupLoginInputs& inputs,
                                  const PasswordSettings& passwords) {
    if (inputs.commandLineId) {
        const QString id = inputs.commandLineId->toUpper();
        // Serves both failures: an unknown ID, which gives no message, and a wrong password, which
        // does.
        const QString fallback = inputs.sampleJustRefreshed ? QString::fromLatin1(kDemoEmployeeLink) : QString();
        std::optional<Record> employee = FindEmployeeById(data, id);
        if (!employee) return {fallback, {}};
        const QString stored = employee->Text(Per::Password);
        const QString link = employee->Text(Per::Link);
        if (stored.isEmpty()) return {link, {}};
        if (!PasswordMatches(stored, inputs.commandLinePassword, passwords.scrambleKey)) {
            LogFailedPassword(data, *employee, QStringLiteral("command line"));
            return {fallback,
                    {QStringLiteral("Invalid password for command line Login ID: \"") + id + QLatin1Char('"')}};
        }
        // The plain password is at hand only here, after it has matched, so this is the moment to
        // store it in the newer form.
        if (NeedsRehash(stored)) StorePassword(data.Per(), link, inputs.commandLinePassword);
        return {link, {}};
    }
    // Reached only without an L parameter; a failed one does not fall back to the workstation's
    // employee.
    return {inputs.workstationLoginLink, {}};
}

}  // namespace

StartupLogin ChooseStartupLogin(DataModule& data, const AdministratorCheck& administrator,
                                const StartupLoginInputs& inputs, const PasswordSettings& passwords) {
    // This return also passes over the fingerprint reminder below.
    if (EmployeeCount(data) <= 1) return {administrator.link, {}};
    StartupLogin login = ChooseLoginOfTheData(data, inputs, passwords);
    if (inputs.fingerprintReader != 0) {
        const QByteArray& finger = inputs.fingerprintReader == 1 ? administrator.fpt : administrator.fptDp;
        const bool enrolled = inputs.enrolled ? inputs.enrolled(finger) : finger.size() > 1;
        if (!enrolled) login.messages.prepend(QString::fromLatin1(kEnrollAdminFingerprint));
    }
    return login;
}

}  // namespace horvik
