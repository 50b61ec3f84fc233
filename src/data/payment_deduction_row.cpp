#include "data/payment_deduction_row.h"

#include "data/row_writer.h"
#include "data/table_names.h"

namespace tv {

void WriteSheetDeductionLine(xbase::Cursor& payded, const SheetDeductionLine& line,
                             xbase::FieldPlaces& places) {
    RowWriter w(payded, places);
    w.integer(fld::EMPNO, line.empNo);
    w.text(fld::TYPE, line.type);
    w.integer(fld::WEEKNO, line.weekNo);
    w.text(fld::PayNdx, line.payNdx);
    w.text(fld::DESC, line.desc);
    w.money(fld::AMT, line.amount);
    w.maybeFlag(fld::NOTAX, line.noTax);
    w.maybeFlag(fld::NOPRSI, line.noPrsi);
    w.text(fld::NOMCODE, line.nomCode);
    w.maybeMoney(fld::ERCONT, line.erCont);
    w.maybeText(fld::NOMER, line.nomEr);
    w.maybeFlag(fld::NOLEVY, line.noLevy);
}

}  // namespace tv
