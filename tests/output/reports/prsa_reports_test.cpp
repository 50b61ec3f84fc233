// The PRSA statement, provider statement and summary over a company whose
// employee 1 paid a PRSA to provider P1 and then P2 and stopped it, and
// whose employee 3 has an active PRSA without contributions yet: who gets
// a statement, which provider each contribution is reported under, the
// totals, and the display lists and PNGs.

#include "output/reports/prsa_reports.h"

#include <gtest/gtest.h>

#include "output/reports/report_outputs.h"
#include "output/reports/year_end_fixture.h"

namespace {

using namespace tv;
using tvtest::Euro;

// Runs on the eight-week Plain company, whose PRSA rows give employee 1 provider P1 with SCH-A in
// weeks 1 to 4 and P2 with SCH-B in weeks 5 to 8, each week 39.00 from the employee, 20.00 from
// the employer and 35.00 allowed.
class PrsaReports : public ::testing::Test {
protected:
    PrsaReports() {
        tvtest::InAction([&] {
            auto p = company.demo.db().cursor("PRSAPROV");
            // Three providers are entered so that one of them, P3, has no contributions and must
            // come back unticked.
            for (const char* id : {"P1", "P2", "P3"}) {
                p.append();
                p.setString("ID", id);
                p.setString("PROVNAME", std::string("Provider ") + id);
                p.post();
            }
            // The employee record now names P2, while the first four PRSA rows still name P1, so
            // the provider statement has to go by the rows.
            auto e = company.demo.employee(1);
            e.edit();
            e.setString("PROVID", "P2");
            e.setString("PRSASCHEME", "SCH-B");
            e.post();
            auto d = company.demo.db().cursor("DEDUCTION");
            // Only employees 1 and 3 are touched. Employee 1 is switched off and employee 3 on, so
            // the loader must take in an inactive PRSA because of its contributions and an active
            // one that has none.
            for (bool more = d.first(); more; more = d.next()) {
                const auto empNo = d.getInt("EMPNO");
                if (empNo != 1 && empNo != 3) continue;
                d.edit();
                d.setBool("PRSA_ACTIV", empNo == 3);  // employee 1 stopped in week 8
                d.post();
            }
        });
    }

    // Adds up the Money cells of one column and passes over a cell holding any other alternative,
    // such as a blank. Four rows of 39.00 sum to 156.00.
    static Money Sum(const std::vector<Row>& rows, int column) {
        Money m;
        for (const Row& r : rows)
            if (const auto* v = std::get_if<Money>(&r[static_cast<std::size_t>(column)])) m += *v;
        return m;
    }

    tvtest::YearCompany company{8};
    tvtest::TempDir out;
    const Date printed = Date::fromYmd(2025, 3, 1);
};

TEST_F(PrsaReports, AStoppedPrsaGetsItsStatementAndEachProviderItsOwnContributions) {
    xbase::Database& db = company.demo.db();
    const std::vector<PrsaStatementEmployee> employees = LoadPrsaEmployees(db);
    ASSERT_EQ(employees.size(), 2u);
    EXPECT_EQ(employees[0].empNo, 1);  // inactive, with contributions
    // One contribution for each of the eight weeks, under both providers.
    EXPECT_EQ(employees[0].contributions.size(), 8u);
    // The Plain company sets no certificate type, and a blank type reads as no certificate.
    EXPECT_EQ(employees[0].certificate, "No Certificate");
    EXPECT_EQ(employees[1].empNo, 3);  // active, none yet

    const std::vector<PrsaProvider> providers = LoadPrsaProviders(db);
    ASSERT_EQ(providers.size(), 3u);
    EXPECT_TRUE(providers[0].ticked);  // P1: paid to before the change
    EXPECT_TRUE(providers[1].ticked);
    EXPECT_FALSE(providers[2].ticked);  // P3: nobody

    // With 'D' each of P1's weeks 1 to 4 is its own row: 4 x 39.00 = 156.00 from the employee.
    const auto p1 = BuildProviderStatementRows(employees, providers, {QStringLiteral("P1")}, 'D');
    ASSERT_EQ(p1.size(), 4u);
    EXPECT_EQ(Sum(p1, kPrEe), Euro("156.00"));
    // With 'S' P2's weeks 5 to 8 fold into one row, whose total is 4 x (39.00 + 20.00) = 236.00.
    const auto p2 = BuildProviderStatementRows(employees, providers, {QStringLiteral("P2")}, 'S');
    ASSERT_EQ(p2.size(), 1u);
    EXPECT_EQ(Sum(p2, kPrTotal), Euro("236.00"));
    // SCH-B is carried both by the P2 rows and by the employee record.
    EXPECT_EQ(std::get<QString>(p2[0][kPrScheme]), "SCH-B");
    EXPECT_TRUE(
        BuildProviderStatementRows(employees, providers, {QStringLiteral("P9")}, 'D').empty());

    const PrsaCompany firm = LoadPrsaCompany(db);
    const auto both = BuildProviderStatementRows(employees, providers,
                                                 {QStringLiteral("P1"), QStringLiteral("P2")}, 'D');
    // The report over both providers goes through the shared checks: page fit, golden dump, PNG
    // and PDF.
    BandedReport providerReport(ProviderStatementReportDef(firm, printed, 'D'), both, {});
    tvtest::ReportOutputs(providerReport, "prsa_provider_statement", "two_providers", out.path());

    const std::vector<int> one{1};
    const auto statementRows = BuildPrsaStatementRows(LoadPrsaEmployees(db, &one));
    // The 39.00 and 35.00 are each row's PRSAEE and PRSAALLOW.
    EXPECT_EQ(Sum(statementRows, kPrUnused), Euro("32.00"));  // 8 x (39 - 35)
    BandedReport statement(PrsaStatementReportDef(firm, printed), statementRows, {});
    const std::string text =
        tvtest::ReportOutputs(statement, "prsa_statement", "stopped_prsa", out.path());
    EXPECT_NE(text.find("PRSA Statement 2025"), std::string::npos);

    const auto summaryRows = BuildPrsaSummaryRows(employees);
    // Employee 3 adds nothing. Each of employee 1's weeks counts the 4.00 over the allowance plus
    // the employer's 20.00.
    EXPECT_EQ(Sum(summaryRows, kPrNotExempt), Euro("192.00"));  // 8 x (39 - 35 + 20)
    BandedReport summary(PrsaSummaryReportDef(firm, printed), summaryRows, {});
    const std::string summaryText =
        tvtest::ReportOutputs(summary, "prsa_summary", "stopped_prsa", out.path());
    EXPECT_NE(summaryText.find("192.00"), std::string::npos);
}

TEST(PrsaCertificates, BlankIsNoCertificate) {
    EXPECT_EQ(PrsaCertificateName(QString()), "No Certificate");
    EXPECT_EQ(PrsaCertificateName(QStringLiteral("3")), "PRSA 1 Certificate");
    // A type the function does not name gives empty text, not the blank-type name.
    EXPECT_EQ(PrsaCertificateName(QStringLiteral("7")), "");
}

}  // namespace
