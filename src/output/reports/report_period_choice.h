#pragma once
// The pay periods a report of the Reports menu covers, as the period
// picker hands them over: which kinds of payment (weekly, fortnightly,
// monthly) and the tax week, fortnight and month of the pay-run date.
//
// A weekly payment belongs when its week is the tax week; a fortnightly
// one when its week is the closing week of the tax week's fortnight (odd
// weeks move up by one, week 53 stays) or the week before it (week 53
// alone); a monthly one when its month is the tax month.

#include <QString>

namespace tv {

struct ReportPeriodChoice {
    bool weekly = true, fortnightly = false, monthly = false;
    int week = 0, fortnight = 0, month = 0;
};

struct PaymentWeekSpan {
    int first = 0, last = 0;
};
// The weeks under which the fortnightly payments of the tax week are kept.
PaymentWeekSpan FortnightWeeks(int taxWeek);

// True when a payment of kind `payType` ("W", "F", "M") stored under
// `week` and `month` is one of the chosen periods'.
bool PaymentInPeriod(const ReportPeriodChoice& choice, char payType, int week, int month);

// The chosen periods named for a heading, joined with "; ": with
// `weekWord` "Tax week No: " gives "Tax week No: 5; Fortnight No: 3".
QString PeriodHeading(const ReportPeriodChoice& choice, const QString& weekWord);

}  // namespace tv
