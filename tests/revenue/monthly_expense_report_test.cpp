// The monthly expense and benefit report: its reader field by field (our
// own report and the contract's published examples), the saved-file
// reader, the month and years offered, and the request through the
// revenue stand-in with its saved copy.
#include "revenue/expenses/monthly_expense_report.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/company_fixture.h"
#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "platform/prompts.h"
#include "revenue/standin_exchange.h"

namespace {

using namespace tv;
using namespace tv::expenses;

std::string MarchReport() {
    return tvtest::ReadBytes(tvtest::fixturesDir() / "revenue" /
                             "expense_monthly_report_march.json");
}

std::vector<std::string> Names(const std::vector<MonthlyTotalRow>& rows) {
    std::vector<std::string> out;
    for (const MonthlyTotalRow& r : rows)
        out.push_back(r.name + " " + r.code + " " + r.total.toString());
    return out;
}

// Each expectation here is pinned to the March fixture, so changing that file changes these
// values.
TEST(MonthlyExpenseReportTest, EveryFieldOfAReportIsRead) {
    const std::string text = MarchReport();
    ASSERT_FALSE(text.empty());
    const std::optional<MonthlyExpenseReport> r = ReadMonthlyExpReport(text);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->effective, "02/04/2025 09:15:30");
    EXPECT_EQ(r->taxYear, "2025");
    EXPECT_EQ(r->month, "MARCH");
    EXPECT_EQ(r->itemCount, 7);
    // 123450 cents is 1,234.50, which matches the two category totals below added together (734.50
    // + 500.00).
    EXPECT_EQ(r->totalAmount, Money::fromCents(123450));
    // Known categories in their usual order; no remote working listed.
    EXPECT_EQ(Names(r->categories),
              (std::vector<std::string>{"TRAVEL_AND_SUBSISTENCE 0100 734.50",
                                        "SMALL_BENEFITS_EXEMPTION 0300 500.00"}));
    // Every sub-category, the advance payments too.
    EXPECT_EQ(
        Names(SubCategoriesOf(*r, "0100")),
        (std::vector<std::string>{"TRAVEL_VOUCHED 0100 600.00", "SUBSISTENCE_VOUCHED 0100 34.50",
                                  "ADVANCE_PAYMENT 0100 100.00"}));
    // SubCategoriesOf picks rows by category code, so a category with no sub-rows in the report
    // gives an empty list rather than a failure.
    EXPECT_TRUE(SubCategoriesOf(*r, "0300").empty());
    // There are three run references but only two run details: "NoDetails" has no breakdown, so
    // index 1 of runDetails is the second breakdown ("Mar 2025 extra"), not the second reference.
    EXPECT_EQ(r->runRefs, (std::vector<std::string>{"Mar2025", "Mar 2025 extra", "NoDetails"}));
    ASSERT_EQ(r->runDetails.size(), 2u);
    EXPECT_EQ(r->runDetails[1].runRef, "Mar 2025 extra");
    EXPECT_EQ(r->runDetails[1].submitted, Date::fromYmd(2025, 3, 28));
    EXPECT_EQ(r->runDetails[1].total, Money::fromCents(23450));
    ASSERT_EQ(r->errors.size(), 1u);
    EXPECT_EQ(r->errors[0].code, "4001");
    EXPECT_EQ(r->errors[0].path, "month");
    EXPECT_EQ(r->errors[0].description, "Report may be incomplete for this month");

    // Text that is not JSON gives no report at all, while JSON with no usable fields still gives a
    // report whose lists are empty.
    EXPECT_FALSE(ReadMonthlyExpReport("<html>Service unavailable</html>"));
    EXPECT_TRUE(ReadMonthlyExpReport("[]")->categories.empty());
}

// The contract's published examples of the report's breakdowns, read from
// the contract itself.
TEST(MonthlyExpenseReportTest, ThePublishedExamplesAreReadFieldByField) {
    TV_SKIP_WITHOUT_REFERENCE();
    const auto contract = nlohmann::json::parse(tvtest::ReadBytes(
        tvtest::referenceDir() / "revenue" / "paye-employers-rest-api-pit4.json"));
    // Only the two breakdown examples are copied into an otherwise empty object, so every other
    // report field is left to the reader's defaults.
    const auto& props = contract["definitions"]["MonthlyErrReportResponse"]["properties"];
    nlohmann::json report;
    report["categoryBreakdowns"] = props["categoryBreakdowns"]["example"];
    report["runReferenceBreakdowns"] = props["runReferenceBreakdowns"]["example"];
    const std::optional<MonthlyExpenseReport> r = ReadMonthlyExpReport(report.dump());
    ASSERT_TRUE(r);
    EXPECT_EQ(Names(r->categories), (std::vector<std::string>{"TRAVEL_AND_SUBSISTENCE 0100 0.00"}));
    EXPECT_EQ(Names(r->subCategories), (std::vector<std::string>{"TRAVEL_VOUCHED 0100 0.00"}));
    ASSERT_EQ(r->runDetails.size(), 1u);
    EXPECT_EQ(r->runDetails[0].runRef, "run1");
    EXPECT_EQ(r->runDetails[0].submitted, Date::fromYmd(2023, 1, 1));
    // The example's run total reads as a default Money, the zero amount the other rows print as
    // 0.00.
    EXPECT_EQ(r->runDetails[0].total, Money());
}

TEST(MonthlyExpenseReportTest, ASavedFileIsReadAsItStands) {
    // Blanks inside texts stay; any key may come first; lines may break.
    const std::optional<std::string> text = MonthlyReportFileText("\xEF\xBB\xBF" + MarchReport());
    ASSERT_TRUE(text);
    const std::optional<MonthlyExpenseReport> r = ReadMonthlyExpReport(*text);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->runRefs[1], "Mar 2025 extra");
    EXPECT_EQ(r->errors[0].description, "Report may be incomplete for this month");
    // Each rejected text has no report shape: empty, not JSON, a bare array, an object with only a
    // registration number, and the RPN file layout; streaming other names the failing case.
    for (const char* other :
         {"", "not json", "[1,2]", R"({"employerRegistrationNumber":"9001234H"})",
          R"({"rpns":[],"totalRPNCount":0})"})
        EXPECT_FALSE(MonthlyReportFileText(other)) << other;
}

TEST(MonthlyExpenseReportTest, MonthsAndYearsOffered) {
    const struct {
        Date today;
        int month;
    } cases[] = {{Date::fromYmd(2025, 3, 14), 3},
                 {Date::fromYmd(2026, 2, 1), 12},
                 {Date::fromYmd(2024, 12, 31), 1}};
    // The three dates pin the default month; it is not always the month of today, as 1 February
    // 2026 gives 12 and 31 December 2024 gives 1.
    for (const auto& c : cases) EXPECT_EQ(DefaultReportMonth(c.today), c.month);
    EXPECT_EQ(ReportYears(), (std::vector<std::string>{"2024", "2025"}));
    EXPECT_EQ(ReportMonthPathName(9), "SEPTEMBER");
    // The file name joins the month's path name and the year, so month 3 of 2025 becomes
    // MthExpBeneRpt_MARCH2025.json, the key the request tests look for in saved_.
    EXPECT_EQ(MonthlyReportFileName(3, "2025"), "MthExpBeneRpt_MARCH2025.json");
    // Year-month-day with a T separator is rewritten as day/month/year with the time kept; text
    // that does not parse gives an empty string.
    EXPECT_EQ(RosDateTimeToText("2025-12-01T23:59:01"), "01/12/2025 23:59:01");
    EXPECT_EQ(RosDateTimeToText("yesterday"), "");
}

class MonthlyReportRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = net_.start(dir_.path()); !why.empty()) GTEST_SKIP() << why;
        net_.ex.saveJson = true;
        tvtest::AddRow("ACCOUNT",
                       {{"EMPREGNO", "9001234H"}, {"AGTTAIN", "12345a"}, {"VERSION", "25.0000"}});
    }
    // The writer records each body in saved_ by file name instead of writing to disk, and always
    // reports success.
    MonthlyExpenseReportRequest request() {
        return MonthlyExpenseReportRequest(
            company_.session(), net_.ex,
            [this](const std::filesystem::path& p, std::string_view b, std::string*) {
                saved_[p.filename().string()] = std::string(b);
                return true;
            },
            prompter_);
    }

    tvtest::TempDir dir_;
    tvtest::CompanyFixture company_;
    tvtest::StandinExchange net_;
    std::map<std::string, std::string> saved_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    // scope_ takes prompter_ by reference, so it must stay declared after prompter_ for prompter_
    // to be built first.
    ScopedPrompter scope_{prompter_};
};

TEST_F(MonthlyReportRequestTest, AMonthIsAskedForShownAndSaved) {
    const std::string body = MarchReport();
    net_.standin->script(QJsonArray{
        QJsonObject{{"status", 200}, {"body", QString::fromStdString(body)}},
        QJsonObject{{"status", 400},
                    {"body", R"({"validationErrors":[{"code":"1","description":"Bad month"}]})"}}});
    MonthlyExpenseReportRequest r = request();
    ASSERT_TRUE(r.RequestMonthlyExpReport(3, "2025"));
    const auto sent = net_.standin->received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0]["problems"].toArray().isEmpty());
    // The account's "12345a" goes out upper-cased and version "25.0000" as 25.00.00.
    EXPECT_EQ(sent[0]["target"].toString().toStdString(),
              "/paye-employers/v1/rest/enhanced-reporting/reports/monthly/9001234H/2025/MARCH"
              "?agentTain=12345A&softwareUsed=Tallyvane&softwareVersion=25.00.00");
    EXPECT_EQ(saved_["MthExpBeneRpt_MARCH2025.json"], body);
    EXPECT_EQ(r.report().categories.size(), 2u);
    EXPECT_EQ(prompter_.shownTexts(), (std::vector<std::string>{"Report Request Successful"}));

    // A refusal is told, saved as it came, and leaves the report shown.
    EXPECT_FALSE(r.RequestMonthlyExpReport(4, "2025"));
    EXPECT_EQ(prompter_.shown().back().caption, "Report Request Failed");
    EXPECT_EQ(saved_.count("MthExpBeneRpt_APRIL2025.json"), 1u);
    EXPECT_EQ(r.report().categories.size(), 2u);
}

TEST_F(MonthlyReportRequestTest, ReadFromFileTellsAFileOfAnotherKind) {
    const auto good = dir_.path() / "MthExpBeneRpt_MARCH2025.json";
    const auto other = dir_.path() / "RPNS_01Mar1010.json";
    {
        // Each temporary stream is closed at the end of its statement, so both files are complete
        // before ReadFromFile opens them.
        std::ofstream(good, std::ios::binary) << MarchReport();
        std::ofstream(other, std::ios::binary) << R"({"totalRPNCount":0,"rpns":[]})";
    }
    MonthlyExpenseReportRequest r = request();
    // answerPath sets the path the next file prompt returns, first the RPN file and then the real
    // report.
    prompter_.answerPath(other);
    EXPECT_FALSE(r.ReadFromFile());
    EXPECT_EQ(prompter_.shownTexts().back(),
              "RPNS_01Mar1010.json\r\n\r\nThis file is not a correctly formatted Monthly Report "
              "File.");
    EXPECT_EQ(prompter_.shown().back().caption, "File Format Incorrect");
    prompter_.answerPath(good);
    ASSERT_TRUE(r.ReadFromFile());
    EXPECT_EQ(r.report().runRefs.size(), 3u);
    EXPECT_EQ(prompter_.shownTexts().back(), "Report from File Successful");
    EXPECT_TRUE(net_.standin->received().empty());
}

}  // namespace
