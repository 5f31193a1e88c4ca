/*
 * Holds what a print preview shows and limits each change: page moves go through GoTo and zoom
 * changes through SetZoom, which clamp the request and report whether the state really changed.
 */
#include "reports/pages/PreviewModel.h"

#include <algorithm>
#include <cmath>

namespace horvik {

// At least one page is assumed even for none, as std::clamp in GoTo needs an upper bound not below
// 0.
PreviewModel::PreviewModel(int pageCount, double pageWidth, double pageHeight, double dpiX, double dpiY)
    : m_pageCount(std::max(1, pageCount)), m_width(pageWidth), m_height(pageHeight), m_dpiX(dpiX), m_dpiY(dpiY) {}

bool PreviewModel::GoTo(int page) {
    const int target = std::clamp(page, 0, m_pageCount - 1);
    if (target == m_page) return false;
    m_page = target;
    return true;
}

bool PreviewModel::SetZoom(double zoom) {
    // Zooming in from 1.9 asks for 2.15 and gets 2.0.
    const double z = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (z == m_zoom) return false;
    m_zoom = z;
    return true;
}

// An 8 inch page at 100 pixels per inch in a view of 825 pixels gives zoom 1.
bool PreviewModel::ZoomPageWidth(int viewWidth) { return SetZoom((viewWidth - 25) / (m_width * m_dpiX)); }

bool PreviewModel::ZoomFullPage(int viewWidth, int viewHeight) {
    return SetZoom(std::min(viewWidth / (m_width * m_dpiX), viewHeight / (m_height * m_dpiY)));
}

// Zoom, ruler and resolution carry over to the new file.
void PreviewModel::Reset(int pageCount, double pageWidth, double pageHeight) {
    m_pageCount = std::max(1, pageCount);
    m_width = pageWidth;
    m_height = pageHeight;
    m_page = 0;
}

QString PreviewModel::PageText() const {
    return QStringLiteral("Page ") + QString::number(m_page + 1) + QStringLiteral(" of ") + QString::number(m_pageCount);
}

QString PreviewModel::ZoomText() const {
    return QStringLiteral("Zoom ") + QString::number(std::lround(m_zoom * 100)) + QLatin1Char('%');
}

int PreviewModel::PixelWidth() const { return static_cast<int>(std::lround(m_width * m_dpiX * m_zoom)); }
int PreviewModel::PixelHeight() const { return static_cast<int>(std::lround(m_height * m_dpiY * m_zoom)); }

}  // namespace horvik
