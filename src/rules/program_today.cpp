#include "rules/program_today.h"

#include <utility>

#include "rules/pay_periods.h"

namespace tv {

namespace {

TodayClock& Clock() {
    static TodayClock clock;
    return clock;
}

}  // namespace

Date ClockToday() {
    const TodayClock& clock = Clock();
    return clock ? clock() : Date::today();
}

Date TaxYearToday() {
    return ClampToTaxYear(ClockToday());
}

void SetTodayClock(TodayClock clock) {
    Clock() = std::move(clock);
}

ScopedTodayClock::ScopedTodayClock(Date fixed) : previous_(Clock()) {
    SetTodayClock([fixed] { return fixed; });
}

ScopedTodayClock::~ScopedTodayClock() {
    SetTodayClock(std::move(previous_));
}

}  // namespace tv
