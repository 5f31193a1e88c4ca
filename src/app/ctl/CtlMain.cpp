#include "app/ctl/CtlContext.h"
#include "core/HorvikError.h"

#include <QCoreApplication>
#include <QDateTime>

namespace horvik::ctl {

Session& CtlContext::Open() {
    if (!session) {
        session = std::make_unique<Session>(options, HostEnvironment::FromSystem());
        session->OpenDatabase(*interaction, progress);
        if (!userId.isEmpty()) (void)OpenAccess(*this);
    }
    return *session;
}

const std::vector<CtlCommand>& Commands() {
    static const std::vector<CtlCommand> commands = [] {
        std::vector<CtlCommand> list;
        AddBasicCommands(list);
        AddTableCommands(list);
        AddWorkstationCommands(list);
        AddMaintenanceCommands(list);
        AddDemoCommands(list);
        AddAccessCommands(list);
        AddClockCommands(list);
        AddPunchCommands(list);
        AddAutoCommands(list);
        AddOvertimeCommands(list);
        AddFormulaCommands(list);
        return list;
    }();
    return commands;
}

namespace {

constexpr const char* kUsage =
    "usage: horvikctl [--data DIR | --server NAME@HOST[:PORT] | --demo] [--user ID] [--now \"YYYY-MM-DD hh:mm:ss\"] COMMAND [ARGS...]\n"
    "       horvikctl help";

int PrintHelp(QTextStream& out) {
    out << kUsage << Qt::endl << Qt::endl << "commands:" << Qt::endl;
    for (const CtlCommand& c : Commands()) {
        out << "  " << c.usage << Qt::endl << "      " << c.summary << Qt::endl;
    }
    return 0;
}

QString TakeValue(const QStringList& arguments, qsizetype& i, const QString& option) {
    if (i + 1 >= arguments.size()) throw UsageError{option + QStringLiteral(" needs a value")};
    return arguments.at(++i);
}

}  // namespace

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
        for (; i < arguments.size(); ++i) {
            const QString& a = arguments.at(i);
            if (a == QStringLiteral("--data")) {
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
            } else if (a.startsWith(QStringLiteral("--"))) {
                throw UsageError{QStringLiteral("unknown option ") + a};
            } else {
                command = a;
                break;
            }
        }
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
        if (command == QStringLiteral("help")) return PrintHelp(out);
        ctx.args = arguments.mid(i + 1);
        for (const CtlCommand& c : Commands()) {
            if (command == QString::fromLatin1(c.name)) return c.run(ctx);
        }
        throw UsageError{QStringLiteral("unknown command ") + command};
    } catch (const UsageError& e) {
        err << e.text << Qt::endl << kUsage << Qt::endl;
        return 2;
    } catch (const HorvikError& e) {
        err << e.Text() << Qt::endl;
        return 1;
    }
}

}  // namespace horvik::ctl
