#pragma once
// The program's clock: the one place that reads the machine's date and
// time.  Everything that stamps a moment (file creation dates, log names
// and lines, printing dates, audit times, the status bar) and every bank
// date measured from today asks ClockNow or ClockToday; nothing else reads
// the system clock, so that a test can set the clock (ScopedClock, or
// ScopedTodayClock of rules/program_today.h) and see every place follow.
//
// A date that must lie in the tax year is not the clock's date: see
// rules/tax_year_date.h.

#include <chrono>
#include <functional>

#include "platform/values/date.h"

namespace tv {

using ClockSource = std::function<DateTime()>;

// The clock's date and time (local time): the system's unless a clock was
// set.
DateTime ClockNow();
// The clock's date.
Date ClockToday();
// The clock's moment as a time point, for the signed exchanges whose
// headers carry the universal time.
std::chrono::system_clock::time_point ClockTimePoint();

// Replaces the clock; an empty function restores the system's.
void SetClock(ClockSource clock);
// The clock set (empty: the system's).
ClockSource CurrentClock();

// A fixed moment as a clock; a date alone stands at 10:30:00 of that day.
ClockSource FixedClock(DateTime at);
ClockSource FixedClock(Date day);

// Sets the clock to a fixed moment for its lifetime and restores the one
// it found afterwards.
class ScopedClock {
public:
    explicit ScopedClock(DateTime fixed);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    ClockSource previous_;
};

}  // namespace tv
