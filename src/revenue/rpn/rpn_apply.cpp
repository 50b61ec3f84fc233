/*
 * Takes RPNs staged from the revenue service and applies them to the company's tables.
 * ApplyRetrievedRPNs matches each one to an employee by PPSN and employment ID, moving employees
 * to a changed PPSN and asking through a callback when the file's ID is blank. It skips contract
 * employees and RPNs not newer than the employee's current one, stores the RPN row, and hands it
 * to ApplyRpnRowToEmployee. That function copies the rates and cut-offs onto the employee, answers
 * open NoRPN rows, and calls ReconcilePreviousEmployment, which adjusts previous-employment rows
 * so their totals equal the RPN's figures. RpnAnswers replays recorded answers to the mismatch
 * question and throws RpnQuestionPending when they run out.
 */
#include "revenue/rpn/rpn_apply.h"

#include <array>
#include <string_view>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/index_key_numbers.h"
#include "platform/values/clock.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// The fields an RPN gives the employee as they stand (a value the RPN did
// not give empties the employee's); the exclusion order follows them.
constexpr std::array<std::string_view, 15> kCopiedFields = {
    fld::STD_RATE, fld::USCRATE1, fld::USCRATE2, fld::USCRATE3,   fld::USCRATE4,
    fld::LPT_AMT,  fld::TAXBASIS, fld::EXTFMUSC, fld::AUCUTOF1,   fld::AUCUTOF2,
    fld::AUCUTOF3, fld::AUCUTOF4, fld::HI_RATE,  fld::ATAXCREDIT, fld::ACUTOFF1};

// Finds or creates the employee's single history row and overwrites its P45 figures with the RPN
// totals themselves, not the differences. The EMPNO check keeps a seek that lands on another
// employee's row from being edited.
void WriteHistory(xbase::Database& db, std::int64_t empNo, const xbase::Cursor& rpn) {
    xbase::Cursor history = db.cursor(tbl::EmpHist);
    if (SeekBy(history, key::EmpHistByEmployee(empNo)) && history.getInt(fld::EMPNO) == empNo) {
        history.edit();
    } else {
        history.append();
        history.setInt(fld::EMPNO, empNo);
    }
    history.setMoney(fld::P45PAY, rpn.getMoney(fld::PAYE_GROSS));
    history.setMoney(fld::P45TAX, rpn.getMoney(fld::TAX_PAID));
    history.setMoney(fld::P45_USCGRS, rpn.getMoney(fld::USC_GROSS));
    history.setMoney(fld::P45_USCPD, rpn.getMoney(fld::USC_TAX));
    history.post();
}

}  // namespace

// Sums the employee's previous-employment rows and adds the shortfall against the RPN totals to
// the first unprocessed row, or to a new row when every row is processed. Example: a processed row
// of pay 1000 and an open row of 500, against RPN pay 2000, gives a difference of 500, so the open
// row becomes 1000 and the total is 2000. Returns true only when a row was written; the scope is
// cleared on both paths.
bool ReconcilePreviousEmployment(xbase::Database& db, std::int64_t empNo, const xbase::Cursor& rpn,
                                 xbase::Cursor& previous) {
    ScopeBy(previous, key::OldEmpP45ByEmployee(empNo));
    Money pay, tax, uscPay, uscPaid;
    // Zero stands for no unprocessed row found yet, so only the first unprocessed row is kept.
    std::uint32_t firstOpen = 0;
    for (bool ok = previous.first(); ok; ok = previous.next()) {
        pay += previous.getMoney(fld::P45PAY);
        tax += previous.getMoney(fld::P45TAX);
        uscPay += previous.getMoney(fld::P45_USCGRS);
        uscPaid += previous.getMoney(fld::P45_USCPD);
        if (firstOpen == 0 && !previous.getBool(fld::PROCESSED)) firstOpen = previous.recNo();
    }
    const Money dPay = rpn.getMoney(fld::PAYE_GROSS) - pay;
    const Money dTax = rpn.getMoney(fld::TAX_PAID) - tax;
    const Money dUscPay = rpn.getMoney(fld::USC_GROSS) - uscPay;
    const Money dUscPaid = rpn.getMoney(fld::USC_TAX) - uscPaid;
    // When all four totals already agree, nothing is written and the history row is left as it
    // was.
    if (dPay.isZero() && dTax.isZero() && dUscPay.isZero() && dUscPaid.isZero()) {
        previous.clearScope();
        return false;
    }
    // If the recorded row cannot be reached again, the difference goes into a new row instead.
    if (firstOpen != 0 && previous.go(firstOpen)) {
        previous.edit();
        previous.setMoney(fld::P45PAY, previous.getMoney(fld::P45PAY) + dPay);
        previous.setMoney(fld::P45TAX, previous.getMoney(fld::P45TAX) + dTax);
        previous.setMoney(fld::P45_USCGRS, previous.getMoney(fld::P45_USCGRS) + dUscPay);
        previous.setMoney(fld::P45_USCPD, previous.getMoney(fld::P45_USCPD) + dUscPaid);
    } else {
        previous.append();
        previous.setInt(fld::EMPNO, empNo);
        previous.setMoney(fld::P45PAY, dPay);
        previous.setMoney(fld::P45TAX, dTax);
        previous.setMoney(fld::P45_USCGRS, dUscPay);
        previous.setMoney(fld::P45_USCPD, dUscPaid);
    }
    previous.post();
    previous.clearScope();
    // History is refreshed only after a real change to previous employment.
    WriteHistory(db, empNo, rpn);
    return true;
}

namespace {

// The employee's NoRPN rows are answered by this RPN.
void AnswerNotifications(xbase::Database& db, std::int64_t empNo, const std::string& rpnNum) {
    xbase::Cursor noRpn = db.cursor(tbl::NoRpn);
    ScopeBy(noRpn, key::NoRpnByEmployee(empNo));
    for (bool ok = noRpn.first(); ok; ok = noRpn.next()) {
        noRpn.edit();
        noRpn.setString(fld::RPN_Num, rpnNum);
        noRpn.setDate(fld::LastDate, ClockToday());
        noRpn.post();
    }
}

}  // namespace

std::string RpnExclusionOrder(const xbase::Cursor& rpn) {
    // Anything other than a trimmed "Y", blank included, is stored as "N".
    return TrimBlanks(rpn.getString(fld::EXL_ORD)) == "Y" ? "Y" : "N";
}

int RpnNumberValue(std::string_view text) {
    const std::string t = TrimBlanks(text);
    // At most nine digits always fit in an int, so stoi cannot overflow. Examples: " 12" gives 12;
    // "1a", "" and a ten-digit text give 0.
    if (t.empty() || t.size() > 9 || !IsAllDigits(t)) return 0;
    return std::stoi(t);
}

void ApplyRpnRowToEmployee(CompanyAction& action, xbase::Cursor& employee, xbase::Cursor& rpn,
                           xbase::Cursor& previous) {
    xbase::Database& db = action.db();
    // The number text is right-justified to width 3 before it is stored on the employee and used
    // in the notes.
    const std::string rpnNum = RightJustify(rpn.getString(fld::RPN_Num), 3);
    // A stored row without a numeric RPN_No gets one from its text; a text that is not all digits
    // leaves it at 0.
    if (rpn.getInt(fld::RPN_No) == 0) {
        if (const int n = RpnNumberValue(rpnNum); n != 0) {
            rpn.edit();
            rpn.setInt(fld::RPN_No, n);
            rpn.post();
        }
    }
    const std::int64_t empNo = employee.getInt(fld::EMPNO);
    // Read before the edit, so NoRPN rows are answered only when this RPN first registers the
    // employee.
    const bool wasRegistered = employee.getBool(fld::ROSReg);

    employee.edit();
    employee.setString(fld::RPNNum, rpnNum);
    employee.setDate(fld::RPN_ISSUE, rpn.getDate(fld::RPN_ISSUE));
    // The revenue service has confirmed the employment identifier.
    if (!employee.getBool(fld::EMPID_LK)) {
        // The ID is locked only when the RPN's non-blank ID equals the employee's.
        const std::string id = TrimBlanks(rpn.getString(fld::EMPL_ID));
        if (!id.empty() && id == TrimBlanks(employee.getString(fld::EMPL_ID)))
            employee.setBool(fld::EMPID_LK, true);
    }
    if (!wasRegistered) employee.setBool(fld::ROSReg, true);
    for (std::string_view field : kCopiedFields) employee.copyField(field, rpn, field);
    employee.setString(fld::EXL_ORD, RpnExclusionOrder(rpn));
    employee.post();

    // Runs after the employee row is posted, using the number text computed above.
    if (!wasRegistered) AnswerNotifications(db, empNo, rpnNum);
    // An audit entry is written only when previous employment actually changed.
    if (ReconcilePreviousEmployment(db, empNo, rpn, previous))
        action.auditEmployeeId("Upd", "Updated from RPN: " + rpnNum,
                               "Previous Employment Pay and Tax", "E",
                               employee.getString(fld::RSINO), static_cast<int>(empNo));
}

namespace {

// A record number of 0 means no employment matched.
struct Match {
    std::uint32_t recno = 0;
    std::string note;
};

// Finds the employment of the RPN (the rules of matching in the header of
// ApplyRetrievedRPNs' documentation); 0 when none.
Match FindEmployment(CompanyAction& action, const StagedRpn& r, const std::string& rpnId,
                     const std::function<bool(const std::string&)>& askMismatch) {
    // Tries three steps in order: an exact PPSN and employment ID seek, then moving employees from
    // an old PPSN when none hold the new one, then a scan of every employee under the PPSN.
    xbase::Database& db = action.db();
    xbase::Cursor e = db.cursor(tbl::Employee);
    if (!rpnId.empty() && SeekBy(e, key::EmployeeByPpsnEmployment(r.ppsn, rpnId)) &&
        TrimBlanks(e.getString(fld::EMPL_ID)) == rpnId &&
        TrimBlanks(e.getString(fld::RSINO)) == r.ppsn)
        return {e.recNo(), "Matched on PPSN and Emp ID"};

    // A changed PPSN: employees under the previous one move to the new.
    e.setTag(tag::EmployeeByPpsnEmployment);
    // Migration happens only when no employee is yet filed under the new PPSN.
    if (!e.seekNearest(key::EmployeeByPpsnEmployment(r.ppsn).key) ||
        TrimBlanks(e.getString(fld::RSINO)) != r.ppsn) {
        if (!r.oldPpsn.empty()) {
            xbase::Cursor old = db.cursor(tbl::Employee);
            std::vector<std::uint32_t> moved;
            // Record numbers are collected before any edit, so rewriting RSINO does not disturb
            // the scan.
            for (bool ok = old.first(); ok; ok = old.next())
                if (TrimBlanks(old.getString(fld::RSINO)) == r.oldPpsn)
                    moved.push_back(old.recNo());
            for (std::uint32_t recno : moved) {
                old.go(recno);
                old.edit();
                old.setString(fld::RSINO, r.ppsn);
                old.setString(fld::OLD_PPSN, r.oldPpsn);
                old.post();
                action.auditEmployee("RPN", "PPSN Updated from " + r.oldPpsn,
                                     "RPN: " + r.rpnNumberText, "E", old);
            }
        }
    }
    // After any migration, walks every employee filed under the PPSN in index order until RSINO
    // changes.
    e.setTag(tag::EmployeeByPpsnEmployment);
    for (bool ok = e.seekNearest(key::EmployeeByPpsnEmployment(r.ppsn).key);
         ok && TrimBlanks(e.getString(fld::RSINO)) == r.ppsn; ok = e.next()) {
        const std::string empId = TrimBlanks(e.getString(fld::EMPL_ID));
        // An RPN without an ID takes the first such employee who has no RPN number yet.
        if (rpnId.empty() && TrimBlanks(e.getString(fld::RPNNum)).empty())
            return {e.recNo(), "Matched on PPSN"};
        if (empId.empty() && !rpnId.empty()) {
            const std::string question =
                "Employee " + TrimBlanks(e.getString(fld::FNAME)) + " " +
                TrimBlanks(e.getString(fld::LNAME)) + "\r\nPPSN: " + r.ppsn +
                "\r\n\r\nRPN Employment ID : " + rpnId +
                "\r\nFile Employment ID is blank\r\n\r\nChange Employee Record to match RPN "
                "Employment ID ? ";
            // A declined change moves on to the next employee under the same PPSN.
            if (!askMismatch(question)) continue;
            const std::uint32_t recno = e.recNo();
            // A separate cursor does the edit, leaving the scanning cursor where it is.
            xbase::Cursor edit = db.cursor(tbl::Employee);
            edit.go(recno);
            edit.edit();
            edit.setString(fld::EMPL_ID, rpnId);
            edit.setBool(fld::EMPID_LK, true);
            edit.post();
            action.auditEmployee("RPN", "Employment ID changed to match", "RPN: " + r.rpnNumberText,
                                 "E", edit);
            return {recno, "Matched PPSN, updated blank Employment ID to match"};
        }
        // Equal IDs match, including both blank when the RPN has an ID, which the branch above
        // catches first.
        if (empId == rpnId) return {e.recNo(), "Matched on PPSN and Emp ID"};
    }
    return {};
}

}  // namespace

bool RpnAnswers::operator()(const std::string& question) {
    // Each call uses one recorded answer in order; once they run out, the question itself is
    // thrown as RpnQuestionPending.
    if (next_ >= answers_.size()) throw RpnQuestionPending{question};
    return answers_[next_++];
}

// Changes each staged RPN in place, setting its note, applied flag, employment ID and employee
// number, and returns the counts of updated, contract and unusable RPNs.
RpnApplyResult ApplyRetrievedRPNs(CompanyAction& action, std::vector<StagedRpn>& rpns,
                                  const std::function<bool(const std::string&)>& askMismatch) {
    xbase::Database& db = action.db();
    RpnApplyResult result;
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor previous = db.cursor(tbl::OldEmpP45);
    previous.setTag(tag::OldEmpP45ByEmployee);
    xbase::Cursor table = db.cursor(tbl::Rpn);
    table.setTag(tag::RpnByEmployeeNumber);

    for (StagedRpn& r : rpns) {
        r.applied = false;
        // An RPN that cannot be stored is counted as unusable and is not matched at all.
        if (!r.storeProblem().empty()) {
            r.note = r.storeProblem();
            ++result.unusable;
            continue;
        }
        std::string rpnId = r.employmentId;
        // An employment ID of "0" is treated as no ID.
        if (rpnId == "0") rpnId.clear();
        const Match match = FindEmployment(action, r, rpnId, askMismatch);
        if (match.recno == 0) {
            // Keeps any note already on the RPN, separating it with "; ".
            if (!r.note.empty()) r.note += "; ";
            r.note += "PPSN: " + r.ppsn + " Emp ID: " + rpnId + " match not found";
            continue;
        }
        r.note = match.note;
        employee.go(match.recno);
        const int empNo = static_cast<int>(employee.getInt(fld::EMPNO));
        // When the RPN gave no ID, the matched employee's ID stands in and is written back to the
        // staged RPN.
        if (rpnId.empty()) rpnId = TrimBlanks(employee.getString(fld::EMPL_ID));
        r.employmentId = rpnId;
        r.empNo = empNo;
        // The ID is locked here only on an exact PPSN and ID match to an unlocked, non-blank ID.
        if (rpnId == TrimBlanks(employee.getString(fld::EMPL_ID)) &&
            !employee.getBool(fld::EMPID_LK) && !rpnId.empty() &&
            match.note == "Matched on PPSN and Emp ID") {
            employee.edit();
            employee.setBool(fld::EMPID_LK, true);
            employee.post();
        }

        // Contract employees are audited and counted but never receive the RPN.
        if (employee.getBool(fld::CONTRACT)) {
            r.note = "Contract Employee. RPN Not Applied";
            action.auditEmployee("RPN", r.note, "RPN: " + r.rpnNumberText, "E", employee);
            ++result.contract;
            continue;
        }

        const std::string current = TrimBlanks(employee.getString(fld::RPNNum));
        const bool stored = SeekBy(table, key::RpnByEmployeeNumber(empNo, r.rpnNumber));
        // Compares numerically: a current "  3" gives 3, so RPN 4 is applied while RPN 3 or lower
        // is only noted. An existing row for the same number is overwritten, otherwise a row is
        // appended.
        if (RpnNumberValue(current) < r.rpnNumber) {
            r.applied = true;
            if (stored) {
                table.edit();
            } else {
                table.append();
            }
            WriteStagedRpnFields(table, r);
            table.post();
            ++result.updated;
            result.appliedEmployments.emplace_back(r.ppsn, rpnId);
            // The RPN cursor is left on the row just posted, and that row is what gets applied.
            ApplyRpnRowToEmployee(action, employee, table, previous);
            action.auditEmployee("RPN", "Applied RPN: " + r.rpnNumberText, r.note, "E", employee);
        } else {
            r.note = "RPN " + current + " already applied. Employee No: " + std::to_string(empNo);
            // An older RPN is still stored when missing, but is not applied.
            if (!stored) {
                table.append();
                WriteStagedRpnFields(table, r);
                table.post();
            }
        }
    }
    return result;
}

}  // namespace tv
