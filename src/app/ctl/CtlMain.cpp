/*
 * Turns one command line into an exit code. RunCtl reads the global options into a CtlContext,
 * finds the subcommand in the table of Commands() and runs it. The command opens its database
 * through CtlContext::Open, which builds the session on first use, so help, version and usage
 * errors found by RunCtl need no database. Errors travel as exceptions and are turned into a
 * message and an exit code at the end of RunCtl.
 */
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlHelp.h"
#include "core/HorvikError.h"
#include "core/Version.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

namespace horvik::ctl {

// Works on a copy of the options, so the two flags set here do not change the run's own.
std::unique_ptr<Session> CtlContext::NewSession() {
    SessionOptions o = options;
    o.readOnlyServes = database == CtlDatabase::Reads;
    // Shown after the log-in, to the administrator only.
    o.warnInitialAdminPassword = false;
    auto s = std::make_unique<Session>(o, HostEnvironment::FromSystem());
    // The session is built first because it resolves the data folder that is tested and named in
    // the message. A command marked Creates skips the test, as its folder may still be empty.
    if (database != CtlDatabase::Creates && !s->HoldsDatabase()) {
        const QString folder = QDir::toNativeSeparators(QDir::cleanPath(s->DataFolder()));
        throw HorvikError(QStringLiteral("No Horvik database in ") + folder + QStringLiteral(" (horvikctl --data ") +
                          folder + QStringLiteral(" init creates one)."));
    }
    return s;
}

// Later calls return the same session, so helpers can call this freely. The session is stored
// before the access is opened, which lets code reached from there call Open again without building
// a second one.
Session& CtlContext::Open() {
    if (!session) {
        session = NewSession();
        session->OpenDatabase(*interaction, progress);
        if (!userId.isEmpty()) (void)OpenAccess(*this);
    }
    return *session;
}

// Built once, on the first call, and constant afterwards, so references and pointers to its
// entries stay valid for the whole run. An Add function must not call Commands() itself, since the
// list is still being initialised. The order of the calls is the order in the help.
const std::vector<CtlCommand>& Commands() {
    static const std::vector<CtlCommand> commands = [] {
        std::vector<CtlCommand> list;
        AddBasicCommands(list);
        AddTableCommands(list);
        AddListCommands(list);
        AddRecordCommands(list);
        AddWorkstationCommands(list);
        AddMaintenanceCommands(list);
        AddDemoCommands(list);
        AddAccessCommands(list);
        AddClockCommands(list);
        AddPunchCommands(list);
        AddAutoCommands(list);
        AddOvertimeCommands(list);
        AddFormulaCommands(list);
        AddExportCommands(list);
        AddQuickBooksCommands(list);
        AddTimeRecordCommands(list);
        AddReportCommands(list);
        AddDataExchangeCommands(list);
        AddConversionCommands(list);
        AddChangeExchangeCommands(list);
        AddMailCommands(list);
        AddDeviceCommands(list);
        AddReportLibraryCommands(list);
        AddQueueCommands(list);
        return list;
    }();
    return commands;
}

// The match is exact, including case, and the first entry wins if a name occurs twice.
const CtlCommand* FindCtlCommand(const QString& name) {
    for (const CtlCommand& c : Commands()) {
        if (name == QString::fromLatin1(c.name)) return &c;
    }
    return nullptr;
}

namespace {

// Moves the caller's index onto the value, so the caller's loop does not read it as an option. The
// value is taken as it is, even if it starts with a dash.
QString TakeValue(const QStringList& arguments, qsizetype& i, const QString& option) {
    if (i + 1 >= arguments.size()) throw UsageError{option + QStringLiteral(" needs a value")};
    return arguments.at(++i);
}

const CtlCommand& CommandNamed(const QString& name) {
    const CtlCommand* c = FindCtlCommand(name);
    if (c == nullptr) throw UsageError{QStringLiteral("unknown command ") + name};
    return *c;
}

// "help", "help COMMAND" and the reference.
int Help(const QStringList& args, QTextStream& out) {
    if (args.isEmpty()) {
        PrintHelp(out);
    } else if (args.size() == 1 && args.front() == QStringLiteral("--markdown")) {
        PrintReference(out);
    } else if (args.size() == 1) {
        PrintCommandHelp(CommandNamed(args.front()), out);
    } else {
        throw UsageError{QStringLiteral("help takes at most one command")};
    }
    return 0;
}

}  // namespace

// Finds the command word as RunCtl does, but without reporting errors. The options listed here
// must match those that take a value in RunCtl, or a value would be mistaken for the command: in
// "--data x report" the x is skipped and report gives true. A missing word after reports reads as
// empty and gives false.
bool NeedsGuiApplication(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QStringLiteral("--data") || a == QStringLiteral("--user") || a == QStringLiteral("--server") ||
            a == QStringLiteral("--now")) {
            ++i;
        } else if (!a.startsWith(QLatin1Char('-'))) {
            return a == QStringLiteral("report") || a == QStringLiteral("report-file") ||
                   (a == QStringLiteral("reports") && arguments.value(i + 1) == QStringLiteral("test"));
        }
    }
    return false;
}

int RunCtl(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    CtlContext ctx(out, err);
    ctx.options.programFolder = QCoreApplication::applicationDirPath();
    ctx.interaction = std::make_unique<ConsoleInteraction>(ctx.ready, out, err);
    // Nothing waits for a person here: the tool is ready from the start.
    ctx.ready.Raise();
    try {
        qsizetype i = 0;
        QString command;
        bool demo = false;
        // Options count only up to the first word without a dash; the rest belongs to the command.
        // Help and version return at once, so later arguments are not looked at.
        for (; i < arguments.size(); ++i) {
            const QString& a = arguments.at(i);
            if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
                return Help({}, out);
            } else if (a == QStringLiteral("--version")) {
                out << VersionText() << Qt::endl;
                return 0;
            } else if (a == QStringLiteral("--data")) {
                ctx.options.dataFolder = TakeValue(arguments, i, a);
            } else if (a == QStringLiteral("--user")) {
                ctx.userId = TakeValue(arguments, i, a);
            } else if (a == QStringLiteral("--server")) {
                ctx.options.serverName = TakeValue(arguments, i, a);
            } else if (a == QStringLiteral("--demo")) {
                demo = true;
            } else if (a == QStringLiteral("--now")) {
                const QString text = TakeValue(arguments, i, a);
                QDateTime now = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!now.isValid()) throw UsageError{QStringLiteral("--now expects \"YYYY-MM-DD hh:mm:ss\": ") + text};
                ctx.options.fixedLocalNow = now;
            } else if (a.startsWith(QStringLiteral("-"))) {
                throw UsageError{QStringLiteral("unknown option ") + a};
            } else {
                command = a;
                break;
            }
        }
        // Tested after the loop, so the options may come in any order.
        if (demo) {
            if (!ctx.options.dataFolder.isEmpty() || !ctx.options.serverName.isEmpty()) {
                throw UsageError{QStringLiteral("--demo, --data and --server exclude each other")};
            }
            ctx.options.dataFolder = Folders(ctx.options.programFolder, HostEnvironment::FromSystem()).Sample();
        }
        if (!ctx.options.dataFolder.isEmpty() && !ctx.options.serverName.isEmpty()) {
            throw UsageError{QStringLiteral("--data and --server exclude each other")};
        }
        if (command.isEmpty()) throw UsageError{QStringLiteral("no command given")};
        // The index still points at the command word, so the arguments begin one further on.
        ctx.args = arguments.mid(i + 1);
        if (command == QStringLiteral("help")) return Help(ctx.args, out);
        const CtlCommand& c = CommandNamed(command);
        // Answered before the command runs, wherever the option stands among its arguments.
        if (ctx.args.contains(QStringLiteral("--help"))) {
            PrintCommandHelp(c, out);
            return 0;
        }
        // Has to be set before the run, because NewSession reads it to decide how the database may
        // be opened.
        ctx.database = c.database;
        return c.run(ctx);
    } catch (const UsageError& e) {
        err << e.text << Qt::endl << kUsage << Qt::endl;
        return 2;
    } catch (const HorvikError& e) {
        err << PlainText(e.Text()) << Qt::endl;
        return 1;
    }
}

}  // namespace horvik::ctl
