#include "access/AccessControl.h"
#include "access/CurrentUser.h"
#include "access/IdentifyDialog.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "core/Csv.h"
#include "core/HorvikError.h"
#include "core/Link.h"
#include "shell/TimeClockStation.h"
#include "shell/WorkstationSettings.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/AddLunch.h"
#include "timeclock/TimeArithmetic.h"
#include "timeclock/TimeRecordScreen.h"

#include <map>

namespace horvik::ctl {

namespace {

// The position of a name is its link to the HoursType array in ApplyFieldOptions, so both lists
// must keep the same order and length.
const QStringList kScreenTypes = {QStringLiteral("Regular"), QStringLiteral("Lunch"), QStringLiteral("Break"),
                                  QStringLiteral("Pause"),   QStringLiteral("Sick"),  QStringLiteral("Holiday"),
                                  QStringLiteral("Vacation")};

// "YYYY-MM-DD hh:mm[:ss]".
DateTime TimeOption(const QString& text, const QString& option) {
    // Each format has to match the whole text. "2026-12-16 08:00" fails the first for want of
    // seconds and matches the second, which gives 0 seconds; an impossible date such as February
    // 30 matches neither.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime t = QDateTime::fromString(text, QString::fromLatin1(format));
        if (t.isValid())
            return DateTime::FromParts(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                       t.time().minute(), t.time().second());
    }
    throw UsageError{option + QStringLiteral(" expects \"YYYY-MM-DD hh:mm[:ss]\": ") + text};
}

// Decimal hours or h:mm, above 0.
double HoursOption(const QString& text, const QString& option) {
    bool ok = false;
    double hours = 0.0;
    // A colon selects the h:mm form: "7:30" gives h = 7 and m = 30, hence 7 + 30 / 60.0 = 7.5. The
    // minutes need exactly two characters, so "7:5" is refused rather than read as five or fifty
    // minutes, and ":30" is refused because its hour part is empty.
    if (const qsizetype colon = text.indexOf(QLatin1Char(':')); colon >= 0) {
        bool minutesOk = false;
        const int h = text.left(colon).toInt(&ok);
        const int m = text.mid(colon + 1).toInt(&minutesOk);
        ok = ok && minutesOk && text.mid(colon + 1).size() == 2 && m >= 0 && m < 60 && h >= 0;
        hours = h + m / 60.0;
    } else {
        hours = text.toDouble(&ok);
    }
    // Written as !(hours > 0.0) rather than hours <= 0.0 so that a NaN, for which every ordering
    // comparison is false, is refused along with "0:00" and negative values.
    if (!ok || !(hours > 0.0))
        throw UsageError{option + QStringLiteral(" expects hours above 0 (decimal or h:mm): ") + text};
    return hours;
}

Money MoneyOption(const QString& text, const QString& option) {
    bool ok = false;
    const Money m = Money::Parse(text, &ok);
    if (!ok) throw UsageError{option + QStringLiteral(" expects an amount: ") + text};
    return m;
}

// Users type IDs while records refer to each other by link, so the ID is looked up first. Jobs and
// phases both live in Acct, which is why one function serves both options.
QString AccountLink(DataModule& data, const QString& id) {
    const std::optional<Record> a = data.Acct().First(Query().Equals(Acct::ID, id));
    if (!a) throw HorvikError(QStringLiteral("No job or phase has the ID \"%1\".").arg(id));
    return a->Text(Acct::Link);
}

QString DepartmentLink(DataModule& data, const QString& id) {
    const std::optional<Record> d = data.Dept().First(Query().Equals(Dept::ID, id));
    if (!d) throw HorvikError(QStringLiteral("No department has the ID \"%1\".").arg(id));
    return d->Text(Dept::Link);
}

// The time clock of this run: its user is --user, its questions go to the console, whose answers are
// --yes or --no for every question of the run, else each question's default.
struct TimeRecordRun {
    // Opening the session comes first, since the station's workstation settings are read from its
    // store and configuration.
    explicit TimeRecordRun(CtlContext& ctx)
        : session(ctx.Open()),
          console(*ctx.interaction),
          station(session, ReadWorkstationSettings(session.Store(), session.Location().Configuration()),
                  {console, noLauncher, noLauncher, taskbar, sound, ctx.options.programFolder}) {
        if (!ctx.userId.isEmpty()) {
            // The run has checked the user's password when it opened the database.
            if (std::optional<Record> e = station.EmployeeWithId(ctx.userId)) station.User().LogIn(e->Text(Per::Link));
        }
        // The lambda holds references to the station's user and to the context's error stream, so
        // checkRight may be used only while this run and its context are alive.
        const CurrentUser& user = station.User();
        QTextStream& err = ctx.err;
        // CheckRight without a log-in to offer: its question is answered No.
        checkRight = [&user, &err](const QString& right) {
            if (user.IsGranted(right)) return true;
            // Prints the question the screen would have asked, followed by the answer No, so the
            // person sees why the command stopped.
            err << PlainText(QString::fromLatin1(user.IsLoggedIn() ? kNoSecurityQuestion : kMustLogInQuestion))
                << QStringLiteral(" No") << Qt::endl;
            return false;
        };
    }

    Session& session;
    PlainConsole console;
    NoProcessLauncher noLauncher;
    NoTaskbar taskbar;
    NoSound sound;
    // Must stay declared below the console, launcher, taskbar and sound objects: members are
    // constructed in declaration order, and the station's initializer uses them.
    TimeClockStation station;
    RightsQuery checkRight;
};

// The field options of add and edit, applied in the order the screen's rules want them: the employee
// first (his defaults and rates), then type and times, then what may override the defaults, the rates last.
struct FieldOptions {
    // Option name without dashes to the text as typed. An option that is absent has no entry,
    // which leaves that field of the record alone; when one is repeated, the last value wins.
    std::map<QString, QString> values;
    QString group;
    bool groupRates = false;
};

const QStringList kFieldOptions = {QStringLiteral("employee"), QStringLiteral("type"),       QStringLiteral("in"),
                                   QStringLiteral("out"),      QStringLiteral("hours"),      QStringLiteral("job"),
                                   QStringLiteral("phase"),    QStringLiteral("dept"),       QStringLiteral("location"),
                                   QStringLiteral("notes"),    QStringLiteral("production"), QStringLiteral("pay-rate"),
                                   QStringLiteral("ot-rate"),  QStringLiteral("dt-rate"),    QStringLiteral("item")};

// Parses the options from index first on: 1 for add, behind the verb, and 2 for edit, behind the
// verb and the key. It touches no database, so a mistake found here ends the command before a
// session is opened.
void ReadFieldOptions(CtlContext& ctx, qsizetype first, bool adding, FieldOptions& options) {
    QStringList valued = kFieldOptions;
    QStringList switches = {QStringLiteral("yes"), QStringLiteral("no")};
    // The group options belong to add alone; edit works on one existing record, and there they are
    // not among the names handed to ReadOptions.
    if (adding) {
        valued << QStringLiteral("group");
        switches << QStringLiteral("group-rates");
    }
    std::optional<bool> answer;
    ReadOptions(ctx.args, first, valued, switches, QStringLiteral("unexpected argument "),
                [&](const QString& name, const QString& option, const QString& value) {
                    if (name == QStringLiteral("yes") || name == QStringLiteral("no")) {
                        // Repeating the same switch is harmless; only a second one that
                        // contradicts the first is refused.
                        if (answer && *answer != (name == QStringLiteral("yes"))) {
                            throw UsageError{QStringLiteral("--yes and --no exclude each other")};
                        }
                        answer = name == QStringLiteral("yes");
                    } else if (name == QStringLiteral("group-rates")) {
                        options.groupRates = true;
                    } else if (name == QStringLiteral("group")) {
                        options.group = value;
                    } else {
                        // These conversions are made just for their errors and the results are
                        // dropped. The text itself is stored and converted again in
                        // ApplyFieldOptions, so a malformed time, hours value or rate is reported
                        // before the record is opened. Location and production are checked only
                        // there.
                        if (name == QStringLiteral("in") || name == QStringLiteral("out"))
                            (void)TimeOption(value, option);
                        if (name == QStringLiteral("hours")) (void)HoursOption(value, option);
                        if (name.endsWith(QStringLiteral("-rate"))) (void)MoneyOption(value, option);
                        if (name == QStringLiteral("type") && !kScreenTypes.contains(value, Qt::CaseInsensitive)) {
                            throw UsageError{QStringLiteral("--type expects one of ") +
                                             kScreenTypes.join(QStringLiteral(", "))};
                        }
                        options.values[name] = value;
                    }
                });
    const auto has = [&options](const char* name) { return options.values.count(QString::fromLatin1(name)) > 0; };
    // Both would fix the end of the record, so just one of them may be given.
    if (has("out") && has("hours")) throw UsageError{QStringLiteral("--out and --hours exclude each other")};
    // The two sides are equal when both options are present (true == true) or both are missing
    // (false == false), and each of these is refused. An empty --group value counts as missing.
    if (adding && has("employee") == !options.group.isEmpty()) {
        throw UsageError{QStringLiteral("timerec add needs either --employee or --group")};
    }
    if (options.groupRates && options.group.isEmpty()) throw UsageError{QStringLiteral("--group-rates needs --group")};
    // Without --yes or --no the optional is empty, and each question then takes its own default.
    ctx.interaction->SetAnswer(answer);
}

// A field the screen does not let be typed is refused before anything is written.
void SetTyped(TTimeScr& screen, int field, const Value& value) {
    if (!screen.SetField(field, value)) {
        throw HorvikError(
            QStringLiteral("Field \"%1\" is read-only on this screen.").arg(screen.Image().Def().Field(field).name));
    }
}

// Needs a screen on which Add or Edit has succeeded; nothing is stored until the caller's Post. A
// throw half way, for instance on an unknown job ID, therefore skips Post and leaves the entered
// values unsaved.
void ApplyFieldOptions(DataModule& data, TTimeScr& screen, const FieldOptions& options) {
    const auto value = [&options](const char* name) -> std::optional<QString> {
        const auto it = options.values.find(QString::fromLatin1(name));
        if (it == options.values.end()) return std::nullopt;
        return it->second;
    };
    if (const auto id = value("employee")) screen.SetEmployee(EmployeeLink(data, *id));
    if (!options.group.isEmpty()) {
        QStringList links;
        // Blanks around the IDs and empty parts are tolerated: "E1, E2," gives the links of E1 and
        // E2. One unknown ID fails the whole group, because the links are all resolved before
        // SetGroup.
        for (const QString& id : options.group.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            links << EmployeeLink(data, id.trimmed());
        }
        screen.SetGroup(links);
        screen.SetGroupRates(options.groupRates);
    }
    if (const auto type = value("type")) {
        // Parallel to kScreenTypes: the index found there selects the value here. A type added to
        // one list only would select the wrong value or read past the array.
        const HoursType types[] = {HoursType::Regular, HoursType::Lunch,   HoursType::Break,   HoursType::Pause,
                                   HoursType::Sick,    HoursType::Holiday, HoursType::Vacation};
        for (qsizetype i = 0; i < kScreenTypes.size(); ++i) {
            if (kScreenTypes.at(i).compare(*type, Qt::CaseInsensitive) == 0) screen.SetType(types[i]);
        }
    }
    // The times follow the type, and --hours comes after --in.
    if (const auto in = value("in")) screen.SetIn(TimeOption(*in, QStringLiteral("--in")));
    if (const auto out = value("out")) screen.SetOut(TimeOption(*out, QStringLiteral("--out")));
    if (const auto hours = value("hours")) screen.SetHours(HoursOption(*hours, QStringLiteral("--hours")));
    if (const auto job = value("job")) screen.SetJob(AccountLink(data, *job));
    if (const auto phase = value("phase")) screen.SetPhase(AccountLink(data, *phase));
    if (const auto dept = value("dept")) SetTyped(screen, Times::Dept, DepartmentLink(data, *dept));
    if (const auto location = value("location")) {
        bool ok = false;
        const int number = location->toInt(&ok);
        // The accepted range is 0 to 65535, what an unsigned 16-bit number can hold; "-1", "65536"
        // and "3a" are all refused.
        if (!ok || number < 0 || number > 0xFFFF) throw UsageError{QStringLiteral("--location expects a number")};
        SetTyped(screen, Times::Location, number);
    }
    if (const auto notes = value("notes")) SetTyped(screen, Times::Notes, *notes);
    if (const auto production = value("production")) {
        bool ok = false;
        const double amount = production->toDouble(&ok);
        if (!ok) throw UsageError{QStringLiteral("--production expects a number")};
        SetTyped(screen, Times::Production, amount);
    }
    if (const auto item = value("item")) SetTyped(screen, Times::InWS, *item);
    // The option name is left empty because it would appear only in an error, and ReadFieldOptions
    // has already parsed this same text successfully.
    if (const auto rate = value("pay-rate")) SetTyped(screen, Times::PayRate, MoneyOption(*rate, QString()));
    if (const auto rate = value("ot-rate")) SetTyped(screen, Times::OTRate, MoneyOption(*rate, QString()));
    if (const auto rate = value("dt-rate")) SetTyped(screen, Times::DTRate, MoneyOption(*rate, QString()));
}

// Returns the key from index 1 in upper case, so that it may be typed in lower case. A word
// starting with "--" is taken as an option, meaning the key was forgotten.
QString KeyArgument(const CtlContext& ctx, const char* command) {
    if (ctx.args.size() < 2 || ctx.args.at(1).startsWith(QStringLiteral("--"))) {
        throw UsageError{QStringLiteral("timerec %1 needs the record's key").arg(QString::fromLatin1(command))};
    }
    return Link::FromEntry(ctx.args.at(1)).toUpper();
}

int List(CtlContext& ctx) {
    TimeRecordFilter filter;
    QString employeeId;
    QString departmentId;
    ReadOptions(ctx.args, 1,
                {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("employee"), QStringLiteral("department"),
                 QStringLiteral("types")},
                {}, QStringLiteral("unexpected argument "),
                [&](const QString& name, const QString& option, const QString& value) {
                    // Options not given leave the filter's own defaults in place, from which the
                    // default period and types of the list come.
                    if (name == QStringLiteral("from")) filter.start = DateOption(value, option);
                    if (name == QStringLiteral("to")) filter.end = DateOption(value, option);
                    if (name == QStringLiteral("employee")) employeeId = value;
                    if (name == QStringLiteral("department")) departmentId = value;
                    if (name == QStringLiteral("types")) {
                        const QStringList types = {QStringLiteral("regular"), QStringLiteral("lunches"),
                                                   QStringLiteral("holidays"), QStringLiteral("all")};
                        // The index is cast straight to TimeTypeChoice, so the order of these
                        // words has to follow that enum. Unlike --type of add and edit, the match
                        // is case-sensitive.
                        const auto at = types.indexOf(value);
                        if (at < 0)
                            throw UsageError{QStringLiteral("--types expects regular, lunches, holidays or all")};
                        filter.types = static_cast<TimeTypeChoice>(at);
                    }
                });
    if (!employeeId.isEmpty() && !departmentId.isEmpty()) {
        throw UsageError{QStringLiteral("--employee and --department exclude each other")};
    }
    TimeRecordRun run(ctx);
    DataModule& data = run.session.Data();
    RequireTableRight(ctx, data.Times(), TableRight::View);
    if (!employeeId.isEmpty()) {
        filter.choice = TimeFilterChoice::SingleEmployee;
        // IDs are turned into links only now, because the lookup needs the open database; the
        // option loop above just remembers them.
        filter.employee = EmployeeLink(data, employeeId);
    } else if (!departmentId.isEmpty()) {
        filter.choice = TimeFilterChoice::SingleDepartment;
        filter.department = DepartmentLink(data, departmentId);
    }
    TTimeScr screen(run.station.Punches(), run.checkRight);
    if (!screen.Open(filter)) return 1;

    const HoursFormat format = HoursDisplayOf(run.session.Location().Configuration()).format;
    const QString timeFormat = format == HoursFormat::Long ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    const std::vector<TimeListColumnInfo> columns = screen.Columns();
    // Gives a column's position in the screen's list, which is also the index of its text in a
    // line. The -1 for a missing column cannot arise below, as the columns asked for are taken
    // from that same list.
    const auto at = [&columns](TimeListColumn c) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].column == c) return static_cast<qsizetype>(i);
        }
        return qsizetype{-1};
    };
    // The key is not a screen column; it is put in front so that its value can be passed to edit,
    // delete and lunch. Header and rows leave out the same invisible columns, which keeps the
    // cells under their captions.
    QStringList header = {QStringLiteral("Key")};
    for (const TimeListColumnInfo& c : columns) {
        if (c.visible) header << c.caption;
    }
    ctx.out << CsvLine(header);
    for (const TimeRecordLine& line : screen.Lines()) {
        QStringList row = {line.link};
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i].visible) continue;
            // Date and times are formatted here from the line's values to keep the output in a
            // fixed form; the other columns use the text the screen has prepared.
            switch (columns[i].column) {
                case TimeListColumn::InDate:
                    row << line.in.Date().toString(QStringLiteral("yyyy-MM-dd"));
                    break;
                case TimeListColumn::InTime:
                    row << line.in.Time().toString(timeFormat);
                    break;
                case TimeListColumn::OutTime:
                    // The plus binds tighter than the stream operator, so time and day suffix
                    // become one cell: an out time on the next day reads like "02:00 +1".
                    row << line.out.Time().toString(timeFormat) + OutDaysSuffix(line.in, line.out);
                    break;
                default:
                    row << line.texts.at(at(columns[i].column));
                    break;
            }
        }
        ctx.out << CsvLine(row);
    }
    return 0;
}

int Add(CtlContext& ctx) {
    FieldOptions options;
    ReadFieldOptions(ctx, 1, true, options);
    TimeRecordRun run(ctx);
    TTimeScr screen(run.station.Punches(), run.checkRight);
    // Add has to come first, as the setters in ApplyFieldOptions work on the record it starts. A
    // refusal by Add or Post ends with exit code 1 and no key printed.
    if (!screen.Add()) return 1;
    ApplyFieldOptions(run.session.Data(), screen, options);
    if (!screen.Post()) return 1;
    // A group entry has no single key to report, so nothing is printed here for it.
    if (options.group.isEmpty()) ctx.out << screen.LastStoredLink() << Qt::endl;
    return 0;
}

int Edit(CtlContext& ctx) {
    // The key is checked before the options, which is why these can be read from index 2 without a
    // further test.
    const QString key = KeyArgument(ctx, "edit");
    FieldOptions options;
    ReadFieldOptions(ctx, 2, false, options);
    TimeRecordRun run(ctx);
    TTimeScr screen(run.station.Punches(), run.checkRight);
    if (!screen.Edit(key)) return 1;
    ApplyFieldOptions(run.session.Data(), screen, options);
    // Taken before Post, while the screen still holds the pending edit, but printed only once Post
    // has succeeded.
    const QStringList change = screen.ChangeText().split(QStringLiteral("\r\n"));
    if (!screen.Post()) return 1;
    ctx.out << CsvLine({QStringLiteral("Field Changed"), QStringLiteral("Old Value"), QStringLiteral("New Value")});
    // The change text is a flat run of three lines per field: name, old value, new value. Two
    // changes closed by a line end split into 7 parts; rows start at 0 and 3, and the empty part
    // at 6 fails 6 + 2 < 7. With no changes just the header is printed.
    for (qsizetype i = 0; i + 2 < change.size(); i += 3) ctx.out << CsvLine(change.mid(i, 3));
    return 0;
}

int Delete(CtlContext& ctx) {
    const QString key = KeyArgument(ctx, "delete");
    bool yes = false;
    // There is no --no here: leaving out --yes sets no answer, and the screen's question then
    // takes its default.
    ReadOptions(ctx.args, 2, {}, {QStringLiteral("yes")}, QStringLiteral("unexpected argument "),
                [&yes](const QString&, const QString&, const QString&) { yes = true; });
    ctx.interaction->SetAnswer(yes ? std::optional<bool>(true) : std::nullopt);
    TimeRecordRun run(ctx);
    TTimeScr screen(run.station.Punches(), run.checkRight);
    return screen.Delete(key) ? 0 : 1;
}

int Lunch(CtlContext& ctx) {
    const QString key = KeyArgument(ctx, "lunch");
    // Optional, so that a missing --hours can be told from a given one and refused below before
    // the session is opened. The type falls back to lunch, the start to whatever the dialog
    // proposes.
    std::optional<double> hours;
    PauseType type = PauseType::Lunch;
    std::optional<QTime> start;
    ReadOptions(
        ctx.args, 2, {QStringLiteral("hours"), QStringLiteral("type"), QStringLiteral("start")}, {},
        QStringLiteral("unexpected argument "), [&](const QString& name, const QString& option, const QString& value) {
            if (name == QStringLiteral("hours")) hours = HoursOption(value, option);
            if (name == QStringLiteral("start")) {
                start = QTime::fromString(value, QStringLiteral("HH:mm"));
                if (!start->isValid()) throw UsageError{option + QStringLiteral(" expects hh:mm: ") + value};
            }
            if (name == QStringLiteral("type")) {
                const QStringList types = {QStringLiteral("lunch"), QStringLiteral("break"), QStringLiteral("pause")};
                // As with --types of list, the index becomes the enum value, so these words must
                // stay in the order of PauseType.
                const auto at = types.indexOf(value);
                if (at < 0) throw UsageError{QStringLiteral("--type expects lunch, break or pause")};
                type = static_cast<PauseType>(at);
            }
        });
    if (!hours) throw UsageError{QStringLiteral("timerec lunch needs --hours")};
    TimeRecordRun run(ctx);
    // The message for a missing right is printed by checkRight itself. When the first right is
    // refused the second is not asked, so one message appears at most.
    if (!run.checkRight(QStringLiteral("FETimes")) || !run.checkRight(QStringLiteral("FATimes"))) return 1;
    PunchContext& context = run.station.Punches();
    const std::optional<Record> record = LunchTarget(context, key);
    if (!record) return 1;
    // The dialog serves as the holder of the rules and is never shown by this function: the
    // setters stand for the typing and TryAccept for pressing OK. It must succeed before
    // StoreLunch reads the dialog.
    AddLunchDialog dialog(*record, HoursDisplayOf(context.Location()), context.Formats().Locale());
    dialog.SetHours(*hours);
    dialog.SetType(type);
    if (start) dialog.SetStart(*start);
    if (!dialog.TryAccept(context.Ui())) return 1;
    // Returns the keys of the parts the record was cut into; an empty result means nothing was
    // stored to report and ends with exit code 1.
    const std::vector<QString> parts = StoreLunch(context, *record, dialog);
    if (parts.empty()) return 1;
    for (const QString& part : parts) ctx.out << part << Qt::endl;
    return 0;
}

int TimeRec(CtlContext& ctx) {
    // Without arguments the verb is empty, matches no entry and ends in the usage error below.
    const QString verb = ctx.args.isEmpty() ? QString() : ctx.args.at(0);
    const std::map<QString, int (*)(CtlContext&)> verbs = {{QStringLiteral("list"), List},
                                                           {QStringLiteral("add"), Add},
                                                           {QStringLiteral("edit"), Edit},
                                                           {QStringLiteral("delete"), Delete},
                                                           {QStringLiteral("lunch"), Lunch}};
    const auto found = verbs.find(verb);
    if (found == verbs.end()) throw UsageError{QStringLiteral("timerec expects list, add, edit, delete or lunch")};
    return found->second(ctx);
}

}  // namespace

// Registers one command for all five verbs, since TimeRec does the choosing. The help text repeats
// option names, type words and defaults from the code above by hand, so a change to either has to
// be carried over to the other.
void AddTimeRecordCommands(std::vector<CtlCommand>& commands) {
    commands.push_back(
        {"timerec", "timerec list|add|edit|delete|lunch ...",
         "the time records as the time record screen keeps them, with its rights and rules (the neighbour "
         "questions, answered by --yes or --no, else each by its default). "
         "timerec list [--from D] [--to D] [--employee ID | --department ID] [--types regular|lunches|holidays|all]; "
         "timerec add (--employee ID | --group ID,ID,... [--group-rates]) [--type TYPE] [--in T] "
         "[--out T | --hours H] [--job ID] [--phase ID] [--dept ID] [--location N] [--notes TEXT] [--production N] "
         "[--pay-rate X] [--ot-rate X] [--dt-rate X] [--item CODE] [--yes|--no]; "
         "timerec edit KEY [the field options of add, --employee ID] [--yes|--no]; timerec delete KEY [--yes]; "
         "timerec lunch KEY --hours H [--type lunch|break|pause] [--start hh:mm]. list prints the screen's list as CSV "
         "(default: the last 14 days, all employees, regular hours; dates YYYY-MM-DD, times hh:mm, hh:mm:ss with "
         "the long hours format, an out time on a later day followed by \" +N\"); add prints the new record's key, "
         "or for a group the screen's message; edit prints the change list as CSV; delete asks \"Delete this "
         "record ?\" (No unless --yes); lunch cuts a lunch, break or pause out of a Regular record (needs FETimes "
         "and FATimes) and prints the keys of the parts in time order. T: \"YYYY-MM-DD hh:mm[:ss]\"; H: decimal "
         "hours or h:mm; TYPE: Regular, Lunch, Break, Pause, Sick, Holiday or Vacation",
         TimeRec, "horvikctl --data DIR --user ADMIN timerec add --employee E1 --in \"2026-12-16 08:00\" --hours 8"});
}

}  // namespace horvik::ctl
