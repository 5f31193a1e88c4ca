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
#include "core/HorvikError.h"
#include "shell/WorkstationSettings.h"
#include "store/schema/PerTable.h"

#include <QProcessEnvironment>
#include <QTextStream>

#include <cstdio>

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

// Employee IDs as typed on the command line, in any case.
std::optional<Record> EmployeeWithId(DataModule& data, const QString& id) {
    for (Record& e : AllEmployees(data)) {
        if (e.Text(Per::ID).compare(id, Qt::CaseInsensitive) == 0) return std::move(e);
    }
    return std::nullopt;
}

Record EmployeeNamed(DataModule& data, const QString& id) {
    std::optional<Record> e = EmployeeWithId(data, id);
    if (!e) throw HorvikError(QStringLiteral("No employee has the ID \"") + id + QStringLiteral("\"."));
    return *e;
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
        const Record employee = EmployeeNamed(data, ctx.args.front());
        std::optional<Record> profile = FindProfile(data, employee.Text(Per::Sec));
        rights = profile ? *profile : EnsureBuiltInProfile(data.Sp(), BuiltInProfile::Default);
    }
    for (const QString& right : GrantedRights(rights)) ctx.out << right << Qt::endl;
    return 0;
}

int Passwd(CtlContext& ctx) {
    if (ctx.args.size() != 1) throw UsageError{QStringLiteral("passwd needs one employee ID")};
    (void)OpenAccess(ctx);
    DataModule& data = ctx.Open().Data();
    const Record employee = EmployeeNamed(data, ctx.args.front());
    QTextStream in(stdin);
    const QString first = in.readLine();
    const QString second = in.readLine();
    if (first.isNull() || second.isNull()) {
        throw UsageError{QStringLiteral("passwd reads the new password twice from standard input")};
    }
    if (SetNewPassword(data.Per(), employee.Text(Per::Link), first, second) == PasswordChange::Mismatch) {
        throw HorvikError(QString::fromLatin1(kPasswordsDoNotMatch));
    }
    ctx.out << "changed" << Qt::endl;
    return 0;
}

}  // namespace

CtlAccess& OpenAccess(CtlContext& ctx) {
    if (ctx.access) return *ctx.access;
    Session& session = ctx.Open();
    auto access = std::make_shared<CtlAccess>();
    access->passwords = ReadPasswordSettings(session.Store());
    access->profiles = session.Profiles();
    access->administrator = session.Administrator();
    access->user = std::make_unique<CurrentUser>(session.Data(), WorkstationOf(ctx, session, session.Store()),
                                                 access->launcher, access->taskbar);
    access->user->SetProfiles(access->profiles);
    access->user->LoadLoggedOutRights();
    ctx.access = access;
    if (!ctx.userId.isEmpty()) LogInUser(ctx, *access);
    return *access;
}

void AddAccessCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"rights", "rights [ID]",
                        "prints the rights the employee's profile grants, or those of the current user (--user)",
                        Rights});
    commands.push_back({"passwd", "passwd ID", "sets the employee's password, read twice from standard input", Passwd});
}

}  // namespace horvik::ctl
