/*
 * Drives the conversion dialog over a model fed from in-memory settings, with a recorder as its
 * conversion. A click on convertNow runs the recorder, which notes the model's folder, reports
 * progress and reads the dialog's bar and text back while the run is still on.
 */
#include "core/Settings.h"
#include "ui/interchange/ConversionWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace horvik::test {
namespace {

struct Seen {
    int runs = 0;
    QString folder;
    // Starts at -1 so that a bar never read cannot pass for a real maximum.
    int barMaximum = -1;
    QString text;
};

// The conversion the dialog starts, standing in for the real one: it reports progress as the real one
// does and notes what the dialog handed it.
ui::ConversionWindow::Convert Recording(Seen& seen, ui::ConversionWindow*& window) {
    // The window pointer is captured by reference because it is still null when the recorder is
    // made; it is read only once a run starts.
    return [&seen, &window](TConvFrm& model, Progress& progress) {
        ++seen.runs;
        seen.folder = model.Folder();
        progress.Show(QStringLiteral("Conversion Progress"), QStringLiteral("Converting per.dat"), 5);
        // The empty text leaves the earlier one standing, as the test expects "Converting per.dat"
        // afterwards.
        progress.Step(3, QString());
        seen.barMaximum = window->findChild<QProgressBar*>(QStringLiteral("progress"))->maximum();
        seen.text = window->findChild<QLabel*>(QStringLiteral("progressText"))->text();
        EXPECT_EQ(window->findChild<QProgressBar*>(QStringLiteral("progress"))->value(), 3);
        progress.End();
    };
}

// The dialog over a model whose folder starts at /old/a/.
class ConversionWindowTest : public ::testing::Test {
protected:
    // Writes the path in its constructor, so the store is filled before m_model is built from it.
    struct StartSettings {
        StartSettings() {
            store.Write(SettingsScope::User, QStringLiteral("Paths"), QStringLiteral("Convert4Path"),
                        QStringLiteral("/old/a/"));
        }
        MemorySettings store;
    };
    ConversionWindowTest() { m_window.show(); }
    template <class W>
    W* Find(const char* name) {
        W* w = m_window.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Members are built in the order declared: store, model, recorder's targets, window. Moving
    // one up would hand out something not yet built.
    StartSettings m_settings;
    TConvFrm m_model{m_settings.store, {}};
    Seen m_seen;
    ui::ConversionWindow* m_self = nullptr;
    ui::ConversionWindow m_window{m_model, Recording(m_seen, m_self)};
    // Exists for its side effect: the comma expression stores the window's address, then yields 0.
    // It must follow m_window and run before the first conversion.
    int m_init = (m_self = &m_window, 0);
};

TEST_F(ConversionWindowTest, ConvertNowHandsOverTheTypedFolder) {
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("Horvik Data Restructure"));
    auto* folder = Find<QLineEdit>("folder");
    auto* convertNow = Find<QPushButton>("convertNow");
    ASSERT_TRUE(folder && convertNow);
    EXPECT_EQ(folder->text(), QStringLiteral("/old/a/"));
    EXPECT_EQ(convertNow->text(), QStringLiteral("&Convert Now"));

    // The blanks around the path are dropped on the way to the model.
    folder->setText(QStringLiteral(" /old/b/ "));
    QTest::mouseClick(convertNow, Qt::LeftButton);
    EXPECT_EQ(m_seen.runs, 1);
    EXPECT_EQ(m_seen.folder, QStringLiteral("/old/b/"));
    EXPECT_EQ(m_seen.barMaximum, 5);
    EXPECT_EQ(m_seen.text, QStringLiteral("Converting per.dat"));
    EXPECT_EQ(m_window.result(), QDialog::Accepted);
    EXPECT_FALSE(m_window.isVisible());
}

TEST_F(ConversionWindowTest, CancelConvertsNothing) {
    auto* cancel = Find<QPushButton>("cancel");
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(m_seen.runs, 0);
    EXPECT_EQ(m_window.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace horvik::test
