#include "data/payment_row.h"

#include <string_view>
#include <utility>

#include "data/row_writer.h"
#include "data/table_names.h"

namespace tv {

namespace {

int Int(const xbase::Cursor& c, std::string_view field) {
    return static_cast<int>(c.getInt(field));
}

// The sheet, pay, income tax and deductions, in the order processing has
// always written them.
void WritePayAndTax(RowWriter& w, const SheetPayment& p) {
    w.integer(fld::EMPNO, p.empNo);
    w.integer(fld::WEEKNO, p.weekNo);
    w.text(fld::PayNdx, p.payNdx);
    // A recall makes the sheet anew from the payment (and its audit copy),
    // so the payment keeps the holiday periods the sheet paid.
    w.integer(fld::HOLPERS, p.holidayPeriods);
    w.date(fld::PAYDATE, p.payDate);
    w.integer(fld::MONTHNO, p.monthNo);
    w.text(fld::PAYTYPE, p.payType);
    w.money(fld::TAXCREDIT, p.taxCredit);
    w.money(fld::GROSS_PAY, p.grossPay);
    w.money(fld::GP_TODATE, p.grossPayToDate);
    w.money(fld::NonGrPay, p.nonGrossPay);
    w.money(fld::NonGPTD, p.nonGrossPayToDate);
    w.money(fld::NonTaxDeds, p.taxRelief);
    w.money(fld::CUMNONTAX, p.taxReliefToDate);
    w.text(fld::PS_Note, p.note);
    w.money(fld::TAXPDPER, p.tax);
    w.money(fld::USCPAID, p.usc);
    w.money(fld::PT_USCPaid, p.periodUscPaid);
    w.money(fld::PT_TaxPaid, p.periodTaxPaid);
    w.money(fld::PT_TxlPay, p.periodTaxablePay);
    w.money(fld::TC_TODATE, p.creditToDate);
    w.money(fld::CUMTXPD, p.taxToDate);
    w.money(fld::CUMCUTOFF, p.cutOffToDate);
    w.money(fld::PERCUTOFF, p.sheetCutOff);
    w.money(fld::PERLORATE, p.standardRateTax);
    w.money(fld::PERHIRATE, p.higherRateTax);
    w.money(fld::STDTXCRD, p.periodCredit);
    w.money(fld::STDCUTOFF, p.periodCutOff);
    w.money(fld::STD_RATE, p.standardRate);
    w.money(fld::HI_RATE, p.higherRate);
    w.money(fld::PRSA_EE, p.prsaEe);
    w.money(fld::PRSA_ER, p.prsaEr);
    w.money(fld::RAC_AMT, p.rac);
    w.money(fld::PRD_AMT, p.prd);
    w.money(fld::PENSION, p.pension);
    w.money(fld::HEALTH, p.health);
    w.money(fld::DEDUCT1, p.general[0]);
    w.money(fld::DEDUCT2, p.general[1]);
    w.money(fld::DEDUCT3, p.general[2]);
    w.money(fld::BIK_AMT, p.bik);
    w.money(fld::MEDINSBIK, p.medInsBik);
    w.money(fld::SBR_AMT, p.sbr);
    w.money(fld::PHI_AMT, p.phi);
    w.money(fld::LS_TAX, p.lumpSumTaxable);
    w.money(fld::LS_NONTAX, p.lumpSumNonTaxable);
    w.money(fld::DB_NONTAX, p.dbNonTax);
    w.flag(fld::EEKPSCHQ, p.keptSwCheque);
    w.flag(fld::DB_MATER, p.dbMaternity);
    w.money(fld::NONTXPYPER, p.nonTaxablePay);
    w.money(fld::TXLPAYPER, p.netTaxablePay);
    w.money(fld::NetTxlPayTD, p.netTaxableToDate);
    w.text(fld::CSOKEY, p.csoKey);
    w.text(fld::NESCODE, p.nesCode);
    w.text(fld::EXTFMUSC, p.extFmUsc);
    w.money(fld::BASICPAY, p.basicPay);
    w.text(fld::RPNNum, p.rpnNum);
}

// USC, PRSI and net pay, after WritePayAndTax.
void WriteUscPrsiNet(RowWriter& w, const SheetPayment& p) {
    w.money(fld::GL_GROSS, p.uscGross);
    w.money(fld::CUMPDLEVY, p.uscPaidToDate);
    static constexpr std::string_view kRates[] = {fld::USCRATE1, fld::USCRATE2, fld::USCRATE3,
                                                  fld::USCRATE4};
    for (std::size_t i = 0; i < p.uscRates.size(); ++i) w.money(kRates[i], p.uscRates[i]);
    static constexpr std::string_view kCutOffs[] = {fld::USCCO1, fld::USCCO2, fld::USCCO3};
    for (std::size_t i = 0; i < p.uscCutOffToDate.size(); ++i)
        w.money(kCutOffs[i], p.uscCutOffToDate[i]);
    w.money(fld::LPT_PAID, p.lpt);
    w.text(fld::USC_W53, p.uscWeek53);
    w.maybeDate(fld::FINISHDATE, p.finishDate);
    w.maybeFlag(fld::AFTERP45, p.afterP45);
    w.integer(fld::INSWEEKS, p.insWeeks);
    w.maybeText(fld::PRSICL2, p.secondClass);
    w.maybeInteger(fld::INSWKS2, p.secondWeeks);
    w.maybeText(fld::EXT_PRSI, p.extPrsi);
    w.text(fld::PRSICLASS, p.prsiClass);
    w.money(fld::EE_RSI, p.eePrsi);
    w.money(fld::ER_RSI, p.erPrsi);
    w.money(fld::TOT_RSI, p.totalPrsi);
    w.money(fld::PT_EEPrsi, p.periodEePrsi);
    w.money(fld::PT_ERPrsi, p.periodErPrsi);
    w.money(fld::EE_RSI_TD, p.eePrsiToDate);
    w.money(fld::ER_RSI_TD, p.erPrsiToDate);
    w.money(fld::TOT_RSI_TD, p.prsiToDate);
    w.money(fld::NETPAYPER, p.netPay);
    w.money(fld::NETPAYTD, p.netPayToDate);
    w.money(fld::PRSI_ALLOW, p.prsiAllowance);
    w.money(fld::EE_RATE2, p.eeRate2);
    w.money(fld::EERSIRATE, p.eePrsiRate);
    w.money(fld::ERRSIRATE, p.erPrsiRate);
    w.text(fld::TAXBASIS, p.taxBasis);
    w.money(fld::ACTPAY, p.actualPay);
    w.money(fld::ACTPAYTD, p.actualPayToDate);
    w.money(fld::USC_EXMPT, p.uscExempt);
    w.money(fld::PRSI_EXMPT, p.prsiExempt);
    w.money(fld::NTUSC_EXM, p.nonTaxableUscExempt);
    w.money(fld::NTPRSI_EXM, p.nonTaxablePrsiExempt);
    w.money(fld::EE_PGROSS, p.eePrsiBasis);
    w.money(fld::ER_PGROSS, p.erPrsiBasis);
    w.text(fld::SubmitCfm, p.submitCfm);
    w.integer(fld::PSeqNum, p.payslipNo);
    w.text(fld::EXL_ORD, p.exclusionOrder);
    w.flag(fld::CONTRACT, p.contract);
}

}  // namespace

std::optional<bool> StoredExclusionOrder(const xbase::Cursor& payment) {
    if (!payment.hasField(fld::EXL_ORD) || payment.isBlank(fld::EXL_ORD)) return std::nullopt;
    return payment.getString(fld::EXL_ORD) == "Y";
}

std::optional<bool> StoredContract(const xbase::Cursor& payment) {
    if (!payment.hasField(fld::CONTRACT) || payment.isBlank(fld::CONTRACT)) return std::nullopt;
    return payment.getBool(fld::CONTRACT);
}

PaymentRow ReadPaymentRow(const xbase::Cursor& c) {
    PaymentRow p;
    p.empNo = Int(c, fld::EMPNO);
    p.weekNo = Int(c, fld::WEEKNO);
    p.monthNo = Int(c, fld::MONTHNO);
    p.payNdx = c.getString(fld::PayNdx);
    p.payType = c.getString(fld::PAYTYPE);
    p.payDate = c.getDate(fld::PAYDATE);
    p.payslipNo = Int(c, fld::PSeqNum);
    p.note = c.getString(fld::PS_Note);
    p.rpnNum = c.getString(fld::RPNNum);
    const std::pair<Money*, std::string_view> money[] = {
        {&p.grossPay, fld::GROSS_PAY},
        {&p.gpToDate, fld::GP_TODATE},
        {&p.txlPayPer, fld::TXLPAYPER},
        {&p.taxPdPer, fld::TAXPDPER},
        {&p.eeRsi, fld::EE_RSI},
        {&p.erRsi, fld::ER_RSI},
        {&p.totRsi, fld::TOT_RSI},
        {&p.eeRsiTd, fld::EE_RSI_TD},
        {&p.erRsiTd, fld::ER_RSI_TD},
        {&p.totRsiTd, fld::TOT_RSI_TD},
        {&p.netPayPer, fld::NETPAYPER},
        {&p.netPayTd, fld::NETPAYTD},
        {&p.actPay, fld::ACTPAY},
        {&p.nonTxPyPer, fld::NONTXPYPER},
        {&p.pension, fld::PENSION},
        {&p.health, fld::HEALTH},
        {&p.deduct1, fld::DEDUCT1},
        {&p.deduct2, fld::DEDUCT2},
        {&p.deduct3, fld::DEDUCT3},
        {&p.prsaEe, fld::PRSA_EE},
        {&p.prsaEr, fld::PRSA_ER},
        {&p.bikAmt, fld::BIK_AMT},
        {&p.racAmt, fld::RAC_AMT},
        {&p.prdAmt, fld::PRD_AMT},
        {&p.lptPaid, fld::LPT_PAID},
        {&p.uscPaid, fld::USCPAID},
        {&p.cumTxPd, fld::CUMTXPD},
        {&p.cumPdLevy, fld::CUMPDLEVY},
        {&p.dbNonTax, fld::DB_NONTAX},
        {&p.nonGrPay, fld::NonGrPay},
        {&p.netTxlPayTd, fld::NetTxlPayTD},
        {&p.basicPay, fld::BASICPAY},
        {&p.stdCutOff, fld::STDCUTOFF},
        {&p.stdTxCrd, fld::STDTXCRD},
        {&p.ptTxlPay, fld::PT_TxlPay},
        {&p.ptTaxPaid, fld::PT_TaxPaid},
        {&p.ptEePrsi, fld::PT_EEPrsi},
        {&p.ptErPrsi, fld::PT_ERPrsi},
        {&p.ptUscPaid, fld::PT_USCPaid},
        {&p.taxCredit, fld::TAXCREDIT},
        {&p.tcToDate, fld::TC_TODATE},
        {&p.perCutOff, fld::PERCUTOFF},
        {&p.cumCutOff, fld::CUMCUTOFF},
        {&p.eePGross, fld::EE_PGROSS},
        {&p.erPGross, fld::ER_PGROSS},
        {&p.glGross, fld::GL_GROSS},
        {&p.medInsBik, fld::MEDINSBIK},
        {&p.sbrAmt, fld::SBR_AMT},
        {&p.lsTax, fld::LS_TAX},
        {&p.lsNonTax, fld::LS_NONTAX},
    };
    for (const auto& [dst, field] : money) *dst = c.getMoney(field);
    p.keptSwCheque = c.getBool(fld::EEKPSCHQ);
    p.taxBasis = c.getString(fld::TAXBASIS);
    p.extPrsi = c.getString(fld::EXT_PRSI);
    p.extFmUsc = c.getString(fld::EXTFMUSC);
    p.prsiClass = c.getString(fld::PRSICLASS);
    p.insWeeks = Int(c, fld::INSWEEKS);
    p.prsiClass2 = c.getString(fld::PRSICL2);
    p.insWeeks2 = Int(c, fld::INSWKS2);
    if (c.hasField(fld::PRSICL3)) {
        p.prsiClass3 = c.getString(fld::PRSICL3);
        p.insWeeks3 = Int(c, fld::INSWKS3);
    }
    p.prsiClass4 = c.getString(fld::PRSICL4);
    p.insWeeks4 = Int(c, fld::INSWKS4);
    return p;
}

void WriteSheetPayment(xbase::Cursor& payment, const SheetPayment& p, xbase::FieldPlaces& places) {
    RowWriter w(payment, places);
    WritePayAndTax(w, p);
    WriteUscPrsiNet(w, p);
}

}  // namespace tv
