#pragma once

#include <QColor>
#include <QString>
#include <QTime>
#include <QWidget>

#include <map>
#include <span>

class QLabel;
class QPainter;
class QPushButton;

namespace horvik::ui {

// The clock display: an analog face with a second hand, or digital figures without seconds in the
// user's colour, in 12- or 24-hour form.
class ClockFace final : public QWidget {
    Q_OBJECT
public:
    explicit ClockFace(QWidget* parent = nullptr);

    // mode: kAnalogClock or kDigitalClock of the view state; digitalColor as 0xRRGGBB.
    void SetDisplay(int mode, bool militaryTime, int digitalColor);
    void SetTime(QTime time);

    [[nodiscard]] int Mode() const { return m_mode; }
    [[nodiscard]] bool IsMilitaryTime() const { return m_militaryTime; }
    [[nodiscard]] QColor DigitalColor() const { return m_digitalColor; }
    [[nodiscard]] QTime Time() const { return m_time; }
    // What the digital figures read: "14:05" in 24-hour form, "2:05 PM" otherwise.
    [[nodiscard]] QString DigitalText() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintAnalog(QPainter& painter) const;
    void PaintDigital(QPainter& painter) const;

    int m_mode;
    bool m_militaryTime = false;
    QColor m_digitalColor;
    QTime m_time;
};

// The time clock's panel: the date and time labels, the clock display and the ten punch buttons in
// two columns. A button stands for its command and is named after it; a click is only reported, the
// window decides what runs.
class ClockPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ClockPanel(QWidget* parent = nullptr);

    // Texts as the clock tick formats them. The display reads hour, minute and second from timeText
    // (a trailing AM or PM counts); a text without them leaves the display where it was.
    void ShowDateTime(const QString& dateText, const QString& timeText);
    void SetDisplay(int mode, bool militaryTime, int digitalColor);

    // The button of a command of either column; nullptr for any other name.
    [[nodiscard]] QPushButton* Button(const QString& commandName) const;
    [[nodiscard]] ClockFace* Face() const { return m_face; }
    [[nodiscard]] QString DateText() const;
    [[nodiscard]] QString TimeText() const;

    // The time in a text such as "2:05:09 PM" or "14.05.09"; invalid when none is found.
    [[nodiscard]] static QTime ParseTimeText(const QString& timeText);

Q_SIGNALS:
    void commandClicked(const QString& commandName);

private:
    QWidget* MakeColumn(std::span<const char* const> commands);

    QLabel* m_date;
    QLabel* m_time;
    ClockFace* m_face;
    std::map<QString, QPushButton*> m_buttons;
};

}  // namespace horvik::ui
