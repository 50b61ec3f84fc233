#pragma once
// The totals the employee form shows beside the holidays, the other leave
// and the tax card, and the annual-leave entitlement by the 8% rule.
//
// Holidays count only when dated in 2025, each row's hours and days
// rounded to the nearest cent first; the balance is the entitlement plus
// what was brought forward less the paid annual leave.  Leave counts over
// every year, each row's hours and days cut to cents.

#include <array>
#include <string_view>
#include <vector>

#include "data/table_names.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

struct DaysHours {
    Money days;
    Money hours;
    DaysHours& operator+=(const DaysHours& o) {
        days += o.days;
        hours += o.hours;
        return *this;
    }
    bool operator==(const DaysHours&) const = default;
};

struct PaidUnpaid {
    DaysHours paid;
    DaysHours unpaid;
    DaysHours total() const {
        DaysHours t = paid;
        t += unpaid;
        return t;
    }
};

// One HOLS row as the totals see it.
struct HolidayEntry {
    Date date;
    Money hours;
    Money days;
    std::string_view holType;  // "B" bank holiday, anything else annual leave
    std::string_view paid;     // "Y" paid
};
struct Entitlement {
    DaysHours annual;          // AL_Days, AL_Hours
    DaysHours broughtForward;  // BF_Days, BF_Hours
};
struct HolidayTotals {
    PaidUnpaid annualLeave;
    PaidUnpaid publicHolidays;
    DaysHours taken;    // paid annual leave
    DaysHours balance;  // entitlement + brought forward - taken
};
HolidayTotals ComputeHolidayTotals(const std::vector<HolidayEntry>& rows, const Entitlement& e);
// Whether a holiday row counts in the totals (dated in 2025); the others
// are listed greyed.
bool HolidayCountsThisYear(Date date);

// One LEAVE row as the totals see it.
struct LeaveEntry {
    Money hours;
    Money days;
    std::string_view lvType;  // "S" illness, "M" maternity/paternity, else other
    std::string_view paid;    // "Y" paid
};
struct LeaveTotals {
    PaidUnpaid illness;
    PaidUnpaid maternity;
    PaidUnpaid other;
};
LeaveTotals ComputeLeaveTotals(const std::vector<LeaveEntry>& rows);

// The footer of the tax card: the sums of the payment fields it totals
// (in the order of kTaxCardTotalFields), the PRSI total and the
// insurable weeks.
inline constexpr std::array<std::string_view, 8> kTaxCardTotalFields = {
    fld::GROSS_PAY,  fld::TAXPDPER, fld::NETPAYPER, fld::NonGrPay,
    fld::NONTXPYPER, fld::ACTPAY,   fld::EE_RSI,    fld::ER_RSI};
struct TaxCardTotals {
    std::array<Money, 8> sums{};
    Money totalPrsi;  // EE_RSI + ER_RSI
    long insurableWeeks = 0;
};
struct TaxCardEntry {
    std::array<Money, 8> values{};
    long insurableWeeks = 0;
};
TaxCardTotals ComputeTaxCardTotals(const std::vector<TaxCardEntry>& rows);

// The 8% rule: 8% of the applicable hours (hours worked by the payments,
// hours worked not yet paid and other applicable hours) is the annual
// leave in hours; divided by the hours of a day, in days.
struct EightPercentResult {
    Money totalHours;
    Money eightPercent;
    Money days;  // zero when the hours per day or the 8% hours are zero
};
Money EightPercentTotalHours(Money worked, Money notYetPaid, Money other);
Money EightPercentOf(Money totalHours);
Money EightPercentDays(Money eightPercent, Money hoursPerDay);
EightPercentResult CalcEightPercent(Money worked, Money notYetPaid, Money other, Money hoursPerDay);

// Hours of a holiday or leave record from its days and the hours of a day;
// nothing when either is not above zero (the hours stay as typed).
bool HoursFromDays(Money days, Money hoursPerDay, Money& hours);

}  // namespace tv
