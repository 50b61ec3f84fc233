#include "calc/sheet_computation.h"

#include <cctype>
#include <string>

#include "calc/calc_routines.h"
#include "calc/sheet_calc.h"
#include "calc/sheet_steps.h"
#include "rules/time_sheet_key.h"

namespace tv {

namespace {

bool IsYes(const std::string& s) {
    return !s.empty() && std::toupper(static_cast<unsigned char>(s[0])) == 'Y';
}

// The results of the steps that the records are filled from.
struct SheetFigures {
    PeriodFigures f;
    Money lpt;
    SheetDeductions d;
    Money taxRelief;
    SheetPay pay;
    SheetUsc usc;
    SheetPaye paye;
    SheetPrsi prsi;
    SheetNet net;
    int historyWeeks = 0;
    int lastProc = 0;
};

PeriodBasisInput BasisInput(const SheetInput& in, const SheetContext& ctx, const YearToDate& ytd) {
    const EmployeeSnapshot& emp = in.employee;
    PeriodBasisInput b;
    b.payInterval = in.run.payInterval;
    b.taxWeek = in.run.taxWeek;
    b.taxMonth = in.run.taxMonth;
    b.taxBasis = ctx.taxBasisField;
    b.uscW53 = IsYes(emp.uscW53);
    b.holidayPeriods = ctx.holidayPeriods;
    b.nHolWeeks = ctx.weeks.nHolWeeks;
    b.aTaxCredit = emp.aTaxCredit;
    b.aCutOff1 = emp.aCutOff1;
    b.aUscCutOff = emp.aUscCutOff;
    b.creditUsedToDate = ytd.creditUsed;
    b.cutOffUsedToDate = ytd.cutOffUsed;
    return b;
}

void FillEmployee(const SheetInput& in, const SheetContext& ctx, const SheetFigures& x,
                  const SheetResult& r, RecordValues& e) {
    const EmployeeSnapshot& emp = in.employee;
    const YearToDate& ytd = r.ytd;
    e.set("TAXBASIS", ctx.taxBasisField);
    e.set("LastPSN", std::int64_t(r.payslipSeqNo));
    e.set("EMERGWK", std::int64_t(x.paye.emergWk));
    e.set("CUMTXCRD", ytd.creditUsed);
    e.set("CUMPAY", ytd.pay);
    e.set("CumNonGP", ytd.nonGrossPay);
    e.set("CUMTAX", ytd.tax);
    e.set("CUMCUTOFF", ytd.cutOffUsed);
    e.set("CUMNONTAX", ytd.nonTax);
    e.set("CumNetTxlPay", ytd.netTaxable);
    e.set("CumTaxable", ytd.taxable);
    e.set("LASTPROC", std::int64_t(x.lastProc));
    e.set("MEDINSBIK", emp.medInsBik + in.sheet.totals.medInsBik);
    e.set("CUMGSLEVY", ytd.uscGross);
    e.set("CUMUSCPaid", ytd.uscPaid);
    e.set("CumERPSA", ytd.erPrsa);
    e.set("LPT_PAID", ytd.lptPaid);
    e.set("CUMEERSI", ytd.eePrsi);
    e.set("CUMERRSI", ytd.erPrsi);
    e.set("CUMRSI", ytd.prsi);
    e.set("INSWEEKS",
          std::int64_t(emp.insWeeks + x.prsi.insWeeks + x.historyWeeks - x.prsi.priorWeeks));
    e.set("CUMDBNTX", ytd.dbNonTax);
    e.set("CUMNETT", ytd.net);
    e.set("CUMACTPAY", ytd.actualPay);
}

// The payment's pay, tax and deduction fields.
void FillPaymentPayAndTax(const SheetInput& in, const SheetContext& ctx, const SheetFigures& x,
                          const SheetResult& r, RecordValues& p) {
    const EmployeeSnapshot& emp = in.employee;
    const TimeSheetTotals& t = in.sheet.totals;
    const YearToDate& ytd = r.ytd;
    const PeriodFigures& f = x.f;
    const SheetDeductions& d = x.d;
    const Money tax = x.paye.tax.tax;
    const Money sheetCutOff = x.paye.tax.sheetCutOff;
    const bool basisE = f.taxBasis == 'E';
    p.set("EMPNO", std::int64_t(emp.empNo));
    p.set("WEEKNO", std::int64_t(in.run.taxWeek));
    p.set("PayNdx", in.sheet.payNdx);
    p.set("PAYDATE", in.run.payDate);
    p.set("MONTHNO", std::int64_t(in.run.taxMonth));
    p.set("PAYTYPE", ctx.payIntervalLetter);
    p.set("TAXCREDIT", basisE ? Money() : x.paye.sheetCredit);
    p.set("GROSS_PAY", x.pay.gross);
    p.set("GP_TODATE", ytd.pay);
    p.set("NonGrPay", t.nonGrPay);
    p.set("NonGPTD", ytd.nonGrossPay);
    p.set("NonTaxDeds", x.taxRelief);
    p.set("CUMNONTAX", ytd.nonTax);
    p.set("PS_Note", emp.psNote);
    p.set("TAXPDPER", tax);
    p.set("USCPAID", x.usc.usc);
    p.set("PT_USCPaid", in.others.totals.O_USC_Pd + x.usc.usc);
    p.set("PT_TaxPaid", in.others.totals.O_TaxPaid + tax);
    p.set("PT_TxlPay", in.others.totals.O_G_TxlPay + x.paye.sheetNetTaxable);
    p.set("TC_TODATE", ytd.creditUsed);
    p.set("CUMTXPD", ytd.tax);
    p.set("CUMCUTOFF", ytd.cutOffUsed);
    p.set("PERCUTOFF", sheetCutOff);
    p.set("PERLORATE", x.paye.tax.standardRateTax);
    p.set("PERHIRATE", x.paye.tax.higherRateTax);
    p.set("STDTXCRD", basisE ? Money() : f.periodCredit);
    p.set("STDCUTOFF", basisE ? sheetCutOff : f.periodCutOff);
    p.set("STD_RATE", Money::fromEuros(20));
    p.set("HI_RATE", Money::fromEuros(40));
    p.set("PRSA_EE", d.prsaEe);
    p.set("PRSA_ER", d.prsaEr);
    p.set("RAC_AMT", d.rac);
    p.set("PRD_AMT", d.prd);
    p.set("PENSION", d.pension);
    p.set("HEALTH", d.health);
    p.set("DEDUCT1", d.general[0]);
    p.set("DEDUCT2", d.general[1]);
    p.set("DEDUCT3", d.general[2]);
    p.set("BIK_AMT", t.bikAmt);
    p.set("MEDINSBIK", t.medInsBik);
    p.set("SBR_AMT", t.sbrAmt);
    p.set("PHI_AMT", t.phiAmt);
    p.set("LS_TAX", t.lsTax);
    p.set("LS_NONTAX", t.lsNonTax);
    p.set("DB_NONTAX", in.sheet.dbNonTax);
    p.set("EEKPSCHQ", in.sheet.eekPsChq);
    p.set("DB_MATER", in.sheet.dbMater);
    p.set("NONTXPYPER", t.nonTaxable);
    p.set("TXLPAYPER", x.paye.sheetNetTaxable);
    p.set("NetTxlPayTD", ytd.netTaxable);
    p.set("CSOKEY", emp.csoType + emp.csoCate);
    p.set("NESCODE", emp.nesCode);
    p.set("EXTFMUSC", emp.extFmUsc);
    p.set("BASICPAY", emp.basicPay);
    p.set("RPNNum", emp.rpnNum);
}

// The payment's USC, PRSI and net fields, after FillPaymentPayAndTax.
void FillPaymentUscPrsiNet(const SheetInput& in, const SheetContext& ctx, const SheetFigures& x,
                           const SheetResult& r, RecordValues& p) {
    const EmployeeSnapshot& emp = in.employee;
    const TimeSheetTotals& t = in.sheet.totals;
    const YearToDate& ytd = r.ytd;
    const SheetPrsi& prsi = x.prsi;
    p.set("GL_GROSS", x.usc.uscGross);
    p.set("CUMPDLEVY", ytd.uscPaid);
    for (std::size_t i = 0; i < 4; ++i)
        p.set("USCRate" + std::to_string(i + 1), ctx.uscRates[i] * 100);
    for (std::size_t i = 0; i < 3; ++i)
        p.set("USCCO" + std::to_string(i + 1), x.f.uscCutOffToDate[i]);
    p.set("LPT_PAID", x.lpt);
    p.set("USC_W53", x.f.week53Sheet ? (emp.uscW53.empty() ? std::string("N") : emp.uscW53)
                                     : std::string("N"));
    if (emp.ceased) {
        p.set("FINISHDATE", emp.finishDate);
        p.set("AFTERP45", true);
    }
    p.set("INSWEEKS", std::int64_t(prsi.insWeeks));
    if (!prsi.priorClass.empty()) {
        p.set("PRSICL2", prsi.priorClass);
        p.set("INSWKS2", std::int64_t(-prsi.priorWeeks));
    }
    if (IsYes(emp.extPrsi)) p.set("EXT_PRSI", std::string("Y"));
    p.set("PRSICLASS", prsi.prsiClass);
    p.set("EE_RSI", prsi.eePrsi);
    p.set("ER_RSI", prsi.erPrsi);
    p.set("TOT_RSI", prsi.eePrsi + prsi.erPrsi);
    p.set("PT_EEPrsi", in.others.totals.O_EE_PRSI + prsi.eePrsi);
    p.set("PT_ERPrsi", in.others.erPrsi + prsi.erPrsi);
    p.set("EE_RSI_TD", ytd.eePrsi);
    p.set("ER_RSI_TD", ytd.erPrsi);
    p.set("TOT_RSI_TD", ytd.prsi);
    p.set("NETPAYPER", x.net.netPay);
    p.set("NETPAYTD", ytd.net);
    p.set("PRSI_ALLOW", Money());
    p.set("EE_RATE2", Money());
    p.set("EERSIRATE", prsi.prsi.oyee_rate);
    p.set("ERRSIRATE", prsi.prsi.oyer_rate);
    p.set("TAXBASIS", std::string(1, x.f.taxBasis));
    p.set("ACTPAY", x.net.actualPay);
    p.set("ACTPAYTD", ytd.actualPay);
    p.set("USC_EXMPT", SheetUscExemptAmount(in));
    p.set("PRSI_EXMPT", t.prsiExmpt);
    p.set("NTUSC_EXM", t.ntUscExm);
    p.set("NTPRSI_EXM", t.ntPrsiExm);
    p.set("EE_PGROSS", prsi.eeBasis);
    p.set("ER_PGROSS", prsi.erBasis);
    const bool nothingToReport = x.paye.sheetNetTaxable.isZero() && x.paye.tax.tax.isZero() &&
                                 prsi.eePrsi.isZero() && prsi.erPrsi.isZero() && x.lpt.isZero() &&
                                 x.usc.usc.isZero() && t.lsTax.isZero() && t.lsNonTax.isZero() &&
                                 t.grossPay.isZero();
    p.set("SubmitCfm", std::string(ctx.contract || nothingToReport ? "X" : "N"));
    p.set("PSeqNum", std::int64_t(r.payslipSeqNo));
}

}  // namespace

SheetResult ComputeSheet(const SheetInput& in) {
    const SheetContext ctx = MakeSheetContext(in);
    const int nHolWeeks = ctx.weeks.nHolWeeks;
    SheetResult r;
    r.key = TimeSheetKey(in.run.taxWeek, in.employee.empNo, in.sheet.payNdx);
    r.netToGross = in.sheet.netToGross;
    r.payslipSeqNo = in.employee.lastPsn + 1;

    SheetFigures x;
    OpeningFigures opening = OpeningYearToDate(in);
    YearToDate& ytd = r.ytd;
    ytd = opening.ytd;
    r.historyClassMoves = std::move(opening.historyClassMoves);
    r.historyUsed = opening.historyUsed;
    x.historyWeeks = opening.historyWeeks;

    x.f = DerivePeriodFigures(BasisInput(in, ctx, ytd));
    // Local property tax and standing deductions: main sheet only.
    if (ctx.mainSheet)
        x.lpt = SpreadOverRemainingPeriods(ctx.holidayPeriods, RunPeriodNumber(in.run),
                                           ctx.payIntervalLetter, ytd.lptPaid, in.employee.lptAmt);
    x.d = StandingForSheet(in, ctx.holidayPeriods, nHolWeeks);
    r.previousEmploymentsUsed = AddPreviousEmployments(in.previousEmployments, ytd);
    x.taxRelief = x.d.prsaAllowance + x.d.taxRelief;
    ytd.nonTax += x.taxRelief;

    x.pay = SheetPayFor(in, ctx, x.f, x.d, ytd);
    x.usc = ComputeSheetUsc(in, ctx, x.f, x.d, x.pay.taxable, ytd);
    x.paye = ComputeSheetPaye(in, ctx, x.f, x.pay, x.taxRelief, ytd);
    x.prsi = ComputeSheetPrsi(in, ctx, x.d, x.pay.gross, ytd);
    r.classMoves = x.prsi.classMoves;

    r.deductionLines = DeductionLines(in, x.d, ctx.holidayPeriods, x.lpt);
    x.net = ComputeSheetNet(in, x.d, x.pay.gross, x.paye.tax.tax, x.prsi.eePrsi, x.usc.usc, x.lpt,
                            r.deductionLines, ytd);
    x.lastProc = in.run.taxWeek + nHolWeeks;
    r.prsaInfo = PrsaInfoRecord(in, x.d, nHolWeeks);

    FillEmployee(in, ctx, x, r, r.employee);
    FillPaymentPayAndTax(in, ctx, x, r, r.payment);
    FillPaymentUscPrsiNet(in, ctx, x, r, r.payment);

    r.tax = x.paye.tax.tax;
    r.usc = x.usc.usc;
    r.eePrsi = x.prsi.eePrsi;
    r.erPrsi = x.prsi.erPrsi;
    r.netPay = x.net.netPay;
    r.actualPay = x.net.actualPay;
    return r;
}

}  // namespace tv
