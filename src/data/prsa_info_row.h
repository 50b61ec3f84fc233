#pragma once
// The PRSA relief record of a payment (PRSAINFO) as processing writes it
// from the calculation of a sheet.

#include "calc/sheet_rows.h"
#include "platform/xbase/cursor.h"

namespace tv {

// Writes `info` into the current record of a cursor on PRSAINFO (being
// appended).  `places` keeps the field numbers from one record to the next.
void WriteSheetPrsaInfo(xbase::Cursor& prsaInfo, const SheetPrsaInfo& info,
                        xbase::FieldPlaces& places);

}  // namespace tv
