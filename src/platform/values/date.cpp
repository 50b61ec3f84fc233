#include "platform/values/date.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "platform/values/clock.h"

namespace tv {

namespace {

// Days from 1970-01-01 for a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

// 1899-12-30 is serial 0.
constexpr std::int64_t kEpochOffset = -25569;  // days from 1970-01-01 to 1899-12-30

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};

bool readInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string four(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d", v);
    return b;
}

}  // namespace

bool Date::isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Date::daysInMonth(int year, int month) {
    static constexpr int kLen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kLen[month - 1];
}

std::optional<Date> Date::tryYmd(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        return std::nullopt;
    return Date(static_cast<std::int32_t>(daysFromCivil(year, month, day) - kEpochOffset));
}

Date Date::fromYmd(int year, int month, int day) {
    auto d = tryYmd(year, month, day);
    if (!d)
        throw std::invalid_argument("not a valid date: " + std::to_string(day) + "/" +
                                    std::to_string(month) + "/" + std::to_string(year));
    return *d;
}

std::optional<Date> Date::fromDtos(std::string_view text) {
    bool blank = true;
    for (char c : text)
        if (c != ' ') blank = false;
    if (blank) return Date();
    int y, m, d;
    if (text.size() != 8 || !readInt(text.substr(0, 4), y) || !readInt(text.substr(4, 2), m) ||
        !readInt(text.substr(6, 2), d))
        return std::nullopt;
    return tryYmd(y, m, d);
}

std::optional<Date> Date::fromDmy(std::string_view text) {
    const auto p1 = text.find('/');
    if (p1 == std::string_view::npos) return std::nullopt;
    const auto p2 = text.find('/', p1 + 1);
    if (p2 == std::string_view::npos) return std::nullopt;
    int d, m, y;
    const auto ys = text.substr(p2 + 1);
    if (p1 > 2 || p2 - p1 - 1 > 2 || ys.size() != 4 || !readInt(text.substr(0, p1), d) ||
        !readInt(text.substr(p1 + 1, p2 - p1 - 1), m) || !readInt(ys, y))
        return std::nullopt;
    return tryYmd(y, m, d);
}

std::optional<Date> Date::fromIso(std::string_view text) {
    int y, m, d;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !readInt(text.substr(0, 4), y) ||
        !readInt(text.substr(5, 2), m) || !readInt(text.substr(8, 2), d))
        return std::nullopt;
    return tryYmd(y, m, d);
}

int Date::year() const {
    int y, m, d;
    civilFromDays(serial_ + kEpochOffset, y, m, d);
    return y;
}

int Date::month() const {
    int y, m, d;
    civilFromDays(serial_ + kEpochOffset, y, m, d);
    return m;
}

int Date::day() const {
    int y, m, d;
    civilFromDays(serial_ + kEpochOffset, y, m, d);
    return d;
}

int Date::dayOfWeek() const {
    // Serial 0 (30 December 1899) was a Saturday.
    int r = (serial_ % 7 + 7) % 7;  // 0 = Saturday
    return r == 0 ? 7 : r;
}

int Date::dayOfYear() const {
    return serial_ - fromYmd(year(), 1, 1).serial_ + 1;
}

Date Date::addMonths(int n) const {
    if (isBlank()) return *this;
    int y, m, d;
    civilFromDays(serial_ + kEpochOffset, y, m, d);
    int total = y * 12 + (m - 1) + n;
    y = total / 12;
    m = total % 12 + 1;
    if (d > daysInMonth(y, m)) d = daysInMonth(y, m);
    return fromYmd(y, m, d);
}

std::string Date::toDtos() const {
    if (isBlank()) return std::string(8, ' ');
    return four(year()) + two(month()) + two(day());
}

std::string Date::toDmy() const {
    if (isBlank()) return {};
    return two(day()) + "/" + two(month()) + "/" + four(year());
}

std::string Date::toIso() const {
    if (isBlank()) return {};
    return four(year()) + "-" + two(month()) + "-" + two(day());
}

std::string Date::format(std::string_view pattern) const {
    if (isBlank()) return {};
    std::string out;
    std::size_t i = 0;
    auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < pattern.size() && pattern[i + n] == c) ++n;
        return n;
    };
    while (i < pattern.size()) {
        const char c = pattern[i];
        std::size_t n = (c == 'd' || c == 'm' || c == 'y') ? run(c) : 0;
        if (c == 'd' && n > 0) {
            if (n == 1)
                out += std::to_string(day());
            else if (n == 2)
                out += two(day());
            else if (n == 3)
                out += DayName(dayOfWeek()).substr(0, 3);
            else
                out += DayName(dayOfWeek());
        } else if (c == 'm' && n > 0) {
            if (n == 1)
                out += std::to_string(month());
            else if (n == 2)
                out += two(month());
            else if (n == 3)
                out += MonthName(month()).substr(0, 3);
            else
                out += MonthName(month());
        } else if (c == 'y' && n > 0) {
            out += n <= 2 ? two(year() % 100) : four(year());
        } else {
            out += c;
            n = 1;
        }
        i += n;
    }
    return out;
}

// The program's clock (platform/values/clock.h) is the one reader of the
// system's date and time; these follow it, and a test's clock with it.
Date Date::today() {
    return ClockToday();
}

DateTime DateTime::now() {
    return ClockNow();
}

std::string DateTime::timeText() const {
    return two(hour()) + ":" + two(minute()) + ":" + two(second());
}

std::string_view MonthName(int month) {
    return month >= 1 && month <= 12 ? kMonths[static_cast<std::size_t>(month - 1)]
                                     : std::string_view();
}

std::string_view DayName(int dayOfWeek) {
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? kDays[static_cast<std::size_t>(dayOfWeek - 1)]
                                            : std::string_view();
}

}  // namespace tv
