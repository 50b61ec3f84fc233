// The data module: shared datasets by alias, the uniqueness checks of the
// employee and PRSA dialogs, the certificate file name and the monthly P30
// rebuild, on a company folder of the test's own.
#include "data/data_module.h"

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>

#include "common/company_fixture.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "rules/program_today.h"

namespace tv {
namespace {

struct Emp {
    int empNo;
    std::string rsino;
    std::string worksNo = "";
    std::string emplId = "";
    bool ceased = false;
    bool contract = false;
    std::string fname = "Aoife";
    std::string lname = "Byrne";
};

void AddEmployees(xbase::Database& db, std::initializer_list<Emp> emps) {
    tvtest::InAction([&] {
        auto c = db.cursor("EMPLOYEE");
        for (const Emp& e : emps) {
            c.append();
            c.setInt("EMPNO", e.empNo);
            c.setString("RSINO", e.rsino);
            c.setString("WORKS_NO", e.worksNo);
            c.setString("EMPL_ID", e.emplId);
            c.setBool("CEASED", e.ceased);
            c.setBool("CONTRACT", e.contract);
            c.setString("FNAME", e.fname);
            c.setString("LNAME", e.lname);
            c.post();
        }
    });
}

TEST(DataModule, SharedDatasetsOpenTheirTablesByAliasOnDemand) {
    tvtest::CompanyFixture company;
    TMainDataModule& dm = tvtest::Session().Data();
    for (TableDataset* ds : dm.Datasets()) {
        if (ds->Name() == "tblUpdate") continue;
        SCOPED_TRACE(ds->Name());
        EXPECT_FALSE(ds->Active());
        EXPECT_EQ(ds->Open().table().name(), tv::UpperAscii(ds->Alias()));
        EXPECT_TRUE(ds->Active());
    }
    EXPECT_EQ(dm.tblP45Hist().table().name(), "OLDEMPP45");
    EXPECT_EQ(dm.tblPRSIHist().table().name(), "CLASSHIST");
    EXPECT_EQ(&dm.Dataset("TBLEMPLOYEE"), &dm.Dataset("tblEmployee"));
    EXPECT_THROW(dm.Dataset("tblNoSuchThing"), std::out_of_range);

    // The run-time alias: refused until set.
    dm.Dataset("tblUpdate").SetAlias("");
    EXPECT_THROW(dm.tblUpdate(), xbase::XbaseError);
    dm.Dataset("tblUpdate").SetAlias("Hols");
    EXPECT_EQ(dm.tblUpdate().table().name(), "HOLS");

    // A dataset keeps its order until closed; closing all forgets it.
    dm.tblEmployee().setTag("Tag7");
    EXPECT_EQ(dm.tblEmployee().tag(), "TAG7");
    dm.CloseDatasets();
    for (TableDataset* ds : dm.Datasets()) EXPECT_FALSE(ds->Active()) << ds->Name();
    EXPECT_EQ(dm.tblEmployee().tag(), "");

    // Closing the company's files closes the datasets too; they reopen.
    dm.tblEmployee().setTag("Tag7");
    dm.CloseFiles();
    EXPECT_FALSE(dm.Dataset("tblEmployee").Active());
    EXPECT_EQ(dm.tblEmployee().tag(), "");
    EXPECT_TRUE(dm.SafetyOn(dm.PayrollData()));
    EXPECT_FALSE(dm.SafetyOn(dm.LastYearsData()));
}

TEST(DataModule, DatasetsFailClearlyWithoutACompany) {
    tvtest::Session().Data().SetDataPath({});
    EXPECT_THROW(tvtest::Session().Data().tblAccount(), xbase::XbaseError);
}

TEST(DataModule, ProviderAndSchemeIdsMustBeFilledAndFree) {
    tvtest::CompanyFixture company;
    tvtest::InAction([&] {
        auto prov = company.db().cursor("PRSAPROV");
        prov.append();
        prov.setString("ID", "ABC");
        prov.setString("PROVNAME", "Irish Pensions Ltd");
        prov.post();
        auto scheme = company.db().cursor("PRSASCHEM");
        scheme.append();
        scheme.setString("PROVID", "ABC");
        scheme.setString("SCHEMEREF", "SR100");
        scheme.post();
    });
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    script.answer(PromptButton::Ok)
        .answer(PromptButton::Ok)
        .answer(PromptButton::Ok)
        .answer(PromptButton::Ok);
    TMainDataModule& dm = tvtest::Session().Data();

    EXPECT_FALSE(dm.IsUniqueProvID("   ", script));
    EXPECT_FALSE(dm.IsUniqueProvID("ABC", script));
    EXPECT_TRUE(dm.IsUniqueProvID("AB", script));  // a leading part of "ABC" is another ID
    EXPECT_TRUE(dm.IsUniqueProvID("XYZ", script));
    EXPECT_FALSE(dm.IsUniqueScheme("", script));
    EXPECT_FALSE(dm.IsUniqueScheme("SR100", script));
    EXPECT_TRUE(dm.IsUniqueScheme("SR10", script));

    ASSERT_EQ(script.shown().size(), 4u);
    EXPECT_EQ(script.shown()[0].text, "PRSA Provider ID cannot be left blank !");
    EXPECT_EQ(script.shown()[0].icon, PromptIcon::Error);
    EXPECT_EQ(script.shown()[1].text,
              "This ID is already in use ...\r\n\r\n*ABC\r\n*Irish Pensions Ltd\r\n\r\nPlease try "
              "another !");
    EXPECT_EQ(script.shown()[1].icon, PromptIcon::Information);
    EXPECT_EQ(script.shown()[2].text, "PRSA Scheme ID cannot be left blank !");
    EXPECT_EQ(script.shown()[3].text.rfind(
                  "This Scheme Reference is already in use ...\r\n\r\n*SR100", 0),
              0u);
    EXPECT_TRUE(script.shown()[3].text.ends_with("\r\n\r\nPlease try another !"));
    // The checks close the datasets they used.
    EXPECT_FALSE(dm.Dataset("tblPrsaProvs").Active());
    EXPECT_FALSE(dm.Dataset("tblPrsaSchemes").Active());
}

TEST(DataModule, WorksNumberMayBeSharedOnlyByEmploymentsOfOnePPSN) {
    tvtest::CompanyFixture company;
    AddEmployees(company.db(), {{1, "1234567TA", "W100"},
                                {2, "1234567TA", "W200"},
                                {3, "7654321KA", "W300", "", false, false, "Seán", "Ó Briain"}});
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    script.answer(PromptButton::Ok);
    TMainDataModule& dm = tvtest::Session().Data();

    EXPECT_TRUE(IsUniqueWorksNum(dm.PayrollData(), "1234567TA", "W100", 2,
                                 script));  // another employment of the same PPSN
    EXPECT_TRUE(IsUniqueWorksNum(dm.PayrollData(), "1234567TA", "W100", 1,
                                 script));  // the employee's own number
    EXPECT_TRUE(IsUniqueWorksNum(dm.PayrollData(), "9999999WA", "W10", 0,
                                 script));  // not a leading-part match
    EXPECT_TRUE(script.shown().empty());
    EXPECT_FALSE(IsUniqueWorksNum(dm.PayrollData(), "1234567TA", "W300", 1, script));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text,
              "This Works Number is already in use for \r\n\r\n*Seán Ó Briain");
    EXPECT_EQ(script.shown()[0].icon, PromptIcon::Warning);
}

TEST(DataModule, DuplicatePPSNIgnoresCeasedAndOwnEmployments) {
    tvtest::CompanyFixture company;
    AddEmployees(company.db(), {{1, "1234567TA"},
                                {2, "1234567TA", "", "", /*ceased=*/true},
                                {3, "7654321KA"},
                                {4, "7654321KA"},
                                {5, ""},
                                {6, ""}});
    TMainDataModule& dm = tvtest::Session().Data();
    EXPECT_FALSE(IsDupPPS(dm.PayrollData(), "1234567TA", 1));  // the other one is ceased
    EXPECT_TRUE(IsDupPPS(dm.PayrollData(), "1234567TA", 2));   // employee 1 is current
    EXPECT_TRUE(IsDupPPS(dm.PayrollData(), "7654321KA", 3));
    EXPECT_FALSE(IsDupPPS(dm.PayrollData(), "1234567T", 9));  // no leading-part match
    EXPECT_FALSE(IsDupPPS(dm.PayrollData(), "", 5));          // missing PPSNs are not one person
}

TEST(DataModule, EmploymentIdUniquePerPPSN) {
    tvtest::CompanyFixture company;
    AddEmployees(company.db(), {{1, "1234567TA", "", "1"},
                                {2, "1234567TW", "", "2"},
                                {3, "7654321KA", "", "5"},
                                {4, "", "", "7"}});
    TMainDataModule& dm = tvtest::Session().Data();
    struct Case {
        const char* ppsn;
        const char* id;
        int empNo;
        bool unique;
    } cases[] = {
        {"1234567TX", "1", 9, false},  // X suffix ignored: 1234567TA uses ID 1
        {"1234567TA", "1", 1, true},   // the employee's own row
        {"1234567TA", "3", 9, true},  {"1234567TX", "2", 9, true},  // 1234567TW is kept apart
        {"1234567TW", "2", 9, false},                               // ... but counts for a W PPSN
        {"1234567TW", "1", 9, true},                       // a W PPSN ignores rows without W
        {"1234567T", "1", 9, false},                       // eight characters: every suffix
        {"7654321KA", "1", 9, true},  {"", "5", 9, true},  // a blank PPSN is not 7654321KA's
        {"", "7", 9, false},                               // ... but is another blank PPSN's
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUniquePPSNEmpID(dm.PayrollData(), c.ppsn, c.id, c.empNo), c.unique)
            << c.ppsn << " / " << c.id;
}

TEST(DataModule, CertificateFileNameComesFromTheAccountRow) {
    tvtest::CompanyFixture company;
    EXPECT_EQ(tvtest::Session().Data().GetCertFileName(), "");
    tvtest::InAction([&] {
        auto account = company.db().cursor("ACCOUNT");
        account.append();
        account.setString("PFX_File", "/home/clerk/certs/employer.p12");
        account.post();
    });
    EXPECT_EQ(tvtest::Session().Data().GetCertFileName(), "/home/clerk/certs/employer.p12");
    EXPECT_FALSE(tvtest::Session().Data().Dataset("tblAccount").Active());
}

struct Pay {
    int empNo;
    Date payDate;
    const char* gross;
    const char* nonTaxPay;
    const char* tax;
    const char* usc;
    const char* eeRsi;
    const char* erRsi;
    const char* lpt;
    const char* nonTaxDeds;
};

void AddPayments(xbase::Database& db, std::initializer_list<Pay> pays) {
    tvtest::InAction([&] {
        auto c = db.cursor("PAYMENT");
        for (const Pay& p : pays) {
            c.append();
            c.setInt("EMPNO", p.empNo);
            c.setDate("PAYDATE", p.payDate);
            c.setDecimal("GROSS_PAY", p.gross);
            c.setDecimal("NONTXPYPER", p.nonTaxPay);
            c.setMoney("TXLPAYPER",
                       Money::parseOrThrow(p.gross) - Money::parseOrThrow(p.nonTaxPay));
            c.setDecimal("TAXPDPER", p.tax);
            c.setDecimal("USCPAID", p.usc);
            c.setDecimal("EE_RSI", p.eeRsi);
            c.setDecimal("ER_RSI", p.erRsi);
            c.setMoney("TOT_RSI", Money::parseOrThrow(p.eeRsi) + Money::parseOrThrow(p.erRsi));
            c.setDecimal("LPT_PAID", p.lpt);
            c.setDecimal("NonTaxDeds", p.nonTaxDeds);
            c.post();
        }
    });
}

TEST(DataModule, RebuildP30MonthTotalsTheCalendarMonthWithoutContractEmployees) {
    // The date of the calculation is the clock's, after the tax year too.
    tv::ScopedTodayClock clock(Date::fromYmd(2026, 2, 10));
    tvtest::CompanyFixture company;
    AddEmployees(
        company.db(),
        {{1, "1234567TA"}, {2, "7654321KA"}, {3, "1111111AA", "", "", false, /*contract=*/true}});
    AddPayments(company.db(), {
                                  {1, Date::fromYmd(2025, 12, 1), "1000.00", "50.00", "120.10",
                                   "30.05", "41.00", "112.25", "10.00", "5.00"},
                                  {2, Date::fromYmd(2025, 12, 31), "2000.55", "0.00", "300.33",
                                   "60.01", "80.02", "221.12", "0.00", "0.45"},
                                  {3, Date::fromYmd(2025, 12, 15), "9000.00", "0.00", "999.00",
                                   "99.00", "99.00", "99.00", "9.00", "9.00"},
                                  {1, Date::fromYmd(2025, 11, 30), "7777.00", "0.00", "777.00",
                                   "77.00", "77.00", "77.00", "7.00", "7.00"},
                              });
    tvtest::InAction([&] {
        // December's row exists with a payment already recorded.
        auto p30 = company.db().cursor("P30DATA");
        p30.append();
        p30.setInt("MONTHNO", 12);
        p30.setDecimal("RSI_PAID", "100.00");
        p30.setDecimal("TAX_PAID", "400.00");
        p30.setString("RECEIPTNO", "R-2025-12");
        p30.setDate("DATEPAID", Date::fromYmd(2026, 1, 14));
        p30.setDecimal("PAYE", "1.00");
        p30.post();
    });

    RebuildP30Month(tvtest::Session().Data(), 12);
    RebuildP30Month(tvtest::Session().Data(), 2);  // no payments at all

    EXPECT_FALSE(tvtest::Session().Data().Dataset("tblP30").Active());
    EXPECT_FALSE(tvtest::Session().Data().Dataset("tblPaymentFile").Active());
    auto p30 = company.db().cursor("P30DATA");
    p30.setTag("Tag1");
    ASSERT_EQ(p30.count(), 2u);
    ASSERT_TRUE(p30.seek(12.0));
    EXPECT_EQ(p30.getMoney("PAYE").toString(), "420.43");
    EXPECT_EQ(p30.getMoney("INCLEVY").toString(), "90.06");
    EXPECT_EQ(p30.getMoney("TOTALTAX").toString(), "510.49");
    EXPECT_EQ(p30.getMoney("EE_RSI").toString(), "121.02");
    EXPECT_EQ(p30.getMoney("ER_RSI").toString(), "333.37");
    EXPECT_EQ(p30.getMoney("TOT_RSI").toString(), "454.39");
    EXPECT_EQ(p30.getMoney("TOT_GROSS").toString(), "2950.55");
    EXPECT_EQ(p30.getMoney("TOT_NT_GP").toString(), "5.45");
    EXPECT_EQ(p30.getMoney("LPT").toString(), "10.00");
    EXPECT_EQ(p30.getMoney("NetTxlPay").toString(), "2950.55");
    EXPECT_EQ(p30.getMoney("PRSIBAL").toString(), "354.39");
    EXPECT_EQ(p30.getMoney("TAXBAL").toString(), "110.49");
    EXPECT_EQ(p30.getMoney("RSI_PAID").toString(), "100.00");
    EXPECT_EQ(p30.getString("RECEIPTNO"), "R-2025-12");
    EXPECT_EQ(p30.getDate("DATEPAID"), Date::fromYmd(2026, 1, 14));
    EXPECT_EQ(p30.getDate("DATECALC"), Date::fromYmd(2026, 2, 10));

    ASSERT_TRUE(p30.seek(2.0));
    for (const char* f :
         {"PAYE", "INCLEVY", "TOTALTAX", "TOT_RSI", "TOT_GROSS", "LPT", "PRSIBAL", "TAXBAL"})
        EXPECT_TRUE(p30.getMoney(f).isZero()) << f;
    EXPECT_EQ(p30.getDate("DATECALC"), Date::fromYmd(2026, 2, 10));

    EXPECT_THROW(RebuildP30Month(tvtest::Session().Data(), 0), std::invalid_argument);
    EXPECT_THROW(RebuildP30Month(tvtest::Session().Data(), 13), std::invalid_argument);
}

}  // namespace
}  // namespace tv
