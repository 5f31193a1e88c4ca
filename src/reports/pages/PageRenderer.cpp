/*
 * Replays the records of a parsed page file through a QPainter and measures fonts for page layout.
 * RenderPage walks one page in order, keeping the last font record as the state that later texts
 * and lines draw with, and WritePdf runs it over each page on a PDF device. DeviceMetrics measures
 * on an in-memory image of fixed resolution and caches the result per font. Both sides get their
 * fonts from QtFontOf, so measured and drawn fonts are built alike.
 */
#include "reports/pages/PageRenderer.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace horvik {

namespace {

constexpr const char* kMeasure = "Test Print String 12345678";

// Red sits in the low byte, then green, then blue: 255 is pure red, 0xFF0000 pure blue. The top
// byte is ignored.
QColor ColourOf(std::int32_t number) {
    const auto v = static_cast<std::uint32_t>(number);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int Device(double inches, double dpi, double zoom) { return static_cast<int>(std::lround(inches * dpi * zoom)); }

// Ticks come every quarter inch: 12 pixels long at whole inches, 8 at halves, 4 at quarters,
// whatever the zoom. A width of 8.3 inches gives q up to 33, so the last tick is at 8.25.
void DrawRuler(QPainter& p, double dpiX, double dpiY, double zoom, double width, double height) {
    p.save();
    p.setFont(QtFontOf(ReportFont{}, zoom));
    p.setPen(Qt::black);
    for (int q = 0; q <= static_cast<int>(width * 4); ++q) {
        const int x = Device(q / 4.0, dpiX, zoom);
        const int len = q % 4 == 0 ? 12 : q % 2 == 0 ? 8 : 4;
        p.drawLine(x, 0, x, len);
        if (q % 4 == 0 && q > 0) p.drawText(x + 2, 22, QString::number(q / 4));
    }
    for (int q = 0; q <= static_cast<int>(height * 4); ++q) {
        const int y = Device(q / 4.0, dpiY, zoom);
        const int len = q % 4 == 0 ? 12 : q % 2 == 0 ? 8 : 4;
        p.drawLine(0, y, len, y);
        if (q % 4 == 0 && q > 0) p.drawText(14, y + 4, QString::number(q / 4));
    }
    p.restore();
}

}  // namespace

QFont QtFontOf(const ReportFont& font, double zoom) {
    QFont f(font.name);
    f.setPointSizeF(font.size * zoom);
    f.setBold((font.style & ReportFont::kBold) != 0);
    f.setItalic((font.style & ReportFont::kItalic) != 0);
    f.setUnderline((font.style & ReportFont::kUnderline) != 0);
    return f;
}

DeviceMetrics::DeviceMetrics() : m_device(8, 8, QImage::Format_ARGB32) {
    // Qt takes dots per meter, so 600 per inch becomes 23622. Only the image's resolution matters
    // here; nothing is painted on it.
    const int dotsPerMeter = static_cast<int>(std::lround(kDotsPerInch / 0.0254));
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
}

const DeviceMetrics::Measured& DeviceMetrics::Of(const ReportFont& font) const {
    if (m_last != nullptr && m_lastFont.size == font.size && m_lastFont.style == font.style && m_lastFont.name == font.name) {
        return *m_last;
    }
    m_lastFont = font;
    // The upper-cased name lets spellings that differ only in case share one measurement; colour
    // is left out because it changes no size.
    const QString key = font.name.toUpper() + QLatin1Char('|') + QString::number(font.size) + QLatin1Char('|') +
                        QString::number(font.style);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        const QFontMetricsF m(QtFontOf(font), &m_device);
        // The divisor 26 is the length of kMeasure, so the two must change together. An advance of
        // 7800 pixels is 13 inches, 0.5 per character, and 0.6 after widening by a fifth.
        const double charWidth = m.horizontalAdvance(QString::fromLatin1(kMeasure)) / kDotsPerInch / 26.0 * 1.2;
        it = m_fonts.emplace(key, Measured{m, charWidth, m.height() / kDotsPerInch}).first;
    }
    // Inserting into a std::map leaves its other nodes in place, so this pointer survives later
    // insertions; erasing entries would break it.
    m_last = &it->second;
    return *m_last;
}

double DeviceMetrics::CharWidth(const ReportFont& font) const { return Of(font).charWidth; }

double DeviceMetrics::LineHeight(const ReportFont& font) const { return Of(font).lineHeight; }

double DeviceMetrics::TextWidth(const ReportFont& font, const QString& text) const {
    return Of(font).metrics.horizontalAdvance(text) / kDotsPerInch;
}

void RenderPage(const PageFile& file, int page, QPainter& p, double dpiX, double dpiY, double zoom, bool ruler) {
    // PageFile::Page indexes without a check, so a page number out of range has to stop here;
    // nothing is drawn for it.
    if (page < 0 || page >= file.PageCount()) return;
    if (ruler) DrawRuler(p, dpiX, dpiY, zoom, file.PageWidth(), file.PageHeight());
    p.save();
    ReportFont current;
    p.setFont(QtFontOf(current, zoom));
    p.setPen(Qt::black);
    for (const PageItem& item : file.Page(page)) {
        switch (item.kind) {
            case PageRecord::Font:
                current = item.font;
                p.setFont(QtFontOf(current, zoom));
                p.setPen(ColourOf(current.color));
                break;
            case PageRecord::Text: {
                const QFontMetricsF m(p.font(), p.device());
                const int x = Device(item.x, dpiX, zoom);
                const int y = Device(item.y, dpiY, zoom);
                const int w = Device(item.width, dpiX, zoom);
                const int h = static_cast<int>(std::ceil(m.height()));
                if (item.alignment == kAlignRight) {
                    // The box reaches 100000 pixels left of the right edge, so a text wider than
                    // its field runs out to the left instead of being cut. At 600 pixels per inch
                    // and zoom 1, x 1 and width 2 put that edge at 1800.
                    const int right = Device(item.x + item.width, dpiX, zoom);
                    p.drawText(QRect(right - 100000, y, 100000, h), Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip,
                               item.text);
                } else {
                    p.drawText(QRect(x, y, w, h), Qt::AlignLeft | Qt::AlignTop, item.text);
                }
                break;
            }
            case PageRecord::Line: {
                QPen pen(ColourOf(current.color));
                pen.setWidthF(item.penWidth * dpiY * zoom);
                // Restoring afterwards gives the next text its own pen back, since a font record
                // may not come in between.
                p.save();
                p.setPen(pen);
                p.drawLine(Device(item.x, dpiX, zoom), Device(item.y, dpiY, zoom), Device(item.x2, dpiX, zoom),
                           Device(item.y2, dpiY, zoom));
                p.restore();
                break;
            }
            default: break;
        }
    }
    p.restore();
}

bool WritePdf(const PageFile& file, QIODevice& device) {
    QPdfWriter writer(&device);
    writer.setTitle(file.ReportName());
    // RenderPage gets this same resolution and zoom 1 below, so its positions land at their true
    // inches.
    writer.setResolution(DeviceMetrics::kDotsPerInch);
    writer.setPageSize(QPageSize(QSizeF(file.PageWidth(), file.PageHeight()), QPageSize::Inch, QString(),
                                 QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    for (int page = 0; page < file.PageCount(); ++page) {
        // The writer begins with its first page open, so only the second and later pages need a
        // new one.
        if (page > 0) writer.newPage();
        RenderPage(file, page, painter, DeviceMetrics::kDotsPerInch, DeviceMetrics::kDotsPerInch, 1.0);
    }
    return painter.end();
}

}  // namespace horvik
