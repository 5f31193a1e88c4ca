/*
 * Tests the archive of read messages, with its filters, text search, navigation and deletion, and
 * the notice that asks about new mail. SetUp posts three messages and has each recipient read his
 * or her own, which gives the archive its three rows in a known order. The archive tests work on
 * those rows, while the notice test posts unread mail of its own. Questions and messages go
 * through m_interaction, where a test queues the answer before the call that asks and then reads
 * what was shown.
 */
#include "mail/MailArchive.h"
#include "mail/NewMail.h"

#include "mail/MailFixture.h"

namespace horvik::test {
namespace {

class MailArchiveTest : public MailFixture {
protected:
    // Messages Bob and Cay read, so that the archive holds them.
    void SetUp() override {
        MailFixture::SetUp();
        Read(m_bob, Post({m_ann, m_bob, QStringLiteral("Hours of May"), false, false,
                          QStringLiteral("The timesheet is late.")}));
        Read(m_cay, Post({m_ann, m_cay, QStringLiteral("Lunch"), false, false, QStringLiteral("Pizza or TIMESHEET?")}));
        Read(m_ann, Post({m_bob, m_ann, QStringLiteral("re: hours of may"), false, false, QStringLiteral("Done.")}));
    }
    // Opens the message by clicking its row on the owner's screen, so the owner has to be the one
    // the message was sent to.
    void Read(const QString& owner, const QString& link) {
        MailScreen& s = ScreenOf(owner);
        s.Click(s.FindRow(link));
    }
    static QStringList Subjects(const MailArchive& a) {
        QStringList s;
        for (const MailRow& r : a.Rows()) s << r.subject;
        return s;
    }
};

// Filters narrow the list together. In the last case messages with "hours" exist, but none of them
// went to Cay, so the list is empty.
TEST_F(MailArchiveTest, FiltersCombine) {
    struct Case {
        const char* label;
        bool byRecipient;
        bool bySender;
        const char* subject;
        QStringList expected;
    };
    const Case cases[] = {
        {"none", false, false, "", {"Hours of May", "Lunch", "re: hours of may"}},
        {"subject ignores case", false, false, "HOURS", {"Hours of May", "re: hours of may"}},
        {"sender Ann", false, true, "", {"Hours of May", "Lunch"}},
        {"sender Ann and subject", false, true, "hours", {"Hours of May"}},
        {"recipient Cay and sender Ann", true, true, "", {"Lunch"}},
        {"recipient Cay, no such subject", true, true, "hours", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new archive for each case, so that no filter or selection carries over.
        MailArchive archive(*m_data, m_interaction, m_ann);
        archive.SetRecipientFilter(c.byRecipient ? m_cay : QString());
        archive.SetSenderFilter(c.bySender ? m_ann : QString());
        archive.SetSubjectFilter(QString::fromLatin1(c.subject));
        EXPECT_EQ(Subjects(archive), c.expected);
    }
}

TEST_F(MailArchiveTest, FindFirstAndNextWalkTheTextsIgnoringCase) {
    MailArchive archive(*m_data, m_interaction, m_ann);
    ASSERT_EQ(archive.Rows().size(), 3u);
    std::optional<MailArchive::Match> m = archive.FindFirst(QStringLiteral("timesheet"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->row, 0);
    // "The " takes positions 0 to 3, so the match starts at 4; in "Pizza or TIMESHEET?" it starts
    // at 9. Positions count from 0.
    EXPECT_EQ(m->position, 4);
    EXPECT_EQ(m->length, 9);
    // Goes on from the match before it; the third text has no such word, so the next call fails.
    m = archive.FindNext(QStringLiteral("timesheet"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->row, 1);
    EXPECT_EQ(m->position, 9);
    EXPECT_EQ(archive.Current(), 1);
    EXPECT_TRUE(m_interaction.Messages().empty());

    EXPECT_FALSE(archive.FindNext(QStringLiteral("timesheet")));
    EXPECT_EQ(archive.Current(), 1) << "the last match stays selected";
    EXPECT_FALSE(archive.FindFirst(QStringLiteral("holiday")));
    // The two searches that fail leave one message each, worded differently for FindNext and
    // FindFirst; those that succeed leave none.
    ASSERT_EQ(m_interaction.Messages().size(), 2u);
    EXPECT_EQ(m_interaction.Messages()[0].text, QStringLiteral("No more matches"));
    EXPECT_EQ(m_interaction.Messages()[1].text, QStringLiteral("holiday not found."));
}

// First, prior, next and last move the selection, and stop at the ends.
TEST_F(MailArchiveTest, NavigationMovesTheSelectionAndStopsAtTheEnds) {
    MailArchive archive(*m_data, m_interaction, m_ann);
    ASSERT_EQ(archive.Rows().size(), 3u);
    // Each step starts where the one before it ended, so the order of the table matters. The
    // result tells whether the selection moved: at row 2 Next returns false and stays there.
    struct Step {
        const char* move;
        bool (MailArchive::*run)();
        bool moved;
        int current;
    } steps[] = {
        {"last", &MailArchive::Last, true, 2},   {"next at the end", &MailArchive::Next, false, 2},
        {"prior", &MailArchive::Prior, true, 1}, {"first", &MailArchive::First, true, 0},
        {"prior at the start", &MailArchive::Prior, false, 0}, {"next", &MailArchive::Next, true, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ((archive.*s.run)(), s.moved) << s.move;
        EXPECT_EQ(archive.Current(), s.current) << s.move;
    }
    EXPECT_EQ(archive.CurrentText(), archive.Rows()[1].text);
    // With no row to show, nothing moves.
    archive.SetSubjectFilter(QStringLiteral("no such subject"));
    // The filter has emptied the list, so there is no row that First or Last could select.
    EXPECT_FALSE(archive.First());
    EXPECT_FALSE(archive.Last());
}

// The cases share one database, and the one that deletes comes last. The row count is still read
// anew for each case, so the check does not rest on that order.
TEST_F(MailArchiveTest, DeleteAsksFirstAndNeedsTheDeleteRight) {
    struct Case {
        const char* label;
        bool right;
        bool answer;
        bool deleted;
    };
    const Case cases[] = {{"no right", false, true, false}, {"answered No", true, false, false}, {"deleted", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MailArchive archive(*m_data, m_interaction, m_ann);
        const std::size_t before = archive.Rows().size();
        archive.Select(0);
        // Without the right nothing is asked.
        if (c.right) m_interaction.QueueAnswer(c.answer);
        EXPECT_EQ(archive.Delete(c.right), c.deleted);
        EXPECT_EQ(archive.Rows().size(), c.deleted ? before - 1 : before);
        // With no filter set, the list and the stored table must agree, which shows that the
        // record itself is gone and not just its row.
        EXPECT_EQ(static_cast<std::size_t>(m_data->Sent().RecordCount()), archive.Rows().size());
    }
}

TEST_F(MailArchiveTest, NewMailNoticeAsksUntilDeclinedAndAgainAfterALogIn) {
    std::vector<QString> opened;
    // The callback only notes who was to be shown mail and opens nothing, so Bob's two messages
    // stay unread and the count in the question holds for all steps. It keeps a reference to
    // opened, which must therefore outlive the notice.
    NewMailNotice notice(*m_data, m_interaction, [&opened](const QString& e) { opened.push_back(e); });
    (void)Post({m_ann, m_bob});
    (void)Post({m_cay, m_bob});
    EXPECT_EQ(CountNewMail(*m_data, m_bob), 2);
    struct Step {
        const char* label;
        bool showMail;
        QString user;
        bool logIn;
        std::optional<bool> answer;  // asked, with this answer
    };
    // One notice goes through all steps and remembers between them. Yes leaves it asking, No
    // silences it, and only LoggedIn makes it ask Bob again. Ann is the user without new mail,
    // since she read hers in SetUp.
    const Step steps[] = {
        {"ShowMail off", false, m_bob, false, std::nullopt},
        {"nobody logged in", true, QString(), false, std::nullopt},
        {"no new mail", true, m_ann, false, std::nullopt},
        {"Yes opens", true, m_bob, false, true},
        {"No declines", true, m_bob, false, false},
        {"declined", true, m_bob, false, std::nullopt},
        {"a log-in asks again", true, m_bob, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        if (s.logIn) notice.LoggedIn();
        // Clears the earlier questions so that each step can expect exactly one or none; the
        // answer is queued after this.
        m_interaction.Clear();
        if (s.answer) m_interaction.QueueAnswer(*s.answer);
        const std::size_t openedBefore = opened.size();
        // Tick returns true when it asked, whatever the answer was.
        EXPECT_EQ(notice.Tick(s.showMail, s.user), s.answer.has_value());
        if (s.answer) {
            ASSERT_EQ(m_interaction.Questions().size(), 1u);
            EXPECT_EQ(m_interaction.Questions()[0].text, QStringLiteral("You have 2 new Email messages.  Read now ?"));
            EXPECT_EQ(opened.size() - openedBefore, *s.answer ? 1u : 0u);
        } else {
            EXPECT_TRUE(m_interaction.Questions().empty());
        }
    }
}

}  // namespace
}  // namespace horvik::test
