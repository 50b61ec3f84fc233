#include "rules/report_period.h"

#include <algorithm>

#include "platform/values/text.h"
#include "rules/pay_periods.h"
#include "rules/tax_calendar.h"

namespace tv {

namespace {

const CalendarWeek* FindWeek(const std::vector<CalendarWeek>& calendar, int week) {
    for (const CalendarWeek& w : calendar)
        if (w.week == week) return &w;
    return nullptr;
}

}  // namespace

RunDatePeriods PeriodsOfRunDate(Date date, const std::vector<CalendarWeek>& calendar) {
    RunDatePeriods p;
    const CalendarWeek* row = FindWeek(calendar, PeriodNumberForDate("W", date));
    if (row == nullptr) return p;
    p.found = true;
    p.week = row->week;
    p.weekStart = row->start;
    p.weekEnd = row->end;
    p.fortnight = WeekToFortnight(p.week);
    const int closing = FortnightEndWeek(p.week);
    const CalendarWeek* last = FindWeek(calendar, closing);
    const CalendarWeek* first = FindWeek(calendar, closing == 53 ? 53 : closing - 1);
    p.fortnightEnd = last != nullptr ? last->end : row->end;
    p.fortnightStart = first != nullptr ? first->start : row->start;
    p.month = ClampToTaxYear(date).month();
    p.monthStart = TaxMonthStart(p.month);
    p.monthEnd = TaxMonthEnd(p.month);
    return p;
}

std::optional<CalendarWeek> CalendarWeekOn(Date date, const std::vector<CalendarWeek>& calendar) {
    std::optional<CalendarWeek> best;
    for (const CalendarWeek& w : calendar)
        if (w.start <= date && (!best || w.start > best->start)) best = w;
    return best;
}

std::optional<std::size_t> FindNameStartingWith(const std::vector<std::string>& names,
                                                std::string_view typed) {
    if (IsBlankText(typed)) return std::nullopt;
    const std::string wanted = TextSortKey(typed);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (TextSortKey(names[i]).starts_with(wanted)) return i;
    return std::nullopt;
}

BankPeriodWeeks PeriodWeeks(bool weekly, bool fortnightly, bool monthly, int payWeek,
                            int payMonth) {
    BankPeriodWeeks r;
    int lowest = 99;
    if (weekly) {
        r.weekly = WeekRange{payWeek, payWeek};
        lowest = std::min(lowest, payWeek);
    }
    if (fortnightly) {
        const int closing = FortnightEndWeek(payWeek);
        r.fortnightly = WeekRange{closing == 53 ? 53 : closing - 1, closing};
        lowest = std::min(lowest, r.fortnightly->first);
    }
    if (monthly) {
        const int last = LastWeekOfMonth(payMonth);
        r.monthly = WeekRange{last, last};
        lowest = std::min(lowest, FirstWeekOfMonth(payMonth));
    }
    r.lowestWeek = lowest == 99 ? 0 : lowest;
    return r;
}

}  // namespace tv
