/*
 * Checks the mail command on the demo data, from listing and sending to reading, replying and
 * archiving, and the places where a punch or the automatic tasks offer to show new mail. Mail runs
 * a command as one employee, while Admin changes rights and counts records, private ones included.
 * Links are handed out in sequence, and the demo uses the first eight, so the tests name messages
 * by fixed links and the first new one is 000000000009. Message text and lists arrive on the
 * standard output, questions and refusals on the error output, and the tests check the two apart.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

#include <QFile>

namespace horvik::test {
namespace {

const QString kNow = QStringLiteral("2026-12-19 13:30:05");
// The Subject is column 6 and the second from the end. The archive's header lacks Received, which
// moves the Subject to 5 but leaves it second from the end.
const QString kHeader = QStringLiteral("Link,Received,Priority,Date,From,To,Subject,Private");

// The demo data: ADMIN and JOHN on the ADMIN profile, MARY, SUSAN and DAVID on DEFAULT (mail without the
// delete right); the administrator has welcomed each of them and each has asked him for an advance, all
// privately. Passwords equal the IDs.
class CtlMail : public ::testing::Test {
protected:
    // Builds the demo at the fixed time. Message 000000000002 is Mary's welcome and 000000000006
    // her request; many tests depend on these numbers.
    void SetUp() override {
        const CtlResult r = m_ctl.Admin({QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("--now"), kNow,
                                         QStringLiteral("demo")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    // horvikctl mail ... as the employee (empty: nobody).
    CtlResult Mail(const QString& user, const QStringList& args) {
        // The global options must stand before the word mail, and the mail command's own arguments
        // after it.
        QStringList all = {QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("--now"), kNow};
        if (!user.isEmpty()) all << QStringLiteral("--user") << user;
        // The password equals the ID, so the user's name serves for both. It is set on every call,
        // so a run as nobody gets an empty password and not the last user's.
        m_ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), user);
        return m_ctl.Run(all + QStringList{QStringLiteral("mail")} + args);
    }
    CtlResult Admin(const QStringList& args) {
        return m_ctl.Admin(QStringList{QStringLiteral("--data"), m_ctl.DataFolder()} + args);
    }
    // Returns what the command printed. A failure is only recorded, since a function with a result
    // cannot use ASSERT, and the caller goes on.
    QString Ok(const QString& user, const QStringList& args) {
        const CtlResult r = Mail(user, args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }
    // The list's rows without the header, as Link and Subject.
    QStringList Rows(const QString& user, const QStringList& args = {}) {
        const QList<QStringList> rows = ParseCsv(Ok(user, QStringList{QStringLiteral("list")} + args));
        QStringList texts;
        // Counting from the end finds the Subject in the inbox and in the shorter archive rows
        // alike. The loop starts at 1 to skip the header, so a list without messages gives an
        // empty result.
        for (qsizetype i = 1; i < rows.size(); ++i) texts << rows[i].first() + QLatin1Char(' ') + rows[i].at(rows[i].size() - 2);
        return texts;
    }
    // Grants or revokes a right of a built-in profile.
    void SetRight(const QString& profileLink, const QString& right, bool value) {
        // Takes the profile's link, not its name. The change is stored and holds for all later
        // commands of the same test.
        const CtlResult r = Admin({QStringLiteral("set"), QStringLiteral("SP"), profileLink,
                                   right + (value ? QStringLiteral("=Yes") : QStringLiteral("=No"))});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // Counts the records in the table itself, whoever may see them, and takes one off for the
    // header. This is how the tests notice a message or copy that should not have been written.
    int Count(const QString& table) {
        const CtlResult r = Admin({QStringLiteral("dump"), table, QStringLiteral("--fields"), QStringLiteral("Link")});
        return static_cast<int>(ParseCsv(r.out).size()) - 1;
    }

    // A plain character pointer, as a QString cannot be constexpr; callers convert it.
    static constexpr const char* kDefaultProfile = "000000000003";
    static constexpr const char* kLoggedOutProfile = "000000000004";
    CtlRunner m_ctl;
};

TEST_F(CtlMail, ListsShowPrivateMailOnlyToItsSenderAndRecipient) {
    const CtlResult mary = Mail(QStringLiteral("MARY"), {QStringLiteral("list")});
    ASSERT_EQ(mary.exitCode, 0) << mary.err.toStdString();
    const QList<QStringList> rows = ParseCsv(mary.out);
    // The header, the welcome she received and the request she sent: the default list holds both
    // directions.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].join(QLatin1Char(',')), kHeader);
    // Received is still No, since listing a message does not read it. The sender is shown with his
    // ID, the recipient by name alone.
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("000000000002"), QStringLiteral("No"), QStringLiteral("Low"),
                                    QString(), QStringLiteral("ADMIN - Administrator"), QStringLiteral("Mary Lindqvist"),
                                    QStringLiteral("Welcome to Horvik !!"), QStringLiteral("Yes")}));
    EXPECT_EQ(rows[2].at(6), QStringLiteral("Paycheck advance"));
    // The administrator is a party to all eight demo messages.
    EXPECT_EQ(Rows(QStringLiteral("ADMIN")).size(), 8);
    EXPECT_EQ(Rows(QStringLiteral("MARY"), {QStringLiteral("--folder"), QStringLiteral("sent")}),
              QStringList{QStringLiteral("000000000006 Paycheck advance")});

    // A message that is not private is everybody's.
    const QString link =
        Ok(QStringLiteral("SUSAN"), {QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("DAVID"),
                                     QStringLiteral("--subject"), QStringLiteral("Cake"), QStringLiteral("--private"),
                                     QStringLiteral("no")})
            .trimmed();
    // Mary neither sent nor received this one; being not private is enough for it to show in her
    // list.
    EXPECT_TRUE(Rows(QStringLiteral("MARY")).contains(link + QStringLiteral(" Cake")));
}

// Each message sent prints its link on a line of its own, which later commands can take up.
TEST_F(CtlMail, SendPostsOneMessageOrOneToEachOfAGroup) {
    const QString one = Ok(QStringLiteral("MARY"), {QStringLiteral("send"), QStringLiteral("--to"),
                                                    QStringLiteral("susan"), QStringLiteral("--subject"),
                                                    QStringLiteral("Shift"), QStringLiteral("--body"),
                                                    QStringLiteral("Can we swap?\nThanks")});
    // The recipient was typed in lower case. This is the ninth message, after the demo's eight.
    EXPECT_EQ(one, QStringLiteral("000000000009\n"));
    const QString group = Ok(QStringLiteral("MARY"),
                             {QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("JOHN,SUSAN,DAVID,john"),
                              QStringLiteral("--subject"), QStringLiteral("Party"), QStringLiteral("--priority"),
                              QStringLiteral("high")});
    // Four names give three messages, as "john" is JOHN again. The digit after 9 is A.
    EXPECT_EQ(group, QStringLiteral("00000000000A\n00000000000B\n00000000000C\n"));
    const QList<QStringList> susan = ParseCsv(Ok(QStringLiteral("SUSAN"), {QStringLiteral("list")}));
    QStringList subjects;
    // Subject, priority and sender. Shift was sent without a priority and comes out as Low.
    for (const QStringList& row : susan) subjects << row.at(6) + QLatin1Char('/') + row.at(2) + QLatin1Char('/') + row.at(4);
    EXPECT_TRUE(subjects.contains(QStringLiteral("Shift/Low/MARY - Mary Lindqvist")));
    EXPECT_TRUE(subjects.contains(QStringLiteral("Party/High/MARY - Mary Lindqvist")));
    // The line break inside the body is kept, and the output ends with one more.
    EXPECT_EQ(Ok(QStringLiteral("SUSAN"), {QStringLiteral("read"), QStringLiteral("000000000009")}),
              QStringLiteral("Can we swap?\nThanks\n"));
}

// Each refusal: the message, the exit code, and nothing written.
TEST_F(CtlMail, RefusalsWriteNothing) {
    // Needed by the anonymous case below; without it that message would be sent.
    SetRight(QString::fromLatin1(kDefaultProfile), QStringLiteral("DisableAnon"), true);
    struct Case {
        const char* label;
        const char* user;
        QStringList args;
        int exitCode;
        // Compared only for exit code 1, and then only with the end of the error text, because a
        // question may stand before it.
        const char* err;
    };
    // Lacks the recipient, so it is a case by itself and the others add theirs.
    const QStringList send = {QStringLiteral("send"), QStringLiteral("--subject"), QStringLiteral("Hi")};
    // A private message between others is refused differently by command: read says it is not in
    // Mary's mail, while reply tells it from a link that does not exist. In the archive cases
    // --yes is echoed as the answer and the right is checked after it; without --yes the question
    // takes No.
    const Case cases[] = {
        {"nobody", "", send + QStringList{"--to", "MARY"}, 1,
         "Sorry.  You must be logged in for this option.\nWould you like to log in now ? No\n"},
        {"no recipient", "MARY", send, 1, "You must select an employee or group to send the message to.\n"},
        {"unknown recipient", "MARY", send + QStringList{"--to", "MARY,NOBODY"}, 1,
         "No employee has the ID \"NOBODY\".\n"},
        {"anonymous disabled", "MARY", send + QStringList{"--to", "JOHN", "--anonymous", "yes"}, 1,
         "Anonymous mail is disabled in your security profile.\n"},
        {"subject too long", "MARY", {"send", "--to", "JOHN", "--subject", QString(31, QLatin1Char('s'))}, 2, ""},
        {"filter outside the archive", "MARY", {"list", "--subject", "x"}, 2, ""},
        {"read another's private mail", "MARY", {"read", "000000000001"}, 1,
         "No message 000000000001 in your mail.\n"},
        {"reply to a hidden message", "MARY", {"reply", "000000000001"}, 1, "No message to reply to.\n"},
        {"reply to no such message", "MARY", {"reply", "000000000099"}, 1, "Reply record not found.\n"},
        {"delete without the delete right", "MARY", {"archive", "000000000002", "--yes"}, 1,
         "Delete this record ? Yes\nMessage must be to or from you to delete.\n"},
        {"delete answered No", "ADMIN", {"archive", "000000000005"}, 1, "Delete this record ? No\n"},
    };
    // Taken once before the loop, so a message written by any case also fails the ones after it.
    const int mail = Count(QStringLiteral("Mail"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CtlResult r = Mail(QString::fromLatin1(c.user), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        if (c.exitCode == 1) {
            EXPECT_TRUE(r.err.endsWith(QString::fromLatin1(c.err))) << r.err.toStdString();
        }
        EXPECT_EQ(Count(QStringLiteral("Mail")), mail);
    }
    // Without the add right. (The archive cases above read their rows first, as the command does.)
    const int sent = Count(QStringLiteral("Sent"));
    // Revoked only now: during the loop it would have hidden the other reasons for refusing a
    // send. The archive count was taken just before, after the loop, because those cases may file
    // copies.
    SetRight(QString::fromLatin1(kDefaultProfile), QStringLiteral("FAMail"), false);
    const CtlResult add = Mail(QStringLiteral("MARY"), send + QStringList{QStringLiteral("--to"), QStringLiteral("JOHN")});
    EXPECT_EQ(add.exitCode, 1);
    // The whole error text is compared here, so nothing else may be printed.
    EXPECT_EQ(add.err, QStringLiteral("You are not allowed to send mail.\n"));
    // Mary is the recipient of this message and could otherwise answer it; only the missing right
    // stands in the way.
    const CtlResult reply = Mail(QStringLiteral("MARY"), {QStringLiteral("reply"), QStringLiteral("000000000002")});
    EXPECT_EQ(reply.exitCode, 1);
    EXPECT_EQ(reply.err, QStringLiteral("Reply to email is disabled in your security profile.\n"));
    EXPECT_EQ(Count(QStringLiteral("Mail")), mail);
    // Replying would count as reading and file a copy of the message, so an equal count shows that
    // the right is checked first.
    EXPECT_EQ(Count(QStringLiteral("Sent")), sent) << "selecting for a refused reply reads nothing";
}

// A copy is filed when the recipient reads a message for the first time. Copies are stored in the
// table Sent.
TEST_F(CtlMail, ReadingFilesOneArchiveCopyThatTheArchiveListsAndFinds) {
    EXPECT_EQ(Ok(QStringLiteral("MARY"), {QStringLiteral("read"), QStringLiteral("000000000002")}),
              QStringLiteral("\n\nWelcome to Horvik email Mary Lindqvist.\n\n"));
    (void)Ok(QStringLiteral("MARY"), {QStringLiteral("read"), QStringLiteral("000000000002")});
    // The sender's reading files nothing.
    (void)Ok(QStringLiteral("MARY"), {QStringLiteral("read"), QStringLiteral("000000000006")});
    // Three readings gave one copy: the second reading of the welcome added none, and neither did
    // Mary's reading of her own request.
    EXPECT_EQ(Count(QStringLiteral("Sent")), 1);
    // Column 1 is Received, which was No before she read it.
    EXPECT_EQ(ParseCsv(Ok(QStringLiteral("MARY"), {QStringLiteral("list")}))[1].at(1), QStringLiteral("Yes"));
    (void)Ok(QStringLiteral("ADMIN"), {QStringLiteral("read"), QStringLiteral("000000000007")});

    const CtlResult archive = Mail(QStringLiteral("ADMIN"), {QStringLiteral("list"), QStringLiteral("--folder"),
                                                              QStringLiteral("archive")});
    const QList<QStringList> rows = ParseCsv(archive.out);
    // The header and two copies: the welcome the administrator sent to Mary and the request Susan
    // sent to him, just read.
    ASSERT_EQ(rows.size(), 3) << archive.out.toStdString();
    EXPECT_EQ(rows[0].join(QLatin1Char(',')), QStringLiteral("Link,Priority,Date,From,To,Subject,Private"));
    // Column 4 is the To column here, as the archive has no Received. It gives the ID with the
    // name, unlike the inbox.
    EXPECT_EQ(rows[1].at(4), QStringLiteral("MARY - Mary Lindqvist"));
    struct Case {
        QStringList filter;
        int rows;
    };
    // The two copies tell the filters apart. Filters must hold together: one copy went to MARY and
    // the other came from SUSAN, so both at once find nothing. The subject is matched in part and
    // without regard to case, as "ADVANCE" finds "Paycheck advance".
    const Case cases[] = {
        {{"--from", "SUSAN"}, 1},
        {{"--to", "MARY"}, 1},
        {{"--to", "MARY", "--from", "SUSAN"}, 0},
        {{"--subject", "ADVANCE"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(Rows(QStringLiteral("ADMIN"), QStringList{QStringLiteral("--folder"), QStringLiteral("archive")} + c.filter).size(),
                  c.rows);
    }
    // Private copies stay between their sender and recipient.
    EXPECT_EQ(Rows(QStringLiteral("DAVID"), {QStringLiteral("--folder"), QStringLiteral("archive")}).size(), 0);
    // Mary sees the copy of her welcome but not the one of Susan's request.
    EXPECT_EQ(Rows(QStringLiteral("MARY"), {QStringLiteral("--folder"), QStringLiteral("archive")}).size(), 1);
}

// The answer to the quoting question decides whether the original follows the new text. Both
// replies go to the same message, as answering does not use it up.
TEST_F(CtlMail, ReplyQuotesOnYesAndTypesTheBodyAtTheCaret) {
    struct Case {
        const char* answer;
        bool quoted;
    };
    for (const Case c : {Case{"--yes", true}, Case{"--no", false}}) {
        SCOPED_TRACE(c.answer);
        const QString link = Ok(QStringLiteral("MARY"), {QStringLiteral("reply"), QStringLiteral("000000000002"),
                                                          QString::fromLatin1(c.answer), QStringLiteral("--body"),
                                                          QStringLiteral("Thank you!")})
                                 .trimmed();
        // Read by the recipient, so the stored text is checked and not what the sender typed.
        const QString text = Ok(QStringLiteral("ADMIN"), {QStringLiteral("read"), link});
        // The body goes in above the separator, not after the quotation.
        const QString quote = QStringLiteral("Thank you!\n-------\nOn ");
        EXPECT_EQ(text.startsWith(quote), c.quoted) << text.toStdString();
        // Every quoted line gets " >" in front. The welcome begins with two empty lines, so two
        // bare marks come before its first words.
        EXPECT_EQ(text.contains(QStringLiteral("ADMIN - Administrator wrote:\n\n >\n >\n >Welcome to Horvik email Mary")),
                  c.quoted);
        if (!c.quoted) {
            EXPECT_EQ(text, QStringLiteral("Thank you!\n"));
        }
        const QList<QStringList> admin = ParseCsv(Ok(QStringLiteral("ADMIN"), {QStringLiteral("list")}));
        // The newest message is last in the list, and its subject is the original one after "re:
        // ".
        EXPECT_EQ(admin.back().at(6), QStringLiteral("re: Welcome to Horvik !!"));
    }
    const QString anonymous = Ok(QStringLiteral("SUSAN"), {QStringLiteral("send"), QStringLiteral("--to"),
                                                            QStringLiteral("MARY"), QStringLiteral("--subject"),
                                                            QStringLiteral("Guess"), QStringLiteral("--anonymous"),
                                                            QStringLiteral("yes")})
                                  .trimmed();
    const QList<QStringList> list = ParseCsv(Ok(QStringLiteral("MARY"), {QStringLiteral("list")}));
    // The list names no sender, and the message cannot be answered, as that would need one.
    EXPECT_EQ(list.back().at(4), QStringLiteral("Anonymous"));
    // The message exists and is addressed to Mary, so only its anonymity causes the refusal.
    const CtlResult r = Mail(QStringLiteral("MARY"), {QStringLiteral("reply"), anonymous});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.endsWith(QStringLiteral("You may not reply to an anonymous message\n")));
}

TEST_F(CtlMail, ArchiveReadsThenDeletesAndTheCopyStays) {
    // Archiving reads the message first, which files the copy, and then deletes the original. The
    // administrator is the recipient, so his reading counts.
    const CtlResult r = Mail(QStringLiteral("ADMIN"), {QStringLiteral("archive"), QStringLiteral("000000000005"),
                                                        QStringLiteral("--yes")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Rows joins link and subject, so the text must have this form to match.
    EXPECT_FALSE(Rows(QStringLiteral("ADMIN")).contains(QStringLiteral("000000000005 Paycheck advance")));
    EXPECT_EQ(Rows(QStringLiteral("ADMIN"), {QStringLiteral("--folder"), QStringLiteral("archive")}).size(), 1);
    // Mail Delete All reaches messages between others, without the delete right.
    SetRight(QString::fromLatin1(kDefaultProfile), QStringLiteral("MailDeleteAll"), true);
    // Only eight messages exist so far, so the link leads nowhere even with the new right. John's
    // message below then receives this very link.
    const CtlResult other = Mail(QStringLiteral("MARY"), {QStringLiteral("archive"), QStringLiteral("000000000009"),
                                                           QStringLiteral("--yes")});
    EXPECT_EQ(other.exitCode, 1) << "a message that does not exist";
    (void)Ok(QStringLiteral("JOHN"), {QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("SUSAN"),
                                      QStringLiteral("--subject"), QStringLiteral("Open"), QStringLiteral("--private"),
                                      QStringLiteral("no")});
    // The same command now succeeds, although Mary is neither sender nor recipient.
    EXPECT_EQ(Mail(QStringLiteral("MARY"), {QStringLiteral("archive"), QStringLiteral("000000000009"),
                                            QStringLiteral("--yes")})
                  .exitCode,
              0);
    // Still the one copy from the start: the message was deleted without its recipient having read
    // it, so nothing was filed for it.
    EXPECT_EQ(Count(QStringLiteral("Sent")), 1) << "read by nobody but its recipient";
}

// The demo location asks no password at clock-in but one at log-in: the mail opens only after the
// employee's own password.
TEST_F(CtlMail, APunchsYesPrintsThePunchersMailAfterHisPassword) {
    struct Case {
        const char* password;
        bool listed;
    };
    // David's own password, another employee's and none at all. Only the first opens the list.
    const Case cases[] = {{"DAVID", true}, {"MARY", false}, {"", false}};
    QString time = QStringLiteral("2026-12-21 08:00:00");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        m_ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), QString::fromLatin1(c.password));
        // No --user is given: the punch names the employee, and the password comes from the
        // environment.
        const CtlResult in = m_ctl.Run({QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("--now"), time,
                                        QStringLiteral("punch"), QStringLiteral("in"), QStringLiteral("DAVID")});
        // A wrong password costs the mail, not the punch; the employee is clocked in all the same.
        ASSERT_EQ(in.exitCode, 0) << in.err.toStdString();
        // The question takes Yes by default. The count stays at 1 in all three rounds, because
        // printing the list does not mark the message as received.
        EXPECT_TRUE(in.err.contains(
            QStringLiteral("DAVID - David Okafor CLOCKED IN at 08:00:00\n\nYou have 1 new Email messages.  Read now ? Yes")))
            << in.err.toStdString();
        // The list goes to the standard output and the punch's own messages to the error output,
        // so the output begins with the list's header.
        EXPECT_EQ(in.out.startsWith(kHeader), c.listed) << in.out.toStdString();
        EXPECT_EQ(in.out.contains(QStringLiteral("Welcome to Horvik !!")), c.listed);
        EXPECT_EQ(in.err.contains(QStringLiteral("Invalid Password")), !c.listed);
        // Clocks David out again so that the next round can clock him in.
        const CtlResult out = m_ctl.Run({QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("--now"),
                                         QStringLiteral("2026-12-21 09:00:00"), QStringLiteral("punch"),
                                         QStringLiteral("out"), QStringLiteral("DAVID")});
        ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
    }
}

// Two things are needed: the location's ShowMail setting and a user who is logged in.
TEST_F(CtlMail, AutoTasksAskTheLoggedInUserWhenTheLocationShowsMail) {
    for (const bool show : {false, true}) {
        SCOPED_TRACE(show);
        // Set explicitly in both rounds, so the outcome does not depend on what the demo stores
        // there.
        ASSERT_EQ(Admin({QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"),
                         show ? QStringLiteral("ShowMail=Yes") : QStringLiteral("ShowMail=No")})
                      .exitCode,
                  0);
        m_ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), QStringLiteral("DAVID"));
        const CtlResult r = m_ctl.Run({QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("--user"),
                                       QStringLiteral("DAVID"), QStringLiteral("auto-tasks")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err.contains(QStringLiteral("You have 1 new Email messages.  Read now ? Yes")), show);
        // The first row after the header is David's welcome, message 4, not yet received and
        // without a date.
        EXPECT_EQ(r.out.contains(kHeader + QStringLiteral("\r\n000000000004,No,Low,,ADMIN - Administrator")), show)
            << r.out.toStdString();
    }
}

}  // namespace
}  // namespace horvik::test
