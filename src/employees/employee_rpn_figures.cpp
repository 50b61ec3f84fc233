/*
 * Copies fields of the employee's own row into plain structs for display. Both readers seek by
 * employee number, and neither changes the table.
 */
#include "employees/employee_rpn_figures.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "platform/xbase/cursor.h"

namespace tv {

std::optional<EmployeeRpnFigures> ReadEmployeeRpnFigures(xbase::Database& db, int empNo) {
    // Numbers of 0 or below are refused without a seek.
    if (empNo <= 0) return std::nullopt;
    xbase::Cursor e = db.cursor(tbl::Employee);
    // The EMPNO check turns a seek that stopped on a neighbouring row into "none".
    if (!SeekBy(e, key::EmployeeByNumber(empNo)) || e.getInt(fld::EMPNO) != empNo)
        return std::nullopt;
    EmployeeRpnFigures f;
    f.rpnNum = TrimBlanks(e.getString(fld::RPNNum));
    f.issued = e.getDate(fld::RPN_ISSUE);
    f.taxBasis = TrimBlanks(e.getString(fld::TAXBASIS));
    f.taxCredits = e.getMoney(fld::ATAXCREDIT);
    f.cutOff1 = e.getMoney(fld::ACUTOFF1);
    f.stdRate = e.getMoney(fld::STD_RATE);
    f.hiRate = e.getMoney(fld::HI_RATE);
    std::string_view rates[] = {fld::USCRATE1, fld::USCRATE2, fld::USCRATE3, fld::USCRATE4};
    std::string_view cutOffs[] = {fld::AUCUTOF1, fld::AUCUTOF2, fld::AUCUTOF3, fld::AUCUTOF4};
    for (std::size_t i = 0; i < 4; ++i) {
        f.uscRates[i] = e.getMoney(rates[i]);
        f.uscCutOffs[i] = e.getMoney(cutOffs[i]);
    }
    // EXTFMUSC is compared untrimmed, so only exactly "Y" counts.
    f.uscExempt = e.getString(fld::EXTFMUSC) == "Y";
    f.lpt = e.getMoney(fld::LPT_AMT);
    return f;
}

std::optional<EmploymentIds> ReadEmploymentIds(xbase::Database& db, int empNo) {
    xbase::Cursor e = db.cursor(tbl::Employee);
    // Here only the seek's result decides; EMPNO is not compared.
    if (!SeekBy(e, key::EmployeeByNumber(empNo))) return std::nullopt;
    return EmploymentIds{TrimBlanks(e.getString(fld::RSINO)),
                         TrimBlanks(e.getString(fld::EMPL_ID))};
}

}  // namespace tv
