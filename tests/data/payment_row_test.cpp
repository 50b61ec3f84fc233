// The PAYMENT row mapper: every column written comes back in its own
// member, so a figure read from a neighbouring column (the period's credit
// for the year's, one class period for another) or left out shows as a
// difference; and an older file without the third class period still reads.
#include "data/payment_row.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/company_fixture.h"
#include "data/catalogue.h"
#include "data/company_action.h"
#include "data/table_names.h"

namespace tv {
namespace {

// A row with a different value in every column, and the row it must read as.
PaymentRow WriteSample(xbase::Cursor& c, bool withClass3) {
    // Appends a row on the caller's cursor, writes each value both into its column and into r,
    // then posts, so the returned row is exactly what the reader should produce.
    PaymentRow r;
    c.append();
    r.empNo = 42;
    r.weekNo = 11;
    r.monthNo = 3;
    r.payslipNo = 7;
    c.setInt(fld::EMPNO, r.empNo);
    c.setInt(fld::WEEKNO, r.weekNo);
    c.setInt(fld::MONTHNO, r.monthNo);
    c.setInt(fld::PSeqNum, r.payslipNo);
    // Each entry pairs a member with its column and its value; no two values are alike, so a
    // member read from the wrong column shows up.
    const std::pair<std::string*, std::pair<std::string_view, const char*>> texts[] = {
        {&r.payNdx, {fld::PayNdx, "02"}},      {&r.payType, {fld::PAYTYPE, "F"}},
        {&r.note, {fld::PS_Note, "Back pay"}}, {&r.rpnNum, {fld::RPNNum, "5"}},
        {&r.taxBasis, {fld::TAXBASIS, "C"}},   {&r.extPrsi, {fld::EXT_PRSI, "N"}},
        {&r.extFmUsc, {fld::EXTFMUSC, "Y"}},   {&r.prsiClass, {fld::PRSICLASS, "A1"}},
        {&r.prsiClass2, {fld::PRSICL2, "A2"}}, {&r.prsiClass4, {fld::PRSICL4, "S1"}},
    };
    for (const auto& [member, column] : texts) {
        *member = column.second;
        c.setString(column.first, column.second);
    }
    r.payDate = Date::fromYmd(2025, 3, 14);
    c.setDate(fld::PAYDATE, r.payDate);
    r.keptSwCheque = true;
    c.setBool(fld::EEKPSCHQ, true);
    r.insWeeks = 1;
    r.insWeeks2 = 2;
    r.insWeeks4 = 4;
    c.setInt(fld::INSWEEKS, r.insWeeks);
    c.setInt(fld::INSWKS2, r.insWeeks2);
    c.setInt(fld::INSWKS4, r.insWeeks4);
    // Without class 3, prsiClass3 and insWeeks3 keep their defaults ("" and 0), which a file
    // lacking those columns should read back as.
    if (withClass3) {
        r.prsiClass3 = "J1";
        r.insWeeks3 = 3;
        c.setString(fld::PRSICL3, r.prsiClass3);
        c.setInt(fld::INSWKS3, r.insWeeks3);
    }
    const std::pair<Money*, std::string_view> money[] = {
        {&r.grossPay, fld::GROSS_PAY},
        {&r.gpToDate, fld::GP_TODATE},
        {&r.txlPayPer, fld::TXLPAYPER},
        {&r.taxPdPer, fld::TAXPDPER},
        {&r.eeRsi, fld::EE_RSI},
        {&r.erRsi, fld::ER_RSI},
        {&r.totRsi, fld::TOT_RSI},
        {&r.eeRsiTd, fld::EE_RSI_TD},
        {&r.erRsiTd, fld::ER_RSI_TD},
        {&r.totRsiTd, fld::TOT_RSI_TD},
        {&r.netPayPer, fld::NETPAYPER},
        {&r.netPayTd, fld::NETPAYTD},
        {&r.actPay, fld::ACTPAY},
        {&r.nonTxPyPer, fld::NONTXPYPER},
        {&r.pension, fld::PENSION},
        {&r.health, fld::HEALTH},
        {&r.deduct1, fld::DEDUCT1},
        {&r.deduct2, fld::DEDUCT2},
        {&r.deduct3, fld::DEDUCT3},
        {&r.prsaEe, fld::PRSA_EE},
        {&r.prsaEr, fld::PRSA_ER},
        {&r.bikAmt, fld::BIK_AMT},
        {&r.racAmt, fld::RAC_AMT},
        {&r.prdAmt, fld::PRD_AMT},
        {&r.lptPaid, fld::LPT_PAID},
        {&r.uscPaid, fld::USCPAID},
        {&r.cumTxPd, fld::CUMTXPD},
        {&r.cumPdLevy, fld::CUMPDLEVY},
        {&r.dbNonTax, fld::DB_NONTAX},
        {&r.nonGrPay, fld::NonGrPay},
        {&r.netTxlPayTd, fld::NetTxlPayTD},
        {&r.basicPay, fld::BASICPAY},
        {&r.stdCutOff, fld::STDCUTOFF},
        {&r.stdTxCrd, fld::STDTXCRD},
        {&r.ptTxlPay, fld::PT_TxlPay},
        {&r.ptTaxPaid, fld::PT_TaxPaid},
        {&r.ptEePrsi, fld::PT_EEPrsi},
        {&r.ptErPrsi, fld::PT_ERPrsi},
        {&r.ptUscPaid, fld::PT_USCPaid},
        {&r.taxCredit, fld::TAXCREDIT},
        {&r.tcToDate, fld::TC_TODATE},
        {&r.perCutOff, fld::PERCUTOFF},
        {&r.cumCutOff, fld::CUMCUTOFF},
        {&r.eePGross, fld::EE_PGROSS},
        {&r.erPGross, fld::ER_PGROSS},
        {&r.glGross, fld::GL_GROSS},
        {&r.medInsBik, fld::MEDINSBIK},
        {&r.sbrAmt, fld::SBR_AMT},
        {&r.lsTax, fld::LS_TAX},
        {&r.lsNonTax, fld::LS_NONTAX},
    };
    // Money values count up in cents in list order: GROSS_PAY gets 1.01, GP_TODATE 1.02, and so on
    // to LS_NONTAX at 1.50, so every column holds a figure of its own.
    std::int64_t cents = 101;
    for (const auto& [member, column] : money) {
        *member = Money::fromCents(cents++);
        c.setMoney(column, *member);
    }
    c.post();
    return r;
}

// Reads the first PAYMENT row through ReadPaymentRow. A missing row is reported with EXPECT, and
// the reader is still called.
PaymentRow ReadBack(xbase::Database& db) {
    auto c = db.cursor(tbl::Payment);
    EXPECT_TRUE(c.first());
    return ReadPaymentRow(c);
}

TEST(PaymentRowMapper, EveryColumnComesBackInItsOwnMember) {
    tvtest::CompanyFixture company;
    PaymentRow written;
    {
        CompanyAction action(company.db());
        auto c = action.cursor(tbl::Payment);
        written = WriteSample(c, true);
        action.commit();
    }
    const PaymentRow read = ReadBack(company.db());
    // The neighbouring credit columns and the class-3 period are checked one by one first, so a
    // swap there fails with a pointed message before the whole-row comparison.
    EXPECT_EQ(read.taxCredit, written.taxCredit);
    EXPECT_EQ(read.tcToDate, written.tcToDate);
    EXPECT_EQ(read.prsiClass3, "J1");
    EXPECT_EQ(read.insWeeks3, 3);
    // Every other member, all at once.
    EXPECT_EQ(read, written);
}

TEST(PaymentRowMapper, AFileWithoutTheThirdClassPeriodReadsItBlank) {
    tvtest::CompanyFixture company;
    std::vector<xbase::FieldDef> fields;
    // PAYMENT is rebuilt from the catalogue's own definition minus the two class-3 columns, using
    // each field's stored name.
    for (const CatalogueField& f : FindCatalogueTable(tbl::Payment)->fields)
        if (f.name != fld::PRSICL3 && f.name != fld::INSWKS3)
            fields.push_back({std::string(StoredFieldName(f.name)), f.type, f.length, f.decimals});
    // The table is closed before it is dropped and made again with the reduced fields.
    company.db().closeTable(tbl::Payment);
    company.db().dropTable(tbl::Payment);
    company.db().createTable(tbl::Payment, fields);
    PaymentRow written;
    {
        CompanyAction action(company.db());
        auto c = action.cursor(tbl::Payment);
        written = WriteSample(c, false);
        action.commit();
    }
    const PaymentRow read = ReadBack(company.db());
    EXPECT_EQ(read.prsiClass3, "");
    EXPECT_EQ(read.insWeeks3, 0);
    EXPECT_EQ(read, written);
}

}  // namespace
}  // namespace tv
