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

namespace horvik::ctl {

// A usage error: wrong options or arguments. Exit code 2.
struct UsageError {
    QString text;
};

struct CtlAccess;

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

    CtlContext(QTextStream& o, QTextStream& e) : out(o), err(e) {}
    // Opens the database of --data (or the data folder) with every table.
    Session& Open();
};

// The built-in profiles, the administrator and the current user (--user, else nobody) of the run.
CtlAccess& OpenAccess(CtlContext& ctx);

struct CtlCommand {
    const char* name;
    const char* usage;
    const char* summary;
    std::function<int(CtlContext&)> run;
};

// The subcommands of every room, in the order "help" lists them.
const std::vector<CtlCommand>& Commands();

// Each room's subcommands, registered by Commands().
void AddBasicCommands(std::vector<CtlCommand>& commands);
void AddTableCommands(std::vector<CtlCommand>& commands);
void AddWorkstationCommands(std::vector<CtlCommand>& commands);
void AddMaintenanceCommands(std::vector<CtlCommand>& commands);
void AddDemoCommands(std::vector<CtlCommand>& commands);
void AddAccessCommands(std::vector<CtlCommand>& commands);
void AddClockCommands(std::vector<CtlCommand>& commands);
void AddPunchCommands(std::vector<CtlCommand>& commands);
void AddAutoCommands(std::vector<CtlCommand>& commands);
void AddOvertimeCommands(std::vector<CtlCommand>& commands);
void AddFormulaCommands(std::vector<CtlCommand>& commands);

int RunCtl(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace horvik::ctl
