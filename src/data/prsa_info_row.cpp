/*
 * Maps a sheet's computed PRSA relief figures onto PRSAINFO's fields by name, one RowWriter call
 * per field.
 */
#include "data/prsa_info_row.h"

#include "data/row_writer.h"
#include "data/table_names.h"

namespace tv {

void WriteSheetPrsaInfo(xbase::Cursor& prsaInfo, const SheetPrsaInfo& info,
                        xbase::FieldPlaces& places) {
    // Each write takes its field number from the shared places, so keep these calls in one order
    // for every record.
    RowWriter w(prsaInfo, places);
    w.date(fld::PRDATE, info.payDate);
    w.text(fld::SCHEMEREF, info.schemeRef);
    w.text(fld::PROVID, info.providerId);
    w.integer(fld::EMPNO, info.empNo);
    w.money(fld::PRSAEE, info.prsaEe);
    w.money(fld::PRSAALLOW, info.allowance);
    w.money(fld::ANNUALEARN, info.annualEarnings);
    w.money(fld::PERCENT, info.percent);
    w.money(fld::PRSAER, info.prsaEr);
    w.integer(fld::END_WEEK, info.endWeek);
    w.integer(fld::SRT_WEEK, info.startWeek);
    w.money(fld::PENS_AMT, info.pension);
    w.money(fld::RAC_AMT, info.relievedRac);
    w.date(fld::DOB, info.dob);
    w.integer(fld::WEEKNO, info.weekNo);
    w.text(fld::PayNdx, info.payNdx);
}

}  // namespace tv
