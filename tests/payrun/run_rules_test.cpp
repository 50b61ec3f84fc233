// The period of a pay date, the time-sheet list flags and the check for
// payments of another pay interval.
#include <gtest/gtest.h>

#include <vector>

#include "payrun/run_guards.h"
#include "payrun/run_period.h"
#include "payrun/sheet_list_rules.h"

using namespace tv;

namespace {

// The calendar of 2025 as the company holds it: week n starts on day
// 7(n - 1) + 1; week 53 is 31 December.
std::vector<CalendarRow> Calendar() {
    // Week n starts 7(n - 1) days after 1 January; week 53 starts 364 days on, on 31 December, and
    // each row holds its start's month.
    std::vector<CalendarRow> rows;
    for (int w = 1; w <= 53; ++w) {
        const Date start = Date::fromYmd(2025, 1, 1).addDays(7 * (w - 1));
        rows.push_back({w, start.month(), start});
    }
    return rows;
}

// interval is 0 for weekly, 1 for fortnightly and 2 for monthly, as the labels show; shown is the
// period number the run displays.
struct PeriodCase {
    const char* label;
    Date payDate;
    int interval;
    int week, month, shown;
};

// 14 January lies between week 2's start (8 January) and week 3's (15 January), so it takes week
// 2. Fortnightly, 17 January in week 3 gives week 4, shown as fortnight 2, and week 53 is shown as
// 27. Monthly, any March date gives week 13 and month 3.
TEST(RunPeriod, PeriodOfAPayDate) {
    const auto cal = Calendar();
    const PeriodCase cases[] = {
        {"exactly a week's start", Date::fromYmd(2025, 1, 8), 0, 2, 1, 2},
        {"between two starts takes the earlier", Date::fromYmd(2025, 1, 14), 0, 2, 1, 2},
        {"fortnightly week 3 closes in week 4", Date::fromYmd(2025, 1, 17), 1, 4, 1, 2},
        {"fortnightly week 53 stays", Date::fromYmd(2025, 12, 31), 1, 53, 12, 27},
        {"monthly March is week 13 whatever the day", Date::fromYmd(2025, 3, 3), 2, 13, 3, 3},
        {"weekly 31 December is week 53", Date::fromYmd(2025, 12, 31), 0, 53, 12, 53},
    };
    for (const PeriodCase& c : cases) {
        const auto p = PeriodOfPayDate(cal, c.payDate, c.interval);
        ASSERT_TRUE(p) << c.label;
        EXPECT_EQ(p->taxWeek, c.week) << c.label;
        EXPECT_EQ(p->taxMonth, c.month) << c.label;
        EXPECT_EQ(ShownPeriod(c.interval, *p), c.shown) << c.label;
    }
    // Dates before week 1 or after the calendar's year give no period.
    EXPECT_FALSE(PeriodOfPayDate(cal, Date::fromYmd(2024, 12, 31), 0));
    EXPECT_FALSE(PeriodOfPayDate(cal, Date::fromYmd(2026, 1, 1), 0));
}

TEST(RunPeriod, LastProcessedPeriodAndRunTexts) {
    auto cal = Calendar();
    EXPECT_FALSE(LastProcessedPeriod(cal, 0));
    // Weeks 5 and 6 are processed weekly, week 8 fortnightly and week 13 monthly; the results are
    // week 6, fortnight 4 (8 / 2) and month 3, the month in which week 13 starts.
    cal[4].weekUpd = cal[5].weekUpd = true;
    cal[7].fnUpdate = true;
    cal[12].mthUpdate = true;
    EXPECT_EQ(LastProcessedPeriod(cal, 0), 6);
    EXPECT_EQ(LastProcessedPeriod(cal, 1), 4);
    EXPECT_EQ(LastProcessedPeriod(cal, 2), 3);

    // Arguments are interval, week and month: week 8 is shown as fortnight 4, and the monthly text
    // takes the month argument.
    EXPECT_EQ(RunDescription(0, 7, 2), "Tax Week 7");
    EXPECT_EQ(RunDescription(1, 8, 2), "Tax Fortnight 4");
    EXPECT_EQ(RunDescription(2, 9, 2), "Tax Month 2");
    // Periods left to the year's end: weekly 52 - 50 = 2; monthly 12 - 3 = 9.
    EXPECT_EQ(HolidayPeriodsLeft(0, 50, 12), 2);
    EXPECT_EQ(HolidayPeriodsLeft(1, 53, 12), 0) << "(52 - 53) / 2 rounds to 0";
    EXPECT_EQ(HolidayPeriodsLeft(1, 47, 11), 2) << "2.5 rounds half to even";
    EXPECT_EQ(HolidayPeriodsLeft(2, 13, 3), 9);
    // The first 33 characters are the opening sentence and its line break.
    EXPECT_EQ(Week53PayDayMessage(6).substr(0, 33), "Your last pay day was a Friday.\r\n");
}

// Net pay is parsed into both money fields, and a text that does not parse throws.
PeriodSheet Sheet(const char* ndx, bool processed, const char* net = "0") {
    return {ndx, processed, false, 0, Money::parseOrThrow(net), Money::parseOrThrow(net)};
}

// Each case runs for week 10 with the employee's last processed week and week of last main
// payment; a main payment in week 12 blocks every action and reports 12 as lastPayWeek.
TEST(ListFlags, WhoMayGetWhichSheet) {
    struct Case {
        const char* label;
        int lastProc, lastMainWeek;
        std::vector<PeriodSheet> sheets;
        bool update, prim, supp, open, multi;
        int lastPayWeek;
    };
    const Case cases[] = {
        {"nothing yet", 9, 0, {}, true, true, true, false, false, 0},
        {"an open main sheet",
         9,
         0,
         {Sheet("01", false, "400")},
         true,
         false,
         false,
         true,
         false,
         0},
        {"main processed this week: supplementary only",
         10,
         10,
         {Sheet("01", true)},
         true,
         false,
         true,
         false,
         false,
         0},
        {"a later main payment blocks", 12, 12, {}, false, false, false, false, false, 12},
        {"processed beyond without a main payment", 12, 0, {}, true, true, true, false, false, 0},
        {"supplementary open after processed main",
         10,
         10,
         {Sheet("01", true), Sheet("02", false)},
         true,
         false,
         false,
         true,
         true,
         0},
    };
    for (const Case& c : cases) {
        const ListFlags f = DeriveListFlags(c.lastProc, 10, c.lastMainWeek, c.sheets);
        EXPECT_EQ(f.okToUpdate, c.update) << c.label;
        EXPECT_EQ(f.okAddPrim, c.prim) << c.label;
        EXPECT_EQ(f.okAddSupp, c.supp) << c.label;
        EXPECT_EQ(f.timeSheetOpen, c.open) << c.label;
        EXPECT_EQ(f.multiPayments, c.multi) << c.label;
        EXPECT_EQ(f.lastPayWeek, c.lastPayWeek) << c.label;
    }
    // clcNetPay takes the open sheet's net pay.
    EXPECT_EQ(DeriveListFlags(9, 10, 0, std::vector{Sheet("01", false, "412.50")}).clcNetPay,
              Money::parseOrThrow("412.50"));
}

TEST(ListFlags, LastMainPaymentWeekAndNextSheetNumber) {
    // The latest week counts only if it has a "01" payment: week 10 has one in the second call and
    // not in the third, where week 9's main payment does not count either.
    EXPECT_EQ(LastMainPaymentWeek(std::vector<PaymentKey>{}), 0);
    EXPECT_EQ(LastMainPaymentWeek(std::vector<PaymentKey>{{9, "01"}, {10, "01"}, {10, "02"}}), 10);
    EXPECT_EQ(LastMainPaymentWeek(std::vector<PaymentKey>{{9, "01"}, {10, "02"}}), 0);

    // The next sheet is one past the highest, in two digits, e.g. "09" gives "10"; after "99" none
    // is left and the result is empty.
    EXPECT_EQ(NextPayNdx(std::vector<PeriodSheet>{}), "01");
    EXPECT_EQ(NextPayNdx(std::vector{Sheet("01", true), Sheet("09", true)}), "10");
    EXPECT_EQ(NextPayNdx(std::vector{Sheet("99", true)}), "") << "no 100th sheet";
}

TEST(OtherFrequency, PaymentsOfAnotherIntervalThatCoverTheSameDays) {
    struct Case {
        const char* label;
        int interval, week, month;
        OtherPayment payment;
        bool conflict;
    };
    // A payment is {week, month, frequency}; a fortnight ending in week 8 covers weeks 7 and 8.
    const Case cases[] = {
        {"weekly payment in week T + 1 blocks a fortnight ending in T", 1, 8, 2, {9, 3, "W"}, true},
        {"weekly payment in week T - 2 does not", 1, 8, 2, {6, 2, "W"}, false},
        {"weekly payment in the fortnight's first week blocks", 1, 8, 2, {7, 2, "W"}, true},
        {"fortnightly payment covering the week blocks a weekly run", 0, 7, 2, {8, 2, "F"}, true},
        {"monthly payment of the month blocks a weekly run", 0, 7, 2, {9, 2, "M"}, true},
        {"monthly payment of another month does not", 0, 7, 2, {5, 1, "M"}, false},
        {"fortnightly payment in the month blocks a monthly run", 2, 9, 2, {8, 2, "F"}, true},
        {"same interval never conflicts", 0, 7, 2, {7, 2, "W"}, false},
    };
    for (const Case& c : cases) {
        const auto r = CheckOtherFrequencyPayments(c.interval, c.week, c.month,
                                                   std::vector<OtherPayment>{c.payment});
        EXPECT_EQ(!r.existPayFreq.empty(), c.conflict) << c.label;
    }
    const auto r = CheckOtherFrequencyPayments(1, 8, 2, std::vector<OtherPayment>{{9, 3, "W"}});
    EXPECT_EQ(r.existPayFreq, "W");
    EXPECT_EQ(r.warnFreqText,
              "Weekly payment already processed for this period. Fortnightly not allowed");
    // ApplyConflict clears the update and both add flags that DeriveListFlags had set for an
    // employee with nothing processed.
    ListFlags f = DeriveListFlags(0, 8, 0, {});
    ApplyConflict(r, f);
    EXPECT_FALSE(f.okToUpdate || f.okAddPrim || f.okAddSupp);
}

}  // namespace

namespace {

TEST(RunGuards, RpnReminderAndRollbackGuard) {
    // Monday 8 December 2025, last lookup the day before: 1 day ago.
    const DateTime monday{Date::fromYmd(2025, 12, 8), 10 * 3600};
    // A lookup one day before the Monday gives a reminder stating the date and "1 days ago".
    const auto reminder = RpnLookupReminder(Date::fromYmd(2025, 12, 7), monday);
    ASSERT_TRUE(reminder);
    EXPECT_EQ(*reminder,
              "Employees latest RPN must always be used.\r\n\r\nLast RPN check: Sunday, 07 "
              "December 2025\r\n1 days ago");
    // On a Sunday with a lookup on the Friday before: nothing.
    const DateTime sunday{Date::fromYmd(2025, 12, 7), 10 * 3600};
    // On a Sunday, a lookup on the Friday before gives no reminder.
    EXPECT_FALSE(RpnLookupReminder(Date::fromYmd(2025, 12, 5), sunday));
    // A blank lookup date counts as 1 December 2024.
    EXPECT_NE(RpnLookupReminder(Date(), monday)->find("Sunday, 01 December 2024"),
              std::string::npos);
    EXPECT_FALSE(RpnLookupReminder(Date(), {Date::fromYmd(2026, 1, 5), 0}));

    // A refusal comes only in the third call, where the week to run (13) is after the week with
    // re-entry pending (12).
    EXPECT_FALSE(RollbackGuardMessage(12, 12));
    EXPECT_FALSE(RollbackGuardMessage(13, 99));
    const auto refused = RollbackGuardMessage(13, 12);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("Week 13 cannot proceed."), std::string::npos);
    EXPECT_NE(refused->find("Re-entry pending for Week 12"), std::string::npos);
}

}  // namespace
