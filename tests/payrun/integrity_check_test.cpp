// The time-sheet integrity check on a copy of the demonstration company: the
// check and its correction count every line as processing does (one shared
// classifier), so a corrected sheet passes the check and "Calculate Pay" is
// no longer stopped; non-gross pay is corrected too; the check before
// calculation looks at the run's own period only.

#include "payrun/integrity_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payrun/period_processing.h"
#include "payrun/processing_controller.h"
#include "period_processing_fixture.h"
#include "platform/prompts.h"

namespace {

using tv::Money;
using tvtest::Euro;
using tvtest::Key;

// Sets stored totals of a sheet (as a form that went wrong left them).
void SetTotals(tvtest::DemoPayRun& demo, int week, int empNo, const char* ndx,
               std::vector<std::pair<const char*, const char*>> fields) {
    tvtest::InAction([&] {
        auto w = demo.row("WEEKLY", "TAG1", Key(week, empNo, ndx));
        w.edit();
        for (const auto& [f, v] : fields) w.setMoney(f, Euro(v));
        w.post();
    });
}

void SetEmployeeFlag(tvtest::DemoPayRun& demo, int empNo, const char* field, bool on) {
    tvtest::InAction([&] {
        auto e = demo.employee(empNo);
        e.edit();
        if (std::string(field) == "EXT_PRSI")
            e.setString(field, on ? "Y" : "N");
        else
            e.setBool(field, on);
        e.post();
    });
}

std::vector<std::string> AuditDetails(tvtest::DemoPayRun& demo) {
    std::vector<std::string> rows;
    auto t = demo.db().cursor("TRANSLOG");
    for (bool ok = t.first(); ok; ok = t.next())
        rows.push_back(t.getString("AudDet1") + "|" + t.getString("AudDet2"));
    return rows;
}

bool Contains(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Employee 1 is weekly in the demonstration company.  A sheet with a basic
// pay line, a non-taxable line without its own PRSI exemption and an
// expense paid outside gross; stored totals wrong in every field the check
// compares, non-gross pay included.
TEST(IntegrityCheck, ACorrectedSheetPassesTheCheckWhateverThePrsiFlags) {
    for (const char* flag : {"", "EXT_PRSI", "CLASSJ", "MINOR", "CONTRACT", "RETIRED"}) {
        SCOPED_TRACE(flag);
        tvtest::DemoPayRun demo;
        demo.addExpenseRate("Travel", "0004", "0100");
        tvtest::InAction([&] {
            auto r = demo.db().cursor("RATES1");
            r.append();
            r.setInt("RATEREF", 91);
            r.setString("DESC", "Meal Allowance");
            r.setString("RATETYPE", "A");
            r.post();  // not taxable, subject to USC and PRSI
        });
        if (*flag) SetEmployeeFlag(demo, 1, flag, true);
        demo.addSheet(
            1, 1, "01",
            {{"Basic Pay", "1", "780"}, {"Meal Allowance", "1", "40"}, {"Travel", "1", "50"}});
        SetTotals(demo, 1, 1, "01", {{"GROSSPAY", "999"}, {"NONTAXABLE", "0"}, {"NonGrPay", "0"}});

        tv::SheetCheckResult found = tv::FindSheetErrors(demo.db());
        ASSERT_EQ(found.errors.size(), 1u);
        EXPECT_EQ(found.errors[0].description, tv::kTotalIncorrect);
        EXPECT_EQ(found.errors[0].calcGross, Euro("820"));
        EXPECT_EQ(found.errors[0].calcNonGrPay, Euro("50"));
        EXPECT_EQ(found.errors[0].discrepancy, Euro("179"));
        EXPECT_EQ(found.nNotProcessed, 1);

        EXPECT_EQ(tv::CorrectSheets(demo.db()), 1);
        EXPECT_TRUE(tv::FindSheetErrors(demo.db()).errors.empty());
        auto w = demo.row("WEEKLY", "TAG1", Key(1, 1, "01"));
        EXPECT_EQ(w.getMoney("NonGrPay"), Euro("50"));
        // What processing will compute from the lines is what the sheet holds.
        const tv::SheetInput in = tv::ReadSheetInput(
            demo.db(), tv::PayRun{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)}, 1, "01");
        EXPECT_EQ(in.sheet.totals.grossPay, w.getMoney("GROSSPAY"));
        EXPECT_EQ(in.sheet.totals.ntPrsiExm, w.getMoney("NTPRSI_EXM"));
        EXPECT_EQ(in.sheet.totals.nonGrPay, w.getMoney("NonGrPay"));
    }
}

TEST(IntegrityCheck, SheetsListedAndWhy) {
    tvtest::DemoPayRun demo;
    demo.addExpenseRate("Travel", "0004", "0100");
    tvtest::InAction([&] {
        auto r = demo.db().cursor("RATES1");
        r.append();
        r.setInt("RATEREF", 92);
        r.setString("DESC", "Refund");
        r.setString("RATETYPE", "A");
        r.setBool("IncLevEx", true);
        r.post();
        r.append();
        r.setInt("RATEREF", 93);
        r.setString("DESC", "Meal Allowance");
        r.setString("RATETYPE", "A");
        r.post();
    });
    // Consistent: an expense outside gross of 50 with NonGrPay 50.
    demo.addSheet(1, 1, "01", {{"Travel", "1", "50"}});
    SetTotals(demo, 1, 1, "01", {{"GROSSPAY", "0"}, {"TAXABLE", "0"}, {"NonGrPay", "50"}});
    // The same with a social welfare payment of 20 needs NonGrPay 70.
    demo.addSheet(2, 1, "01", {{"Travel", "1", "50"}});
    SetTotals(demo, 2, 1, "01",
              {{"GROSSPAY", "0"}, {"TAXABLE", "0"}, {"NonGrPay", "50"}, {"DB_NONTAX", "20"}});
    // Totals that agree with the lines, but a USC exemption above the
    // non-taxable pay (a negative line): 10 exempt, 5 non-taxable.
    demo.addSheet(3, 1, "01", {{"Refund", "1", "10"}, {"Meal Allowance", "1", "-5"}});
    SetTotals(demo, 3, 1, "01",
              {{"GROSSPAY", "5"}, {"TAXABLE", "0"}, {"NONTAXABLE", "5"}, {"NTUSC_EXM", "10"}});
    // A sheet of an employee that is no more.
    demo.addSheet(1, 777, "01", {{"Basic Pay", "1", "780"}});
    SetTotals(demo, 1, 777, "01", {{"GROSSPAY", "780"}, {"TAXABLE", "780"}});
    // A processed sheet is never examined.
    demo.addSheet(4, 1, "01", {{"Basic Pay", "1", "780"}});
    tvtest::InAction([&] {
        auto w = demo.row("WEEKLY", "TAG1", Key(4, 1, "01"));
        w.edit();
        w.setBool("PROCESSED", true);
        w.setMoney("GROSSPAY", Euro("1"));
        w.post();
    });

    const tv::SheetCheckResult found = tv::FindSheetErrors(demo.db());
    ASSERT_EQ(found.errors.size(), 3u);
    EXPECT_EQ(found.errors[0].weekNo, 2);
    EXPECT_EQ(found.errors[0].description, tv::kTotalIncorrect);
    EXPECT_EQ(found.errors[0].calcNonGrPay, Euro("70"));
    EXPECT_EQ(found.errors[1].weekNo, 3);
    EXPECT_EQ(found.errors[1].description, tv::kExemptionAboveNonTaxable);
    EXPECT_EQ(found.errors[2].empNo, 777);
    EXPECT_EQ(found.errors[2].description, "Employee No:   777 not found");
    EXPECT_EQ(found.nProcessed, 0);
    EXPECT_EQ(found.nNotProcessed, 3);
}

TEST(IntegrityCheck, ReportAsksCorrectsCountsAndAudits) {
    struct Case {
        int wrongSheets;
        const char* told;
    };
    for (const Case c : {Case{1, "1 Time Sheet corrected"}, Case{2, "2 Time Sheets corrected"}}) {
        tvtest::DemoPayRun demo;
        for (int week = 1; week <= c.wrongSheets; ++week) {
            demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
            SetTotals(demo, week, 1, "01", {{"TAXABLE", "700"}});
        }
        tv::ScriptedPrompter prompts;
        tv::ScopedPrompter scope(prompts);
        prompts.answer(tv::PromptButton::Yes).answer(tv::PromptButton::Ok);
        const tv::SheetCheckResult found = tv::StartSheetCheck(demo.db(), prompts);
        EXPECT_EQ(found.nNotProcessed, c.wrongSheets);
        ASSERT_EQ(prompts.shown().size(), 2u);
        EXPECT_EQ(prompts.shown()[0].text, "Errors found in Time Sheets \r\n" +
                                               std::to_string(c.wrongSheets) +
                                               " not yet processed.\r\nDo you wish to correct "
                                               "unprocessed Time Sheets?");
        EXPECT_EQ(prompts.shown()[1].text, c.told);
        const auto audit = AuditDetails(demo);
        EXPECT_TRUE(Contains(audit, "Corrected Time Sheet|Emp No:     1 Week No: 1"));
        EXPECT_TRUE(Contains(
            audit, "Integrity Errors Found|Unprocessed: " + std::to_string(c.wrongSheets)));
        prompts.answer(tv::PromptButton::Ok);
        EXPECT_TRUE(tv::StartSheetCheck(demo.db(), prompts).errors.empty());
        EXPECT_EQ(prompts.shown().back().text, tv::kNoErrorsFound);
    }
}

TEST(IntegrityCheck, NoCorrectionLeavesTheSheetsAlone) {
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
    SetTotals(demo, 1, 1, "01", {{"TAXABLE", "700"}});
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);
    prompts.answer(tv::PromptButton::No);
    tv::StartSheetCheck(demo.db(), prompts);
    EXPECT_EQ(demo.row("WEEKLY", "TAG1", Key(1, 1, "01")).getMoney("TAXABLE"), Euro("700"));
    EXPECT_TRUE(Contains(AuditDetails(demo), "Integrity Errors Found|Unprocessed: 1"));
}

// Before "Calculate Pay" the check looks at the run's period: a wrong sheet
// of another week, or of an employee paid at another interval, does not
// stop the run; one of the run's period does, until corrected.
TEST(IntegrityCheck, CalculateIsStoppedOnlyByTheRunsOwnSheetsAndGoesOnOnceCorrected) {
    tvtest::DemoPayRun demo;
    const tv::PayRun week1{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)};
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
    demo.addSheet(2, 1, "01", {{"Basic Pay", "1", "780"}});
    SetTotals(demo, 2, 1, "01", {{"TAXABLE", "1"}});  // next week's sheet
    demo.addSheet(1, 2, "01", {{"Basic Pay", "1", "3950"}});
    SetTotals(demo, 1, 2, "01", {{"TAXABLE", "1"}});  // a monthly employee
    EXPECT_FALSE(tv::CheckSheetsBeforeCalc(demo.db(), "W", 1, tv::CurrentPrompter()));

    demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
    SetTotals(demo, 1, 4, "01", {{"NonGrPay", "15"}});  // only non-gross pay wrong
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);
    tv::ProcessingController c(demo.db(), week1, prompts);
    c.loadTimeSheets();
    prompts.answer(tv::PromptButton::Yes).answer(tv::PromptButton::Ok);
    EXPECT_EQ(c.calculate(), tv::ProcessingController::CalcResult::StoppedByCheck);
    EXPECT_EQ(prompts.shown()[1].text, "1 Time Sheet corrected");
    EXPECT_EQ(demo.count("PAYMENT"), 0);
    // The other week's sheet and the monthly employee's were not touched.
    EXPECT_EQ(demo.row("WEEKLY", "TAG1", Key(2, 1, "01")).getMoney("TAXABLE"), Euro("1"));
    EXPECT_EQ(demo.row("WEEKLY", "TAG1", Key(1, 2, "01")).getMoney("TAXABLE"), Euro("1"));

    prompts.answer(tv::PromptButton::Yes);  // "Timesheets cannot be changed..."
    EXPECT_EQ(c.calculate(), tv::ProcessingController::CalcResult::Ran);
    EXPECT_EQ(prompts.shown().back().text, tv::ProcessingController::kConfirmText);
    EXPECT_EQ(c.outcome()->processedCount(), 2);
}

// The check and the processing form's controller ask the prompter they
// were given, never the installed one.
TEST(IntegrityCheck, AsksThroughThePrompterItIsGiven) {
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
    SetTotals(demo, 1, 1, "01", {{"TAXABLE", "700"}});
    tv::ScriptedPrompter installed;
    tv::ScopedPrompter scope(installed);
    tv::ScriptedPrompter own;
    own.answer(tv::PromptButton::No);  // not corrected from the menu's check
    EXPECT_EQ(tv::StartSheetCheck(demo.db(), own).nNotProcessed, 1);
    tv::ProcessingController c(demo.db(), tv::PayRun{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)}, own);
    c.loadTimeSheets();
    own.answer(tv::PromptButton::Yes).answer(tv::PromptButton::Ok);  // corrected before the run
    EXPECT_EQ(c.calculate(), tv::ProcessingController::CalcResult::StoppedByCheck);
    own.answer(tv::PromptButton::No);  // the run itself declined
    EXPECT_EQ(c.calculate(), tv::ProcessingController::CalcResult::Declined);
    ASSERT_EQ(own.shown().size(), 4u);
    EXPECT_EQ(own.shown()[2].text, "1 Time Sheet corrected");
    EXPECT_EQ(own.shown()[3].text, tv::ProcessingController::kConfirmText);
    EXPECT_TRUE(installed.shown().empty());
}

}  // namespace
