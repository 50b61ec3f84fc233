#include "calc/prsa_limits.h"

#include <algorithm>

#include "platform/values/text.h"

namespace tv {

namespace {

Date YearStart() {
    return Date::fromYmd(2025, 1, 1);
}

}  // namespace

Money SumPriorPrsaRelief(std::span<const PrsaInfoRelief> employeeRows) {
    return PriorPrsaReliefOfEmployee(employeeRows);
}

PrsaAgeLimitResult CalcPrsaAgeLimit(const PrsaEmployee& employee, int taxWeek, int nHolWeeks) {
    const int weeksToDate = std::min(taxWeek + nHolWeeks, 52);
    const Money earnings = std::min(employee.annSalary, kReliefEarningsCap);
    Money yearly = AgeRelatedYearlyLimit(AgeReachedInTaxYear(employee.dob), earnings);
    PrsaAgeLimitResult r;
    // The percentage describes the limit against earnings; with no earnings
    // there is nothing to describe.
    if (!earnings.isZero()) r.nCalcPerCent = yearly * Money::fromEuros(100) / earnings;
    yearly = std::max(yearly, kMinimumYearlyReliefLimit);
    const Money weekly = yearly / 52;
    r.limitToDate = weekly * weeksToDate;
    if (!employee.startDate.isBlank() && employee.startDate > YearStart())
        r.limitToDate -= weekly * ((employee.startDate - YearStart()) / 7);
    return r;
}

PrsaAllowanceResult CalcPrsaAllowance(const PrsaEmployee& employee, int taxWeek, int nHolWeeks,
                                      Money priorRelief, Money prsaContribution,
                                      Money relievedRetirementAnnuity, Money relievedPension) {
    PrsaAllowanceResult r;
    const std::string type = TrimBlanks(employee.prsaCertType);
    if (!employee.prsaActive || (type != "1" && type != "2")) return r;
    const PrsaAgeLimitResult limit = CalcPrsaAgeLimit(employee, taxWeek, nHolWeeks);
    r.nCalcPerCent = limit.nCalcPerCent;
    Money room = limit.limitToDate - priorRelief - employee.racOth - relievedRetirementAnnuity;
    if (type == "2") room -= relievedPension;
    room = std::max(room, Money());
    r.allowance = std::min(room, prsaContribution);
    return r;
}

}  // namespace tv
