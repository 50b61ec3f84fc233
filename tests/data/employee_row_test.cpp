// The EMPLOYEE row mapper: every field written to its column comes back in
// its own member, so a field read from the wrong column (a neighbour, the
// wrong numbered rate) or left out shows as a difference.
#include "data/employee_row.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"
#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"

namespace tv {
namespace {

// Distinct amounts for every money field, small enough for the narrowest
// column (USCRATEn, two places before the point).
struct Amounts {
    int next = 101;
    Money operator()() { return Money::fromCents(next++); }
};

EmployeeRow SampleRow(int empNo, bool flags) {
    Amounts m;
    EmployeeRow r;
    r.empNo = empNo;
    r.firstName = "Seán";
    r.lastName = "Ó Briain " + std::to_string(empNo);
    r.rsiNo = "1234567T";
    r.emplId = "EMP-7";
    r.worksNo = "W-42";
    r.dept = "Stores";
    r.address = {"1 Quay Street", "Ballina", "Upper Road"};
    r.county = "Mayo";
    r.eirCode = "F26X7Y2";
    r.ctryCode = "IRL";
    r.dob = Date::fromYmd(1980, 2, 29);
    r.startDate = Date::fromYmd(2020, 6, 1);
    r.finishDate = Date::fromYmd(2025, 3, 14);
    r.ceased = flags;
    r.subDets = !flags;
    r.exlOrd = "Y";
    r.payslipPin = "PIN123";
    r.psNote = "Back pay included";
    r.taxBasis = "C";
    r.director = flags;
    r.fasScheme = !flags;
    r.minor = flags;
    r.retired = !flags;
    r.classJ = flags;
    r.contract = !flags;
    r.extPrsi = "Y";
    r.prsiExRs = "FAMILY_MEMBER";
    r.extFmUsc = "N";
    r.uscW53 = "y";
    r.emergWk = 3;
    r.lastPsn = 17;
    r.lastProc = 11;
    r.insWeeks = 9;
    r.medInsBik = m();
    r.aTaxCredit = m();
    r.aCutOff1 = m();
    r.aUscCutOff = {m(), m(), m()};
    r.uscRates = {m(), m(), m(), m()};
    r.lptAmt = m();
    r.rpnNum = "4";
    r.prsaCertType = "B";
    r.annSalary = m();
    r.racOth = m();
    r.provId = "PV1";
    r.prsaScheme = "SCH9";
    r.csoType = "F";
    r.csoCate = "3";
    r.nesCode = "K";
    r.basicPay = m();
    r.hrsFact = m();
    r.autoUpd = !flags;
    r.autoN2G = flags;
    for (std::size_t i = 0; i < r.autoRates.size(); ++i)
        r.autoRates[i] = {"Rate " + std::to_string(i + 1), m(), m()};
    EmployeeCumulatives& c = r.cumulatives;
    for (Money* f : {&c.taxCredit, &c.pay, &c.taxable, &c.netTaxable, &c.nonGrossPay, &c.tax,
                     &c.cutOff, &c.nonTax, &c.prsi, &c.net, &c.actualPay, &c.eePrsi, &c.erPrsi,
                     &c.dbNonTax, &c.uscGross, &c.uscPaid, &c.lptPaid, &c.erPrsa})
        *f = m();
    return r;
}

// Writes the row column by column, as an employee form would post it.
void WriteRow(xbase::Cursor& e, const EmployeeRow& r) {
    e.append();
    e.setInt(fld::EMPNO, r.empNo);
    e.setString(fld::FNAME, r.firstName);
    e.setString(fld::LNAME, r.lastName);
    e.setString(fld::RSINO, r.rsiNo);
    e.setString(fld::EMPL_ID, r.emplId);
    e.setString(fld::WORKS_NO, r.worksNo);
    e.setString(fld::DEPT, r.dept);
    e.setString(fld::ADDR1, r.address[0]);
    e.setString(fld::ADDR2, r.address[1]);
    e.setString(fld::ADDR3, r.address[2]);
    e.setString(fld::COUNTY, r.county);
    e.setString(fld::EIRCode, r.eirCode);
    e.setString(fld::CTRYCode, r.ctryCode);
    e.setDate(fld::DOB, r.dob);
    e.setDate(fld::STARTDATE, r.startDate);
    e.setDate(fld::FINISHDATE, r.finishDate);
    e.setBool(fld::CEASED, r.ceased);
    e.setBool(fld::SubDets, r.subDets);
    e.setString(fld::EXL_ORD, r.exlOrd);
    e.setString(fld::EPIN_PS, r.payslipPin);
    e.setString(fld::PS_Note, r.psNote);
    e.setString(fld::TAXBASIS, r.taxBasis);
    e.setBool(fld::DIRECTOR, r.director);
    e.setBool(fld::FASSCHEM, r.fasScheme);
    e.setBool(fld::MINOR, r.minor);
    e.setBool(fld::RETIRED, r.retired);
    e.setBool(fld::CLASSJ, r.classJ);
    e.setBool(fld::CONTRACT, r.contract);
    e.setString(fld::EXT_PRSI, r.extPrsi);
    e.setString(fld::PRSIEX_RS, r.prsiExRs);
    e.setString(fld::EXTFMUSC, r.extFmUsc);
    e.setString(fld::USC_W53, r.uscW53);
    e.setInt(fld::EMERGWK, r.emergWk);
    e.setInt(fld::LastPSN, r.lastPsn);
    e.setInt(fld::LASTPROC, r.lastProc);
    e.setInt(fld::INSWEEKS, r.insWeeks);
    e.setMoney(fld::MEDINSBIK, r.medInsBik);
    e.setMoney(fld::ATAXCREDIT, r.aTaxCredit);
    e.setMoney(fld::ACUTOFF1, r.aCutOff1);
    e.setMoney(fld::AUCUTOF1, r.aUscCutOff[0]);
    e.setMoney(fld::AUCUTOF2, r.aUscCutOff[1]);
    e.setMoney(fld::AUCUTOF3, r.aUscCutOff[2]);
    e.setMoney(fld::USCRATE1, r.uscRates[0]);
    e.setMoney(fld::USCRATE2, r.uscRates[1]);
    e.setMoney(fld::USCRATE3, r.uscRates[2]);
    e.setMoney(fld::USCRATE4, r.uscRates[3]);
    e.setMoney(fld::LPT_AMT, r.lptAmt);
    e.setString(fld::RPNNum, r.rpnNum);
    e.setString(fld::PRSACERTTP, r.prsaCertType);
    e.setMoney(fld::ANNSALARY, r.annSalary);
    e.setMoney(fld::RAC_OTH, r.racOth);
    e.setString(fld::PROVID, r.provId);
    e.setString(fld::PRSASCHEME, r.prsaScheme);
    e.setString(fld::CSO_TYPE, r.csoType);
    e.setString(fld::CSO_CATE, r.csoCate);
    e.setString(fld::NESCODE, r.nesCode);
    e.setMoney(fld::BASICPAY, r.basicPay);
    e.setMoney(fld::HRSFACT, r.hrsFact);
    e.setBool(fld::AUTOUPD, r.autoUpd);
    e.setBool(fld::AUTON2G, r.autoN2G);
    const std::string_view rates[][3] = {
        {fld::AUTORATE, fld::UNITS, fld::HRS1},   {fld::AUTORATE2, fld::UNITS2, fld::HRS2},
        {fld::AUTORATE3, fld::UNITS3, fld::HRS3}, {fld::AUTORATE4, fld::UNITS4, fld::HRS4},
        {fld::AUTORATE5, fld::UNITS5, fld::HRS5}, {fld::AUTORATE6, fld::UNITS6, fld::HRS6}};
    for (std::size_t i = 0; i < r.autoRates.size(); ++i) {
        e.setString(rates[i][0], r.autoRates[i].rate);
        e.setMoney(rates[i][1], r.autoRates[i].units);
        e.setMoney(rates[i][2], r.autoRates[i].hours);
    }
    const EmployeeCumulatives& c = r.cumulatives;
    e.setMoney(fld::CUMTXCRD, c.taxCredit);
    e.setMoney(fld::CUMPAY, c.pay);
    e.setMoney(fld::CumTaxable, c.taxable);
    e.setMoney(fld::CumNetTxlPay, c.netTaxable);
    e.setMoney(fld::CumNonGP, c.nonGrossPay);
    e.setMoney(fld::CUMTAX, c.tax);
    e.setMoney(fld::CUMCUTOFF, c.cutOff);
    e.setMoney(fld::CUMNONTAX, c.nonTax);
    e.setMoney(fld::CUMRSI, c.prsi);
    e.setMoney(fld::CUMNETT, c.net);
    e.setMoney(fld::CUMACTPAY, c.actualPay);
    e.setMoney(fld::CUMEERSI, c.eePrsi);
    e.setMoney(fld::CUMERRSI, c.erPrsi);
    e.setMoney(fld::CUMDBNTX, c.dbNonTax);
    e.setMoney(fld::CUMGSLEVY, c.uscGross);
    e.setMoney(fld::CUMUSCPaid, c.uscPaid);
    e.setMoney(fld::LPT_PAID, c.lptPaid);
    e.setMoney(fld::CumERPSA, c.erPrsa);
    e.post();
}

void ExpectSameRow(const EmployeeRow& got, const EmployeeRow& want) {
    EXPECT_EQ(got.empNo, want.empNo);
    EXPECT_EQ(got.firstName, want.firstName);
    EXPECT_EQ(got.lastName, want.lastName);
    EXPECT_EQ(got.address, want.address);
    EXPECT_EQ(got.dob, want.dob);
    EXPECT_EQ(got.finishDate, want.finishDate);
    EXPECT_EQ(got.uscRates, want.uscRates);
    EXPECT_EQ(got.aUscCutOff, want.aUscCutOff);
    EXPECT_EQ(got.autoRates, want.autoRates);
    EXPECT_EQ(got.cumulatives, want.cumulatives);
    // Every other member, all at once.
    EXPECT_EQ(got, want);
}

TEST(EmployeeRowMapper, EveryFieldComesBackFromItsOwnColumn) {
    tvtest::CompanyFixture company;
    // The flags run opposite ways in the two rows, so a flag read from its
    // neighbour's column fails in one of them.
    const EmployeeRow first = SampleRow(7, true);
    const EmployeeRow second = SampleRow(8, false);
    {
        CompanyAction action(company.db());
        auto e = action.cursor(tbl::Employee);
        WriteRow(e, first);
        WriteRow(e, second);
        action.commit();
    }
    auto e = company.db().cursor(tbl::Employee);
    e.setTag(tag::EmployeeByNumber);
    ASSERT_TRUE(e.seek(key::EmployeeByNumber(7).key));
    ExpectSameRow(ReadEmployeeRow(e), first);
    ASSERT_TRUE(e.seek(key::EmployeeByNumber(8).key));
    ExpectSameRow(ReadEmployeeRow(e), second);

    // A reader of many rows keeps the field numbers: the second row and
    // the first again read the same through the kept numbers.
    xbase::FieldPlaces places;
    for (const EmployeeRow* want : {&first, &second, &first}) {
        SCOPED_TRACE(want->empNo);
        ASSERT_TRUE(e.seek(key::EmployeeByNumber(want->empNo).key));
        ExpectSameRow(ReadEmployeeRow(e, places), *want);
    }
}

TEST(EmployeeRowMapper, BlankRowReadsAsEmptyValues) {
    tvtest::CompanyFixture company;
    {
        CompanyAction action(company.db());
        action.cursor(tbl::Employee).appendBlank();
        action.commit();
    }
    auto e = company.db().cursor(tbl::Employee);
    ASSERT_TRUE(e.first());
    EXPECT_EQ(ReadEmployeeRow(e), EmployeeRow{});
}

}  // namespace
}  // namespace tv
