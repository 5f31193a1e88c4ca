/*
 * Exercises mail from the edit page through the stored message to the archive copy, using real
 * drafts and screens on a test database. Messages are posted first, a screen is then opened for
 * one employee, and a click on a row selects it for the reply, edit or delete that follows.
 * Several tests loop over a table of cases, and there rights are changed before the screen opens
 * and queued answers are set before the command that asks. Results are checked both on the screen
 * and in the stored tables.
 */
#include "mail/MailArchive.h"
#include "mail/MailList.h"
#include "mail/MailScreen.h"
#include "store/schema/AdminTables.h"

#include "mail/MailFixture.h"

#include <set>

namespace horvik::test {
namespace {

using MailScreenTest = MailFixture;

// The group names Bob twice, the second time in lower case. Four entries give three messages, so
// ids are compared without regard to case and the duplicate is dropped.
TEST_F(MailScreenTest, GroupOfThreeAddsOneMessageEachWithItsOwnLink) {
    MailDraft draft(*m_data, LoadMailOwner(*m_data, m_ann));
    draft.SetGroup({m_ann, m_bob, m_cay, m_bob.toLower()});
    EXPECT_FALSE(draft.RecipientPickerEnabled());
    draft.SetSubject(QStringLiteral("Party"));
    draft.SetPriority(2);
    draft.SetText(QStringLiteral("Friday at five."));
    const std::vector<QString> links = draft.Send();
    ASSERT_EQ(links.size(), 3u);
    // A set drops equal links, so a size of three proves that no two messages share one.
    EXPECT_EQ(std::set<QString>(links.begin(), links.end()).size(), 3u);
    std::set<QString> recipients;
    for (const Record& r : m_data->Mail().Select(Query())) {
        recipients.insert(r.Text(Mail::To));
        EXPECT_EQ(r.Text(Mail::From), m_ann);
        EXPECT_EQ(r.Text(Mail::Subject), QStringLiteral("Party"));
        EXPECT_EQ(r.Int(Mail::Priority), 2);
        // The draft was not told to be private; this is the default a new message starts with.
        EXPECT_TRUE(r.Bool(Mail::Private));
        EXPECT_EQ(r.Text(Mail::Msg), QStringLiteral("Friday at five."));
    }
    EXPECT_EQ(recipients, (std::set<QString>{m_ann, m_bob, m_cay}));
}

// A write the database refuses part-way (a full disk, a lost connection) leaves nothing of a group send,
// and no read mark without its archive copy.
TEST_F(MailScreenTest, AFailedWriteLeavesNoPartOfASendOrARead) {
    // Posted before any trigger exists, so one unread message is stored whichever write fails
    // later.
    const QString unread = Post({m_bob, m_ann});
    struct Case {
        const char* label;
        QString trigger;
    };
    // The first trigger fires only for Cay, the last of the group, when the messages to Ann and
    // Bob have already been inserted. The second fires on any archive insert, which happens when
    // Ann reads her message.
    const Case cases[] = {
        {"the group's third message", QStringLiteral("BEFORE INSERT ON \"Mail\" WHEN NEW.\"To\" = '") + m_cay +
                                          QStringLiteral("'")},
        {"the archive copy", QStringLiteral("BEFORE INSERT ON \"Sent\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // RAISE(ABORT) undoes only the statement that hit the trigger and leaves earlier
        // statements of the transaction standing. The checks below thus pass only if the send or
        // the read rolls back as a whole.
        m_db->Db().Execute(QStringLiteral("CREATE TRIGGER fault ") + c.trigger +
                           QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        MailDraft group(*m_data, LoadMailOwner(*m_data, m_ann));
        group.SetGroup({m_ann, m_bob, m_cay});
        MailScreen& ann = ScreenOf(m_ann);
        // The label decides which action runs, so a new group case needs the word "group" in it.
        if (QString::fromLatin1(c.label).contains(QStringLiteral("group"))) {
            EXPECT_THROW((void)group.Send(), HorvikError);
        } else {
            EXPECT_THROW(ann.Click(ann.FindRow(unread)), HorvikError);
        }
        // The count is still the one message posted at the top: the two group messages written
        // before the failure are gone again.
        EXPECT_EQ(m_data->Mail().RecordCount(), 1);
        EXPECT_FALSE(m_data->Mail().First(Query().Equals(Mail::Link, unread))->Bool(Mail::Read));
        EXPECT_TRUE(SentCopies().empty());
        // The next case creates a trigger of the same name, which would fail if this one were
        // still there.
        m_db->Db().Execute(QStringLiteral("DROP TRIGGER fault"));
    }
}

// The first half runs with DisableAnon set, the second with it cleared. Each half loads its owner
// after the change.
TEST_F(MailScreenTest, EditPageDefaultsAndItsRefusal) {
    SetProfileRights(QStringLiteral("WRITER"), {{QStringLiteral("DisableAnon"), true}});
    MailScreen& screen = ScreenOf(m_ann);
    EXPECT_EQ(screen.Caption(), QStringLiteral("EMail for Name of ANN"));
    std::optional<MailDraft> draft = screen.Add();
    ASSERT_TRUE(draft);
    EXPECT_TRUE(draft->IsPrivate());
    EXPECT_TRUE(draft->RecipientPickerEnabled());
    EXPECT_FALSE(draft->AnonymousEnabled());
    // With the right withheld the setter has no effect, so the sender's name still shows below.
    draft->SetAnonymous(true);
    EXPECT_FALSE(draft->IsAnonymous());
    EXPECT_EQ(draft->SenderText(screen.Employees()), QStringLiteral("ANN - Name of ANN"));
    EXPECT_EQ(draft->Validate(), QString::fromLatin1(kSelectRecipient));
    // Validate gives the reason as text, while Send enforces it by throwing and storing nothing.
    EXPECT_THROW((void)draft->Send(), HorvikError);
    EXPECT_EQ(m_data->Mail().RecordCount(), 0);

    SetProfileRights(QStringLiteral("WRITER"), {{QStringLiteral("DisableAnon"), false}});
    MailDraft open(*m_data, LoadMailOwner(*m_data, m_bob));
    open.SetAnonymous(true);
    EXPECT_EQ(open.SenderText(screen.Employees()), QStringLiteral("ANONYMOUS"));
}

// Each refusal of the screen's commands, in the order they are checked.
TEST_F(MailScreenTest, RefusalsLeaveEverythingAsItWas) {
    // Both messages go from Bob to Ann, so Ann can select either, and the open one is also visible
    // to Cay for the delete case.
    const QString fromBob = Post({m_bob, m_ann, QStringLiteral("Hours"), false});
    const QString anonymous = Post({m_bob, m_ann, QStringLiteral("Guess"), true, true});
    struct Case {
        const char* label;
        bool addRight;
        const char* select;  // "bob", "anon", "gone" or none
        const char* command;
        const char* refusal;
    };
    // Pairs of cases pin the order of the checks. Without the add right, a reply with no row
    // selected reports the missing message, and only with a row selected does it report the
    // disabled reply.
    const Case cases[] = {
        {"add without right", false, "", "add", kNotAllowedToSend},
        {"reply without a row", true, "", "reply", kNoMessageToReply},
        {"reply without add right", false, "", "reply", kNoMessageToReply},
        {"reply without add right, row", false, "bob", "reply", kReplyDisabled},
        {"reply to a gone record", true, "gone", "reply", kReplyRecordNotFound},
        {"reply to anonymous", true, "anon", "reply", kNoAnonymousReply},
        {"edit without a row", true, "", "edit", kNoMessageToEdit},
        {"edit another's message", true, "bob", "edit", kMustBeFromYou},
        {"delete between others", true, "bob", "delete", kMustBeToOrFromYou},
    };
    const QString gone = Post({m_bob, m_ann, QStringLiteral("Gone")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set before the screen opens, in every case, so that one case's right does not carry over
        // into the next.
        SetProfileRights(QStringLiteral("WRITER"), {{QStringLiteral("FAMail"), c.addRight}});
        // The delete case needs a viewer who is neither sender nor recipient, which is Cay; the
        // others run as Ann, the recipient.
        MailScreen& screen = ScreenOf(QString::fromLatin1(c.command) == QStringLiteral("delete") ? m_cay : m_ann);
        const QString select = QString::fromLatin1(c.select);
        if (select == QStringLiteral("bob")) screen.Click(screen.FindRow(fromBob));
        if (select == QStringLiteral("anon")) screen.Click(screen.FindRow(anonymous));
        if (select == QStringLiteral("gone")) {
            // Selected first and deleted from the table afterwards, so the screen still lists a
            // row whose record no longer exists. That is how a message deleted at another
            // workstation would look.
            screen.Click(screen.FindRow(gone));
            std::optional<Record> r = m_data->Mail().First(Query().Equals(Mail::Link, gone));
            if (r) {
                m_data->Mail().SetCurrent(*r);
                m_data->Mail().DeleteLogged();
            }
        }
        // Taken after the deletion above, so that only a change made by the command itself can
        // fail the comparison.
        const std::int64_t before = m_data->Mail().RecordCount();
        // Drops whatever opening and clicking may have reported, since the check below expects
        // exactly one text.
        m_interaction.Clear();
        const QString command = QString::fromLatin1(c.command);
        if (command == QStringLiteral("add")) {
            EXPECT_FALSE(screen.Add());
        }
        if (command == QStringLiteral("reply")) {
            EXPECT_FALSE(screen.Reply(60));
        }
        if (command == QStringLiteral("edit")) {
            EXPECT_FALSE(screen.Edit());
        }
        if (command == QStringLiteral("delete")) {
            // The user is made to agree, so it is the refusal and not a No that keeps the message.
            m_interaction.QueueAnswer(true);
            EXPECT_FALSE(screen.Delete());
        }
        EXPECT_EQ(ErrorTexts(), std::vector<QString>{QString::fromLatin1(c.refusal)});
        EXPECT_EQ(m_data->Mail().RecordCount(), before);
    }
}

// The prefix is matched with its case: "re: Hours" is left alone, but "Re: Hours" gets a second
// prefix. An added prefix takes four of the thirty characters, so a subject of 30 keeps its first
// 26 and loses "0123".
TEST_F(MailScreenTest, ReplySubjectsKeepOrAddTheirPrefixWithinThirtyCharacters) {
    struct Case {
        const char* subject;
        const char* reply;
    };
    const Case cases[] = {
        {"Hours", "re: Hours"},
        {"re: Hours", "re: Hours"},
        {"Re: Hours", "re: Re: Hours"},
        {"", "re: "},
        {"abcdefghijklmnopqrstuvwxyz0123", "re: abcdefghijklmnopqrstuvwxyz"},
        {"re: abcdefghijklmnopqrstuvwxyz", "re: abcdefghijklmnopqrstuvwxyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        EXPECT_EQ(ReplySubject(QString::fromLatin1(c.subject)), QString::fromLatin1(c.reply));
    }
}

// Replies three times to one message: without a quote, with a 30-character quote and with a box
// too narrow to be used as given.
TEST_F(MailScreenTest, ReplyGoesToTheSenderWithTheQuoteAboveTheCaret) {
    const QString link =
        Post({m_bob, m_ann, QStringLiteral("Hours"), true, false,
              QStringLiteral("Your hours for the week of the fourteenth are missing.\r\nThanks")});
    MailScreen& screen = ScreenOf(m_ann);
    screen.Click(screen.FindRow(link));
    // A copy of the row, so the header can be built from it without depending on the screen's own
    // list.
    const MailRow original = *screen.CurrentRow();
    struct Case {
        bool quote;
        int width;
        QStringList quoted;
    };
    const QString header = QStringLiteral("On ") + m_db->Formats().ShortDate(original.date) + QLatin1Char(' ') +
                           m_db->Formats().LongTime(original.date) + QStringLiteral(" BOB - Name of BOB wrote:");
    // The " >" mark is not counted in the width: "Your hours for the week of the" is exactly 30
    // characters. "Thanks" would fit behind "fourteenth are missing." at 30, so its separate line
    // shows that the message's own line breaks are kept. A width of 5 is raised to 20.
    const Case cases[] = {
        {false, 60, {}},
        {true, 30, {" >Your hours for the week of the", " >fourteenth are missing.", " >Thanks"}},
        // Narrower boxes keep the minimum width.
        {true, 5, {" >Your hours for the", " >week of the", " >fourteenth are", " >missing.", " >Thanks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Reply asks whether to quote while it builds the draft, so the answer has to be waiting
        // beforehand.
        m_interaction.QueueAnswer(c.quote);
        std::optional<MailDraft> reply = screen.Reply(c.width);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Recipient(), m_bob);
        EXPECT_EQ(reply->Subject(), QStringLiteral("re: Hours"));
        EXPECT_EQ(reply->Caret(), 0);
        EXPECT_EQ(m_interaction.Questions().back().text, QString::fromLatin1(kQuoteQuestion));
        EXPECT_TRUE(m_interaction.Questions().back().defaultYes);
        // The leading empty string becomes an empty first line above the dashes, which leaves room
        // for the answer. Declining the quote leaves the text wholly empty.
        const QString expected =
            c.quote ? (QStringList{QString(), QStringLiteral("-------"), header, QString()} + c.quoted)
                          .join(QStringLiteral("\r\n"))
                    : QString();
        EXPECT_EQ(reply->Text(), expected);
        // Typing goes in at the caret, which stands at 0, so the new words land before the line
        // break that precedes the dashes.
        reply->Type(QStringLiteral("Sent them."));
        EXPECT_TRUE(reply->Text().startsWith(QStringLiteral("Sent them.") + (c.quote ? "\r\n-------" : "")));
    }
}

// For a box of 560 with characters of 8, (560 - 75) / 8 is 60.6, cut down to 60. A box of 235
// gives exactly 20. Boxes narrower than the 75 pixels, and a character width of zero, give 20 as
// well.
TEST_F(MailScreenTest, QuoteWidthIsTheBoxLess75PixelsAndNeverUnderTwenty) {
    struct Case {
        int boxPixels;
        int characterPixels;
        int width;
    };
    const Case cases[] = {{560, 8, 60}, {75 + 8 * 20, 8, 20}, {70, 8, 20}, {40, 8, 20}, {600, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxPixels);
        EXPECT_EQ(QuoteWidth(c.boxPixels, c.characterPixels), c.width);
    }
}

// The 45 letters are cut into 20, 20 and 5. The rest of 5 does not end its line: "end" still fits
// behind it, making 9 characters.
TEST_F(MailScreenTest, RewrapCutsWordsLongerThanALine) {
    const QString word(45, QLatin1Char('x'));
    EXPECT_EQ(Rewrap(word + QStringLiteral(" end"), 20),
              (QStringList{QString(20, QLatin1Char('x')), QString(20, QLatin1Char('x')), QStringLiteral("xxxxx end")}));
}

// The sender clicks first, then the recipient repeatedly and from two screens. In the end there is
// one archive copy and one read mark.
TEST_F(MailScreenTest, OnlyTheRecipientsFirstClickReadsAndFilesOneCopy) {
    const QString link = Post({m_bob, m_ann});
    // Taken after posting, so the comparison at the end covers only what the clicks do.
    const std::int64_t logBefore = m_data->Log().RecordCount();
    const DateTime sentAt = m_data->Mail().First(Query().Equals(Mail::Link, link))->Date(Mail::AddDate);

    MailScreen& bob = ScreenOf(m_bob);
    bob.Click(bob.FindRow(link));
    EXPECT_EQ(bob.CurrentText(), QStringLiteral("Please check your hours."));
    EXPECT_TRUE(SentCopies().empty()) << "the sender's click reads nothing";

    // Both screens are opened before the first click, so the second keeps a row list from when the
    // message was unread.
    MailScreen& ann = ScreenOf(m_ann);
    MailScreen& annElsewhere = ScreenOf(m_ann);
    ann.Click(ann.FindRow(link));
    ann.Click(ann.FindRow(link));
    // Reloads the list between clicks, so the later click acts on a row that already shows as
    // received.
    ann.Refresh();
    ann.Click(ann.FindRow(link));
    // A second workstation's list still shows it unread: the stored message decides.
    annElsewhere.Click(annElsewhere.FindRow(link));

    const std::vector<Record> copies = SentCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FALSE(copies[0].Text(Sent::Link).isEmpty());
    // The copy carries the time the message was sent; the time of reading is on the stored
    // message, checked below.
    EXPECT_EQ(copies[0].Date(Sent::AddDate), sentAt);
    EXPECT_EQ(copies[0].Text(Sent::Msg), QStringLiteral("Please check your hours."));
    EXPECT_TRUE(copies[0].Bool(Sent::Read));
    const Record stored = *m_data->Mail().First(Query().Equals(Mail::Link, link));
    EXPECT_TRUE(stored.Bool(Mail::Read));
    EXPECT_EQ(stored.Date(Mail::ReadDate), m_db->CurrentTime());
    // Marking as read and filing the copy add no entry to the log.
    EXPECT_EQ(m_data->Log().RecordCount(), logBefore);
    EXPECT_TRUE(ann.Rows()[static_cast<std::size_t>(ann.FindRow(link))].received);
}

// One message is private and one open, both from Ann to Bob. The same rule is checked in the mail
// list and in the archive.
TEST_F(MailScreenTest, PrivateMessagesShowOnlyToTheirSenderAndRecipient) {
    const QString secret = Post({m_ann, m_bob, QStringLiteral("Secret"), true});
    const QString open = Post({m_ann, m_bob, QStringLiteral("Open"), false});
    // Bob is the recipient, so his clicks file both messages in the archive; without them the
    // archive checks below would have nothing to find. The row number comes from a second screen
    // of Bob's, which works because both list the same rows.
    ScreenOf(m_bob).Click(ScreenOf(m_bob).FindRow(secret));
    ScreenOf(m_bob).Click(ScreenOf(m_bob).FindRow(open));
    struct Case {
        QString viewer;
        bool seesSecret;
    };
    const Case cases[] = {{m_ann, true}, {m_bob, true}, {m_cay, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer.toStdString());
        MailScreen& screen = ScreenOf(c.viewer);
        // FindRow gives a negative number for a message the viewer's list does not hold.
        EXPECT_EQ(screen.FindRow(secret) >= 0, c.seesSecret);
        EXPECT_GE(screen.FindRow(open), 0);
        MailArchive archive(*m_data, m_interaction, c.viewer);
        std::set<QString> subjects;
        for (const MailRow& r : archive.Rows()) subjects.insert(r.subject);
        EXPECT_EQ(subjects.count(QStringLiteral("Secret")), c.seesSecret ? 1u : 0u);
        EXPECT_EQ(subjects.count(QStringLiteral("Open")), 1u);
    }
}

// The three messages are open ones, because the viewer is Cay, who neither sent nor received them.
TEST_F(MailScreenTest, ListTextsNameAnonymousAndGoneEmployees) {
    const QString gone = AddEmployee(QStringLiteral("GONE"), {}, QStringLiteral("WRITER"));
    const QString anonymous = Post({m_bob, m_ann, QStringLiteral("Guess"), false, true});
    const QString fromGone = Post({gone, m_ann, QStringLiteral("Bye"), false});
    const QString toGone = Post({m_ann, gone, QStringLiteral("Hello"), false});
    // The employee is removed only after the posts, as sending needs a sender on file. The
    // messages keep the id, which the list then shows with a note in place of the name.
    std::optional<Record> g = m_data->Per().First(Query().Equals(Per::Link, gone));
    m_data->Per().SetCurrent(*g);
    m_data->Per().DeleteLogged();
    MailScreen& screen = ScreenOf(m_cay);
    const MailRow& a = screen.Rows()[static_cast<std::size_t>(screen.FindRow(anonymous))];
    EXPECT_EQ(a.from, QStringLiteral("Anonymous"));
    // The recipient shows by name alone, whereas the sender's text below also has the id in front.
    EXPECT_EQ(a.to, QStringLiteral("Name of ANN"));
    EXPECT_EQ(screen.Rows()[static_cast<std::size_t>(screen.FindRow(fromGone))].from,
              gone + QStringLiteral(" - (user no longer on file)"));
    EXPECT_EQ(screen.Rows()[static_cast<std::size_t>(screen.FindRow(toGone))].to,
              gone + QStringLiteral(" - (user no longer on file)"));
    EXPECT_EQ(screen.Rows()[static_cast<std::size_t>(screen.FindRow(toGone))].from, QStringLiteral("ANN - Name of ANN"));
}

// The delete right covers one's own messages; Mail Delete All covers every one, without the delete right.
TEST_F(MailScreenTest, DeleteFollowsTheDeleteRightAndMailDeleteAll) {
    struct Case {
        const char* label;
        bool del;
        bool deleteAll;
        bool own;
        bool answer;
        bool deleted;
    };
    // The last case holds both rights and an own message, so only the user's No can keep it. In
    // "delete all without delete right" the message is between others, which shows that the
    // broader right needs neither the other right nor a part in the message.
    const Case cases[] = {
        {"delete right, own", true, false, true, true, true},
        {"delete right, between others", true, false, false, true, false},
        {"no right, own", false, false, true, true, false},
        {"delete all without delete right", false, true, false, true, true},
        {"both", true, true, false, true, true},
        {"answered No", true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetProfileRights(QStringLiteral("WRITER"),
                         {{QStringLiteral("FDMail"), c.del}, {QStringLiteral("MailDeleteAll"), c.deleteAll}});
        // Bob sends every message, and "own" means that Cay, whose screen is used, receives it.
        // Messages kept by earlier cases stay in the table, so the checks go by link and not by
        // count.
        const QString link = Post({m_bob, c.own ? m_cay : m_ann, QStringLiteral("x"), false});
        MailScreen& screen = ScreenOf(m_cay);
        screen.Click(screen.FindRow(link));
        // Cleared so that the first question recorded is the one this case asks.
        m_interaction.Clear();
        m_interaction.QueueAnswer(c.answer);
        EXPECT_EQ(screen.Delete(), c.deleted);
        // Checked in every case, also those without the right: the question is put before a
        // refusal shows.
        EXPECT_EQ(m_interaction.Questions().front().text, QString::fromLatin1(kDeleteQuestion));
        EXPECT_EQ(m_data->Mail().First(Query().Equals(Mail::Link, link)).has_value(), !c.deleted);
        EXPECT_EQ(screen.FindRow(link) < 0, c.deleted);
    }
}

// Ann edits her sent message before Bob reads it, and Bob then deletes it. The archive copy is
// filed by Bob's click and so has the edited subject.
TEST_F(MailScreenTest, DeletedMailStaysInTheArchiveAndEditKeepsTheSender) {
    SetProfileRights(QStringLiteral("WRITER"), {{QStringLiteral("FDMail"), true}});
    const QString link = Post({m_ann, m_bob, QStringLiteral("Draft"), false});
    MailScreen& ann = ScreenOf(m_ann);
    ann.Click(ann.FindRow(link));
    std::optional<MailDraft> edit = ann.Edit();
    ASSERT_TRUE(edit);
    EXPECT_FALSE(edit->IsNew());
    edit->SetSubject(QStringLiteral("Final"));
    // Sending an edited message returns its existing link and rewrites the record, so the table
    // still holds one message.
    EXPECT_EQ(edit->Send(), std::vector<QString>{link});
    EXPECT_EQ(m_data->Mail().RecordCount(), 1);

    // Opened after the edit, so that this list is loaded from the changed message.
    MailScreen& bob = ScreenOf(m_bob);
    bob.Click(bob.FindRow(link));
    m_interaction.QueueAnswer(true);
    EXPECT_TRUE(bob.Delete());
    ASSERT_EQ(SentCopies().size(), 1u);
    EXPECT_EQ(SentCopies()[0].Text(Sent::Subject), QStringLiteral("Final"));
    EXPECT_EQ(m_data->Mail().RecordCount(), 0);
}

}  // namespace
}  // namespace horvik::test
