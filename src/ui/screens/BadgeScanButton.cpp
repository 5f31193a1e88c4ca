/*
 * Attaches a Scan button to a record screen's badge box; each click runs a capture dialog on the
 * current scanner and puts the captured code in the box.
 */
#include "ui/screens/BadgeScanButton.h"

#include "store/schema/PerTable.h"
#include "ui/screens/RecordScreenWidget.h"

#include <QLineEdit>
#include <QPushButton>

namespace horvik::ui {

namespace {

const QString kBadgeBox = QStringLiteral("dScanID");

void CaptureBadge(RecordScreenWidget& screen, BadgeScanner* scanner, ScanLookup lookup, Interaction& ui) {
    if (scanner == nullptr) {
        ui.ShowError(QString::fromLatin1(kScannerNotSetUp));
        return;
    }
    if (!BadgeCapture::CanBegin(*scanner, ui)) return;
    BadgeCapture capture(*scanner, lookup, ui, screen.Model().Image().Text(Per::Link));
    // A cancelled dialog, or one that ends without a code, leaves the box unchanged.
    if (!ui.RunDialog(capture) || !capture.Code()) return;
    if (auto* box = qobject_cast<QLineEdit*>(screen.Editor(kBadgeBox))) box->setText(*capture.Code());
}

}  // namespace

void AddBadgeScanButton(RecordScreenWidget& screen, std::function<BadgeScanner*()> scanner, ScanLookup lookup,
                        Interaction& ui) {
    QPushButton* scan = screen.AddFieldButton(kBadgeBox, QStringLiteral("Scan"), QStringLiteral("ScanBadge"));
    if (scan == nullptr) return;
    // The scanner is looked up anew on each click. The connection ends with the screen, its
    // context object, but ui is held by reference and must live as long.
    QObject::connect(scan, &QPushButton::clicked, &screen, [&screen, scanner = std::move(scanner), lookup, &ui] {
        CaptureBadge(screen, scanner(), lookup, ui);
    });
}

}  // namespace horvik::ui
