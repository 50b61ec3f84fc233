#include "employees/employee_rpn_figures.h"

#include "platform/values/text.h"
#include "platform/xbase/cursor.h"

namespace tv {

std::optional<EmployeeRpnFigures> ReadEmployeeRpnFigures(xbase::Database& db, int empNo) {
    if (empNo <= 0) return std::nullopt;
    xbase::Cursor e = db.cursor("EMPLOYEE");
    e.setTag("Tag1");
    if (!e.seek(static_cast<double>(empNo)) || e.getInt("EMPNO") != empNo) return std::nullopt;
    EmployeeRpnFigures f;
    f.rpnNum = TrimBlanks(e.getString("RPNNum"));
    f.issued = e.getDate("RPN_ISSUE");
    f.taxBasis = TrimBlanks(e.getString("TAXBASIS"));
    f.taxCredits = e.getMoney("ATAXCREDIT");
    f.cutOff1 = e.getMoney("ACUTOFF1");
    f.stdRate = e.getMoney("STD_RATE");
    f.hiRate = e.getMoney("HI_RATE");
    const char* rates[] = {"USCRATE1", "USCRATE2", "USCRATE3", "USCRATE4"};
    const char* cutOffs[] = {"AUCUTOF1", "AUCUTOF2", "AUCUTOF3", "AUCUTOF4"};
    for (std::size_t i = 0; i < 4; ++i) {
        f.uscRates[i] = e.getMoney(rates[i]);
        f.uscCutOffs[i] = e.getMoney(cutOffs[i]);
    }
    f.uscExempt = e.getString("EXTFMUSC") == "Y";
    f.lpt = e.getMoney("LPT_AMT");
    return f;
}

std::optional<EmploymentIds> ReadEmploymentIds(xbase::Database& db, int empNo) {
    xbase::Cursor e = db.cursor("EMPLOYEE");
    e.setTag("Tag1");
    if (!e.seek(static_cast<double>(empNo))) return std::nullopt;
    return EmploymentIds{TrimBlanks(e.getString("RSINO")), TrimBlanks(e.getString("EMPL_ID"))};
}

}  // namespace tv
