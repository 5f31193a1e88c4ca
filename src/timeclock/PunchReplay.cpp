/*
 * Sends queued punches through the normal punch code as if each were made at its own time, and
 * settles the ones that were refused. ReplayQueue walks the waiting entries in time order and
 * gives each to ReplayQueuedPunch, which builds a quiet context, stores the punch and writes a Log
 * line in the same transaction. The queue and the database cannot commit together, so an entry
 * leaves the queue after the database commit, and the Log line tells a later replay that it was
 * sent. Refused entries stay queued until they are retried, discarded or turned into a time
 * record.
 */
#include "timeclock/PunchReplay.h"

#include "core/Interaction.h"
#include "core/LogCodes.h"
#include "core/ReadyCounter.h"
#include "core/TextFormats.h"
#include "store/DataModule.h"
#include "store/Query.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/ClockIn.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/PunchDialog.h"

namespace horvik {

namespace {

// The person is not at the workstation while a queue is replayed: messages are kept, the first error or
// warning becoming the refusal's text, and questions take No (the punch went past them already).
class ReplayInteraction final : public Interaction {
public:
    ReplayInteraction() : Interaction(m_ready) {}
    [[nodiscard]] const QString& Refusal() const { return m_refusal; }

protected:
    void DoShowMessage(const MessageRequest& request) override {
        // Once a text is held, later errors and warnings do not replace it. Messages of other
        // kinds are dropped and cannot become the refusal.
        if (m_refusal.isEmpty() && (request.kind == MessageKind::Error || request.kind == MessageKind::Warning)) {
            m_refusal = request.text;
        }
    }
    bool DoQuestion(const QString&, bool) override { return false; }

private:
    ReadyCounter m_ready;
    QString m_refusal;
};

// The online ports as a replay needs them: "now" is the punch's time, the clocked-in rows come from the
// table (the list shows the queue's own rows), and nothing is shown, played or asked.
PunchPorts ReplayPorts(PunchContext& online, DateTime now) {
    // Ports that are not replaced below stay those of the online context.
    PunchPorts ports = online.Ports();
    const PunchPorts tables = TablePorts(online.Data());
    ports.clockedIn = tables.clockedIn;
    ports.clockedInOf = {};
    // The time is captured by value, because the ports are used after this function has returned.
    ports.now = [now] { return now; };
    ports.identify = {};
    // Accepts at once: the answers come from the queued entry through Answer, and TryAccept still
    // checks them.
    ports.showDialog = [](PunchDialogModel&) { return true; };
    ports.dialogPrepared = {};
    ports.unreadMail = [](const QString&) { return 0; };
    ports.openMail = {};
    ports.sound = nullptr;
    ports.divert = {};
    return ports;
}

void Answer(PunchDialogModel& dialog, const QueuedPunch& entry) {
    dialog.SetJob(entry.job);
    dialog.SetPhase(entry.phase);
    dialog.SetDepartment(entry.department);
    dialog.SetItem(entry.item);
    dialog.SetNewNotes(entry.newNotes);
    dialog.SetOldNotes(entry.oldNotes);
    dialog.SetProduction(entry.production);
    dialog.SetPauseType(entry.pauseType);
    dialog.SetLunchMinutes(entry.lunchMinutes);
    // Without a queued lunch start the dialog keeps the one it has.
    if (!entry.lunchStart.IsZero()) {
        dialog.SetLunchDate(entry.lunchStart.Date());
        dialog.SetLunchTime(entry.lunchStart.Time());
    }
    // The out time is set whether or not it was typed, so the dialog holds the queued moment.
    dialog.SetOutDate(entry.punchTime.Date());
    dialog.SetOutTime(entry.punchTime.Time());
}

QString LogText(const QString& what, const QueuedPunch& entry, const QString& who, const DisplayFormats& formats) {
    return QStringLiteral("Queued punch ") + entry.id + QStringLiteral(" ") + what + QStringLiteral(": ") +
           ActionWord(entry.action) + QStringLiteral(" of ") + who + QStringLiteral(" at ") +
           formats.DateAndTime(entry.punchTime) + QStringLiteral(" on ") + entry.workstation;
}

// The key holds just the first 12 of the id's 32 digits, so the text must contain the whole id, as
// LogText's does. QueueLogHas depends on both.
void WriteQueueLog(DataModule& data, LogCode code, const QueuedPunch& entry, const QString& text) {
    data.Db().WriteLogEntry(static_cast<int>(code), QString::fromLatin1(kQueueLogFile), entry.id.left(12), text);
}

// Falls back to the entry's employee link when no record was found or none was looked up.
QString EmployeeText(DataModule& data, const std::optional<Record>& person, const QueuedPunch& entry) {
    return person ? data.Per().InfoText(*person) : entry.employee;
}

// The punch of the entry through the normal path; its outcome, with the refusal in the interaction.
PunchOutcome PunchAsQueued(PunchContext& context, const Record& person, const QueuedPunch& entry) {
    // A clock-in has no stored row to start from, so its row is built from the entry, with the
    // punch time as both InDate and RealIn.
    if (entry.action == PunchAction::ClockIn) {
        Record row = context.Data().In().NewImage();
        row.Set(In::InHT, static_cast<int>(HoursType::Regular));
        row.Set(In::Emp, entry.employee);
        row.Set(In::Location, static_cast<int>(context.LocationNumber()));
        row.Set(In::InDate, entry.punchTime);
        row.Set(In::RealIn, entry.punchTime);
        row.Set(In::Job, entry.job);
        row.Set(In::Phase, entry.phase);
        row.Set(In::Dept, entry.department);
        row.Set(In::AddWS, entry.item);
        QString notes;
        // The dialog model is used just where the location's clock-in asks something. Otherwise
        // the notes stay empty.
        if (ClockInAsks(context.Location())) {
            PunchDialogModel dialog(context, PunchAction::ClockIn, person, std::nullopt, entry.startTime);
            Answer(dialog, entry);
            if (!dialog.TryAccept()) return {PunchResult::Refused, entry.employee, {}, false};
            notes = dialog.NewNotes();
        }
        return StoreClockIn(context, person, std::move(row), notes);
    }
    std::optional<Database::ChangeMark> mark;
    // StoredRow also fills the mark for the row it found. The mark goes through the dialog to
    // CloseSegment, so that row and mark belong to the same read.
    std::optional<Record> row = context.StoredRow(entry.employee, mark);
    if (!row) {
        // The error goes through the context's interaction, which is how its text becomes the
        // reason of the refusal.
        context.Ui().ShowError(QString::fromLatin1(kNoClockInRecord));
        return {PunchResult::Refused, entry.employee, {}, false};
    }
    // The row moves into the dialog here, so from now on it is read through dialog.Row().
    PunchDialogModel dialog(context, entry.action, person, std::move(row), entry.startTime);
    Answer(dialog, entry);
    dialog.TakeRowAsFound(mark);
    if (!dialog.TryAccept()) return {PunchResult::Refused, entry.employee, {}, false};
    return CloseSegment(context, {entry.action, dialog.ChosenPauseType(), &dialog, *dialog.Row(), person,
                                  dialog.PunchTime(), {}, true, dialog.RowMark()});
}

}  // namespace

// Gives, for example, the id followed by " Refused: No employee record found"; the reason appears
// for refused entries alone.
QString ReplayLine(const ReplayOutcome& outcome) {
    switch (outcome.result) {
        case ReplayResult::Sent:
            return outcome.entry.id + QStringLiteral(" Sent");
        case ReplayResult::AlreadySent:
            return outcome.entry.id + QStringLiteral(" Already sent");
        case ReplayResult::Refused:
            break;
    }
    return outcome.entry.id + QStringLiteral(" Refused: ") + outcome.reason;
}

bool QueueLogHas(DataModule& data, LogCode code, const QString& id) {
    bool found = false;
    data.Log().Scan(Query()
                        .Equals(LogTable::FileID, QString::fromLatin1(kQueueLogFile))
                        .Equals(LogTable::Key, id.left(12))
                        .Equals(LogTable::Code, static_cast<int>(code)),
                    [&](const Record& r) {
                        // Two ids with the same first 12 digits share a key, so the whole id is
                        // looked for in the text. The callback returns false on a hit, which keeps
                        // a later line from overwriting found.
                        found = r.Text(LogTable::Data).contains(id);
                        return !found;
                    });
    return found;
}

ReplayOutcome ReplayQueuedPunch(PunchContext& online, PunchQueue& queue, const QueuedPunch& entry,
                                const ReplayOptions& options) {
    DataModule& data = online.Data();
    ReplayInteraction quiet;
    // The context refers to quiet, so quiet is declared first and outlives it. The entry's punch
    // time becomes "now" for everything that asks the ports.
    PunchContext context(data, online.Location(), quiet, ReplayPorts(online, entry.punchTime));
    context.alwaysIn = online.alwaysIn;
    // The outcome starts as refused, so the branches below set a result just for Sent and
    // AlreadySent, and a reason otherwise.
    ReplayOutcome outcome{entry, ReplayResult::Refused, {}};
    // Declared outside the block because the refusal's Log text needs it too. It stays empty when
    // the entry is refused before the employee is looked up.
    std::optional<Record> person;
    {
        // The Log check, the punch and the "sent" line share one transaction, and Commit is
        // reached just when the punch was stored. The punch and the line that proves it therefore
        // become permanent together, and a repeated replay finds the line instead of storing the
        // punch twice.
        Transaction tx(data.Db());
        if (QueueLogHas(data, LogCode::QueuedPunchSent, entry.id)) {
            // This happens when an earlier replay committed the punch but ended before the entry
            // was removed. The entry is then taken out of the queue below without a new punch.
            outcome.result = ReplayResult::AlreadySent;
        } else if (queue.HasRefusedBefore(entry)) {
            // With a clock-in at 8:00 refused, the same employee's clock-out at 17:00 is refused
            // without being tried, since it would be applied to a state that lacks the clock-in.
            outcome.reason = QString::fromLatin1(kAfterRefusedText);
        } else {
            person = context.Employee(entry.employee);
            if (!person) {
                outcome.reason = QStringLiteral("No employee record found");
            } else if (PunchAsQueued(context, *person, entry).result == PunchResult::Stored) {
                WriteQueueLog(data, LogCode::QueuedPunchSent, entry,
                              LogText(QStringLiteral("sent"), entry, EmployeeText(data, person, entry),
                                      context.Formats()));
                tx.Commit();
                outcome.result = ReplayResult::Sent;
            } else {
                outcome.reason = quiet.Refusal().isEmpty() ? QStringLiteral("Refused") : quiet.Refusal();
            }
        }
    }
    // The first transaction has ended with its block, so the refusal's Log line gets one of its
    // own and does not depend on the punch that failed.
    if (outcome.result == ReplayResult::Refused) {
        queue.SetState(entry.id, QueuedPunch::State::Refused, outcome.reason);
        outcome.entry.state = QueuedPunch::State::Refused;
        outcome.entry.reason = outcome.reason;
        Transaction tx(data.Db());
        WriteQueueLog(data, LogCode::QueuedPunchRefused, entry,
                      LogText(QStringLiteral("refused (") + outcome.reason + QStringLiteral(")"), entry,
                              EmployeeText(data, person, entry), context.Formats()));
        tx.Commit();
        return outcome;
    }
    // The callback runs after the commit and not for AlreadySent, so it is not repeated for a
    // punch that an earlier replay had stored.
    if (outcome.result == ReplayResult::Sent && options.committed) options.committed(entry);
    // With a list the caller removes the entries later in one write; without one the entry is
    // removed now. Entries already sent take the same way.
    if (options.sent != nullptr) {
        options.sent->push_back(entry.id);
    } else {
        queue.Remove(entry.id);
    }
    return outcome;
}

std::vector<ReplayOutcome> ReplayQueue(PunchContext& online, PunchQueue& queue, const ReplayOptions& options) {
    std::vector<ReplayOutcome> outcomes;
    // The sent entries leave the queue together at the end (or when the database fails): the Log names
    // each of them already, so one that is still queued after a crash is only dropped by the next replay.
    std::vector<QString> sent;
    // The copy keeps the caller's callback but has its own list, so a list given in options.sent
    // is not filled here.
    ReplayOptions batch = options;
    batch.sent = &sent;
    try {
        // The waiting entries are read once at the start, so punches appended during the run wait
        // for the next one.
        for (const QueuedPunch& entry : queue.Entries(true)) {
            // A limit of 0 or less means no limit. Refused and already sent entries count too:
            // with a limit of 2 and five waiting, the loop stops after two outcomes of whatever
            // kind.
            if (options.limit > 0 && static_cast<int>(outcomes.size()) >= options.limit) break;
            outcomes.push_back(ReplayQueuedPunch(online, queue, entry, batch));
        }
    } catch (const HorvikError&) {
        // The punches in the list are committed in the database even though a later one failed, so
        // they leave the queue before the error goes on.
        queue.Remove(sent);
        throw;
    }
    queue.Remove(sent);
    return outcomes;
}

// Takes waiting and refused entries alike, and returns false for an unknown id. The Log line is
// committed before the removal, so an entry is not dropped without a trace; a failure in between
// leaves it queued.
bool DiscardQueuedPunch(DataModule& data, PunchQueue& queue, const QString& id) {
    const std::optional<QueuedPunch> entry = queue.Find(id);
    if (!entry) return false;
    {
        Transaction tx(data.Db());
        const std::optional<Record> person = data.Per().First(Query().Equals(Per::Link, entry->employee));
        WriteQueueLog(data, LogCode::QueuedPunchDiscarded, *entry,
                      LogText(QStringLiteral("discarded"), *entry, EmployeeText(data, person, *entry), data.Db().Formats()));
        tx.Commit();
    }
    queue.Remove(id);
    return true;
}

// The entry need not be set back to waiting first. An earlier refused punch of the same employee
// still blocks it, so refused punches have to be retried from the oldest on.
std::optional<ReplayOutcome> RetryQueuedPunch(PunchContext& online, PunchQueue& queue, const QString& id) {
    const std::optional<QueuedPunch> entry = queue.Find(id);
    if (!entry) return std::nullopt;
    return ReplayQueuedPunch(online, queue, *entry);
}

// Expects the entries in time order with the refused ones included, as Entries() gives them. With
// a refused "in" of A at 8:00, an "in" of B at 8:05 and a refused "out" of A at 17:00, the pair is
// A's 8:00 and 17:00.
std::vector<ProposedRecord> ProposedRecords(const std::vector<QueuedPunch>& entries) {
    std::vector<ProposedRecord> proposals;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QueuedPunch& in = entries[i];
        if (in.state != QueuedPunch::State::Refused || in.action != PunchAction::ClockIn) continue;
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            const QueuedPunch& next = entries[j];
            if (next.employee.compare(in.employee, Qt::CaseInsensitive) != 0) continue;
            // Only the employee's very next punch closes the refused clock-in.
            if (next.state == QueuedPunch::State::Refused && next.action == PunchAction::ClockOut) {
                proposals.push_back({in, next});
            }
            // The search ends at this employee's next punch whatever it is. A pause at 12:00
            // between the two, or an "out" that is still waiting, gives no proposal.
            break;
        }
    }
    return proposals;
}

QString AcceptProposedRecord(PunchContext& online, PunchQueue& queue, const ProposedRecord& proposal) {
    DataModule& data = online.Data();
    const std::optional<Record> person = online.Employee(proposal.in.employee);
    // Thrown before anything is written, so both entries stay in the queue.
    if (!person) throw HorvikError(QStringLiteral("No employee record found"));
    Record record = data.Times().NewImage();
    record.Set(Times::Emp, proposal.in.employee);
    record.Set(Times::Dept, proposal.in.department);
    record.Set(Times::Job, proposal.in.job);
    record.Set(Times::Phase, proposal.in.phase);
    record.Set(Times::Location, static_cast<int>(online.LocationNumber()));
    record.Set(Times::TimeHT, static_cast<int>(HoursType::Regular));
    record.Set(Times::InDate, proposal.in.punchTime);
    record.Set(Times::OutDate, proposal.out.punchTime);
    // The real times are when the two punches began, while InDate and OutDate are the times they
    // stand for.
    record.Set(Times::RealIn, proposal.in.startTime);
    record.Set(Times::RealOut, proposal.out.startTime);
    record.Set(Times::InWS, proposal.in.item);
    record.Set(Times::OutWS, proposal.out.workstation);
    record.Set(Times::Notes, proposal.in.newNotes);
    record.Set(Times::Production, proposal.out.production);
    SetPayRates(record, *person, online.Ports().account);
    {
        // The time record and both Log lines are committed together, and the queue is touched
        // after that. If the database fails, the proposal can be accepted again.
        Transaction tx(data.Db());
        data.Times().InsertImage(record);
        const QString who = data.Per().InfoText(*person);
        for (const QueuedPunch* e : {&proposal.in, &proposal.out}) {
            // The record's link is read after InsertImage, so both lines name the inserted record,
            // whose link is also the return value.
            WriteQueueLog(data, LogCode::QueuedPunchRecorded, *e,
                          LogText(QStringLiteral("made time record ") + record.Text(Times::Link), *e, who,
                                  online.Formats()));
        }
        tx.Commit();
    }
    queue.Remove(proposal.in.id);
    queue.Remove(proposal.out.id);
    return record.Text(Times::Link);
}

}  // namespace horvik
