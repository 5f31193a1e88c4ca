/*
 * Runs the OK action of two payroll dialogs and checks what they have in common: starting values,
 * questions, messages, progress, the written file and the settings saved afterwards. After the
 * first test, which only looks at new dialogs, each test sets a dialog's fields, calls
 * BitBtn1Click and compares the outcome with what the fixture recorded. An answer must be queued
 * before a run whose file already exists. Saved settings are read through StoredConfig, since
 * Config() alone wouldn't show that they reached the table.
 */
#include "interchange/PayrollFixture.h"
#include "interchange/payroll/AdpExport.h"
#include "interchange/payroll/PaychexExport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <memory>

namespace horvik::test {
namespace {

// The OK run that every payroll format shares, shown on the ADP and PayChex dialogs.
class PayrollExportTest : public PayrollFixture {
protected:
    // Both dialogs get the fixture's week, 6 to 12 December 2026. The result may be cast to
    // TExpPayChex only when paychex is true.
    std::unique_ptr<PayrollExport> Make(bool paychex) {
        if (paychex) return std::make_unique<TExpPayChex>(Context(), QDate(2026, 12, 6), QDate(2026, 12, 12));
        return std::make_unique<TExpADP>(Context(), QDate(2026, 12, 6), QDate(2026, 12, 12));
    }

    void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// The ADP file name and the batch come from the context's day, 16 December, not from the period.
// The PayChex name is built from the client ID C123, and its folder is the context's until the
// location record names another.
TEST_F(PayrollExportTest, StartsFromTodayTheLocationAndThePeriod) {
    const TExpADP adp(Context(), QDate(2026, 12, 1), QDate(2026, 12, 14));
    EXPECT_EQ(adp.FileEdit(), m_dir.Path() + QStringLiteral("/ADP 2026-12-16.csv"));
    EXPECT_EQ(adp.BatchID(), QStringLiteral("20261216"));
    EXPECT_EQ(adp.StartDate(), QDate(2026, 12, 1));
    EXPECT_EQ(adp.EndDate(), QDate(2026, 12, 14));
    EXPECT_TRUE(adp.View());
    EXPECT_TRUE(adp.EmpLookup().isEmpty());

    const TExpPayChex onDesktop(Context(), {}, {});
    EXPECT_EQ(onDesktop.FileEdit(), m_dir.Path() + QStringLiteral("/C123_ta.txt"));
    EXPECT_FALSE(onDesktop.UseHVRates());
    EXPECT_FALSE(onDesktop.ExpZero());

    // Changed in memory only, which is enough because a new dialog takes its starting values from
    // there. The dialog has to be made after these lines.
    Config().Set(Loc::PaychexPath, QStringLiteral("/payroll/"));
    Config().Set(Loc::PaychexUseHVRates, true);
    Config().Set(Loc::PaychexUseZero, true);
    const TExpPayChex saved(Context(), {}, {});
    EXPECT_EQ(saved.FileEdit(), QStringLiteral("/payroll/C123_ta.txt"));
    EXPECT_TRUE(saved.UseHVRates());
    EXPECT_TRUE(saved.ExpZero());
    EXPECT_FALSE(saved.UseDept());
}

TEST_F(PayrollExportTest, AnExistingFileIsOverwrittenOnlyOnYes) {
    struct Case {
        bool paychex;
        const char* suffix;
    } const cases[] = {{false, ""}, {true, " ?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paychex ? "PayChex" : "ADP");
        const QString path = m_dir.File(QStringLiteral("old.txt"));
        // Written once per format, so no must be tried before yes: after a yes the old content is
        // gone.
        WriteFile(path, "previous");
        for (const bool yes : {false, true}) {
            m_interaction.Clear();
            m_interaction.QueueAnswer(yes);
            std::unique_ptr<PayrollExport> dialog = Make(c.paychex);
            dialog->SetFileEdit(path);
            dialog->SetView(false);
            // Changes a setting in both runs, so that the refused one has something it could save
            // by mistake.
            if (c.paychex) static_cast<TExpPayChex&>(*dialog).SetExpZero(true);
            EXPECT_EQ(dialog->BitBtn1Click(), yes ? ExportOutcome::Written : ExportOutcome::StayOpen);
            ASSERT_EQ(m_interaction.Questions().size(), 1U);
            EXPECT_EQ(m_interaction.Questions()[0].text,
                      QStringLiteral("Overwrite ") + path + QString::fromLatin1(c.suffix));
            EXPECT_FALSE(m_interaction.Questions()[0].defaultYes);
            EXPECT_EQ(Read(path) == "previous", !yes);
            // Declining saves nothing in the location record.
            if (c.paychex) {
                // The fixture stores false, so the value stays false after no and turns true after
                // yes.
                EXPECT_EQ(StoredConfig().Bool(Loc::PaychexUseZero), yes);
            }
        }
    }
}

TEST_F(PayrollExportTest, AFileThatCannotBeCreatedIsRefusedAndSavesNothing) {
    for (const bool paychex : {false, true}) {
        m_interaction.Clear();
        std::unique_ptr<PayrollExport> dialog = Make(paychex);
        // The folders in this path don't exist, and the export must not create them.
        dialog->SetFileEdit(m_dir.File(QStringLiteral("missing/folder/out.txt")));
        if (paychex) static_cast<TExpPayChex&>(*dialog).SetUseHVRates(true);
        EXPECT_EQ(dialog->BitBtn1Click(), ExportOutcome::NotCreated);
        ASSERT_EQ(m_interaction.Messages().size(), 1U);
        EXPECT_EQ(m_interaction.Messages()[0].text, QStringLiteral("Unable to create export file."));
        EXPECT_EQ(m_interaction.Messages()[0].kind, MessageKind::Error);
        EXPECT_FALSE(StoredConfig().Bool(Loc::PaychexUseHVRates));
        EXPECT_TRUE(StoredConfig().Text(Loc::PaychexPath).isEmpty());
        // View is still on here, so an empty list shows that the failed run ended before the step
        // that opens the file.
        EXPECT_TRUE(m_opened.empty());
    }
}

// The second folder has a name of 90 characters and is too long for the stored path. That run
// still writes its file and saves the other choices, but the earlier folder stays, as a shortened
// path would lead somewhere else.
TEST_F(PayrollExportTest, PayChexSavesItsFolderAndChoicesButNeverACutPath) {
    const QString shortFolder = m_dir.File(QStringLiteral("pay"));
    const QString longFolder = m_dir.File(QString(90, QLatin1Char('x')));
    ASSERT_TRUE(QDir().mkpath(shortFolder));
    ASSERT_TRUE(QDir().mkpath(longFolder));

    TExpPayChex first(Context(), QDate(2026, 12, 6), QDate(2026, 12, 12));
    first.SetFileEdit(shortFolder + QStringLiteral("/a.txt"));
    first.SetUseHVRates(true);
    first.SetView(false);
    ASSERT_EQ(first.BitBtn1Click(), ExportOutcome::Written);
    EXPECT_EQ(StoredConfig().Text(Loc::PaychexPath), shortFolder + QStringLiteral("/"));
    EXPECT_TRUE(StoredConfig().Bool(Loc::PaychexUseHVRates));
    EXPECT_FALSE(StoredConfig().Bool(Loc::PaychexUseZero));
    // The record in memory has to follow the stored one, because the next dialog takes its folder
    // from it.
    EXPECT_EQ(Config().Text(Loc::PaychexPath), shortFolder + QStringLiteral("/"));

    TExpPayChex second(Context(), QDate(2026, 12, 6), QDate(2026, 12, 12));
    second.SetFileEdit(longFolder + QStringLiteral("/b.txt"));
    second.SetUseHVRates(false);
    second.SetExpZero(true);
    second.SetView(false);
    ASSERT_EQ(second.BitBtn1Click(), ExportOutcome::Written);
    EXPECT_EQ(second.ChosenFolder(), longFolder + QStringLiteral("/"));
    EXPECT_EQ(StoredConfig().Text(Loc::PaychexPath), shortFolder + QStringLiteral("/"));
    EXPECT_FALSE(StoredConfig().Bool(Loc::PaychexUseHVRates));
    EXPECT_TRUE(StoredConfig().Bool(Loc::PaychexUseZero));
}

// The earliest record is from 5 December, so nothing falls into 1 to 7 November. ADP still gets
// its column line, while PayChex has none and leaves an empty file. Read gives the same empty
// result for a file it can't open, so the check for Written is needed as well.
TEST_F(PayrollExportTest, AnEmptyPeriodWritesTheHeaderOnly) {
    BuildWeek();
    for (const bool paychex : {false, true}) {
        std::unique_ptr<PayrollExport> dialog = Make(paychex);
        dialog->SetStartDate(QDate(2026, 11, 1));
        dialog->SetEndDate(QDate(2026, 11, 7));
        dialog->SetFileEdit(m_dir.File(paychex ? QStringLiteral("p.txt") : QStringLiteral("a.csv")));
        dialog->SetView(false);
        ASSERT_EQ(dialog->BitBtn1Click(), ExportOutcome::Written);
        EXPECT_EQ(Read(dialog->FileEdit()),
                  paychex ? QByteArray()
                          : QByteArray("Co Code,Batch ID,File #,Earnings #,Reg Hours,O/T Hours,Hours 3 Code,Hours 3 "
                                       "Amount,Hours 4 Code,Hours 4 Amount,Hours 5 Code,Hours 5 Amount\r\n"));
    }
}

// Three runs of one dialog: opening works, opening fails, and opening isn't asked for. The last
// two queue a yes because the first leaves its file behind. View is on without being set.
TEST_F(PayrollExportTest, StepsTheProgressPerRecordAndOpensTheFileWhenAsked) {
    BuildWeek();
    TExpPayChex dialog(Context(), QDate(2026, 12, 6), QDate(2026, 12, 12));
    const QString path = m_dir.File(QStringLiteral("view.txt"));
    dialog.SetFileEdit(path);
    ASSERT_EQ(dialog.BitBtn1Click(), ExportOutcome::Written);
    ASSERT_EQ(m_progress.shown.size(), 2U);
    EXPECT_EQ(m_progress.shown[0].caption, QStringLiteral("Calculating Overtime"));
    EXPECT_EQ(m_progress.shown[1].caption, QStringLiteral("Exporting to PayChex\n") + path);
    // Every work record is visited, those outside the period too.
    EXPECT_GT(m_progress.shown[1].maximum, 20);
    EXPECT_EQ(m_progress.shown[1].last, m_progress.shown[1].maximum);
    EXPECT_EQ(m_progress.ended, 2);
    EXPECT_EQ(m_opened, std::vector<QString>{path});
    EXPECT_TRUE(m_interaction.Messages().empty());

    // A failed opening only brings up a message. The outcome stays Written, since the file itself
    // is finished.
    m_openWorks = false;
    m_interaction.QueueAnswer(true);
    ASSERT_EQ(dialog.BitBtn1Click(), ExportOutcome::Written);
    ASSERT_EQ(m_interaction.Messages().size(), 1U);
    EXPECT_EQ(m_interaction.Messages()[0].text, QStringLiteral("Unable to open: \n") + path);

    // The failed attempt was recorded too, so the list is cleared before the run that must open
    // nothing.
    m_opened.clear();
    dialog.SetView(false);
    m_interaction.QueueAnswer(true);
    ASSERT_EQ(dialog.BitBtn1Click(), ExportOutcome::Written);
    EXPECT_TRUE(m_opened.empty());
}

// Exporting must only read the time records. The snapshot would show a stored change: a mark in
// Exported, a different type of hours, or a split at midnight, which would alter OutDate or add a
// row. An equal second file then shows that the first run left nothing behind that affects the
// next.
TEST_F(PayrollExportTest, LeavesTheTimeRecordsAsTheyWereAndWritesTheSameFileTwice) {
    BuildWeek();
    const auto snapshot = [this] {
        QStringList rows;
        m_data->Times().Scan(Query(), [&](const Record& r) {
            rows << r.Text(Times::Link) + r.Text(Times::Exported) + r.Text(Times::OutDate) + r.Text(Times::TimeHT);
            return true;
        });
        return rows;
    };
    const QStringList before = snapshot();
    TExpADP dialog(Context(), QDate(2026, 12, 6), QDate(2026, 12, 12));
    dialog.SetFileEdit(m_dir.File(QStringLiteral("twice.csv")));
    dialog.SetView(false);
    ASSERT_EQ(dialog.BitBtn1Click(), ExportOutcome::Written);
    const QByteArray first = Read(dialog.FileEdit());
    m_interaction.QueueAnswer(true);
    ASSERT_EQ(dialog.BitBtn1Click(), ExportOutcome::Written);
    EXPECT_EQ(Read(dialog.FileEdit()), first);
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace horvik::test
