/*
 * Works out which tax period a run falls in from the pay date, the interval and the tax calendar
 * rows. It also supplies the captions and messages for those periods. Interval 0 is weekly, 1
 * fortnightly and 2 monthly; a negative interval means none has been chosen. RunSettingsController
 * loads the TaxCal rows once, in start-date order. It recomputes the period whenever the pay date
 * or interval changes. confirm() checks the date, saves the date and interval to the session,
 * refuses a missing interval, and may warn about the week-53 pay day.
 */
#include "payrun/run_period.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "company/pay_periods_tables.h"
#include "data/company_session.h"
#include "data/current_period.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "rules/pay_interval.h"
#include "rules/pay_periods.h"
#include "rules/tax_calendar.h"

namespace tv {

std::string_view RunIntervalCaption(int interval) {
    switch (interval) {
        case 0:
            return "Weekly run";
        case 1:
            return "Fortnightly run";
        case 2:
            return "Monthly run";
        default:
            return "";
    }
}

// The rows need not be sorted. The result is the week of the row with the latest start on or
// before payDate. A date before every row gives the earliest row's week, and no rows gives 0.
int CalendarWeekOfDate(std::span<const CalendarRow> rows, Date payDate) {
    const CalendarRow* best = nullptr;
    const CalendarRow* first = nullptr;
    for (const CalendarRow& r : rows) {
        if (!first || r.start < first->start) first = &r;
        if (r.start <= payDate && (!best || r.start > best->start)) best = &r;
    }
    if (best) return best->week;
    return first ? first->week : 0;
}

std::optional<RunPeriod> PeriodOfPayDate(std::span<const CalendarRow> rows, Date payDate,
                                         int interval) {
    // A blank date, or one outside the single calendar year accepted, yields no period.
    if (payDate.isBlank() || payDate.year() != 2025) return std::nullopt;
    RunPeriod p;
    p.taxWeek = CalendarWeekOfDate(rows, payDate);
    p.taxMonth = payDate.month();
    // A fortnightly run moves the week to the end week of its fortnight. A monthly run uses the
    // last week of the pay date's month. taxFN is then derived from the adjusted week.
    if (interval == 1) p.taxWeek = FortnightEndWeek(p.taxWeek);
    if (interval == 2) p.taxWeek = LastWeekOfMonth(p.taxMonth);
    p.taxFN = WeekToFortnight(p.taxWeek);
    return p;
}

std::string_view PeriodCaption(int interval) {
    switch (interval) {
        case 1:
            return "Tax Fortnight";
        case 2:
            return "Tax Month";
        default:
            return "Tax Week";
    }
}

int ShownPeriod(int interval, const RunPeriod& period) {
    if (interval == 1) return period.taxFN;
    if (interval == 2) return period.taxMonth;
    return period.taxWeek;
}

std::optional<int> LastProcessedPeriod(std::span<const CalendarRow> rows, int interval) {
    const CalendarRow* last = nullptr;
    for (const CalendarRow& r : rows) {
        // A negative interval falls through to mthUpdate here, but the result is discarded after
        // the loop.
        const bool flag = interval == 0 ? r.weekUpd : interval == 1 ? r.fnUpdate : r.mthUpdate;
        // Keeps the last flagged row in vector order, which is start-date order when the rows come
        // from the constructor.
        if (flag) last = &r;
    }
    if (!last || interval < 0) return std::nullopt;
    if (interval == 1) return WeekToFortnight(last->week);
    if (interval == 2) return last->month;
    return last->week;
}

std::string Week53PayDayMessage(int weekday) {
    static constexpr std::array<std::string_view, 7> kDays = {
        "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // Weekday 1 is Sunday and 7 is Saturday. Any other value leaves the day name empty.
    const std::string_view day =
        weekday >= 1 && weekday <= 7 ? kDays[std::size_t(weekday - 1)] : "";
    return "Your last pay day was a " + std::string(day) + "." + "\r\n" + "\r\n" +
           "If your next pay day falls in January, the payrun should be processed in next year" +
           "'" + "s Payroll." + "\r\n" +
           "Changing your pay day may cause problems when processing Week One in the new year." +
           "\r\n" + "\r\n" + "See Employer" + "'" + "s Guide to PAYE, Chapter 18";
}

std::string RunDescription(int interval, int taxWeek, int taxMonth) {
    if (interval == 1) return "Tax Fortnight " + std::to_string(WeekToFortnight(taxWeek));
    if (interval == 2) return "Tax Month " + std::to_string(taxMonth);
    return "Tax Week " + std::to_string(taxWeek);
}

int HolidayPeriodsLeft(int interval, int taxWeek, int taxMonth) {
    // Rounds half-periods to the nearest whole one; under the default rounding mode halves go to
    // the even number. Week 40 gives 6, week 41 gives 5.5 rounded to 6, and week 43 gives 4.5
    // rounded to 4.
    if (interval == 1) return static_cast<int>(std::nearbyint((52 - taxWeek) / 2.0));
    if (interval == 2) return 12 - taxMonth;
    return 52 - taxWeek;
}

// ---------------------------------------------------------------------------

RunSettingsController::RunSettingsController(xbase::Database& db, CompanySession& session,
                                             int defaultInterval, Prompter& prompter)
    : db_(db), session_(session), prompter_(prompter) {
    xbase::Cursor cal = db_.cursor(tbl::TaxCal);
    cal.setTag(tag::TaxCalByStartDate);
    // Stops on either a failed move or end of file.
    for (bool ok = cal.first(); ok && !cal.eof(); ok = cal.next())
        calendar_.push_back({int(cal.getInt(fld::WEEKNO)), int(cal.getInt(fld::MONTHNO)),
                             cal.getDate(fld::DATE_START), cal.getBool(fld::WEEK_UPD),
                             cal.getBool(fld::FN_UPDATE), cal.getBool(fld::MTH_UPDATE)});
    payDate_ = RunTaxYearDate(session_);
    // An interval saved in the session wins. Otherwise defaultInterval is taken as one-based, and
    // a value of 0 or less leaves interval_ unchanged.
    if (session_.RunInterval() >= 0)
        interval_ = session_.RunInterval();
    else if (defaultInterval > 0)
        interval_ = defaultInterval - 1;
    recompute(false);
}

void RunSettingsController::recompute(bool warn) {
    const auto p = PeriodOfPayDate(calendar_, payDate_, interval_);
    // On an invalid date period_ keeps its previous value. Only a pay-date change shows the
    // warning.
    if (!p) {
        if (warn) prompter_.message(kDateNotIn2025, "", PromptIcon::Warning, {PromptButton::Ok});
        return;
    }
    period_ = *p;
}

void RunSettingsController::setPayDate(Date date) {
    payDate_ = date;
    recompute(true);
}

void RunSettingsController::setInterval(int interval) {
    interval_ = interval;
    recompute(false);
}

std::string RunSettingsController::periodText() const {
    if (interval_ < 0) return {};
    return std::to_string(ShownPeriod(interval_, period_));
}

std::string RunSettingsController::lastRunText() const {
    if (interval_ < 0) return {};
    const auto last = LastProcessedPeriod(calendar_, interval_);
    return last ? std::to_string(*last) : std::string("None");
}

bool RunSettingsController::confirm() {
    // The date is checked before anything is saved, so a refused date leaves the session
    // untouched.
    if (payDate_.isBlank() || payDate_.year() != 2025) {
        prompter_.message(kDateNotIn2025, "", PromptIcon::Warning, {PromptButton::Ok});
        return false;
    }
    recompute(false);
    // The date and interval are saved before the interval check, so a missing interval is recorded
    // too.
    session_.SetRunDate(payDate_);
    session_.SetRunInterval(interval_);
    if (interval_ < 0) {
        prompter_.warning(kIntervalMissing);
        return false;
    }
    // Week 53 is checked only for weekly and fortnightly runs. The pay day is compared with the
    // weekday of the week-52 payments for that interval letter.
    if ((interval_ == 0 || interval_ == 1) && period_.taxWeek == 53) {
        const int last = Week52PayDayOfWeek(db_, IntervalLetter(interval_));
        // With no payment from week 52 on there is no earlier pay day to
        // compare with, so there is nothing to warn about.
        if (last > 0 && last != payDate_.dayOfWeek()) {
            const PromptButton b =
                prompter_.message(Week53PayDayMessage(last), "", PromptIcon::Warning,
                                  {PromptButton::Ok, PromptButton::Cancel});
            if (b != PromptButton::Ok) return false;
        }
    }
    return true;
}

}  // namespace tv
