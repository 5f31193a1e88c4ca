#pragma once

#include <QRect>
#include <QSize>

class QPagedPaintDevice;
class QWidget;

namespace horvik::ui {

// Where content of a size goes on a page: as large as fits, its proportions kept, at the top left.
[[nodiscard]] QRect FittedRect(QSize content, QRect page);
// Draws the widget as it shows on one page of the device, scaled to fit.
void PrintFitted(QWidget& widget, QPagedPaintDevice& device);
// The print dialog, then the widget on the chosen printer; nothing when the dialog is cancelled.
void PrintScreen(QWidget& widget);

}  // namespace horvik::ui
