// The service's published check replies read field by field: every value
// of each example against a table of what it says, so a reader that drops
// a key, a decimal or an employee's external ID fails here.
#include "revenue/submission/submission_check_reply.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/test_support.h"
#include "common/test_values.h"
#include "revenue/submission/period_return.h"

namespace {

using namespace tv;

// Reads a fixture from the revenue folder of the fixtures directory as raw bytes. The parsers
// therefore see the stored text exactly, and the last test can compare it byte for byte with the
// published copy.
std::string RevenueFixture(const std::string& name) {
    return tvtest::ReadBytes(tvtest::fixturesDir() / "revenue" / name);
}

using tvtest::M;

// One payslip line that a run reply should give. The four amounts are decimal text that M turns
// into money before comparison. E6-v3 has an empty ppsn and employment but an external ID, "0001",
// so it checks an employee who is known only by the employer's reference.
struct ExpectedSlip {
    const char* id;
    const char* ppsn;
    const char* employment;
    const char* external;
    const char *tax, *prsi, *usc, *lpt;
};

// One submission entry of a run reply. When summary is false, the amounts are not compared and may
// be null pointers, as for submission 02 of the pending example. count and deleted are the reply's
// payslip count and to-delete count.
struct ExpectedSub {
    const char* id;
    const char* status;
    bool summary;
    const char *tax, *prsi, *usc, *lpt;
    int count, deleted;
};

// The whole of one run reply. Submissions and payslips are listed in the order the reply gives
// them, because the loops below compare them index by index.
struct ExpectedRun {
    const char* file;
    const char* status;
    const char* totalTax;  // nullptr: the reply gives no totals
    const char *totalPrsi, *totalUsc, *totalLpt;
    std::vector<ExpectedSub> subs;
    std::vector<ExpectedSlip> slips;
};

// Asserts that all four optional amounts are present before dereferencing them. A failed ASSERT
// returns only from this helper, so the calling test goes on to its next field. where labels each
// failure with "totals", "summary" or the submission or line ID.
void ExpectAmounts(const CheckAmounts& a, const char* tax, const char* prsi, const char* usc,
                   const char* lpt, const std::string& where) {
    ASSERT_TRUE(a.tax && a.prsi && a.usc && a.lpt) << where;
    EXPECT_EQ(*a.tax, M(tax)) << where;
    EXPECT_EQ(*a.prsi, M(prsi)) << where;
    EXPECT_EQ(*a.usc, M(usc)) << where;
    EXPECT_EQ(*a.lpt, M(lpt)) << where;
}

TEST(RunCheckReplyTest, PublishedExamplesReadFieldByField) {
    // The expected values keep the text exactly as sent: employment "01" stays distinct from "1",
    // and "E5-V1" keeps its case. For 6.3, the run totals are the sums of its two submissions:
    // 400+300=700, 300+200=500, 150+100=250 and 48+48=96. For 5.8, the totals equal its one
    // submission's amounts.
    const std::vector<ExpectedRun> cases = {
        {"5.8_CheckPayrollRunResponse.json",
         "PROCESSED",
         "1334.48",
         "1535.55",
         "333.94",
         "48.75",
         {{"05", "COMPLETED", true, "1334.48", "1535.55", "333.94", "48.75", 6, 0}},
         {{"E1-v1", "1175228T", "1", "", "226.17", "381.04", "70.04", "0"},
          {"E2-v1", "1175228T", "2", "", "417.84", "177", "60", "0"},
          {"E3-v2", "2548936K", "1", "", "0", "19.89", "0.93", "0"},
          {"E4-v3", "7425001H", "1", "", "117.11", "381.04", "37.29", "0"},
          {"E5-v1", "0852473A", "1", "", "476.42", "605.98", "146.29", "48.75"},
          {"E6-v3", "", "", "0001", "96.94", "60.60", "19.39", "0"}}},
        {"6.2_CheckPayrollRunResponse_2.json",
         "PENDING",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         {{"01", "COMPLETED", true, "400", "300", "150", "48", 3, 0},
          {"02", "PENDING", false, nullptr, nullptr, nullptr, nullptr, 0, 0}},
         {{"001", "0852473A", "4", "", "200", "100", "50", "48"},
          {"002", "7425001H", "2", "", "100", "100", "50", "0"},
          {"003", "2548936K", "1", "", "100", "100", "50", "0"}}},
        {"6.3_CheckPayrollRunResponse_3.json",
         "PROCESSED",
         "700",
         "500",
         "250",
         "96",
         {{"01", "COMPLETED", true, "400", "300", "150", "48", 3, 0},
          {"02", "COMPLETED", true, "300", "200", "100", "48", 2, 0}},
         {{"001", "0852473A", "4", "", "200", "100", "50", "48"},
          {"002", "7425001H", "2", "", "100", "100", "50", "0"},
          {"003", "2548936K", "1", "", "100", "100", "50", "0"},
          {"004", "1175228T", "1", "", "150", "100", "50", "48"},
          {"005", "00000008P", "1", "", "150", "100", "50", "0"}}},
        {"7.3_CheckPayrollRunResponse.json",
         "PROCESSED",
         "1400",
         "1600",
         "400",
         "80",
         {{"03", "COMPLETED", true, "900", "1000", "300", "80", 3, 0},
          {"04", "COMPLETED", true, "500", "600", "100", "0", 2, 0}},
         {{"E5-V1", "1112215f", "01", "", "300", "333.33", "100", "80"},
          {"E9-v3", "1175228T", "3", "", "300", "333.33", "100", "0"},
          {"E21-v2", "2548936K", "2", "", "300", "333.33", "100", "0"},
          {"E12-V1", "7425001H", "1", "", "250", "300", "50", "0"},
          {"E22-V1", "0852473A", "3", "", "250", "300", "50", "0"}}},
    };
    for (const ExpectedRun& c : cases) {
        // Names the fixture in every failure raised during this iteration.
        SCOPED_TRACE(c.file);
        const std::optional<RunCheckReply> r = ParseRunCheckReply(RevenueFixture(c.file));
        // Without a parsed reply, nothing below can be checked, so the test stops at the first
        // unreadable fixture.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        // A null expected tax total means the reply gives no totals. None of the four may then be
        // set, so a reader that fills missing totals with zero fails here.
        if (c.totalTax)
            ExpectAmounts(r->totals, c.totalTax, c.totalPrsi, c.totalUsc, c.totalLpt, "totals");
        else
            EXPECT_FALSE(r->totals.tax || r->totals.prsi || r->totals.usc || r->totals.lpt);
        // The sizes are asserted before the index loops, so those loops cannot read past the
        // parsed vectors.
        ASSERT_EQ(r->submissions.size(), c.subs.size());
        for (std::size_t i = 0; i < c.subs.size(); ++i) {
            const ExpectedSub& e = c.subs[i];
            const RunCheckSubmission& s = r->submissions[i];
            EXPECT_EQ(s.submissionId, e.id);
            EXPECT_EQ(s.status, e.status);
            EXPECT_EQ(s.hasSummary, e.summary);
            // hasSummary is compared for every submission, but amounts only where a summary is
            // expected.
            if (e.summary) ExpectAmounts(s.amounts, e.tax, e.prsi, e.usc, e.lpt, e.id);
            EXPECT_EQ(s.payslipCount, e.count);
            EXPECT_EQ(s.payslipToDeleteCount, e.deleted);
        }
        ASSERT_EQ(r->payslips.size(), c.slips.size());
        for (std::size_t i = 0; i < c.slips.size(); ++i) {
            const ExpectedSlip& e = c.slips[i];
            const RunCheckPayslip& p = r->payslips[i];
            EXPECT_EQ(p.lineItemId, e.id);
            EXPECT_EQ(p.ppsn, e.ppsn);
            EXPECT_EQ(p.employmentId, e.employment);
            EXPECT_EQ(p.employerReference, e.external);
            ExpectAmounts(p.amounts, e.tax, e.prsi, e.usc, e.lpt, e.id);
        }
        // None of the four published run replies carries validation errors.
        EXPECT_TRUE(r->validationErrors.empty());
    }
}

// The reply lists two invalid payslips. The code, path and description checks are spread over both
// entries, so a reader that fills only the first entry fails.
TEST(SubmissionCheckReplyTest, PublishedInvalidPayslipsGiveOneEntryPerError) {
    const std::optional<SubmissionStatusReply> r =
        ParseSubmissionCheckReply(RevenueFixture("7.1_CheckPayrollSubmissionResponse.json"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->submissionId, "03");
    EXPECT_EQ(r->status, "COMPLETED");
    ASSERT_TRUE(r->hasSummary);
    EXPECT_EQ(r->tax, M("900"));
    EXPECT_EQ(r->prsi, M("1000"));
    EXPECT_EQ(r->usc, M("300"));
    EXPECT_EQ(r->lpt, M("80"));
    EXPECT_EQ(r->payslipCount, 3);
    EXPECT_EQ(r->payslipToDeleteCount, 0);
    ASSERT_EQ(r->invalidPayslips.size(), 2u);
    EXPECT_EQ(r->invalidPayslips[0].lineItemId, "E12-V1");
    EXPECT_EQ(r->invalidPayslips[1].lineItemId, "E22-V1");
    EXPECT_EQ(r->invalidPayslips[0].code, "Technical_error_code");
    EXPECT_EQ(r->invalidPayslips[1].path, "Path to error in schema if available.");
    EXPECT_EQ(r->invalidPayslips[0].description, "Technical description of the error.");
    EXPECT_TRUE(r->warnings.empty());
}

TEST(SubmissionCheckReplyTest, TextThatIsNoJsonObjectGivesNothingToStore) {
    // These are empty text, a JSON array, HTML, a truncated object and JSON null. "[]" and "null"
    // are valid JSON but not objects. Each of the three parsers must return an empty optional
    // rather than an empty reply.
    for (const char* text : {"", "[]", "<html>busy</html>", "{\"status\": ", "null"}) {
        EXPECT_FALSE(ParseRunCheckReply(text)) << text;
        EXPECT_FALSE(ParseSubmissionCheckReply(text)) << text;
        EXPECT_FALSE(ParsePeriodReturnReply(text)) << text;
    }
}

TEST(PeriodReturnReplyTest, RepairedPublishedExampleReadFieldByField) {
    const std::optional<PeriodReturnReply> r = ParsePeriodReturnReply(
        RevenueFixture("10.2_Lookup_Payroll_Details_By_Return_Period_Response.json"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->employerReg, "1234567T");
    EXPECT_EQ(r->agentTain, "12345A");
    EXPECT_EQ(r->periodStart, Date::fromYmd(2019, 1, 1));
    EXPECT_EQ(r->periodEnd, Date::fromYmd(2019, 1, 31));
    // dateLastUpdated is kept as the text sent, with its time and zone, and is not turned into a
    // Date.
    EXPECT_EQ(r->dateLastUpdated, "2019-02-06T12:38:28.726Z");
    EXPECT_EQ(r->version, "12456R");
    ASSERT_TRUE(r->hasSummary);
    ExpectAmounts(r->summary, "3000", "6000", "4500", "1200", "summary");
    // All three runs carry the same amounts, and three times 1000, 2000, 1500 and 400 gives the
    // summary's 3000, 6000, 4500 and 1200.
    struct Run {
        const char* ref;
        Date date;
        bool multi;
    };
    const Run runs[] = {{"2019_Jan_Week1", Date::fromYmd(2019, 1, 12), false},
                        {"2019_Jan_Week2", Date::fromYmd(2019, 1, 20), true},
                        {"2019_Jan_Week3", Date::fromYmd(2019, 1, 28), true}};
    ASSERT_EQ(r->runs.size(), std::size(runs));
    for (std::size_t i = 0; i < std::size(runs); ++i) {
        EXPECT_EQ(r->runs[i].runReference, runs[i].ref);
        // The service sends a date-time where its contract says date.
        EXPECT_EQ(r->runs[i].runDate, runs[i].date) << runs[i].ref;
        EXPECT_EQ(r->runs[i].multiPeriod, runs[i].multi) << runs[i].ref;
        ExpectAmounts(r->runs[i].amounts, "1000", "2000", "1500", "400", runs[i].ref);
    }
    EXPECT_TRUE(r->validationErrors.empty());
}

TEST(PeriodReturnReplyTest, ValidationErrorsAndDatesOfEitherShape) {
    // This is an inline reply with no summary and no run amounts. Its two runs give their dates in
    // different forms, and it has one validation error.
    const std::optional<PeriodReturnReply> r = ParsePeriodReturnReply(
        R"({"payrollRunDetails":[{"payrollRunReference":"A","runDate":"2025-03-07"},
                                  {"payrollRunReference":"B","runDate":"07/03/2025"}],
            "validationErrors":[{"code":"4001","path":"periodStartDate","description":"Bad"}]})");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->hasSummary);
    ASSERT_EQ(r->runs.size(), 2u);
    EXPECT_EQ(r->runs[0].runDate, Date::fromYmd(2025, 3, 7));
    // A day/month/year date leaves the run date blank, and the rest of the reply is still read.
    EXPECT_TRUE(r->runs[1].runDate.isBlank());
    // A run without amounts leaves its tax unset rather than zero.
    EXPECT_FALSE(r->runs[0].amounts.tax);
    ASSERT_EQ(r->validationErrors.size(), 1u);
    EXPECT_EQ(r->validationErrors[0].code, "4001");
    EXPECT_EQ(r->validationErrors[0].path, "periodStartDate");
    EXPECT_EQ(r->validationErrors[0].description, "Bad");
}

TEST(PeriodReturnReplyTest, MonthsOfferedByTheYearOfToday) {
    struct Case {
        Date today;
        int months;
    };
    // The cases pin the ends. A date before 2025 still gives one month, January and July 2025 give
    // their own month numbers, and a date in 2026 gives all twelve.
    for (const Case& c : {Case{Date::fromYmd(2024, 12, 31), 1}, Case{Date::fromYmd(2025, 1, 9), 1},
                          Case{Date::fromYmd(2025, 7, 31), 7}, Case{Date::fromYmd(2026, 2, 1), 12}})
        EXPECT_EQ(PeriodMonthsOffered(c.today), c.months) << c.today.toIso();
}

// The project's copies are the published examples, the one published with
// missing commas repaired and nothing else changed.
TEST(CheckReplyFixturesTest, CopiesAgreeWithThePublishedExamples) {
    // The comparison needs the published examples under the reference directory read below.
    TV_SKIP_WITHOUT_REFERENCE();
    const std::filesystem::path examples = tvtest::referenceDir() / "revenue" / "examples";
    // Pairs of a published example folder and file name. Each fixture must equal its published
    // file byte for byte.
    const std::pair<const char*, const char*> copies[] = {
        {"Example_5_Employer_With_Multiple_Employees", "5.8_CheckPayrollRunResponse.json"},
        {"Example_6_Check_Payroll_Run_Response", "6.2_CheckPayrollRunResponse_2.json"},
        {"Example_6_Check_Payroll_Run_Response", "6.3_CheckPayrollRunResponse_3.json"},
        {"Example_7_Payroll_Submission_with_Invalid_Payslips", "7.3_CheckPayrollRunResponse.json"},
        {"Example_7_Payroll_Submission_with_Invalid_Payslips",
         "7.1_CheckPayrollSubmissionResponse.json"}};
    for (const auto& [folder, file] : copies)
        EXPECT_EQ(RevenueFixture(file), tvtest::ReadBytes(examples / folder / file)) << file;
    const std::string published =
        tvtest::ReadBytes(examples / "Example_10_Lookup_Payroll_Return_By_Period" /
                          "10.2_Lookup_Payroll_Details_By_Return_Period_Response.json");
    // An empty published file would also fail to parse, so this guard keeps the next check from
    // passing on nothing.
    ASSERT_FALSE(published.empty());
    // Parsing with exceptions turned off gives a discarded value for invalid text. The published
    // example must not parse, and this is why the fixture is a repaired copy.
    EXPECT_TRUE(nlohmann::json::parse(published, nullptr, false).is_discarded());
    std::string repaired;
    // Same bytes apart from white space and the commas added.
    for (char ch : RevenueFixture("10.2_Lookup_Payroll_Details_By_Return_Period_Response.json"))
        if (!std::isspace(static_cast<unsigned char>(ch))) repaired += ch;
    std::string original;
    for (char ch : published)
        if (!std::isspace(static_cast<unsigned char>(ch))) original += ch;
    std::string::size_type at = 0;
    while ((at = original.find("}{", at)) != std::string::npos) original.insert(++at, ",");
    // Once the commas are added, the repaired fixture must match the published text exactly.
    EXPECT_EQ(repaired, original);
}

}  // namespace
