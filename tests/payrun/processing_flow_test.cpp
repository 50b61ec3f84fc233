// Weeks 1, 2 and 3 of the demonstration company as a new user runs them:
// the run settings, "Auto Add Time Sheets" on the time-sheet controller,
// then the processing controller's list and "Calculate Pay"; each week
// leaves one PAYMENT per sheet with its deduction lines, the employee's
// year to date, the sheet marked processed, the period marked in TAXCAL
// and one audit line per payment.  Also the list's choices (main sheet
// first, the supplementary sheet at the next opening) and a failed sheet
// named in the outcome.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "data/company_session.h"
#include "payrun/processing_controller.h"
#include "payrun/sheet_entry.h"
#include "period_processing_fixture.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

using namespace tv;
using tvtest::Euro;
using tvtest::Key;

namespace {

// Each test gets its own company folder at dir_/2025/001 and points the shared session at it.
// TearDown closes the datasets, then the files, then clears the path, so the next test starts with
// no company open.
class ProcessingFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The year folder must exist before the data path is set under it. A failure here ends
        // SetUp before the session is touched.
        ASSERT_TRUE(EnsureYearFolder(dir_.path() / "2025").ok());
        session().SetDataPath(dir_.path() / "2025" / "001");
        session().SetRunDate(Date::fromYmd(2025, 1, 1));
        session().SetRunInterval(-1);
    }
    void TearDown() override {
        session().Data().CloseDatasets();
        session().Data().CloseFiles();
        session().SetDataPath({});
    }
    CompanySession& session() { return tvtest::Session(); }
    xbase::Database& db() { return session().PayrollData(); }

    // Counts every record of the table through a cursor. The cast lets it be compared with the
    // test's int counters.
    int count(const char* table) { return static_cast<int>(db().cursor(table).count()); }
    // Counts TRANSLOG rows whose AudDet1 is exactly "Payment Processed", walking first() then
    // next() until one returns false, so an empty log gives 0. Rows stay between weeks, so the
    // count is cumulative.
    int auditPayments() {
        auto log = db().cursor("TRANSLOG");
        int n = 0;
        for (bool ok = log.first(); ok; ok = log.next())
            if (log.getString("AudDet1") == "Payment Processed") ++n;
        return n;
    }

    tvtest::TempDir dir_;
};

// The pay dates are 3 Jan plus 7 days a week: week 2 gives 10 Jan and week 3 gives 17 Jan. Each
// must be entered as the tax week of the same number.
TEST_F(ProcessingFlow, ThreeWeeksEnteredAutomaticallyAndProcessed) {
    // The prompter is installed for the whole test and also handed to each controller, so an
    // answer queued with answer() meets the question calculate() asks.
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);
    // Employee 1 pays 20.00 a week into a pension scheme.
    tvtest::InAction([&] {
        // Employee 1's DEDUCTION record is found on TAG1 by the number 1.0 and given an active
        // 20.00 pension. This is why only he gets a PAYDED line and why his ACTPAY is 20 below
        // NETPAYPER.
        auto d = db().cursor("DEDUCTION");
        d.setTag("TAG1");
        ASSERT_TRUE(d.seek(1.0));
        d.edit();
        d.setMoney("PENSION", Euro("20"));
        d.setBool("PENACTIVE", true);
        d.setString("PENDESC", "Pension");
        d.post();
    });
    // Tables are not emptied between weeks, so both running totals grow. After week 3 there are 6
    // PAYMENT rows and 6 audit lines, and grossToDate holds employee 1's three gross pays.
    int payments = 0;
    Money grossToDate;
    for (int week = 1; week <= 3; ++week) {
        SCOPED_TRACE(week);
        const tvtest::EnteredRun entered = tvtest::RunSettingsAsUser(
            session(), 0, Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1)));
        ASSERT_EQ(entered.taxWeek, week);
        ASSERT_EQ(tvtest::AutoAddSheets(db(), entered), 2) << "employees 1 and 4 are paid weekly";

        // A new controller each week stands for a new opening of the form. After a run
        // canCalculate() turns false, so a reused controller could not pay the next week.
        ProcessingController c(
            db(), PayRun{entered.interval, entered.taxWeek, entered.taxMonth, entered.payDate},
            prompts);
        c.loadTimeSheets();
        ASSERT_EQ(c.sheets().size(), 2u);
        EXPECT_TRUE(c.canCalculate());
        EXPECT_EQ(c.periodText(), "Tax week : " + std::to_string(week));
        EXPECT_EQ(c.intervalText(), "Weekly run");
        EXPECT_FALSE(c.currentPayment()) << "no payment before the run";

        // The callback is called once per sheet with (done, total). Two sheets record {1,2} then
        // {2,2}.
        std::vector<std::pair<int, int>> progress;
        // Yes is queued before calculate() because the run asks a confirmation first. A No returns
        // Declined, as the next test shows.
        prompts.answer(PromptButton::Yes);
        ASSERT_EQ(c.calculate([&](int done, int total) { progress.emplace_back(done, total); }),
                  ProcessingController::CalcResult::Ran);
        EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
        ASSERT_EQ(c.outcome()->processedCount(), 2) << c.outcomeText();
        EXPECT_EQ(c.outcomeText(), "2 time sheets processed.");
        EXPECT_FALSE(c.canCalculate()) << "one run per opening";

        payments += 2;
        EXPECT_EQ(count("PAYMENT"), payments);
        EXPECT_EQ(auditPayments(), payments);
        for (const ProcessSheet& s : c.sheets()) {
            EXPECT_TRUE(s.processed);
            auto w = db().cursor("WEEKLY");
            w.setTag("TAG1");
            // The WEEKLY key is (week, employee, "01"). The main sheet of each employee must now
            // carry PROCESSED, and the employee's LASTPROC must equal the week.
            ASSERT_TRUE(w.seek(Key(week, s.empNo, "01")));
            EXPECT_TRUE(w.getBool("PROCESSED"));
            auto e = db().cursor("EMPLOYEE");
            e.setTag("TAG1");
            ASSERT_TRUE(e.seek(double(s.empNo)));
            EXPECT_EQ(e.getInt("LASTPROC"), week);
            auto d = db().cursor("PAYDED");
            int lines = 0;
            // The whole PAYDED table is scanned and filtered by EMPNO and WEEKNO, because earlier
            // weeks' lines are still there.
            for (bool ok = d.first(); ok; ok = d.next())
                if (d.getInt("EMPNO") == s.empNo && d.getInt("WEEKNO") == week) ++lines;
            EXPECT_EQ(lines, s.empNo == 1 ? 1 : 0) << "the pension line of employee " << s.empNo;
        }
        // The panels show the payment of each row.
        c.moveFirst();
        const auto first = c.currentPayment();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->payType, "W");
        EXPECT_EQ(first->payDate, entered.payDate);
        EXPECT_EQ(first->weekNo, week);
        EXPECT_FALSE(first->amount("GROSS_PAY").isZero());
        ASSERT_EQ(c.sheets()[0].empNo, 1);
        // Net pay, tax, USC and employee PRSI must add up exactly to the gross. No other amount
        // lies between them.
        EXPECT_EQ(first->amount("NETPAYPER") + first->amount("TAXPDPER") +
                      first->amount("USCPAID") + first->amount("EE_RSI"),
                  first->amount("GROSS_PAY"));
        EXPECT_EQ(first->amount("ACTPAY") + Euro("20"), first->amount("NETPAYPER"))
            << "the pension comes off the actual pay";
        // GP_TODATE must equal the sum of this and every earlier week's gross. In week 2, for
        // example, that is gross1 + gross2.
        grossToDate += first->amount("GROSS_PAY");
        EXPECT_EQ(first->amount("GP_TODATE"), grossToDate);
        // Each TAXCAL row of the week overwrites marked, so the last such row decides the check.
        auto cal = db().cursor("TAXCAL");
        bool marked = false;
        for (bool ok = cal.first(); ok; ok = cal.next())
            if (cal.getInt("WEEKNO") == week) marked = cal.getBool("WEEK_UPD");
        EXPECT_TRUE(marked);
    }
}

// Employee 1 has a main sheet 01 (780) and a supplementary 02 (60) in week 1. Only 01 is ticked in
// the first opening. 02 becomes due in the next opening, flagged otherProc.
TEST(ProcessingList, MainSheetFirstThenTheSupplementaryAtTheNextOpening) {
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
    demo.addSheet(1, 1, "02", {{"Basic Pay", "1", "60"}});
    const PayRun week1{0, 1, 1, Date::fromYmd(2025, 1, 3)};
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);

    ProcessingController first(demo.db(), week1, prompts);
    first.loadTimeSheets();
    ASSERT_EQ(first.sheets().size(), 2u);
    EXPECT_TRUE(first.sheets()[0].okToProcess);
    EXPECT_FALSE(first.sheets()[1].okToProcess);
    prompts.answer(PromptButton::Yes);
    ASSERT_EQ(first.calculate(), ProcessingController::CalcResult::Ran);
    // The last row is the untouched sheet 02, so no payment is current.
    first.moveLast();
    EXPECT_FALSE(first.currentPayment()) << "the waiting sheet shows empty panels";
    // Finding employee 1 moves to his first row, 0. An unknown number returns false.
    EXPECT_TRUE(first.findEmployee(1));
    EXPECT_EQ(first.currentRow(), 0);
    EXPECT_FALSE(first.findEmployee(99));

    ProcessingController second(demo.db(), week1, prompts);
    second.loadTimeSheets();
    ASSERT_EQ(second.sheets().size(), 2u);
    EXPECT_TRUE(second.sheets()[1].okToProcess);
    EXPECT_TRUE(second.sheets()[1].otherProc);
    // A No to the question processes nothing.
    prompts.answer(PromptButton::No);
    // Declining writes nothing, so PAYMENT still holds only week 1's payment, and leaves
    // "Calculate Pay" available.
    EXPECT_EQ(second.calculate(), ProcessingController::CalcResult::Declined);
    EXPECT_EQ(demo.count("PAYMENT"), 1);
    EXPECT_TRUE(second.canCalculate());
}

TEST(ProcessingList, AFailedSheetIsNamedWithItsReason) {
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
    demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);
    ProcessingController c(demo.db(), PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)}, prompts);
    c.loadTimeSheets();
    ProcessOptions options;
    // The hook throws after the records of employee 4's sheet are posted. The run still returns
    // Ran and pays employee 1. Only one PAYMENT remains, so the failed sheet leaves no payment.
    // The sheet stays ticked with its reason kept in failure(1).
    options.afterPost = [](std::string_view key, int) {
        if (key == Key(1, 4, "01")) throw std::runtime_error("disk full");
    };
    prompts.answer(PromptButton::Yes);
    ASSERT_EQ(c.calculate({}, options), ProcessingController::CalcResult::Ran);
    // The outcome uses "\r\n" between lines and the singular "time sheet" for a count of 1.
    EXPECT_EQ(c.outcomeText(),
              "1 time sheet processed.\r\n1 time sheet was not processed:\r\nEmp No 4, time "
              "sheet 01: disk full");
    EXPECT_EQ(c.failure(1), "disk full");
    EXPECT_TRUE(c.sheets()[1].okToProcess);
    EXPECT_FALSE(c.sheets()[1].processed);
    EXPECT_EQ(demo.count("PAYMENT"), 1);
}

// A run in which a sheet failed leaves "Calculate Pay" on for it: the
// retry in the same opening processes what the list shows ticked (the
// failed sheet, and an employee's second sheet now due), nothing twice.
TEST(ProcessingList, FailedSheetsCanBeRetriedWithoutClosingTheForm) {
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
    demo.addSheet(1, 1, "02", {{"Basic Pay", "1", "60"}});
    demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);
    ProcessingController c(demo.db(), PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)}, prompts);
    c.loadTimeSheets();
    ProcessOptions failing;
    failing.afterPost = [](std::string_view key, int) {
        if (key == Key(1, 4, "01")) throw std::runtime_error("disk full");
    };
    prompts.answer(PromptButton::Yes);
    ASSERT_EQ(c.calculate({}, failing), ProcessingController::CalcResult::Ran);
    ASSERT_EQ(demo.count("PAYMENT"), 1);
    ASSERT_EQ(c.sheets().size(), 3u);
    // Finds the row of an employee's sheet by number and index, or -1, since the list order of the
    // three sheets is not asserted.
    auto row = [&](int empNo, const char* payNdx) {
        for (std::size_t i = 0; i < c.sheets().size(); ++i)
            if (c.sheets()[i].empNo == empNo && c.sheets()[i].payNdx == payNdx)
                return static_cast<int>(i);
        return -1;
    };
    EXPECT_TRUE(c.canCalculate());
    EXPECT_EQ(c.failure(row(4, "01")), "disk full");
    EXPECT_TRUE(c.sheets()[std::size_t(row(4, "01"))].okToProcess);
    EXPECT_TRUE(c.sheets()[std::size_t(row(1, "01"))].processed);
    EXPECT_TRUE(c.sheets()[std::size_t(row(1, "02"))].okToProcess) << "now due";

    prompts.answer(PromptButton::Yes);
    // The retry passes no options, so no hook throws. It pays 4/01 and the now-due 1/02 (2 sheets,
    // 3 payments in all), and every failure is cleared to "".
    ASSERT_EQ(c.calculate(), ProcessingController::CalcResult::Ran);
    EXPECT_EQ(c.outcomeText(), "2 time sheets processed.");
    EXPECT_EQ(demo.count("PAYMENT"), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(c.sheets()[std::size_t(r)].processed) << r;
        EXPECT_EQ(c.failure(r), "") << r;
    }
    EXPECT_FALSE(c.canCalculate());
}

// No sheet of the period is passed over without a word.  Employee 1 was
// paid ahead to week 3 by holiday pay with week 1, so no run of week 2 can
// pay his week-2 sheet: the list says so when it is read, before "Calculate
// Pay" (which it then offers for employee 4 alone).  Employee 4's second
// sheet waits for his first: the run's outcome names both sheets it did not
// process, with why, and the next press pays the second.
TEST(ProcessingList, NoSheetIsPassedOverWithoutAWord) {
    tvtest::DemoPayRun demo;
    // Three units of basic pay at 2340, run in week 1, leave employee 1 with LASTPROC 3. His
    // week-2 sheet is therefore blocked.
    demo.addSheet(1, 1, "01", {{"Basic Pay", "3", "2340"}}, 2);
    ASSERT_EQ(
        ProcessPayPeriod(demo.db(), PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)}).processedCount(),
        1);
    ASSERT_EQ(demo.employee(1).getInt("LASTPROC"), 3);
    demo.addSheet(2, 1, "01", {{"Basic Pay", "1", "780"}});
    demo.addSheet(2, 4, "01", {{"Basic Pay", "1", "620"}});
    demo.addSheet(2, 4, "02", {{"Overtime", "2", "60"}});
    const std::string paidAhead =
        "Emp No 1, time sheet 01: The employee has been paid to week 3, beyond week 2 of this "
        "run, so this time sheet is not processed. Where no pay reaches week 3, Utilities > "
        "Maintenance > Rebuild Cumulatives sets the week paid again from the payments.";
    const std::string waits =
        "Emp No 4, time sheet 02: Waits for the employee's time sheet 01, which is processed "
        "first: press \"Calculate Pay\" again to process it.";

    // Each message the prompter passes to this callback becomes a test failure.
    ScriptedPrompter prompts([](const std::string& f) { ADD_FAILURE() << f; });
    ProcessingController c(demo.db(), PayRun{0, 2, 1, Date::fromYmd(2025, 1, 10)}, prompts);
    // Ok is queued before loading because loading shows the warning about the blocked sheet.
    prompts.answer(PromptButton::Ok);
    c.loadTimeSheets();
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text,
              "1 time sheet of this period cannot be processed:\r\n" + paidAhead);
    EXPECT_EQ(prompts.shown()[0].caption, ProcessingController::kCaption);
    EXPECT_EQ(prompts.shown()[0].icon, PromptIcon::Warning);
    ASSERT_EQ(c.sheets().size(), 3u);
    EXPECT_TRUE(c.sheets()[0].blocked);
    EXPECT_FALSE(c.sheets()[0].okToProcess);
    EXPECT_TRUE(c.sheets()[1].okToProcess);
    EXPECT_FALSE(c.sheets()[2].blocked) << "a later press takes it";
    // failure() holds only the reason. The outcome puts "Emp No 4, time sheet 02: " before it.
    EXPECT_EQ("Emp No 4, time sheet 02: " + c.failure(2), waits);
    EXPECT_TRUE(c.canCalculate());

    prompts.answer(PromptButton::Yes);
    ASSERT_EQ(c.calculate(), ProcessingController::CalcResult::Ran);
    // Two sheets were not processed: the blocked sheet of employee 1 and the waiting 02 of
    // employee 4.
    EXPECT_EQ(c.notProcessedCount(), 2);
    EXPECT_EQ(c.outcomeText(), "1 time sheet processed.\r\n2 time sheets were not processed:\r\n" +
                                   paidAhead + "\r\n" + waits);
    EXPECT_TRUE(c.sheets()[2].okToProcess) << "now due";

    prompts.answer(PromptButton::Yes);
    ASSERT_EQ(c.calculate(), ProcessingController::CalcResult::Ran);
    EXPECT_EQ(c.outcomeText(),
              "1 time sheet processed.\r\n1 time sheet was not processed:\r\n" + paidAhead);
    EXPECT_FALSE(c.canCalculate());
    EXPECT_EQ(demo.count("PAYMENT"), 3);
    // Three prompts were shown: the load warning and two confirmations. The runs themselves add no
    // message.
    EXPECT_EQ(prompts.shown().size(), 3u) << "the run itself tells nothing more";
}

}  // namespace
