/*
 * Checks what a database contains after its first start: the built-in location, ID counters,
 * security profiles and administrator, and when the setup wizard appears. Each fixture test opens
 * a fresh SQLite folder, queues wizard answers if it wants any, runs MakeBuiltInRecords or
 * ChooseCurrentLocation, and then reads both the returned result and the stored tables. Answers
 * must be queued before the call that shows the wizard.
 */
#include "maintenance/DemoStoreFixture.h"
#include "maintenance/NewDatabase.h"
#include "maintenance/SetupWizard.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

// The match ignores case and may fall inside a longer folder name, as in "mysamples", while
// "Simple" shows that a similar word is not enough.
TEST(SampleDatabaseTest, TheSampleFolderIsAnyPathWithSample) {
    const std::pair<const char*, bool> cases[] = {
        {"/home/x/Horvik/Sample/", true}, {"/home/x/Horvik/SAMPLE/", true}, {"/srv/mysamples/db/", true},
        {"/home/x/Horvik/Data/", false},  {"/home/x/Simple/", false},       {"", false},
    };
    for (const auto& [folder, sample] : cases) EXPECT_EQ(IsSampleFolder(QString::fromLatin1(folder)), sample) << folder;
}

class NewDatabaseTest : public DemoStoreFixture {
protected:
    // The callback logs the call in m_calls before applying the location, so a test can tell how
    // often it ran. It captures this and must not outlive the fixture.
    std::function<void()> Apply() {
        return [this] {
            m_calls << QStringLiteral("apply");
            m_location->Apply();
        };
    }

    // Queues one answer per character: 'Y' presses Yes and any other character presses No, so
    // "YNNNN" is one Yes and four Noes. The keys are captured by value because the handler runs
    // after this function has returned. The reference cast throws if the dialog shown is not a
    // SetupWizard.
    void AnswerWizard(const std::string& keys) {
        m_interaction.QueueDialog([keys](DialogModel& dialog) {
            auto& wizard = dynamic_cast<SetupWizard&>(dialog);
            for (char k : keys) k == 'Y' ? wizard.Yes() : wizard.No();
            return wizard.IsComplete();
        });
    }

    QStringList m_calls;
};

TEST_F(NewDatabaseTest, ANewDatabaseGetsItsBuiltInRecordsAndNothingElse) {
    Open();
    AnswerWizard("YNNNN");
    const BuiltInRecords made =
        MakeBuiltInRecords(*m_data, *m_location, IsSampleDatabase(m_db->Db()), m_interaction, {}, Apply());
    EXPECT_TRUE(made.location.wizardOffered);
    EXPECT_TRUE(made.location.wizardCompleted);
    // Comparing the whole list proves that the location was applied exactly once.
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("apply")});

    const std::vector<Record> locs = m_data->Loc().Select(Query());
    ASSERT_EQ(locs.size(), 1u);
    EXPECT_EQ(locs.front().Int(Loc::ID), 0);
    EXPECT_TRUE(locs.front().Bool(Loc::Current));
    EXPECT_EQ(locs.front().Text(Loc::Name), QStringLiteral("New Location"));
    // The wizard's answers are in the record.
    EXPECT_TRUE(locs.front().Bool(Loc::WizardDone));
    // One field is expected true and the other false, so a record with both left at the same value
    // would fail.
    EXPECT_TRUE(locs.front().Bool(Loc::BoClkInJob));
    EXPECT_FALSE(locs.front().Bool(Loc::BoClkInNotes));

    const std::optional<Record> ids = m_data->Id().First(Query());
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(ids->ByName(QStringLiteral("NextIDTimes")).ToInteger(), 0);
    // The administrator took the first employee link after the counters were built.
    EXPECT_EQ(ids->ByName(QStringLiteral("NextIDPer")).ToInteger(), 2);
    EXPECT_EQ(Count(m_data->Id()), 1);
    // Sorting by link makes the order of the four profiles predictable for the comparison by
    // position below.
    const std::vector<Record> profiles = m_data->Sp().Select(Query().OrderBy(SP::Link));
    ASSERT_EQ(profiles.size(), 4u);
    const QStringList profileIds = {"ADMIN", "MANAGER", "DEFAULT", "LOGGEDOUT"};
    for (std::size_t i = 0; i < profiles.size(); ++i)
        EXPECT_EQ(profiles[i].Text(SP::ID), profileIds.at(static_cast<qsizetype>(i)));
    const std::vector<Record> employees = m_data->Per().Select(Query());
    ASSERT_EQ(employees.size(), 1u);
    const Record& admin = employees.front();
    EXPECT_EQ(admin.Text(Per::ID), QStringLiteral("ADMIN"));
    EXPECT_EQ(admin.Text(Per::Name), QStringLiteral("Administrator"));
    // The stored employee must agree with the returned result, both in the profile it refers to
    // and in its own link.
    EXPECT_EQ(admin.Text(Per::Sec), made.profiles.admin);
    EXPECT_EQ(admin.Text(Per::Link), made.administrator.link);
    EXPECT_TRUE(made.administrator.initialPassword);
    // These tables must stay empty, which covers the "nothing else" part of the test's name.
    for (Tdb* table : {&m_data->Times(), &m_data->In(), &m_data->User(), &m_data->Mail(), &m_data->Sent(),
                       &m_data->Est(), &m_data->Acct(), &m_data->Dept()}) {
        EXPECT_EQ(Count(*table), 0) << table->TableName().toStdString();
    }
}

// No answer is queued for the first two runs, so the wizard is shown but WizardDone stays false.
// Five Noes then complete it: completion depends on reaching the end, not on answering Yes.
TEST_F(NewDatabaseTest, ACancelledWizardIsOfferedAgainAtTheNextStart) {
    Open();
    EXPECT_TRUE(MakeBuiltInRecords(*m_data, *m_location, false, m_interaction, {}, Apply()).location.wizardOffered);
    EXPECT_FALSE(m_location->Configuration().Bool(Loc::WizardDone));
    // The records that exist are not made twice; the wizard is offered until it is completed.
    EXPECT_TRUE(MakeBuiltInRecords(*m_data, *m_location, false, m_interaction, {}, Apply()).location.wizardOffered);
    EXPECT_EQ(Count(m_data->Sp()), 4);
    EXPECT_EQ(Count(m_data->Per()), 1);
    AnswerWizard("NNNNN");
    const CurrentLocationChoice again = ChooseCurrentLocation(*m_data, *m_location, false, m_interaction, Apply());
    EXPECT_TRUE(again.wizardOffered);
    EXPECT_TRUE(again.wizardCompleted);
    EXPECT_FALSE(ChooseCurrentLocation(*m_data, *m_location, false, m_interaction, Apply()).wizardOffered);
    EXPECT_EQ(Count(m_data->Loc()), 1);
    // Two unanswered wizards and one completed make three; the last ChooseCurrentLocation call
    // added none.
    EXPECT_EQ(m_interaction.DialogsShown().size(), 3u);
}

TEST_F(NewDatabaseTest, TheSampleDatabaseNeverShowsTheWizard) {
    Open(QStringLiteral("Sample"));
    ASSERT_TRUE(IsSampleDatabase(m_db->Db()));
    const BuiltInRecords made = MakeBuiltInRecords(*m_data, *m_location, true, m_interaction, {}, Apply());
    EXPECT_FALSE(made.location.wizardOffered);
    EXPECT_TRUE(m_interaction.DialogsShown().empty());
    // The wizard is skipped rather than marked as completed.
    EXPECT_FALSE(m_location->Configuration().Bool(Loc::WizardDone));
}

TEST_F(NewDatabaseTest, TheCountersFollowTheTablesOfAnOlderDatabase) {
    Open();
    m_location->Choose();
    // Both employees are inserted before ChooseCurrentLocation runs, so the counter has to account
    // for rows that already exist. Two rows lead to 3 as the next number, just as the lone
    // administrator leads to 2 in a new database.
    for (const char* id : {"ANNA", "BEN"}) {
        Record r = m_data->Per().NewImage();
        r.Set(Per::ID, id);
        m_data->Per().InsertImage(r);
    }
    (void)ChooseCurrentLocation(*m_data, *m_location, false, m_interaction, Apply());
    EXPECT_EQ(m_data->Id().First(Query())->ByName(QStringLiteral("NextIDPer")).ToInteger(), 3);
}

}  // namespace
}  // namespace horvik::test
