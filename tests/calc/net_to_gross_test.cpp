#include "calc/net_to_gross.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "calc/calc_test_util.h"
#include "common/test_values.h"

using namespace tv;

namespace {

using tvtest::M;

// Weekly, cumulative, week 10 of a steady 1,000 a week: 4,000 credit,
// 44,000 cut-off, USC 0.5/2/3/8% with cut-offs 12,012 / 27,382 / 70,044.
TrialNetPayContext CumulativeWeekTen() {
    TrialNetPayContext c;
    c.payInterval = 0;
    c.taxWeek = 10;
    c.taxMonth = 3;
    c.payDate = Date::fromYmd(2025, 3, 7);
    c.taxBasis = "C";
    c.aTaxCredit = M("4000");
    c.aCutOff1 = M("44000");
    c.aUscCutOff = {M("12012"), M("27382"), M("70044")};
    c.uscRates = {M("0.005"), M("0.02"), M("0.03"), M("0.08")};
    c.creditUsedToDate = M("692.37");
    c.cutOffUsedToDate = M("7615.44");
    return c;
}

NetToGrossArgs CumulativeWeekTenArgs(const char* wanted) {
    NetToGrossArgs a;
    a.uscPaidToDate = M("191.42");
    a.uscGrossToDate = M("9000");
    a.taxToDate = M("1384.54");
    a.netTaxableToDate = M("9000");
    a.wantedNet = M(wanted);
    return a;
}

// A contract employee has no tax or USC history.
NetToGrossArgs ContractArgs(const char* wanted) {
    NetToGrossArgs a;
    a.netTaxableToDate = M("9000");
    a.wantedNet = M(wanted);
    return a;
}

// Week one with credits enough to cover any tax at 20% up to 500 a week,
// no USC: only PRSI comes off.
TrialNetPayContext PrsiOnly(bool standardRateTax = false) {
    TrialNetPayContext c;
    c.payInterval = 0;
    c.taxWeek = 20;
    c.taxMonth = 5;
    c.payDate = Date::fromYmd(2025, 5, 16);
    c.taxBasis = "W";
    c.aTaxCredit = standardRateTax ? Money() : M("10000");
    c.aCutOff1 = M("52000");
    return c;
}

NetToGrossArgs Wanted(Money net) {
    NetToGrossArgs a;
    a.uscExempt = true;
    a.wantedNet = net;
    return a;
}

// A trial function that counts and records its trials.  A search that
// would never end fails the test instead of hanging it.
struct Recorder {
    std::function<Money(Money)> net;
    std::vector<Money> tried;
    TrialNetPayFn fn() {
        return [this](Money g, Money) {
            if (tried.size() >= 100000) throw std::runtime_error("the search does not end");
            tried.push_back(g);
            return net(g);
        };
    }
};

}  // namespace

TEST(CalcTrialNetPay, RepeatsTheEngineSteps) {
    // Tax 153.84, PRSI 41.00, USC 21.27 on 1,000.
    const TrialNetPayContext ctx = CumulativeWeekTen();
    EXPECT_EQ(CalcTrialNetPay(ctx, CumulativeWeekTenArgs("0"), M("1000"), M("1000")), M("783.89"));

    // A PRSA allowance relieves tax: 100 less taxable pay at 40%.
    NetToGrossArgs withPrsa = CumulativeWeekTenArgs("0");
    withPrsa.prsaAllowance = M("100");
    EXPECT_EQ(CalcTrialNetPay(ctx, withPrsa, M("1000"), M("1000")), M("823.89"));

    // From 1 October 2025 the employee rate is 4.2%.
    TrialNetPayContext october = ctx;
    october.newPrsiRates = true;
    EXPECT_EQ(CalcTrialNetPay(october, CumulativeWeekTenArgs("0"), M("1000"), M("1000")),
              M("782.89"));

    // A contract employee pays no tax, PRSI or USC.
    TrialNetPayContext contract = ctx;
    contract.prsiFlags.contract = true;
    EXPECT_EQ(CalcTrialNetPay(contract, ContractArgs("0"), M("1000"), M("1000")), M("1000"));
}

TEST(CalcTrialNetPay, SecondSheetPaysTheDifferenceOfPrsi) {
    TrialNetPayContext ctx = PrsiOnly();
    ctx.others.O_G_TxlPay = M("300");
    ctx.others.O_G_EE_PRSI = M("300");
    ctx.others.O_EE_PRSI = M("0");  // 300 alone is class A0
    ctx.otherProc = true;
    // 400 together: 16.40 less a credit of 4.00.
    EXPECT_EQ(CalcTrialNetPay(ctx, Wanted(Money()), M("100"), M("100")), M("87.60"));
    ctx.others.O_EE_PRSI = M("2.00");
    EXPECT_EQ(CalcTrialNetPay(ctx, Wanted(Money()), M("100"), M("100")), M("89.60"));
}

TEST(SolveNetToGross, FindsTheTaxablePayOfACumulativeEmployee) {
    const TrialNetPayContext ctx = CumulativeWeekTen();
    EXPECT_EQ(SolveNetToGross(CumulativeWeekTenArgs("783.89"), ctx), M("1000.00"));
    TrialNetPayContext contract = ctx;
    contract.prsiFlags.contract = true;
    EXPECT_EQ(SolveNetToGross(ContractArgs("640.25"), contract), M("640.25"));
}

TEST(SolveNetToGross, TargetMetByTheFirstTrialIsReturnedUnchanged) {
    Recorder r{[](Money g) { return g; }, {}};
    EXPECT_EQ(SolveNetToGross(Wanted(M("250.00")), r.fn()), M("250.00"));
    EXPECT_EQ(r.tried.size(), 1u);
    // Below every threshold: taxable pay equals the net wanted.
    EXPECT_EQ(SolveNetToGross(Wanted(M("351.99")), PrsiOnly()), M("351.99"));
}

TEST(SolveNetToGross, UscGrossOfEachTrialLeavesOutExemptPayAndReliefs) {
    NetToGrossArgs args = Wanted(M("500"));
    args.uscExmpt = M("50");
    args.uscReliefDeductions = M("20");
    std::vector<Money> uscGross;
    SolveNetToGross(args, [&](Money g, Money usc) {
        uscGross.push_back(usc);
        return g - M("10");
    });
    ASSERT_FALSE(uscGross.empty());
    EXPECT_EQ(uscGross.front(), M("430"));
    args.uscExmpt = M("600");
    uscGross.clear();
    SolveNetToGross(args, [&](Money g, Money usc) {
        uscGross.push_back(usc);
        return g;
    });
    EXPECT_EQ(uscGross.front(), M("0"));  // never below 0
}

TEST(SolveNetToGross, OvershootThenCentStepsDownAndFineStepsUp) {
    // Net moves only in whole euro, so 50.50 is never met exactly.
    Recorder r{[](Money g) { return RoundMoney(g, 0, Rounding::Down); }, {}};
    const Money result = SolveNetToGross(Wanted(M("50.50")), r.fn());
    ASSERT_GE(r.tried.size(), 3u);
    std::size_t firstDown = 0;
    for (std::size_t i = 1; i < r.tried.size() && firstDown == 0; ++i)
        if (r.tried[i] < r.tried[i - 1]) firstDown = i;
    ASSERT_GT(firstDown, 0u) << "the search never overshot";
    int fine = 0;
    for (std::size_t i = firstDown; i < r.tried.size(); ++i) {
        const Money step = r.tried[i] - r.tried[i - 1];
        EXPECT_TRUE(step == M("-0.01") || step == M("0.001")) << step.toString(4);
        ++fine;
    }
    EXPECT_LE(fine, kMaxNetToGrossFineSteps);
    EXPECT_GE(result, M("50.99"));  // ends at the edge of the step in net pay
    EXPECT_LE(result, M("51.01"));
}

TEST(SolveNetToGross, EndsOnTargetsThatCannotBeReached) {
    struct Case {
        const char* name;
        std::function<Money(Money)> net;
        const char* wanted;
    };
    const Case cases[] = {
        {"net capped below the target", [](Money g) { return std::min(g, M("100")); }, "200"},
        {"net never moves", [](Money) { return M("5"); }, "10"},
        {"net swings across the target", [](Money g) { return g * 3 - M("0.0333"); }, "10"},
    };
    for (const auto& c : cases) {
        Recorder r{c.net, {}};
        SolveNetToGross(Wanted(M(c.wanted)), r.fn());
        EXPECT_LE(r.tried.size(), static_cast<std::size_t>(kMaxNetToGrossTrials)) << c.name;
    }
}

// A taxable pay of 0 that already nets more than the wanted net (tax and
// USC paid earlier in the year refunded on the cumulative basis) is the
// lowest there is: no trial goes below it, and the wanted net is refused
// with the net of 0.  A wanted net equal to that refund is paid at 0.
TEST(SolveNetToGross, NoTrialBelowZeroAndANetBelowTheRefundIsRefused) {
    struct Case {
        const char* name;
        std::function<Money(Money)> net;
        const char* wanted;
        const char* refund;  // the net of 0; "" when the wanted net is paid
    };
    const Case cases[] = {
        {"a refund of 459.61 and 100.00 wanted", [](Money g) { return g * M("0.5") + M("459.61"); },
         "100", "459.61"},
        {"a net below zero wanted", [](Money g) { return g; }, "-50", "0"},
        {"the refund itself wanted", [](Money g) { return g * M("0.5") + M("459.61"); }, "459.61",
         ""},
        {"more than the refund wanted", [](Money g) { return g * M("0.5") + M("459.61"); }, "500",
         ""},
    };
    for (const auto& c : cases) {
        Recorder r{c.net, {}};
        Money paid;
        try {
            paid = SolveNetToGross(Wanted(M(c.wanted)), r.fn());
            EXPECT_STREQ(c.refund, "") << c.name << ": paid at " << paid.toString(4);
            EXPECT_LE((c.net(paid) - M(c.wanted)).abs(), M("0.01")) << c.name;
        } catch (const NetToGrossBelowRefund& e) {
            EXPECT_EQ(e.netAtNoPay(), M(c.refund)) << c.name;
            EXPECT_EQ(e.wantedNet(), M(c.wanted)) << c.name;
        }
        for (const Money g : r.tried) EXPECT_GE(g, Money()) << c.name;
        EXPECT_LE(r.tried.size(), static_cast<std::size_t>(kMaxNetToGrossTrials)) << c.name;
    }
    EXPECT_EQ(NetBelowRefundRefusal(M("100"), M("459.61"), "This time sheet"),
              "This time sheet asks for a net pay of 100.00, less than the 459.61 that a gross "
              "pay of 0.00 pays (tax and USC refunded): its gross pay would be below zero.");
}

// On a cumulative week where earlier weeks overpaid, the engine's own trial
// refuses a net below what a taxable pay of 0 gives back.
TEST(SolveNetToGross, CumulativeRefundThroughTheEngineTrial) {
    TrialNetPayContext ctx = CumulativeWeekTen();
    NetToGrossArgs args = CumulativeWeekTenArgs("100");
    args.taxToDate = M("2000");  // far more than is due on 9,000 to date
    const Money refund = CalcTrialNetPay(ctx, args, Money(), Money());
    ASSERT_GT(refund, M("100"));
    try {
        SolveNetToGross(args, ctx);
        ADD_FAILURE() << "a net of 100.00 below the refund " << refund.toString(2) << " was paid";
    } catch (const NetToGrossBelowRefund& e) {
        EXPECT_EQ(e.netAtNoPay(), refund);
    }
    args.wantedNet = refund + M("200");
    const Money g = SolveNetToGross(args, ctx);
    EXPECT_GT(g, Money());
    EXPECT_LE((CalcTrialNetPay(ctx, args, g, g) - args.wantedNet).abs(), M("0.005"));
}

TEST(SolveNetToGross, HalvingStepThatRoundsToNothingStillMovesOn) {
    // 0.008 short: half of it rounds to no cent at all; the search takes a
    // cent, overshoots and closes in with fine steps.
    Recorder r{[](Money g) { return g - M("0.008"); }, {}};
    EXPECT_EQ(SolveNetToGross(Wanted(M("300")), r.fn()), M("300.01"));
    EXPECT_LE(r.tried.size(), static_cast<std::size_t>(kMaxNetToGrossFineSteps + 1));
}

TEST(SolveNetToGross, TargetsAroundThePrsiThreshold) {
    // Net pay drops by 2.43 where PRSI starts at 352.01 a week; every
    // target around the drop ends, within half a cent of it (the half-cent
    // targets cannot be paid exactly).
    for (const bool taxed : {false, true}) {
        const TrialNetPayContext ctx = PrsiOnly(taxed);
        for (const char* wanted : {"279.18", "281.00", "281.60", "281.61", "281.605", "349.58",
                                   "350.00", "352.00", "352.005", "352.01", "353.00", "1000"}) {
            int trials = 0;
            const NetToGrossArgs args = Wanted(M(wanted));
            const Money g = SolveNetToGross(args, [&](Money t, Money usc) {
                ++trials;
                return CalcTrialNetPay(ctx, args, usc, t);
            });
            EXPECT_LE(trials, kMaxNetToGrossTrials) << wanted;
            const Money reached = CalcTrialNetPay(ctx, args, g, g);
            EXPECT_LE((reached - M(wanted)).abs(), M("0.005"))
                << wanted << (taxed ? " taxed" : "") << ": gross " << g.toString(4) << " nets "
                << reached.toString(4);
        }
    }
}

// ------------------------------------------------------------ calculator

namespace {

// Week one, credits 0, a cut-off of 1,000 a week, exempt from USC.
NetToGrossCalculatorInput CalculatorWeek(const char* net,
                                         Date payDate = Date::fromYmd(2025, 5, 16)) {
    NetToGrossCalculatorInput in;
    in.wantedNet = M(net);
    in.payInterval = 0;
    in.payDate = payDate;
    in.annualCutOff = M("52000");
    in.uscExempt = true;
    return in;
}

}  // namespace

TEST(NetToGrossCalculator, StandardRateBelowPrsi) {
    const NetToGrossCalculation c = CalcNetToGrossForPeriod(CalculatorWeek("250"));
    EXPECT_EQ(c.gross, M("312.50"));
    EXPECT_EQ(c.parts.tax, M("62.50"));
    EXPECT_EQ(c.parts.employeePrsi, Money());
    EXPECT_EQ(c.parts.prsiClass, "A0");
    EXPECT_EQ(c.taxableLo, M("312.50"));
    EXPECT_EQ(c.taxableHi, Money());
    EXPECT_TRUE(c.reached);
    EXPECT_EQ(CalcNetToGrossForPeriod(CalculatorWeek("0")).gross, Money());
    EXPECT_FALSE(CalcNetToGrossForPeriod(CalculatorWeek("0")).belowRefund);
    // A net below zero would need a gross below zero: 0 with the refusal.
    const NetToGrossCalculation below = CalcNetToGrossForPeriod(CalculatorWeek("-50"));
    EXPECT_EQ(below.gross, Money());
    EXPECT_TRUE(below.belowRefund);
    EXPECT_FALSE(c.belowRefund);
}

// The employee rate is 4.1% for pay dates before 1 October 2025 and 4.2%
// from then, as processing charges it.
TEST(NetToGrossCalculator, PrsiRateFollowsThePayDate) {
    NetToGrossCalculatorInput in = CalculatorWeek("800", Date::fromYmd(2025, 9, 30));
    in.annualTaxCredit = M("100000");  // no tax
    const NetToGrossCalculation before = CalcNetToGrossForPeriod(in);
    EXPECT_EQ(before.parts.employeePrsi, RoundToNearestCent(before.gross * M("0.041")));
    in.payDate = Date::fromYmd(2025, 10, 1);
    const NetToGrossCalculation after = CalcNetToGrossForPeriod(in);
    EXPECT_EQ(after.parts.employeePrsi, RoundToNearestCent(after.gross * M("0.042")));
    EXPECT_GT(after.gross, before.gross);
    EXPECT_TRUE(before.reached && after.reached);
    EXPECT_EQ(before.parts.net, M("800"));
}

// Processing charges no employee PRSI to class J, minors or the retired.
TEST(NetToGrossCalculator, NoPrsiForClassJMinorRetired) {
    struct Case {
        const char* label;
        void (*set)(PrsiEmployeeFlags&);
        const char* prsiClass;
    };
    const Case cases[] = {
        {"class J", [](PrsiEmployeeFlags& f) { f.classJ = true; }, "J1"},
        {"minor", [](PrsiEmployeeFlags& f) { f.minor = true; }, "M"},
        {"retired", [](PrsiEmployeeFlags& f) { f.retired = true; }, "M"},
        {"contract", [](PrsiEmployeeFlags& f) { f.contract = true; }, ""},
    };
    for (const Case& c : cases) {
        NetToGrossCalculatorInput in = CalculatorWeek("600");
        in.annualTaxCredit = M("100000");
        c.set(in.prsiFlags);
        const NetToGrossCalculation r = CalcNetToGrossForPeriod(in);
        EXPECT_EQ(r.gross, M("600")) << c.label;
        EXPECT_EQ(r.parts.employeePrsi, Money()) << c.label;
        EXPECT_EQ(r.parts.prsiClass, c.prsiClass) << c.label;
    }
}

// A fortnight's share of 44,000 is 1,692.31, as processing takes it, not
// twice the weekly 846.16.
TEST(NetToGrossCalculator, FortnightlyCutOffIsTheYearsShare) {
    NetToGrossCalculatorInput in = CalculatorWeek("1500");
    in.payInterval = 1;
    in.annualCutOff = M("44000");
    in.annualTaxCredit = M("3900");
    const NetToGrossCalculation c = CalcNetToGrossForPeriod(in);
    EXPECT_EQ(c.parts.taxCutOff, M("1692.31"));
    EXPECT_TRUE(c.reached);
}

// Around the start of PRSI (352.01 a week) every net ends within the trial
// limit and is met to the cent.
TEST(NetToGrossCalculator, SearchEndsAroundThePrsiStep) {
    for (std::int64_t cents = 33000; cents <= 36500; cents += 7) {
        NetToGrossCalculatorInput in = CalculatorWeek("0");
        in.annualTaxCredit = M("100000");
        in.wantedNet = Money::fromCents(cents);
        const NetToGrossCalculation c = CalcNetToGrossForPeriod(in);
        ASSERT_LE(c.trials, kMaxCalculatorTrials) << cents;
        EXPECT_EQ(c.parts.net, in.wantedNet) << cents;
        EXPECT_EQ(CalcTrialNetPay(CalculatorContext(in), CalculatorArgs(in), c.gross, c.gross),
                  c.parts.net);
    }
}
