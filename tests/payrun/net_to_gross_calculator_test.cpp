// The net-to-gross calculator against payroll processing: for generated
// employees and wanted nets, the gross the calculator finds, paid on a
// week-one time sheet and processed by the real processing, gives the net
// the calculator shows, and that net is the wanted one (or the calculator
// says it is not).

#include <gtest/gtest.h>

#include <random>

#include "calc/net_to_gross.h"
#include "payrun/period_processing.h"
#include "period_processing_fixture.h"
#include "rules/tax_calendar.h"

using namespace tv;
using tvtest::DemoPayRun;

namespace {

// Keeps a generated employee's number with the calculator input built for them and the calculation
// it gave. The sheet added later and the final checks then use that same gross and expected net.
struct Generated {
    int empNo = 0;
    NetToGrossCalculatorInput in;
    NetToGrossCalculation calc;
};

// Wanted nets are built in cents, so they need not be whole euros.
Money Cents(std::int64_t c) {
    return Money::fromCents(c);
}

}  // namespace

TEST(NetToGrossCalculatorProcessing, TwoHundredEmployeesGetTheirNet) {
    DemoPayRun demo;
    // A fixed seed makes the 200 employees and their nets the same on every run, so a failure can
    // be repeated.
    std::mt19937 rng(20250314);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    struct Run {
        PayRun run;
        const char* letter;
        int periods;
    };
    // Before and after the PRSI rate change of 1 October 2025.
    const Run runs[] = {
        {{0, 10, 3, Date::fromYmd(2025, 3, 7)}, "W", 52},
        {{1, DateToTaxWeek(Date::fromYmd(2025, 10, 3)), 10, Date::fromYmd(2025, 10, 3)}, "F", 26},
        {{2, LastWeekOfMonth(11), 11, Date::fromYmd(2025, 11, 28)}, "M", 12},
        {{0, DateToTaxWeek(Date::fromYmd(2025, 9, 26)), 9, Date::fromYmd(2025, 9, 26)}, "W", 52},
    };
    std::vector<Generated> people;
    tvtest::InAction([&] {
        auto emp = demo.db().cursor("EMPLOYEE");
        auto ded = demo.db().cursor("DEDUCTION");
        for (int i = 0; i < 200; ++i) {
            // Employees are dealt to the four runs in turn, so i % 4 picks the same run here and
            // when their sheets are added below.
            const Run& r = runs[i % 4];
            Generated g;
            g.empNo = 500 + i;
            NetToGrossCalculatorInput& in = g.in;
            in.payInterval = r.run.payInterval;
            in.payDate = r.run.payDate;
            in.annualTaxCredit = Money::fromEuros(pick(0, 8000));
            in.annualCutOff = Money::fromEuros(pick(0, 60000));
            in.annualUscCutOff = {Money::fromEuros(12012), Money::fromEuros(27382),
                                  Money::fromEuros(70044)};
            // About one employee in ten gets a third USC rate of 2% instead of 3%, and, by a
            // separate draw, about one in ten is USC exempt.
            const bool reducedUsc = pick(0, 9) == 0;
            in.uscRates = {Money::parseOrThrow("0.005"), Money::parseOrThrow("0.02"),
                           Money::parseOrThrow(reducedUsc ? "0.02" : "0.03"),
                           Money::parseOrThrow("0.08")};
            in.uscExempt = pick(0, 9) == 0;
            // circumstance ranges over 0 to 19 and only 1 to 6 set a PRSI flag, so each flag falls
            // to about one employee in twenty, at most one flag each, and most have none.
            const int circumstance = pick(0, 19);
            in.prsiFlags.director = circumstance == 1;
            in.prsiFlags.fasScheme = circumstance == 2;
            in.prsiFlags.minor = circumstance == 3;
            in.prsiFlags.retired = circumstance == 4;
            in.prsiFlags.classJ = circumstance == 5;
            in.prsiFlags.contract = circumstance == 6;
            // Around the PRSI thresholds (352 a week) as well as far above.
            const int weekly = pick(0, 3) == 0 ? pick(30000, 40000) : pick(2000, 250000);
            // The weekly cents are scaled to the period with integer division. For example, 35000
            // weekly on a monthly run gives 35000*52/12 = 151666 cents, 1516.66.
            in.wantedNet = Cents(std::int64_t(weekly) * 52 / r.periods);
            g.calc = CalcNetToGrossForPeriod(in);

            emp.append();
            emp.setInt("EMPNO", g.empNo);
            emp.setString("FNAME", "Generated");
            emp.setString("LNAME", "Employee " + std::to_string(g.empNo));
            emp.setString("RSINO", "1234567T");
            emp.setString("PAYPERIOD", r.letter);
            emp.setString("TAXBASIS", "W");
            emp.setMoney("ATAXCREDIT", in.annualTaxCredit);
            emp.setMoney("ACUTOFF1", in.annualCutOff);
            // The calculator takes USC rates as fractions and the employee record holds them times
            // 100, so 0.03 is stored as 3.
            emp.setMoney("USCRATE1", in.uscRates[0] * 100);
            emp.setMoney("USCRATE2", in.uscRates[1] * 100);
            emp.setMoney("USCRATE3", in.uscRates[2] * 100);
            emp.setMoney("USCRATE4", in.uscRates[3] * 100);
            emp.setMoney("AUCUTOF1", in.annualUscCutOff[0]);
            emp.setMoney("AUCUTOF2", in.annualUscCutOff[1]);
            emp.setMoney("AUCUTOF3", in.annualUscCutOff[2]);
            emp.setString("EXTFMUSC", in.uscExempt ? "Y" : "N");
            emp.setString("EXT_PRSI", "N");
            emp.setBool("DIRECTOR", in.prsiFlags.director);
            emp.setBool("FASSCHEM", in.prsiFlags.fasScheme);
            emp.setBool("MINOR", in.prsiFlags.minor);
            emp.setBool("RETIRED", in.prsiFlags.retired);
            emp.setBool("CLASSJ", in.prsiFlags.classJ);
            emp.setBool("CONTRACT", in.prsiFlags.contract);
            emp.post();
            ded.append();
            ded.setInt("EMPNO", g.empNo);
            ded.post();
            people.push_back(g);
        }
    });
    for (std::size_t i = 0; i < people.size(); ++i) {
        const Generated& g = people[i];
        const std::string gross = g.calc.gross.toString(2);
        // The gross the calculator found, as two-decimal text, goes on the employee's sheet for
        // the run chosen by the same i % 4.
        demo.addSheet(runs[i % 4].run.taxWeek, g.empNo, "01", {{"Basic Pay", gross, gross}});
    }

    std::map<int, Money> paid;
    for (const Run& r : runs) {
        // Each run is processed once. paid keeps each sheet's net by employee number, and every
        // sheet must be processed without error.
        const PeriodOutcome outcome = ProcessPayPeriod(demo.db(), r.run);
        for (const SheetOutcome& s : outcome.sheets) {
            EXPECT_TRUE(s.processed) << s.empNo << " " << s.error;
            paid[s.empNo] = s.netPay;
        }
    }
    int unreached = 0;
    for (const Generated& g : people) {
        SCOPED_TRACE("employee " + std::to_string(g.empNo) + " wants " +
                     g.in.wantedNet.toString(2) + ", gross " + g.calc.gross.toString(2));
        ASSERT_TRUE(paid.count(g.empNo));
        // What the calculator shows is what processing pays.
        EXPECT_EQ(paid[g.empNo], g.calc.parts.net);
        // And it is the net wanted, or the calculator says it is not.
        EXPECT_EQ(g.calc.reached, g.calc.parts.net == g.in.wantedNet);
        if (!g.calc.reached) {
            ++unreached;
            // A missed net must lie above the wanted one, never below it.
            EXPECT_GT(g.calc.parts.net, g.in.wantedNet);
        }
        EXPECT_LE(g.calc.trials, kMaxCalculatorTrials);
    }
    // Fewer than ten of the 200 employees may miss their wanted net.
    EXPECT_LT(unreached, 10);
}
