#include "calc/sheet_input.h"

#include <cstdio>
#include <stdexcept>

#include "rules/tax_calendar.h"

namespace tv {

std::string_view PayIntervalLetter(int payInterval) {
    switch (payInterval) {
        case 0:
            return "W";
        case 1:
            return "F";
        case 2:
            return "M";
        default:
            throw std::invalid_argument("pay interval outside weekly, fortnightly, monthly");
    }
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

std::string TimeSheetKey(int taxWeek, int empNo, std::string_view payNdx) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2d%5d", taxWeek, empNo);
    return std::string(buf) + std::string(payNdx);
}

bool EmploymentHistory::anyFigures() const {
    return !thisEmpPay.isZero() || !thisEmpTax.isZero() || !mysUscPd.isZero() ||
           !grossLevy.isZero() || !mysLpt.isZero();
}

}  // namespace tv
