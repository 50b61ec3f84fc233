#pragma once
// Calendar dates and date-times that do not depend on the user's locale:
// day and month names are always English and texts are always built from
// fixed patterns, so a payslip or a bank file reads the same everywhere.
//
// A Date is a count of days since 30 December 1899 (the serial numbering
// the stored data has always used), or blank.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

class Date {
public:
    constexpr Date() = default;  // blank

    // Throws std::invalid_argument for an impossible date.
    static Date fromYmd(int year, int month, int day);
    static std::optional<Date> tryYmd(int year, int month, int day);
    static constexpr Date fromSerial(std::int32_t serial) { return Date(serial); }
    static Date today();

    // "CCYYMMDD" as stored in tables and keys; blank (all spaces or empty)
    // gives a blank date; anything else invalid gives nullopt.
    static std::optional<Date> fromDtos(std::string_view text);
    // "DD/MM/CCYY" (also "D/M/CCYY"); nullopt when not a valid date.
    static std::optional<Date> fromDmy(std::string_view text);
    // "CCYY-MM-DD" as in JSON and XML messages.
    static std::optional<Date> fromIso(std::string_view text);

    constexpr bool isBlank() const { return serial_ == kBlank; }
    constexpr std::int32_t serial() const { return serial_; }

    int year() const;
    int month() const;
    int day() const;
    // 1 = Sunday ... 7 = Saturday.
    int dayOfWeek() const;
    // 1 January = 1.
    int dayOfYear() const;

    Date addDays(int n) const { return isBlank() ? *this : Date(serial_ + n); }
    // Calendar months, the day clamped to the target month's length.
    Date addMonths(int n) const;
    Date addYears(int n) const { return addMonths(12 * n); }

    std::string toDtos() const;  // "20250131"; blank gives 8 spaces
    std::string toDmy() const;   // "31/01/2025"; blank gives ""
    std::string toIso() const;   // "2025-01-31"; blank gives ""
    // A small pattern language, locale-free: d dd m mm mmm mmmm yy yyyy
    // ddd dddd (English day names).  Other characters are copied.
    std::string format(std::string_view pattern) const;

    constexpr auto operator<=>(const Date&) const = default;
    constexpr int operator-(Date o) const { return serial_ - o.serial_; }

    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);

private:
    static constexpr std::int32_t kBlank = INT32_MIN;
    constexpr explicit Date(std::int32_t serial) : serial_(serial) {}
    std::int32_t serial_ = kBlank;
};

// A date with a time of day (whole seconds).
struct DateTime {
    Date date;
    int secondsOfDay = 0;

    static DateTime now();
    int hour() const { return secondsOfDay / 3600; }
    int minute() const { return secondsOfDay / 60 % 60; }
    int second() const { return secondsOfDay % 60; }
    std::string timeText() const;  // "HH:MM:SS"
    auto operator<=>(const DateTime&) const = default;
};

// English names, index 1 = January / Sunday.
std::string_view MonthName(int month);
std::string_view DayName(int dayOfWeek);

}  // namespace tv
