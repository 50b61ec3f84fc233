// The rollback plan on plain payments: which payments go, which items are
// replaced, deleted or settled, and what the employee's totals become.
#include "payrun/rollback_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tv;

namespace {

Money Eur(int euros) {
    return Money::fromEuros(euros);
}

// A weekly main-sheet payment of `gross`, with to-date figures that run on
// from `before` (the gross of the payments written before it).
RollbackPayment Paid(int week, int gross, int before, const char* payNdx = "01") {
    RollbackPayment p;
    p.recNo = static_cast<std::uint32_t>(week);
    p.week = week;
    p.month = (week + 3) / 4;
    p.payNdx = payNdx;
    p.payType = "W";
    p.submitCfm = "N";
    p.taxBasis = "C";
    p.payslipNo = week;
    p.classes[0] = "A1";
    p.classWeeks[0] = 1;
    p.nonTaxablePay = Eur(10);
    p.uscPaid = Eur(5);
    p.glGross = Eur(gross);
    p.gpToDate = Eur(before + gross);
    p.netTaxableToDate = Eur(before + gross - 10 * week);
    p.taxToDate = Eur((before + gross) / 5);
    return p;
}

Money Amount(const RollbackPlan& plan, std::string_view field) {
    for (const auto& [name, value] : plan.totals.amounts)
        if (name == field) return value;
    ADD_FAILURE() << "no " << field;
    return {};
}

RollbackEmployee AfterThreeWeeks() {
    RollbackEmployee e;
    e.insurableWeeks = 3;
    e.lastPayslipNo = 3;
    e.uscPaid = Eur(15);
    e.uscGross = Eur(600);
    return e;
}

TEST(RollbackPlan, FromTheFirstPaymentNothingIsLeft) {
    const std::vector<RollbackPayment> paid = {Paid(1, 200, 0), Paid(2, 200, 200)};
    RollbackEmployee e = AfterThreeWeeks();
    e.lastPayslipNo = 2;
    const RollbackPlan plan = PlanRollback(paid, 1, e, {});
    ASSERT_EQ(plan.rolledBack.size(), 2u);
    EXPECT_TRUE(plan.nothingLeft);
    EXPECT_EQ(plan.totals.amounts.size(), 19u);
    for (const auto& [field, value] : plan.totals.amounts) EXPECT_TRUE(value.isZero()) << field;
    EXPECT_EQ(plan.totals.lastProcessed, 0);
    EXPECT_EQ(plan.totals.insurableWeeks, 0);
    EXPECT_EQ(plan.totals.lastPayslipNo, 2) << "payslip numbers are never handed out again";
}

// Mend: with payments left, CumNetTxlPay and CumTaxable follow them too;
// before, they kept the rolled-back pay until a rebuild.
TEST(RollbackPlan, TotalsComeFromTheLastRemainingPayment) {
    const std::vector<RollbackPayment> paid = {Paid(1, 200, 0), Paid(2, 200, 200),
                                               Paid(3, 200, 400)};
    const RollbackPlan plan = PlanRollback(paid, 3, AfterThreeWeeks(), {});
    ASSERT_EQ(plan.rolledBack.size(), 1u);
    EXPECT_FALSE(plan.nothingLeft);
    EXPECT_EQ(Amount(plan, "CUMPAY"), Eur(400));
    EXPECT_EQ(Amount(plan, "CumNetTxlPay"), Eur(380));
    EXPECT_EQ(Amount(plan, "CumTaxable"), Eur(400 - 20));
    EXPECT_EQ(Amount(plan, "CUMTAX"), Eur(80));
    EXPECT_EQ(Amount(plan, "CUMUSCPaid"), Eur(10));
    EXPECT_EQ(Amount(plan, "CUMGSLEVY"), Eur(400));
    EXPECT_EQ(plan.totals.lastProcessed, 2);
    EXPECT_EQ(plan.totals.insurableWeeks, 2);
    EXPECT_EQ(plan.classWeeks.at("A1"), 1);
    EXPECT_EQ(plan.totals.lastPayslipNo, 3) << "the rolled-back payslip number stays taken";
}

// Mend: the set that is listed is the set that is deleted.  A supplementary
// sheet of week 2 written after week 3 goes with week 3, and the totals come
// from the payment written last before it (week 2's main sheet), not from
// one whose to-date figures include week 3.
TEST(RollbackPlan, TheRolledBackSetFollowsTheWrittenOrder) {
    RollbackPayment late = Paid(2, 50, 600, "02");
    const std::vector<RollbackPayment> paid = {Paid(1, 200, 0), Paid(2, 200, 200),
                                               Paid(3, 200, 400), late};
    const RollbackPlan plan = PlanRollback(paid, 3, AfterThreeWeeks(), {});
    ASSERT_EQ(plan.rolledBack.size(), 2u);
    EXPECT_EQ(plan.rolledBack[0].week, 3);
    EXPECT_EQ(plan.rolledBack[1].week, 2);
    EXPECT_EQ(plan.rolledBack[1].payNdx, "02");
    EXPECT_EQ(Amount(plan, "CUMPAY"), Eur(400));
}

TEST(RollbackPlan, LastProcessedWeekSkipsTheHolidayPeriodsPaid) {
    struct Case {
        const char* label;
        const char* payType;
        int week, month, holidays, expected;
    } cases[] = {
        {"weekly, no holidays", "W", 9, 3, 0, 9},
        {"weekly, two holiday weeks", "W", 9, 3, 2, 11},
        {"fortnightly, one holiday fortnight", "F", 10, 3, 1, 12},
        {"monthly, month 11 plus two", "M", 48, 11, 2, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RollbackPayment p;
        p.payType = c.payType;
        p.week = c.week;
        p.month = c.month;
        p.holidayPeriods = c.holidays;
        EXPECT_EQ(LastProcessedWeekOf(p), c.expected);
    }
    // Rolled back from week 10 with week 9's sheet paying two holiday weeks.
    std::vector<RollbackPayment> paid = {Paid(9, 200, 0), Paid(10, 200, 200)};
    paid[0].holidayPeriods = 2;
    EXPECT_EQ(PlanRollback(paid, 10, AfterThreeWeeks(), {}).totals.lastProcessed, 11);
}

// The last week paid is the last period a payment left paid: an
// adjustment's payment (sent in week 5 before its run) or a cessation's
// empty one left last pays none, so the weeks after the last one paid can
// still be processed; with only those left, no week is paid.
TEST(RollbackPlan, OnlyAPaymentThatPaidAPeriodSetsTheLastWeekPaid) {
    RollbackPayment adjustment = Paid(5, 100, 400, "02");
    adjustment.paysPeriod = false;
    RollbackPayment cessation = Paid(7, 0, 400, "02");
    cessation.paysPeriod = false;
    std::vector<RollbackPayment> paid = {Paid(3, 200, 0), Paid(4, 200, 200), adjustment,
                                         Paid(6, 200, 500)};
    EXPECT_EQ(PlanRollback(paid, 6, AfterThreeWeeks(), {}).totals.lastProcessed, 4);
    paid = {Paid(3, 200, 0), Paid(4, 200, 200), cessation, Paid(8, 200, 400)};
    EXPECT_EQ(PlanRollback(paid, 8, AfterThreeWeeks(), {}).totals.lastProcessed, 4);
    paid = {cessation, Paid(8, 200, 0)};
    const RollbackPlan plan = PlanRollback(paid, 8, AfterThreeWeeks(), {});
    EXPECT_FALSE(plan.nothingLeft);
    EXPECT_EQ(plan.totals.lastProcessed, 0);
}

// A rollback starts at the first payment that paid a period of the chosen
// week or later.  An adjustment or a cessation carries the week it was made
// in: written before that start it stays with the weeks it preceded,
// written after it it goes.  When no period of the week or later was paid,
// what paid none after the last period paid can still be taken on its own.
TEST(RollbackPlan, TheStartIsTheFirstPaymentThatPaidAChosenPeriod) {
    const auto madeIn = [](int week, int before, int gross) {
        RollbackPayment p = Paid(week, gross, before, "02");
        p.paysPeriod = false;
        return p;
    };
    // Weeks 1 to 5 (200 each), an adjustment made in week 10, weeks 6 to 10.
    std::vector<RollbackPayment> year;
    for (int w = 1; w <= 5; ++w) year.push_back(Paid(w, 200, 200 * (w - 1)));
    year.push_back(madeIn(10, 1000, 100));
    for (int w = 6; w <= 10; ++w) year.push_back(Paid(w, 200, 200 * (w - 1) + 100));
    // A cessation's empty payment made in week 12 after weeks 1 to 5 and an
    // adjustment of week 10.
    std::vector<RollbackPayment> ceased(year.begin(), year.begin() + 6);
    ceased.push_back(madeIn(12, 1100, 0));

    struct Case {
        const char* label;
        const std::vector<RollbackPayment>* payments;
        int from;
        std::vector<int> taken;  // the weeks rolled back, in written order
        int lastProcessed;
        int payToDate;  // CUMPAY left
    } cases[] = {
        {"a week after the adjustment", &year, 8, {8, 9, 10}, 7, 1500},
        {"the first week after it", &year, 6, {6, 7, 8, 9, 10}, 5, 1100},
        {"the week before it", &year, 5, {5, 10, 6, 7, 8, 9, 10}, 4, 800},
        {"the week it was made in", &year, 10, {10}, 9, 1900},
        {"nothing paid after it: it alone", &ceased, 10, {10, 12}, 5, 1000},
        {"the cessation alone", &ceased, 11, {12}, 5, 1100},
        {"beyond every payment", &ceased, 13, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RollbackStart(*c.payments, c.from), c.payments->size() - c.taken.size());
        const RollbackPlan plan = PlanRollback(*c.payments, c.from, AfterThreeWeeks(), {});
        std::vector<int> taken;
        for (const RollbackPayment& p : plan.rolledBack) taken.push_back(p.week);
        EXPECT_EQ(taken, c.taken);
        if (c.taken.empty()) continue;
        EXPECT_EQ(plan.totals.lastProcessed, c.lastProcessed);
        EXPECT_EQ(Amount(plan, "CUMPAY"), Eur(c.payToDate));
    }
}

TEST(RollbackPlan, EmergencyPeriodsAreCountedOnMainSheetsOnly) {
    std::vector<RollbackPayment> paid = {Paid(1, 200, 0), Paid(2, 200, 200), Paid(3, 200, 400),
                                         Paid(3, 20, 600, "02")};
    for (RollbackPayment& p : paid) p.taxBasis = "E";
    RollbackEmployee e = AfterThreeWeeks();
    e.emergencyWeeks = 3;
    const RollbackPlan all = PlanRollback(paid, 1, e, {});
    EXPECT_EQ(all.emergencyPeriods, 3);
    EXPECT_EQ(all.totals.emergencyWeeks, 0);
    e.emergencyWeeks = 5;
    EXPECT_EQ(PlanRollback(paid, 3, e, {}).totals.emergencyWeeks, 4);
}

TEST(RollbackPlan, SubmittedItemsAreCountedSettledOrRefused) {
    std::vector<RollbackPayment> paid = {Paid(1, 200, 0), Paid(2, 200, 200), Paid(2, 20, 400, "02"),
                                         Paid(3, 200, 420)};
    paid[1].lineItemId = "L2";
    paid[1].submitCfm = "P";
    paid[2].lineItemId = "L2S";
    paid[2].submitCfm = "Y";
    paid[3].lineItemId = "L3";
    paid[3].submitCfm = "I";
    const SubmissionLineStates lines = {{"L2", "P"}, {"L2S", "Y"}, {"L3", "I"}};
    const RollbackPlan plan = PlanRollback(paid, 2, AfterThreeWeeks(), lines);
    EXPECT_FALSE(plan.missingLine);
    EXPECT_EQ(plan.submittedPayslips, 1) << "the supplementary sheet is not counted";
    EXPECT_EQ(plan.submittedLines,
              (std::vector<std::pair<std::string, bool>>{{"L2", true}, {"L2S", false}}));
    EXPECT_EQ(plan.settledLines, std::vector<std::string>{"L3"});
    EXPECT_EQ(RollbackLineAction(true, "R"), "R");
    EXPECT_EQ(RollbackLineAction(false, "R"), "D");

    // A payment that says it was submitted but whose item is gone.
    SubmissionLineStates missing = lines;
    missing.erase("L2S");
    EXPECT_EQ(PlanRollback(paid, 2, AfterThreeWeeks(), missing).missingLine, "L2S");
    // An unsubmitted payment whose item is gone is no fault.
    paid[2].submitCfm = "N";
    EXPECT_FALSE(PlanRollback(paid, 2, AfterThreeWeeks(), missing).missingLine);
}

TEST(RollbackPlan, AWeekAfterTheLastPaymentRollsNothingBack) {
    const std::vector<RollbackPayment> paid = {Paid(1, 200, 0)};
    EXPECT_TRUE(PlanRollback(paid, 2, AfterThreeWeeks(), {}).rolledBack.empty());
    EXPECT_TRUE(PlanRollback({}, 1, AfterThreeWeeks(), {}).rolledBack.empty());
}

}  // namespace
