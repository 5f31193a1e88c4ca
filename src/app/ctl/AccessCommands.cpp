#include "access/AccessControl.h"
#include "access/Administrator.h"
#include "access/BuiltInProfiles.h"
#include "access/CurrentUser.h"
#include "access/IdentifyDialog.h"
#include "access/Lookups.h"
#include "access/Passwords.h"
#include "access/ProcessLauncher.h"
#include "access/Rights.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "app/ctl/Terminal.h"
#include "core/HorvikError.h"
#include "shell/WorkstationSettings.h"
#include "store/schema/PerTable.h"

#include <QProcessEnvironment>
#include <QTextStream>

namespace horvik::ctl {

// The current user of a run and what it rests on.
struct CtlAccess {
    PasswordSettings passwords;
    BuiltInProfiles profiles;
    AdministratorCheck administrator;
    QtProcessLauncher launcher;
    NoTaskbar taskbar;
    std::unique_ptr<CurrentUser> user;
};

namespace {

AccessWorkstation WorkstationOf(const CtlContext& ctx, Session& session, const Settings& store) {
    const WorkstationSettings settings = ReadWorkstationSettings(store, session.Location().Configuration());
    AccessWorkstation ws;
    ws.ignoreDepartments = settings.ignoreDept;
    ws.defaultDepartment = settings.defDept;
    ws.fingerprintReader = settings.useFP;
    ws.sampleDatabase = session.DataFolder().contains(QStringLiteral("Sample"), Qt::CaseInsensitive);
    ws.programFolder = ctx.options.programFolder;
    ws.dataFolder = session.DataFolder();
    return ws;
}

// --user: the identity dialog of Log In, answered with the ID and $HORVIK_PASSWORD. The headless door
// always asks for the password, whatever the location's setting.
void LogInUser(CtlContext& ctx, CtlAccess& access) {
    Session& session = ctx.Open();
    IdentifyDialogModel model(*access.user, session.Location().Configuration(), access.passwords,
                              IdentifyPurpose::LogIn);
    model.RequirePassword();
    model.SelectById(ctx.userId);
    model.SetPassword(QProcessEnvironment::systemEnvironment().value(QStringLiteral("HORVIK_PASSWORD")));
    const QStringList refusals = model.Accept();
    if (!refusals.isEmpty()) throw HorvikError(refusals.join(QLatin1Char('\n')));
    access.user->LogIn(model.SelectedLink());
}

int Rights(CtlContext& ctx) {
    if (ctx.args.size() > 1) throw UsageError{QStringLiteral("rights takes at most one employee ID")};
    CtlAccess& access = OpenAccess(ctx);
    DataModule& data = ctx.Open().Data();
    Record rights = access.user->Rights();
    if (!ctx.args.isEmpty()) {
        // Another employee's rights are read from the security profiles.
        RequireTableRight(ctx, data.Sp(), TableRight::View);
        const Record employee = EmployeeNamed(data, ctx.args.front());
        std::optional<Record> profile = FindProfile(data, employee.Text(Per::Sec));
        rights = profile ? *profile : EnsureBuiltInProfile(data.Sp(), BuiltInProfile::Default);
    }
    for (const QString& right : GrantedRights(rights)) ctx.out << right << Qt::endl;
    return 0;
}

// The employee screen's rights on the password field: the employee file's edit right and
// "Employee Edit Password".
void RequireOthersPassword(CtlContext& ctx) {
    RequireTableRight(ctx, ctx.Open().Data().Per(), TableRight::Edit);
    RequireRight(ctx, "EmployeeEditPassword");
}

int Passwd(CtlContext& ctx) {
    if (ctx.args.size() != 1) throw UsageError{QStringLiteral("passwd needs one employee ID")};
    CtlAccess& access = OpenAccess(ctx);
    DataModule& data = ctx.Open().Data();
    const Record employee = EmployeeNamed(data, ctx.args.front());
    const QString link = employee.Text(Per::Link);
    if (access.user->IsLoggedIn() && access.user->Link().compare(link, Qt::CaseInsensitive) == 0) {
        // The user's own: the Change Password command, whose current-password step --user has passed.
        RequireRight(ctx, "cmChangePassword");
    } else {
        RequireOthersPassword(ctx);
    }
    const std::optional<QString> first = ReadSecret(QString::fromLatin1(kNewPasswordPrompt), ctx.err);
    const std::optional<QString> second =
        first ? ReadSecret(QString::fromLatin1(kRepeatPasswordPrompt), ctx.err) : std::nullopt;
    if (!first || !second) {
        throw UsageError{QStringLiteral("passwd reads the new password twice from standard input")};
    }
    if (SetNewPassword(data.Per(), link, *first, *second) == PasswordChange::Mismatch) {
        throw HorvikError(QString::fromLatin1(kPasswordsDoNotMatch));
    }
    ctx.out << "changed" << Qt::endl;
    return 0;
}

// The first sentence of the desktop program's offer to log in, which the headless door answers No.
QString RefusalText(const CurrentUser& user) {
    const QString question = QString::fromLatin1(user.IsLoggedIn() ? kNoSecurityQuestion : kMustLogInQuestion);
    return question.left(question.indexOf(QLatin1Char('\r')));
}

}  // namespace

CtlAccess& OpenAccess(CtlContext& ctx) {
    if (ctx.access) return *ctx.access;
    Session& session = ctx.Open();
    // Opening logs --user in, which opens the access itself.
    if (ctx.access) return *ctx.access;
    auto access = std::make_shared<CtlAccess>();
    access->passwords = ReadPasswordSettings(session.Store());
    access->profiles = session.Profiles();
    access->administrator = session.Administrator();
    access->user = std::make_unique<CurrentUser>(session.Data(), WorkstationOf(ctx, session, session.Store()),
                                                 access->launcher, access->taskbar);
    access->user->SetProfiles(access->profiles);
    // As the desktop program starts: nobody, with the LOGGEDOUT profile, the workstation's department
    // and the table rights that follow.
    access->user->LogIn(QString());
    ctx.access = access;
    if (!ctx.userId.isEmpty()) LogInUser(ctx, *access);
    // Only the administrator can act on the warning; everybody else's output stays clean.
    const AdministratorCheck& admin = session.Administrator();
    if (admin.initialPassword && access->user->IsLoggedIn() &&
        access->user->Link().compare(admin.link, Qt::CaseInsensitive) == 0) {
        ctx.interaction->ShowTimedMessage(
            {QString::fromLatin1(kChangeAdminPasswordWarning), MessageKind::Warning, kInformationSeconds, true});
    }
    return *access;
}

const CurrentUser& RunUser(CtlContext& ctx) { return *OpenAccess(ctx).user; }

CurrentUser& RunUserToChange(CtlContext& ctx) { return *OpenAccess(ctx).user; }

void RequireRight(CtlContext& ctx, const char* right) {
    const CurrentUser& user = *OpenAccess(ctx).user;
    if (!user.IsGranted(QString::fromLatin1(right))) throw HorvikError(RefusalText(user));
}

void RequireTableRight(CtlContext& ctx, const Tdb& table, TableRight right) {
    const CurrentUser& user = *OpenAccess(ctx).user;
    // The flags the log-in set on every table, which the record screens read too.
    const TableRights& granted = table.rights;
    const bool allowed = right == TableRight::View   ? granted.view
                         : right == TableRight::Add  ? granted.add
                         : right == TableRight::Edit ? granted.edit
                                                     : granted.del;
    if (!allowed) throw HorvikError(RefusalText(user));
    // A right that no profile field answers is allowed, but only the system writes the tables that have
    // none (the log's entries, the link counters): no screen changes them, and neither does this door.
    if (right != TableRight::View) {
        const char* prefix = right == TableRight::Add ? "FA" : right == TableRight::Edit ? "FE" : "FD";
        if (!user.HasRight(QString::fromLatin1(prefix) + table.TableName()).exists) {
            throw HorvikError(RefusalText(user));
        }
    }
}

void AddAccessCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"rights", "rights [ID]",
                        "prints the rights the current user's profile grants (--user, else the logged-out profile), "
                        "or the employee's (needs the view right of the security profiles)",
                        Rights, "horvikctl --user ADMIN rights"});
    commands.push_back({"passwd", "passwd ID",
                        "sets the employee's password: the user's own (needs cmChangePassword), or another's with "
                        "the employee file's edit right and EmployeeEditPassword; on a terminal it is asked twice "
                        "without echo, otherwise read as two lines from standard input",
                        Passwd, "printf 'Blue42\\nBlue42\\n' | horvikctl --user ADMIN passwd ADMIN"});
}

}  // namespace horvik::ctl
