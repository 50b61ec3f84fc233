#include "rules/pay_periods.h"

#include <stdexcept>
#include <string>

#include "platform/values/clock.h"
#include "platform/values/text.h"
#include "rules/edition.h"
#include "rules/tax_calendar.h"

namespace tv {

Date DayNumberToDate(int year, int n) {
    return Date::fromYmd(year, 1, 1).addDays(n - 1);
}

int PeriodNumberForDate(std::string_view payType, Date date) {
    if (date.isBlank() || date.year() < kTaxYear) return 1;
    if (date.year() > kTaxYear) return 52;
    if (payType == "M") return LastWeekOfMonth(date.month());
    if (payType == "F") return FortnightEndWeek(TaxWeekOfDate(date));
    return TaxWeekOfDate(date);
}

bool IsWeek53PayDay(std::string_view payType, Date date) {
    if (date.isBlank()) return false;
    Date lastDay = Date::fromYmd(kTaxYear, 12, 31);
    if (Date::isLeapYear(kTaxYear)) lastDay = lastDay.addDays(-1);
    if (date.dayOfWeek() != lastDay.dayOfWeek()) return false;
    return payType == "W" || DateToTaxWeek(date) % 2 != 0;
}

Date ClampToTaxYear(Date date) {
    if (date.isBlank() || date.year() < kTaxYear) return Date::fromYmd(kTaxYear, 1, 1);
    if (date.year() > kTaxYear) return Date::fromYmd(kTaxYear, 12, 31);
    return date;
}

Date EarliestBirthDate() {
    return Date::fromYmd(1895, 1, 1);
}

Date DDMMYYYYToDate(std::string_view text) {
    if (text.size() < 8)
        throw std::invalid_argument("not a DDMMYYYY date: '" + std::string(text) + "'");
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 2, 4};
    const std::size_t lengths[3] = {2, 2, 4};
    for (int p = 0; p < 3; ++p) {
        for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char c = text[i];
            if (c < '0' || c > '9')
                throw std::invalid_argument("not a DDMMYYYY date: '" + std::string(text) + "'");
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    return Date::fromYmd(parts[2], parts[1], parts[0]);
}

DateTime LastWorkingDay(DateTime now) {
    const int dow = now.date.dayOfWeek();
    if (dow == 7)
        now.date = now.date.addDays(-1);  // Saturday
    else if (dow == 1)
        now.date = now.date.addDays(-2);  // Sunday
    return now;
}

DateTime LastWorkingDay() {
    return LastWorkingDay(ClockNow());
}

std::string_view PayFrequencyName(std::string_view text) {
    const std::string frequency = TrimBlanks(text);
    if (frequency.empty() || frequency == "0") return "Weekly";
    if (frequency == "1") return "Fortnightly";
    if (frequency == "2") return "Monthly";
    return "";
}

}  // namespace tv
