/*
 * Checks the clock panel and its face without a main window: captions and places of the punch
 * buttons, painting in both display modes, the digital figures and the reading of time texts. A
 * tick text passes through the panel, which keeps it as given, and its parsed time goes on to the
 * face, which draws it. Paint tests compare grabbed images with each other, so no stored reference
 * pictures are needed.
 */
#include "ui/windows/ClockPanel.h"

#include "core/CommandCatalogue.h"
#include "shell/ViewState.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include <set>

namespace horvik::ui {
namespace {

// Whether an image holds more than one colour: a blank grab is a failed paint.
bool HasDrawing(const QImage& image) {
    // The first pixel is the reference and one different pixel is enough. An image without pixels
    // runs no loop and counts as blank.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) return true;
        }
    }
    return false;
}

TEST(ClockPanelTest, HoldsTheTenPunchButtonsWithTheirShortcuts) {
    ClockPanel panel;
    const QList<QPushButton*> buttons = panel.findChildren<QPushButton*>();
    EXPECT_EQ(buttons.size(), 10);
    // A set drops repeats, so ten buttons together with ten different captions found in it leave
    // no room for a doubled or an unlisted one.
    std::set<QString> captions;
    for (const QPushButton* button : buttons) captions.insert(button->text());
    for (const char* caption : {"Clock In (F5)", "Email (F11)", "Reports (F7)", "Pause (F3)", "Log In (F9)",
                                "Clock Out (F8)", "My Time (Ctrl+F7)", "Switch Jobs (F6)", "Resume (F4)",
                                "Log Out (F12)"}) {
        EXPECT_EQ(captions.count(QString::fromLatin1(caption)), 1u) << caption;
    }
    // The left column stands left of the right one, each from top to bottom in its order.
    panel.resize(640, 240);
    // Shown before the places are read, because the layout settles the positions of the buttons
    // when the panel is shown.
    panel.show();
    const auto column = [&panel](std::span<const char* const> names) {
        std::vector<QPoint> places;
        for (const char* name : names) {
            const QPushButton* button = panel.Button(QLatin1String(name));
            // A button's own position is relative to its direct parent; mapping to the panel makes
            // the two columns comparable whatever widgets lie between.
            places.push_back(button->mapTo(&panel, QPoint(0, 0)));
        }
        return places;
    };
    const std::vector<QPoint> left = column(ClockPanelLeftColumn());
    const std::vector<QPoint> right = column(ClockPanelRightColumn());
    // The loop below uses one index for both columns, so unequal lengths have to end the test
    // here.
    ASSERT_EQ(left.size(), right.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        EXPECT_LT(left[i].x(), right[i].x());
        if (i > 0) {
            EXPECT_GT(left[i].y(), left[i - 1].y());
        }
    }
}

TEST(ClockPanelTest, BothClockFacesPaintTheTime) {
    ClockPanel panel;
    panel.resize(640, 240);
    panel.ShowDateTime(QStringLiteral("Friday, 3 March 2023"), QStringLiteral("10:10:30"));

    panel.SetDisplay(kDigitalClock, false, 0xFFFFFF);
    const QImage digital = panel.grab().toImage();
    // The face is grabbed apart from the panel because the buttons alone would make a panel
    // picture pass HasDrawing, even with an empty face.
    const QImage digitalFace = panel.Face()->grab().toImage();
    panel.SetDisplay(kAnalogClock, false, 0xFFFFFF);
    const QImage analog = panel.grab().toImage();
    const QImage analogFace = panel.Face()->grab().toImage();

    ASSERT_FALSE(digital.isNull());
    EXPECT_EQ(digital.size(), QSize(640, 240));
    EXPECT_TRUE(HasDrawing(digitalFace));
    EXPECT_TRUE(HasDrawing(analogFace));
    EXPECT_NE(digital, analog);

    // The hands move with the time.
    panel.ShowDateTime(QStringLiteral("Friday, 3 March 2023"), QStringLiteral("4:40:00"));
    // Date, mode, colour and size are as before, so the move from 10:10:30 to 4:40:00 is what can
    // change the picture.
    EXPECT_NE(panel.Face()->grab().toImage(), analogFace);
}

// Without the 24-hour setting the face follows the region: 24 hours in Germany, 12 in the United States.
TEST(ClockPanelTest, DigitalFiguresShowNoSecondsInTheRegionsFormOr24Hours) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // Its short form holds the seconds, which the face never shows.
    const QLocale plain = QLocale::c();
    struct Case {
        QTime time;
        bool military;
        // Held by reference, so the locales above must outlive the table.
        const QLocale& locale;
        const char* expected;
    };
    // With the 24-hour flag 14:05:09 reads 14:05 even in the United States, without it 2:05 PM.
    // Seconds are cut, not rounded: 12:00:59 stays 12:00 PM. Half past midnight is 12:30 AM there,
    // and 00:30 in the 24-hour form.
    const Case cases[] = {
        {QTime(14, 5, 9), true, us, "14:05"},     {QTime(14, 5, 9), false, us, "2:05 PM"},
        {QTime(0, 30, 0), false, us, "12:30 AM"}, {QTime(12, 0, 59), false, us, "12:00 PM"},
        {QTime(7, 3, 0), true, us, "07:03"},      {QTime(14, 5, 9), false, de, "14:05"},
        {QTime(7, 3, 0), false, de, "07:03"},     {QTime(0, 30, 0), true, de, "00:30"},
        {QTime(14, 5, 9), false, plain, "14:05"},
    };
    for (const Case& c : cases) {
        ClockFace face;
        face.setLocale(c.locale);
        face.SetDisplay(kDigitalClock, c.military, 0xFFFFFF);
        face.SetTime(c.time);
        EXPECT_EQ(face.DigitalText(), QLatin1String(c.expected)) << c.locale.name().toStdString() << " " << c.expected;
    }
}

TEST(ClockPanelTest, ReadsTheTimeFromTheTickText) {
    struct Case {
        const char* text;
        QTime expected;
    };
    // Twelve is the special hour: 12:00:01 AM is one second past midnight, while 12:30:00 PM stays
    // 12:30. Dots may replace colons, the day half may be written a.m., and missing seconds count
    // as 0. A text without a time gives an invalid QTime, and two of those compare equal.
    const Case cases[] = {
        {"2:05:09 PM", QTime(14, 5, 9)}, {"12:00:01 AM", QTime(0, 0, 1)}, {"12:30:00 PM", QTime(12, 30, 0)},
        {"14:05:09", QTime(14, 5, 9)},   {"14.05.09", QTime(14, 5, 9)},   {"9:41 a.m.", QTime(9, 41, 0)},
        {"no time", QTime()},
    };
    for (const Case& c : cases) EXPECT_EQ(ClockPanel::ParseTimeText(QLatin1String(c.text)), c.expected) << c.text;

    // A text without a time leaves the display where it was.
    ClockPanel panel;
    panel.ShowDateTime(QString(), QStringLiteral("08:00:00"));
    panel.ShowDateTime(QString(), QStringLiteral("--"));
    EXPECT_EQ(panel.Face()->Time(), QTime(8, 0, 0));
    // The panel's text and the face part here: the text is stored as it came, while the face keeps
    // 08:00 because "--" gave no valid time.
    EXPECT_EQ(panel.TimeText(), QStringLiteral("--"));
}

}  // namespace
}  // namespace horvik::ui
