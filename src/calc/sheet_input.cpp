/*
 * Holds the pay-run helpers for a sheet: the interval letter, the hours a sheet may hold and the
 * refusal text for too many, the first-run test and the period number, plus the check for figures
 * in an employment history. payInterval 0 is weekly, 1 fortnightly and 2 monthly. In the switches,
 * any value outside the named cases takes the default arm.
 */
#include "calc/sheet_input.h"

#include <algorithm>
#include <stdexcept>

#include "rules/edition.h"
#include "rules/pay_interval.h"
#include "rules/tax_calendar.h"

namespace tv {

std::string_view PayIntervalLetter(int payInterval) {
    const std::string_view letter = IntervalLetter(payInterval);
    // An interval with no letter throws here, so no run goes on with an unknown interval.
    if (letter.empty())
        throw std::invalid_argument("pay interval outside weekly, fortnightly, monthly");
    return letter;
}

Money SheetHoursLimit(int payInterval, int taxMonth) {
    switch (payInterval) {
        case 0:
            return Money::fromEuros(7 * 24);
        case 1:
            return Money::fromEuros(14 * 24);
        default:
            // The month is clamped to 1–12, so an out-of-range month still yields a day count. A
            // 30-day month gives 24 × 30 = 720 hours.
            return Money::fromEuros(
                24 * std::int64_t(Date::daysInMonth(kTaxYear, std::clamp(taxMonth, 1, 12))));
    }
}

std::string SheetHoursRefusal(int payInterval, int taxMonth, Money hours, std::string_view sheet) {
    const Money limit = SheetHoursLimit(payInterval, taxMonth);
    // Hours equal to the limit are accepted, and the empty string means no refusal.
    if (hours <= limit) return {};
    const std::string period =
        payInterval == 0 ? std::string("a week")
        : payInterval == 1
            ? std::string("a fortnight")
            : "a month of " +
                  std::to_string(Date::daysInMonth(kTaxYear, std::clamp(taxMonth, 1, 12))) +
                  " days";
    return std::string(sheet) + " has " + hours.toGroupedString(2) + " hours, more than the " +
           limit.toGroupedString(0) + " hours of " + period + ".";
}

bool FirstPayRun(const PayRun& run) {
    switch (run.payInterval) {
        case 0:
            return run.taxWeek == 1;
        case 1:
            // A fortnightly run counts as first in tax week 1 or 2.
            return run.taxWeek < 3;
        default:
            return run.taxMonth == 1;
    }
}

int RunPeriodNumber(const PayRun& run) {
    switch (run.payInterval) {
        case 1:
            // A fortnight's period is the week that ends it, taken from the tax week.
            return FortnightEndWeek(run.taxWeek);
        case 2:
            return run.taxMonth;
        default:
            return run.taxWeek;
    }
}

bool EmploymentHistory::anyFigures() const {
    // Only these five amounts are tested; any one of them non-zero means the history has figures.
    return !thisEmpPay.isZero() || !thisEmpTax.isZero() || !mysUscPd.isZero() ||
           !grossLevy.isZero() || !mysLpt.isZero();
}

}  // namespace tv
