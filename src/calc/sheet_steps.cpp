/*
 * Implements the steps of one sheet's calculation: the context, the opening year-to-date, previous
 * employments, standing deductions with the PRSA allowance, deduction lines, the PRSA record, USC,
 * PAYE, PRSI and net pay. Steps that take YearToDate& add this sheet's amounts to it, so their
 * order decides what each one sees as the figures to date. A supplementary sheet (payNdx other
 * than "01") gets no standing deductions, no deduction lines and no PRSA record. Under an
 * exclusion order, tax and USC are worked and then set to zero, and the pay stays out of the
 * taxable figures to date.
 */
#include "calc/sheet_steps.h"

#include <cctype>
#include <utility>

#include "calc/net_to_gross.h"
#include "calc/prsa_limits.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// Only a first character of 'y' or 'Y' counts as yes; an empty string is no.
bool IsYes(const std::string& s) {
    return !s.empty() && std::toupper(static_cast<unsigned char>(s[0])) == 'Y';
}

// Stamps each line with the employee, the tax week and the sheet index. Optionals passed empty
// leave those fields of the row as they were.
SheetDeductionLine MakeDeductionLine(const SheetInput& in, std::string_view type, std::string desc,
                                     Money amount, std::optional<bool> noTax,
                                     std::optional<bool> noPrsi, std::string nomCode,
                                     std::optional<Money> erCont, std::optional<std::string> nomEr,
                                     std::optional<bool> noLevy) {
    SheetDeductionLine r;
    r.empNo = in.employee.empNo;
    r.type = std::string(type);
    r.weekNo = in.run.taxWeek;
    r.payNdx = in.sheet.payNdx;
    r.desc = std::move(desc);
    r.amount = amount;
    r.noTax = noTax;
    r.noPrsi = noPrsi;
    r.nomCode = std::move(nomCode);
    r.erCont = erCont;
    r.nomEr = std::move(nomEr);
    r.noLevy = noLevy;
    return r;
}

// The emergency periods counted before the sheet.  A supplementary sheet
// belongs to the emergency period of its main sheet: when the main sheet of
// this period has already counted the period, the supplementary sheet is
// taxed as of that period.  The net-to-gross trials ask the same.
int EmergencyPeriodsBefore(const SheetInput& in, const SheetContext& ctx) {
    const int counted = in.employee.emergWk;
    if (!ctx.mainSheet && in.others.priorPrimary && in.others.ptTaxBasis == 'E' && counted > 0)
        return counted - 1;
    return counted;
}

// The context of the net-to-gross trials: the same run, employee and
// deductions the sheet's own steps use.
TrialNetPayContext TrialContext(const SheetInput& in, const SheetContext& ctx,
                                const SheetDeductions& d, const YearToDate& ytd) {
    const EmployeeSnapshot& emp = in.employee;
    TrialNetPayContext t;
    t.payInterval = in.run.payInterval;
    t.taxWeek = in.run.taxWeek;
    t.taxMonth = in.run.taxMonth;
    t.payDate = in.run.payDate;
    t.newPrsiRates = NewPrsiRatesApply(in.run.payDate);
    t.taxBasis = ctx.taxBasisField;
    t.uscW53 = IsYes(emp.uscW53);
    t.ppsnBlank = TrimBlanksA(emp.rsiNo).empty();
    t.emergencyPeriods = EmergencyPeriodsBefore(in, ctx);
    t.aTaxCredit = emp.aTaxCredit;
    t.aCutOff1 = emp.aCutOff1;
    t.aUscCutOff = emp.aUscCutOff;
    t.uscRates = ctx.uscRates;
    t.creditUsedToDate = ytd.creditUsed;
    t.cutOffUsedToDate = ytd.cutOffUsed;
    t.prsiFlags = emp.prsiFlags;
    t.extPrsi = IsYes(emp.extPrsi);
    t.uscGrossOfClassesA8A9 = in.uscGrossOfClassesA8A9;
    t.inclHols = in.sheet.inclHols;
    t.holPers = in.sheet.holPers;
    t.spInsWks = in.sheet.spInsWks;
    // The trials take off the same tax and PRSI reliefs as the sheet's own steps, so the gross
    // they solve for agrees with the one processing then taxes.
    t.relievedStandingDeductions = d.taxRelief;
    t.prsiRelievedDeductions = d.prsiReliefBoth;
    t.others = in.others.totals;
    t.otherProc = in.others.any;
    return t;
}

}  // namespace

SheetContext MakeSheetContext(const SheetInput& in) {
    const SheetSnapshot& sheet = in.sheet;
    SheetContext ctx;
    ctx.payIntervalLetter = std::string(PayIntervalLetter(in.run.payInterval));
    ctx.taxBasisField =
        TrimBlanksA(in.employee.taxBasis).empty() ? std::string("E") : in.employee.taxBasis;
    ctx.mainSheet = sheet.mainSheet();
    ctx.contract = in.employee.prsiFlags.contract;
    ctx.exclusionOrder = IsYes(in.employee.exlOrd);
    // Holiday periods count only when the sheet includes holidays.
    ctx.holidayPeriods = sheet.inclHols ? sheet.holPers : 0;
    ctx.prsiSheet = PrsiSheet{in.run.payInterval, in.run.taxMonth, in.run.payDate,
                              sheet.inclHols,     sheet.holPers,   sheet.spInsWks};
    ctx.weeks = CalcInsurableWeeks(ctx.prsiSheet);
    ctx.bands = SetPrsiThresholds(ctx.prsiSheet, ctx.weeks.nHolWeeks);
    // Percent becomes a fraction, so 4.5 becomes 0.045. FillPaymentUscPrsiNet multiplies it back
    // for the payment.
    for (std::size_t i = 0; i < 4; ++i) ctx.uscRates[i] = in.employee.uscRates[i] / 100;
    return ctx;
}

// ---- Previous employment --------------------------------------------------

OpeningFigures OpeningYearToDate(const SheetInput& in) {
    // The employee's figures to date hold the whole year as written: every
    // payment, an adjustment sent before any period was paid among them,
    // and the earlier employments already taken.  They are never set aside
    // for want of a period paid.
    OpeningFigures o;
    o.ytd = in.employee.ytd;
    // The earlier employment is added only on the first period paid that is not the year's first
    // run, and only when its history has figures. Otherwise the employee's figures come back
    // unchanged.
    if (in.employee.lastProc > 0 || FirstPayRun(in.run) || !in.history || !in.history->anyFigures())
        return o;
    // The first period paid takes the employment earlier in the year on top
    // of what the year already holds.
    const EmploymentHistory& h = *in.history;
    YearToDate& ytd = o.ytd;
    ytd.pay += h.mysGrsPay;
    ytd.taxable += h.mysGrsPay;
    ytd.netTaxable += h.thisEmpPay;
    ytd.tax += h.thisEmpTax;
    // The relief to date takes the gap between the earlier gross and its taxable pay: 30,000 gross
    // with 28,000 taxable adds 2,000.
    ytd.nonTax += h.mysGrsPay - h.thisEmpPay;
    ytd.prsi += h.totalEe + h.totalEr;
    ytd.uscPaid += h.mysUscPd;
    // Earlier net is gross less tax, employee PRSI and USC paid.
    ytd.net += h.mysGrsPay - h.thisEmpTax - h.totalEe - h.mysUscPd;
    ytd.eePrsi += h.totalEe;
    ytd.erPrsi += h.totalEr;
    ytd.uscGross += h.grossLevy;
    ytd.lptPaid += h.mysLpt;
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string cls = TrimBlanksA(h.prsiClass[i]);
        // Blank classes add neither a move nor weeks.
        if (cls.empty()) continue;
        o.historyClassMoves.push_back({cls, h.insWeeks[i]});
        o.historyWeeks += h.insWeeks[i];
    }
    o.historyUsed = true;
    return o;
}

// Its pay is added to taxable and net taxable pay too, so reliefs already in
// the figures are kept.
std::vector<std::uint32_t> AddPreviousEmployments(const std::vector<PreviousEmploymentRow>& rows,
                                                  YearToDate& ytd) {
    std::vector<std::uint32_t> used;
    for (const PreviousEmploymentRow& p : rows) {
        // A row with all four amounts zero is skipped and not listed as used.
        if (p.p45Pay.isZero() && p.p45Tax.isZero() && p.p45UscGross.isZero() &&
            p.p45UscPaid.isZero())
            continue;
        ytd.pay += p.p45Pay;
        ytd.tax += p.p45Tax;
        ytd.taxable += p.p45Pay;
        ytd.netTaxable += p.p45Pay;
        ytd.uscGross += p.p45UscGross;
        ytd.uscPaid += p.p45UscPaid;
        ytd.net += p.p45Pay - p.p45Tax - p.p45UscPaid;
        used.push_back(p.recNo);
    }
    return used;
}

// ---- Pension and PRSA -----------------------------------------------------

SheetDeductions StandingForSheet(const SheetInput& in, int holidayPeriods, int nHolWeeks) {
    SheetDeductions d;
    if (!in.sheet.mainSheet() || !in.deductions) return d;
    const StandingDeductions& s = *in.deductions;
    // Each amount covers this period and the holiday periods paid with it: 2 holiday periods
    // multiply it by 3.
    const int periods = holidayPeriods + 1;
    if (s.penActive) {
        d.pension = s.pension * periods;
        if (s.penNoTax) d.relievedPension = d.pension;
    }
    if (s.healthAct) d.health = s.health * periods;
    if (s.prsaActive) {
        d.prsaEe = s.prsaEe * periods;
        d.prsaEr = s.prsaEr * periods;
    }
    if (s.racActive) {
        d.rac = s.racAmt * periods;
        if (s.racNoTax) d.relievedRac = d.rac;
    }
    if (s.prdActive) d.prd = s.prdAmt * periods;
    for (std::size_t i = 0; i < 3; ++i)
        if (s.general[i].active) d.general[i] = s.general[i].amount;

    // The PRSA flag comes from the deduction row. The allowance is worked after the pension and
    // RAC, so their relieved amounts feed its limit.
    PrsaEmployee prsa = in.employee.prsa;
    prsa.prsaActive = s.prsaActive;
    const PrsaAllowanceResult allowance =
        CalcPrsaAllowance(prsa, in.run.taxWeek, nHolWeeks, in.priorPrsaRelief, d.prsaEe,
                          d.relievedRac, d.relievedPension);
    d.prsaAllowance = allowance.allowance;
    d.prsaPercent = allowance.nCalcPerCent;

    // PRD is always relieved; pension and RAC only where marked no-tax.
    d.taxRelief = d.relievedPension + d.relievedRac + d.prd;
    if (s.healthAct && s.hlthNoTax) d.taxRelief += d.health;
    if (s.healthAct && s.hlthNoRsi) d.prsiReliefBoth += d.health;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& g = s.general[i];
        if (!g.active) continue;
        if (g.noTax) d.taxRelief += d.general[i];
        if (g.noLevy) d.uscRelief += d.general[i];
        if (g.noRsi) d.prsiReliefBoth += d.general[i];
    }
    // PRD lowers only the employer's PRSI basis; prsiReliefBoth lowers both.
    d.prsiReliefEmployer = d.prd;
    return d;
}

std::vector<SheetDeductionLine> DeductionLines(const SheetInput& in, const SheetDeductions& d,
                                               int holidayPeriods, Money lpt) {
    std::vector<SheetDeductionLine> lines;
    // A supplementary sheet gets no lines at all, not even LPT.
    if (!in.sheet.mainSheet()) return lines;
    const int periods = holidayPeriods + 1;
    if (in.deductions) {
        const StandingDeductions& s = *in.deductions;
        if (s.penActive)
            lines.push_back(MakeDeductionLine(in, "P", s.penDesc, d.pension, s.penNoTax, false,
                                              s.nomPen, s.erPenCont * periods, s.nomPenEr, {}));
        if (s.healthAct)
            lines.push_back(MakeDeductionLine(in, "H", s.healthDesc, d.health, s.hlthNoTax,
                                              s.hlthNoRsi, s.nomHlth, s.hlthErCont * periods,
                                              s.nomHlthEr, {}));
        // General deductions 1–3 take the types "1" to "3" in array order.
        static constexpr std::string_view kGeneralTypes[] = {"1", "2", "3"};
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& g = s.general[i];
            if (g.active)
                lines.push_back(MakeDeductionLine(in, kGeneralTypes[i], g.desc, d.general[i],
                                                  g.noTax, g.noRsi, g.nomEe, g.erCont, g.nomEr,
                                                  g.noLevy));
        }
        if (s.prsaActive)
            lines.push_back(MakeDeductionLine(in, "S", "PRSA", d.prsaEe, true, {}, s.nomPrsa,
                                              d.prsaEr, s.nomPrsaEr, {}));
        if (s.prdActive)
            lines.push_back(
                MakeDeductionLine(in, "D", "ASC", d.prd, true, {}, s.nomPrd, {}, {}, {}));
        if (s.racActive)
            lines.push_back(
                MakeDeductionLine(in, "R", "RAC", d.rac, s.racNoTax, {}, s.nomRac, {}, {}, {}));
    }
    // An LPT line is written only for a positive amount. Its nominal code is blank when there is
    // no deduction row.
    if (lpt > Money())
        lines.push_back(MakeDeductionLine(in, "T", "LPT", lpt, {}, {},
                                          in.deductions ? in.deductions->nomLpt : std::string(), {},
                                          {}, {}));
    return lines;
}

std::optional<SheetPrsaInfo> PrsaInfoRecord(const SheetInput& in, const SheetDeductions& d,
                                            int nHolWeeks) {
    if (!in.sheet.mainSheet() || !in.deductions || !in.deductions->prsaActive) return std::nullopt;
    const EmployeeSnapshot& emp = in.employee;
    // The end week is the tax week plus the holiday weeks: week 10 with 2 gives 12.
    const int lastProc = in.run.taxWeek + nHolWeeks;
    SheetPrsaInfo p;
    p.payDate = in.run.payDate;
    p.schemeRef = emp.prsaScheme;
    p.providerId = emp.provId;
    p.empNo = emp.empNo;
    p.prsaEe = d.prsaEe;
    p.allowance = d.prsaAllowance;
    p.annualEarnings = emp.prsa.annSalary;
    p.percent = d.prsaPercent;
    p.prsaEr = d.prsaEr;
    p.endWeek = lastProc;
    p.startWeek = lastProc - (in.run.taxWeek - nHolWeeks);
    p.pension = d.pension;
    p.relievedRac = d.relievedRac;
    p.dob = emp.prsa.dob;
    p.weekNo = in.run.taxWeek;
    p.payNdx = in.sheet.payNdx;
    return p;
}

// ---- USC ---------------------------------------------------------------------

Money SheetUscExemptAmount(const SheetInput& in) {
    const TimeSheetTotals& t = in.sheet.totals;
    // For a contract employee, the whole taxable pay is USC-exempt.
    return in.employee.prsiFlags.contract ? t.taxable : t.uscExmpt;
}

bool SheetUscExempt(const SheetInput& in, const PeriodFigures& f) {
    // The employee's USC exemption does not hold on the emergency basis.
    return IsYes(in.employee.extFmUsc) && f.taxBasis != 'E';
}

SheetPay SheetPayFor(const SheetInput& in, const SheetContext& ctx, const PeriodFigures& f,
                     const SheetDeductions& d, const YearToDate& ytd) {
    const TimeSheetTotals& t = in.sheet.totals;
    // Without net-to-gross, gross and taxable come straight from the sheet totals.
    if (!in.sheet.netToGross) return {t.grossPay, t.taxable};
    NetToGrossArgs args;
    args.uscExempt = SheetUscExempt(in, f);
    args.uscPaidToDate = ytd.uscPaid;
    args.uscReliefDeductions = d.uscRelief;
    args.uscGrossToDate = ytd.uscGross;
    args.taxToDate = ytd.tax;
    args.netTaxableToDate = ytd.netTaxable;
    args.uscExmpt = SheetUscExemptAmount(in);
    args.prsaAllowance = d.prsaAllowance;
    // On a net-to-gross sheet, the taxable total holds the net wanted.
    args.wantedNet = t.taxable;
    const TrialNetPayContext trial = TrialContext(in, ctx, d, ytd);
    Money taxable;
    if (ctx.exclusionOrder) {
        // Only PRSI comes off the pay, so the trial's tax and USC are left
        // out of its net, as processing leaves them out of the sheet's.
        taxable = SolveNetToGross(args, [&](Money trialTaxable, Money trialUscGross) {
            const TrialNetPayParts parts =
                CalcTrialNetPayParts(trial, args, trialUscGross, trialTaxable);
            return RoundToNearestCent(trialTaxable - parts.employeePrsi);
        });
    } else {
        taxable = SolveNetToGross(args, trial);
    }
    // The solved taxable pay plus the non-taxable pay gives the gross.
    return {taxable + t.nonTaxable, taxable};
}

SheetUsc ComputeSheetUsc(const SheetInput& in, const SheetContext& ctx, const PeriodFigures& f,
                         const SheetDeductions& d, Money taxable, YearToDate& ytd) {
    const TimeSheetTotals& t = in.sheet.totals;
    // Example: taxable 1,000, USC relief 50, no exempt amount, non-taxable 100 with 20 of it
    // USC-exempt gives 1,000 - 50 - 0 + 80 = 1,030.
    Money uscGross = taxable - d.uscRelief - SheetUscExemptAmount(in) + (t.nonTaxable - t.ntUscExm);
    // PHI joins the USC gross only on a sheet that is not net-to-gross.
    if (!in.sheet.netToGross) uscGross += t.phiAmt;
    uscGross =
        AdjustedSheetUscGross(uscGross, ctx.contract, in.employee.prsiFlags.fasScheme, f.uscBasis,
                              ytd.uscPaid, ytd.uscGross, in.uscGrossOfClassesA8A9);
    SheetUscInput uscIn;
    uscIn.uscBasis = f.uscBasis;
    uscIn.uscLetter = f.uscLetter;
    uscIn.uscExempt = SheetUscExempt(in, f);
    uscIn.rates = ctx.uscRates;
    uscIn.cutOffsToDate = f.uscCutOffToDate;
    uscIn.uscPaidToDate = ytd.uscPaid;
    uscIn.uscGrossToDate = ytd.uscGross;
    uscIn.otherUscPaid = in.others.totals.O_USC_Pd;
    uscIn.otherUscGross = in.others.totals.O_G_USC;
    uscIn.sheetUscGross = uscGross;
    const Money usc = ctx.exclusionOrder ? Money() : CalcSheetUsc(uscIn);
    // Under an exclusion order USC is zero, so this adds nothing.
    ytd.uscPaid += usc;
    // Pay earned under an exclusion order is outside PAYE: once the order
    // ends, the USC to date is worked on the pay of the other periods only.
    if (!ctx.exclusionOrder) ytd.uscGross += uscGross;
    return {uscGross, usc};
}

// ---- Income tax (PAYE) -----------------------------------------------------

SheetPaye ComputeSheetPaye(const SheetInput& in, const SheetContext& ctx, const PeriodFigures& f,
                           const SheetPay& pay, Money taxRelief, YearToDate& ytd) {
    const EmployeeSnapshot& emp = in.employee;
    SheetPaye r;
    // Non-gross pay joins the figures to date here, whatever the tax basis.
    ytd.nonGrossPay += in.sheet.totals.nonGrPay;
    r.sheetNetTaxable = pay.taxable - taxRelief;
    // Taken before this sheet is added, so the tax step receives the net taxable pay to date
    // without the sheet.
    const Money netTaxableBefore = ytd.netTaxable;
    // Pay earned under an exclusion order is outside PAYE and stays out of
    // the taxable pay to date, so that the tax of the periods after the
    // order is not charged on it.
    if (!ctx.exclusionOrder) {
        ytd.taxable += pay.taxable;
        ytd.netTaxable += r.sheetNetTaxable;
    }
    ytd.pay += pay.gross;

    const int emergencyPeriods = EmergencyPeriodsBefore(in, ctx);
    SheetTaxInput taxIn;
    taxIn.taxBasis = f.taxBasis;
    taxIn.payInterval = in.run.payInterval;
    taxIn.sheetNetTaxable = r.sheetNetTaxable;
    taxIn.netTaxableToDate = netTaxableBefore;
    taxIn.taxToDate = ytd.tax;
    taxIn.creditUsedToDate = ytd.creditUsed;
    taxIn.cutOffToDate = f.cutOffToDate;
    taxIn.sheetCredit = f.sheetCredit;
    taxIn.sheetCutOff = f.sheetCutOff;
    taxIn.otherTaxablePay = in.others.totals.O_G_TxlPay;
    taxIn.otherTaxPaid = in.others.totals.O_TaxPaid;
    taxIn.ppsnBlank = TrimBlanksA(emp.rsiNo).empty();
    taxIn.emergencyPeriods = emergencyPeriods;
    taxIn.contract = ctx.contract;
    taxIn.holidayPeriods = ctx.holidayPeriods;
    r.tax = CalcSheetIncomeTax(taxIn);
    // The tax is still worked, then cleared, so the pay under the order carries no tax.
    if (ctx.exclusionOrder) {
        r.tax.tax = Money();
        r.tax.standardRateTax = Money();
        r.tax.higherRateTax = Money();
    }

    r.emergWk = emp.emergWk;
    // 'C' sets the cut-off used to the cumulative cut-off to date, and 'W' adds the sheet's
    // cut-off. Any other basis moves neither credit nor cut-off.
    switch (f.taxBasis) {
        case 'C':
            r.sheetCredit = f.sheetCredit;
            ytd.creditUsed += r.sheetCredit;
            ytd.cutOffUsed = f.cutOffToDate;
            break;
        case 'W':
            r.sheetCredit = f.sheetCredit;
            ytd.creditUsed += r.sheetCredit;
            ytd.cutOffUsed += f.sheetCutOff;
            break;
        default:
            // Every period the sheet pays is an emergency period, the
            // holiday periods paid in advance too, as each got its cut-off.
            if (ctx.mainSheet) r.emergWk += 1 + ctx.holidayPeriods;
            break;
    }
    ytd.tax += r.tax.tax;
    // A contract employee's tax, credit and cut-off to date are cleared after the sheet's tax is
    // added.
    if (ctx.contract) {
        ytd.tax = Money();
        ytd.creditUsed = Money();
        ytd.cutOffUsed = Money();
    }
    return r;
}

// ---- PRSI --------------------------------------------------------------------

SheetPrsi ComputeSheetPrsi(const SheetInput& in, const SheetContext& ctx, const SheetDeductions& d,
                           Money gross, YearToDate& ytd) {
    const TimeSheetTotals& t = in.sheet.totals;
    const OtherSheets& others = in.others;
    SheetPrsi r;
    r.eeBasis = gross - (t.prsiExmpt + t.ntPrsiExm);
    // The employer's basis also leaves out SBR, and further down it leaves out PRD relief as well.
    r.erBasis = r.eeBasis - t.sbrAmt;
    r.eeBasis -= d.prsiReliefBoth;
    r.erBasis -= d.prsiReliefBoth + d.prsiReliefEmployer;

    // For a contract or excluded employee, r.prsi keeps its defaults and no PRSI is charged here.
    if (!ctx.contract && !IsYes(in.employee.extPrsi)) {
        r.prsi = CalcPrsi(ctx.prsiSheet, ctx.bands, in.employee.prsiFlags,
                          NewPrsiRatesApply(in.run.payDate), ctx.holidayPeriods,
                          r.erBasis + others.erPrsiBasis, r.eeBasis + others.totals.O_G_EE_PRSI);
        if (others.any) {
            r.prsi.employeePrsi -= others.totals.O_EE_PRSI;
            r.prsi.er_amt -= others.erPrsi;
        }
    }
    r.eePrsi = RoundToNearestCent(r.prsi.employeePrsi);
    r.erPrsi = RoundToNearestCent(r.prsi.er_amt);
    std::string prsiClass = TrimBlanksA(r.prsi.prsi_class);

    r.insWeeks = ctx.weeks.weeks;
    // With no class, the weeks are zero and no PRSI joins the figures to date.
    if (prsiClass.empty()) {
        r.insWeeks = 0;
    } else {
        // A supplementary sheet with no main sheet before it, or with the main sheet's class, is
        // marked "M" with no weeks.
        if (!ctx.mainSheet && (!others.priorPrimary || prsiClass == TrimBlanksA(others.ptClass1))) {
            // The period's weeks are already counted on its main sheet.
            prsiClass = std::string("M");
            r.insWeeks = 0;
        } else {
            r.classMoves.push_back({prsiClass, r.insWeeks});
            // A supplementary sheet of a new class moves its weeks to that class and takes the
            // main sheet's weeks off: main A1 with 1 week, this sheet B, gives B +1 and A1 -1.
            if (!ctx.mainSheet && others.priorPrimary) {
                r.priorClass = TrimBlanksA(others.ptClass1);
                r.priorWeeks = others.ptInsWk1;
                r.classMoves.push_back({r.priorClass, -r.priorWeeks});
            }
        }
        ytd.eePrsi += r.eePrsi;
        ytd.erPrsi += r.erPrsi;
    }
    r.prsiClass = std::move(prsiClass);
    // The PRSI total to date is rebuilt from its two parts on every sheet.
    ytd.prsi = ytd.eePrsi + ytd.erPrsi;
    return r;
}

// ---- Net pay -------------------------------------------------------------------

SheetNet ComputeSheetNet(const SheetInput& in, const SheetDeductions& d, Money gross, Money tax,
                         Money eePrsi, Money usc, Money lpt,
                         const std::vector<SheetDeductionLine>& deductionLines, YearToDate& ytd) {
    const TimeSheetTotals& t = in.sheet.totals;
    SheetNet r;
    r.netPay = gross - tax - eePrsi - usc;
    ytd.net += r.netPay;
    Money deductions = t.bikAmt;
    // DB non-tax is deducted only from a main sheet's kept cheque, but it joins the figures to
    // date on every sheet.
    if (in.sheet.mainSheet() && in.sheet.eekPsChq) deductions += in.sheet.dbNonTax;
    for (const SheetDeductionLine& line : deductionLines) deductions += line.amount;
    // Example: net 800, non-gross pay 50, deductions 100, PHI 10 and no exempt benefit gives
    // actual pay 740.
    r.actualPay = r.netPay + t.nonGrPay - deductions - t.phiAmt - t.smBnExmpt;
    ytd.actualPay += r.actualPay;
    ytd.lptPaid += lpt;
    ytd.erPrsa += d.prsaEr;
    ytd.dbNonTax += in.sheet.dbNonTax;
    return r;
}

}  // namespace tv
