#pragma once

#include "reports/pages/PageStream.h"
#include "reports/script/Report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>

#include <map>

class QIODevice;
class QPainter;

namespace horvik {

// A QFont of a report font at a size in points (scaled by the zoom).
[[nodiscard]] QFont QtFontOf(const ReportFont& font, double zoom = 1.0);

// The metrics of one fixed-resolution device, whatever prints or shows the pages later: so a run's
// text, PDF and report file hold the same pages. Needs a QGuiApplication.
class DeviceMetrics final : public ReportMetrics {
public:
    static constexpr int kDotsPerInch = 600;
    DeviceMetrics();
    [[nodiscard]] double CharWidth(const ReportFont& font) const override;
    [[nodiscard]] double LineHeight(const ReportFont& font) const override;
    [[nodiscard]] double TextWidth(const ReportFont& font, const QString& text) const override;

private:
    struct Measured {
        QFontMetricsF metrics;
        double charWidth;
        double lineHeight;
    };
    // Measured once a font: a run asks for the same few fonts at every field it prints.
    const Measured& Of(const ReportFont& font) const;

    QImage m_device;
    mutable std::map<QString, Measured> m_fonts;
    // The font asked last, the common case of the next question.
    mutable ReportFont m_lastFont;
    mutable const Measured* m_last = nullptr;
};

// Draws a page (from 0) on any painter: a device position is inches × the device's pixels per inch ×
// the zoom, rounded. The font state starts unset on each page, since every page sets its own.
void RenderPage(const PageFile& file, int page, QPainter& painter, double dpiX, double dpiY, double zoom,
                bool ruler = false);

// The pages as PDF, one PDF page per page at the report's page size, drawn by the same renderer.
// Returns false when the device cannot be written.
[[nodiscard]] bool WritePdf(const PageFile& file, QIODevice& device);

}  // namespace horvik
