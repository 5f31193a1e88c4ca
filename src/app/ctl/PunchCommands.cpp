/*
 * Punches an employee in, out, to another job or into and out of a pause, and prints time records
 * as CSV. For a punch, the options are parsed and checked first, then a TimeClockStation is built
 * on the opened session and its ports are replaced by callbacks that identify the employee and
 * answer the punch dialog from those options. The ports must be set before the punch starts,
 * because the punch runs through them. Printing the records needs no station: it builds a query
 * from the optional dates and employee and scans the times table.
 */
#include "access/AccessControl.h"
#include "access/CurrentUser.h"
#include "access/Lookups.h"
#include "access/ProcessLauncher.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlMail.h"
#include "app/ctl/CtlOptions.h"
#include "app/ctl/TimesCsv.h"
#include "core/Csv.h"
#include "core/HorvikError.h"
#include "shell/TimeClockStation.h"
#include "shell/WorkstationSettings.h"
#include "store/FieldText.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/ClockIn.h"
#include "timeclock/PunchDialog.h"

#include <QProcessEnvironment>

#include <map>

namespace horvik::ctl {

namespace {

struct PunchOptions {
    std::map<QString, QString> values;  // option name without "--" -> value

    // Returns a copy and leaves the entry in the map, despite the name. An empty optional means
    // that the option was not given, while an option given with an empty text still yields a
    // value.
    [[nodiscard]] std::optional<QString> Take(const QString& name) const {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

// Each name here also needs an entry in kOptionPanels, because CheckOptionsAsked looks it up with
// at(), which throws for a missing key.
const QStringList kPunchOptions = {
    QStringLiteral("job"),      QStringLiteral("phase"),      QStringLiteral("dept"),
    QStringLiteral("notes"),    QStringLiteral("production"), QStringLiteral("lunch-minutes"),
    QStringLiteral("out-time"), QStringLiteral("item"),       QStringLiteral("kind")};

// Starts at first, behind the action and the employee ID. All values are checked here, before the
// session is opened, so AnswerDialog can convert them again without testing for failure.
PunchOptions ParsePunchOptions(const QStringList& args, qsizetype first) {
    PunchOptions options;
    for (qsizetype i = first; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (!a.startsWith(QStringLiteral("--")) || !kPunchOptions.contains(a.mid(2))) {
            throw UsageError{QStringLiteral("unexpected argument ") + a};
        }
        if (i + 1 >= args.size()) throw UsageError{a + QStringLiteral(" needs a value")};
        // The next word is the value even when it starts with dashes, so "--notes --job" stores
        // the note "--job". An option given twice keeps its last value.
        options.values[a.mid(2)] = args.at(++i);
    }
    if (auto p = options.values.find(QStringLiteral("production")); p != options.values.end()) {
        bool ok = false;
        (void)p->second.toDouble(&ok);
        if (!ok) throw UsageError{QStringLiteral("--production expects a number: ") + p->second};
    }
    if (auto m = options.values.find(QStringLiteral("lunch-minutes")); m != options.values.end()) {
        bool ok = false;
        const int minutes = m->second.toInt(&ok);
        if (!ok || minutes < 0) throw UsageError{QStringLiteral("--lunch-minutes expects whole minutes: ") + m->second};
    }
    if (auto t = options.values.find(QStringLiteral("out-time")); t != options.values.end()) {
        // fromString gives an invalid time for text that does not fit the format or is out of
        // range, such as 24:00.
        if (!QTime::fromString(t->second, QStringLiteral("HH:mm")).isValid()) {
            throw UsageError{QStringLiteral("--out-time expects hh:mm: ") + t->second};
        }
    }
    if (auto k = options.values.find(QStringLiteral("kind")); k != options.values.end()) {
        // The comparison is exact, so Lunch with a capital is refused. AnswerDialog relies on
        // there being just these three words.
        const QStringList kinds = {QStringLiteral("lunch"), QStringLiteral("break"), QStringLiteral("pause")};
        if (!kinds.contains(k->second)) throw UsageError{QStringLiteral("--kind expects lunch, break or pause")};
    }
    return options;
}

// The panel each option answers.
const std::map<QString, PunchPanel> kOptionPanels = {{QStringLiteral("job"), PunchPanel::Job},
                                                     {QStringLiteral("phase"), PunchPanel::Phase},
                                                     {QStringLiteral("dept"), PunchPanel::Department},
                                                     {QStringLiteral("item"), PunchPanel::Item},
                                                     {QStringLiteral("notes"), PunchPanel::Notes},
                                                     {QStringLiteral("production"), PunchPanel::Production},
                                                     {QStringLiteral("kind"), PunchPanel::PauseType},
                                                     {QStringLiteral("out-time"), PunchPanel::OutTime},
                                                     {QStringLiteral("lunch-minutes"), PunchPanel::Lunch}};

// An answer for a panel the dialog does not show would be lost: refused before anything is written.
void CheckOptionsAsked(const PunchOptions& options, const PunchDialogModel* dialog) {
    for (const auto& [name, value] : options.values) {
        // A null dialog stands for a punch that asks nothing, so any option at all is then
        // refused. With no options given the loop has nothing to check and both cases pass.
        if (dialog == nullptr || !dialog->IsVisible(kOptionPanels.at(name))) {
            throw UsageError{QStringLiteral("--") + name + QStringLiteral(" is not asked by this punch dialog")};
        }
    }
}

// Answers the punch dialog from the options; a box without an option keeps its start value.
bool AnswerDialog(PunchDialogModel& dialog, const PunchOptions& options) {
    if (auto job = options.Take(QStringLiteral("job"))) dialog.SetJobById(*job);
    if (auto phase = options.Take(QStringLiteral("phase"))) dialog.SetPhaseById(*phase);
    if (auto dept = options.Take(QStringLiteral("dept"))) dialog.SetDepartmentById(*dept);
    if (auto item = options.Take(QStringLiteral("item"))) dialog.SetItem(*item);
    if (auto notes = options.Take(QStringLiteral("notes"))) {
        // The dialog has two places for notes, and --notes goes to the new ones when they are
        // shown and to the old ones otherwise.
        if (dialog.ShowsNewNotes()) {
            dialog.SetNewNotes(*notes);
        } else {
            dialog.SetOldNotes(*notes);
        }
    }
    if (auto production = options.Take(QStringLiteral("production"))) dialog.SetProduction(production->toDouble());
    if (auto kind = options.Take(QStringLiteral("kind"))) {
        // The last case needs no test of its own, because ParsePunchOptions has let through only
        // lunch, break and pause.
        dialog.SetPauseType(*kind == QStringLiteral("lunch")   ? PauseType::Lunch
                            : *kind == QStringLiteral("break") ? PauseType::Break
                                                               : PauseType::Pause);
    }
    if (auto outTime = options.Take(QStringLiteral("out-time"))) {
        dialog.SetOutTime(QTime::fromString(*outTime, QStringLiteral("HH:mm")));
    }
    if (auto minutes = options.Take(QStringLiteral("lunch-minutes"))) {
        if (dialog.LunchKind() == LunchEntry::List) {
            // A list is matched by its exact text: 30 looks for "30 Minutes". A number that is not
            // offered gives -1 and is refused, and so is 030, which passes the number check but
            // matches no such text.
            const int entry = static_cast<int>(dialog.LunchChoices().indexOf(*minutes + QStringLiteral(" Minutes")));
            if (entry < 0) {
                throw UsageError{QStringLiteral("--lunch-minutes: ") + *minutes +
                                 QStringLiteral(" is not one of the choices")};
            }
            dialog.ChooseLunchEntry(entry);
        } else {
            dialog.SetLunchMinutes(minutes->toInt());
        }
    }
    // The dialog itself judges the answers. Its result goes back through the showDialog port to
    // the punch that is waiting for it.
    return dialog.TryAccept();
}

int Punch(CtlContext& ctx) {
    if (ctx.args.size() < 2) throw UsageError{QStringLiteral("punch needs an action and an employee ID")};
    const QString verb = ctx.args.at(0);
    struct Verb {
        PunchAction action;
        const char* command;  // the desktop program's command of the punch
    };
    // Pairs each action word with the punch to run and the command right it needs, so the right
    // checked below always belongs to the action carried out.
    const std::map<QString, Verb> actions = {{QStringLiteral("in"), {PunchAction::ClockIn, "cmClockIn"}},
                                             {QStringLiteral("out"), {PunchAction::ClockOut, "cmClockOut"}},
                                             {QStringLiteral("switch"), {PunchAction::Switch, "cmChangeJobs"}},
                                             {QStringLiteral("pause"), {PunchAction::Pause, "cmPause"}},
                                             {QStringLiteral("resume"), {PunchAction::Resume, "cmResume"}}};
    const auto verbFound = actions.find(verb);
    if (verbFound == actions.end()) throw UsageError{QStringLiteral("punch expects in, out, switch, pause or resume")};
    const PunchAction action = verbFound->second.action;
    const QString employeeId = ctx.args.at(1);
    // Parsed before the right is required and the session is opened, so a mistyped option ends the
    // run without touching the database.
    PunchOptions options = ParsePunchOptions(ctx.args, 2);
    RequireRight(ctx, verbFound->second.command);

    Session& session = ctx.Open();
    const Record& location = session.Location().Configuration();
    Settings& store = session.Store();

    // The station is given these helpers and is declared after them. Locals are destroyed in
    // reverse order, so the helpers are still there when the station goes away; keep them above
    // it.
    PlainConsole console(*ctx.interaction);
    // Rights only: the run's own current user starts no log-in or log-out scripts; punches do.
    NoProcessLauncher noLauncher;
    QtProcessLauncher launcher;
    NoTaskbar taskbar;
    NoSound sound;
    TimeClockStation station(session, ReadWorkstationSettings(store, location),
                             {console, launcher, noLauncher, taskbar, sound, ctx.options.programFolder});
    CurrentUser& user = station.User();
    // Carries the user of the run over to the station's own CurrentUser. This is the user who runs
    // the command, while the employee who punches is identified separately below. Without a user
    // ID, or when no employee has it, nobody is logged in here.
    if (!ctx.userId.isEmpty()) {
        // The run has checked the user's password when it opened the database.
        if (std::optional<Record> e = station.EmployeeWithId(ctx.userId)) user.LogIn(e->Text(Per::Link));
    }

    PunchContext& context = station.Punches();
    const PunchFilter& filter = station.Filter();
    QString punched;
    // Takes the place of the identify dialog: selects the employee from the command line and
    // offers the password from the environment. The lambdas here capture locals by reference, so
    // they may be called only while this function runs.
    context.Ports().identify = [&](IdentifyPurpose purpose, const QString&) -> IdentifyResult {
        const PasswordSettings passwords = ReadPasswordSettings(store);
        IdentifyDialogModel model(user, location, passwords, purpose, QString(), filter);
        (void)model.SelectById(employeeId);
        model.SetPassword(QProcessEnvironment::systemEnvironment().value(QStringLiteral("HORVIK_PASSWORD")));
        // The result of SelectById is ignored above because the decision falls here: if the model
        // does not accept the selection and password, an empty result goes back.
        if (!model.TryAccept(console)) return {};
        punched = model.SelectedLink();
        // The last field passes on whether the model asked for a password, so that code after the
        // punch can tell an employee who has given one from an employee who has not.
        return {true, punched, model.AsksPassword()};
    };
    // A Yes to the new-mail question prints the employee's mail list.
    ConnectCtlMail(ctx, station);
    context.Ports().showDialog = [&](PunchDialogModel& dialog) { return AnswerDialog(dialog, options); };
    // Checks the options against the prepared dialog, since which panels are visible is known only
    // from the dialog itself.
    context.Ports().dialogPrepared = [&options](const PunchDialogModel& dialog) {
        CheckOptionsAsked(options, &dialog);
    };
    // A clock-in that asks nothing has no dialog to check the options against. Without this line,
    // "punch in MARY --job Adams" would then store the punch and silently drop the job.
    if (action == PunchAction::ClockIn && !ClockInAsks(location)) CheckOptionsAsked(options, nullptr);

    // A clock-in has its own entry point, which also covers the case without a dialog; the other
    // actions go through the punch dialog.
    const PunchOutcome outcome =
        action == PunchAction::ClockIn ? ClockIn(context) : RunPunchDialog(context, QString(), action);
    // Any result but Stored gives exit code 1, so a script can rely on 0 meaning that the punch
    // was written.
    if (outcome.result != PunchResult::Stored) return 1;
    // The status text may have been shown during the punch already; the flag keeps it from being
    // printed twice.
    if (!outcome.statusShown) {
        ctx.out << PlainText(outcome.statusText) << Qt::endl;
    }
    return 0;
}

QDate DateOption(const QString& text, const QString& option) {
    // Text that does not fit the format and days that do not exist, such as 2026-02-30, both give
    // an invalid date and end in the usage error, which names the option and repeats the text.
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) throw UsageError{option + QStringLiteral(" expects YYYY-MM-DD: ") + text};
    return d;
}

int PrintTimes(CtlContext& ctx) {
    // A QDate starts out null and therefore invalid, which is how the query below recognises a
    // date that was not given.
    QDate from;
    QDate to;
    QString employeeId;
    for (qsizetype i = 0; i < ctx.args.size(); ++i) {
        const QString& a = ctx.args.at(i);
        // Every option of this command takes a value, so a last word with nothing after it cannot
        // be right. This also keeps args.at(++i) below within the list.
        if (i + 1 >= ctx.args.size()) throw UsageError{QStringLiteral("unexpected argument ") + a};
        if (a == QStringLiteral("--from")) {
            from = DateOption(ctx.args.at(++i), a);
        } else if (a == QStringLiteral("--to")) {
            to = DateOption(ctx.args.at(++i), a);
        } else if (a == QStringLiteral("--employee")) {
            employeeId = ctx.args.at(++i);
        } else {
            throw UsageError{QStringLiteral("unexpected argument ") + a};
        }
    }
    Session& session = ctx.Open();
    DataModule& data = session.Data();
    Tdb& times = data.Times();
    RequireTableRight(ctx, times, TableRight::View);
    Query query;
    if (!employeeId.isEmpty()) {
        query.Equals(Times::Emp, EmployeeLink(data, employeeId));
    }
    // Each bound is added only when its date was given, so one date alone leaves the other side
    // open. The end is the start of the following day, excluded: --to 2026-12-31 becomes "before
    // 2027-01-01" and takes in the whole of the 31st. If --to lies before --from, no record fits
    // both bounds and only the header is printed.
    if (from.isValid()) query.Where(Times::InDate, CompareOp::GreaterOrEqual, DateTime::FromDate(from));
    if (to.isValid()) query.Where(Times::InDate, CompareOp::Less, DateTime::FromDate(to.addDays(1)));
    query.ByIndex(QStringLiteral("EDT"));

    const TimesCsv csv(times, data.HoursDisplaySettings(), ctx.out);
    csv.Header();
    times.Scan(query, [&csv](const Record& r) {
        csv.Row(r);
        return true;
    });
    return 0;
}

}  // namespace

void AddPunchCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"punch",
                        "punch in|out|switch|pause|resume EMPLOYEE-ID [--job ID] [--phase ID] [--dept ID] "
                        "[--notes TEXT] [--production N] [--lunch-minutes N] [--out-time hh:mm] [--item CODE] "
                        "[--kind lunch|break|pause]",
                        "punches as the time clock does, answering the punch dialog from the options (the "
                        "password from HORVIK_PASSWORD), and prints the status text; needs the punch's command right "
                        "(cmClockIn, cmClockOut, cmChangeJobs, cmPause, cmResume). With unread mail the new-mail question "
                        "follows the status text; its Yes prints the employee's mail list (after his password where "
                        "the punch asked none and log-in asks one)",
                        Punch, "HORVIK_PASSWORD=MARY horvikctl --demo punch in MARY --job Adams"});
    commands.push_back({"times", "times [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--employee ID]",
                        "prints the time records (by employee and start) as CSV with their seconds and hours (needs "
                        "FVTimes)",
                        PrintTimes, "horvikctl --data DIR --user ADMIN times --from 2026-12-01 --to 2026-12-31",
                        CtlDatabase::Reads});
}

}  // namespace horvik::ctl
