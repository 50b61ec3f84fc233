// An employee under an exclusion order paid for four weeks, beside a
// colleague on the same pay and credits without one, processed and
// reported the way the clerk does it: the revenue service has excluded the
// employment from PAYE, so no income tax and no USC are deducted, while
// PRSI is due as for anyone; the figures to date and the payroll
// submission agree with the payments.
#include "company/exclusion_order.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "common/company_fixture.h"
#include "company/rebuild_cumulatives.h"
#include "company/submission_state.h"
#include "employees/employee_controller.h"
#include "employees/employee_rpn.h"
#include "payrun/pay_preview.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/rollback.h"
#include "payrun/rollback_snapshot.h"
#include "payrun/timesheet_store.h"
#include "platform/prompts.h"
#include "revenue/rpn/rpn_maintenance.h"
#include "revenue/rpn/rpn_request.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/correction_repair.h"
#include "revenue/submission/correction_reset.h"
#include "revenue/submission/submission_check.h"
#include "revenue/submission/submission_gather.h"
#include "revenue/submission/submission_run.h"

namespace {

using namespace tv;
using tvtest::Euro;

const Date kExclusionSubmissionDay = Date::fromYmd(2025, 1, 27);
constexpr int kExcluded = 1;  // EXL_ORD "Y"
constexpr int kOrdinary = 4;  // the same pay and credits, no order

class ExclusionOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        tvtest::InAction([&] {
            for (int empNo : {kExcluded, kOrdinary}) {
                auto e = demo_.employee(empNo);
                e.edit();
                e.setString("TAXBASIS", "C");
                e.setMoney("ATAXCREDIT", Euro("4000"));
                e.setMoney("ACUTOFF1", Euro("44000"));
                e.setString("EXL_ORD", empNo == kExcluded ? "Y" : "N");
                e.post();
            }
        });
        for (int week = 1; week <= 4; ++week) {
            for (int empNo : {kExcluded, kOrdinary})
                demo_.addSheet(week, empNo, "01", {{"Basic Pay", "1", "1800"}});
            const PayRun run{0, week, 1, Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1))};
            ASSERT_EQ(ProcessPayPeriod(demo_.db(), run).processedCount(), 2) << "week " << week;
        }
    }

    xbase::Cursor payment(int week, int empNo) {
        return demo_.row("PAYMENT", "TAG4", tvtest::Key(week, empNo, "01"));
    }

    tvtest::DemoPayRun demo_;
};

TEST_F(ExclusionOrderTest, FourWeeksTakeNoTaxOrUscAndPrsiAsUsual) {
    // The colleague's week one is the plain case: 473.84 tax, 67.92 USC.
    EXPECT_EQ(payment(1, kOrdinary).getMoney("TAXPDPER"), Euro("473.84"));
    EXPECT_EQ(payment(1, kOrdinary).getMoney("USCPAID"), Euro("67.92"));
    for (int week = 1; week <= 4; ++week) {
        SCOPED_TRACE("week " + std::to_string(week));
        auto p = payment(week, kExcluded);
        auto twin = payment(week, kOrdinary);
        EXPECT_EQ(p.getMoney("TAXPDPER"), Money());
        EXPECT_EQ(p.getMoney("USCPAID"), Money());
        EXPECT_EQ(p.getMoney("CUMTXPD"), Money());
        EXPECT_EQ(p.getMoney("CUMPDLEVY"), Money());
        EXPECT_EQ(p.getMoney("GL_GROSS"), twin.getMoney("GL_GROSS"));
        EXPECT_EQ(p.getMoney("TXLPAYPER"), twin.getMoney("TXLPAYPER"));
        for (const char* prsi : {"EE_RSI", "ER_RSI", "EE_PGROSS", "ER_PGROSS", "EERSIRATE"})
            EXPECT_EQ(p.getMoney(prsi), twin.getMoney(prsi)) << prsi;
        EXPECT_EQ(p.getString("PRSICLASS"), twin.getString("PRSICLASS"));
        EXPECT_EQ(p.getInt("INSWEEKS"), 1);
        EXPECT_EQ(p.getMoney("NETPAYPER"), Euro("1800") - p.getMoney("EE_RSI"));
        EXPECT_EQ(p.getString("SubmitCfm"), "N");
    }
    auto e = demo_.employee(kExcluded);
    auto twin = demo_.employee(kOrdinary);
    EXPECT_EQ(e.getMoney("CUMPAY"), Euro("7200"));
    EXPECT_EQ(e.getMoney("CUMTAX"), Money());
    EXPECT_EQ(e.getMoney("CUMUSCPaid"), Money());
    EXPECT_EQ(twin.getMoney("CUMTAX"), Euro("1895.35"));  // four cumulative weeks
    // The pay is outside PAYE: none of it counts for income tax or USC to
    // date, so an order that ends does not charge it later.
    for (const char* field : {"CumTaxable", "CumNetTxlPay", "CUMGSLEVY"})
        EXPECT_EQ(e.getMoney(field), Money()) << field;
    EXPECT_EQ(payment(4, kExcluded).getMoney("NetTxlPayTD"), Money());
    EXPECT_EQ(twin.getMoney("CumTaxable"), Euro("7200"));
    for (const char* field : {"CUMEERSI", "CUMERRSI", "CUMRSI", "CUMTXCRD", "CUMCUTOFF"})
        EXPECT_EQ(e.getMoney(field), twin.getMoney(field)) << field;
    EXPECT_EQ(e.getInt("INSWEEKS"), 4);
    EXPECT_EQ(e.getMoney("CUMNETT"), Euro("7200") - e.getMoney("CUMEERSI"));
}

// "Submit Payslips" against the revenue stand-in: the payslips of the
// excluded employment say so and carry no tax or USC, with PRSI and the
// pay for tax and USC as the colleague's.
TEST_F(ExclusionOrderTest, SubmittedPayslipsSayExclusionOrderWithNoTaxOrUsc) {
    tvtest::TempDir dir;
    tvtest::StandinExchange net;
    if (const std::string why = net.start(dir.path(), DateTime{kExclusionSubmissionDay, 11 * 3600});
        !why.empty())
        GTEST_SKIP() << why;
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope{prompter};
    for (int press = 0; press < 4 && CountUnsubmittedPayments(demo_.db()) > 0; ++press) {
        SubmitPayrollController controller(tvtest::Session(), net.ex, prompter);
        ASSERT_TRUE(controller.prepare(kExclusionSubmissionDay));
        for (const GatheredPayment& g : controller.items().payments)
            ASSERT_FALSE(g.invalid) << g.line.integer("EMPNO") << ": " << g.reason;
        prompter.answer(PromptButton::Yes);
        ASSERT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()));
    }
    EXPECT_EQ(CountUnsubmittedPayments(demo_.db()), 0);

    const nlohmann::json store =
        nlohmann::json::parse(tvtest::ReadBytes(dir.path() / "standin" / "payroll_store.json"));
    ASSERT_EQ(store["payslips"].size(), 8u);
    std::map<std::string, nlohmann::json> ordinary;  // by pay date
    std::vector<nlohmann::json> excluded;
    for (const auto& [id, entry] : store["payslips"].items()) {
        const nlohmann::json& p = entry["payslip"];
        if (p["employerReference"] == std::to_string(1000 + kExcluded))
            excluded.push_back(p);
        else
            ordinary[p["payDate"].get<std::string>()] = p;
    }
    ASSERT_EQ(excluded.size(), 4u);
    for (const nlohmann::json& p : excluded) {
        SCOPED_TRACE(p["payDate"].get<std::string>());
        const nlohmann::json& twin = ordinary[p["payDate"].get<std::string>()];
        EXPECT_EQ(p["exclusionOrder"], true);
        EXPECT_EQ(twin["exclusionOrder"], false);
        EXPECT_EQ(p["incomeTaxPaid"], 0);
        EXPECT_EQ(p["uscPaid"], 0);
        EXPECT_NE(twin["incomeTaxPaid"], 0);
        for (const char* same : {"grossPay", "payForIncomeTax", "payForUSC", "employeePRSIPaid",
                                 "employerPRSIPaid", "prsiClassDetails"})
            EXPECT_EQ(p[same], twin[same]) << same;
    }
}

// Clearing the RPNs, of everyone or of one employee, puts the employee on
// the emergency basis without the order: the next week takes the same
// emergency tax and USC as the colleague's, not nothing.
TEST_F(ExclusionOrderTest, ClearingTheRpnsEndsTheOrderWithThem) {
    struct Case {
        const char* label;
        bool all;
    };
    for (const Case c : {Case{"Clear RPNs", true}, Case{"one employee's RPNs cleared", false}}) {
        SCOPED_TRACE(c.label);
        tvtest::InAction([&] {
            auto e = demo_.employee(kExcluded);
            e.edit();
            e.setString("EXL_ORD", "Y");
            e.post();
        });
        if (c.all) {
            ClearAllRPNs(tvtest::Session());
        } else {
            for (int empNo : {kExcluded, kOrdinary}) ClearEmployeeRpns(demo_.db(), empNo);
        }
        EXPECT_EQ(demo_.employee(kExcluded).getString("EXL_ORD"), "N");
        EXPECT_EQ(demo_.employee(kExcluded).getString("TAXBASIS"), "E");
    }
    for (int empNo : {kExcluded, kOrdinary})
        demo_.addSheet(5, empNo, "01", {{"Basic Pay", "1", "1800"}});
    ASSERT_EQ(
        ProcessPayPeriod(demo_.db(), PayRun{0, 5, 1, Date::fromYmd(2025, 1, 31)}).processedCount(),
        2);
    EXPECT_GT(payment(5, kOrdinary).getMoney("TAXPDPER"), Money());
    EXPECT_GT(payment(5, kOrdinary).getMoney("USCPAID"), Money());
    for (const char* f : {"TAXPDPER", "USCPAID"})
        EXPECT_EQ(payment(5, kExcluded).getMoney(f), payment(5, kOrdinary).getMoney(f)) << f;
}

// ---- An order that ends, or starts, during the year ------------------------
//
// Employee 1 is paid 1,800.00 every week; an RPN with an exclusion order
// stands over some of the weeks, RPNs being applied the way the employee
// form applies them, before the week is processed.  Colleague 4 has the
// same RPN figures without an order and is paid only in the weeks without
// it.  Pay earned under the order is outside PAYE, so outside the order
// employee 1's income tax and USC, and their figures to date, are the
// colleague's: credits and cut-offs to date follow the cumulative basis,
// the taxable pay and USC gross to date leave the order's weeks out.

struct OrderSpan {
    const char* label;
    int first, last;  // the weeks under the order
    int weeks;        // weeks paid
};

const OrderSpan kOrderSpans[] = {
    {"an order from the start of the year lifted by the RPN of week 21", 1, 20, 26},
    {"an order brought by the RPN of week 21 after twenty taxed weeks, lifted at week 23", 21, 22,
     24},
};

Date PayDateOfWeek(int week) {
    return Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
}

// One company's year of `span`.
class OrderYear {
public:
    // An RPN of the employee as the exchange stores it (cumulative, credits
    // 4,000, cut-off 44,000, the employee's USC rates and cut-offs),
    // applied to the employee; issued before `fromWeek` (by default week 1
    // for the first RPN, week 21 for a later one).
    void applyRpn(int empNo, int rpnNo, bool order, int fromWeek = 0) {
        std::uint32_t recNo = 0;
        tvtest::InAction([&] {
            auto e = demo_.employee(empNo);
            auto rpn = demo_.db().cursor("RPN");
            rpn.append();
            rpn.setInt("EMPNO", empNo);
            rpn.setInt("RPN_No", rpnNo);
            rpn.setString("RPN_Num", std::string(rpnNo < 10 ? "  " : " ") + std::to_string(rpnNo));
            if (fromWeek == 0) fromWeek = rpnNo == 1 ? 1 : 21;
            rpn.setDate("RPN_ISSUE", PayDateOfWeek(fromWeek).addDays(-2));
            rpn.setString("TAXBASIS", "C");
            rpn.setString("EXL_ORD", order ? "Y" : "N");
            rpn.setString("EXTFMUSC", "N");
            rpn.setMoney("ATAXCREDIT", Euro("4000"));
            rpn.setMoney("ACUTOFF1", Euro("44000"));
            rpn.setMoney("STD_RATE", Euro("20"));
            rpn.setMoney("HI_RATE", Euro("40"));
            for (const char* f : {"USCRATE1", "USCRATE2", "USCRATE3", "USCRATE4", "AUCUTOF1",
                                  "AUCUTOF2", "AUCUTOF3", "AUCUTOF4"})
                rpn.setMoney(f, e.getMoney(f));
            rpn.post();
            recNo = rpn.recNo();
        });
        ASSERT_TRUE(UpdateEmployeeFromRpn(demo_.db(), empNo, recNo));
    }

    // The weeks of `span` paid and processed, RPN 2 bringing the order and
    // RPN 3 lifting it.  The preview of the first sheet after the order is
    // kept, as the time-sheet form would show it before processing.
    void payWeeks(const OrderSpan& span) {
        applyRpn(kExcluded, 1, span.first == 1);
        applyRpn(kOrdinary, 1, false);
        for (int week = 1; week <= span.weeks; ++week) {
            const bool under = week >= span.first && week <= span.last;
            if (week == span.first && week > 1) applyRpn(kExcluded, 2, true);
            if (week == span.last + 1) applyRpn(kExcluded, 3, false);
            demo_.addSheet(week, kExcluded, "01", {{"Basic Pay", "1", "1800"}});
            if (!under) demo_.addSheet(week, kOrdinary, "01", {{"Basic Pay", "1", "1800"}});
            const Date payDate = PayDateOfWeek(week);
            if (week == span.last + 1) {
                StoredSheet sheet;
                sheet.week = week;
                sheet.empNo = kExcluded;
                sheet.payNdx = "01";
                sheet.totals.grossPay = sheet.totals.taxable = Euro("1800");
                preview_ = PreviewCalculatedPay(PreviewInputOf(
                    demo_.db(), PreviewRun{0, week, payDate.month(), payDate}, kExcluded, sheet));
            }
            const PayRun run{0, week, payDate.month(), payDate};
            ASSERT_EQ(ProcessPayPeriod(demo_.db(), run).processedCount(), under ? 1 : 2)
                << "week " << week;
        }
    }

    // Employee 1's sheet of `week` at 1,800.00, processed.
    void payWeek(int week) {
        demo_.addSheet(week, kExcluded, "01", {{"Basic Pay", "1", "1800"}});
        const Date payDate = PayDateOfWeek(week);
        ASSERT_EQ(ProcessPayPeriod(demo_.db(), PayRun{0, week, payDate.month(), payDate})
                      .processedCount(),
                  1)
            << "week " << week;
    }

    // "Exclusion Order Case" ticked or cleared on the employee form, saved.
    void tick(bool on) {
        ScriptedPrompter quiet([](const std::string&) {});
        EmployeeController form(demo_.db(), false, quiet);
        form.load(kExcluded);
        form.employee().set("EXL_ORD", on ? "Y" : "N");
        ASSERT_TRUE(form.save()) << testing::PrintToString(quiet.shownTexts());
    }

    xbase::Cursor payment(int week, int empNo) {
        const auto padded = [](int n, std::size_t width) {
            std::string text = std::to_string(n);
            return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
        };
        return demo_.row("PAYMENT", "TAG4", padded(week, 2) + padded(empNo, 5) + "01");
    }
    xbase::Cursor employee(int empNo) { return demo_.employee(empNo); }
    xbase::Database& db() { return demo_.db(); }
    const PreviewResult& preview() const { return preview_; }

    tvtest::TableSnapshot figures() {
        tvtest::TableSnapshot all = tvtest::TakeSnapshot(demo_.db(), demo_.folder());
        return {{"PAYMENT", all.at("PAYMENT")},
                {"EMPLOYEE", all.at("EMPLOYEE")},
                {"CLASSHIST", all.at("CLASSHIST")}};
    }

private:
    tvtest::DemoPayRun demo_;
    PreviewResult preview_;  // of the first sheet after the order
};

TEST(OrderDuringTheYear, PayUnderTheOrderStaysOutOfTheTaxAndUscToDate) {
    for (const OrderSpan& span : kOrderSpans) {
        SCOPED_TRACE(span.label);
        OrderYear year;
        ASSERT_NO_FATAL_FAILURE(year.payWeeks(span));
        Money taxToDate, uscToDate, taxableToDate;
        for (int week = 1; week <= span.weeks; ++week) {
            SCOPED_TRACE("week " + std::to_string(week));
            auto p = year.payment(week, kExcluded);
            EXPECT_GE(p.getMoney("NETPAYPER"), Money());
            if (week >= span.first && week <= span.last) {
                // Nothing taken, nothing refunded, nothing added to date.
                EXPECT_EQ(p.getMoney("TAXPDPER"), Money());
                EXPECT_EQ(p.getMoney("USCPAID"), Money());
                EXPECT_EQ(p.getMoney("CUMTXPD"), taxToDate);
                EXPECT_EQ(p.getMoney("CUMPDLEVY"), uscToDate);
                EXPECT_EQ(p.getMoney("NetTxlPayTD"), taxableToDate);
                EXPECT_EQ(p.getMoney("NETPAYPER"), Euro("1800") - p.getMoney("EE_RSI"));
            } else {
                auto twin = year.payment(week, kOrdinary);
                for (const char* f : {"TAXPDPER", "USCPAID", "CUMTXPD", "CUMPDLEVY", "NetTxlPayTD",
                                      "TC_TODATE", "CUMCUTOFF", "PERLORATE", "PERHIRATE", "USCCO1",
                                      "USCCO2", "USCCO3", "NETPAYPER"})
                    EXPECT_EQ(p.getMoney(f), twin.getMoney(f)) << f;
            }
            taxToDate = p.getMoney("CUMTXPD");
            uscToDate = p.getMoney("CUMPDLEVY");
            taxableToDate = p.getMoney("NetTxlPayTD");
        }
        // The preview showed what processing then took.
        auto after = year.payment(span.last + 1, kExcluded);
        EXPECT_EQ(year.preview().tax, after.getMoney("TAXPDPER"));
        EXPECT_EQ(year.preview().usc, after.getMoney("USCPAID"));

        auto e = year.employee(kExcluded);
        auto twin = year.employee(kOrdinary);
        const int paidWeeks = span.weeks - (span.last - span.first + 1);
        EXPECT_EQ(e.getMoney("CUMPAY"), Euro("1800") * span.weeks);
        EXPECT_EQ(twin.getMoney("CumTaxable"), Euro("1800") * paidWeeks);
        for (const char* f : {"CumTaxable", "CumNetTxlPay", "CUMGSLEVY", "CUMTAX", "CUMUSCPaid",
                              "CUMTXCRD", "CUMCUTOFF"})
            EXPECT_EQ(e.getMoney(f), twin.getMoney(f)) << f;
    }
}

// The figures of the first case in the words of the fault it mends: the
// week after the order pays tax and USC on its own pay, with a year's
// credits to date against it, not on the twenty weeks before.
TEST(OrderDuringTheYear, TheWeekAfterTheOrderIsTaxedOnItsOwnPayOnly) {
    OrderYear year;
    ASSERT_NO_FATAL_FAILURE(year.payWeeks(kOrderSpans[0]));
    auto p = year.payment(21, kExcluded);
    EXPECT_EQ(p.getMoney("NetTxlPayTD"), Euro("1800"));
    EXPECT_EQ(p.getMoney("TAXPDPER"), Money());      // 360.00 against 21 weeks of credits
    EXPECT_EQ(p.getMoney("USCPAID"), Euro("9.00"));  // 0.5% inside 21 weeks of the first band
    EXPECT_EQ(p.getMoney("NETPAYPER"), Euro("1800") - p.getMoney("USCPAID") - p.getMoney("EE_RSI"));
    // From week 26 the cumulative tax on the weeks after the order passes
    // the credits to date.
    EXPECT_EQ(year.payment(25, kExcluded).getMoney("TAXPDPER"), Money());
    EXPECT_GT(year.payment(26, kExcluded).getMoney("TAXPDPER"), Money());
}

// The rebuild of cumulatives leaves the order's weeks out the way
// processing did: right after processing it changes no byte of PAYMENT or
// EMPLOYEE; a roll-back sets the same totals as the rebuild.
TEST(OrderDuringTheYear, RebuildAndRollbackAgreeWithProcessing) {
    for (const OrderSpan& span : kOrderSpans) {
        SCOPED_TRACE(span.label);
        OrderYear year;
        ASSERT_NO_FATAL_FAILURE(year.payWeeks(span));
        const tvtest::TableSnapshot processed = year.figures();
        RebuildCumulatives(year.db());
        for (const std::string& d : tvtest::SnapshotDifferences(processed, year.figures()))
            ADD_FAILURE() << "rebuild: " << d;

        // Back to the order's last week: payments under the order and
        // after it go, payments under the order remain.
        ASSERT_TRUE(RollbackEmployeePay(year.db(), kExcluded, span.last, "R"));
        const tvtest::TableSnapshot rolledBack = year.figures();
        RebuildCumulatives(year.db());
        for (const std::string& d : tvtest::SnapshotDifferences(rolledBack, year.figures()))
            ADD_FAILURE() << "roll-back: " << d;
    }
}

// Weeks 1-3 paid under an order, then an RPN lifting it applied before
// anything was sent: every line sent for those payments says the order
// they were processed under, with no tax or USC, whether sent first,
// sent again as a replacement after a reset, or rebuilt by the repair of
// submission records.
TEST(OrderDuringTheYear, PaymentsUnderALiftedOrderAreSentAsProcessedOnEveryPath) {
    OrderYear year;
    ASSERT_NO_FATAL_FAILURE(year.payWeeks({"weeks 1-3", 1, 3, 3}));
    ASSERT_NO_FATAL_FAILURE(year.applyRpn(kExcluded, 3, false));
    ASSERT_EQ(year.employee(kExcluded).getString("EXL_ORD"), "N");

    tvtest::TempDir dir;
    tvtest::StandinExchange net;
    if (const std::string why = net.start(dir.path(), DateTime{kExclusionSubmissionDay, 11 * 3600});
        !why.empty())
        GTEST_SKIP() << why;
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope{prompter};
    const auto submitAll = [&](bool corrections) {
        for (int press = 0; press < 4 && CountUnsubmittedPayments(year.db()) > 0; ++press) {
            SubmitPayrollController controller(tvtest::Session(), net.ex, prompter);
            ASSERT_TRUE(controller.prepare(kExclusionSubmissionDay))
                << testing::PrintToString(prompter.shownTexts());
            // Corrections go under the original run reference: the clerk is told first.
            if (corrections) prompter.answer(PromptButton::Ok);
            prompter.answer(PromptButton::Yes);
            ASSERT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()))
                << testing::PrintToString(prompter.shownTexts());
        }
        ASSERT_EQ(CountUnsubmittedPayments(year.db()), 0);
    };
    const auto stored = [&] {
        return nlohmann::json::parse(
            tvtest::ReadBytes(dir.path() / "standin" / "payroll_store.json"))["payslips"];
    };
    ASSERT_NO_FATAL_FAILURE(submitAll(false));
    ASSERT_EQ(stored().size(), 3u);

    // Weeks 2 and 3 reset for re-submission go again as replacements.
    ResubmitController reset(year.db(), prompter);
    for (const ResubmitPayment& p : reset.payments(kExcluded)) {
        if (p.weekNo == 1) continue;
        prompter.answer(PromptButton::Yes);
        ASSERT_TRUE(reset.reset(p)) << "week " << p.weekNo;
    }
    ASSERT_NO_FATAL_FAILURE(submitAll(true));

    int replacements = 0;
    const nlohmann::json slips = stored();
    for (const auto& [id, entry] : slips.items()) {
        const nlohmann::json& p = entry["payslip"];
        SCOPED_TRACE(p["payDate"].get<std::string>());
        if (p.contains("previousLineItemID")) ++replacements;
        EXPECT_EQ(p["exclusionOrder"], true);
        EXPECT_EQ(p["incomeTaxPaid"], 0);
        EXPECT_EQ(p["uscPaid"], 0);
    }
    EXPECT_EQ(replacements, 2);

    // The line the repair of submission records rebuilds for a payment.
    auto payment = year.payment(1, kExcluded);
    auto employee = year.employee(kExcluded);
    auto deds = year.db().cursor("PAYDED");
    PaymentFacts facts;
    EXPECT_EQ(BuildPaymentLine(year.db(), payment, employee, deds, facts).text("EXL_ORD"), "Y");
}

// ---- The order as processed, whatever is done to the employee since -------
//
// Employee 1 is paid 1,800.00 a week: weeks 1-3 under one state of the
// order, then a step of the clerk's, then week 4 under the state it
// leaves.  The steps are the program's own: the RPN clears of the main
// menu, of the employee and of the RPN request form (which deletes the
// rows and keeps the flag), "Exclusion Order Case" ticked or cleared on
// the employee form, and a new RPN applied.  Whatever the flag and the
// RPN rows say afterwards, every later step takes each payment under the
// order it was processed under.

enum class Step {
    None,
    ClearAll,            // "Clear RPNs" of the main menu
    ClearEmployee,       // the employee's RPNs cleared
    ClearOnRequestForm,  // "Clear RPNs" of the RPN request form
    HandTick,            // "Exclusion Order Case" ticked
    HandClear,           // "Exclusion Order Case" cleared
    RpnLifts,            // RPN 2, without an order, applied
    RpnBrings,           // RPN 2, with an order, applied
};

struct OrderChange {
    const char* label;
    bool rpnOrder;    // RPN 1, applied before week 1, carries an order
    Step before;      // done after RPN 1, before week 1
    Step change;      // done between weeks 3 and 4
    bool firstWeeks;  // weeks 1-3 processed under the order
    bool lastWeek;    // week 4 processed under the order
};

const OrderChange kOrderChanges[] = {
    {"RpnOrderThenClearRpns", true, Step::None, Step::ClearAll, true, false},
    {"RpnOrderThenTheEmployeesRpnsCleared", true, Step::None, Step::ClearEmployee, true, false},
    {"RpnOrderThenClearRpnsOfTheRequestForm", true, Step::None, Step::ClearOnRequestForm, true,
     true},
    {"TickedByHandThenClearedByHand", false, Step::HandTick, Step::HandClear, true, false},
    {"TickedByHandAgainstAnRpnWithoutOne", false, Step::HandTick, Step::None, true, true},
    {"ClearedByHandUnderAnRpnOrderThenTicked", true, Step::HandClear, Step::HandTick, false, true},
    {"OrderLiftedByANewRpn", true, Step::None, Step::RpnLifts, true, false},
    {"OrderBroughtByANewRpn", false, Step::None, Step::RpnBrings, false, true},
};

void PrintTo(const OrderChange& c, std::ostream* os) {
    *os << c.label;
}

class OrderAsProcessed : public ::testing::TestWithParam<OrderChange> {
protected:
    void SetUp() override {
        const OrderChange& c = GetParam();
        ASSERT_NO_FATAL_FAILURE(year_.applyRpn(kExcluded, 1, c.rpnOrder, 1));
        ASSERT_NO_FATAL_FAILURE(take(c.before));
        for (int week = 1; week <= 3; ++week) ASSERT_NO_FATAL_FAILURE(year_.payWeek(week));
        ASSERT_NO_FATAL_FAILURE(take(c.change));
        ASSERT_NO_FATAL_FAILURE(year_.payWeek(4));
        // Processing followed the order as it stood on the day.
        for (int week = 1; week <= 4; ++week) {
            auto p = year_.payment(week, kExcluded);
            ASSERT_EQ(p.getMoney("TAXPDPER").isZero() && p.getMoney("USCPAID").isZero(),
                      under(week))
                << "week " << week;
        }
    }

    bool under(int week) const { return week <= 3 ? GetParam().firstWeeks : GetParam().lastWeek; }

    void take(Step step) {
        switch (step) {
            case Step::None:
                break;
            case Step::ClearAll:
                ASSERT_TRUE(ClearAllRPNs(tvtest::Session()));
                break;
            case Step::ClearEmployee:
                ASSERT_TRUE(ClearEmployeeRpns(year_.db(), kExcluded));
                break;
            case Step::ClearOnRequestForm: {
                ScriptedPrompter prompter{[](const std::string&) {}};
                RpnRequest form(tvtest::Session(), RpnExchange{}, prompter);
                prompter.answer(PromptButton::Yes);
                ASSERT_TRUE(form.clearRpns());
                break;
            }
            case Step::HandTick:
            case Step::HandClear:
                ASSERT_NO_FATAL_FAILURE(year_.tick(step == Step::HandTick));
                break;
            case Step::RpnLifts:
            case Step::RpnBrings:
                ASSERT_NO_FATAL_FAILURE(year_.applyRpn(kExcluded, 2, step == Step::RpnBrings, 4));
                break;
        }
    }

    OrderYear year_;
};

// A re-entered week takes a new payslip number by design.
std::vector<std::string> DifferencesBesidesPayslipNumbers(const tvtest::TableSnapshot& before,
                                                          const tvtest::TableSnapshot& after) {
    std::vector<std::string> out;
    for (const std::string& d : tvtest::SnapshotDifferences(before, after))
        if (d.find(" PSEQNUM:") == std::string::npos && d.find(" LASTPSN:") == std::string::npos)
            out.push_back(d);
    return out;
}

// The rebuild, run after every roll-back and recall, changes nothing right
// after processing; rolling week 4 back (the rebuild following, as the main
// window runs it) and processing it again gives the same figures.
TEST_P(OrderAsProcessed, RebuildAndRollbackKeepTheOrderEachWeekWasProcessedUnder) {
    const tvtest::TableSnapshot processed = year_.figures();
    RebuildCumulatives(year_.db());
    for (const std::string& d : tvtest::SnapshotDifferences(processed, year_.figures()))
        ADD_FAILURE() << "rebuild: " << d;

    ASSERT_TRUE(RollbackEmployeePay(year_.db(), kExcluded, 4, "R"));
    RebuildCumulatives(year_.db());
    ASSERT_NO_FATAL_FAILURE(year_.payWeek(4));
    for (const std::string& d : DifferencesBesidesPayslipNumbers(processed, year_.figures()))
        ADD_FAILURE() << "week 4 again: " << d;
}

// The first send, the repair of lost submission records, replacements and
// an adjustment, against the revenue stand-in: each line says the order
// its payment was processed under, with the tax and USC deducted.
TEST_P(OrderAsProcessed, EverySendPathSaysTheOrderAsProcessedWithTheTaxAndUscDeducted) {
    tvtest::TempDir dir;
    tvtest::StandinExchange net;
    if (const std::string why = net.start(dir.path(), DateTime{kExclusionSubmissionDay, 11 * 3600});
        !why.empty())
        GTEST_SKIP() << why;
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope{prompter};
    xbase::Database& db = year_.db();
    const auto press = [&](bool corrections) {
        SubmitPayrollController controller(tvtest::Session(), net.ex, prompter);
        ASSERT_TRUE(controller.prepare(kExclusionSubmissionDay))
            << testing::PrintToString(prompter.shownTexts());
        for (const GatheredPayment& g : controller.items().payments)
            ASSERT_FALSE(g.invalid) << g.line.integer("EMPNO") << ": " << g.reason;
        if (corrections) prompter.answer(PromptButton::Ok);
        prompter.answer(PromptButton::Yes);
        ASSERT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()))
            << testing::PrintToString(prompter.shownTexts());
    };
    const auto stored = [&] {
        return nlohmann::json::parse(
            tvtest::ReadBytes(dir.path() / "standin" / "payroll_store.json"))["payslips"];
    };
    // The payslips the service holds for the employee's four weeks; gives
    // how many of them replaced an earlier one.
    const auto expectHeldAsProcessed = [&] {
        int slips = 0, replacements = 0;
        const nlohmann::json all = stored();
        for (const auto& [id, entry] : all.items()) {
            const nlohmann::json& p = entry["payslip"];
            if (p["employerReference"] != std::to_string(1000 + kExcluded) ||
                p["payPeriod"].get<int>() > 4)
                continue;
            const int week = p["payPeriod"].get<int>();
            SCOPED_TRACE("week " + std::to_string(week));
            ++slips;
            replacements += p.contains("previousLineItemID");
            auto payment = year_.payment(week, kExcluded);
            EXPECT_EQ(p["exclusionOrder"], under(week));
            EXPECT_EQ(Money::parseOrThrow(p["incomeTaxPaid"].dump()), payment.getMoney("TAXPDPER"));
            EXPECT_EQ(Money::parseOrThrow(p["uscPaid"].dump()), payment.getMoney("USCPAID"));
        }
        EXPECT_EQ(slips, 4);
        return replacements;
    };

    {
        SCOPED_TRACE("first send");
        ASSERT_NO_FATAL_FAILURE(press(false));
        ASSERT_EQ(CountUnsubmittedPayments(db), 0);
        EXPECT_EQ(expectHeldAsProcessed(), 0);
    }
    {
        // The records of the sent lines lost, as when the program stops
        // before it writes the service's reply: the repair writes them again.
        SCOPED_TRACE("repair");
        tvtest::InAction([&] {
            auto lines = db.cursor("PRSLines");
            std::vector<std::uint32_t> rows;
            for (bool ok = lines.first(); ok; ok = lines.next()) rows.push_back(lines.recNo());
            for (std::uint32_t r : rows)
                if (lines.go(r)) lines.deleteRecord();
        });
        SubmissionRepair repair(db, prompter, [&](const std::string& runRef) {
            return CheckPayRunSilent(tvtest::Session(), net.ex, {}, prompter, "R", runRef);
        });
        ASSERT_EQ(repair.runRefs().size(), 1u);
        repair.check(repair.runRefs().front());
        ASSERT_EQ(repair.rows().size(), 4u) << testing::PrintToString(prompter.shownTexts());
        ASSERT_EQ(repair.generate(repair.proposedId()), 4);
        auto lines = db.cursor("PRSLines");
        lines.setTag("Tag2");
        for (int week = 1; week <= 4; ++week) {
            SCOPED_TRACE("week " + std::to_string(week));
            auto payment = year_.payment(week, kExcluded);
            std::string id = payment.getString("LineItemID");
            id.resize(20, ' ');
            ASSERT_TRUE(lines.seek(id));
            EXPECT_EQ(lines.getString("EXL_ORD"), under(week) ? "Y" : "");
            EXPECT_EQ(lines.getMoney("TAXPDPER"), payment.getMoney("TAXPDPER"));
            EXPECT_EQ(lines.getMoney("USCPAID"), payment.getMoney("USCPAID"));
        }
    }
    {
        SCOPED_TRACE("replacement");
        ResubmitController reset(db, prompter);
        for (const ResubmitPayment& p : reset.payments(kExcluded)) {
            prompter.answer(PromptButton::Yes);
            ASSERT_TRUE(reset.reset(p)) << "week " << p.weekNo;
        }
        ASSERT_NO_FATAL_FAILURE(press(true));
        ASSERT_EQ(CountUnsubmittedPayments(db), 0);
        EXPECT_EQ(expectHeldAsProcessed(), 4);
    }
    {
        // An adjustment is a payment made now: it goes under the order as
        // it stands, which is week 4's, and the figures to date take it
        // as it was sent.
        SCOPED_TRACE("adjustment");
        const Money taxableBefore = year_.employee(kExcluded).getMoney("CumNetTxlPay");
        {
            AdjustmentEntry entry(db, prompter);
            entry.load();
            for (int r = 0; r < entry.rowCount() && entry.number("EMPNO") != kExcluded; ++r)
                entry.moveTo(r);
            ASSERT_EQ(entry.number("EMPNO"), kExcluded);
            ASSERT_TRUE(entry.edit());
            for (const char* f : {"GROSS_PAY", "TXL_GROSS", "USC_GROSS"})
                entry.setAmount(f, Money::fromEuros(100));
            entry.save();
        }
        ASSERT_NO_FATAL_FAILURE(press(true));
        auto adj = db.cursor("SUBADJ");
        ASSERT_TRUE(adj.first());
        ASSERT_EQ(adj.getString("COMPLETE"), "Y");
        const nlohmann::json p = stored()[adj.getString("LineItemID")]["payslip"];
        ASSERT_TRUE(p.is_object());
        EXPECT_EQ(p["exclusionOrder"], GetParam().lastWeek);
        EXPECT_EQ(p["incomeTaxPaid"], 0);
        EXPECT_EQ(p["uscPaid"], 0);
        EXPECT_EQ(year_.employee(kExcluded).getMoney("CumNetTxlPay"),
                  taxableBefore + (GetParam().lastWeek ? Money() : Money::fromEuros(100)));
    }
    for (const QJsonObject& r : net.standin->received())
        EXPECT_TRUE(r["problems"].toArray().isEmpty())
            << r["target"].toString().toStdString() << ": "
            << QJsonDocument(r["problems"].toArray()).toJson().toStdString();
}

std::string ChangeName(const ::testing::TestParamInfo<OrderChange>& change) {
    return change.param.label;
}

INSTANTIATE_TEST_SUITE_P(Changes, OrderAsProcessed, ::testing::ValuesIn(kOrderChanges), ChangeName);

// ---- The record a payment keeps, and the rule for one without it -----------

struct OrderReading {
    const char* label;
    const char* kept;       // the payment's EXL_ORD
    const char* tax;        // its TAXPDPER
    const char* rpnRow;     // EXL_ORD of its RPN row; nullptr: the rows cleared
    const char* flagToday;  // the employee's EXL_ORD
    bool under;
};

const OrderReading kOrderReadings[] = {
    {"kept under an order the RPN and the flag no longer have", "Y", "0", "N", "N", true},
    {"kept without an order the RPN and the flag now have", "N", "0", "Y", "Y", false},
    {"not kept, tax taken", "", "473.84", "Y", "Y", false},
    {"not kept, no tax, its RPN with an order", "", "0", "Y", "N", true},
    {"not kept, no tax, its RPN without one", "", "0", "N", "Y", false},
    {"not kept, no tax, the RPN rows cleared", "", "0", nullptr, "Y", true},
};

TEST(PaidUnderExclusionOrder, TheKeptRecordFirstThenTheRuleForOlderPayments) {
    for (const OrderReading& c : kOrderReadings) {
        SCOPED_TRACE(c.label);
        tvtest::CompanyFixture company;
        tvtest::AddRow("EMPLOYEE", {{"EMPNO", 1}, {"EXL_ORD", c.flagToday}, {"RPNNum", "  1"}});
        if (c.rpnRow)
            tvtest::AddRow(
                "RPN", {{"EMPNO", 1}, {"RPN_No", 1}, {"RPN_Num", "  1"}, {"EXL_ORD", c.rpnRow}});
        tvtest::AddRow("PAYMENT", {{"EMPNO", 1},
                                   {"WEEKNO", 1},
                                   {"PayNdx", "01"},
                                   {"RPNNum", "  1"},
                                   {"TAXPDPER", Euro(c.tax)},
                                   {"EXL_ORD", c.kept}});
        auto payment = company.db().cursor("PAYMENT");
        ASSERT_TRUE(payment.first());
        EXPECT_EQ(PaidUnderExclusionOrder(company.db(), payment), c.under);
    }
}

}  // namespace
