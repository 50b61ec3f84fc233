#include "employees/employee_rpn.h"

#include <stdexcept>

#include "data/company_action.h"
#include "platform/index_key_numbers.h"
#include "platform/values/text.h"
#include "platform/xbase/cursor.h"

namespace tv {

namespace {

constexpr const char* kRates[] = {"USCRATE1", "USCRATE2", "USCRATE3", "USCRATE4"};
constexpr const char* kCuts[] = {"AUCUTOF1", "AUCUTOF2", "AUCUTOF3", "AUCUTOF4"};

xbase::Cursor EmployeeRow(xbase::Database& db, int empNo) {
    xbase::Cursor e = db.cursor("EMPLOYEE");
    e.setTag("Tag1");
    if (!e.seek(static_cast<double>(empNo)) || e.getInt("EMPNO") != empNo)
        throw std::runtime_error("Employee " + std::to_string(empNo) + " not found");
    return e;
}

// The employee's RPN rows: Tag4 from the employee's key to key + "999".
xbase::Cursor RpnRows(xbase::Database& db, int empNo) {
    xbase::Cursor c = db.cursor("RPN");
    c.setTag("Tag4");
    const std::string key = StrKey(empNo, 5);
    c.setScope(key, key + "999");
    return c;
}

EmployeeRpnRow ReadRow(const xbase::Cursor& c) {
    EmployeeRpnRow r;
    r.recno = c.recNo();
    r.empNo = static_cast<int>(c.getInt("EMPNO"));
    r.rpnNum = TrimBlanks(c.getString("RPN_Num"));
    r.firstName = TrimBlanks(c.getString("FNAME"));
    r.lastName = TrimBlanks(c.getString("LNAME"));
    r.ppsn = TrimBlanks(c.getString("PPSNUM"));
    r.employmentId = TrimBlanks(c.getString("EMPL_ID"));
    r.taxBasis = TrimBlanks(c.getString("TAXBASIS"));
    r.exclusionOrder = c.getString("EXL_ORD");
    r.statePension = c.getString("SPC");
    r.prsiClass = TrimBlanks(c.getString("PRSICLASS"));
    r.oldPpsn = TrimBlanks(c.getString("OLD_PPSN"));
    r.note = TrimBlanks(c.getString("Note"));
    r.applied = c.getString("Applied");
    r.prsiExempt = c.getString("EXT_PRSI");
    r.uscExempt = c.getString("EXTFMUSC");
    r.issued = c.getDate("RPN_ISSUE");
    r.start = c.getDate("RPN_SDATE");
    r.end = c.getDate("RPN_EDATE");
    r.cessation = c.getDate("CessDate");
    r.cutOff1 = c.getMoney("ACUTOFF1");
    r.taxCredits = c.getMoney("ATAXCREDIT");
    r.stdRate = c.getMoney("STD_RATE");
    r.hiRate = c.getMoney("HI_RATE");
    r.lpt = c.getMoney("LPT_AMT");
    for (int i = 0; i < 4; ++i) {
        r.uscRates[i] = c.getMoney(kRates[i]);
        r.uscCutOffs[i] = c.getMoney(kCuts[i]);
    }
    r.payForTax = c.getMoney("PAYE_GROSS");
    r.taxPaid = c.getMoney("TAX_PAID");
    r.payForUsc = c.getMoney("USC_GROSS");
    r.uscPaid = c.getMoney("USC_TAX");
    return r;
}

}  // namespace

EmployeeRpnState ReadEmployeeRpnState(xbase::Database& db, int empNo) {
    EmployeeRpnState s;
    s.rosEmpStatus = "Unknown";
    xbase::Cursor e = db.cursor("EMPLOYEE");
    e.setTag("Tag1");
    if (!e.seek(static_cast<double>(empNo)) || e.getInt("EMPNO") != empNo) return s;
    s.employeeBasis = TrimBlanks(e.getString("TAXBASIS"));
    if (e.getBool("ROSReg")) s.rosEmpStatus = "Current";

    // The cessation lines sent, latest week first.
    xbase::Cursor lines = db.cursor("PRSLines");
    int bestWeek = -1;
    std::string confirmed;
    Date finish;
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        if (lines.getInt("EMPNO") != empNo || lines.getString("CeaseNt") != "Y") continue;
        const int week = static_cast<int>(lines.getInt("WEEKNO"));
        if (week <= bestWeek) continue;
        bestWeek = week;
        confirmed = lines.getString("SubmitCfm");
        finish = lines.getDate("FINISHDATE");
    }
    if (bestWeek >= 0 && (confirmed == "P" || confirmed == "Y"))
        s.rosEmpStatus = finish.isBlank() ? "Current" : "Ceased";

    xbase::Cursor rpn = RpnRows(db, empNo);
    for (bool ok = rpn.first(); ok; ok = rpn.next()) s.rpns.push_back(ReadRow(rpn));
    if (!s.rpns.empty()) {
        const EmployeeRpnRow& latest = s.rpns.back();
        s.rpnTaxBasis = latest.taxBasis;
        if (!latest.cessation.isBlank()) {
            s.rosEmpStatus = "Ceased";
            s.cessationText = latest.cessation.toDmy();
        }
    }
    return s;
}

bool UpdateEmployeeFromRpn(xbase::Database& db, int empNo, std::uint32_t recno) {
    xbase::Cursor rpn = db.cursor("RPN");
    if (!rpn.go(recno) || rpn.getInt("EMPNO") != empNo) return false;
    CompanyAction action(db);
    xbase::Cursor e = EmployeeRow(db, empNo);
    e.edit();
    for (const char* f : {"ATAXCREDIT", "ACUTOFF1", "STD_RATE", "USCRATE1", "USCRATE2", "USCRATE3",
                          "USCRATE4", "LPT_AMT", "TAXBASIS", "EXTFMUSC", "HI_RATE", "AUCUTOF1",
                          "AUCUTOF2", "AUCUTOF3", "AUCUTOF4"})
        e.copyField(f, rpn, f);
    e.setString("RPNNum", rpn.getString("RPN_Num"));
    e.setDate("RPN_Issue", rpn.getDate("RPN_ISSUE"));
    e.post();
    action.auditEmployee("RPN", "Updated from RPN: " + TrimBlanks(rpn.getString("RPN_Num")),
                         "Credits, rates and cut-off points", "E", e);
    action.commit();
    return true;
}

bool ClearEmployeeRpns(xbase::Database& db, int empNo) {
    CompanyAction action(db);
    xbase::Cursor rpn = RpnRows(db, empNo);
    std::vector<std::uint32_t> rows;
    for (bool ok = rpn.first(); ok; ok = rpn.next())
        if (rpn.getInt("EMPNO") == empNo) rows.push_back(rpn.recNo());
    rpn.clearScope();
    for (std::uint32_t r : rows)
        if (rpn.go(r)) rpn.deleteRecord();
    xbase::Cursor e = EmployeeRow(db, empNo);
    e.edit();
    e.setString("RPNNum", "");
    e.setString("TaxBasis", "E");
    e.clear("RPN_Issue");
    e.setString("EXTFMUSC", "N");
    for (const char* f : {"Std_Rate", "USCRate1", "USCRate2", "USCRate3", "USCRate4", "LPT_Amt",
                          "ATaxCredit", "ACutOff1", "AUCutOf1", "AUCutOf2", "AUCutOf3", "AUCutOf4"})
        e.setMoney(f, Money());
    e.post();
    action.auditEmployee("RPN", "Cleared RPN",
                         TrimBlanks(e.getString("FNAME")) + " " + TrimBlanks(e.getString("LNAME")),
                         "E", e);
    action.commit();
    return !rows.empty();
}

std::string SetWeekOneBasis(xbase::Database& db, int empNo, bool weekOne) {
    const EmployeeRpnState state = ReadEmployeeRpnState(db, empNo);
    if (!state.weekOneVisible()) return {};
    CompanyAction action(db);
    xbase::Cursor e = EmployeeRow(db, empNo);
    std::string text;
    if (weekOne) {
        if (TrimBlanks(e.getString("TAXBASIS")) != "C") return {};
        e.edit();
        e.setString("TAXBASIS", "W");
        e.post();
        text = "Set Tax Basis to Week One";
    } else {
        e.edit();
        e.setString("TAXBASIS", state.rpnTaxBasis);
        e.post();
        text = "Tax Basis updated to Cumulative from RPN";
    }
    action.auditEmployee("Edt", text, TrimBlanks(e.getString("LNAME")), "E", e);
    action.commit();
    return text;
}

}  // namespace tv
