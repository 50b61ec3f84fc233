#pragma once
// The date the program takes as today: ClockToday, the clock's own date.
// A default that must lie in the tax year (a finish date, a holiday, a pay
// run's date) takes the one tax-year date routine (rules/tax_year_date.h)
// instead, never the clock's date clamped to the year.
//
// The clock is one function for the whole program so that a test can set
// it (ScopedTodayClock) and see every place that takes today follow.

#include <functional>

#include "platform/values/date.h"

namespace tv {

using TodayClock = std::function<Date()>;

// The clock's date: the system date unless a clock was set.
Date ClockToday();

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
