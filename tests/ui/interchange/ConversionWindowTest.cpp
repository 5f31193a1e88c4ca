#include "ui/interchange/ConversionWindow.h"

#include "core/Settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

struct Seen {
    int runs = 0;
    QString folder;
    int barMaximum = -1;
    QString text;
};

// The conversion the dialog starts, standing in for the real one: it reports progress as the real one
// does and notes what the dialog handed it.
ui::ConversionWindow::Convert Recording(Seen& seen, ui::ConversionWindow*& window) {
    return [&seen, &window](TConvFrm& model, Progress& progress) {
        ++seen.runs;
        seen.folder = model.Folder();
        progress.Show(QStringLiteral("Conversion Progress"), QStringLiteral("Converting per.dat"), 5);
        progress.Step(3, QString());
        seen.barMaximum = window->findChild<QProgressBar*>(QStringLiteral("progress"))->maximum();
        seen.text = window->findChild<QLabel*>(QStringLiteral("progressText"))->text();
        EXPECT_EQ(window->findChild<QProgressBar*>(QStringLiteral("progress"))->value(), 3);
        progress.End();
    };
}

TEST(ConversionWindowTest, ConvertNowHandsOverTheTypedFolder) {
    MemorySettings settings;
    settings.Write(SettingsScope::User, QStringLiteral("Paths"), QStringLiteral("Convert4Path"), QStringLiteral("/old/a/"));
    TConvFrm model(settings, {});
    Seen seen;
    ui::ConversionWindow* window = nullptr;
    ui::ConversionWindow w(model, Recording(seen, window));
    window = &w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Horvik Data Restructure"));
    auto* folder = w.findChild<QLineEdit*>(QStringLiteral("folder"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->text(), QStringLiteral("/old/a/"));
    auto* convertNow = w.findChild<QPushButton*>(QStringLiteral("convertNow"));
    ASSERT_NE(convertNow, nullptr);
    EXPECT_EQ(convertNow->text(), QStringLiteral("&Convert Now"));

    folder->setText(QStringLiteral(" /old/b/ "));
    QTest::mouseClick(convertNow, Qt::LeftButton);
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.folder, QStringLiteral("/old/b/"));
    EXPECT_EQ(seen.barMaximum, 5);
    EXPECT_EQ(seen.text, QStringLiteral("Converting per.dat"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
}

TEST(ConversionWindowTest, CancelConvertsNothing) {
    MemorySettings settings;
    TConvFrm model(settings, {});
    Seen seen;
    ui::ConversionWindow* window = nullptr;
    ui::ConversionWindow w(model, Recording(seen, window));
    window = &w;
    w.show();
    auto* cancel = w.findChild<QPushButton*>(QStringLiteral("cancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(seen.runs, 0);
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace horvik::test
