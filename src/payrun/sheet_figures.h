#pragma once
// The figures a time sheet stores that are worked out rather than typed:
// its totals, summed from its pay lines and its social welfare payment,
// and the net and actual pay of its preview.
//
// Each of them goes into a number field of the sheet's WEEKLY row, which
// holds only so much: pay outside gross pay no more than 999,999.99, the
// small-benefit exemption no more than 9,999.99, however large the lines
// that feed them may be.  A sheet is checked against its fields before it
// is written, and a figure that does not fit is said in the clerk's words,
// naming the box typed and the figure it feeds, so that the table never
// refuses it in its own.

#include <string>
#include <string_view>

#include "payrun/timesheet_store.h"

namespace tv {

// Why the sheet's worked-out figures cannot be stored: the first that its
// field cannot hold, as "Pay outside gross pay would be 1,000,000.00
// (Amount + the time sheet's other pay outside gross pay), but cannot be
// more than 999,999.99".  `typed` names what was typed and changed the
// sheet ("Amount", "this item's Units"); empty when nothing typed did
// (the figure is then said to come from the time sheet's pay items).
// Empty when every figure fits.
std::string SheetFiguresRefusal(const StoredSheet& sheet, std::string_view typed);

}  // namespace tv
