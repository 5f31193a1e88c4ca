/*
 * Checks the setup wizard at two levels. The first tests drive the page model alone through Yes,
 * No and Back, and compare its texts, position and kept answers. The later ones run RunSetupWizard
 * on an opened demo store, with the person's answers queued as a callback before the run, and then
 * compare the stored location record, the location's configuration in memory and the change log.
 * The last test covers the rule that decides whether the wizard is offered.
 */
#include "maintenance/DemoStoreFixture.h"
#include "maintenance/SetupWizard.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace horvik::test {
namespace {

TEST(SetupWizardPagesTest, FivePagesInOrderWithTheirTexts) {
    EXPECT_EQ(SetupWizard::Title(), QStringLiteral("Setup Wizard"));
    EXPECT_EQ(SetupWizard().DialogName(), QStringLiteral("Setup Wizard"));
    EXPECT_EQ(SetupWizard::YesCaption(), QStringLiteral("&Yes"));
    EXPECT_EQ(SetupWizard::NoCaption(), QStringLiteral("&No"));
    EXPECT_EQ(SetupWizard::BackCaption(), QStringLiteral("Back"));
    EXPECT_EQ(SetupWizard::CancelCaption(), QStringLiteral("Cancel"));
    const QString pages[][2] = {
        {QStringLiteral("Clock in options - Jobs"),
         QStringLiteral(
             "Do you use jobs in your business ?\r\rJobs can be projects, customers or any other way you want "
             "to catagorize your employee time.If you answer yes then Horvik will prompt for a job ID "
             "everytime an employee clocks in.\r\rYou can change this setting later in Current Location "
             "Config, Clock In Options.")},
        {QStringLiteral("Clock in options - Phases"),
         QStringLiteral(
             "Do you use phases in your business ?\r\rPhases can be stages or parts of jobs, customers or any "
             "other way you want to catagorize your employee time.\r\rIf you answer yes then Horvik will "
             "prompt for a Phase ID everytime an employee clocks in.\r\rYou can change this setting later in "
             "Current Location Config, Clock In Options.")},
        {QStringLiteral("Clock in/out options - Passwords"),
         QStringLiteral("Do you want to ask for a password when employees clock in ?\r\rIf you answer yes then Horvik "
                        "will prompt for an employee password when clocking in or out.\r\rYou can change this setting "
                        "later in Current Location Config, Clock In Options.")},
        {QStringLiteral("Clock in/out options - Notes"),
         QStringLiteral("Do you want to allow notes entry when employees clock in ?\r\rIf you answer yes then Horvik "
                        "will allow employees to enter notes when clocking in or out.\r\rYou can change this setting "
                        "later in Current Location Config, Clock In Options.")},
        {QStringLiteral("Clock out options - Production"),
         QStringLiteral(
             "Do you want to ask for a production amount when employees clock out ?\r\rIf you answer yes then "
             "Horvik will allow a numeric number entry when clocking out.This number can represent parts "
             "completed, calls, tips or any other number.  This will be totalled on reports.\r\rYou can "
             "change this setting later in Current Location Config, Clock Out Options.")},
    };
    SetupWizard wizard;
    // No is enough to move on. Completion is tested before each answer, so the wizard must still
    // be incomplete while it stands on the last page and complete only once that page is answered.
    for (int i = 0; i < SetupWizard::kPageCount; ++i) {
        EXPECT_EQ(wizard.PageIndex(), i);
        EXPECT_EQ(wizard.CurrentPage().heading, pages[i][0]);
        EXPECT_EQ(wizard.CurrentPage().text, pages[i][1]);
        EXPECT_FALSE(wizard.IsComplete());
        wizard.No();
    }
    EXPECT_TRUE(wizard.IsComplete());
}

TEST(SetupWizardPagesTest, BackIsDisabledOnTheFirstPageAndReturnsOtherwise) {
    SetupWizard wizard;
    EXPECT_FALSE(wizard.CanGoBack());
    // Back on the first page must do nothing, so the index stays at 0 instead of falling below it.
    wizard.Back();
    EXPECT_EQ(wizard.PageIndex(), 0);
    wizard.Yes();
    wizard.Yes();
    EXPECT_TRUE(wizard.CanGoBack());
    wizard.Back();
    EXPECT_EQ(wizard.PageIndex(), 1);
    // Back keeps the answer until the page is answered again.
    EXPECT_TRUE(wizard.Answer(1));
    // The new answer replaces only the one for page 1 and moves on to page 2. The Yes given on
    // page 0 stays.
    wizard.No();
    EXPECT_FALSE(wizard.Answer(1));
    EXPECT_TRUE(wizard.Answer(0));
    EXPECT_EQ(wizard.PageIndex(), 2);
}

// The configuration fields each page sets.
const std::vector<std::vector<int>>& FieldsOfPages() {
    // The outer index is the page index, so the order must follow the wizard's pages. One answer
    // can drive several fields: the password page sets three and the notes page two.
    static const std::vector<std::vector<int>> fields = {
        {Loc::BoClkInJob},
        {Loc::BoClkInPhase},
        {Loc::BoClkInPwd, Loc::SwitchPwd, Loc::PausePwd},
        {Loc::BoClkInNotes, Loc::BoClkoutNotes},
        {Loc::BoClkOutProd},
    };
    return fields;
}

// Runs the wizard on the demo store's chosen location. A test queues the answers with AnswerWith,
// calls RunSetupWizard, and then reads the results through Stored and Changes.
class SetupWizardTest : public DemoStoreFixture {
protected:
    void SetUp() override {
        // The location must be chosen before a test reads its configuration. The interaction is
        // cleared last, so that the dialogs a test counts are its own.
        Open();
        m_location->Choose();
        m_interaction.Clear();
    }

    // The person answers the wizard's pages in turn: 'Y', 'N', 'B' (Back) or 'C' (Cancel).
    void AnswerWith(const std::string& keys) {
        // The keys are captured by value because the callback runs later, when AnswerWith has
        // already returned. The cast to a reference throws std::bad_cast if a dialog other than
        // the wizard is shown, which fails the test.
        m_interaction.QueueDialog([keys](DialogModel& dialog) {
            auto& wizard = dynamic_cast<SetupWizard&>(dialog);
            for (char k : keys) {
                if (k == 'C') return false;
                if (k == 'Y') wizard.Yes();
                if (k == 'N') wizard.No();
                if (k == 'B') wizard.Back();
            }
            // Keys that run out before the last page is answered give false, the same result as
            // Cancel.
            return wizard.IsComplete();
        });
    }

    // Code 2 marks the entries for changed records, so other kinds of log entry do not disturb the
    // counts.
    std::vector<Record> Changes() {
        return m_data->Log().Select(Query().Equals(LogTable::Code, 2).OrderBy(LogTable::Link));
    }
    // Reads the record from the table and not from the location object, so a test can tell what
    // was stored from what is held in memory. It needs the record with ID 0 to exist, as value()
    // throws otherwise.
    Record Stored() { return m_data->Loc().First(Query().Equals(Loc::ID, 0)).value(); }
};

TEST_F(SetupWizardTest, EachPageSetsItsOwnSettings) {
    for (int page = 0; page < SetupWizard::kPageCount; ++page) {
        SCOPED_TRACE(page);
        // One page gets Yes and the others No: page 2 gives "NNYNN". The runs share one record, so
        // each run must also switch off the fields that the run before it switched on.
        std::string keys(SetupWizard::kPageCount, 'N');
        keys[static_cast<std::size_t>(page)] = 'Y';
        AnswerWith(keys);
        ASSERT_TRUE(RunSetupWizard(*m_location, m_data->Loc(), m_interaction));
        const Record stored = Stored();
        for (int other = 0; other < SetupWizard::kPageCount; ++other) {
            for (int field : FieldsOfPages()[static_cast<std::size_t>(other)]) {
                EXPECT_EQ(stored.Bool(field), other == page) << stored.Def().Field(field).name.toStdString();
                EXPECT_EQ(m_location->Configuration().Bool(field), other == page);
            }
        }
        EXPECT_TRUE(stored.Bool(Loc::WizardDone));
    }
}

TEST_F(SetupWizardTest, NoEverywhereCompletesAndIsALoggedChange) {
    AnswerWith("NNNNN");
    EXPECT_TRUE(RunSetupWizard(*m_location, m_data->Loc(), m_interaction));
    const Record stored = Stored();
    EXPECT_TRUE(stored.Bool(Loc::WizardDone));
    // The new-location defaults had the notes on: the answers replace them.
    EXPECT_FALSE(stored.Bool(Loc::BoClkInNotes));
    EXPECT_FALSE(stored.Bool(Loc::BoClkoutNotes));
    EXPECT_EQ(m_interaction.DialogsShown(), std::vector<QString>{QStringLiteral("Setup Wizard")});
    const std::vector<Record> changes = Changes();
    // All the answers are written as one change, so a completed run leaves a single log entry and
    // not one for each field.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.front().Text(LogTable::FileID), QStringLiteral("LOC"));
    EXPECT_TRUE(changes.front().Text(LogTable::Data).contains(QStringLiteral("WizardDone")));
}

TEST_F(SetupWizardTest, BackThenYesReplacesThatPagesAnswer) {
    // YYN answers pages 0 to 2, BB returns to page 1, and N replaces its Yes. The next three Y
    // answer pages 2, 3 and 4, which turns the earlier No on page 2 into Yes. The tenth key comes
    // after the wizard is complete, and the run must still succeed.
    AnswerWith("YYNBBNYYYY");
    ASSERT_TRUE(RunSetupWizard(*m_location, m_data->Loc(), m_interaction));
    const Record stored = Stored();
    EXPECT_TRUE(stored.Bool(Loc::BoClkInJob));
    EXPECT_FALSE(stored.Bool(Loc::BoClkInPhase));
    EXPECT_TRUE(stored.Bool(Loc::BoClkInPwd));
    EXPECT_TRUE(stored.Bool(Loc::SwitchPwd));
    EXPECT_TRUE(stored.Bool(Loc::PausePwd));
    EXPECT_TRUE(stored.Bool(Loc::BoClkInNotes));
    EXPECT_TRUE(stored.Bool(Loc::BoClkOutProd));
}

TEST_F(SetupWizardTest, CancelStoresNothing) {
    const Record before = Stored();
    // "YYC" cancels with two pages already answered, so answers held by the wizard must not reach
    // the record. "C" cancels on the first page.
    for (const std::string keys : {"YYC", "C"}) {
        AnswerWith(keys);
        EXPECT_FALSE(RunSetupWizard(*m_location, m_data->Loc(), m_interaction));
    }
    // A window system that cannot show the dialog cancels it.
    EXPECT_FALSE(RunSetupWizard(*m_location, m_data->Loc(), m_interaction));
    // Nothing may change in any of the three places: the stored record, the configuration in
    // memory and the log.
    EXPECT_TRUE(Stored() == before);
    EXPECT_FALSE(m_location->Configuration().Bool(Loc::WizardDone));
    EXPECT_FALSE(m_location->Configuration().Bool(Loc::BoClkInJob));
    EXPECT_TRUE(Changes().empty());
}

TEST_F(SetupWizardTest, OfferedOnlyOutsideTheSampleDatabaseUntilCompleted) {
    Record config = m_location->Configuration();
    // The second argument says whether the sample database is open. It rules the offer out even
    // while WizardDone is still unset.
    EXPECT_TRUE(ShouldOfferSetupWizard(config, false));
    EXPECT_FALSE(ShouldOfferSetupWizard(config, true));
    config.Set(Loc::WizardDone, true);
    EXPECT_FALSE(ShouldOfferSetupWizard(config, false));
}

}  // namespace
}  // namespace horvik::test
