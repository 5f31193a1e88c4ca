#pragma once

#include "app/ctl/ConsoleInteraction.h"
#include "core/Progress.h"
#include "core/ReadyCounter.h"
#include "shell/Session.h"

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

namespace horvik {
class CurrentUser;
}

namespace horvik::ctl {

// A usage error: wrong options or arguments. Exit code 2.
struct UsageError {
    QString text;
};

struct CtlAccess;

// What a command needs of the data folder: a database that exists, one it may create, or one that
// exists and may be read-only (the command only reads).
enum class CtlDatabase { Existing, Creates, Reads };

// The global options and the objects of one run.
struct CtlContext {
    SessionOptions options;
    QString userId;  // --user: run as this employee
    QStringList args;  // the subcommand's own arguments
    QTextStream& out;
    QTextStream& err;
    ReadyCounter ready;
    std::unique_ptr<ConsoleInteraction> interaction;
    NoProgress progress;
    std::unique_ptr<Session> session;
    std::shared_ptr<CtlAccess> access;

    // Set from the command table before the command runs: how the database may be opened.
    CtlDatabase database = CtlDatabase::Existing;

    CtlContext(QTextStream& o, QTextStream& e) : out(o), err(e) {}
    // Opens the database of --data (or the data folder) with every table, and logs in --user.
    Session& Open();
    // A session of the run's options, not opened yet; refuses a data folder that holds no database
    // unless the command creates one.
    [[nodiscard]] std::unique_ptr<Session> NewSession();
};

// The built-in profiles, the administrator and the current user (--user, else nobody) of the run.
CtlAccess& OpenAccess(CtlContext& ctx);
// The current user of the run, logged in when the access is opened.
[[nodiscard]] const CurrentUser& RunUser(CtlContext& ctx);
// The same user, for a command whose write grants the user's profile new rights.
[[nodiscard]] CurrentUser& RunUserToChange(CtlContext& ctx);
// Refuses, with the desktop program's text, what the run's user has no right to: a command right of
// the catalogue, or a table's view, add, edit or delete right.
void RequireRight(CtlContext& ctx, const char* right);
enum class TableRight { View, Add, Edit, Delete };
void RequireTableRight(CtlContext& ctx, const Tdb& table, TableRight right);

struct CtlCommand {
    const char* name;
    const char* usage;
    const char* summary;
    std::function<int(CtlContext&)> run;
    const char* example = "";  // one command line for the reference
    CtlDatabase database = CtlDatabase::Existing;
};

// The subcommands of every room, in the order "help" lists them.
const std::vector<CtlCommand>& Commands();
[[nodiscard]] const CtlCommand* FindCtlCommand(const QString& name);

// Each room's subcommands, registered by Commands().
void AddBasicCommands(std::vector<CtlCommand>& commands);
void AddTableCommands(std::vector<CtlCommand>& commands);
void AddListCommands(std::vector<CtlCommand>& commands);
void AddRecordCommands(std::vector<CtlCommand>& commands);
void AddWorkstationCommands(std::vector<CtlCommand>& commands);
void AddMaintenanceCommands(std::vector<CtlCommand>& commands);
void AddDemoCommands(std::vector<CtlCommand>& commands);
void AddAccessCommands(std::vector<CtlCommand>& commands);
void AddClockCommands(std::vector<CtlCommand>& commands);
void AddPunchCommands(std::vector<CtlCommand>& commands);
void AddAutoCommands(std::vector<CtlCommand>& commands);
void AddOvertimeCommands(std::vector<CtlCommand>& commands);
void AddFormulaCommands(std::vector<CtlCommand>& commands);
void AddExportCommands(std::vector<CtlCommand>& commands);
void AddQuickBooksCommands(std::vector<CtlCommand>& commands);
void AddTimeRecordCommands(std::vector<CtlCommand>& commands);
void AddReportCommands(std::vector<CtlCommand>& commands);
void AddReportLibraryCommands(std::vector<CtlCommand>& commands);
void AddQueueCommands(std::vector<CtlCommand>& commands);
// Runs a script as "report" does and prints its pages as text; args: the name, then report's options.
int TestReportScript(CtlContext& ctx, const QStringList& args, const QString& name, const QString& script);

// Whether the command of the arguments draws pages (fonts, PDF) and so needs a QGuiApplication.
[[nodiscard]] bool NeedsGuiApplication(const QStringList& arguments);
void AddDataExchangeCommands(std::vector<CtlCommand>& commands);
void AddConversionCommands(std::vector<CtlCommand>& commands);
void AddChangeExchangeCommands(std::vector<CtlCommand>& commands);
void AddMailCommands(std::vector<CtlCommand>& commands);
void AddDeviceCommands(std::vector<CtlCommand>& commands);

int RunCtl(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace horvik::ctl
