#include "output/payslips/payslip_source.h"

#include "calc/sheet_computation.h"
#include "employees/employee_checks.h"
#include "rules/time_sheet_key.h"

namespace tv {

namespace {

PayslipPayment ReadPayment(const xbase::Cursor& c) {
    PayslipPayment p;
    p.empNo = static_cast<int>(c.getInt("EMPNO"));
    p.weekNo = static_cast<int>(c.getInt("WEEKNO"));
    p.monthNo = static_cast<int>(c.getInt("MONTHNO"));
    p.payNdx = c.getString("PayNdx");
    p.payType = c.getString("PAYTYPE");
    p.payDate = c.getDate("PAYDATE");
    p.payslipNo = static_cast<int>(c.getInt("PSeqNum"));
    p.note = c.getString("PS_Note");
    const std::pair<Money*, const char*> money[] = {
        {&p.grossPay, "GROSS_PAY"},
        {&p.gpToDate, "GP_TODATE"},
        {&p.txlPayPer, "TXLPAYPER"},
        {&p.taxPdPer, "TAXPDPER"},
        {&p.eeRsi, "EE_RSI"},
        {&p.erRsi, "ER_RSI"},
        {&p.totRsi, "TOT_RSI"},
        {&p.eeRsiTd, "EE_RSI_TD"},
        {&p.erRsiTd, "ER_RSI_TD"},
        {&p.totRsiTd, "TOT_RSI_TD"},
        {&p.netPayPer, "NETPAYPER"},
        {&p.netPayTd, "NETPAYTD"},
        {&p.actPay, "ACTPAY"},
        {&p.nonTxPyPer, "NONTXPYPER"},
        {&p.pension, "PENSION"},
        {&p.health, "HEALTH"},
        {&p.deduct1, "DEDUCT1"},
        {&p.deduct2, "DEDUCT2"},
        {&p.deduct3, "DEDUCT3"},
        {&p.prsaEe, "PRSA_EE"},
        {&p.prsaEr, "PRSA_ER"},
        {&p.bikAmt, "BIK_AMT"},
        {&p.racAmt, "RAC_AMT"},
        {&p.prdAmt, "PRD_AMT"},
        {&p.lptPaid, "LPT_PAID"},
        {&p.uscPaid, "USCPAID"},
        {&p.cumTxPd, "CUMTXPD"},
        {&p.cumPdLevy, "CUMPDLEVY"},
        {&p.dbNonTax, "DB_NONTAX"},
        {&p.nonGrPay, "NonGrPay"},
        {&p.netTxlPayTd, "NetTxlPayTD"},
        {&p.basicPay, "BASICPAY"},
        {&p.stdCutOff, "STDCUTOFF"},
        {&p.stdTxCrd, "STDTXCRD"},
        {&p.ptTxlPay, "PT_TxlPay"},
        {&p.ptTaxPaid, "PT_TaxPaid"},
        {&p.ptEePrsi, "PT_EEPrsi"},
        {&p.ptErPrsi, "PT_ERPrsi"},
        {&p.ptUscPaid, "PT_USCPaid"},
    };
    for (const auto& [dst, field] : money) *dst = c.getMoney(field);
    p.keptSwCheque = c.getBool("EEKPSCHQ");
    p.taxBasis = c.getString("TAXBASIS");
    p.prsiClass = c.getString("PRSICLASS");
    p.insWeeks = static_cast<int>(c.getInt("INSWEEKS"));
    p.prsiClass2 = c.getString("PRSICL2");
    p.insWeeks2 = static_cast<int>(c.getInt("INSWKS2"));
    if (c.hasField("PRSICL3")) {
        p.prsiClass3 = c.getString("PRSICL3");
        p.insWeeks3 = static_cast<int>(c.getInt("INSWKS3"));
    }
    p.prsiClass4 = c.getString("PRSICL4");
    p.insWeeks4 = static_cast<int>(c.getInt("INSWKS4"));
    return p;
}

}  // namespace

PayslipSource::PayslipSource(xbase::Database& db)
    : employee_(db.cursor("EMPLOYEE")),
      payment_(db.cursor("PAYMENT")),
      gross_(db.cursor("GROSS")),
      weekly_(db.cursor("WEEKLY")),
      payDed_(db.cursor("PAYDED")) {
    employee_.setTag("TAG1");
    payment_.setTag("TAG4");
    gross_.setTag("TAG3");
    weekly_.setTag("TAG1");
    payDed_.setTag("TAG2");
    auto account = db.cursor("ACCOUNT");
    if (account.first()) {
        company_.name = account.getString("CONAME");
        company_.regNo = account.getString("EMPREGNO");
        company_.mailSubject = account.getString("PS_SUBJ");
        company_.keepPdfs = account.getBool("KEEPPDFS");
    }
}

PayslipLookup PayslipSource::find(int taxWeek, int empNo, std::string_view payNdx) {
    PayslipLookup out;
    const std::string key = TimeSheetKey(taxWeek, empNo, payNdx);
    if (!employee_.seek(static_cast<double>(empNo))) {
        out.missingIn = "Employee";
        return out;
    }
    if (!payment_.seek(key)) {
        out.missingIn = "Payments";
        return out;
    }
    PayslipData s;
    s.companyName = company_.name;
    s.employerRegNo = company_.regNo;
    s.employee.firstName = employee_.getString("FNAME");
    s.employee.lastName = employee_.getString("LNAME");
    s.employee.ppsn = employee_.getString("RSINO");
    s.employee.department = employee_.getString("DEPT");
    out.password = ReadPayslipPassword(employee_.getString("EPIN_PS"));
    s.payment = ReadPayment(payment_);

    gross_.setScope(key, key);
    for (bool ok = gross_.first(); ok; ok = gross_.next())
        s.payLines.push_back({gross_.getString("DESC"), gross_.getMoney("UNITS"),
                              gross_.getMoney("TOTAL"), gross_.getBool("BIK")});
    gross_.clearScope();
    payDed_.setScope(key, key);
    for (bool ok = payDed_.first(); ok; ok = payDed_.next())
        s.deductions.push_back({payDed_.getString("TYPE"), payDed_.getString("DESC"),
                                payDed_.getMoney("AMT"), payDed_.getMoney("ERCONT")});
    payDed_.clearScope();
    if (weekly_.seek(key)) s.holidayPeriods = static_cast<int>(weekly_.getInt("HOLPERS"));
    out.slip = std::move(s);
    return out;
}

}  // namespace tv
