#pragma once

#include <QString>

namespace horvik {

// The preview's state without its window: the page shown, the zoom between 0.25 and 2.0, the ruler,
// and the zooms that fit the page to the view.
class PreviewModel {
public:
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 2.0;
    static constexpr double kZoomStep = 0.25;

    // The page size in inches and the pixels per inch of the screen at zoom 1.
    PreviewModel(int pageCount, double pageWidth, double pageHeight, double dpiX, double dpiY);

    [[nodiscard]] int Page() const { return m_page; }  // from 0
    [[nodiscard]] int PageCount() const { return m_pageCount; }
    [[nodiscard]] double Zoom() const { return m_zoom; }
    [[nodiscard]] bool Ruler() const { return m_ruler; }

    // Each returns whether anything changed.
    bool GoTo(int page);
    bool Next() { return GoTo(m_page + 1); }
    bool Previous() { return GoTo(m_page - 1); }
    bool First() { return GoTo(0); }
    bool Last() { return GoTo(m_pageCount - 1); }
    bool SetZoom(double zoom);
    bool ZoomIn() { return SetZoom(m_zoom + kZoomStep); }
    bool ZoomOut() { return SetZoom(m_zoom - kZoomStep); }
    // (view width − 25) / page width in pixels at zoom 1.
    bool ZoomPageWidth(int viewWidth);
    // The smaller of the two ratios of view to page.
    bool ZoomFullPage(int viewWidth, int viewHeight);
    void ToggleRuler() { m_ruler = !m_ruler; }
    // A new file in the preview: its pages from the first.
    void Reset(int pageCount, double pageWidth, double pageHeight);

    // "Page n of m" and "Zoom n%".
    [[nodiscard]] QString PageText() const;
    [[nodiscard]] QString ZoomText() const;
    // The page's size in device pixels at the zoom.
    [[nodiscard]] int PixelWidth() const;
    [[nodiscard]] int PixelHeight() const;

private:
    int m_pageCount;
    double m_width;
    double m_height;
    double m_dpiX;
    double m_dpiY;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_ruler = false;
};

}  // namespace horvik
