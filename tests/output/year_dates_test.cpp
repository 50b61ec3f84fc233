// The year as it is lived: a 2025 payroll used while the clock says 2025
// and while it says 2026.  Weeks 1 and 2 of the demonstration company are
// processed; the clock is set by the test.  What each place takes:
// - the company's current period (the run settings' date, else the last
//   processed period) outside 2025, today within it;
// - the bank files' dates from the clock: the Paypath payment date today,
//   the SEPA debit date tomorrow and accepted after today up to 30 days
//   on, CreDtTm now, the standard-18 header's creation and processing
//   dates today; the SEPA file checked against the schema;
// - the CSO return's declaration date from the clock;
// - the default folders of the bank files, the CSO return and the
//   payslips: the year folder's "Output" and "CSO", never the company's.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "bank_file_checks.h"
#include "common/test_values.h"
#include "data/current_period.h"
#include "data/data_root.h"
#include "output/bank/bank_payment_controller.h"
#include "output/ehecs/ehecs_controller.h"
#include "output/payslips/payslip_run.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "rules/program_today.h"
#include "rules/tax_year_date.h"

namespace {

namespace fs = std::filesystem;
using namespace tv;

using tvtest::D;

class YearDates : public ::testing::Test {
protected:
    YearDates() {
        demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
        demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
        demo.addSheet(2, 1, "01", {{"Basic Pay", "1", "780"}});
        demo.addSheet(2, 4, "01", {{"Basic Pay", "1", "620"}});
        EXPECT_EQ(ProcessPayPeriod(demo.db(), PayRun{0, 1, 1, D(2025, 1, 3)}).processedCount(), 2);
        EXPECT_EQ(ProcessPayPeriod(demo.db(), PayRun{0, 2, 1, D(2025, 1, 10)}).processedCount(), 2);
        tvtest::InAction([&] {
            auto acc = demo.db().cursor("ACCOUNT");
            acc.first();
            acc.edit();
            acc.setString("VOLNO", "VOL001");
            acc.setString("OWNERID", "123456");
            acc.setString("SEPA_OIN", "IE12ZZZ123456");
            acc.setString("SEPAFREF", "TVDEMO");
            acc.setString("PAYPTHLOC", "");
            acc.setString("CSO_LOC", "");
            acc.post();
        });
        // A company just loaded: no run settings confirmed yet.
        tvtest::Session().SetRunDate(Date());
        tvtest::Session().SetRunInterval(-1);
    }
    ~YearDates() override { tvtest::Session().SetRunDate(Date()); }

    // The controller as the menu makes it: the session's folder (ending in
    // a separator) and the program's clock.
    BankPaymentController Bank(BankFileFormat format) {
        BankPeriodChoice week2;
        week2.payWeek = 2;
        week2.payFortnight = 1;
        week2.payMonth = 1;
        BankPaymentController c(demo.db(), prompts, tvtest::Session().DataPath(), format, week2,
                                [] { return ClockNow(); });
        c.load();
        c.details().narrative = "WAGES";
        return c;
    }

    fs::path YearFolder() const { return demo.folder().parent_path(); }

    tvtest::DemoPayRun demo;
    tvtest::TempDir out;
    ScriptedPrompter prompts;
};

TEST_F(YearDates, TheCurrentPeriodIsTodayIn2025AndTheCompanysPeriodAfterIt) {
    const struct {
        Date clock, confirmed, run, processed;
    } cases[] = {
        // In 2025 today, unless the run settings confirmed a date.
        {D(2025, 6, 18), Date(), D(2025, 6, 18), D(2025, 6, 18)},
        {D(2025, 6, 18), D(2025, 3, 7), D(2025, 3, 7), D(2025, 6, 18)},
        // After 2025: the last processed period (week 2 starts on 8
        // January), or the date the run settings confirmed.
        {D(2026, 12, 14), Date(), D(2025, 1, 8), D(2025, 1, 8)},
        {D(2026, 12, 14), D(2025, 12, 24), D(2025, 12, 24), D(2025, 1, 8)},
        {D(2024, 11, 29), Date(), D(2025, 1, 8), D(2025, 1, 8)},
    };
    EXPECT_EQ(LastProcessedPeriodDate(demo.db()), D(2025, 1, 8));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock.toDmy() + " confirmed " + c.confirmed.toDmy());
        ScopedTodayClock clock(c.clock);
        tvtest::Session().SetRunDate(c.confirmed);
        tvtest::Session().SetRunInterval(c.confirmed.isBlank() ? -1 : 0);
        EXPECT_EQ(RunTaxYearDate(tvtest::Session()), c.run);
        EXPECT_EQ(ProcessedTaxYearDate(demo.db()), c.processed);
    }
}

TEST_F(YearDates, BankFilesTakeTheirDatesFromTheClock) {
    const struct {
        DateTime now;
        const char* created;     // the standard-18 header: yymmdd
        const char* processing;  // the payment date: yyddd
        const char* createdAt;   // SEPA CreDtTm
        const char* executed;    // SEPA ReqdExctnDt
    } cases[] = {
        {{D(2025, 1, 13), 14 * 3600 + 32 * 60},
         "250113",
         "25013",
         "2025-01-13T14:32:00",
         "2025-01-14"},
        {{D(2025, 12, 31), 9 * 3600}, "251231", "25365", "2025-12-31T09:00:00", "2026-01-01"},
        {{D(2026, 12, 14), 9 * 3600 + 15 * 60},
         "261214",
         "26348",
         "2026-12-14T09:15:00",
         "2026-12-15"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.createdAt);
        ScopedClock clock(k.now);
        const Date today = k.now.date;

        // Each case writes into a folder of its own and keeps the default
        // folder for next time.
        const std::string folder = (out.path() / k.created).string();
        auto paypath = Bank(BankFileFormat::Paypath);
        EXPECT_EQ(paypath.details().paymentDate, today);
        paypath.details().paypathLocation = folder;
        prompts.answer(PromptButton::Ok).answer(PromptButton::No);
        const BankFileOutcome std18 = paypath.finish();
        ASSERT_TRUE(std18.written) << ::testing::PrintToString(prompts.shownTexts());
        const tvtest::Std18File f = tvtest::ReadStd18(tvtest::ReadBytes(std18.path));
        ASSERT_GE(f.records.size(), 3u);
        EXPECT_EQ(f.records[1].line.substr(47, 6), k.created) << f.records[1].line;
        EXPECT_EQ(f.records[2].line.substr(5, 5), k.processing) << f.records[2].line;

        auto sepa = Bank(BankFileFormat::Sepa);
        EXPECT_EQ(sepa.details().debitDate, today.addDays(1));
        EXPECT_FALSE(sepa.debitDateAcceptable(today));
        EXPECT_TRUE(sepa.debitDateAcceptable(today.addDays(1)));
        EXPECT_TRUE(sepa.debitDateAcceptable(today.addDays(30)));
        EXPECT_FALSE(sepa.debitDateAcceptable(today.addDays(31)));
        sepa.details().sepaLocation = folder;
        prompts.answer(PromptButton::Ok).answer(PromptButton::No);
        const BankFileOutcome xmlFile = sepa.finish();
        ASSERT_TRUE(xmlFile.written) << ::testing::PrintToString(prompts.shownTexts());
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(xmlFile.path.c_str()));
        const pugi::xml_node init = doc.child("Document").child("CstmrCdtTrfInitn");
        EXPECT_STREQ(init.child("GrpHdr").child("CreDtTm").text().get(), k.createdAt);
        EXPECT_STREQ(init.child("PmtInf").child("ReqdExctnDt").text().get(), k.executed);
        // The files of the clock in 2026 are kept in the build folder to be
        // looked at.
        if (today.year() == 2026) {
            const fs::path keep = fs::path(TV_OUTPUT_PNG_DIR).parent_path() / "year_dates";
            fs::create_directories(keep);
            fs::copy_file(std18.path, keep / "Bankfl.emt", fs::copy_options::overwrite_existing);
            fs::copy_file(xmlFile.path, keep / xmlFile.path.filename(),
                          fs::copy_options::overwrite_existing);
        }
        if (fs::is_directory(tvtest::referenceDir())) {
            const tvtest::ToolResult r = tvtest::ValidateSepa(xmlFile.path);
            EXPECT_EQ(r.exitCode, 0) << r.err;
        }
    }
    TV_SKIP_WITHOUT_REFERENCE();
}

TEST_F(YearDates, TheCsoReturnIsDeclaredOnTheClocksDate) {
    for (const Date today : {D(2025, 10, 2), D(2026, 1, 20), D(2026, 12, 14)}) {
        ScopedTodayClock clock(today);
        EhecsController c(
            demo.db(), prompts, tvtest::Session().DataPath(), [] { return ClockNow(); },
            "Tallyvane Payroll 2025");
        EXPECT_EQ(c.survey().date, today);
        c.survey().date = D(2025, 3, 1);
        c.reset();
        EXPECT_EQ(c.survey().date, today);
    }
}

// Each default output folder, pinned: the year folder's "Output" and "CSO",
// whichever way the company's folder is written.
TEST_F(YearDates, DefaultOutputFoldersLieUnderTheYearFolder) {
    const fs::path year = YearFolder();
    for (const fs::path& company :
         {tvtest::Session().DataPath(), demo.folder(), fs::path(demo.folder().string() + "//")}) {
        SCOPED_TRACE(company.string());
        EXPECT_EQ(YearFolderOf(company), year);
        EXPECT_EQ(PayslipOutputFolder(company), year / "Output");
        BankPaymentController bank(demo.db(), prompts, company, BankFileFormat::Sepa, {},
                                   [] { return ClockNow(); });
        bank.load();
        EXPECT_EQ(fs::path(bank.details().sepaLocation), year / "Output");
        EXPECT_EQ(fs::path(bank.details().paypathLocation), year / "Output");
        EhecsController cso(
            demo.db(), prompts, company, [] { return ClockNow(); }, "T");
        EXPECT_EQ(cso.defaultFileLocation(), year / "CSO");
    }
    EXPECT_EQ(YearFolderOf("2025/001/"), fs::path("2025"));
    EXPECT_EQ(YearFolderOf("/data/2025/001"), fs::path("/data/2025"));
}

}  // namespace
