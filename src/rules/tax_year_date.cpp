#include "rules/tax_year_date.h"

#include "rules/edition.h"

namespace tv {

bool TodayInTaxYear() {
    return ClockToday().year() == kTaxYear;
}

Date TaxYearDate(Date currentPeriod) {
    return TaxYearDateOn(ClockToday(), currentPeriod);
}

Date TaxYearDateOn(Date today, Date currentPeriod) {
    if (!today.isBlank() && today.year() == kTaxYear) return today;
    if (!currentPeriod.isBlank() && currentPeriod.year() == kTaxYear) return currentPeriod;
    return Date::fromYmd(kTaxYear, 1, 1);
}

std::string TaxYearDateNote(Date taken, std::string_view takenAs) {
    if (TodayInTaxYear() || taken.isBlank()) return {};
    return "Today (" + ClockToday().toDmy() + ") is outside the " + std::to_string(kTaxYear) +
           " tax year: " + std::string(takenAs) + ", " + taken.toDmy() + ", was taken.";
}

}  // namespace tv
