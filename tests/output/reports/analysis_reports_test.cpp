// The deductions analysis and the pay type analysis over a company
// processed by the processing itself: which lines each choice takes
// (type, description with an apostrophe, weeks, employees), their totals
// against the stored lines, and their display lists and PNGs.

#include <gtest/gtest.h>

#include "output/reports/deduction_analysis.h"
#include "output/reports/pay_type_analysis.h"
#include "output/reports/report_outputs.h"
#include "output/reports/year_end_fixture.h"

namespace {

using namespace tv;
using tvtest::Euro;

// The fixture is a company processed up to week 4 by the real processing. Six PAYDED lines are
// added on top of it so that the expected totals can be worked out by hand.
class AnalysisReports : public ::testing::Test {
protected:
    // The lines mix types 1, 2, H and D over weeks 2 and 3 and employees 1, 4 and 6. Two share the
    // apostrophe description, and one differs from it only by the missing "'s Fund".
    AnalysisReports() {
        AddLine(1, 2, "1", "Employee's Fund", "5.00");
        AddLine(4, 2, "1", "Employee's Fund", "3.00");
        AddLine(4, 2, "2", "Employee", "7.00");
        AddLine(1, 3, "H", "VHI", "10.00");
        AddLine(4, 3, "D", "ASC", "4.00");
        AddLine(6, 3, "1", "Employee's Fund", "9.00");
    }
    // Each line is posted inside InAction with the same pay index "01" and NOTAX set, so the lines
    // differ only in employee, week, type, description and amount.
    void AddLine(int empNo, int week, const char* type, const char* desc, const char* amt) {
        tvtest::InAction([&] {
            auto d = company.demo.db().cursor("PAYDED");
            d.append();
            d.setInt("EMPNO", empNo);
            d.setInt("WEEKNO", week);
            d.setString("PayNdx", "01");
            d.setString("TYPE", type);
            d.setString("DESC", desc);
            d.setMoney("AMT", Euro(amt));
            d.setBool("NOTAX", true);
            d.post();
        });
    }
    // Money starts at zero, so an empty list totals 0.00.
    static Money Total(const std::vector<DeductionAnalysisLine>& lines) {
        Money m;
        for (const auto& l : lines) m += l.amount;
        return m;
    }

    tvtest::YearCompany company{4};
    tvtest::TempDir out;
    const Date printed = Date::fromYmd(2025, 2, 14);
};

TEST_F(AnalysisReports, DeductionLinesAreChosenInCodeWhateverTheDescriptionHolds) {
    xbase::Database& db = company.demo.db();
    // Employees 1 and 4, type index 7, the fund, weeks 1 to 53: 5.00 + 3.00 = 8.00. Employee 4's
    // "Employee" line and employee 6's fund line are both left out.
    DeductionAnalysisChoice fund{{1, 4}, 7, QStringLiteral("Employee's Fund"), 1, 53};
    const auto lines = LoadDeductionAnalysis(db, fund);
    ASSERT_EQ(lines.size(), 2u);  // not "Employee", not employee 6
    EXPECT_EQ(Total(lines), Euro("8.00"));
    EXPECT_EQ(DeductionTypeLabel(fund), "Other; Employee's Fund");

    struct Case {
        DeductionAnalysisChoice choice;
        const char* total;
    };
    // Index 0 ignores the description and takes every added line: 5+3+7+10+4+9 = 38. Index 7 with
    // "All" takes types 1 and 2: 5+3+7+9 = 24. Weeks 3 to 3 leave only employee 6's 9. Index 6
    // picks the ASC line. Week 2 with index 1 finds nothing.
    const Case cases[] = {
        {{{1, 4, 6}, 0, QStringLiteral("VHI"), 1, 53}, "38.00"},  // all types: no description
        {{{1, 4, 6}, 7, QStringLiteral("All"), 1, 53}, "24.00"},
        {{{1, 4, 6}, 7, QStringLiteral("Employee's Fund"), 3, 3}, "9.00"},
        {{{1, 4, 6}, 6, QStringLiteral("ASC"), 1, 53}, "4.00"},
        {{{1, 4, 6}, 1, QStringLiteral("All"), 2, 2}, "0.00"},
    };
    for (const Case& c : cases) {
        Money total;
        for (const auto& l : LoadDeductionAnalysis(db, c.choice))
            if (l.type != QLatin1String("T")) total += l.amount;
        EXPECT_EQ(total, Euro(c.total)) << c.choice.typeIndex << " " << c.total;
    }
    EXPECT_EQ(DeductionDisplayType(QStringLiteral("D")), "Other");
    EXPECT_TRUE(DeductionTypeMatches(7, QStringLiteral("3")));
    EXPECT_FALSE(DeductionTypeMatches(7, QStringLiteral("4")));

    DeductionAnalysisChoice other{{1, 4, 6}, 7, QStringLiteral("All"), 1, 53};
    const std::vector<Row> rows = BuildDeductionAnalysisRows(LoadDeductionAnalysis(db, other));
    BandedReport report(DeductionAnalysisReportDef("TV Demo Bakery Ltd", other, printed), rows, {});
    const std::string text =
        tvtest::ReportOutputs(report, "deduction_analysis", "other_types", out.path());
    EXPECT_NE(text.find("Employee's F"), std::string::npos);
    // The fund over all three employees: 5 + 3 + 9 = 17.00.
    EXPECT_NE(text.find("17.00"), std::string::npos);  // the fund's total
}

TEST_F(AnalysisReports, PayTypeLinesAreThoseOfTheChosenPaymentsSheets) {
    xbase::Database& db = company.demo.db();
    // Two employees over weeks 2 and 3 give four lines, and their amounts must equal the processed
    // gross pay of the same payments.
    PayTypeAnalysisChoice basic{{1, 4}, 1, QStringLiteral("Basic Pay"), 2, 3};
    const auto lines = LoadPayTypeAnalysis(db, basic);
    ASSERT_EQ(lines.size(), 4u);
    Money amount;
    for (const auto& l : lines) amount += l.amount;
    EXPECT_EQ(amount, company.sum("GROSS_PAY", [](const xbase::Cursor& p) {
        const auto e = p.getInt("EMPNO"), w = p.getInt("WEEKNO");
        return (e == 1 || e == 4) && w >= 2 && w <= 3;
    }));
    // The first line is week 2 of employee 1, which means the list comes ordered by week and then
    // by employee.
    EXPECT_EQ(lines[0].week, 2);
    EXPECT_EQ(lines[0].empNo, 1);
    EXPECT_TRUE(LoadPayTypeAnalysis(db, {{1, 4}, 1, QStringLiteral("Overtime"), 1, 53}).empty());

    // A new rate is added so the test can see where the rate choices place it. The checks below
    // expect "All" first, "Wage Subsidy" last and the new rate just before it.
    tvtest::InAction([&] {
        auto r = db.cursor("RATES1");
        r.append();
        r.setInt("RATEREF", 77);
        r.setString("DESC", "Wage SubsidyC19");
        r.post();
    });
    const QStringList rates = PayRateChoices(db);
    EXPECT_EQ(rates.front(), "All");
    EXPECT_EQ(rates.back(), "Wage Subsidy");
    EXPECT_EQ(rates[rates.size() - 2], "Wage SubsidyC19");

    // All pay types for every employee over the whole year, used for the report output and its
    // grand totals.
    PayTypeAnalysisChoice all{{1, 3, 4, 6}, 0, QStringLiteral("All"), 1, 53};
    const std::vector<Row> rows = BuildPayTypeRows(LoadPayTypeAnalysis(db, all));
    BandedReport report(PayTypeReportDef("TV Demo Bakery Ltd", all, printed), rows, {});
    const std::string text =
        tvtest::ReportOutputs(report, "pay_type_analysis", "all_weeks", out.path());
    EXPECT_NE(text.find("Grand Totals"), std::string::npos);
}

}  // namespace
