#include "data/payment_row.h"

#include <string_view>
#include <utility>

#include "data/table_names.h"

namespace tv {

namespace {

int Int(const xbase::Cursor& c, std::string_view field) {
    return static_cast<int>(c.getInt(field));
}

}  // namespace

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

}  // namespace tv
