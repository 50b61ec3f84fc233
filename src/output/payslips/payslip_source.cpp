#include "output/payslips/payslip_source.h"

#include "calc/sheet_computation.h"
#include "data/employee_row.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "employees/employee_checks.h"
#include "rules/time_sheet_key.h"

namespace tv {

namespace {

PayslipPayment ReadPayment(const xbase::Cursor& c) {
    PayslipPayment p;
    p.empNo = static_cast<int>(c.getInt(fld::EMPNO));
    p.weekNo = static_cast<int>(c.getInt(fld::WEEKNO));
    p.monthNo = static_cast<int>(c.getInt(fld::MONTHNO));
    p.payNdx = c.getString(fld::PayNdx);
    p.payType = c.getString(fld::PAYTYPE);
    p.payDate = c.getDate(fld::PAYDATE);
    p.payslipNo = static_cast<int>(c.getInt(fld::PSeqNum));
    p.note = c.getString(fld::PS_Note);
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
    p.keptSwCheque = c.getBool(fld::EEKPSCHQ);
    p.taxBasis = c.getString(fld::TAXBASIS);
    p.prsiClass = c.getString(fld::PRSICLASS);
    p.insWeeks = static_cast<int>(c.getInt(fld::INSWEEKS));
    p.prsiClass2 = c.getString(fld::PRSICL2);
    p.insWeeks2 = static_cast<int>(c.getInt(fld::INSWKS2));
    if (c.hasField(fld::PRSICL3)) {
        p.prsiClass3 = c.getString(fld::PRSICL3);
        p.insWeeks3 = static_cast<int>(c.getInt(fld::INSWKS3));
    }
    p.prsiClass4 = c.getString(fld::PRSICL4);
    p.insWeeks4 = static_cast<int>(c.getInt(fld::INSWKS4));
    return p;
}

}  // namespace

PayslipSource::PayslipSource(xbase::Database& db)
    : employee_(db.cursor(tbl::Employee)),
      payment_(db.cursor(tbl::Payment)),
      gross_(db.cursor(tbl::Gross)),
      weekly_(db.cursor(tbl::Weekly)),
      payDed_(db.cursor(tbl::PayDed)) {
    employee_.setTag(tag::EmployeeByNumber);
    payment_.setTag(tag::PaymentByWeekEmployee);
    gross_.setTag(tag::GrossByWeekEmployee);
    weekly_.setTag(tag::WeeklyByWeekEmployee);
    payDed_.setTag(tag::PayDedByWeekEmployee);
    auto account = db.cursor(tbl::Account);
    if (account.first()) {
        company_.name = account.getString(fld::CONAME);
        company_.regNo = account.getString(fld::EMPREGNO);
        company_.mailSubject = account.getString(fld::PS_SUBJ);
        company_.keepPdfs = account.getBool(fld::KEEPPDFS);
    }
}

PayslipLookup PayslipSource::find(int taxWeek, int empNo, std::string_view payNdx) {
    PayslipLookup out;
    const std::string key = TimeSheetKey(taxWeek, empNo, payNdx);
    if (!employee_.seek(key::EmployeeByNumber(empNo).key)) {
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
    const EmployeeRow employee = ReadEmployeeRow(employee_);
    s.employee.firstName = employee.firstName;
    s.employee.lastName = employee.lastName;
    s.employee.ppsn = employee.rsiNo;
    s.employee.department = employee.dept;
    out.password = ReadPayslipPassword(employee.payslipPin);
    s.payment = ReadPayment(payment_);

    gross_.setScope(key, key);
    for (bool ok = gross_.first(); ok; ok = gross_.next())
        s.payLines.push_back({gross_.getString(fld::DESC), gross_.getMoney(fld::UNITS),
                              gross_.getMoney(fld::TOTAL), gross_.getBool(fld::BIK)});
    gross_.clearScope();
    payDed_.setScope(key, key);
    for (bool ok = payDed_.first(); ok; ok = payDed_.next())
        s.deductions.push_back({payDed_.getString(fld::TYPE), payDed_.getString(fld::DESC),
                                payDed_.getMoney(fld::AMT), payDed_.getMoney(fld::ERCONT)});
    payDed_.clearScope();
    if (weekly_.seek(key)) s.holidayPeriods = static_cast<int>(weekly_.getInt(fld::HOLPERS));
    out.slip = std::move(s);
    return out;
}

}  // namespace tv
