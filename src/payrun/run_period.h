#pragma once
// The pay period of a run: the tax week, fortnight and month that a pay
// date falls in by the company's tax calendar (TAXCAL), what the run
// settings show and check before time sheets or processing start, and the
// run's descriptions and holiday-advance limit.
//
// The rules are pure; RunSettingsController reads the calendar and the
// payments of the company given to it and keeps the pay date and interval
// the user last confirmed in the session.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date.h"

namespace tv {

class CompanySession;
class Prompter;
namespace xbase {
class Database;
}

// The run's caption on the time-sheet and processing forms: "Weekly run",
// "Fortnightly run", "Monthly run" ("" for none).
std::string_view RunIntervalCaption(int interval);

// One TAXCAL row as the run settings read it.
struct CalendarRow {
    int week = 0;   // WEEKNO
    int month = 0;  // MONTHNO
    Date start;     // DATE_START
    bool weekUpd = false, fnUpdate = false, mthUpdate = false;
};

struct RunPeriod {
    int taxWeek = 0;   // the run's tax week (PayWeek)
    int taxMonth = 0;  // PayMonth
    int taxFN = 0;     // the fortnight shown
};

// The tax week of the last calendar row starting on or before the date
// (rows in any order); the first row's week for a date before every row;
// 0 with no rows.
int CalendarWeekOfDate(std::span<const CalendarRow> rows, Date payDate);

// The run's period for a pay date of 2025: weekly the calendar week;
// fortnightly the even week closing its fortnight (53 stays 53); monthly
// the last tax week of the date's month.  Nullopt for a date outside 2025
// ("Date must be in 2025").
std::optional<RunPeriod> PeriodOfPayDate(std::span<const CalendarRow> rows, Date payDate,
                                         int interval);
inline constexpr std::string_view kDateNotIn2025 = "Date must be in 2025";

// Caption of the period label: "Tax Week", "Tax Fortnight", "Tax Month".
std::string_view PeriodCaption(int interval);
// The period shown: the week, the fortnight or the month.
int ShownPeriod(int interval, const RunPeriod& period);

// The last period of the interval marked processed in the calendar (the
// last row whose flag is set): its week, fortnight or month; nullopt when
// none is.
std::optional<int> LastProcessedPeriod(std::span<const CalendarRow> rows, int interval);

// The week-53 warning: "Your last pay day was a Friday." and the rest,
// line by line.  `weekday` 1 Sunday .. 7 Saturday.
std::string Week53PayDayMessage(int weekday);

// "Tax Week 7", "Tax Fortnight 4", "Tax Month 3".
std::string RunDescription(int interval, int taxWeek, int taxMonth);
// The most periods a main sheet may pay in advance: weekly 52 - week,
// fortnightly (52 - week) / 2 to the nearest whole (half to even), monthly
// 12 - month.  May be 0 or negative.
int HolidayPeriodsLeft(int interval, int taxWeek, int taxMonth);

inline constexpr std::string_view kIntervalMissing =
    "Payment Interval must be selected.\r\nFor ease of use a default Pay Interval can be "
    "selected in \r\nSettings/Preferences.";

// The run-settings dialog's state and decisions.
class RunSettingsController {
public:
    // Reads the calendar of `db`; starts from today while today lies in
    // 2025, else from the company's current period (the session's last
    // confirmed pay date, else the last processed period: RunTaxYearDate),
    // and from the session's interval, else `defaultInterval` (the
    // company's PAYINTER, 1 to 3; 0 none).  Warnings and the week-53
    // question go through `prompter`.
    RunSettingsController(xbase::Database& db, CompanySession& session, int defaultInterval,
                          Prompter& prompter);

    Date payDate() const { return payDate_; }
    int interval() const { return interval_; }
    const RunPeriod& period() const { return period_; }

    // Leaving the date field or choosing an interval: recomputes the
    // period; a date outside 2025 warns and keeps the previous period.
    void setPayDate(Date date);
    void setInterval(int interval);

    std::string periodCaption() const { return std::string(PeriodCaption(interval_)); }
    // The shown period and last processed period ("" when nothing is).
    std::string periodText() const;
    std::string lastRunText() const;

    // OK: true when the run may go ahead.  Warns about a date outside 2025
    // or a missing interval, stores the date and interval in the session,
    // and in week 53 of a weekly or fortnightly run asks when the pay day
    // moves (Cancel gives false).
    bool confirm();

private:
    void recompute(bool warn);

    xbase::Database& db_;
    CompanySession& session_;
    Prompter& prompter_;
    std::vector<CalendarRow> calendar_;
    Date payDate_;
    int interval_ = -1;
    RunPeriod period_;
};

}  // namespace tv
