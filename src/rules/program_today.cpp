#include "rules/program_today.h"

#include <utility>
#include <vector>

#include "platform/values/clock.h"

namespace tv {

namespace {

// The clocks the live ScopedTodayClocks found, innermost last: the
// program's clock tells the time of day as well, which a TodayClock
// cannot carry back.
std::vector<ClockSource>& FoundClocks() {
    static std::vector<ClockSource> found;
    return found;
}

}  // namespace

// ClockToday itself is the program's clock (platform/values/clock.cpp).

void SetTodayClock(TodayClock clock) {
    if (!clock) return SetClock({});
    SetClock([clock = std::move(clock)] { return DateTime{clock(), 10 * 3600 + 30 * 60}; });
}

ScopedTodayClock::ScopedTodayClock(Date fixed) {
    FoundClocks().push_back(CurrentClock());
    SetClock(FixedClock(fixed));
}

ScopedTodayClock::~ScopedTodayClock() {
    SetClock(std::move(FoundClocks().back()));
    FoundClocks().pop_back();
}

}  // namespace tv
