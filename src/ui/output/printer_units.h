#pragma once
// Report lengths between the default printer and the primary screen.

namespace tv {

// PrinterToScreenUnits for the default printer and the primary screen.
int PrinterToScreenUnits(int length);

}  // namespace tv
