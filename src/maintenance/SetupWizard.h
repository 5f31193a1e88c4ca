#pragma once

#include "core/Interaction.h"
#include "store/Record.h"

#include <QString>

#include <array>

namespace horvik {

class CurrentLocation;
class Tdb;

// The setup wizard (the dialog TWizForm shows this model): five Yes/No pages that settle the first clock-in
// options of a new database. Every answer starts as No; Yes and No record the page's answer and move
// on, Back returns to the previous page, and answering the last page completes the wizard.
class SetupWizard final : public DialogModel {
public:
    static constexpr int kPageCount = 5;

    struct Page {
        QString heading;
        QString text;
    };

    [[nodiscard]] static QString Title();
    [[nodiscard]] QString DialogName() const override { return Title(); }
    [[nodiscard]] static QString YesCaption();
    [[nodiscard]] static QString NoCaption();
    [[nodiscard]] static QString BackCaption();
    [[nodiscard]] static QString CancelCaption();
    [[nodiscard]] static const std::array<Page, kPageCount>& Pages();

    // The page shown, 0-based; kPageCount once the wizard is complete.
    [[nodiscard]] int PageIndex() const { return m_page; }
    [[nodiscard]] const Page& CurrentPage() const;
    [[nodiscard]] bool IsComplete() const { return m_page >= kPageCount; }
    [[nodiscard]] bool CanGoBack() const { return m_page > 0 && !IsComplete(); }
    [[nodiscard]] bool Answer(int page) const { return m_answers.at(static_cast<std::size_t>(page)); }

    void Yes() { Take(true); }
    void No() { Take(false); }
    // Does nothing on the first page, where the button is disabled.
    void Back();

    // The answers in the configuration record: jobs, phases, the three password prompts, both notes
    // switches and production; WizardDone becomes true. Meaningful once the wizard is complete.
    void ApplyTo(Record& config) const;

private:
    void Take(bool yes);

    std::array<bool, kPageCount> m_answers{};
    int m_page = 0;
};

// Offered at start-up while the Current location has not completed it, except on the sample database.
[[nodiscard]] bool ShouldOfferSetupWizard(const Record& config, bool sampleDatabase);

// Shows the wizard; the dialog ends with OK once the last page is answered. When it is completed, the answers go into
// the in-memory configuration record and the Current location's record, found by its ID, is written back with them (a
// logged change). A cancelled wizard stores nothing. Returns whether it was completed.
bool RunSetupWizard(CurrentLocation& location, Tdb& loc, Interaction& interaction);

}  // namespace horvik
