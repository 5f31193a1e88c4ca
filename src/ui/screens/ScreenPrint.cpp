/*
 * Prints a widget as a picture: the dialog sets up the printer, the widget is grabbed into a
 * pixmap, and that is drawn scaled on one page.
 */
#include "ui/screens/ScreenPrint.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <algorithm>

namespace horvik::ui {

QRect FittedRect(QSize content, QRect page) {
    // Keeps zero widths and heights out of the divisions below.
    if (content.isEmpty() || page.isEmpty()) return {page.topLeft(), QSize(0, 0)};
    // The smaller ratio wins, so neither side overflows: 800x600 on a 1600x900 page gives min(2.0,
    // 1.5) = 1.5, hence 1200x900.
    const double scale = std::min(static_cast<double>(page.width()) / content.width(),
                                  static_cast<double>(page.height()) / content.height());
    return {page.topLeft(),
            QSize(static_cast<int>(content.width() * scale), static_cast<int>(content.height() * scale))};
}

void PrintFitted(QWidget& widget, QPagedPaintDevice& device) {
    const QPixmap shot = widget.grab();
    QPainter painter(&device);
    const QRect page(QPoint(0, 0), QSize(device.width(), device.height()));
    painter.drawPixmap(FittedRect(shot.size(), page), shot);
}

void PrintScreen(QWidget& widget) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, &widget);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintFitted(widget, printer);
}

}  // namespace horvik::ui
