/*
 * Reads and changes an employee's RPN rows and the RPN figures copied onto the employee row.
 * ReadEmployeeRpnState works the status out in three steps, each able to override the one before
 * it: the registration flag, then the latest confirmed cessation line, then the latest RPN row's
 * cessation date. Each function that changes data opens a CompanyAction, edits and posts the
 * employee row, adds an audit row and then commits. EmployeeRow throws when the employee is
 * missing, while the reader returns a state with status "Unknown".
 */
#include "employees/employee_rpn.h"

#include <stdexcept>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "platform/xbase/cursor.h"

namespace tv {

namespace {

// Index i of each array names USC band i+1, so ReadRow reads a rate and its cut-off in pairs.
constexpr std::string_view kRates[] = {fld::USCRATE1, fld::USCRATE2, fld::USCRATE3, fld::USCRATE4};
constexpr std::string_view kCuts[] = {fld::AUCUTOF1, fld::AUCUTOF2, fld::AUCUTOF3, fld::AUCUTOF4};

xbase::Cursor EmployeeRow(xbase::Database& db, int empNo) {
    xbase::Cursor e = db.cursor(tbl::Employee);
    // A seek can stop on a nearby row, so the EMPNO check is what makes the match exact.
    if (!SeekBy(e, key::EmployeeByNumber(empNo)) || e.getInt(fld::EMPNO) != empNo)
        throw std::runtime_error("Employee " + std::to_string(empNo) + " not found");
    return e;
}

// The employee's RPN rows: Tag4 from the employee's key to key + "999".
xbase::Cursor RpnRows(xbase::Database& db, int empNo) {
    xbase::Cursor c = db.cursor(tbl::Rpn);
    ScopeBy(c, key::RpnByEmployeeNumber(empNo));
    return c;
}

EmployeeRpnRow ReadRow(const xbase::Cursor& c) {
    EmployeeRpnRow r;
    r.recno = c.recNo();
    r.empNo = static_cast<int>(c.getInt(fld::EMPNO));
    r.rpnNum = TrimBlanks(c.getString(fld::RPN_Num));
    r.firstName = TrimBlanks(c.getString(fld::FNAME));
    r.lastName = TrimBlanks(c.getString(fld::LNAME));
    r.ppsn = TrimBlanks(c.getString(fld::PPSNUM));
    r.employmentId = TrimBlanks(c.getString(fld::EMPL_ID));
    r.taxBasis = TrimBlanks(c.getString(fld::TAXBASIS));
    // Unlike the text fields around it, the exclusion order, state pension, applied and exemption
    // codes are kept untrimmed.
    r.exclusionOrder = c.getString(fld::EXL_ORD);
    r.statePension = c.getString(fld::SPC);
    r.prsiClass = TrimBlanks(c.getString(fld::PRSICLASS));
    r.oldPpsn = TrimBlanks(c.getString(fld::OLD_PPSN));
    r.note = TrimBlanks(c.getString(fld::Note));
    r.applied = c.getString(fld::Applied);
    r.prsiExempt = c.getString(fld::EXT_PRSI);
    r.uscExempt = c.getString(fld::EXTFMUSC);
    r.issued = c.getDate(fld::RPN_ISSUE);
    r.start = c.getDate(fld::RPN_SDATE);
    r.end = c.getDate(fld::RPN_EDATE);
    r.cessation = c.getDate(fld::CessDate);
    r.cutOff1 = c.getMoney(fld::ACUTOFF1);
    r.taxCredits = c.getMoney(fld::ATAXCREDIT);
    r.stdRate = c.getMoney(fld::STD_RATE);
    r.hiRate = c.getMoney(fld::HI_RATE);
    r.lpt = c.getMoney(fld::LPT_AMT);
    for (int i = 0; i < 4; ++i) {
        r.uscRates[i] = c.getMoney(kRates[i]);
        r.uscCutOffs[i] = c.getMoney(kCuts[i]);
    }
    r.payForTax = c.getMoney(fld::PAYE_GROSS);
    r.taxPaid = c.getMoney(fld::TAX_PAID);
    r.payForUsc = c.getMoney(fld::USC_GROSS);
    r.uscPaid = c.getMoney(fld::USC_TAX);
    return r;
}

}  // namespace

EmployeeRpnState ReadEmployeeRpnState(xbase::Database& db, int empNo) {
    EmployeeRpnState s;
    // Stays "Unknown" when the employee is missing; that early return also leaves rpns empty and
    // rpnTaxBasis "".
    s.rosEmpStatus = "Unknown";
    xbase::Cursor e = db.cursor(tbl::Employee);
    if (!SeekBy(e, key::EmployeeByNumber(empNo)) || e.getInt(fld::EMPNO) != empNo) return s;
    s.employeeBasis = TrimBlanks(e.getString(fld::TAXBASIS));
    if (e.getBool(fld::ROSReg)) s.rosEmpStatus = "Current";

    // The cessation lines sent, latest week first.
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    int bestWeek = -1;
    std::string confirmed;
    Date finish;
    // Reads the whole line table. Only cessation lines ("Y") count, and the first line seen for
    // the highest week number wins.
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        if (lines.getInt(fld::EMPNO) != empNo || lines.getString(fld::CeaseNt) != "Y") continue;
        const int week = static_cast<int>(lines.getInt(fld::WEEKNO));
        if (week <= bestWeek) continue;
        bestWeek = week;
        confirmed = lines.getString(fld::SubmitCfm);
        finish = lines.getDate(fld::FINISHDATE);
    }
    // Only the latest line decides. For example, week 3 confirmed "Y" and week 5 unconfirmed: week
    // 5 is picked and the status stays as the registration set it.
    if (bestWeek >= 0 && (confirmed == "P" || confirmed == "Y"))
        s.rosEmpStatus = finish.isBlank() ? "Current" : "Ceased";

    xbase::Cursor rpn = RpnRows(db, empNo);
    for (bool ok = rpn.first(); ok; ok = rpn.next()) s.rpns.push_back(ReadRow(rpn));
    if (!s.rpns.empty()) {
        // The last row in the scope's order is taken as the latest RPN.
        const EmployeeRpnRow& latest = s.rpns.back();
        s.rpnTaxBasis = latest.taxBasis;
        // A cessation date on the latest RPN overrides whatever the registration or the lines
        // gave.
        if (!latest.cessation.isBlank()) {
            s.rosEmpStatus = "Ceased";
            s.cessationText = latest.cessation.toDmy();
        }
    }
    return s;
}

bool UpdateEmployeeFromRpn(xbase::Database& db, int empNo, std::uint32_t recno) {
    xbase::Cursor rpn = db.cursor(tbl::Rpn);
    // Returns false before any write group is opened when the row is missing or belongs to another
    // employee.
    if (!rpn.go(recno) || rpn.getInt(fld::EMPNO) != empNo) return false;
    CompanyAction action(db);
    xbase::Cursor e = EmployeeRow(db, empNo);
    e.edit();
    // Each field has the same name in both tables.
    for (std::string_view f :
         {fld::ATAXCREDIT, fld::ACUTOFF1, fld::STD_RATE, fld::USCRATE1, fld::USCRATE2,
          fld::USCRATE3, fld::USCRATE4, fld::LPT_AMT, fld::TAXBASIS, fld::EXTFMUSC, fld::HI_RATE,
          fld::AUCUTOF1, fld::AUCUTOF2, fld::AUCUTOF3, fld::AUCUTOF4})
        e.copyField(f, rpn, f);
    // Anything other than a trimmed "Y" is written as "N".
    e.setString(fld::EXL_ORD, TrimBlanks(rpn.getString(fld::EXL_ORD)) == "Y" ? "Y" : "N");
    e.setString(fld::RPNNum, rpn.getString(fld::RPN_Num));
    e.setDate(fld::RPN_ISSUE, rpn.getDate(fld::RPN_ISSUE));
    e.post();
    action.auditEmployee("RPN", "Updated from RPN: " + TrimBlanks(rpn.getString(fld::RPN_Num)),
                         "Credits, rates and cut-off points", "E", e);
    action.commit();
    return true;
}

bool ClearEmployeeRpns(xbase::Database& db, int empNo) {
    CompanyAction action(db);
    xbase::Cursor rpn = RpnRows(db, empNo);
    std::vector<std::uint32_t> rows;
    // Record numbers are gathered first, and the deletes are done only after the scope is lifted,
    // so the loop that finds rows does not also delete them.
    for (bool ok = rpn.first(); ok; ok = rpn.next())
        if (rpn.getInt(fld::EMPNO) == empNo) rows.push_back(rpn.recNo());
    rpn.clearScope();
    for (std::uint32_t r : rows)
        if (rpn.go(r)) rpn.deleteRecord();
    xbase::Cursor e = EmployeeRow(db, empNo);
    e.edit();
    e.setString(fld::RPNNum, "");
    // Basis "E" is the value left for an employee without an RPN.
    e.setString(fld::TAXBASIS, "E");
    e.clear(fld::RPN_ISSUE);
    e.setString(fld::EXTFMUSC, "N");
    // The exclusion order came with the RPNs and goes with them.
    e.setString(fld::EXL_ORD, "N");
    for (std::string_view f : {fld::STD_RATE, fld::USCRATE1, fld::USCRATE2, fld::USCRATE3,
                               fld::USCRATE4, fld::LPT_AMT, fld::ATAXCREDIT, fld::ACUTOFF1,
                               fld::AUCUTOF1, fld::AUCUTOF2, fld::AUCUTOF3, fld::AUCUTOF4})
        e.setMoney(f, Money());
    e.post();
    action.auditEmployee(
        "RPN", "Cleared RPN",
        TrimBlanks(e.getString(fld::FNAME)) + " " + TrimBlanks(e.getString(fld::LNAME)), "E", e);
    action.commit();
    // The employee row is reset even when there were no RPN rows; the result only says whether any
    // were deleted.
    return !rows.empty();
}

std::string SetWeekOneBasis(xbase::Database& db, int empNo, bool weekOne) {
    const EmployeeRpnState state = ReadEmployeeRpnState(db, empNo);
    // Nothing is written unless the latest RPN's basis is "C". A missing employee also ends here,
    // because its rpnTaxBasis is "".
    if (!state.weekOneVisible()) return {};
    CompanyAction action(db);
    xbase::Cursor e = EmployeeRow(db, empNo);
    std::string text;
    if (weekOne) {
        // Only a cumulative employee moves to week one; for example an employee already on "W"
        // gets "" and no audit row.
        if (TrimBlanks(e.getString(fld::TAXBASIS)) != "C") return {};
        e.edit();
        e.setString(fld::TAXBASIS, "W");
        e.post();
        text = "Set Tax Basis to Week One";
    } else {
        e.edit();
        // weekOneVisible has checked that this basis is "C", which is why the text says
        // Cumulative.
        e.setString(fld::TAXBASIS, state.rpnTaxBasis);
        e.post();
        text = "Tax Basis updated to Cumulative from RPN";
    }
    action.auditEmployee("Edt", text, TrimBlanks(e.getString(fld::LNAME)), "E", e);
    action.commit();
    return text;
}

}  // namespace tv
