#pragma once
// The figures processing stores for one computed time sheet, each with the
// field it goes to: the payment's, the employee's figures to date, the
// deduction lines, the PRSA row, the expense and benefit rows, the weeks of
// the PRSI classes, the sheet's own totals and the audit row's copy of the
// payment.
//
// Each field holds only so much (the catalogue's widths: the period's
// taxable pay on a payment no more than 999,999.99, the employee's gross
// pay to date no more than 999,999,999.99), however large the sheet the
// time-sheet form took.  A computed sheet is checked against its fields
// before anything of it is written, and a figure that would not fit is said
// in the clerk's words, naming the figure and the most its field holds, so
// that the table never refuses it in its own.

#include <string>
#include <string_view>
#include <vector>

#include "calc/sheet_computation.h"
#include "data/stored_figures.h"
#include "payrun/payment_writer.h"

namespace tv {

// Every figure WriteSheetRecords stores for the sheet, the payment's own
// first, then the period's totals, the figures to date and the other rows.
// Each payment figure is followed by the copies of it the payment's audit
// row keeps (TRANSLOG, some of its fields narrower than the payment's): a
// payment rolled back is recalled from that copy alone, so what it cannot
// hold is refused as what the payment cannot.
// The weeks of a PRSI class are those the class history holds now plus
// the sheet's.  The sheet's totals, net and actual pay (WEEKLY) are checked
// by SheetFiguresRefusal.
std::vector<StoredFigure> ProcessedFigures(ProcessingTables& tables, const SheetInput& in,
                                           const SheetResult& result);

// Why the computed sheet cannot be stored: the first figure its field
// cannot hold, as "USC would be 80,000,000.00 (worked out from this time
// sheet), but cannot be more than 9,999,999.99".  Empty when every figure
// fits.
std::string ProcessedFiguresRefusal(ProcessingTables& tables, const SheetInput& in,
                                    const SheetResult& result);

}  // namespace tv
