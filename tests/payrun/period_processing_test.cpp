// Processing whole periods through the tables: which sheets a run takes, and
// a whole year of weekly, fortnightly and monthly pay whose year-end totals
// equal the year's amounts worked out directly from the bands and credits.

#include "payrun/period_processing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/net_to_gross.h"
#include "payrun/processing_controller.h"
#include "period_processing_fixture.h"
#include "platform/prompts.h"
#include "rules/tax_calendar.h"

namespace {

using tv::Money;
using tvtest::Euro;
using tvtest::Key;

void AddEmployee(tvtest::DemoPayRun& demo, int empNo, const char* interval) {
    tvtest::InAction([&] {
        auto e = demo.db().cursor("EMPLOYEE");
        e.append();
        e.setInt("EMPNO", empNo);
        e.setString("FNAME", "Year");
        e.setString("LNAME", std::to_string(empNo));
        e.setString("RSINO", "1234567T");
        e.setString("PAYPERIOD", interval);
        e.setString("TAXBASIS", "C");
        e.setMoney("ATAXCREDIT", Euro("4000"));
        e.setMoney("ACUTOFF1", Euro("44000"));
        e.setMoney("USCRATE1", Euro("0.5"));
        e.setMoney("USCRATE2", Euro("2"));
        e.setMoney("USCRATE3", Euro("3"));
        e.setMoney("USCRATE4", Euro("8"));
        e.setMoney("AUCUTOF1", Euro("12012"));
        e.setMoney("AUCUTOF2", Euro("27382"));
        e.setMoney("AUCUTOF3", Euro("70044"));
        e.setString("EXTFMUSC", "N");
        e.setString("EXT_PRSI", "N");
        e.post();
    });
}

TEST(PeriodProcessing, ListTakesOneUnprocessedSheetPerEmployeeOfTheInterval) {
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
    demo.addSheet(1, 1, "02", {{"Overtime", "2", "60"}});
    demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
    demo.addSheet(2, 4, "01", {{"Basic Pay", "1", "620"}});   // another week
    demo.addSheet(1, 2, "01", {{"Basic Pay", "1", "3950"}});  // a monthly employee
    const tv::PayRun week1{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)};

    auto list = tv::ListPeriodSheets(demo.db(), week1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].okToProcess);   // employee 1, main sheet
    EXPECT_FALSE(list[1].okToProcess);  // its supplementary sheet waits
    EXPECT_TRUE(list[2].okToProcess);   // employee 4

    ASSERT_EQ(tv::ProcessPayPeriod(demo.db(), week1).processedCount(), 2);
    list = tv::ListPeriodSheets(demo.db(), week1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[1].okToProcess);
    EXPECT_TRUE(list[1].otherProc);

    // The supplementary sheet pays the difference of the week and counts no
    // weeks: 840 together is still under the cut-off (168.00 - 76.93 less
    // the 79.07 paid), 60 more at 3% USC and 4.1% PRSI.
    const tv::PeriodOutcome second = tv::ProcessPayPeriod(demo.db(), week1);
    ASSERT_EQ(second.processedCount(), 1);
    auto supp = demo.row("PAYMENT", "TAG4", Key(1, 1, "02"));
    EXPECT_EQ(supp.getMoney("GROSS_PAY"), Euro("60"));
    EXPECT_EQ(supp.getMoney("TAXPDPER"), Euro("12.00"));
    EXPECT_EQ(supp.getMoney("USCPAID"), Euro("1.80"));
    EXPECT_EQ(supp.getMoney("EE_RSI"), Euro("2.46"));
    EXPECT_EQ(supp.getString("PRSICLASS"), "M");
    EXPECT_EQ(supp.getInt("INSWEEKS"), 0);
    EXPECT_EQ(supp.getInt("PSeqNum"), 2);
    EXPECT_EQ(demo.employee(1).getInt("INSWEEKS"), 1);
    EXPECT_EQ(demo.row("CLASSHIST", "TAG1", "A1    1").getInt("NOWEEKS"), 1);
}

TEST(PeriodProcessing, EmployeePaidAheadThroughHolidaysHasNoSheetTaken) {
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "3", "2340"}}, 2);
    ASSERT_EQ(tv::ProcessPayPeriod(demo.db(), tv::PayRun{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)})
                  .processedCount(),
              1);
    EXPECT_EQ(demo.employee(1).getInt("LASTPROC"), 3);
    demo.addSheet(2, 1, "01", {{"Basic Pay", "1", "780"}});
    const auto list =
        tv::ListPeriodSheets(demo.db(), tv::PayRun{0, 2, 1, tv::Date::fromYmd(2025, 1, 10)});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].okToProcess);
}

// Every pay line's hours set to its units, as a sheet written by another
// program (past the time-sheet form's checks) may hold them.
void HoursAsUnits(tvtest::DemoPayRun& demo) {
    tvtest::InAction([&] {
        auto gross = demo.db().cursor("GROSS");
        for (bool ok = gross.first(); ok; ok = gross.next()) {
            gross.edit();
            gross.setMoney("HOURS", gross.getMoney("UNITS"));
            gross.post();
        }
    });
}

// A sheet that holds more hours than its week (typed before the check, or
// written by another program) is not paid, and the outcome names it; the
// other sheet of the run, at the most hours a week has, is paid.
TEST(PeriodProcessing, ASheetWithMoreHoursThanItsWeekIsNotPaid) {
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "400", "6400"}});
    demo.addSheet(1, 4, "01", {{"Basic Pay", "168", "620"}});
    HoursAsUnits(demo);
    const tv::PeriodOutcome out =
        tv::ProcessPayPeriod(demo.db(), tv::PayRun{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)});
    EXPECT_EQ(out.processedCount(), 1);
    ASSERT_EQ(out.failedCount(), 1);
    for (const tv::SheetOutcome& o : out.sheets) {
        if (o.empNo != 1) continue;
        EXPECT_FALSE(o.processed);
        EXPECT_EQ(o.error, "This time sheet has 400.00 hours, more than the 168 hours of a week.");
    }
    auto payments = demo.db().cursor("PAYMENT");
    payments.setTag("TAG4");
    EXPECT_FALSE(payments.seek(Key(1, 1, "01")));
    EXPECT_TRUE(payments.seek(Key(1, 4, "01")));
}

// A sheet whose gross pay is below zero (written before the check, or by
// another program) is not paid: the processing form's outcome names it and
// says how an earlier period is corrected; the other sheet is paid.  Its
// hours count as positive figures, as they do where sheets are typed.
TEST(PeriodProcessing, ASheetBelowZeroIsNotPaid) {
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "-1", "-780"}});
    demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
    tv::ScriptedPrompter prompts;
    tv::ProcessingController c(demo.db(), tv::PayRun{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)},
                               prompts);
    c.loadTimeSheets();
    prompts.answer(tv::PromptButton::Yes);  // "Timesheets cannot be changed..."
    ASSERT_EQ(c.calculate(), tv::ProcessingController::CalcResult::Ran);
    EXPECT_EQ(c.outcome()->processedCount(), 1);
    EXPECT_EQ(c.outcomeText(),
              "1 time sheet processed.\r\n1 time sheet was not processed:\r\nEmp No 1, time "
              "sheet 01: This time sheet has a gross pay of -780.00, below zero.\r\n" +
                  std::string(tv::kNegativeGrossAdvice));
    auto payments = demo.db().cursor("PAYMENT");
    payments.setTag("TAG4");
    EXPECT_FALSE(payments.seek(Key(1, 1, "01")));
    EXPECT_TRUE(payments.seek(Key(1, 4, "01")));
}

// The employee on the emergency basis.
void EmergencyBasis(tvtest::DemoPayRun& demo, int empNo) {
    tvtest::InAction([&] {
        auto e = demo.employee(empNo);
        e.edit();
        e.setString("TAXBASIS", "E");
        e.post();
    });
}

// Three weeks on the emergency basis at 780.00, then the cumulative basis
// (4,000 / 44,000): in week 4 a taxable pay of 0 already gives back 459.64,
// the credit to date of 307.72 and 151.92 of USC (187.20 paid at 8%, 35.28
// due on 2,340.00 to date).  A net-to-gross sheet wanting 100.00 would need
// a gross below zero, so it is not paid and the outcome names it with the
// refund; wanting more than the refund, it is paid at a gross of 0 or more
// with the net wanted.
TEST(PeriodProcessing, ANetToGrossSheetWantingLessThanTheRefundIsNotPaid) {
    tvtest::DemoPayRun demo;
    EmergencyBasis(demo, 1);
    for (int week = 1; week <= 3; ++week) {
        demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
        const tv::PayRun run{0, week, 1, tv::Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1))};
        ASSERT_EQ(tv::ProcessPayPeriod(demo.db(), run).processedCount(), 1) << week;
    }
    tvtest::InAction([&] {
        auto e = demo.employee(1);
        e.edit();
        e.setString("TAXBASIS", "C");
        e.setMoney("ATAXCREDIT", Euro("4000"));
        e.setMoney("ACUTOFF1", Euro("44000"));
        e.post();
    });
    demo.addSheet(4, 1, "01", {{"Basic Pay", "1", "100"}});
    demo.addSheet(4, 4, "01", {{"Basic Pay", "1", "620"}});
    auto wantNet = [&](const char* net) {
        tvtest::InAction([&] {
            auto w = demo.row("WEEKLY", "TAG1", Key(4, 1, "01"));
            w.edit();
            w.setBool("NETTOGROSS", true);
            w.post();
            auto g = demo.row("GROSS", "TAG3", Key(4, 1, "01"));
            g.edit();
            g.setMoney("TOTAL", Euro(net));
            g.post();
        });
    };
    wantNet("100");
    const tv::PayRun week4{0, 4, 1, tv::Date::fromYmd(2025, 1, 24)};
    tv::ScriptedPrompter prompts;
    {
        tv::ProcessingController c(demo.db(), week4, prompts);
        c.loadTimeSheets();
        prompts.answer(tv::PromptButton::Yes);  // "Timesheets cannot be changed..."
        ASSERT_EQ(c.calculate(), tv::ProcessingController::CalcResult::Ran);
        EXPECT_EQ(c.outcomeText(),
                  "1 time sheet processed.\r\n1 time sheet was not processed:\r\nEmp No 1, time "
                  "sheet 01: This time sheet asks for a net pay of 100.00, less than the 459.64 "
                  "that a gross pay of 0.00 pays (tax and USC refunded): its gross pay would be "
                  "below zero.\r\n" +
                      std::string(tv::kNetBelowRefundAdvice));
    }
    auto payments = demo.db().cursor("PAYMENT");
    payments.setTag("TAG4");
    EXPECT_FALSE(payments.seek(Key(4, 1, "01")));
    EXPECT_TRUE(payments.seek(Key(4, 4, "01")));

    wantNet("600");
    const tv::PeriodOutcome paid = tv::ProcessPayPeriod(demo.db(), week4);
    ASSERT_EQ(paid.processedCount(), 1) << paid.sheets.at(0).error;
    auto p = demo.row("PAYMENT", "TAG4", Key(4, 1, "01"));
    EXPECT_GE(p.getMoney("GROSS_PAY"), Money());
    EXPECT_EQ(p.getMoney("NETPAYPER"), Euro("600.00"));
}

// A second sheet of a period on the emergency basis is taxed as of the
// period its main sheet counted; a net-to-gross second sheet is searched on
// the same count, so it pays the net it asks for.  Weeks 1 to 3 at 780.00
// on the emergency basis; in week 4 the main sheet counts the fourth (last)
// period of the emergency cut-off and a second sheet asks for 300.00 net,
// where the search counted one period more than the tax and paid 469.23 on
// a gross of 951.98.
TEST(PeriodProcessing, ANetToGrossSecondSheetOnTheEmergencyBasisPaysTheNetItAsksFor) {
    tvtest::DemoPayRun demo;
    EmergencyBasis(demo, 1);
    for (int week = 1; week <= 4; ++week) demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
    demo.addSheet(4, 1, "02", {{"Basic Pay", "1", "300"}});
    tvtest::InAction([&] {
        auto w = demo.row("WEEKLY", "TAG1", Key(4, 1, "02"));
        w.edit();
        w.setBool("NETTOGROSS", true);
        w.post();
    });
    // One sheet of an employee a press: week 4 is pressed twice.
    for (int week : {1, 2, 3, 4, 4}) {
        const tv::PeriodOutcome out = tv::ProcessPayPeriod(demo.db(), tvtest::RunOf(0, week));
        ASSERT_EQ(out.processedCount(), 1) << week;
    }
    EXPECT_EQ(demo.employee(1).getInt("EMERGWK"), 4);
    auto second = demo.row("PAYMENT", "TAG4", Key(4, 1, "02"));
    EXPECT_EQ(second.getMoney("NETPAYPER"), Euro("300.00"))
        << "gross " << second.getMoney("GROSS_PAY").toString();
}

TEST(PeriodProcessing, HoursCountAsPositiveFigures) {
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "200", "3120"}, {"Overtime", "-40", "-936"}});
    HoursAsUnits(demo);
    const tv::PeriodOutcome out =
        tv::ProcessPayPeriod(demo.db(), tv::PayRun{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)});
    ASSERT_EQ(out.failedCount(), 1);
    EXPECT_EQ(out.sheets.at(0).error,
              "This time sheet has 240.00 hours, more than the 168 hours of a week.");
}

// ------------------------------------------------------------ whole year

struct YearCase {
    int empNo;
    const char* interval;  // "W", "F", "M"
    const char* pay;       // per period
};

// Salaries over both rate bands, every USC band and the PRSI credit zone.
const YearCase kYear[] = {
    {101, "W", "300"},  {102, "W", "400"},  {103, "W", "1000"}, {104, "W", "2000"},
    {111, "F", "800"},  {112, "F", "2000"}, {113, "F", "4500"}, {121, "M", "1711"},
    {122, "M", "4000"}, {123, "M", "9000"},
};

struct IntervalFacts {
    int periods;
    Money credit, cutOff;                           // per period, rounded up to the cent
    Money usc1, usc2, usc3;                         // USC cut-offs per period
    Money band1, floor, ceiling, band4, maxCredit;  // PRSI
};

IntervalFacts Facts(const std::string& interval) {
    if (interval == "W")
        return {52,           Euro("76.93"), Euro("846.16"), Euro("231"), Euro("526.58"),
                Euro("1347"), Euro("38"),    Euro("352"),    Euro("424"), Euro("527"),
                Euro("12")};
    if (interval == "F")
        return {26,           Euro("153.85"), Euro("1692.31"), Euro("462"), Euro("1053.16"),
                Euro("2694"), Euro("76"),     Euro("704"),     Euro("848"), Euro("1054"),
                Euro("24")};
    return {12,           Euro("333.34"), Euro("3666.67"), Euro("1001"), Euro("2281.84"),
            Euro("5837"), Euro("165"),    Euro("1525"),    Euro("1837"), Euro("2284"),
            Euro("52")};
}

// Periods paid before 1 October 2025: 39 weeks, 19 fortnights, 9 months.
int OldRatePeriods(const std::string& interval) {
    return interval == "W" ? 39 : interval == "F" ? 19 : 9;
}

struct YearTotals {
    Money tax, usc, eePrsi, erPrsi;
};

// The year's amounts straight from the bands, credits and rates.
YearTotals AnnualAmounts(const YearCase& c) {
    const IntervalFacts f = Facts(c.interval);
    const Money s = Euro(c.pay);
    const Money year = s * f.periods;
    const Money cutOff = f.cutOff * f.periods;
    Money tax =
        year <= cutOff ? year * Euro("0.2") : cutOff * Euro("0.2") + (year - cutOff) * Euro("0.4");
    tax -= f.credit * f.periods;
    if (tax.isNegative()) tax = Money();

    const Money b1 = f.usc1 * f.periods, b2 = f.usc2 * f.periods, b3 = f.usc3 * f.periods;
    Money usc = std::min(year, b1) * Euro("0.005");
    if (year > b1) usc += (std::min(year, b2) - b1) * Euro("0.02");
    if (year > b2) usc += (std::min(year, b3) - b2) * Euro("0.03");
    if (year > b3) usc += (year - b3) * Euro("0.08");

    YearTotals t{tv::RoundToNearestCent(tax), tv::RoundHalfAwayToCent(usc), {}, {}};
    Money credit;
    if (s > f.floor && s < f.ceiling) credit = f.maxCredit - (s - f.floor) / 6;
    const int old = OldRatePeriods(c.interval);
    for (bool newRates : {false, true}) {
        const int n = newRates ? f.periods - old : old;
        Money ee;
        if (s > f.floor) ee = s * (newRates ? Euro("0.042") : Euro("0.041")) - credit;
        const Money erRate = s > f.band4    ? (newRates ? Euro("0.1125") : Euro("0.1115"))
                             : s >= f.band1 ? (newRates ? Euro("0.09") : Euro("0.089"))
                                            : (newRates ? Euro("0.007") : Euro("0.006"));
        t.eePrsi += tv::RoundToNearestCent(ee) * n;
        t.erPrsi += tv::RoundToNearestCent(s * erRate) * n;
    }
    return t;
}

TEST(PeriodProcessing, WholeYearTotalsEqualTheYearsAmounts) {
    tvtest::DemoPayRun demo;
    for (const YearCase& c : kYear) AddEmployee(demo, c.empNo, c.interval);

    auto runYear = [&](const std::string& interval, int periods) {
        for (int p = 1; p <= periods; ++p) {
            tv::PayRun run;
            if (interval == "W") {
                run = {0, p, 1, tv::Date::fromYmd(2025, 1, 1).addDays(7 * p - 1)};
            } else if (interval == "F") {
                run = {1, 2 * p, 1, tv::Date::fromYmd(2025, 1, 1).addDays(14 * p - 1)};
            } else {
                const tv::Date end = p == 12 ? tv::Date::fromYmd(2025, 12, 31)
                                             : tv::Date::fromYmd(2025, p + 1, 1).addDays(-1);
                run = {2, tv::LastWeekOfMonth(p), p, end};
            }
            run.taxMonth = interval == "M" ? p : tv::Date(run.payDate).month();
            for (const YearCase& c : kYear)
                if (interval == c.interval)
                    demo.addSheet(run.taxWeek, c.empNo, "01", {{"Basic Pay", "1", c.pay}});
            const tv::PeriodOutcome out = tv::ProcessPayPeriod(demo.db(), run);
            for (const auto& s : out.sheets)
                ASSERT_TRUE(s.processed) << interval << " " << p << ": " << s.error;
        }
    };
    runYear("W", 52);
    runYear("F", 26);
    runYear("M", 12);

    for (const YearCase& c : kYear) {
        SCOPED_TRACE(std::string(c.interval) + " " + c.pay);
        const YearTotals want = AnnualAmounts(c);
        auto e = demo.employee(c.empNo);
        EXPECT_EQ(e.getMoney("CUMTAX"), want.tax);
        EXPECT_EQ(e.getMoney("CUMUSCPaid"), want.usc);
        EXPECT_EQ(e.getMoney("CUMEERSI"), want.eePrsi);
        EXPECT_EQ(e.getMoney("CUMERRSI"), want.erPrsi);
        EXPECT_EQ(e.getMoney("CUMPAY"), Euro(c.pay) * Facts(c.interval).periods);
    }
}

// An employee who turns 30 in July has the 20% band of that age from the
// first week: on 52,000 a limit of 10,400 a year, 200.00 a week, so a PRSA
// of 250.00 a week relieves 200.00 each week and the payment's PRSA row
// records 20%.
TEST(PeriodProcessing, ThePrsaBandIsThatOfTheAgeReachedInTheYear) {
    tvtest::DemoPayRun demo;
    const int empNo = 202;
    AddEmployee(demo, empNo, "W");
    tvtest::InAction([&] {
        auto e = demo.employee(empNo);
        e.edit();
        e.setString("PRSACERTTP", "1");
        e.setMoney("ANNSALARY", Euro("52000"));
        e.setDate("DOB", tv::Date::fromYmd(1995, 7, 15));
        e.post();
        auto ded = demo.db().cursor("DEDUCTION");
        ded.append();
        ded.setInt("EMPNO", empNo);
        ded.setBool("PRSA_ACTIV", true);
        ded.setMoney("PRSAEE", Euro("250"));
        ded.post();
    });
    for (int week = 1; week <= 2; ++week) {
        SCOPED_TRACE(week);
        demo.addSheet(week, empNo, "01", {{"Basic Pay", "1", "1000"}});
        const tv::PayRun run{0, week, 1, tv::Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1))};
        ASSERT_EQ(tv::ProcessPayPeriod(demo.db(), run).processedCount(), 1);
        auto rows = demo.db().cursor("PRSAINFO");
        bool found = false;
        for (bool ok = rows.first(); ok; ok = rows.next()) {
            if (rows.getInt("WEEKNO") != week) continue;
            found = true;
            EXPECT_EQ(rows.getMoney("PRSAALLOW"), Euro("200"));
            EXPECT_EQ(rows.getMoney("PERCENT"), Euro("20"));
        }
        EXPECT_TRUE(found);
    }
}

// An employee with a PRSA and a tax-relieved RAC.  The age-related limit is
// 25% of 20,800 (5,200 a year, 100 a week); the RAC of 60 a week is relieved
// at source, so each week the PRSA allowance is what the RAC leaves of the
// limit to date.  The RAC is recorded with the payment's PRSA row, so a
// later week counts it as relief already given: relief to date never passes
// the limit to date, and week 53, with the year's limit reached, relieves no
// PRSA at all.
TEST(PeriodProcessing, RetirementAnnuityCountsAgainstThePrsaLimitAllYear) {
    tvtest::DemoPayRun demo;
    const int empNo = 201;
    AddEmployee(demo, empNo, "W");
    tvtest::InAction([&] {
        auto e = demo.employee(empNo);
        e.edit();
        e.setString("PRSACERTTP", "1");
        e.setMoney("ANNSALARY", Euro("20800"));
        e.setDate("DOB", tv::Date::fromYmd(1980, 3, 10));  // 44 at the start of the year
        e.post();
        auto ded = demo.db().cursor("DEDUCTION");
        ded.append();
        ded.setInt("EMPNO", empNo);
        ded.setBool("PRSA_ACTIV", true);
        ded.setMoney("PRSAEE", Euro("80"));
        ded.setBool("RAC_ACTIV", true);
        ded.setBool("RAC_NOTAX", true);
        ded.setMoney("RAC_AMT", Euro("60"));
        ded.post();
    });

    Money relievedToDate;
    for (int week = 1; week <= 53; ++week) {
        SCOPED_TRACE(week);
        const tv::Date payDate = tv::Date::fromYmd(2025, 1, 1).addDays(7 * week - 7);
        tv::PayRun run{0, week, 1, payDate};
        run.taxMonth = payDate.month();
        demo.addSheet(week, empNo, "01", {{"Basic Pay", "1", "800"}});
        const tv::PeriodOutcome out = tv::ProcessPayPeriod(demo.db(), run);
        ASSERT_EQ(out.processedCount(), 1) << (out.sheets.empty() ? "" : out.sheets[0].error);

        auto rows = demo.db().cursor("PRSAINFO");
        rows.setTag("TAG2");
        Money allowance, rac;
        for (bool ok = rows.first(); ok && !rows.eof(); ok = rows.next()) {
            if (rows.getInt("WEEKNO") != week) continue;
            allowance = rows.getMoney("PRSAALLOW");
            rac = rows.getMoney("RAC_AMT");
        }
        EXPECT_EQ(rac, Euro("60"));
        EXPECT_EQ(allowance, week <= 52 ? Euro("40") : Money());
        relievedToDate += allowance + rac;
        if (week <= 52) {
            EXPECT_EQ(relievedToDate, Euro("100") * week);
        }
    }
    EXPECT_EQ(relievedToDate - Euro("60"), Euro("5200"));  // the year's limit, then week 53's RAC
}

}  // namespace
