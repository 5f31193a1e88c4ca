/*
 * Runs the model-driven dialogs through QtInteraction: the setup wizard, the database location and
 * the server log-on, and after them dialogs added from outside and the progress window. A
 * DialogScript is filled before each blocking call and plays the person, one step for each time a
 * window is to be handled, and the test then reads the outcome from the model. The wizard and
 * runner tests also check that the ReadyCounter is back at 1 afterwards. The progress window is
 * driven directly, without a script.
 */
#include "core/Clock.h"
#include "core/ProgramLog.h"
#include "core/Settings.h"
#include "core/Zip.h"
#include "maintenance/SetupWizard.h"
#include "shell/DatabaseLocationDialog.h"
#include "shell/ServerLogOnDialog.h"
#include "ui/dialogs/DatabaseLocationForm.h"
#include "ui/dialogs/MessageWindow.h"
#include "ui/dialogs/ProgressWindow.h"
#include "ui/dialogs/QtInteraction.h"
#include "ui/dialogs/WizForm.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <array>

#include "support/QtPrinters.h"
#include "support/DialogScript.h"
#include "support/TempDir.h"

namespace horvik::test {
namespace {

using ui::DatabaseLocationForm;
using ui::MessageWindow;
using ui::QtInteraction;
using ui::ServerLogOnForm;
using ui::WizForm;

class ModelFormsTest : public ::testing::Test {
protected:
    void SetUp() override { m_ready.Raise(); }

    ReadyCounter m_ready;
    QtInteraction m_interaction{m_ready};
};

TEST_F(ModelFormsTest, TheWizardsButtonsReachTheModelPageByPage) {
    struct Case {
        const char* clicks;  // y Yes, n No, b Back, c Cancel
        bool completed;
        std::array<bool, SetupWizard::kPageCount> answers;
    };
    // In "yybnyyy" the b returns to page 2, the n replaces its yes, and three more yes finish:
    // true, false, true, true, true. In "bynbbyyyyy" the first b does nothing, because the first
    // page has nowhere to go back to; y and n lead to page 3, bb returns to page 1, and five yes
    // overwrite everything. In "yyc" the two answers given before the cancel are kept.
    const Case cases[] = {
        {"nnnnn", true, {false, false, false, false, false}},
        {"yybnyyy", true, {true, false, true, true, true}},
        {"bynbbyyyyy", true, {true, true, true, true, true}},
        {"yyc", false, {true, true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks);
        SetupWizard wizard;
        int readyInDialog = 99;
        DialogScript script;
        for (const char* click = c.clicks; *click != '\0'; ++click) {
            // The click pointer is captured by value because the loop has moved on by the time a
            // step runs. The wizard is captured by reference, so each step compares the form with
            // the page that is current at that moment.
            script.On<WizForm>("a wizard page", [&, click](WizForm& form) {
                readyInDialog = m_ready.Value();
                EXPECT_EQ(form.windowTitle(), QStringLiteral("Setup Wizard"));
                EXPECT_EQ(Child<QLabel>(form, "heading").text(), wizard.CurrentPage().heading);
                // The model separates lines with carriage returns, while the text box gives back
                // line feeds.
                EXPECT_EQ(Child<QPlainTextEdit>(form, "text").toPlainText(),
                          QString(wizard.CurrentPage().text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
                EXPECT_EQ(Child<QPushButton>(form, "back").isEnabled(), wizard.CanGoBack());
                const char* name = *click == 'y' ? "yes" : *click == 'n' ? "no" : *click == 'b' ? "back" : "cancel";
                QTest::mouseClick(&Child<QPushButton>(form, name), Qt::LeftButton);
            });
        }
        EXPECT_EQ(m_interaction.RunDialog(wizard), c.completed);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(wizard.IsComplete(), c.completed);
        // Pages that were not reached read as false, the same as a no.
        for (int page = 0; page < SetupWizard::kPageCount; ++page) {
            EXPECT_EQ(wizard.Answer(page), c.answers.at(static_cast<std::size_t>(page))) << "page " << page + 1;
        }
        EXPECT_EQ(readyInDialog, 0);
        EXPECT_EQ(m_ready.Value(), 1);
    }
}

TEST_F(ModelFormsTest, TheWizardAnswersYesOnEnter) {
    SetupWizard wizard;
    DialogScript script;
    // Enter answers yes and moves to the second page, where Escape cancels. So the run counts as
    // cancelled, yet the first answer is kept and the page index stays at 1.
    script.On<WizForm>("the first page", [](WizForm& form) { QTest::keyClick(&form, Qt::Key_Return); })
        .On<WizForm>("the second page", [](WizForm& form) { QTest::keyClick(&form, Qt::Key_Escape); });
    EXPECT_FALSE(m_interaction.RunDialog(wizard));
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(wizard.Answer(0));
    EXPECT_EQ(wizard.PageIndex(), 1);
}

// Answers every search with the servers it was given.
class FixedFinder final : public ServerFinder {
public:
    explicit FixedFinder(std::vector<FoundServer> servers) : m_servers(std::move(servers)) {}
    // The argument is ignored and the answer comes at once; what matters is the count, which shows
    // when the dialog searches.
    std::vector<FoundServer> FindServers(int) override {
        ++searches;
        return m_servers;
    }
    int searches = 0;

private:
    std::vector<FoundServer> m_servers;
};

TEST_F(ModelFormsTest, ChoosingNetworkSearchesAndOkWantsAServer) {
    // One server has a description and one has none, to show both forms of list entry. The model
    // gets a pointer to the finder, so the finder is declared first.
    FixedFinder finder({{QStringLiteral("HV@10.0.0.5"), QStringLiteral("office")}, {QStringLiteral("HV@10.0.0.9"), {}}});
    DatabaseLocationDialog model(DatabaseLocation{AccessMethod::Local, QString(), QStringLiteral("data/")}, &finder);
    QString refusal;
    DialogScript script;
    script
        .On<DatabaseLocationForm>("local access",
                                  [&](DatabaseLocationForm& form) {
                                      EXPECT_EQ(form.windowTitle(), QStringLiteral("Database Location"));
                                      EXPECT_EQ(Child<QLabel>(form, "dataFolder").text(),
                                                QStringLiteral("Data folder: data/"));
                                      EXPECT_FALSE(Child<QWidget>(form, "localPanel").isHidden());
                                      EXPECT_TRUE(Child<QWidget>(form, "networkPanel").isHidden());
                                      auto& method = Child<QComboBox>(form, "accessMethod");
                                      method.setFocus();
                                      // Changing the method with a key counts as a choice by the
                                      // person, unlike a call to setCurrentIndex. It sets off the
                                      // search, and the next step finds it done.
                                      QTest::keyClick(&method, Qt::Key_Down);
                                  })
        .On<DatabaseLocationForm>("network access",
                                  [&](DatabaseLocationForm& form) {
                                      EXPECT_EQ(finder.searches, 1);
                                      EXPECT_TRUE(Child<QWidget>(form, "localPanel").isHidden());
                                      EXPECT_FALSE(Child<QWidget>(form, "networkPanel").isHidden());
                                      auto& server = Child<QComboBox>(form, "serverName");
                                      EXPECT_EQ(server.count(), 2);
                                      EXPECT_EQ(server.itemText(1), QStringLiteral("HV@10.0.0.9"));
                                      // After a search the first server found becomes the current
                                      // one. Its description follows in brackets; the second entry
                                      // has no description and so no brackets.
                                      EXPECT_EQ(server.currentText(), QStringLiteral("HV@10.0.0.5 [office]"));
                                      const QLabel& found = Child<QLabel>(form, "foundText");
                                      // More than one server on the network is reported as an
                                      // error, in red; a single one, as in the next test, is not.
                                      EXPECT_EQ(found.text(), QStringLiteral("Found 2 servers on your network. Error: "
                                                                             "Uninstall extra servers!"));
                                      EXPECT_TRUE(found.styleSheet().contains(QStringLiteral("red")));
                                      // Emptied on purpose, so that OK is refused and the dialog
                                      // comes back for another try.
                                      server.lineEdit()->clear();
                                      QTest::mouseClick(&Child<QPushButton>(form, "ok"), Qt::LeftButton);
                                  })
        .On<MessageWindow>("the refusal",
                           [&](MessageWindow& message) {
                               refusal = message.Text();
                               message.close();
                           })
        .On<DatabaseLocationForm>("a server typed", [&](DatabaseLocationForm& form) {
            // The box is still empty after the refusal, so the text can simply be typed in. The
            // "[lab]" is treated as a description and must be missing from the resulting server
            // name.
            QTest::keyClicks(Child<QComboBox>(form, "serverName").lineEdit(), QStringLiteral("HV@10.0.0.7 [lab]"));
            QTest::mouseClick(&Child<QPushButton>(form, "ok"), Qt::LeftButton);
        });
    EXPECT_TRUE(m_interaction.RunDialog(model));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(refusal, QStringLiteral("Server address required"));
    EXPECT_EQ(model.Result().accessMethod, AccessMethod::Network);
    EXPECT_EQ(model.Result().serverName, QStringLiteral("HV@10.0.0.7"));
}

TEST_F(ModelFormsTest, TheServerSearchButtonFillsTheListAgain) {
    FixedFinder finder({{QStringLiteral("HV@10.0.0.5"), {}}});
    // The dialog starts with network access already set, so no change of method happens and the
    // search has to come from the button.
    DatabaseLocationDialog model(DatabaseLocation{AccessMethod::Network, QStringLiteral("OLD@10.0.0.1"), {}}, &finder);
    DialogScript script;
    script.On<DatabaseLocationForm>("network access", [&](DatabaseLocationForm& form) {
        auto& server = Child<QComboBox>(form, "serverName");
        EXPECT_EQ(finder.searches, 0) << "opening the dialog does not search";
        EXPECT_EQ(server.currentText(), QStringLiteral("OLD@10.0.0.1"));
        QTest::mouseClick(&Child<QPushButton>(form, "searchForServer"), Qt::LeftButton);
        // The server found replaces the stored name in the box. The click has already finished the
        // search when it returns, so no wait is needed.
        EXPECT_EQ(server.currentText(), QStringLiteral("HV@10.0.0.5"));
        const QLabel& found = Child<QLabel>(form, "foundText");
        EXPECT_EQ(found.text(), QStringLiteral("Found 1 server on your network."));
        EXPECT_FALSE(found.styleSheet().contains(QStringLiteral("red")));
        QTest::mouseClick(&Child<QPushButton>(form, "cancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(m_interaction.RunDialog(model));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(finder.searches, 1);
}

// "Find My Data" from the button to the copied files: the file search, the archive of what was there and
// the copy. The folders hold stand-in files; which files make a database is the copy's own business.
TEST_F(ModelFormsTest, FindMyDataBacksUpTheDataFolderAndCopiesTheFoundFiles) {
    TempDir dir;
    const auto write = [](const QString& path, const QByteArray& bytes) {
        // The folder is made first because QFile does not create one. A failed ASSERT leaves just
        // this lambda, not the whole test.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // A long name on purpose, so that the label showing it would wrap if the form gave it too
    // little width. The slash at the end lets file names be added directly.
    const QString data = dir.File(QStringLiteral("Data of the front office time clock")) + QLatin1Char('/');
    const QString found = dir.File(QStringLiteral("old/horvik.db"));
    write(data + QStringLiteral("horvik.db"), "current");
    write(found, "found");
    // The name of the backup archive contains this time down to the second, so a fixed clock makes
    // the name predictable.
    const FixedClock clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    const ProgramLog log(dir.Path(), clock);
    // No step here creates the Backup folder, so the archive found there at the end also shows
    // that the copy makes the folder it needs.
    const DataCopyPorts ports{log, clock, dir.File(QStringLiteral("Backup"))};
    MemorySettings settings;
    DatabaseLocation location{AccessMethod::Local, QString(), data};

    QString copied;
    DialogScript script;
    script
        .On<DatabaseLocationForm>("the dialog",
                                  [](DatabaseLocationForm& form) {
                                      // The data folder's path on one line, not broken at a slash.
                                      const QLabel& folder = Child<QLabel>(form, "dataFolder");
                                      EXPECT_GE(folder.width(), folder.fontMetrics().horizontalAdvance(folder.text()));
                                      auto& button = Child<QPushButton>(form, "findMyData");
                                      EXPECT_TRUE(button.isEnabled());
                                      QTest::mouseClick(&button, Qt::LeftButton);
                                  })
        .On<QFileDialog>("the search",
                         [&](QFileDialog& search) {
                             EXPECT_EQ(search.windowTitle(), QStringLiteral("Search for data files"));
                             EXPECT_EQ(search.labelText(QFileDialog::Accept),
                                       QStringLiteral("Use data in selected folder"));
                             EXPECT_EQ(QDir(search.directory()).absolutePath(), QDir(dir.Path()).absolutePath())
                                 << "the search starts beside the data folder";
                             // Typed, as a person would: the folder's listing fills in only later.
                             search.setDirectory(QFileInfo(found).absolutePath());
                             // The object name Qt gives the name box in its own file dialog. The
                             // lookup depends on that dialog being used and not the system's.
                             Child<QLineEdit>(search, "fileNameEdit").setText(QStringLiteral("horvik.db"));
                             // QFileDialog declares accept() protected while QDialog has it
                             // public, so the call goes through the base class. It is virtual, and
                             // the file dialog's own version still runs.
                             static_cast<QDialog&>(search).accept();
                         })
        .On<MessageWindow>("the end of the copy",
                           [&](MessageWindow& message) {
                               copied = message.Text();
                               message.close();
                           })
        .On<DatabaseLocationForm>("back in the dialog", [](DatabaseLocationForm& form) {
            // The copy is finished by now. Cancel gives up the dialog but does not undo the copy,
            // as the checks after the call show.
            QTest::mouseClick(&Child<QPushButton>(form, "cancel"), Qt::LeftButton);
        });
    // The ports are what the copy works with: the log, the clock and the backup folder. The null
    // argument stands where a server finder could be passed.
    EXPECT_EQ(ChooseLocation(m_interaction, settings, location, nullptr, false, &ports), LocationChoice::Cancelled);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(copied, QStringLiteral("Copy complete"));
    QFile result(data + QStringLiteral("horvik.db"));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The data folder now holds the bytes of the file that was found, in place of "current".
    EXPECT_EQ(result.readAll(), QByteArray("found"));
    const QString archive = dir.File(QStringLiteral("Backup/HVBackup 2026.12.19 13.30.05.zip"));
    ASSERT_TRUE(QFileInfo::exists(archive)) << "the data it overwrote";
    // The data folder held one file before the copy, so the archive of it has one entry.
    EXPECT_EQ(ZipReader(archive).EntryCount(), 1);
}

TEST_F(ModelFormsTest, FindMyDataIsDisabledWhereTheDatabaseCannotBeGivenUp) {
    // This model has a local data folder like the one above but is run without any copy ports, and
    // then the button must be disabled.
    DatabaseLocationDialog model(DatabaseLocation{AccessMethod::Local, QString(), QStringLiteral("data/")}, nullptr);
    DialogScript script;
    script.On<DatabaseLocationForm>("the dialog", [](DatabaseLocationForm& form) {
        EXPECT_FALSE(Child<QPushButton>(form, "findMyData").isEnabled());
        QTest::mouseClick(&Child<QPushButton>(form, "cancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(m_interaction.RunDialog(model));
    EXPECT_TRUE(script.Done());
}

TEST_F(ModelFormsTest, TheServerLogOnKeepsWhatWasTypedUpToItsLength) {
    ServerLogOnDialog model(QStringLiteral("HV@10.0.0.5"));
    DialogScript script;
    script.On<ServerLogOnForm>("the log-on", [](ServerLogOnForm& form) {
        EXPECT_EQ(Child<QLabel>(form, "serverName").text(), QStringLiteral("HV@10.0.0.5"));
        // The 40 letters have to reach kMaxLength for the check below to hold; if that limit were
        // raised above 40, this text would have to grow too.
        QTest::keyClicks(&Child<QLineEdit>(form, "user"), QString(40, QLatin1Char('u')));
        QTest::keyClicks(&Child<QLineEdit>(form, "password"), QStringLiteral("pw"));
        // Return in the password box accepts the dialog, so no button is needed.
        QTest::keyClick(&Child<QLineEdit>(form, "password"), Qt::Key_Return);
    });
    EXPECT_TRUE(m_interaction.RunDialog(model));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(model.User(), QString(ServerLogOnDialog::kMaxLength, QLatin1Char('u')));
    EXPECT_EQ(model.Password(), QStringLiteral("pw"));
}

// A dialog of another folder's own.
class PunchLikeModel final : public DialogModel {
public:
    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Punch"); }
};

TEST_F(ModelFormsTest, AddedRunnersComeFirstAndUnknownModelsAreCancelled) {
    PunchLikeModel punch;
    // No window is known for this type and no runner has been added yet, so the call returns
    // false, and the counter is left as it was.
    EXPECT_FALSE(m_interaction.RunDialog(punch));
    EXPECT_EQ(m_ready.Value(), 1);

    std::vector<QString> seen;
    // A runner returns no value for a dialog that is not its own, and otherwise the dialog's
    // result. It notes the name before deciding, so the list also holds the dialogs it passed on.
    m_interaction.AddDialogRunner([&](DialogModel& dialog, QWidget*) -> std::optional<bool> {
        seen.push_back(dialog.DialogName());
        if (dynamic_cast<PunchLikeModel*>(&dialog) == nullptr) return std::nullopt;
        return true;
    });
    EXPECT_TRUE(m_interaction.RunDialog(punch));

    // A model the runner passes on still reaches its own window.
    SetupWizard wizard;
    DialogScript script;
    // The runner returned no value for the wizard, so the built-in window opens and this step can
    // reject it.
    script.On<WizForm>("the wizard", [](WizForm& form) { form.reject(); });
    EXPECT_FALSE(m_interaction.RunDialog(wizard));
    EXPECT_TRUE(script.Done());
    // The first run of the punch dialog is missing from the list because the runner was added
    // after it.
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("Punch"), QStringLiteral("Setup Wizard")}));
}

TEST(ProgressWindowTest, NestedLevelsShowTheInnermostAndTheWindowHidesAfterTheLast) {
    ui::ProgressWindow window;
    auto& text = Child<QLabel>(window, "text");
    auto& bar = Child<QProgressBar>(window, "bar");

    window.Show(QStringLiteral("Creating Sample Data"), QStringLiteral("Location Records"), 3);
    // An empty text moves the bar and leaves the level's own text in place.
    window.Step(2, QString());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Creating Sample Data"));
    EXPECT_EQ(text.text(), QStringLiteral("Location Records"));
    EXPECT_EQ(bar.maximum(), 3);
    EXPECT_EQ(bar.value(), 2);

    // A second Show opens a level on top of the first. Its maximum of 0 is how a Qt progress bar
    // shows work of unknown length, so just the text is checked after the step.
    window.Show(QStringLiteral("Restructure Table"), QStringLiteral("Restructuring Times table."), 0);
    window.Step(7, QStringLiteral("Updating"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Restructure Table"));
    EXPECT_EQ(text.text(), QStringLiteral("Updating"));
    EXPECT_EQ(bar.maximum(), 0);

    // Ending the inner level brings back the title, text and bar position of the outer one, which
    // therefore have to be kept for each level.
    window.End();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Creating Sample Data"));
    EXPECT_EQ(text.text(), QStringLiteral("Location Records"));
    EXPECT_EQ(bar.value(), 2);

    window.Step(9, QStringLiteral("Employee Records"));
    EXPECT_EQ(bar.value(), 3) << "the bar stops at its end";
    window.End();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Depth(), 0);
    // One End too many must do nothing: the depth stays at 0 and does not become negative.
    window.End();
    EXPECT_EQ(window.Depth(), 0);
}

}  // namespace
}  // namespace horvik::test
