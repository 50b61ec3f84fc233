/*
 * Keeps one replaceable clock function for the whole program: ClockNow calls it when one is set
 * and reads the local system time otherwise, and the other readers build on ClockNow. SetClock,
 * FixedClock and ScopedClock swap that shared function; ScopedClock saves the one it found and
 * puts it back when destroyed.
 */
#include "platform/values/clock.h"

#include <ctime>
#include <utility>

namespace tv {

namespace {

ClockSource& Source() {
    static ClockSource source;
    return source;
}

DateTime SystemNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    DateTime dt;
    dt.date = Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    dt.secondsOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return dt;
}

}  // namespace

DateTime ClockNow() {
    const ClockSource& source = Source();
    return source ? source() : SystemNow();
}

Date ClockToday() {
    return ClockNow().date;
}

std::chrono::system_clock::time_point ClockTimePoint() {
    if (!Source()) return std::chrono::system_clock::now();
    const DateTime now = ClockNow();
    std::tm local{};
    local.tm_year = now.date.year() - 1900;
    local.tm_mon = now.date.month() - 1;
    local.tm_mday = now.date.day();
    local.tm_hour = now.hour();
    local.tm_min = now.minute();
    local.tm_sec = now.second();
    // With -1, mktime decides daylight saving for the given moment.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

void SetClock(ClockSource clock) {
    Source() = std::move(clock);
}

ClockSource CurrentClock() {
    return Source();
}

ClockSource FixedClock(DateTime at) {
    return [at] { return at; };
}

ClockSource FixedClock(Date day) {
    // 10:30:00 is 37800 seconds into the day.
    return FixedClock(DateTime{day, 10 * 3600 + 30 * 60});
}

ScopedClock::ScopedClock(DateTime fixed) : previous_(Source()) {
    SetClock(FixedClock(fixed));
}

ScopedClock::~ScopedClock() {
    SetClock(std::move(previous_));
}

}  // namespace tv
