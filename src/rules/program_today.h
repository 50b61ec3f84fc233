#pragma once
// The date the program takes as today.  The machine's clock may be past the
// tax year the program pays, so every default that starts from today (a
// finish date, a holiday, a pay run's date) starts from TaxYearToday: the
// clock's date clamped to the tax year (ClampToTaxYear, rules/pay_periods.h).
// ClockToday is the clock's own date, for the few rules that treat a date
// after the year differently from its last day.
//
// The clock is one function for the whole program so that a test can set
// it (ScopedTodayClock) and see every place that takes today follow.

#include <functional>

#include "platform/values/date.h"

namespace tv {

using TodayClock = std::function<Date()>;

// The clock's date: the system date unless a clock was set.
Date ClockToday();

// ClockToday clamped to the tax year.
Date TaxYearToday();

// Replaces the clock; an empty function restores the system date.
void SetTodayClock(TodayClock clock);

// Sets the clock to a fixed date for its lifetime and restores the one it
// found afterwards.
class ScopedTodayClock {
public:
    explicit ScopedTodayClock(Date fixed);
    ~ScopedTodayClock();
    ScopedTodayClock(const ScopedTodayClock&) = delete;
    ScopedTodayClock& operator=(const ScopedTodayClock&) = delete;

private:
    TodayClock previous_;
};

}  // namespace tv
