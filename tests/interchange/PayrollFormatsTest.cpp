/*
 * Drives four payroll export dialogs and checks what surrounds the written bytes: start values,
 * outcomes, questions, messages and saved settings. A test builds a dialog on the fixture's
 * context, gives it a path, switches viewing off and calls BitBtn1Click, while the DataTel run
 * without a dialog goes through one function call. Questions and messages gather in m_interaction
 * over a whole test, so the expected counts depend on the steps before them.
 */
#include "interchange/PayrollFixture.h"
#include "interchange/payroll/DataTelExport.h"
#include "interchange/payroll/EasyPayExport.h"
#include "interchange/payroll/PayrollCsExport.h"
#include "interchange/payroll/SharpExport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace horvik::test {
namespace {

// What the formats beyond the golden bytes promise: their start values, the location saves of
// Millennium and the warning about cut Payroll CS IDs.
class PayrollFormatsTest : public PayrollFixture {};

TEST_F(PayrollFormatsTest, StartFromTodayAndTheLocation) {
    const QString desktop = m_dir.Path() + QStringLiteral("/");
    // Null dates are passed, so the dates in the file names and TcDate come from the context's
    // today, 16 December 2026, not from a period.
    const TExpEPay easyPay(Context(), {}, {});
    EXPECT_EQ(easyPay.FileEdit(), desktop + QStringLiteral("EasyPay 2026-12-16.csv"));
    EXPECT_EQ(easyPay.TcDate(), QDate(2026, 12, 16));
    EXPECT_FALSE(easyPay.HvPayrates());
    EXPECT_EQ(TExpCS(Context(), {}, {}).FileEdit(), desktop + QStringLiteral("CS 2026-12-16.txt"));
    EXPECT_EQ(TExpDTel(Context(), {}, {}).FileEdit(), desktop + QStringLiteral("DATATEL-20261216.csv"));
    EXPECT_EQ(TExpSharp(Context(), {}, {}).FileEdit(), desktop + QStringLiteral("Payroll-20261216.csv"));

    // Both settings must be in place before the dialog below is built, because its path and its
    // zero flag are read without any setter call.
    Config().Set(Loc::SharpPath, QStringLiteral("/mill"));
    Config().Set(Loc::SharpIncZero, true);
    const TExpSharp sharp(Context(), {}, {});
    EXPECT_EQ(sharp.FileEdit(), QStringLiteral("/mill") + QDir::separator() + QStringLiteral("Payroll-20261216.csv"));
    EXPECT_TRUE(sharp.ExpZero());

    TExpDTel dataTel(Context(), {}, {});
    // A typed cycle is kept in capitals and cut to four characters: "weekly" becomes "WEEK", while
    // "bw" stays two long as "BW" and empty stays empty.
    const struct {
        const char* typed;
        const char* kept;
    } cycles[] = {{"bw", "BW"}, {"weekly", "WEEK"}, {"", ""}};
    for (const auto& c : cycles) {
        dataTel.SetPayCycle(QString::fromLatin1(c.typed));
        EXPECT_EQ(dataTel.PayCycle(), QString::fromLatin1(c.kept));
    }
}

TEST_F(PayrollFormatsTest, MillenniumAsksWithAQuestionMarkAndSavesOnlyOnceTheFileExists) {
    const QString folder = m_dir.File(QStringLiteral("mill"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/p.csv");
    {
        // Opening for writing creates the empty file, and the inner scope closes it before the
        // export meets it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TExpSharp dialog(Context(), QDate(2026, 12, 6), QDate(2026, 12, 12));
    dialog.SetFileEdit(path);
    dialog.SetExpZero(true);
    dialog.SetView(false);
    // No answer is queued here, so the overwrite question is not confirmed and the dialog stays
    // open without saving its settings.
    EXPECT_EQ(dialog.BitBtn1Click(), ExportOutcome::StayOpen);
    ASSERT_EQ(m_interaction.Questions().size(), 1U);
    EXPECT_EQ(m_interaction.Questions()[0].text, QStringLiteral("Overwrite ") + path + QStringLiteral(" ?"));
    EXPECT_FALSE(StoredConfig().Bool(Loc::SharpIncZero));

    // The folder "missing" does not exist, so creation fails, and the zero flag must still be
    // unsaved.
    dialog.SetFileEdit(folder + QStringLiteral("/missing/p.csv"));
    EXPECT_EQ(dialog.BitBtn1Click(), ExportOutcome::NotCreated);
    EXPECT_FALSE(StoredConfig().Bool(Loc::SharpIncZero));

    m_interaction.QueueAnswer(true);
    dialog.SetFileEdit(path);
    EXPECT_EQ(dialog.BitBtn1Click(), ExportOutcome::Written);
    EXPECT_TRUE(StoredConfig().Bool(Loc::SharpIncZero));
    // Only the folder is stored, with its closing slash and without "p.csv".
    EXPECT_EQ(StoredConfig().Text(Loc::SharpPath), folder + QStringLiteral("/"));
}

TEST_F(PayrollFormatsTest, PayrollCsWarnsAfterTheRunAboutCutIds) {
    BuildWeek();
    TExpCS dialog(Context(), QDate(2026, 12, 6), QDate(2026, 12, 12));
    dialog.SetFileEdit(m_dir.File(QStringLiteral("cs.txt")));
    dialog.SetView(false);
    ASSERT_EQ(dialog.BitBtn1Click(), ExportOutcome::Written);
    EXPECT_EQ(dialog.CutIds(), QStringList{QStringLiteral("2")});
    ASSERT_EQ(m_interaction.Messages().size(), 1U);
    EXPECT_EQ(m_interaction.Messages()[0].kind, MessageKind::Warning);
    EXPECT_TRUE(m_interaction.Messages()[0].text.endsWith(QStringLiteral(": 2")));
    EXPECT_TRUE(Read(dialog.FileEdit()).contains("BOB102R"));

    // Bob alone is still warned about; Ann alone is not.
    m_interaction.Clear();
    // The same dialog runs again on the same path, so the file now exists and the Yes queued below
    // is needed to overwrite it. The list of cut IDs must start afresh, or "2" would linger from
    // the first run.
    dialog.SetEmpLookup(m_ann);
    m_interaction.QueueAnswer(true);
    ASSERT_EQ(dialog.BitBtn1Click(), ExportOutcome::Written);
    EXPECT_TRUE(dialog.CutIds().isEmpty());
    EXPECT_TRUE(m_interaction.Messages().empty());
}

TEST_F(PayrollFormatsTest, TheUnattendedDataTelRunNeverWaitsForAnAnswer) {
    BuildWeek();
    const QString path = m_dir.File(QStringLiteral("dtel.csv"));
    ASSERT_TRUE(RunUnattendedDataTel(Context(), QStringLiteral("bw"), QDate(2026, 12, 19), path));
    const QByteArray written = Read(path);
    // The two-letter cycle is padded to four columns in the file, directly followed by the date
    // given to the run.
    EXPECT_TRUE(written.startsWith("BW  12/19/2026ANN    D-ASSY        12/06/2026REG     4.00\r\n"))
        << written.toStdString();
    EXPECT_TRUE(m_opened.empty());

    // Someone at the screen would say Yes, but nobody is asked: the default No keeps the file.
    m_interaction.QueueAnswer(true);
    // A different date is passed, so the comparison with the first run's bytes would expose an
    // overwrite.
    EXPECT_FALSE(RunUnattendedDataTel(Context(), QStringLiteral("bw"), QDate(2026, 12, 12), path));
    EXPECT_TRUE(m_interaction.Questions().empty());
    ASSERT_EQ(m_interaction.Messages().size(), 1U);
    // The question arrives as a message with the answer taken, "No", appended.
    EXPECT_EQ(m_interaction.Messages()[0].text, QStringLiteral("Overwrite ") + path + QStringLiteral(" ? No"));
    EXPECT_EQ(Read(path), written);
}

}  // namespace
}  // namespace horvik::test
