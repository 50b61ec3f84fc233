#include "revenue/rpn/rpn_apply.h"

#include <array>
#include <string_view>

#include "platform/index_key_numbers.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// The fields an RPN gives the employee as they stand (a value the RPN did
// not give empties the employee's).
constexpr std::array<std::string_view, 15> kCopiedFields = {
    "Std_Rate", "USCRate1", "USCRate2", "USCRate3",   "USCRate4",
    "LPT_Amt",  "TaxBasis", "EXTFMUSC", "AUCutOf1",   "AUCutOf2",
    "AUCutOf3", "AUCutOf4", "Hi_Rate",  "ATaxCredit", "ACutOff1"};

void WriteHistory(xbase::Database& db, std::int64_t empNo, const xbase::Cursor& rpn) {
    xbase::Cursor history = db.cursor("EMPHIST");
    history.setTag("Tag1");
    if (history.seek(static_cast<double>(empNo)) && history.getInt("EMPNO") == empNo) {
        history.edit();
    } else {
        history.append();
        history.setInt("EMPNO", empNo);
    }
    history.setMoney("P45PAY", rpn.getMoney("PAYE_GROSS"));
    history.setMoney("P45TAX", rpn.getMoney("TAX_PAID"));
    history.setMoney("P45_USCGRS", rpn.getMoney("USC_GROSS"));
    history.setMoney("P45_USCPD", rpn.getMoney("USC_TAX"));
    history.post();
}

// Previous employment: the employee's OLDEMPP45 rows summed must equal the
// RPN's figures to date; the first open row (or a new one) takes the
// difference.  True when anything changed.
bool ReconcilePreviousEmployment(xbase::Database& db, std::int64_t empNo, const xbase::Cursor& rpn,
                                 xbase::Cursor& previous) {
    const std::string empKey = std::to_string(empNo);
    previous.setTag("Tag1");
    previous.setScope(empKey, empKey);
    Money pay, tax, uscPay, uscPaid;
    std::uint32_t firstOpen = 0;
    for (bool ok = previous.first(); ok; ok = previous.next()) {
        pay += previous.getMoney("P45Pay");
        tax += previous.getMoney("P45Tax");
        uscPay += previous.getMoney("P45_USCGrs");
        uscPaid += previous.getMoney("P45_USCPd");
        if (firstOpen == 0 && !previous.getBool("Processed")) firstOpen = previous.recNo();
    }
    const Money dPay = rpn.getMoney("PAYE_GROSS") - pay;
    const Money dTax = rpn.getMoney("TAX_PAID") - tax;
    const Money dUscPay = rpn.getMoney("USC_GROSS") - uscPay;
    const Money dUscPaid = rpn.getMoney("USC_Tax") - uscPaid;
    if (dPay.isZero() && dTax.isZero() && dUscPay.isZero() && dUscPaid.isZero()) {
        previous.clearScope();
        return false;
    }
    if (firstOpen != 0 && previous.go(firstOpen)) {
        previous.edit();
        previous.setMoney("P45Pay", previous.getMoney("P45Pay") + dPay);
        previous.setMoney("P45Tax", previous.getMoney("P45Tax") + dTax);
        previous.setMoney("P45_USCGrs", previous.getMoney("P45_USCGrs") + dUscPay);
        previous.setMoney("P45_USCPd", previous.getMoney("P45_USCPd") + dUscPaid);
    } else {
        previous.append();
        previous.setInt("EMPNO", empNo);
        previous.setMoney("P45Pay", dPay);
        previous.setMoney("P45Tax", dTax);
        previous.setMoney("P45_USCGrs", dUscPay);
        previous.setMoney("P45_USCPd", dUscPaid);
    }
    previous.post();
    previous.clearScope();
    WriteHistory(db, empNo, rpn);
    return true;
}

// The employee's NoRPN rows are answered by this RPN.
void AnswerNotifications(xbase::Database& db, std::int64_t empNo, const std::string& rpnNum) {
    xbase::Cursor noRpn = db.cursor("NoRPN");
    noRpn.setTag("Tag2");
    const std::string key = std::to_string(empNo);
    noRpn.setScope(key, key);
    for (bool ok = noRpn.first(); ok; ok = noRpn.next()) {
        noRpn.edit();
        noRpn.setString("RPN_Num", rpnNum);
        noRpn.setDate("LastDate", Date::today());
        noRpn.post();
    }
}

}  // namespace

int RpnNumberValue(std::string_view text) {
    const std::string t = TrimBlanks(text);
    if (t.empty() || t.size() > 9 || !IsAllDigits(t)) return 0;
    return std::stoi(t);
}

void ApplyRpnRowToEmployee(CompanyAction& action, xbase::Cursor& employee, xbase::Cursor& rpn,
                           xbase::Cursor& previous) {
    xbase::Database& db = action.db();
    const std::string rpnNum = RightJustify(rpn.getString("RPN_Num"), 3);
    if (rpn.getInt("RPN_No") == 0) {
        if (const int n = RpnNumberValue(rpnNum); n != 0) {
            rpn.edit();
            rpn.setInt("RPN_No", n);
            rpn.post();
        }
    }
    const std::int64_t empNo = employee.getInt("EMPNO");
    const bool wasRegistered = employee.getBool("ROSReg");

    employee.edit();
    employee.setString("RPNNum", rpnNum);
    employee.setDate("RPN_Issue", rpn.getDate("RPN_Issue"));
    // The revenue service has confirmed the employment identifier.
    if (!employee.getBool("EmpID_lk")) {
        const std::string id = TrimBlanks(rpn.getString("Empl_id"));
        if (!id.empty() && id == TrimBlanks(employee.getString("Empl_Id")))
            employee.setBool("EmpID_lk", true);
    }
    if (!wasRegistered) employee.setBool("ROSReg", true);
    for (std::string_view field : kCopiedFields) employee.copyField(field, rpn, field);
    employee.post();

    if (!wasRegistered) AnswerNotifications(db, empNo, rpnNum);
    if (ReconcilePreviousEmployment(db, empNo, rpn, previous))
        action.auditEmployeeId("Upd", "Updated from RPN: " + rpnNum,
                               "Previous Employment Pay and Tax", "E", employee.getString("RSINo"),
                               static_cast<int>(empNo));
}

namespace {

struct Match {
    std::uint32_t recno = 0;
    std::string note;
};

std::string EmployeeKey(const std::string& ppsn, const std::string& id) {
    return LeftJustify(ppsn, 9) + id;
}

// Finds the employment of the RPN (the rules of matching in the header of
// ApplyRetrievedRPNs' documentation); 0 when none.
Match FindEmployment(CompanyAction& action, const StagedRpn& r, const std::string& rpnId,
                     const std::function<bool(const std::string&)>& askMismatch) {
    xbase::Database& db = action.db();
    xbase::Cursor e = db.cursor("EMPLOYEE");
    e.setTag("Tag9");
    if (!rpnId.empty() && e.seek(EmployeeKey(r.ppsn, rpnId)) &&
        TrimBlanks(e.getString("EMPL_ID")) == rpnId && TrimBlanks(e.getString("RSINO")) == r.ppsn)
        return {e.recNo(), "Matched on PPSN and Emp ID"};

    // A changed PPSN: employees under the previous one move to the new.
    if (!e.seekNearest(LeftJustify(r.ppsn, 9)) || TrimBlanks(e.getString("RSINO")) != r.ppsn) {
        if (!r.oldPpsn.empty()) {
            xbase::Cursor old = db.cursor("EMPLOYEE");
            std::vector<std::uint32_t> moved;
            for (bool ok = old.first(); ok; ok = old.next())
                if (TrimBlanks(old.getString("RSINO")) == r.oldPpsn) moved.push_back(old.recNo());
            for (std::uint32_t recno : moved) {
                old.go(recno);
                old.edit();
                old.setString("RSINO", r.ppsn);
                old.setString("OLD_PPSN", r.oldPpsn);
                old.post();
                action.auditEmployee("RPN", "PPSN Updated from " + r.oldPpsn,
                                     "RPN: " + r.rpnNumberText, "E", old);
            }
        }
    }
    e.setTag("Tag9");
    for (bool ok = e.seekNearest(LeftJustify(r.ppsn, 9));
         ok && TrimBlanks(e.getString("RSINO")) == r.ppsn; ok = e.next()) {
        const std::string empId = TrimBlanks(e.getString("EMPL_ID"));
        if (rpnId.empty() && TrimBlanks(e.getString("RPNNum")).empty())
            return {e.recNo(), "Matched on PPSN"};
        if (empId.empty() && !rpnId.empty()) {
            const std::string question =
                "Employee " + TrimBlanks(e.getString("FNAME")) + " " +
                TrimBlanks(e.getString("LNAME")) + "\r\nPPSN: " + r.ppsn +
                "\r\n\r\nRPN Employment ID : " + rpnId +
                "\r\nFile Employment ID is blank\r\n\r\nChange Employee Record to match RPN "
                "Employment ID ? ";
            if (!askMismatch(question)) continue;
            const std::uint32_t recno = e.recNo();
            xbase::Cursor edit = db.cursor("EMPLOYEE");
            edit.go(recno);
            edit.edit();
            edit.setString("EMPL_ID", rpnId);
            edit.setBool("EMPID_LK", true);
            edit.post();
            action.auditEmployee("RPN", "Employment ID changed to match", "RPN: " + r.rpnNumberText,
                                 "E", edit);
            return {recno, "Matched PPSN, updated blank Employment ID to match"};
        }
        if (empId == rpnId) return {e.recNo(), "Matched on PPSN and Emp ID"};
    }
    return {};
}

}  // namespace

bool RpnAnswers::operator()(const std::string& question) {
    if (next_ >= answers_.size()) throw RpnQuestionPending{question};
    return answers_[next_++];
}

RpnApplyResult ApplyRetrievedRPNs(CompanyAction& action, std::vector<StagedRpn>& rpns,
                                  const std::function<bool(const std::string&)>& askMismatch) {
    xbase::Database& db = action.db();
    RpnApplyResult result;
    xbase::Cursor employee = db.cursor("EMPLOYEE");
    xbase::Cursor previous = db.cursor("OLDEMPP45");
    previous.setTag("Tag1");
    xbase::Cursor table = db.cursor("RPN");
    table.setTag("Tag4");

    for (StagedRpn& r : rpns) {
        r.applied = false;
        if (!r.numberProblem.empty()) {
            r.note = r.numberProblem;
            ++result.unusable;
            continue;
        }
        std::string rpnId = r.employmentId;
        if (rpnId == "0") rpnId.clear();
        const Match match = FindEmployment(action, r, rpnId, askMismatch);
        if (match.recno == 0) {
            if (!r.note.empty()) r.note += "; ";
            r.note += "PPSN: " + r.ppsn + " Emp ID: " + rpnId + " match not found";
            continue;
        }
        r.note = match.note;
        employee.go(match.recno);
        const int empNo = static_cast<int>(employee.getInt("EMPNO"));
        if (rpnId.empty()) rpnId = TrimBlanks(employee.getString("EMPL_ID"));
        r.employmentId = rpnId;
        r.empNo = empNo;
        if (rpnId == TrimBlanks(employee.getString("EMPL_ID")) && !employee.getBool("EMPID_LK") &&
            !rpnId.empty() && match.note == "Matched on PPSN and Emp ID") {
            employee.edit();
            employee.setBool("EMPID_LK", true);
            employee.post();
        }

        if (employee.getBool("CONTRACT")) {
            r.note = "Contract Employee. RPN Not Applied";
            action.auditEmployee("RPN", r.note, "RPN: " + r.rpnNumberText, "E", employee);
            ++result.contract;
            continue;
        }

        const std::string current = TrimBlanks(employee.getString("RPNNum"));
        const bool stored = table.seek(StrKey(empNo, 5) + StrKey(r.rpnNumber, 3));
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
            ApplyRpnRowToEmployee(action, employee, table, previous);
            action.auditEmployee("RPN", "Applied RPN: " + r.rpnNumberText, r.note, "E", employee);
        } else {
            r.note = "RPN " + current + " already applied. Employee No: " + std::to_string(empNo);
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
