// An adjustment entered and sent to the revenue service before its
// period's run: the run's time sheets are paid as they would be without
// it.  The adjustment corrects the year's figures and carries its own PRSI;
// it is no pay of the period, so neither the tax and USC of a week-one
// sheet nor the PRSI of any sheet take it in, and the period's totals on
// the payment leave it out.  The cumulative basis still sees it through the
// figures to date.  A second time sheet processed in the same period stays
// pay of the period.
//
// Each case runs twice: once with the adjustment (entered as the clerk
// enters it, sent to the revenue stand-in with a press of "Submit
// Payslips"), once without, and compares the two runs' payments.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/processing_controller.h"
#include "platform/prompts.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/submission_run.h"

namespace adjustment_before_run_test {

using namespace tv;
using tvtest::Euro;
using tvtest::Key;

// An adjustment as the clerk enters it: one class period, the year's
// gross, taxable and USC pay, the PRSI bases and amounts.
struct Adjustment {
    const char* cls;
    int weeks;
    const char* gross;
    const char* taxable;
    const char* eePrsi;
    const char* erPrsi;
};

// Figures of the run's main sheet without the adjustment, where known
// beforehand (nullptr: not checked).
struct Anchor {
    const char* ptTxlPay;
    const char* tax;
    const char* usc;
    const char* eePrsi;
    const char* net;
};

struct Case {
    const char* label;
    int empNo;
    const char* basis;  // "W" week one, "C" cumulative
    Date today;         // the adjustment is made and sent
    PayRun earlier;     // a period processed and sent first
    PayRun run;         // the period the adjustment falls in
    const char* pay;
    Adjustment adjustment;
    Anchor anchor;
};

const Date k2025 = Date::fromYmd(2025, 3, 5);   // tax week 10
const Date k2026 = Date::fromYmd(2026, 1, 20);  // after the year: week 52

// Demonstration employees: 1 weekly, 3 fortnightly, 2 monthly.
const Adjustment kWeeklyAdj{"A1", 2, "1500.00", "1400.00", "61.50", "167.25"};
const Adjustment kFortnightlyAdj{"", 0, "250.00", "200.00", "0.00", "0.00"};
const Adjustment kMonthlyAdj{"A1", 4, "800.00", "800.00", "32.80", "89.20"};
const Anchor kNone{nullptr, nullptr, nullptr, nullptr, nullptr};

const PayRun kWeek9{0, 9, 2, Date::fromYmd(2025, 2, 28)};
const PayRun kWeek10{0, 10, 3, Date::fromYmd(2025, 3, 7)};
const PayRun kFortnight4{1, 8, 2, Date::fromYmd(2025, 2, 21)};
const PayRun kFortnight5{1, 10, 3, Date::fromYmd(2025, 3, 7)};
const PayRun kMonth2{2, 9, 2, Date::fromYmd(2025, 2, 28)};
const PayRun kMonth3{2, 13, 3, Date::fromYmd(2025, 3, 28)};
const PayRun kWeek51{0, 51, 12, Date::fromYmd(2025, 12, 19)};
const PayRun kWeek52{0, 52, 12, Date::fromYmd(2025, 12, 25)};
const PayRun kFortnight25{1, 50, 12, Date::fromYmd(2025, 12, 12)};
const PayRun kFortnight26{1, 52, 12, Date::fromYmd(2025, 12, 25)};
const PayRun kMonth11{2, 48, 11, Date::fromYmd(2025, 11, 28)};
const PayRun kMonth12{2, 52, 12, Date::fromYmd(2025, 12, 24)};

const Case kCases[] = {
    {"weekly_week_one_2025",
     1,
     "W",
     k2025,
     kWeek9,
     kWeek10,
     "720",
     kWeeklyAdj,
     {"720.00", "67.07", "12.87", "29.52", "610.54"}},
    {"weekly_cumulative_2025",
     1,
     "C",
     k2025,
     kWeek9,
     kWeek10,
     "720",
     kWeeklyAdj,
     {"720.00", nullptr, nullptr, "29.52", nullptr}},
    {"fortnightly_week_one_2025",
     3,
     "W",
     k2025,
     kFortnight4,
     kFortnight5,
     "1500",
     kFortnightlyAdj,
     {"1500.00", nullptr, nullptr, "61.50", nullptr}},
    {"fortnightly_cumulative_2025",
     3,
     "C",
     k2025,
     kFortnight4,
     kFortnight5,
     "1500",
     kFortnightlyAdj,
     {"1500.00", nullptr, nullptr, "61.50", nullptr}},
    {"monthly_week_one_2025",
     2,
     "W",
     k2025,
     kMonth2,
     kMonth3,
     "8920",
     kMonthlyAdj,
     {"8920.00", nullptr, nullptr, nullptr, nullptr}},
    {"monthly_cumulative_2025",
     2,
     "C",
     k2025,
     kMonth2,
     kMonth3,
     "8920",
     kMonthlyAdj,
     {"8920.00", nullptr, nullptr, nullptr, nullptr}},
    {"weekly_week_one_2026", 1, "W", k2026, kWeek51, kWeek52, "720", kWeeklyAdj, kNone},
    {"weekly_cumulative_2026", 1, "C", k2026, kWeek51, kWeek52, "720", kWeeklyAdj, kNone},
    {"fortnightly_week_one_2026", 3, "W", k2026, kFortnight25, kFortnight26, "1500",
     kFortnightlyAdj, kNone},
    {"fortnightly_cumulative_2026", 3, "C", k2026, kFortnight25, kFortnight26, "1500",
     kFortnightlyAdj, kNone},
    {"monthly_week_one_2026", 2, "W", k2026, kMonth11, kMonth12, "8920", kMonthlyAdj, kNone},
    {"monthly_cumulative_2026", 2, "C", k2026, kMonth11, kMonth12, "8920", kMonthlyAdj, kNone},
};

// Test names say the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.label;
}

// Figures of the sheet's own period, on any basis.
const char* const kPeriodFields[] = {
    "GROSS_PAY", "TXLPAYPER", "NONTXPYPER", "PT_TxlPay", "PT_EEPrsi", "PT_ERPrsi", "EE_RSI",
    "ER_RSI",    "TOT_RSI",   "EE_PGROSS",  "ER_PGROSS", "GL_GROSS",  "INSWEEKS"};
// Figures that, on the week-one basis, depend on the period alone.
const char* const kWeekOneFields[] = {"TAXPDPER",  "USCPAID",   "PT_TaxPaid", "PT_USCPaid",
                                      "TAXCREDIT", "PERCUTOFF", "PERLORATE",  "PERHIRATE",
                                      "NETPAYPER", "ACTPAY"};

using Figures = std::map<std::string, Money>;

struct RunFigures {
    Figures main, second;  // the run's main sheet, then a second sheet of the period
    std::string mainClass, secondClass;
    Figures year;  // the employee's figures to date after both
};

Figures Read(xbase::Cursor& c, const std::vector<std::string>& fields) {
    Figures f;
    for (const std::string& name : fields) f[name] = c.getMoney(name);
    return f;
}

std::vector<std::string> PaymentFields(bool weekOne) {
    std::vector<std::string> out(std::begin(kPeriodFields), std::end(kPeriodFields));
    if (weekOne) out.insert(out.end(), std::begin(kWeekOneFields), std::end(kWeekOneFields));
    return out;
}

const std::vector<std::string> kYearFields = {"CUMPAY",   "CumNetTxlPay", "CUMEERSI",
                                              "CUMERRSI", "CUMTAX",       "CUMUSCPaid"};

class AdjustmentBeforeRun : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (const std::string why = net_.start(dir_.path(), DateTime{GetParam().today, 11 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
    }

    static void SetBasis(tvtest::DemoPayRun& demo, int empNo, const char* basis) {
        tvtest::InAction([&] {
            auto e = demo.employee(empNo);
            e.edit();
            e.setString("TAXBASIS", basis);
            e.post();
        });
    }

    // "Calculate Pay" on the processing form, answering Yes.
    static void CalculatePay(tvtest::DemoPayRun& demo, const PayRun& run, int expected) {
        ScriptedPrompter prompts;
        ProcessingController c(demo.db(), run, prompts);
        c.loadTimeSheets();
        prompts.answer(PromptButton::Yes);
        ASSERT_EQ(c.calculate(), ProcessingController::CalcResult::Ran);
        ASSERT_EQ(c.outcome()->processedCount(), expected) << c.outcomeText();
        EXPECT_EQ(c.outcome()->failedCount(), 0) << c.outcomeText();
    }

    // One press of "Submit Payslips" with the proposed IDs.
    void Press(bool adjustment) {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        ASSERT_TRUE(controller.prepare(GetParam().today));
        ASSERT_EQ(controller.items().adjustments.rows.size(), adjustment ? 1u : 0u);
        for (const GatheredAdjustment& a : controller.items().adjustments.rows)
            ASSERT_FALSE(a.invalid) << a.reason;
        if (adjustment) prompter_.answer(PromptButton::Ok);
        prompter_.answer(PromptButton::Yes);
        ASSERT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()));
    }

    void EnterAdjustment(tvtest::DemoPayRun& demo) {
        const Case& c = GetParam();
        const Adjustment& a = c.adjustment;
        AdjustmentEntry entry(demo.db(), prompter_);
        entry.load();
        for (int r = 0; r < entry.rowCount() && entry.number("EMPNO") != c.empNo; ++r)
            entry.moveTo(r);
        ASSERT_EQ(entry.number("EMPNO"), c.empNo);
        ASSERT_TRUE(entry.edit());
        ASSERT_TRUE(entry.setClass(1, a.cls));
        ASSERT_TRUE(entry.setWeeks(1, a.weeks));
        for (int period = 2; period <= 4; ++period) ASSERT_TRUE(entry.setWeeks(period, 0));
        entry.setAmount("GROSS_PAY", Euro(a.gross));
        entry.setAmount("TXL_GROSS", Euro(a.taxable));
        entry.setAmount("USC_GROSS", Euro(a.gross));
        entry.setAmount("EE_PGROSS", Euro(a.gross));
        entry.setAmount("ER_PGROSS", Euro(a.gross));
        entry.setAmount("EE_RSI", Euro(a.eePrsi));
        entry.setAmount("ER_RSI", Euro(a.erPrsi));
        entry.save();
        EXPECT_EQ(entry.adjustmentCount(), 1);
    }

    // The earlier period processed, the adjustment (when asked) entered
    // and sent, then the period it falls in: its main sheet, and afterwards
    // a second sheet of overtime.
    RunFigures Run(bool withAdjustment) {
        const Case& c = GetParam();
        RunFigures out;
        tvtest::DemoPayRun demo;
        SetBasis(demo, c.empNo, c.basis);
        demo.addSheet(c.earlier.taxWeek, c.empNo, "01", {{"Basic Pay", "1", c.pay}});
        CalculatePay(demo, c.earlier, 1);
        if (withAdjustment) {
            Press(false);
            EnterAdjustment(demo);
            Press(true);
            // The adjustment took the period's next sheet number.
            auto adj = demo.row("PAYMENT", "TAG4", Key(c.run.taxWeek, c.empNo, "02"));
            EXPECT_EQ(adj.getMoney("GROSS_PAY"), Euro(c.adjustment.gross));
        }
        if (::testing::Test::HasFatalFailure()) return out;
        const bool weekOne = std::string(c.basis) == "W";
        demo.addSheet(c.run.taxWeek, c.empNo, "01", {{"Basic Pay", "1", c.pay}});
        CalculatePay(demo, c.run, 1);
        auto main = demo.row("PAYMENT", "TAG4", Key(c.run.taxWeek, c.empNo, "01"));
        out.main = Read(main, PaymentFields(weekOne));
        out.mainClass = main.getString("PRSICLASS");
        out.main["TAXPDPER"] = main.getMoney("TAXPDPER");
        out.main["PT_TaxPaid"] = main.getMoney("PT_TaxPaid");

        const char* second = withAdjustment ? "03" : "02";
        demo.addSheet(c.run.taxWeek, c.empNo, second, {{"Overtime", "2", "60"}});
        CalculatePay(demo, c.run, 1);
        auto supp = demo.row("PAYMENT", "TAG4", Key(c.run.taxWeek, c.empNo, second));
        out.second = Read(supp, PaymentFields(weekOne));
        out.secondClass = supp.getString("PRSICLASS");
        auto e = demo.employee(c.empNo);
        out.year = Read(e, kYearFields);
        return out;
    }

    tvtest::TempDir dir_;
    tvtest::StandinExchange net_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_P(AdjustmentBeforeRun, TheRunPaysAsWithoutTheAdjustment) {
    const Case& c = GetParam();
    const bool weekOne = std::string(c.basis) == "W";
    const RunFigures without = Run(false);
    ASSERT_FALSE(HasFatalFailure());
    const RunFigures with = Run(true);
    ASSERT_FALSE(HasFatalFailure());

    for (const std::string& field : PaymentFields(weekOne)) {
        EXPECT_EQ(with.main.at(field), without.main.at(field))
            << "main sheet " << field << ": " << with.main.at(field).toString() << ", without "
            << without.main.at(field).toString();
        EXPECT_EQ(with.second.at(field), without.second.at(field))
            << "second sheet " << field << ": " << with.second.at(field).toString() << ", without "
            << without.second.at(field).toString();
    }
    EXPECT_EQ(with.mainClass, without.mainClass);
    EXPECT_EQ(with.secondClass, without.secondClass);

    // The period's totals are the run's own sheets: the main sheet's alone,
    // then both.
    EXPECT_EQ(with.main.at("PT_TxlPay"), with.main.at("TXLPAYPER"));
    EXPECT_EQ(with.main.at("PT_TaxPaid"), with.main.at("TAXPDPER"));
    EXPECT_EQ(with.main.at("PT_EEPrsi"), with.main.at("EE_RSI"));
    EXPECT_EQ(with.second.at("PT_TxlPay"), with.main.at("TXLPAYPER") + with.second.at("TXLPAYPER"));
    EXPECT_EQ(with.second.at("PT_EEPrsi"), with.main.at("EE_RSI") + with.second.at("EE_RSI"));

    // The year holds the adjustment once; on the week-one basis it moves no
    // tax or USC.
    const Adjustment& a = c.adjustment;
    EXPECT_EQ(with.year.at("CUMPAY"), without.year.at("CUMPAY") + Euro(a.gross));
    EXPECT_EQ(with.year.at("CumNetTxlPay"), without.year.at("CumNetTxlPay") + Euro(a.taxable));
    EXPECT_EQ(with.year.at("CUMEERSI"), without.year.at("CUMEERSI") + Euro(a.eePrsi));
    EXPECT_EQ(with.year.at("CUMERRSI"), without.year.at("CUMERRSI") + Euro(a.erPrsi));
    if (weekOne) {
        EXPECT_EQ(with.year.at("CUMTAX"), without.year.at("CUMTAX"));
        EXPECT_EQ(with.year.at("CUMUSCPaid"), without.year.at("CUMUSCPaid"));
    }

    const Anchor& k = c.anchor;
    auto anchor = [&](const char* field, const char* value) {
        if (!value) return;
        EXPECT_EQ(with.main.at(field), Euro(value))
            << field << ": " << with.main.at(field).toString();
    };
    anchor("PT_TxlPay", k.ptTxlPay);
    anchor("TAXPDPER", k.tax);
    anchor("USCPAID", k.usc);
    anchor("EE_RSI", k.eePrsi);
    anchor("NETPAYPER", k.net);
}

INSTANTIATE_TEST_SUITE_P(Periods, AdjustmentBeforeRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& c) { return c.param.label; });

}  // namespace adjustment_before_run_test
