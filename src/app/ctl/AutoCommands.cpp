/*
 * Runs two commands on an AutomaticTasks object: one pass of the automatic work, and the clocking
 * out of everybody. Both build a CtlStation, take its punch context, let the session make the
 * tasks from it and print the resulting AutoEvents through EventLine. The pass claims the tasks
 * for this workstation before it runs them. The general clock-out checks a right first, and its
 * question has to be prepared before the tasks start.
 */
#include "access/ProcessLauncher.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlMail.h"
#include "app/ctl/CtlStation.h"
#include "core/HorvikError.h"
#include "mail/NewMail.h"
#include "shell/TimeClockStation.h"
#include "shell/WorkstationSettings.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "timeclock/AutomaticTasks.h"

#include <memory>
#include <optional>

namespace horvik::ctl {

namespace {

// Throws instead of returning a result, so it has to be a command's first step, before a station
// is built. Only the first stray argument is named in the message.
void NoArguments(const CtlContext& ctx, const char* command) {
    if (!ctx.args.isEmpty()) {
        throw UsageError{QString::fromLatin1(command) + QStringLiteral(" takes no arguments: ") + ctx.args.front()};
    }
}

// "ACTION EMPLOYEE-ID yyyy-MM-dd hh:mm:ss TEXT": clock-out (the note), refused (the note or the
// remaining kind), alarm (the kind and the sound file played), pause (the kind).
QString EventLine(const PunchContext& context, const AutoEvent& e) {
    // The event carries a link to the employee, while the line shows the ID. When no record is
    // found, the link itself is printed, so the line keeps its columns.
    const std::optional<Record> employee = context.Employee(e.employee);
    const QString id = employee ? employee->Text(Per::ID) : e.employee;
    const QString time = e.time.ToLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Changes the action word for clock-outs and pauses only; an alarm prints as "alarm" whatever
    // its result.
    const bool refused = e.result == PunchResult::Refused;
    QString action;
    QString text;
    switch (e.kind) {
        case AutoEvent::Kind::ClockOut:
            action = refused ? QStringLiteral("refused") : QStringLiteral("clock-out");
            text = e.text;
            break;
        case AutoEvent::Kind::Alarm:
            action = QStringLiteral("alarm");
            text = RemainingKindName(e.remaining);
            if (!e.text.isEmpty()) text += QLatin1Char(' ') + e.text;
            break;
        case AutoEvent::Kind::Pause:
            action = refused ? QStringLiteral("refused") : QStringLiteral("pause");
            text = RemainingKindName(e.remaining);
            break;
    }
    // Carriage returns would break the rule of one line per event, so a note "Late\rcall" prints
    // as "Late call".
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return action + QLatin1Char(' ') + id + QLatin1Char(' ') + time + QLatin1Char(' ') + text;
}

int AutoTasks(CtlContext& ctx) {
    NoArguments(ctx, "auto-tasks");
    CtlStation station(ctx);
    PunchContext& context = station.Punches();
    DataModule& data = station.TheSession().Data();
    // The new-mail notice for --user; its Yes prints the mail list.
    NewMailNotice notice(data, *ctx.interaction,
                         [&ctx, &data](const QString& employee) { PrintInbox(ctx.out, data, employee); });
    // The hook refers to the notice and the station by reference. Both are declared before the
    // tasks and so are destroyed after them; keep that order.
    AutomaticTaskHooks hooks;
    hooks.newMailNotice = [&notice, &station] {
        (void)notice.Tick(station.TheSession().Location().Configuration().Bool(Loc::ShowMail), station.User().Link());
    };
    const std::unique_ptr<AutomaticTasks> made = station.TheSession().MakeAutomaticTasks(
        context, station.Settings().noAlarms, *ctx.interaction, ctx.progress, std::move(hooks));
    AutomaticTasks& tasks = *made;

    // As at a refresh of the time clock: the claim first, then the run.
    const AutoClaim claim = tasks.ClaimAutoWorkstation();
    // Failing to get the claim is not an error: the holder is printed, the run below is still
    // called and the exit code stays 0.
    if (claim.claimed) {
        ctx.out << "claimed the automatic tasks for " << context.Workstation() << Qt::endl;
    } else {
        // A dash stands for an empty workstation name, so the line does not end in nothing.
        ctx.out << "the automatic tasks run on "
                << (claim.autoWorkstation.isEmpty() ? QStringLiteral("-") : claim.autoWorkstation) << Qt::endl;
    }
    const AutoRun run = tasks.RunAutomaticTasks();
    for (const AutoEvent& e : run.events) ctx.out << EventLine(context, e) << Qt::endl;
    return 0;
}

int ClockEveryoneOut(CtlContext& ctx) {
    bool yes = false;
    for (const QString& a : ctx.args) {
        if (a != QStringLiteral("--yes")) throw UsageError{QStringLiteral("unexpected argument ") + a};
        yes = true;
    }
    // Checked before the station is built and before the question, so a user without the right is
    // refused without being asked.
    RequireRight(ctx, "cmClockEveryoneOut");
    CtlStation station(ctx);
    // The question is answered by --yes or on standard input; No at its end.
    ctx.interaction->AnswerFromInput(yes);
    PunchContext& context = station.Punches();
    const std::unique_ptr<AutomaticTasks> tasks =
        station.TheSession().MakeAutomaticTasks(context, station.Settings().noAlarms, *ctx.interaction, ctx.progress);
    // No value and an empty list differ: without a value the command ends with exit code 1, while
    // an empty list prints nothing and ends with 0.
    const std::optional<std::vector<AutoEvent>> events = tasks->ClockEveryoneOut();
    if (!events) return 1;
    for (const AutoEvent& e : *events) ctx.out << EventLine(context, e) << Qt::endl;
    return 0;
}

}  // namespace

// The entries are filled by position: name, usage, help, handler, example. Neither gives a
// CtlDatabase value, so CtlCommand's own default applies to both.
void AddAutoCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"auto-tasks", "auto-tasks",
                        "one pass of the automatic tasks as this workstation: claims them when the holder is "
                        "silent, then prints each automatic clock-out, alarm and pause as a line; a local "
                        "database also gets its daily backup. With the location's ShowMail, unread mail of --user "
                        "asks the new-mail question, whose Yes prints the mail list",
                        AutoTasks, "horvikctl --data DIR auto-tasks"});
    commands.push_back({"clock-everyone-out", "clock-everyone-out [--yes]",
                        "clocks out every clocked-in employee (needs cmClockEveryoneOut; asks, and reads y/yes/n/no "
                        "from standard input unless --yes answers) and prints each clock-out",
                        ClockEveryoneOut, "horvikctl --data DIR --user ADMIN clock-everyone-out --yes"});
}

}  // namespace horvik::ctl
