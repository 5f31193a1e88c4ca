/*
 * Asks five Yes/No questions and stores the answers as clock-in and clock-out settings. m_page
 * holds the position: Take records an answer at that index and moves on, Back steps down, and the
 * value kPageCount means complete. RunSetupWizard shows the model as a dialog, and only a
 * completed run gets to ApplyTo, which copies the answers into the configuration record before
 * that record is written back through the table.
 */
#include "maintenance/SetupWizard.h"

#include "store/CurrentLocation.h"
#include "store/Tdb.h"
#include "store/schema/LocTable.h"

namespace horvik {

namespace {

// Each value is both the position of a page in Pages() and the index of its answer, so the two
// orders have to change together; otherwise ApplyTo would store an answer under the wrong setting.
enum PageNumber { kJobs, kPhases, kPasswords, kNotes, kProduction };

}  // namespace

QString SetupWizard::Title() { return QStringLiteral("Setup Wizard"); }
QString SetupWizard::YesCaption() { return QStringLiteral("&Yes"); }
QString SetupWizard::NoCaption() { return QStringLiteral("&No"); }
QString SetupWizard::BackCaption() { return QStringLiteral("Back"); }
QString SetupWizard::CancelCaption() { return QStringLiteral("Cancel"); }

const std::array<SetupWizard::Page, SetupWizard::kPageCount>& SetupWizard::Pages() {
    static const std::array<Page, kPageCount> pages = {{
        {QStringLiteral("Clock in options - Jobs"),
         QStringLiteral("Do you use jobs in your business ?\r\rJobs can be projects, customers or any other way you "
                        "want to catagorize your employee time.If you answer yes then Horvik will prompt for a job ID "
                        "everytime an employee clocks in.\r\rYou can change this setting later in Current Location "
                        "Config, Clock In Options.")},
        {QStringLiteral("Clock in options - Phases"),
         QStringLiteral("Do you use phases in your business ?\r\rPhases can be stages or parts of jobs, customers or "
                        "any other way you want to catagorize your employee time.\r\rIf you answer yes then Horvik "
                        "will prompt for a Phase ID everytime an employee clocks in.\r\rYou can change this setting "
                        "later in Current Location Config, Clock In Options.")},
        {QStringLiteral("Clock in/out options - Passwords"),
         QStringLiteral("Do you want to ask for a password when employees clock in ?\r\rIf you answer yes then Horvik "
                        "will prompt for an employee password when clocking in or out.\r\rYou can change this "
                        "setting later in Current Location Config, Clock In Options.")},
        {QStringLiteral("Clock in/out options - Notes"),
         QStringLiteral("Do you want to allow notes entry when employees clock in ?\r\rIf you answer yes then Horvik "
                        "will allow employees to enter notes when clocking in or out.\r\rYou can change this setting "
                        "later in Current Location Config, Clock In Options.")},
        {QStringLiteral("Clock out options - Production"),
         QStringLiteral("Do you want to ask for a production amount when employees clock out ?\r\rIf you answer yes "
                        "then Horvik will allow a numeric number entry when clocking out.This number can represent "
                        "parts completed, calls, tips or any other number.  This will be totalled on reports.\r\rYou "
                        "can change this setting later in Current Location Config, Clock Out Options.")},
    }};
    return pages;
}

const SetupWizard::Page& SetupWizard::CurrentPage() const {
    // A complete wizard has m_page 5, one past the last page, so index 4 is used and a caller that
    // still asks for a page gets the last one.
    return Pages().at(static_cast<std::size_t>(IsComplete() ? kPageCount - 1 : m_page));
}

void SetupWizard::Take(bool yes) {
    // Without this, an answer given after the last page would index m_answers at 5, and at() would
    // throw.
    if (IsComplete()) return;
    m_answers.at(static_cast<std::size_t>(m_page)) = yes;
    ++m_page;
}

void SetupWizard::Back() {
    // The answer given earlier stays in m_answers until Take overwrites it. From page 2 this goes
    // to page 1; a complete wizard cannot be reopened this way.
    if (CanGoBack()) --m_page;
}

void SetupWizard::ApplyTo(Record& config) const {
    config.Set(Loc::BoClkInJob, Answer(kJobs));
    config.Set(Loc::BoClkInPhase, Answer(kPhases));
    config.Set(Loc::BoClkInPwd, Answer(kPasswords));
    config.Set(Loc::SwitchPwd, Answer(kPasswords));
    config.Set(Loc::PausePwd, Answer(kPasswords));
    config.Set(Loc::BoClkInNotes, Answer(kNotes));
    config.Set(Loc::BoClkoutNotes, Answer(kNotes));
    config.Set(Loc::BoClkOutProd, Answer(kProduction));
    // Set whatever the answers were, so five times No also counts as done and
    // ShouldOfferSetupWizard returns false for this record afterwards.
    config.Set(Loc::WizardDone, true);
}

bool ShouldOfferSetupWizard(const Record& config, bool sampleDatabase) {
    return !sampleDatabase && !config.Bool(Loc::WizardDone);
}

bool RunSetupWizard(CurrentLocation& location, Tdb& loc, Interaction& interaction) {
    SetupWizard wizard;
    // Both tests are needed: a dialog that ends with OK before the last answer stores nothing, and
    // WizardDone stays as it was.
    if (!interaction.RunDialog(wizard) || !wizard.IsComplete()) return false;
    Record& config = location.Configuration();
    wizard.ApplyTo(config);
    // Positions on the stored record, whose values are the old side of the logged change.
    loc.LocateForEdit(config.Get(Loc::ID));
    (void)loc.UpdateImage(config);
    return true;
}

}  // namespace horvik
