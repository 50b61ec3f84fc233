// An adjustment the submission cannot carry, through the program's own
// operations on the demonstration company: weeks processed and submitted
// to the revenue stand-in, the adjustment entered as the clerk enters it.
// A figure the submission's tables cannot hold is refused at entry, in
// words, naming the box or the figure; one the employee's year has grown
// past since it was saved is refused when the submission is gathered; and
// a press whose writes fail sends and keeps nothing of what it prepared,
// tells the clerk in words (never the table engine's), and the next press
// sends everything once.  On a 2025 clock and a 2026 clock.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/write_denied.h"
#include "company/rebuild_cumulatives.h"
#include "company/submission_state.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/submission_run.h"

namespace {

using namespace tv;
using tvtest::Euro;

struct CarryClock {
    const char* label;
    Date today;
};

const CarryClock kCarryClocks[] = {
    {"clock_2025", Date::fromYmd(2025, 2, 10)},
    {"clock_2026", Date::fromYmd(2026, 1, 20)},
};

// Words of the table engine that must never reach the clerk.
const char* const kCarryEngineWords[] = {"does not fit", "of table", "PRSLHOLD", "PRSLHold",
                                         "TXLPAYPER",    "errno",    ".DBF",     "xbase"};

class AdjustmentCarry : public ::testing::TestWithParam<CarryClock> {
protected:
    void SetUp() override {
        if (const std::string why = net_.start(dir_.path(), DateTime{GetParam().today, 11 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
    }

    Date today() const { return GetParam().today; }

    void process(int week) {
        const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
        for (int empNo : {1, 4}) demo_.addSheet(week, empNo, "01", {{"Basic Pay", "1", "780"}});
        EXPECT_EQ(ProcessPayPeriod(demo_.db(), PayRun{0, week, payDate.month(), payDate})
                      .processedCount(),
                  2)
            << "week " << week;
    }

    // One press of "Submit Payslips" with the proposed IDs; whether the
    // controller said something was accepted.
    bool press() {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        if (!controller.prepare(today())) return false;
        gathered_ = controller.items();
        if (!controller.submitEnabled()) return false;
        if (!controller.items().adjustments.rows.empty()) prompter_.answer(PromptButton::Ok);
        prompter_.answer(PromptButton::Yes);
        return controller.submit(controller.proposedRunRef(), controller.proposedSubId());
    }

    // Enters an adjustment for employee 1 as the clerk types it, field by
    // field, and saves.
    void enter(const std::vector<std::pair<std::string_view, const char*>>& amounts) {
        AdjustmentEntry entry(demo_.db(), prompter_);
        entry.load();
        for (int r = 0; r < entry.rowCount() && entry.number("EMPNO") != 1; ++r) entry.moveTo(r);
        ASSERT_EQ(entry.number("EMPNO"), 1);
        ASSERT_TRUE(entry.edit());
        for (const auto& [field, amount] : amounts) entry.setAmount(field, Euro(amount));
        entry.save();
    }

    std::vector<std::string> said() const { return prompter_.shownTexts(); }
    void expectNoEngineWords() const {
        for (const std::string& text : said())
            for (const char* word : kCarryEngineWords)
                EXPECT_EQ(text.find(word), std::string::npos) << "the clerk was told: " << text;
    }

    // PAYMENT rows by SubmitCfm ("P" sent, "N" not yet, "A" an adjustment's
    // in flight).
    std::map<std::string, int> paymentsBySubmitted() {
        std::map<std::string, int> out;
        auto p = demo_.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next()) ++out[p.getString("SubmitCfm")];
        return out;
    }
    std::map<std::string, int> adjustmentsByComplete() {
        std::map<std::string, int> out;
        auto a = demo_.db().cursor("SUBADJ");
        for (bool ok = a.first(); ok; ok = a.next()) ++out[a.getString("COMPLETE")];
        return out;
    }
    Money paymentsGross(int empNo) {
        Money total;
        auto p = demo_.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next())
            if (p.getInt("EMPNO") == empNo) total += p.getMoney("GROSS_PAY");
        return total;
    }
    // Payslips the stand-in received in submissions.
    int payslipsReceived() {
        int n = 0;
        for (const QJsonObject& r : net_.standin->received()) {
            if (r["method"].toString() != "POST") continue;
            const auto body =
                nlohmann::json::parse(r["body"].toString().toStdString(), nullptr, false);
            if (body.is_object() && body.contains("payslips")) n += int(body["payslips"].size());
        }
        return n;
    }
    int posts() {
        int n = 0;
        for (const QJsonObject& r : net_.standin->received()) n += r["method"] == "POST";
        return n;
    }

    tvtest::TempDir dir_;
    tvtest::DemoPayRun demo_;
    tvtest::StandinExchange net_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
    SubmissionItems gathered_;
};

// 1,500,000.00 of taxable pay: refused as typed, naming its box.  As gross
// pay with no taxable part, its non-taxable part is more than the payment's
// audit row holds: the save refuses the row in words and stores nothing.
// Week 4 is then sent as any week, nothing of the adjustment is left in
// PAYMENT or SUBADJ, and a rebuild adds nothing to the year.
TEST_P(AdjustmentCarry, AnAdjustmentTheSubmissionCannotCarryIsRefusedAtEntry) {
    for (int week = 1; week <= 3; ++week) process(week);
    ASSERT_TRUE(press());

    const std::size_t before = prompter_.shown().size();
    ASSERT_NO_FATAL_FAILURE(enter({{fld::TXL_GROSS, "1500000.00"}}));
    ASSERT_GE(prompter_.shown().size(), before + 2);
    EXPECT_EQ(prompter_.shown()[before].text, "Gross for Tax cannot be more than 999,999.99");
    EXPECT_EQ(prompter_.shown()[before].caption, "Adjustment Submissions");
    EXPECT_TRUE(adjustmentsByComplete().empty());

    const std::size_t second = prompter_.shown().size();
    ASSERT_NO_FATAL_FAILURE(enter({{fld::GROSS_PAY, "1500000.00"}}));
    ASSERT_GE(prompter_.shown().size(), second + 1);
    EXPECT_NE(prompter_.shown()[second].text.find(
                  "Non-taxable pay would be 1,500,000.00 (Gross Pay less Gross for Tax), but "
                  "cannot be more than 999,999.99"),
              std::string::npos)
        << prompter_.shown()[second].text;
    EXPECT_TRUE(adjustmentsByComplete().empty());

    process(4);
    EXPECT_TRUE(press());
    expectNoEngineWords();
    EXPECT_EQ(paymentsBySubmitted(), (std::map<std::string, int>{{"P", 8}}));
    EXPECT_TRUE(GetHeldRunRef(demo_.db()).empty());

    const Money cumPay = demo_.employee(1).getMoney("CUMPAY");
    EXPECT_EQ(cumPay, paymentsGross(1));
    ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
    EXPECT_EQ(demo_.employee(1).getMoney("CUMPAY"), cumPay);
}

// An adjustment of employee PRSI that fitted the year when it was saved,
// and a week processed since that takes the year's PRSI past what the
// employee's total PRSI to date holds: the submission lists it invalid
// with the reason in words and sends nothing, where the service took it
// and the completion then failed in the table's words.  Lowered, it is
// sent with the week.
TEST_P(AdjustmentCarry, AnAdjustmentTheYearHasGrownPastIsRefusedWhenGathered) {
    for (int week = 1; week <= 3; ++week) process(week);
    ASSERT_TRUE(press());
    const Money prsi = demo_.employee(1).getMoney("CUMRSI");
    ASSERT_GT(prsi, Euro("10.00"));
    const Money room = Euro("999999.99") - prsi - Euro("1.00");
    const std::string eePrsi = room.toString(2);
    ASSERT_NO_FATAL_FAILURE(enter({{fld::EE_RSI, eePrsi.c_str()}}));
    EXPECT_EQ(adjustmentsByComplete(), (std::map<std::string, int>{{"N", 1}}));

    process(4);  // more PRSI than the euro left
    const int postsBefore = posts();
    EXPECT_FALSE(press());
    ASSERT_EQ(gathered_.adjustments.rows.size(), 1u);
    const GatheredAdjustment& a = gathered_.adjustments.rows.front();
    EXPECT_TRUE(a.invalid);
    EXPECT_NE(a.reason.find("Total PRSI to date would be "), std::string::npos) << a.reason;
    EXPECT_NE(a.reason.find("but cannot be more than 999,999.99"), std::string::npos) << a.reason;
    EXPECT_EQ(posts(), postsBefore);
    expectNoEngineWords();
    EXPECT_EQ(paymentsBySubmitted(), (std::map<std::string, int>{{"N", 2}, {"P", 6}}));

    ASSERT_NO_FATAL_FAILURE(enter({{fld::EE_RSI, "100.00"}}));
    EXPECT_TRUE(press());
    EXPECT_EQ(adjustmentsByComplete(), (std::map<std::string, int>{{"Y", 1}}));
    EXPECT_EQ(paymentsBySubmitted(), (std::map<std::string, int>{{"P", 9}}));
    expectNoEngineWords();
}

// A press whose writes fail (the company folder refuses them): the
// adjustment's payment and every hold are gone again, the adjustment waits
// ("N"), week 4 is still to be sent, the clerk is told in words, and the
// stand-in received nothing.  The next press sends the adjustment and the
// week once each.
TEST_P(AdjustmentCarry, AFailedPressLeavesNothingBehindAndTheNextSendsEverythingOnce) {
    for (int week = 1; week <= 3; ++week) process(week);
    ASSERT_TRUE(press());
    ASSERT_NO_FATAL_FAILURE(enter({{fld::GROSS_PAY, "900.00"}, {fld::TXL_GROSS, "900.00"}}));
    process(4);
    const auto payslipsBefore = payslipsReceived();
    const int postsBefore = posts();
    const std::size_t before = prompter_.shown().size();
    {
        tvtest::ScopedWriteDenied denied({demo_.folder()});
        if (!denied.available()) GTEST_SKIP() << "writes cannot be denied here";
        EXPECT_FALSE(press());
    }
    const std::vector<std::string> all = said();
    const std::vector<std::string> told(all.begin() + static_cast<std::ptrdiff_t>(before),
                                        all.end());
    EXPECT_FALSE(told.empty());
    EXPECT_EQ(
        told,
        (std::vector<std::string>{
            "Corrections are submitted using the Pay Run Reference of the original "
            "submission.\r\nA separate submisson will be made for each Pay Run "
            "Reference being corrected.",
            "This is a Statutory Submission of payments being made to "
            "employees.\r\n\r\nContinue with Submission?",
            "The adjustments were not sent: the payroll could not write the payments "
            "made for them.\r\n\r\nNothing of them was sent or counted; they wait "
            "for the next submission.",
            "Submission Week04_01 of run Jan2025 was not sent: the payroll could not prepare its "
            "records for sending.\r\n\r\nNothing of it was sent or counted as "
            "sent; its payments wait for the next submission."}));
    expectNoEngineWords();
    EXPECT_EQ(posts(), postsBefore);
    EXPECT_TRUE(GetHeldRunRef(demo_.db()).empty());
    EXPECT_EQ(paymentsBySubmitted(), (std::map<std::string, int>{{"N", 2}, {"P", 6}}));
    EXPECT_EQ(adjustmentsByComplete(), (std::map<std::string, int>{{"N", 1}}));

    EXPECT_TRUE(press());
    EXPECT_EQ(paymentsBySubmitted(), (std::map<std::string, int>{{"P", 9}}));
    EXPECT_EQ(adjustmentsByComplete(), (std::map<std::string, int>{{"Y", 1}}));
    EXPECT_EQ(posts(), postsBefore + 2);
    EXPECT_EQ(payslipsReceived(), payslipsBefore + 3);
    EXPECT_EQ(demo_.employee(1).getMoney("CUMPAY"), paymentsGross(1));
}

// Where a send stops on a table's error: before its payments are held
// (the request is never made), or once they are held for it (whether the
// service has it is then not known).
enum class Stop { BeforeTheHold, AfterTheHold };

struct StopCase {
    const char* label;
    Date today;
    Stop stop;
};

const StopCase kStopCases[] = {
    {"before_the_hold_2025", Date::fromYmd(2025, 2, 10), Stop::BeforeTheHold},
    {"after_the_hold_2025", Date::fromYmd(2025, 2, 10), Stop::AfterTheHold},
    {"before_the_hold_2026", Date::fromYmd(2026, 1, 20), Stop::BeforeTheHold},
    {"after_the_hold_2026", Date::fromYmd(2026, 1, 20), Stop::AfterTheHold},
};

class StoppedSend : public ::testing::TestWithParam<StopCase> {};

// The adjustment's send stops on the table engine's error, as it did for a
// figure the holding table could not hold: the engine's text never reaches
// the clerk.  Stopped before the hold, the adjustment's payment goes
// again, the adjustment waits and week 4 is still sent in the same press,
// as the run sends new payments after a failed adjustment submission.
// Stopped once held, the adjustment stays held ("A", "H") and nothing more
// is sent while its outcome is unknown; the next press asks the service,
// which never had it, and sends the adjustment and week 4 once.
TEST_P(StoppedSend, ASendStoppedByATableErrorKeepsNothingItDidNotSend) {
    const StopCase& c = GetParam();
    tvtest::TempDir dir;
    tvtest::DemoPayRun demo;
    tvtest::StandinExchange net;
    if (const std::string why = net.start(dir.path(), DateTime{c.today, 11 * 3600}); !why.empty())
        GTEST_SKIP() << why;
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope(prompter);

    auto process = [&](int week) {
        const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
        for (int empNo : {1, 4}) demo.addSheet(week, empNo, "01", {{"Basic Pay", "1", "780"}});
        ASSERT_EQ(
            ProcessPayPeriod(demo.db(), PayRun{0, week, payDate.month(), payDate}).processedCount(),
            2);
    };
    auto press = [&](const SubmissionExchange& ex) {
        SubmitPayrollController controller(tvtest::Session(), ex, prompter);
        if (!controller.prepare(c.today) || !controller.submitEnabled()) return false;
        if (!controller.items().adjustments.rows.empty()) prompter.answer(PromptButton::Ok);
        prompter.answer(PromptButton::Yes);
        return controller.submit(controller.proposedRunRef(), controller.proposedSubId());
    };
    auto submitted = [&] {
        std::map<std::string, int> out;
        auto p = demo.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next()) ++out[p.getString("SubmitCfm")];
        auto a = demo.db().cursor("SUBADJ");
        for (bool ok = a.first(); ok; ok = a.next()) ++out["adjustment " + a.getString("COMPLETE")];
        return out;
    };
    auto payslips = [&] {
        int n = 0;
        for (const QJsonObject& r : net.standin->received()) {
            if (r["method"].toString() != "POST") continue;
            const auto body =
                nlohmann::json::parse(r["body"].toString().toStdString(), nullptr, false);
            if (body.is_object() && body.contains("payslips")) n += int(body["payslips"].size());
        }
        return n;
    };

    for (int week = 1; week <= 3; ++week) ASSERT_NO_FATAL_FAILURE(process(week));
    ASSERT_TRUE(press(net.ex));
    {
        AdjustmentEntry entry(demo.db(), prompter);
        entry.load();
        ASSERT_EQ(entry.number("EMPNO"), 1);
        ASSERT_TRUE(entry.edit());
        entry.setAmount(fld::GROSS_PAY, Euro("900.00"));
        entry.setAmount(fld::TXL_GROSS, Euro("900.00"));
        entry.save();
    }
    ASSERT_NO_FATAL_FAILURE(process(4));
    const int before = payslips();
    const std::size_t toldBefore = prompter.shown().size();

    // The first request of the press meets the engine's error: the
    // adjustment submission's.
    const std::string engine =
        "The value 1500000.0000 does not fit field TXLPAYPER N(9,2) of table PRSLHOLD";
    SubmissionExchange failing = net.ex;
    auto stopped = std::make_shared<bool>(false);
    if (c.stop == Stop::BeforeTheHold) {
        failing.now = [stopped, engine, now = net.ex.now] {
            if (!*stopped) {
                *stopped = true;
                throw xbase::XbaseError(xbase::ErrorCode::ValueDoesNotFit, engine);
            }
            return now();
        };
    } else {
        failing.sign = [stopped, engine, sign = net.ex.sign](const SigningInputs& in) {
            if (!*stopped) {
                *stopped = true;
                throw xbase::XbaseError(xbase::ErrorCode::ValueDoesNotFit, engine);
            }
            return sign(in);
        };
    }
    const bool accepted = press(failing);
    EXPECT_TRUE(*stopped);
    std::vector<std::string> told = prompter.shownTexts();
    told.erase(told.begin(), told.begin() + static_cast<std::ptrdiff_t>(toldBefore));
    for (const std::string& t : told) EXPECT_EQ(t.find("does not fit"), std::string::npos) << t;

    if (c.stop == Stop::BeforeTheHold) {
        EXPECT_TRUE(accepted);
        EXPECT_NE(std::find_if(told.begin(), told.end(),
                               [](const std::string& t) {
                                   return t.find(
                                              " was not sent: the payroll could not prepare "
                                              "its records for sending.") != std::string::npos;
                               }),
                  told.end());
        EXPECT_EQ(submitted(), (std::map<std::string, int>{{"P", 8}, {"adjustment N", 1}}));
        EXPECT_EQ(payslips(), before + 2);
    } else {
        EXPECT_FALSE(accepted);
        EXPECT_NE(std::find_if(told.begin(), told.end(),
                               [](const std::string& t) {
                                   return t.find(
                                              " may have reached the revenue service, but the "
                                              "payroll could not record its answer.") !=
                                          std::string::npos;
                               }),
                  told.end());
        EXPECT_EQ(submitted(),
                  (std::map<std::string, int>{{"A", 1}, {"N", 2}, {"P", 6}, {"adjustment H", 1}}));
        EXPECT_EQ(payslips(), before);
    }

    // The next press settles what was held and sends what is left, once.
    EXPECT_TRUE(press(net.ex));
    EXPECT_EQ(submitted(), (std::map<std::string, int>{{"P", 9}, {"adjustment Y", 1}}));
    EXPECT_EQ(payslips(), before + 3);
    EXPECT_TRUE(GetHeldRunRef(demo.db()).empty());
    EXPECT_EQ(demo.employee(1).getMoney("CUMPAY"), [&] {
        Money total;
        auto p = demo.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next())
            if (p.getInt("EMPNO") == 1) total += p.getMoney("GROSS_PAY");
        return total;
    }());
}

INSTANTIATE_TEST_SUITE_P(Moments, StoppedSend, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& c) { return c.param.label; });

INSTANTIATE_TEST_SUITE_P(Clocks, AdjustmentCarry, ::testing::ValuesIn(kCarryClocks),
                         [](const ::testing::TestParamInfo<CarryClock>& c) {
                             return c.param.label;
                         });

}  // namespace
