// The writers of a processed sheet's rows: every member of the payment
// reaches the column the payment reader takes it from (each member holds a
// different figure, so a member written to a neighbouring column shows),
// and a field the calculation sets only in some cases (a ceased employee's
// finish date, a supplementary sheet's second class, a deduction line's
// switches) is left as the record held it when the row leaves it unset.
#include <gtest/gtest.h>

#include <string>

#include "common/company_fixture.h"
#include "data/company_action.h"
#include "data/employee_row.h"
#include "data/payment_deduction_row.h"
#include "data/payment_row.h"
#include "data/table_names.h"

namespace tv {
namespace {

// A payment whose every figure differs from every other.
SheetPayment DistinctPayment() {
    // Sets every text, flag and count to a distinct value, and every money member in list order to
    // one cent more than the one before, from 1.01. The finish date, afterP45, second class and
    // weeks, and extPrsi are left unset, which the second test relies on.
    SheetPayment p;
    p.empNo = 42;
    p.weekNo = 11;
    p.payNdx = "02";
    p.payDate = Date::fromYmd(2025, 3, 14);
    p.monthNo = 3;
    p.payType = "F";
    p.note = "Back pay";
    p.keptSwCheque = true;
    p.dbMaternity = true;
    p.csoKey = "AB";
    p.nesCode = "N1";
    p.extFmUsc = "Y";
    p.rpnNum = "5";
    p.uscWeek53 = "N";
    p.insWeeks = 2;
    p.prsiClass = "A1";
    p.taxBasis = "C";
    p.submitCfm = "N";
    p.payslipNo = 7;
    std::int64_t cents = 101;
    for (Money* m : {&p.taxCredit,
                     &p.grossPay,
                     &p.grossPayToDate,
                     &p.nonGrossPay,
                     &p.nonGrossPayToDate,
                     &p.taxRelief,
                     &p.taxReliefToDate,
                     &p.tax,
                     &p.usc,
                     &p.periodUscPaid,
                     &p.periodTaxPaid,
                     &p.periodTaxablePay,
                     &p.creditToDate,
                     &p.taxToDate,
                     &p.cutOffToDate,
                     &p.sheetCutOff,
                     &p.standardRateTax,
                     &p.higherRateTax,
                     &p.periodCredit,
                     &p.periodCutOff,
                     &p.prsaEe,
                     &p.prsaEr,
                     &p.rac,
                     &p.prd,
                     &p.pension,
                     &p.health,
                     &p.general[0],
                     &p.general[1],
                     &p.general[2],
                     &p.bik,
                     &p.medInsBik,
                     &p.sbr,
                     &p.lumpSumTaxable,
                     &p.lumpSumNonTaxable,
                     &p.dbNonTax,
                     &p.nonTaxablePay,
                     &p.netTaxablePay,
                     &p.netTaxableToDate,
                     &p.basicPay,
                     &p.uscGross,
                     &p.uscPaidToDate,
                     &p.lpt,
                     &p.eePrsi,
                     &p.erPrsi,
                     &p.totalPrsi,
                     &p.periodEePrsi,
                     &p.periodErPrsi,
                     &p.eePrsiToDate,
                     &p.erPrsiToDate,
                     &p.prsiToDate,
                     &p.netPay,
                     &p.netPayToDate,
                     &p.actualPay,
                     &p.eePrsiBasis,
                     &p.erPrsiBasis,
                     &p.phi,
                     &p.actualPayToDate,
                     &p.uscExempt,
                     &p.prsiExempt,
                     &p.nonTaxableUscExempt,
                     &p.nonTaxablePrsiExempt,
                     &p.eePrsiRate,
                     &p.erPrsiRate,
                     &p.standardRate,
                     &p.higherRate,
                     &p.prsiAllowance,
                     &p.eeRate2,
                     &p.uscRates[0],
                     &p.uscRates[1],
                     &p.uscRates[2],
                     &p.uscRates[3],
                     &p.uscCutOffToDate[0],
                     &p.uscCutOffToDate[1],
                     &p.uscCutOffToDate[2]})
        *m = Money::fromCents(cents++);
    return p;
}

TEST(SheetRowsWriter, EveryPaymentMemberReachesItsOwnColumn) {
    tvtest::CompanyFixture company;
    const SheetPayment p = DistinctPayment();
    {
        CompanyAction action(company.db());
        auto c = action.cursor(tbl::Payment);
        // The caller appends and posts around WriteSheetPayment, and gives it the FieldPlaces to
        // use for this cursor.
        xbase::FieldPlaces places;
        c.append();
        WriteSheetPayment(c, p, places);
        c.post();
        action.commit();
    }
    auto c = company.db().cursor(tbl::Payment);
    ASSERT_TRUE(c.first());
    const PaymentRow r = ReadPaymentRow(c);
    // The members have different names on each side: for example, txlPayPer comes from
    // netTaxablePay, taxPdPer from tax, stdCutOff from periodCutOff, stdTxCrd from periodCredit
    // and perCutOff from sheetCutOff. Members not set here keep their defaults, so the reader must
    // find those columns blank or zero on a new row.
    PaymentRow want;
    want.empNo = p.empNo;
    want.weekNo = p.weekNo;
    want.monthNo = p.monthNo;
    want.payNdx = p.payNdx;
    want.payType = p.payType;
    want.payDate = p.payDate;
    want.payslipNo = p.payslipNo;
    want.note = p.note;
    want.rpnNum = p.rpnNum;
    want.grossPay = p.grossPay;
    want.gpToDate = p.grossPayToDate;
    want.txlPayPer = p.netTaxablePay;
    want.taxPdPer = p.tax;
    want.eeRsi = p.eePrsi;
    want.erRsi = p.erPrsi;
    want.totRsi = p.totalPrsi;
    want.eeRsiTd = p.eePrsiToDate;
    want.erRsiTd = p.erPrsiToDate;
    want.totRsiTd = p.prsiToDate;
    want.netPayPer = p.netPay;
    want.netPayTd = p.netPayToDate;
    want.actPay = p.actualPay;
    want.nonTxPyPer = p.nonTaxablePay;
    want.pension = p.pension;
    want.health = p.health;
    want.deduct1 = p.general[0];
    want.deduct2 = p.general[1];
    want.deduct3 = p.general[2];
    want.prsaEe = p.prsaEe;
    want.prsaEr = p.prsaEr;
    want.bikAmt = p.bik;
    want.racAmt = p.rac;
    want.prdAmt = p.prd;
    want.lptPaid = p.lpt;
    want.uscPaid = p.usc;
    want.cumTxPd = p.taxToDate;
    want.cumPdLevy = p.uscPaidToDate;
    want.dbNonTax = p.dbNonTax;
    want.nonGrPay = p.nonGrossPay;
    want.netTxlPayTd = p.netTaxableToDate;
    want.basicPay = p.basicPay;
    want.stdCutOff = p.periodCutOff;
    want.stdTxCrd = p.periodCredit;
    want.ptTxlPay = p.periodTaxablePay;
    want.ptTaxPaid = p.periodTaxPaid;
    want.ptEePrsi = p.periodEePrsi;
    want.ptErPrsi = p.periodErPrsi;
    want.ptUscPaid = p.periodUscPaid;
    want.taxCredit = p.taxCredit;
    want.tcToDate = p.creditToDate;
    want.perCutOff = p.sheetCutOff;
    want.cumCutOff = p.cutOffToDate;
    want.eePGross = p.eePrsiBasis;
    want.erPGross = p.erPrsiBasis;
    want.glGross = p.uscGross;
    want.medInsBik = p.medInsBik;
    want.sbrAmt = p.sbr;
    want.lsTax = p.lumpSumTaxable;
    want.lsNonTax = p.lumpSumNonTaxable;
    want.keptSwCheque = p.keptSwCheque;
    want.taxBasis = p.taxBasis;
    want.extFmUsc = p.extFmUsc;
    want.prsiClass = p.prsiClass;
    want.insWeeks = p.insWeeks;
    EXPECT_EQ(r, want);
    // The columns the reader leaves to others.
    EXPECT_EQ(c.getMoney(fld::NonGPTD), p.nonGrossPayToDate);
    EXPECT_EQ(c.getMoney(fld::NonTaxDeds), p.taxRelief);
    EXPECT_EQ(c.getMoney(fld::CUMNONTAX), p.taxReliefToDate);
    EXPECT_EQ(c.getMoney(fld::PERLORATE), p.standardRateTax);
    EXPECT_EQ(c.getMoney(fld::PERHIRATE), p.higherRateTax);
    EXPECT_EQ(c.getMoney(fld::PHI_AMT), p.phi);
    EXPECT_EQ(c.getMoney(fld::ACTPAYTD), p.actualPayToDate);
    EXPECT_EQ(c.getMoney(fld::USC_EXMPT), p.uscExempt);
    EXPECT_EQ(c.getMoney(fld::PRSI_EXMPT), p.prsiExempt);
    EXPECT_EQ(c.getMoney(fld::NTUSC_EXM), p.nonTaxableUscExempt);
    EXPECT_EQ(c.getMoney(fld::NTPRSI_EXM), p.nonTaxablePrsiExempt);
    EXPECT_EQ(c.getMoney(fld::EERSIRATE), p.eePrsiRate);
    EXPECT_EQ(c.getMoney(fld::ERRSIRATE), p.erPrsiRate);
    EXPECT_EQ(c.getMoney(fld::STD_RATE), p.standardRate);
    EXPECT_EQ(c.getMoney(fld::HI_RATE), p.higherRate);
    EXPECT_EQ(c.getMoney(fld::PRSI_ALLOW), p.prsiAllowance);
    EXPECT_EQ(c.getMoney(fld::EE_RATE2), p.eeRate2);
    EXPECT_EQ(c.getMoney(fld::USCRATE1), p.uscRates[0]);
    EXPECT_EQ(c.getMoney(fld::USCRATE4), p.uscRates[3]);
    EXPECT_EQ(c.getMoney(fld::USCCO1), p.uscCutOffToDate[0]);
    EXPECT_EQ(c.getMoney(fld::USCCO3), p.uscCutOffToDate[2]);
    EXPECT_EQ(c.getString(fld::USC_W53), p.uscWeek53);
    EXPECT_TRUE(c.getBool(fld::DB_MATER) == p.dbMaternity);
    EXPECT_EQ(c.getString(fld::CSOKEY), p.csoKey);
    EXPECT_EQ(c.getString(fld::NESCODE), p.nesCode);
    EXPECT_EQ(c.getString(fld::SubmitCfm), p.submitCfm);
}

TEST(SheetRowsWriter, FieldsLeftUnsetKeepWhatTheRecordHeld) {
    tvtest::CompanyFixture company;
    CompanyAction action(company.db());
    xbase::FieldPlaces places;
    // A payment processed again: the first time for a ceased employee on a
    // supplementary sheet, excluded from PRSI; the second time none of that.
    auto pay = action.cursor(tbl::Payment);
    // The first write sets the fields a calculation sets only in some cases, secondWeeks as -1 so
    // a written value cannot be mistaken for a default.
    SheetPayment first = DistinctPayment();
    first.finishDate = Date::fromYmd(2025, 3, 10);
    first.afterP45 = true;
    first.secondClass = "A1";
    first.secondWeeks = -1;
    first.extPrsi = "Y";
    pay.append();
    WriteSheetPayment(pay, first, places);
    pay.post();
    // The same record is edited and written again with a payment that leaves those fields unset,
    // using the same FieldPlaces.
    pay.edit();
    WriteSheetPayment(pay, DistinctPayment(), places);
    pay.post();
    // Each conditional field still holds what the first write put there.
    EXPECT_EQ(pay.getDate(fld::FINISHDATE), Date::fromYmd(2025, 3, 10));
    EXPECT_TRUE(pay.getBool(fld::AFTERP45));
    EXPECT_EQ(pay.getString(fld::PRSICL2), "A1");
    EXPECT_EQ(pay.getInt(fld::INSWKS2), -1);
    EXPECT_EQ(pay.getString(fld::EXT_PRSI), "Y");

    // A local property tax line has no switches, no employer part and no
    // employer account: those fields stay blank, not "false" or zero.
    auto ded = action.cursor(tbl::PayDed);
    // The deduction cursor gets a FieldPlaces of its own, apart from the payment one.
    xbase::FieldPlaces dedPlaces;
    // Only type, description and amount are set on the tax line.
    SheetDeductionLine lpt;
    lpt.type = "T";
    lpt.desc = "LPT";
    lpt.amount = Money::fromEuros(10);
    ded.append();
    WriteSheetDeductionLine(ded, lpt, dedPlaces);
    ded.post();
    // Unset switches and employer fields must stay blank, not stored as false or zero.
    for (std::string_view f : {fld::NOTAX, fld::NOPRSI, fld::ERCONT, fld::NOMER, fld::NOLEVY})
        EXPECT_TRUE(ded.isBlank(f)) << f;
    EXPECT_EQ(ded.getMoney(fld::AMT), Money::fromEuros(10));
    SheetDeductionLine pension = lpt;
    pension.type = "P";
    pension.noTax = true;
    // noPrsi is set to false on purpose: set false it is stored as false (not blank), while the
    // unset NOLEVY stays blank.
    pension.noPrsi = false;
    pension.erCont = Money::fromEuros(75);
    pension.nomEr = "4000";
    ded.append();
    WriteSheetDeductionLine(ded, pension, dedPlaces);
    ded.post();
    EXPECT_TRUE(ded.getBool(fld::NOTAX));
    EXPECT_FALSE(ded.isBlank(fld::NOPRSI));
    EXPECT_FALSE(ded.getBool(fld::NOPRSI));
    EXPECT_EQ(ded.getMoney(fld::ERCONT), Money::fromEuros(75));
    EXPECT_EQ(ded.getString(fld::NOMER), "4000");
    EXPECT_TRUE(ded.isBlank(fld::NOLEVY));
    // Both tables were written in this one action, and its commit keeps them.
    action.commit();
}

}  // namespace
}  // namespace tv
