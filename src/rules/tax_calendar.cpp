#include "rules/tax_calendar.h"

#include "rules/edition.h"

namespace tv {

namespace {

bool IsInTaxYear(Date date) {
    return !date.isBlank() && date.year() == kTaxYear;
}

}  // namespace

const std::array<MonthWeekSpan, 12> MonthWeeks = {{
    {1, 5, 5},
    {6, 9, 4},
    {10, 13, 4},
    {14, 18, 5},
    {19, 22, 4},
    {23, 26, 4},
    {27, 31, 5},
    {32, 35, 4},
    {36, 39, 4},
    {40, 44, 5},
    {45, 48, 4},
    {49, 52, 4},
}};

int TaxWeekOfDate(Date date) {
    if (date.isBlank()) return 0;
    const int week = (date.dayOfYear() + 6) / 7;
    return week > 53 ? 53 : week;
}

int DateToTaxWeek(Date date) {
    return IsInTaxYear(date) ? TaxWeekOfDate(date) : 1;
}
int WeekToFortnight(int week) {
    return week % 2 != 0 ? (week + 1) / 2 : week / 2;
}

int FortnightOfDate(Date date) {
    return WeekToFortnight(DateToTaxWeek(date));
}

int FortnightEndWeek(int week) {
    if (week % 2 != 0 && week <= 52) return week + 1;
    return week;
}

int FirstWeekOfMonth(int month) {
    return month >= 1 && month <= 12 ? MonthWeeks[static_cast<std::size_t>(month - 1)].firstWeek
                                     : 0;
}

int LastWeekOfMonth(int month) {
    return month >= 1 && month <= 12 ? MonthWeeks[static_cast<std::size_t>(month - 1)].lastWeek : 0;
}

int WeeksInMonth(int month) {
    return month >= 1 && month <= 12 ? MonthWeeks[static_cast<std::size_t>(month - 1)].weeks : 0;
}

Date TaxMonthStart(int month) {
    if (month < 1 || month > 12) month = 1;
    return Date::fromYmd(kTaxYear, month, 1);
}

Date TaxMonthEnd(int month) {
    if (month < 1 || month > 12) month = 1;
    return Date::fromYmd(kTaxYear, month, Date::daysInMonth(kTaxYear, month));
}

int PeriodNoForFreq(int week, int month, std::string_view frequency) {
    if (frequency == "W") return week;
    if (frequency == "F") return WeekToFortnight(week);
    if (frequency == "M") return month;
    return 0;
}

}  // namespace tv
