#include "core/ReadyCounter.h"
#include "ui/reports/PreviewWindow.h"

#include <QAction>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "support/QuietInteraction.h"

namespace horvik::test {
namespace {

PageFile ThreePages() {
    PageWriter w;
    w.Start(QStringLiteral("Hours"), 8, 10);
    for (int p = 1; p <= 3; ++p) {
        if (p > 1) w.PageEnd();
        w.Font(ReportFont{});
        w.Text(0.3, 0.2, 3, kAlignLeft, QStringLiteral("Page %1").arg(p));
    }
    w.Finish();
    return PageFile::Read(w.Bytes(), QStringLiteral("hours.rpt"));
}

class PreviewWindowTest : public ::testing::Test {
protected:
    ReadyCounter m_ready;
    QuietInteraction m_interaction{m_ready};
};

TEST_F(PreviewWindowTest, KeysTurnPagesWithinTheReport) {
    PreviewWindow window(ThreePages(), m_interaction, false, QStringLiteral("/exp/"));
    window.resize(800, 600);
    window.show();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;  // from 1
    };
    const Step steps[] = {
        {Qt::Key_End, Qt::NoModifier, 3},           {Qt::Key_PageDown, Qt::ControlModifier, 3},
        {Qt::Key_PageUp, Qt::ControlModifier, 2},   {Qt::Key_Home, Qt::NoModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},   {Qt::Key_PageDown, Qt::ControlModifier, 2},
    };
    for (const Step& s : steps) {
        QTest::keyClick(&window, s.key, s.modifiers);
        EXPECT_EQ(window.Model().Page() + 1, s.page) << s.key;
        EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("PageStatus"))->text().startsWith(
            QStringLiteral("Page %1 of 3").arg(s.page)));
    }
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Hours"));
    QTest::keyClick(&window, Qt::Key_R);
    EXPECT_TRUE(window.Model().Ruler());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PreviewWindowTest, ZoomStaysBetweenAQuarterAndTwice) {
    PreviewWindow window(ThreePages(), m_interaction, true, QStringLiteral("/exp/"));
    window.show();
    for (int i = 0; i < 12; ++i) QTest::keyClick(&window, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(window.Model().Zoom(), 2.0);
    EXPECT_TRUE(window.StatusText().endsWith(QStringLiteral("Zoom 200%")));
    QTest::keyClick(&window, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(window.Model().Zoom(), 1.75);
    for (int i = 0; i < 12; ++i) QTest::keyClick(&window, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(window.Model().Zoom(), 0.25);
    QTest::keyClick(&window, Qt::Key_F);
    EXPECT_GE(window.Model().Zoom(), 0.25);
    EXPECT_LE(window.Model().Zoom(), 2.0);
}

TEST_F(PreviewWindowTest, PrintingNeedsTheRight) {
    for (bool right : {false, true}) {
        SCOPED_TRACE(right);
        PreviewWindow window(ThreePages(), m_interaction, right, QStringLiteral("/exp/"));
        int printed = 0;
        window.print = [&printed](const PageFile&) { ++printed; };
        QAction* print = nullptr;
        for (QAction* a : window.findChildren<QAction*>()) {
            if (a->toolTip() == QStringLiteral("Print [P]")) print = a;
        }
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->isEnabled(), right);
        window.show();
        QTest::keyClick(&window, Qt::Key_P);
        EXPECT_EQ(printed, right ? 1 : 0);
    }
}

}  // namespace
}  // namespace horvik::test
