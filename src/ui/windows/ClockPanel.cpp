/*
 * Shows the date and time and offers the punch buttons. A tick enters through ShowDateTime, which
 * puts both texts on the labels as they are and parses the time text into a QTime for the face;
 * the face then repaints as a dial or as figures, by the mode SetDisplay last gave it. The buttons
 * are built once, in the constructor, from two lists of command names, and a click leaves as a
 * signal carrying the command's name.
 */
#include "ui/windows/ClockPanel.h"

#include "core/CommandCatalogue.h"
#include "shell/ViewState.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace horvik::ui {

namespace {

constexpr int kFaceSide = 150;

// Drops whatever stands above the low 24 bits; fromRgb ignores alpha, so the colour is opaque, and
// 0xFF0000 gives full red.
QColor ColourOf(int rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb) & 0xFFFFFFu); }

}  // namespace

ClockFace::ClockFace(QWidget* parent) : QWidget(parent), m_mode(kDigitalClock), m_digitalColor(ColourOf(0xFFFFFF)) {
    setObjectName(QStringLiteral("ClockFace"));
    setMinimumSize(120, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ClockFace::SetDisplay(int mode, bool militaryTime, int digitalColor) {
    // An unknown mode counts as digital, so m_mode holds one of the two constants and paintEvent
    // needs no third case.
    m_mode = mode == kAnalogClock ? kAnalogClock : kDigitalClock;
    m_militaryTime = militaryTime;
    m_digitalColor = ColourOf(digitalColor);
    update();
}

void ClockFace::SetTime(QTime time) {
    // An invalid time keeps the last good one on show, and an unchanged one costs no repaint.
    if (!time.isValid() || time == m_time) return;
    m_time = time;
    update();
}

QString ClockFace::DigitalText() const {
    if (!m_time.isValid()) return QString();
    if (m_militaryTime) return m_time.toString(QStringLiteral("HH:mm"));
    // Otherwise the workstation's own short form: 24 hours where the region counts so, 12 elsewhere. The
    // seconds never show on the face, and the blanks some locales put before AM/PM are plain ones here.
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?|\\s*t+"));
    QString format = locale().timeFormat(QLocale::ShortFormat);
    // Turns "h:mm:ss AP" into "h:mm AP"; a zone mark goes too, together with the blanks before it.
    format.remove(seconds);
    QString text = locale().toString(m_time, format.trimmed());
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

QSize ClockFace::sizeHint() const { return {kFaceSide, kFaceSide}; }

void ClockFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_mode == kAnalogClock) {
        PaintAnalog(painter);
    } else {
        PaintDigital(painter);
    }
}

void ClockFace::PaintAnalog(QPainter& painter) const {
    const int side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    // From here the shorter side measures 200 units around the centre, so a 300 by 150 widget
    // draws at 0.75. The ring reaches 96 plus half its pen, 97.5, and stays within the 100
    // available.
    painter.scale(side / 200.0, side / 200.0);

    painter.setPen(QPen(palette().color(QPalette::WindowText), 3));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawEllipse(QPointF(0, 0), 96, 96);
    for (int mark = 0; mark < 60; ++mark) {
        const bool hourMark = mark % 5 == 0;
        painter.setPen(QPen(palette().color(QPalette::WindowText), hourMark ? 4 : 1));
        painter.drawLine(QPointF(0, hourMark ? -78 : -84), QPointF(0, -90));
        // Sixty turns of 6 degrees make a full circle, so the hands below start from 12 o'clock
        // again.
        painter.rotate(6.0);
    }
    if (!m_time.isValid()) return;

    const double seconds = m_time.second();
    const double minutes = m_time.minute() + seconds / 60.0;
    // The fractions let the slower hands creep: 14:30:00 gives 2.5 hours, which is 75 degrees, not
    // 60.
    const double hours = (m_time.hour() % 12) + minutes / 60.0;
    const auto hand = [&painter](double degrees, double length, double thickness, const QColor& colour) {
        // Without save and restore each hand's angle would add to the one before.
        painter.save();
        painter.rotate(degrees);
        painter.setPen(QPen(colour, thickness, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, 12), QPointF(0, -length));
        painter.restore();
    };
    const QColor text = palette().color(QPalette::WindowText);
    hand(hours * 30.0, 50, 7, text);
    hand(minutes * 6.0, 75, 4, text);
    hand(seconds * 6.0, 82, 1.5, QColor(Qt::red));
    painter.setBrush(text);
    painter.drawEllipse(QPointF(0, 0), 4, 4);
}

void ClockFace::PaintDigital(QPainter& painter) const {
    // A dark ground, since the figures default to white.
    painter.fillRect(rect(), QColor(Qt::black));
    const QString text = DigitalText();
    if (text.isEmpty()) return;
    QFont font = painter.font();
    font.setBold(true);
    // Begins at half the height, 75 pixels for a height of 150; the loop below goes down by 2 and
    // gives up at 10 or less, even if the text is still too wide.
    font.setPixelSize(std::max(10, height() / 2));
    painter.setFont(font);
    // Shrink until the figures fit the width.
    while (font.pixelSize() > 10 && painter.fontMetrics().horizontalAdvance(text) > width() - 8) {
        font.setPixelSize(font.pixelSize() - 2);
        // The loop measures with the painter's font, so the smaller one must be set before the
        // next test.
        painter.setFont(font);
    }
    painter.setPen(m_digitalColor);
    painter.drawText(rect(), Qt::AlignCenter, text);
}

ClockPanel::ClockPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ClockPanel"));
    setMinimumHeight(kMinimumClockPanelHeight);

    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("DateLabel"));
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("TimeLabel"));
    for (QLabel* label : {m_date, m_time}) {
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.4);
        label->setFont(font);
    }
    m_face = new ClockFace(this);

    auto* middle = new QVBoxLayout;
    middle->addWidget(m_date);
    middle->addWidget(m_face, 1);
    middle->addWidget(m_time);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(MakeColumn(ClockPanelLeftColumn()));
    layout->addLayout(middle, 1);
    layout->addWidget(MakeColumn(ClockPanelRightColumn()));
}

// Builds one column and enters its buttons in m_buttons under their command names, for Button to
// find. The names must be in the catalogue, as each entry is read at once.
QWidget* ClockPanel::MakeColumn(std::span<const char* const> commands) {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const char* name : commands) {
        const CommandInfo* command = FindCommand(QLatin1String(name));
        Q_ASSERT(command != nullptr);
        const QString commandName = QString::fromLatin1(command->name);
        auto* button = new QPushButton(ClockPanelCaption(*command), column);
        button->setObjectName(commandName);
        button->setFocusPolicy(Qt::NoFocus);  // a punch must not take the focus from the clocked-in list
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        connect(button, &QPushButton::clicked, this, [this, commandName] { Q_EMIT commandClicked(commandName); });
        layout->addWidget(button);
        m_buttons.emplace(commandName, button);
    }
    // Taken after the buttons are in, so that a narrow window cannot cut their captions.
    column->setMinimumWidth(column->sizeHint().width());
    return column;
}

void ClockPanel::ShowDateTime(const QString& dateText, const QString& timeText) {
    m_date->setText(dateText);
    m_time->setText(timeText);
    m_face->SetTime(ParseTimeText(timeText));
}

void ClockPanel::SetDisplay(int mode, bool militaryTime, int digitalColor) {
    m_face->SetDisplay(mode, militaryTime, digitalColor);
}

QPushButton* ClockPanel::Button(const QString& commandName) const {
    const auto found = m_buttons.find(commandName);
    return found == m_buttons.end() ? nullptr : found->second;
}

QString ClockPanel::DateText() const { return m_date->text(); }
QString ClockPanel::TimeText() const { return m_time->text(); }

// Searches the text for the first match rather than matching it whole. "2:05:09 PM" yields 2, 05,
// 09 and P, hence 14:05:09; "12:30 a.m." becomes 00:30:00.
QTime ClockPanel::ParseTimeText(const QString& timeText) {
    static const QRegularExpression pattern(
        QStringLiteral(R"((\d{1,2})[:.](\d{2})(?:[:.](\d{2}))?(?:\s*([AaPp])\.?[Mm]?\.?)?)"));
    const QRegularExpressionMatch match = pattern.match(timeText);
    if (!match.hasMatch()) return QTime();
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    const QString half = match.captured(4).toUpper();
    // A half-day mark counts only with an hour from 1 to 12, so "14:05 PM" stays 14:05.
    if (!half.isEmpty() && hour >= 1 && hour <= 12) {
        if (half == QLatin1String("P") && hour != 12) hour += 12;
        if (half == QLatin1String("A") && hour == 12) hour = 0;
    }
    // Figures out of range, such as 25:00, make an invalid QTime, which SetTime ignores.
    return QTime(hour, minute, second);
}

}  // namespace horvik::ui
