#include "calc/sheet_input.h"

#include <stdexcept>

#include "rules/pay_interval.h"
#include "rules/tax_calendar.h"

namespace tv {

std::string_view PayIntervalLetter(int payInterval) {
    const std::string_view letter = IntervalLetter(payInterval);
    if (letter.empty())
        throw std::invalid_argument("pay interval outside weekly, fortnightly, monthly");
    return letter;
}

bool FirstPayRun(const PayRun& run) {
    switch (run.payInterval) {
        case 0:
            return run.taxWeek == 1;
        case 1:
            return run.taxWeek < 3;
        default:
            return run.taxMonth == 1;
    }
}

int RunPeriodNumber(const PayRun& run) {
    switch (run.payInterval) {
        case 1:
            return FortnightEndWeek(run.taxWeek);
        case 2:
            return run.taxMonth;
        default:
            return run.taxWeek;
    }
}

bool EmploymentHistory::anyFigures() const {
    return !thisEmpPay.isZero() || !thisEmpTax.isZero() || !mysUscPd.isZero() ||
           !grossLevy.isZero() || !mysLpt.isZero();
}

}  // namespace tv
