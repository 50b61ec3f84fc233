#include "employees/absence_totals.h"

namespace tv {

namespace {

Money CutToCents(Money m) {
    return RoundMoney(m, 2, Rounding::TowardZero);
}

}  // namespace

bool HolidayCountsThisYear(Date date) {
    return !date.isBlank() && date.year() == 2025;
}

HolidayTotals ComputeHolidayTotals(const std::vector<HolidayEntry>& rows, const Entitlement& e) {
    HolidayTotals t;
    for (const HolidayEntry& r : rows) {
        if (!HolidayCountsThisYear(r.date)) continue;
        const DaysHours dh{RoundToNearestCent(r.days), RoundToNearestCent(r.hours)};
        PaidUnpaid& kind = r.holType == "B" ? t.publicHolidays : t.annualLeave;
        (r.paid == "Y" ? kind.paid : kind.unpaid) += dh;
    }
    t.taken = t.annualLeave.paid;
    t.balance.days = e.annual.days + e.broughtForward.days - t.taken.days;
    t.balance.hours = e.annual.hours + e.broughtForward.hours - t.taken.hours;
    return t;
}

LeaveTotals ComputeLeaveTotals(const std::vector<LeaveEntry>& rows) {
    LeaveTotals t;
    for (const LeaveEntry& r : rows) {
        const DaysHours dh{CutToCents(r.days), CutToCents(r.hours)};
        PaidUnpaid& kind = r.lvType == "S" ? t.illness : r.lvType == "M" ? t.maternity : t.other;
        (r.paid == "Y" ? kind.paid : kind.unpaid) += dh;
    }
    return t;
}

TaxCardTotals ComputeTaxCardTotals(const std::vector<TaxCardEntry>& rows) {
    TaxCardTotals t;
    for (const TaxCardEntry& r : rows) {
        for (std::size_t i = 0; i < r.values.size(); ++i) t.sums[i] += r.values[i];
        t.insurableWeeks += r.insurableWeeks;
    }
    t.totalPrsi = t.sums[6] + t.sums[7];
    return t;
}

Money EightPercentTotalHours(Money worked, Money notYetPaid, Money other) {
    return worked + other + notYetPaid;
}

Money EightPercentOf(Money totalHours) {
    return totalHours * 8 / 100;
}

Money EightPercentDays(Money eightPercent, Money hoursPerDay) {
    if (hoursPerDay <= Money() || eightPercent == Money()) return Money();
    return eightPercent / hoursPerDay;
}

EightPercentResult CalcEightPercent(Money worked, Money notYetPaid, Money other,
                                    Money hoursPerDay) {
    EightPercentResult r;
    r.totalHours = EightPercentTotalHours(worked, notYetPaid, other);
    r.eightPercent = EightPercentOf(r.totalHours);
    r.days = EightPercentDays(r.eightPercent, hoursPerDay);
    return r;
}

bool HoursFromDays(Money days, Money hoursPerDay, Money& hours) {
    if (days <= Money() || hoursPerDay <= Money()) return false;
    hours = days * hoursPerDay;
    return true;
}

}  // namespace tv
