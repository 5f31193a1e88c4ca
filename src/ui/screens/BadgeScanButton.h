#pragma once

#include "access/devices/ScanSetup.h"

#include <functional>

namespace horvik::ui {

class RecordScreenWidget;

// Puts "Scan" beside the employee screen's badge code ("Card Barcode"): the scanner's next code fills the
// box, unless another active employee holds it; "Card Scanner not setup. ..." while the port is closed.
// scanner gives the workstation's scanner at the time of the click (none before the clock starts).
void AddBadgeScanButton(RecordScreenWidget& screen, std::function<BadgeScanner*()> scanner, ScanLookup lookup,
                        Interaction& ui);

}  // namespace horvik::ui
