/*
 * Offers the internal mail on the command line by working the same mail screen, drafts and archive
 * as the desktop. One command takes a verb as its first argument and passes the rest to that
 * verb's function, which parses its options, checks the mail right and then opens the run user's
 * mail. Messages are sent through a draft that is filled completely before it is posted, so a
 * refusal on the way sends nothing. Two further functions serve the time clock: they print an
 * employee's inbox and connect the password question and the mail display to a station.
 */
#include "access/CurrentUser.h"
#include "access/IdentifyDialog.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlMail.h"
#include "app/ctl/CtlOptions.h"
#include "core/Csv.h"
#include "core/HorvikError.h"
#include "mail/MailArchive.h"
#include "mail/MailScreen.h"
#include "mail/NewMail.h"
#include "mail/PunchedMail.h"
#include "shell/TimeClockStation.h"
#include "store/DataModule.h"
#include "store/schema/AdminTables.h"

#include <QFile>
#include <QProcessEnvironment>

#include <map>

namespace horvik::ctl {

namespace {

inline constexpr const char* kAnonymousDisabled = "Anonymous mail is disabled in your security profile.";
// The placeholder %1 is replaced with the link the user typed.
inline constexpr const char* kNoSuchMessage = "No message %1 in your mail.";
// The reply's text box: 70 characters of about 8 pixels.
constexpr int kBoxCharacters = 70;
// Reply multiplies the two, 70 * 8 = 560 pixels, and passes that width together with the 8 to
// QuoteWidth.
constexpr int kBoxCharacterPixels = 8;

QString DateText(const DateTime& t) {
    // A zero date becomes an empty cell; other dates are shown in local time.
    return t.IsZero() ? QString() : t.ToLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
QString YesNo(bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); }

// Writes rows as CSV. The received flag says whether the Received column is printed, and keep,
// when given, chooses the rows.
void PrintRows(QTextStream& out, const std::vector<MailRow>& rows, bool received,
               const std::function<bool(const MailRow&)>& keep = {}) {
    QStringList header = {QStringLiteral("Link"),    QStringLiteral("Received"), QStringLiteral("Priority"),
                          QStringLiteral("Date"),    QStringLiteral("From"),     QStringLiteral("To"),
                          QStringLiteral("Subject"), QStringLiteral("Private")};
    // Received sits at index 1 in the header and in each line below, and it is removed from both
    // by that index. A new column in front of it would have to change both places.
    if (!received) header.removeAt(1);
    out << CsvLine(header);
    for (const MailRow& r : rows) {
        // Without a filter the function object is empty, and calling it would throw, hence the
        // test first.
        if (keep && !keep(r)) continue;
        QStringList line = {r.link, YesNo(r.received), PriorityName(r.priority), DateText(r.date), r.from, r.to,
                            r.subject, YesNo(r.isPrivate)};
        if (!received) line.removeAt(1);
        out << CsvLine(line);
    }
}

// The mail commands begin as the mail screen does: with its right, or the desktop's offer to log in,
// which this door answers No.
bool MailRefused(CtlContext& ctx) {
    // True means refused, with the message already written, so callers simply return 1.
    const CurrentUser& user = RunUser(ctx);
    if (user.IsGranted(QStringLiteral("fvMail"))) return false;
    const char* question = user.IsLoggedIn() ? kNoSecurityQuestion : kMustLogInQuestion;
    ctx.err << PlainText(QString::fromLatin1(question)) << QStringLiteral(" No") << Qt::endl;
    return true;
}

// The run user's mail screen.
struct OwnerScreen {
    // Opens the session, builds the screen and loads the user's mail in one step, so a command has
    // rows to search as soon as the object exists. Commands create it only after MailRefused has
    // let them through.
    explicit OwnerScreen(CtlContext& ctx)
        : data(ctx.Open().Data()), screen(data, *ctx.interaction) {
        screen.Open(LoadMailOwner(data, RunUser(ctx).Link()));
    }
    // Must stay declared before the screen: members are initialised in declaration order, and the
    // screen is constructed from this reference.
    DataModule& data;
    MailScreen screen;
};

QString Required(const QStringList& args, const char* usage) {
    // An argument that begins with "--" is taken for an option, which means the link was left out.
    if (args.isEmpty() || args.front().startsWith(QStringLiteral("--"))) throw UsageError{QString::fromLatin1(usage)};
    return args.front();
}

int Priority(const QString& text) {
    // The numbers are the values the draft takes. Names must be typed in lower case, as the lookup
    // is exact.
    const std::map<QString, int> names = {
        {QStringLiteral("low"), 0}, {QStringLiteral("medium"), 1}, {QStringLiteral("high"), 2}};
    auto it = names.find(text);
    if (it == names.end()) throw UsageError{QStringLiteral("--priority expects low, medium or high")};
    return it->second;
}

bool YesNoOption(const QString& option, const QString& text) {
    if (text == QStringLiteral("yes")) return true;
    if (text == QStringLiteral("no")) return false;
    throw UsageError{option + QStringLiteral(" expects yes or no")};
}

// Memo texts keep CR LF line ends, as the text box writes them.
QString StoredText(QString text) {
    // Existing CR LF pairs are reduced to LF first; without that the next step would turn them
    // into CR CR LF. A text with one CR LF and one bare LF ends up with two CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QString BodyFile(const QString& path) {
    QFile f(path);
    // The file is opened without text translation, so its line ends arrive as stored and
    // StoredText evens them out.
    if (!f.open(QIODevice::ReadOnly)) throw HorvikError(QStringLiteral("Cannot read ") + path);
    return QString::fromUtf8(f.readAll());
}

// The options of the edit page that send and reply share.
struct PageOptions {
    // An unset field means the option was not given, and Fill then leaves the draft's own value
    // alone.
    std::optional<QString> body;
    std::optional<int> priority;
    std::optional<bool> isPrivate;
    std::optional<bool> anonymous;

    // Consumes one option and returns true, or returns false for a name it does not know, which
    // the caller then handles itself.
    bool Take(const QString& name, const QString& option, const QString& value) {
        if (name == QStringLiteral("body")) {
            if (body) throw UsageError{QStringLiteral("--body and --body-file exclude each other")};
            body = StoredText(value);
        } else if (name == QStringLiteral("body-file")) {
            if (body) throw UsageError{QStringLiteral("--body and --body-file exclude each other")};
            // The file is read while the options are parsed, so an unreadable one ends the command
            // before any mail is opened.
            body = StoredText(BodyFile(value));
        } else if (name == QStringLiteral("priority")) {
            priority = Priority(value);
        } else if (name == QStringLiteral("private")) {
            isPrivate = YesNoOption(option, value);
        } else if (name == QStringLiteral("anonymous")) {
            anonymous = YesNoOption(option, value);
        } else {
            return false;
        }
        return true;
    }
    // Fills the page; false after a refusal of anonymous mail.
    bool Fill(CtlContext& ctx, MailDraft& draft) const {
        // The body is typed into a draft that may already hold text, such as the quote in a reply.
        if (body) draft.Type(*body);
        if (priority) draft.SetPriority(*priority);
        if (isPrivate) draft.SetPrivate(*isPrivate);
        // Only a yes needs the permission; --anonymous no gets through for everyone.
        if (anonymous && *anonymous && !draft.AnonymousEnabled()) {
            ctx.err << kAnonymousDisabled << Qt::endl;
            return false;
        }
        if (anonymous) draft.SetAnonymous(*anonymous);
        return true;
    }
};

// The anonymous option is missing on purpose of the shared list: Send adds it, while Reply does
// not accept it, so its PageOptions leaves that field unset.
const QStringList kPageOptions = {QStringLiteral("body"), QStringLiteral("body-file"), QStringLiteral("priority"),
                                  QStringLiteral("private")};

int Send(CtlContext& ctx) {
    QStringList to;
    std::optional<QString> subject;
    PageOptions page;
    ReadOptions(ctx.args, 0, kPageOptions + QStringList{QStringLiteral("to"), QStringLiteral("subject"),
                                                        QStringLiteral("anonymous")},
                {}, QStringLiteral("unexpected argument "),
                [&](const QString& name, const QString& option, const QString& value) {
                    // The shared options are offered to the page first; what it does not take is
                    // --to or --subject.
                    if (page.Take(name, option, value)) return;
                    // Empty parts are dropped, so "MARY,,JOHN" names two people. A second --to
                    // replaces the first.
                    if (name == QStringLiteral("to")) to = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
                    if (name == QStringLiteral("subject")) subject = value;
                });
    // Only a missing option is refused here; an empty subject counts as given.
    if (!subject) throw UsageError{QStringLiteral("mail send needs --subject")};
    // The message spells out the limit as 30, so it has to be changed together with the constant.
    if (subject->size() > kSubjectLength) throw UsageError{QStringLiteral("--subject holds at most 30 characters")};
    if (MailRefused(ctx)) return 1;
    OwnerScreen owner(ctx);
    std::optional<MailDraft> draft = owner.screen.Add();
    if (!draft) return 1;
    std::vector<QString> links;
    // Trimmed so that "MARY, JOHN" works with a space after the comma.
    for (const QString& id : to) links.push_back(EmployeeLink(owner.data, id.trimmed()));
    if (links.size() == 1) {
        draft->SetRecipient(links.front());
    } else {
        // Also reached when --to is missing; the group is then empty.
        draft->SetGroup(links);
    }
    draft->SetSubject(*subject);
    // A refusal returns before Send, and the filled draft is dropped without being posted.
    if (!page.Fill(ctx, *draft)) return 1;
    // A group yields one link for each message posted, printed one to a line.
    for (const QString& link : draft->Send()) ctx.out << link << Qt::endl;
    return 0;
}

int List(CtlContext& ctx) {
    QString folder = QStringLiteral("inbox");
    QString from;
    QString to;
    QString subject;
    bool filtered = false;
    ReadOptions(ctx.args, 0,
                {QStringLiteral("folder"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("subject")}, {},
                QStringLiteral("unexpected argument "), [&](const QString& name, const QString&, const QString& value) {
                    if (name == QStringLiteral("folder")) {
                        folder = value;
                        return;
                    }
                    // Remembers that a filter was given, even an empty one. The nested conditional
                    // below yields the matching variable itself, so the assignment goes straight
                    // into from, to or subject.
                    filtered = true;
                    (name == QStringLiteral("from") ? from : name == QStringLiteral("to") ? to : subject) = value;
                });
    const QStringList folders = {QStringLiteral("inbox"), QStringLiteral("sent"), QStringLiteral("archive")};
    if (!folders.contains(folder)) throw UsageError{QStringLiteral("--folder expects inbox, sent or archive")};
    if (filtered && folder != QStringLiteral("archive")) {
        throw UsageError{QStringLiteral("--from, --to and --subject filter the archive only")};
    }
    if (MailRefused(ctx)) return 1;
    DataModule& data = ctx.Open().Data();
    const QString owner = RunUser(ctx).Link();
    if (folder == QStringLiteral("archive")) {
        MailArchive archive(data, *ctx.interaction, owner);
        archive.SetRecipientFilter(EmployeeLink(data, to));
        archive.SetSenderFilter(EmployeeLink(data, from));
        archive.SetSubjectFilter(subject);
        // The archive is printed without the Received column, unlike the two other folders.
        PrintRows(ctx.out, archive.Rows(), false);
        return 0;
    }
    MailScreen screen(data, *ctx.interaction);
    screen.Open(LoadMailOwner(data, owner));
    if (folder == QStringLiteral("sent")) {
        // Sent mail is not a list of its own: these are the inbox rows whose sender is the run
        // user.
        PrintRows(ctx.out, screen.Rows(), true, [&owner](const MailRow& r) { return SameLink(r.fromLink, owner); });
    } else {
        PrintRows(ctx.out, screen.Rows(), true);
    }
    return 0;
}

// Returns 1 so that callers can end with it directly. The wording is the same whether the link
// does not exist at all or is merely not in this user's lists.
int NotInYourMail(CtlContext& ctx, const QString& link) {
    ctx.err << QString::fromLatin1(kNoSuchMessage).arg(link) << Qt::endl;
    return 1;
}

int Read(CtlContext& ctx) {
    const QString link = Required(ctx.args, "mail read needs a message link");
    if (ctx.args.size() > 1) throw UsageError{QStringLiteral("unexpected argument ") + ctx.args.at(1)};
    if (MailRefused(ctx)) return 1;
    OwnerScreen owner(ctx);
    // The mail list is searched first and the archive only after it. Clicking the row also marks
    // the message as read, which a mere Select would not do.
    if (const int row = owner.screen.FindRow(link); row >= 0) {
        owner.screen.Click(row);
        ctx.out << PlainText(owner.screen.CurrentText()) << Qt::endl;
        return 0;
    }
    // Limited to the user whose mail is open, by the same link the screen was loaded with.
    MailArchive archive(owner.data, *ctx.interaction, owner.screen.Owner().link);
    if (const int row = archive.FindRow(link); row >= 0) {
        archive.Select(row);
        ctx.out << PlainText(archive.CurrentText()) << Qt::endl;
        return 0;
    }
    return NotInYourMail(ctx, link);
}

int Reply(CtlContext& ctx) {
    const QString link = Required(ctx.args, "mail reply needs a message link");
    PageOptions page;
    std::optional<bool> quote;
    ReadOptions(ctx.args, 1, kPageOptions, {QStringLiteral("yes"), QStringLiteral("no")},
                QStringLiteral("unexpected argument "),
                [&](const QString& name, const QString& option, const QString& value) {
                    if (page.Take(name, option, value)) return;
                    // Whatever the page did not take is --yes or --no. Either one given a second
                    // time is refused here too.
                    if (quote) throw UsageError{QStringLiteral("--yes and --no exclude each other")};
                    quote = name == QStringLiteral("yes");
                });
    if (MailRefused(ctx)) return 1;
    OwnerScreen owner(ctx);
    const int row = owner.screen.FindRow(link);
    // A message the list does not show cannot be selected; one gone from the table was selected before.
    MailRow gone;
    // Carries nothing but the link; it stands in for the row of a message that has left the table.
    gone.link = link;
    // Asks the whole mail table rather than the user's list, which separates a message that is
    // gone from one this user does not see.
    const bool exists = owner.data.Mail().First(Query().Equals(Mail::Link, link)).has_value();
    // Selected without reading it, so that a refusal writes nothing.
    if (row >= 0) owner.screen.Select(row);
    // Has to be set before ReplyTo, which may ask whether to quote. With neither switch the
    // interaction keeps its own answer.
    if (quote) ctx.interaction->SetAnswer(*quote);
    const MailRow* selected = row >= 0 ? owner.screen.CurrentRow() : exists ? nullptr : &gone;
    std::optional<MailDraft> draft =
        owner.screen.ReplyTo(selected, QuoteWidth(kBoxCharacters * kBoxCharacterPixels, kBoxCharacterPixels));
    // Ends with 1 if no draft came about or the page was refused; the second test dereferences the
    // draft and so depends on the first.
    if (!draft || !page.Fill(ctx, *draft)) return 1;
    for (const QString& l : draft->Send()) ctx.out << l << Qt::endl;
    return 0;
}

int Archive(CtlContext& ctx) {
    const QString link = Required(ctx.args, "mail archive needs a message link");
    bool yes = false;
    ReadOptions(ctx.args, 1, {}, {QStringLiteral("yes")}, QStringLiteral("unexpected argument "),
                [&yes](const QString&, const QString&, const QString&) { yes = true; });
    if (MailRefused(ctx)) return 1;
    OwnerScreen owner(ctx);
    const int row = owner.screen.FindRow(link);
    if (row < 0) return NotInYourMail(ctx, link);
    // The click reads the message, and this happens before the question, so a message counts as
    // read even if its deletion is then declined.
    owner.screen.Click(row);
    // Without --yes the question gets the interaction's own answer, and a declined deletion
    // returns 1.
    if (yes) ctx.interaction->SetAnswer(true);
    return owner.screen.Delete() ? 0 : 1;
}

int MailCommand(CtlContext& ctx) {
    if (ctx.args.isEmpty()) throw UsageError{QStringLiteral("mail expects send, list, read, reply or archive")};
    // Takes the verb out of the arguments, so each function below finds its own at index 0.
    const QString verb = ctx.args.takeFirst();
    const std::map<QString, int (*)(CtlContext&)> verbs = {{QStringLiteral("send"), Send},
                                                          {QStringLiteral("list"), List},
                                                          {QStringLiteral("read"), Read},
                                                          {QStringLiteral("reply"), Reply},
                                                          {QStringLiteral("archive"), Archive}};
    auto it = verbs.find(verb);
    if (it == verbs.end()) throw UsageError{QStringLiteral("mail expects send, list, read, reply or archive")};
    return it->second(ctx);
}

}  // namespace

// Needs no CtlContext: it brings its own progress and interaction objects, so the time clock can
// call it for any employee.
void PrintInbox(QTextStream& out, DataModule& data, const QString& employee) {
    NoProgress progress;
    ReadyCounter ready;
    // Declared before the screen that holds on to it, as is the counter it uses itself, so both
    // outlast the screen.
    ConsoleInteraction quiet(ready, out, out);
    MailScreen screen(data, quiet);
    screen.Open(LoadMailOwner(data, employee));
    PrintRows(out, screen.Rows(), true);
}

// Connects a station's punch and log-in events to the console. The functions stored here keep
// references to the context, the data and the station, so all three must outlive any event that
// can still call them.
void ConnectCtlMail(CtlContext& ctx, TimeClockStation& station) {
    DataModule& data = station.TheSession().Data();
    PunchedMailPorts mail;
    mail.askPassword = [&ctx](const PasswordDialogModel::Expectation& expected) {
        // Read from the environment each time the question comes up. There is no prompt and no
        // second try: a mismatch prints the message and returns false.
        const QString typed = QProcessEnvironment::systemEnvironment().value(QStringLiteral("HORVIK_PASSWORD"));
        if (expected(typed)) return true;
        ctx.err << kInvalidPasswordCapital << Qt::endl;
        return false;
    };
    mail.open = [&ctx, &data](const QString& employee) { PrintInbox(ctx.out, data, employee); };
    ConnectPunchedMail(station.Punches().Ports(), data, station.TheSession().Location().Configuration(),
                       station.Passwords(), std::move(mail));
    // The log-in question, should a run log somebody in through the identification.
    AccessControl& access = station.Access();
    access.unreadMailCount = [&data](const QString& employee) { return CountNewMail(data, employee); };
    // The user is looked up when the mail is opened, not when this is connected, so it is whoever
    // is logged in at that time.
    access.openMail = [&ctx, &data, &station] { PrintInbox(ctx.out, data, station.User().Link()); };
}

// Registers all five verbs as one command, so the right they share is checked inside each verb and
// not at registration. A new verb also needs a row in MailCommand's map, its two usage messages
// and this help text.
void AddMailCommands(std::vector<CtlCommand>& commands) {
    commands.push_back(
        {"mail",
         "mail send [--to ID[,ID...]] --subject TEXT [--body TEXT|--body-file F] [--priority low|medium|high] "
         "[--private yes|no] [--anonymous yes|no] | mail list [--folder inbox|sent|archive] [--from ID] [--to ID] "
         "[--subject TEXT] | mail read LINK | mail reply LINK [--yes|--no] [--body TEXT|--body-file F] "
         "[--priority low|medium|high] [--private yes|no] | mail archive LINK [--yes]",
         "the internal mail of --user, as the mail screen has it (needs fvMail): send posts one message, or one to "
         "each of a group, and prints the links; list prints the mail list (inbox), its messages from the user "
         "(sent) or the archive, filtered there by sender, recipient and subject, as CSV by date; read prints a "
         "message's text and reads it; reply answers a message (--yes/--no answer the quote question, the body "
         "goes above the quote) and prints the link; archive reads a message and deletes it after the question "
         "(--yes answers it)",
         MailCommand, "horvikctl --data DIR --user ADMIN mail send --to MARY,JOHN --subject \"Staff meeting\""});
}

}  // namespace horvik::ctl
