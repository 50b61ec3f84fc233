#pragma once
// The gross-to-net calculation of one time sheet: the snapshot of what the
// tables hold before the sheet in (calc/sheet_input.h), everything
// processing writes for it out (calc/sheet_result.h).  A pure computation,
// so that it can be tested against hand-checked figures and the payment
// writer can post the whole result as one all-or-nothing write group.
//
// It runs the named steps of calc/sheet_steps.h in order and fills the
// payment and employee records from their results.

#include "calc/sheet_input.h"
#include "calc/sheet_result.h"

namespace tv {

// Computes one sheet.  Throws std::invalid_argument for a run outside the
// three intervals.
SheetResult ComputeSheet(const SheetInput& in);

}  // namespace tv
