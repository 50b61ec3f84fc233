#pragma once
// How much of a PRSA contribution deducted through payroll relieves income
// tax: up to an age-related share of the employee's earnings, less what
// other pension products and earlier payments of the year have used.
//
// The percentage is that of the age the employee reaches in the tax year
// (by 31 December 2025), for every period of the year.  Payroll processing
// counts the weeks to date from the run and records the percentage; the
// preview uses the plain routines of calc_routines.h with the weeks its
// caller gives.  The yearly limit itself is the same shared computation.

#include <span>
#include <string>

#include "calc/calc_routines.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

// The employee's fields that the limits read.
struct PrsaEmployee {
    bool prsaActive = false;   // PRSA_ACTIV of the deduction record
    std::string prsaCertType;  // PRSACERTTP: "1" or "2" give relief; blank counts as 0
    Money annSalary;           // ANNSALARY
    Date dob;                  // DOB
    Date startDate;            // STARTDATE
    Money racOth;              // RAC_OTH: retirement-annuity relief claimed elsewhere
};

struct PrsaAgeLimitResult {
    Money limitToDate;
    Money nCalcPerCent;  // the yearly limit as a percentage of earnings
};

struct PrsaAllowanceResult {
    Money allowance;
    Money nCalcPerCent;  // 0 unless a limit was computed
};

// The relief already recorded on the employee's PRSAINFO rows.
Money SumPriorPrsaRelief(std::span<const PrsaInfoRelief> employeeRows);

// The relief limit to date for the run's tax week and the insurable weeks
// of the holiday periods paid with the sheet.  With annual earnings of 0 the
// percentage is recorded as 0.
PrsaAgeLimitResult CalcPrsaAgeLimit(const PrsaEmployee& employee, int taxWeek, int nHolWeeks);

// The PRSA allowance of a main sheet: the smaller of the sheet's PRSA
// contribution and the room left under the limit.  The contribution itself
// is deducted in full whatever the allowance.
PrsaAllowanceResult CalcPrsaAllowance(const PrsaEmployee& employee, int taxWeek, int nHolWeeks,
                                      Money priorRelief, Money prsaContribution,
                                      Money relievedRetirementAnnuity, Money relievedPension);

}  // namespace tv
