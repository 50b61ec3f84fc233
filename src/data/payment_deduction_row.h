#pragma once
// A deduction line of a payment (PAYDED) as processing writes it from the
// calculation of a sheet.

#include "calc/sheet_rows.h"
#include "platform/xbase/cursor.h"

namespace tv {

// Writes `line` into the current record of a cursor on PAYDED (being
// appended); a field the line leaves unset keeps what the record held.
// `places` keeps the field numbers from one line to the next.
void WriteSheetDeductionLine(xbase::Cursor& payded, const SheetDeductionLine& line,
                             xbase::FieldPlaces& places);

}  // namespace tv
