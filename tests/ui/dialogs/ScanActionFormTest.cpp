/*
 * Builds the scan dialog over a model that grants two of its rights and checks that the widgets
 * mirror that model. The form works on the caller's model, so after the click the test reads the
 * dialog result from the form and the chosen button from the model.
 */
#include "ui/dialogs/ScanActionForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace horvik::ui {
namespace {

TEST(ScanActionForm, ShowsTheEnabledButtonsAndAClickEndsTheWindowWithItsChoice) {
    const QStringList rights = {QStringLiteral("cmClockOut"), QStringLiteral("cmPause")};
    // The lambda holds rights by reference, so rights has to outlive the model.
    ScanActionModel model(QStringLiteral("ANN - Ann"), {true, true, false},
                          [&rights](const QString& r) { return rights.contains(r, Qt::CaseInsensitive); });
    ScanActionForm form(model);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Scan Action"));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("scannedEmployee"))->text(), QStringLiteral("ANN - Ann"));
    for (ScanButton b : kScanButtons) {
        auto* button = form.findChild<QPushButton*>(ScanActionModel::PlainCaption(b));
        // Stops the test here, since the next line dereferences the pointer.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), model.IsEnabled(b)) << ScanActionModel::PlainCaption(b).toStdString();
    }
    auto* out = form.findChild<QPushButton*>(QStringLiteral("Clock Out"));
    EXPECT_TRUE(out->isDefault()) << "the first focus";
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Pause")), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(model.Pressed(), ScanButton::Pause);
}

}  // namespace
}  // namespace horvik::ui
