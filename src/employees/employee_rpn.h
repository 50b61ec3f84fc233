#pragma once
// An employee's RPNs as the employee form's "RPN" page shows and changes
// them: the RPN rows kept for the employee, the status of the employment
// at the revenue service, copying an RPN's figures to the employee,
// clearing the employee's RPNs and the week-one tax basis.  Each change
// is one write group with its audit row.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/database.h"

namespace tv {

// One RPN row of the employee (the RPN table, oldest number first).
struct EmployeeRpnRow {
    std::uint32_t recno = 0;
    int empNo = 0;
    std::string rpnNum, firstName, lastName, ppsn, employmentId, taxBasis;
    std::string exclusionOrder, statePension, prsiClass, oldPpsn, note, applied;
    std::string prsiExempt, uscExempt;
    Date issued, start, end, cessation;
    Money cutOff1, taxCredits, stdRate, hiRate, lpt;
    std::array<Money, 4> uscRates{}, uscCutOffs{};
    Money payForTax, taxPaid, payForUsc, uscPaid;
    // "Current" when the row has no cessation date, else "Ceased".
    std::string rosEmpStatus() const { return cessation.isBlank() ? "Current" : "Ceased"; }
};

// What the page shows besides the employee's own fields.
struct EmployeeRpnState {
    std::vector<EmployeeRpnRow> rpns;
    std::string rpnTaxBasis;    // basis of the latest RPN; "" when none
    std::string rosEmpStatus;   // "Unknown", "Current" or "Ceased"
    std::string cessationText;  // "dd/mm/yyyy" or ""
    std::string employeeBasis;  // the employee's TAXBASIS
    // "Set Tax Basis to Week One" is offered (latest RPN cumulative) and
    // its caption.
    bool weekOneVisible() const { return rpnTaxBasis == "C"; }
    std::string weekOneCaption() const {
        return employeeBasis == "C" ? "Set Tax Basis to Week One" : "Reset Tax Basis from RPN";
    }
};

// Reads the employee's RPN rows and status (registration, confirmed
// cessation lines, latest RPN's cessation date, in that order).
EmployeeRpnState ReadEmployeeRpnState(xbase::Database& db, int empNo);

// Copies the credits, rates, cut-offs, LPT, basis, USC exemption and
// exclusion order ("Y" or "N") of the RPN row `recno` to the employee in
// one post, with the audit row.
// False (nothing changed) when the row is not the employee's.
bool UpdateEmployeeFromRpn(xbase::Database& db, int empNo, std::uint32_t recno);

// Deletes the employee's RPN rows and resets the twelve RPN figures,
// basis "E", no USC exemption, no exclusion order; audit row "Cleared
// RPN".  True when there were rows.
bool ClearEmployeeRpns(xbase::Database& db, int empNo);

// Switches a cumulative employee to week one, or back to the RPN's basis.
// The text of what was done ("" when nothing).
std::string SetWeekOneBasis(xbase::Database& db, int empNo, bool weekOne);

}  // namespace tv
