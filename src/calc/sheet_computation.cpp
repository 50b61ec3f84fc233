/*
 * Runs the gross-to-net calculation of one time sheet. It builds the sheet context, opens the
 * year-to-date figures and calls the steps of calc/sheet_steps.h in a fixed order. The steps that
 * take the result's YearToDate add this sheet's figures to that one record, so each later step
 * sees what the earlier ones added. Pay must come before USC, PAYE and PRSI, which read it, and
 * the deduction lines must exist before net pay sums them. Step results gather in a local
 * SheetFigures, from which the employee update and the payment are filled last.
 */
#include "calc/sheet_computation.h"

#include <cctype>
#include <string>

#include "calc/calc_routines.h"
#include "calc/sheet_calc.h"
#include "calc/sheet_steps.h"
#include "rules/time_sheet_key.h"

namespace tv {

namespace {

// Only a first character of 'y' or 'Y' counts as yes, so "Yes" and "y" pass, while an empty string
// is no.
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
    // The insured weeks summed over the earlier employment's non-blank classes; it stays zero
    // unless OpeningYearToDate took that history.
    int historyWeeks = 0;
    // The tax week plus the holiday weeks paid in advance with it: week 10 with 2 holiday weeks
    // gives 12.
    int lastProc = 0;
};

// Called with the opening figures plus nothing of this sheet. The credit and cut-off used so far
// are the amounts the period's own credit and cut-off are derived against. taxBasis is the
// context's field, already "E" where the employee's was blank.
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

SheetEmployeeUpdate EmployeeUpdate(const SheetInput& in, const SheetContext& ctx,
                                   const SheetFigures& x, const SheetResult& r) {
    const EmployeeSnapshot& emp = in.employee;
    SheetEmployeeUpdate e;
    e.taxBasis = ctx.taxBasisField;
    e.lastPsn = r.payslipSeqNo;
    e.emergWk = x.paye.emergWk;
    e.lastProc = x.lastProc;
    // The benefit to date is carried forward by adding this sheet's amount to the employee's.
    e.medInsBik = emp.medInsBik + in.sheet.totals.medInsBik;
    // Example: 10 weeks held, 1 week on this sheet, 4 weeks from history and 1 prior week gives 10
    // + 1 + 4 - 1 = 14. priorWeeks is set only on a supplementary sheet that replaces its main
    // sheet's class, so those weeks come off the count.
    e.insWeeks = emp.insWeeks + x.prsi.insWeeks + x.historyWeeks - x.prsi.priorWeeks;
    return e;
}

// The payment's pay, tax and deduction members.
void FillPaymentPayAndTax(const SheetInput& in, const SheetContext& ctx, const SheetFigures& x,
                          const SheetResult& r, SheetPayment& p) {
    const EmployeeSnapshot& emp = in.employee;
    const TimeSheetTotals& t = in.sheet.totals;
    const YearToDate& ytd = r.ytd;
    const PeriodFigures& f = x.f;
    const SheetDeductions& d = x.d;
    const Money tax = x.paye.tax.tax;
    const Money sheetCutOff = x.paye.tax.sheetCutOff;
    // On basis 'E' the payment shows no credit, and its period cut-off is the sheet's own cut-off
    // rather than the derived standard one.
    const bool basisE = f.taxBasis == 'E';
    p.empNo = emp.empNo;
    p.weekNo = in.run.taxWeek;
    p.payNdx = in.sheet.payNdx;
    p.holidayPeriods = ctx.holidayPeriods;
    p.payDate = in.run.payDate;
    p.monthNo = in.run.taxMonth;
    p.payType = ctx.payIntervalLetter;
    p.taxCredit = basisE ? Money() : x.paye.sheetCredit;
    p.grossPay = x.pay.gross;
    p.grossPayToDate = ytd.pay;
    p.nonGrossPay = t.nonGrPay;
    p.nonGrossPayToDate = ytd.nonGrossPay;
    p.taxRelief = x.taxRelief;
    p.taxReliefToDate = ytd.nonTax;
    p.note = emp.psNote;
    p.tax = tax;
    p.usc = x.usc.usc;
    // Each of the three period figures adds the other processed sheets of the period to this one.
    // The payment therefore holds the whole period, not just this sheet.
    p.periodUscPaid = in.others.totals.O_USC_Pd + x.usc.usc;
    p.periodTaxPaid = in.others.totals.O_TaxPaid + tax;
    p.periodTaxablePay = in.others.totals.O_G_TxlPay + x.paye.sheetNetTaxable;
    p.creditToDate = ytd.creditUsed;
    p.taxToDate = ytd.tax;
    p.cutOffToDate = ytd.cutOffUsed;
    p.sheetCutOff = sheetCutOff;
    p.standardRateTax = x.paye.tax.standardRateTax;
    p.higherRateTax = x.paye.tax.higherRateTax;
    p.periodCredit = basisE ? Money() : f.periodCredit;
    p.periodCutOff = basisE ? sheetCutOff : f.periodCutOff;
    // These are fixed percent values written on every payment, whatever the employee's figures.
    p.standardRate = Money::fromEuros(20);
    p.higherRate = Money::fromEuros(40);
    p.prsaEe = d.prsaEe;
    p.prsaEr = d.prsaEr;
    p.rac = d.rac;
    p.prd = d.prd;
    p.pension = d.pension;
    p.health = d.health;
    p.general = d.general;
    p.bik = t.bikAmt;
    p.medInsBik = t.medInsBik;
    p.sbr = t.sbrAmt;
    p.phi = t.phiAmt;
    p.lumpSumTaxable = t.lsTax;
    p.lumpSumNonTaxable = t.lsNonTax;
    p.dbNonTax = in.sheet.dbNonTax;
    p.keptSwCheque = in.sheet.eekPsChq;
    p.dbMaternity = in.sheet.dbMater;
    p.nonTaxablePay = t.nonTaxable;
    p.netTaxablePay = x.paye.sheetNetTaxable;
    p.netTaxableToDate = ytd.netTaxable;
    // The two strings are joined as they stand, with no separator.
    p.csoKey = emp.csoType + emp.csoCate;
    p.nesCode = emp.nesCode;
    p.extFmUsc = emp.extFmUsc;
    p.basicPay = emp.basicPay;
    p.rpnNum = emp.rpnNum;
}

// The payment's USC, PRSI and net members.
void FillPaymentUscPrsiNet(const SheetInput& in, const SheetContext& ctx, const SheetFigures& x,
                           const SheetResult& r, SheetPayment& p) {
    const EmployeeSnapshot& emp = in.employee;
    const TimeSheetTotals& t = in.sheet.totals;
    const YearToDate& ytd = r.ytd;
    const SheetPrsi& prsi = x.prsi;
    p.uscGross = x.usc.uscGross;
    p.uscPaidToDate = ytd.uscPaid;
    // The context holds the rates as fractions, divided by 100 in MakeSheetContext. They are
    // multiplied back to percent for the payment.
    for (std::size_t i = 0; i < 4; ++i) p.uscRates[i] = ctx.uscRates[i] * 100;
    p.uscCutOffToDate = x.f.uscCutOffToDate;
    p.lpt = x.lpt;
    // The employee's flag is written only on a week-53 sheet where the flag is non-empty; in every
    // other case the field is "N".
    p.uscWeek53 = x.f.week53Sheet && !emp.uscW53.empty() ? emp.uscW53 : std::string("N");
    // For an employee who has not ceased, both optionals stay empty, so the writer leaves the
    // row's fields as they were.
    if (emp.ceased) {
        p.finishDate = emp.finishDate;
        p.afterP45 = true;
    }
    p.insWeeks = prsi.insWeeks;
    if (!prsi.priorClass.empty()) {
        p.secondClass = prsi.priorClass;
        // The prior weeks are stored negated: one week taken off the main sheet's class is written
        // as -1.
        p.secondWeeks = -prsi.priorWeeks;
    }
    // Otherwise the optional stays empty, so the field is written only for an excluded employee.
    if (IsYes(emp.extPrsi)) p.extPrsi = std::string("Y");
    p.prsiClass = prsi.prsiClass;
    p.eePrsi = prsi.eePrsi;
    p.erPrsi = prsi.erPrsi;
    p.totalPrsi = prsi.eePrsi + prsi.erPrsi;
    p.periodEePrsi = in.others.totals.O_EE_PRSI + prsi.eePrsi;
    p.periodErPrsi = in.others.erPrsi + prsi.erPrsi;
    p.eePrsiToDate = ytd.eePrsi;
    p.erPrsiToDate = ytd.erPrsi;
    p.prsiToDate = ytd.prsi;
    p.netPay = x.net.netPay;
    p.netPayToDate = ytd.net;
    p.prsiAllowance = Money();
    p.eeRate2 = Money();
    p.eePrsiRate = prsi.prsi.oyee_rate;
    p.erPrsiRate = prsi.prsi.oyer_rate;
    p.taxBasis = std::string(1, x.f.taxBasis);
    p.actualPay = x.net.actualPay;
    p.actualPayToDate = ytd.actualPay;
    p.uscExempt = SheetUscExemptAmount(in);
    p.prsiExempt = t.prsiExmpt;
    p.nonTaxableUscExempt = t.ntUscExm;
    p.nonTaxablePrsiExempt = t.ntPrsiExm;
    p.eePrsiBasis = prsi.eeBasis;
    p.erPrsiBasis = prsi.erBasis;
    // True only when every listed figure of the sheet is zero, in which case there is nothing to
    // send.
    const bool nothingToReport = x.paye.sheetNetTaxable.isZero() && x.paye.tax.tax.isZero() &&
                                 prsi.eePrsi.isZero() && prsi.erPrsi.isZero() && x.lpt.isZero() &&
                                 x.usc.usc.isZero() && t.lsTax.isZero() && t.lsNonTax.isZero() &&
                                 t.grossPay.isZero();
    // "X" marks a payment that is not to be sent: a contract employee's, or one with nothing to
    // report. Every other payment is "N".
    p.submitCfm = std::string(ctx.contract || nothingToReport ? "X" : "N");
    p.payslipNo = r.payslipSeqNo;
    p.exclusionOrder = std::string(ctx.exclusionOrder ? "Y" : "N");
    p.contract = ctx.contract;
}

}  // namespace

// MakeSheetContext throws std::invalid_argument when the pay interval has no letter, before any
// figure is worked.
SheetResult ComputeSheet(const SheetInput& in) {
    const SheetContext ctx = MakeSheetContext(in);
    const int nHolWeeks = ctx.weeks.nHolWeeks;
    SheetResult r;
    r.key = TimeSheetKey(in.run.taxWeek, in.employee.empNo, in.sheet.payNdx);
    r.netToGross = in.sheet.netToGross;
    // The new payslip number is one past the employee's last: 41 becomes 42. Both the employee
    // update and the payment read it from here.
    r.payslipSeqNo = in.employee.lastPsn + 1;

    SheetFigures x;
    // The history moves and the history flag are taken over from the opening figures. historyWeeks
    // feeds the employee's insured weeks later.
    OpeningFigures opening = OpeningYearToDate(in);
    YearToDate& ytd = r.ytd;
    ytd = opening.ytd;
    r.historyClassMoves = std::move(opening.historyClassMoves);
    r.historyUsed = opening.historyUsed;
    x.historyWeeks = opening.historyWeeks;

    // The period figures are derived from the opening figures alone, before previous employments
    // or any of this sheet's amounts are added.
    x.f = DerivePeriodFigures(BasisInput(in, ctx, ytd));
    // Local property tax and standing deductions: main sheet only.
    if (ctx.mainSheet)
        x.lpt = SpreadOverRemainingPeriods(ctx.holidayPeriods, RunPeriodNumber(in.run),
                                           ctx.payIntervalLetter, ytd.lptPaid, in.employee.lptAmt);
    // A supplementary sheet, or one without a deduction row, gets empty deductions here, and later
    // no deduction lines and no PRSA record.
    x.d = StandingForSheet(in, ctx.holidayPeriods, nHolWeeks);
    r.previousEmploymentsUsed = AddPreviousEmployments(in.previousEmployments, ytd);
    // The PRSA allowance and the relieved standing deductions make up the sheet's relief. It joins
    // the relief to date before PAYE takes it off taxable pay.
    x.taxRelief = x.d.prsaAllowance + x.d.taxRelief;
    ytd.nonTax += x.taxRelief;

    x.pay = SheetPayFor(in, ctx, x.f, x.d, ytd);
    x.usc = ComputeSheetUsc(in, ctx, x.f, x.d, x.pay.taxable, ytd);
    x.paye = ComputeSheetPaye(in, ctx, x.f, x.pay, x.taxRelief, ytd);
    // PRSI is charged on gross pay, not on taxable pay.
    x.prsi = ComputeSheetPrsi(in, ctx, x.d, x.pay.gross, ytd);
    r.classMoves = x.prsi.classMoves;

    r.deductionLines = DeductionLines(in, x.d, ctx.holidayPeriods, x.lpt);
    x.net = ComputeSheetNet(in, x.d, x.pay.gross, x.paye.tax.tax, x.prsi.eePrsi, x.usc.usc, x.lpt,
                            r.deductionLines, ytd);
    x.lastProc = in.run.taxWeek + nHolWeeks;
    r.prsaInfo = PrsaInfoRecord(in, x.d, nHolWeeks);

    // The employee update and the payment read the same finished figures, so these two calls may
    // run in either order.
    r.employee = EmployeeUpdate(in, ctx, x, r);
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
