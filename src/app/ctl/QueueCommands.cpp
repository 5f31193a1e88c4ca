/*
 * Shows and works off the punches that a workstation has saved in its queue file. The Queue
 * handler picks a subcommand by the first argument; each of them opens the PunchQueue at the path
 * belonging to the session, so the session has to be open first. Listing and discarding need only
 * the session, whereas replaying and accepting write punches and therefore build a CtlStation for
 * its punch context. Entries are printed through shared helpers that turn links, times and actions
 * into readable text.
 */
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlStation.h"
#include "core/Csv.h"
#include "core/HorvikError.h"
#include "shell/TimeClockStation.h"
#include "store/DataModule.h"
#include "store/Query.h"
#include "store/schema/PerTable.h"
#include "timeclock/PunchQueue.h"
#include "timeclock/PunchReplay.h"

#include <optional>

namespace horvik::ctl {

namespace {

// Falls back to the link itself when no employee record has it, so an entry whose employee cannot
// be found can still be listed, replayed and discarded with something to identify it by.
QString EmployeeId(DataModule& data, const QString& link) {
    const std::optional<Record> e = data.Per().First(Query().Equals(Per::Link, link));
    return e ? e->Text(Per::ID) : link;
}

// Converted to local time for display, so the printed time follows the time zone of the machine
// that runs the command.
QString TimeText(DateTime t) { return t.ToLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The line of an entry in the list: the pause type goes with a pause.
QString ActionText(const QueuedPunch& e) {
    if (e.action != PunchAction::Pause) return ActionWord(e.action);
    // Indexed by the numeric value of the pause type, so the words must stay in the order of the
    // PauseType enumerators. A value of 1 picks "break". An added enumerator needs its word here,
    // or the index runs past the array.
    static const char* const kTypes[] = {"lunch", "break", "pause"};
    return ActionWord(e.action) + QLatin1Char(' ') + QString::fromLatin1(kTypes[static_cast<int>(e.pauseType)]);
}

void PrintOutcome(CtlContext& ctx, DataModule& data, const ReplayOutcome& o) {
    ctx.out << ReplayLine(o) << ' ' << ActionWord(o.entry.action) << ' ' << EmployeeId(data, o.entry.employee) << ' '
            << TimeText(o.entry.punchTime) << Qt::endl;
}

int QueueList(CtlContext& ctx) {
    // The subcommand itself is args[0], so a count of 1 means that nothing follows it.
    if (ctx.args.size() != 1) throw UsageError{QStringLiteral("queue list takes no arguments")};
    Session& session = ctx.Open();
    RequireTableRight(ctx, session.Data().Times(), TableRight::View);
    PunchQueue queue(TimeClockStation::QueuePath(session));
    ctx.out << CsvLine({QStringLiteral("Id"), QStringLiteral("Time"), QStringLiteral("Employee"),
                        QStringLiteral("Action"), QStringLiteral("State"), QStringLiteral("Reason")})
            << Qt::endl;
    for (const QueuedPunch& e : queue.Entries()) {
        // Only a refused entry is told apart; any other state is printed as waiting.
        const QString state =
            e.state == QueuedPunch::State::Refused ? QStringLiteral("refused") : QStringLiteral("waiting");
        ctx.out << CsvLine({e.id, TimeText(e.punchTime), EmployeeId(session.Data(), e.employee), ActionText(e), state,
                            e.reason})
                << Qt::endl;
    }
    return 0;
}

int QueueReplay(CtlContext& ctx) {
    if (ctx.args.size() != 1) throw UsageError{QStringLiteral("queue replay takes no arguments")};
    CtlStation station(ctx);
    PunchQueue queue(TimeClockStation::QueuePath(station.TheSession()));
    bool refused = false;
    DataModule& data = station.TheSession().Data();
    for (const ReplayOutcome& o : ReplayQueue(station.Punches(), queue)) {
        PrintOutcome(ctx, data, o);
        // One refusal is remembered but does not end the loop, so the outcomes after it are still
        // printed and the exit code is 1 in the end.
        refused = refused || o.result == ReplayResult::Refused;
    }
    return refused ? 1 : 0;
}

int QueueDiscard(CtlContext& ctx) {
    QString id;
    bool yes = false;
    // mid(1) skips the subcommand. The id and --yes may come in either order, and a second id is
    // refused as unexpected because the first has filled the variable.
    for (const QString& a : ctx.args.mid(1)) {
        if (a == QStringLiteral("--yes")) {
            yes = true;
        } else if (id.isEmpty() && !a.startsWith(QLatin1Char('-'))) {
            id = a;
        } else {
            throw UsageError{QStringLiteral("unexpected argument ") + a};
        }
    }
    if (id.isEmpty()) throw UsageError{QStringLiteral("queue discard needs the id of an entry")};
    Session& session = ctx.Open();
    RequireTableRight(ctx, session.Data().Times(), TableRight::Delete);
    PunchQueue queue(TimeClockStation::QueuePath(session));
    // Looked up before the question for two reasons: an unknown id fails without asking, and the
    // question can name the action, employee and time of the entry about to be lost.
    const std::optional<QueuedPunch> entry = queue.Find(id);
    if (!entry) throw HorvikError(QStringLiteral("No queued punch has the id ") + id);
    ctx.interaction->AnswerFromInput(yes);
    const QString question = QStringLiteral("Discard the ") + ActionText(*entry) + QStringLiteral(" of ") +
                             EmployeeId(session.Data(), entry->employee) + QStringLiteral(" at ") +
                             TimeText(entry->punchTime) + QStringLiteral("? It is not sent to the database.");
    // A No leaves the queue as it is and gives exit code 1, the same as for a refused replay, so a
    // script can see that nothing was discarded.
    if (!ctx.interaction->Question(question, false)) return 1;
    (void)DiscardQueuedPunch(session.Data(), queue, id);
    ctx.out << id << " discarded" << Qt::endl;
    return 0;
}

// A refused clock-in and the refused clock-out after it become the time record they stand for.
int QueueAccept(CtlContext& ctx) {
    if (ctx.args.size() != 2) throw UsageError{QStringLiteral("queue accept needs the id of a refused clock-in")};
    const QString id = ctx.args.at(1);
    CtlStation station(ctx);
    Session& session = station.TheSession();
    RequireTableRight(ctx, session.Data().Times(), TableRight::Add);
    PunchQueue queue(TimeClockStation::QueuePath(session));
    for (const ProposedRecord& p : ProposedRecords(queue.Entries())) {
        // Only the id of the clock-in selects a pair. The id of its clock-out, or of a clock-in
        // with no matching refused clock-out, runs through the loop and ends in the error below.
        if (p.in.id != id) continue;
        const QString link = AcceptProposedRecord(station.Punches(), queue, p);
        ctx.out << link << Qt::endl;
        // Returns at once, because the proposals being walked were worked out from the queue as it
        // was before this one was accepted.
        return 0;
    }
    throw HorvikError(QStringLiteral("No refused clock-in with a refused clock-out after it has the id ") + id);
}

int Queue(CtlContext& ctx) {
    // value(0) gives an empty string when there are no arguments, where at(0) would be out of
    // range. The empty string matches no subcommand and falls through to the usage error.
    const QString sub = ctx.args.value(0);
    if (sub == QStringLiteral("list")) return QueueList(ctx);
    if (sub == QStringLiteral("replay")) return QueueReplay(ctx);
    if (sub == QStringLiteral("discard")) return QueueDiscard(ctx);
    if (sub == QStringLiteral("accept")) return QueueAccept(ctx);
    throw UsageError{QStringLiteral("queue needs list, replay, discard or accept")};
}

}  // namespace

void AddQueueCommands(std::vector<CtlCommand>& commands) {
    // All subcommands share this one entry, so their rights and exit codes are explained together
    // in its text, which has to be kept in step with the handlers above.
    commands.push_back(
        {"queue", "queue list | queue replay | queue discard ID [--yes] | queue accept ID",
         "the punches this workstation saved while the database was away: list prints them as CSV "
         "(Id,Time,Employee,Action,State,Reason; needs the right to view time records), replay sends the waiting "
         "ones in time order and prints each outcome (exit 1 when any is refused; refused ones stay listed), "
         "discard removes one after the question, answered by --yes or on standard input (needs the right to "
         "delete time records), accept writes the time record that a refused clock-in (ID) and the refused "
         "clock-out after it stand for and prints its link (needs the right to add time records); each send, "
         "refusal, discard and accept is written to the system log",
         Queue, "horvikctl --data DIR queue replay"});
}

}  // namespace horvik::ctl
