/*
 * ComputeSheet works out one timesheet's pay and returns it as plain records. It starts from the
 * year-to-date figures: the employee's own, or those of an employment earlier in the year. It then
 * adds P45 amounts and derives the period's tax basis, credits and cut-offs. If the sheet asks for
 * a net pay, it solves for the taxable pay first. USC, income tax and PRSI follow in that order,
 * and each step reads the to-date figures before adding its own result. Finally it builds the
 * PAYDED lines, the PRSA record, the employee's cumulative fields and the payment record.
 * RecordValues is the small field-name store those records use.
 */
#include "payrun/pay_engine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "calc/calc_routines.h"
#include "calc/prsi_rules.h"
#include "calc/sheet_calc.h"
#include "payrun/run_period.h"
#include "platform/values/text.h"
#include "rules/tax_calendar.h"

namespace tv {

// Returns IntervalLetter's letter for the interval and throws invalid_argument when IntervalLetter
// gives an empty view, so an unsupported interval stops a sheet before any figures are worked out.
std::string_view PayIntervalLetter(int payInterval) {
    const std::string_view letter = IntervalLetter(payInterval);
    if (letter.empty())
        throw std::invalid_argument("pay interval outside weekly, fortnightly, monthly");
    return letter;
}

// Interval 0 is first only in tax week 1, and interval 1 in tax weeks 1 or 2: a fortnight paid in
// week 2 still counts as the first run. Every other interval goes by tax month 1.
bool FirstPayRun(const PayRun& run) {
    switch (run.payInterval) {
        case 0:
            return run.taxWeek == 1;
        case 1:
            return run.taxWeek < 3;
        default:
            return run.taxMonth == 1;
    }
}

// Interval 1 maps the tax week through FortnightEndWeek, interval 2 uses the tax month, and any
// other interval uses the tax week itself; ComputeSheet passes this to the LPT spread.
int RunPeriodNumber(const PayRun& run) {
    switch (run.payInterval) {
        case 1:
            return FortnightEndWeek(run.taxWeek);
        case 2:
            return run.taxMonth;
        default:
            return run.taxWeek;
    }
}

std::string TimeSheetKey(int taxWeek, int empNo, std::string_view payNdx) {
    char buf[16];
    // The widths are minimums, padded with spaces: week 3 and employee 42 give " 3   42", followed
    // by the pay index. snprintf writes at most 15 characters into the buffer.
    std::snprintf(buf, sizeof buf, "%2d%5d", taxWeek, empNo);
    return std::string(buf) + std::string(payNdx);
}

// True when any of the five amounts is non-zero; ComputeSheet only takes figures from the history
// when this holds.
bool EmploymentHistory::anyFigures() const {
    return !thisEmpPay.isZero() || !thisEmpTax.isZero() || !mysUscPd.isZero() ||
           !grossLevy.isZero() || !mysLpt.isZero();
}

// ------------------------------------------------------------ RecordValues

void RecordValues::set(std::string_view field, FieldValue value) {
    // Linear search. A field that is set again keeps its first position and a new field goes on
    // the end, so each name is stored at most once and in first-set order.
    for (auto& f : fields_)
        if (f.first == field) {
            f.second = std::move(value);
            return;
        }
    // emplace_back may reallocate, which invalidates any pointer returned by find before this
    // call.
    fields_.emplace_back(std::string(field), std::move(value));
}

// Returns a pointer into fields_, or nullptr when the name is absent; the typed getters below
// build on this.
const FieldValue* RecordValues::find(std::string_view field) const {
    for (const auto& f : fields_)
        if (f.first == field) return &f.second;
    return nullptr;
}

bool RecordValues::has(std::string_view field) const {
    return find(field) != nullptr;
}

Money RecordValues::money(std::string_view field) const {
    const FieldValue* v = find(field);
    // A missing field, or a value of another type, reads as zero Money; an integer field is taken
    // as whole euros.
    if (v == nullptr) return Money();
    if (const auto* m = std::get_if<Money>(v)) return *m;
    if (const auto* i = std::get_if<std::int64_t>(v)) return Money::fromEuros(*i);
    return Money();
}

std::int64_t RecordValues::integer(std::string_view field) const {
    const FieldValue* v = find(field);
    if (v == nullptr) return 0;
    // Only an int64 value is returned; a Money or text value in the field reads as 0.
    if (const auto* i = std::get_if<std::int64_t>(v)) return *i;
    return 0;
}

std::string RecordValues::text(std::string_view field) const {
    const FieldValue* v = find(field);
    if (v == nullptr) return {};
    // Missing or non-text values read as an empty string.
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    return {};
}

bool RecordValues::flag(std::string_view field) const {
    const FieldValue* v = find(field);
    if (v == nullptr) return false;
    // Missing or non-bool values read as false.
    if (const auto* b = std::get_if<bool>(v)) return *b;
    return false;
}

// ------------------------------------------------------------------ engine

namespace {

bool IsYes(const std::string& s) {
    // Only the first character counts, in either case: "y" and "yes" are yes, an empty string is
    // no. The cast to unsigned char keeps toupper defined for negative chars.
    return !s.empty() && std::toupper(static_cast<unsigned char>(s[0])) == 'Y';
}

// The employee's standing deductions for one main sheet: amounts that go
// with each period are multiplied by the periods paid.
struct SheetDeductions {
    // Per-sheet amounts already multiplied by the periods paid.
    Money pension, health, prsaEe, prsaEr, rac, prd;
    // The three general deductions, taken once per sheet and not multiplied by periods.
    std::array<Money, 3> general;
    Money relievedPension, relievedRac;
    Money prsaAllowance;
    // The percentage CalcPrsaAllowance reports as nCalcPerCent, written to PRSAINFO.
    Money prsaPercent;
    Money taxRelief;  // besides the PRSA allowance
    Money uscRelief;
    Money prsiReliefBoth;  // taken off the employee and employer PRSI bases
    Money prsiReliefEmployer;
};

// Returns all zeros for a supplementary sheet or when there are no standing deductions. Relieved
// pension and RAC equal the full amounts only when their no-tax flags are set.
SheetDeductions StandingForSheet(const SheetInput& in, int holidayPeriods, int nHolWeeks) {
    SheetDeductions d;
    if (!in.sheet.mainSheet() || !in.deductions) return d;
    const StandingDeductions& s = *in.deductions;
    // With two holiday periods included, a 50 pension becomes 150 for this sheet.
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

    // A copy of the employee's PRSA data, with the active flag taken from the standing deductions,
    // so the allowance reflects whether the PRSA deduction runs now.
    PrsaEmployee prsa = in.employee.prsa;
    prsa.prsaActive = s.prsaActive;
    const PrsaAllowanceResult allowance =
        CalcPrsaAllowance(prsa, in.run.taxWeek, nHolWeeks, in.priorPrsaRelief, d.prsaEe,
                          d.relievedRac, d.relievedPension);
    d.prsaAllowance = allowance.allowance;
    d.prsaPercent = allowance.nCalcPerCent;

    // The PRSA allowance stays out of this sum; ComputeSheet adds the two together for the sheet's
    // non-taxable deductions.
    d.taxRelief = d.relievedPension + d.relievedRac + d.prd;
    if (s.healthAct && s.hlthNoTax) d.taxRelief += d.health;
    // Health reduces PRSI only when both healthAct and hlthNoRsi are set; the same no-PRSI flag
    // also marks the H deduction line.
    if (s.healthAct && s.hlthNoRsi) d.prsiReliefBoth += d.health;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& g = s.general[i];
        if (!g.active) continue;
        if (g.noTax) d.taxRelief += d.general[i];
        if (g.noLevy) d.uscRelief += d.general[i];
        if (g.noRsi) d.prsiReliefBoth += d.general[i];
    }
    // PRD lowers only the employer PRSI base, on top of the reliefs taken off both bases.
    d.prsiReliefEmployer = d.prd;
    return d;
}

// Builds one PAYDED record. Optional fields are written only when given, so a field left out reads
// back as false or zero through the getters.
RecordValues DeductionLine(const SheetInput& in, std::string_view type, std::string desc,
                           Money amount, std::optional<bool> noTax, std::optional<bool> noPrsi,
                           std::string nomCode, std::optional<Money> erCont,
                           std::optional<std::string> nomEr, std::optional<bool> noLevy) {
    RecordValues r;
    r.set("EMPNO", std::int64_t(in.employee.empNo));
    r.set("TYPE", std::string(type));
    r.set("WEEKNO", std::int64_t(in.run.taxWeek));
    r.set("PayNdx", in.sheet.payNdx);
    r.set("DESC", std::move(desc));
    r.set("AMT", amount);
    if (noTax) r.set("NOTAX", *noTax);
    if (noPrsi) r.set("NOPRSI", *noPrsi);
    r.set("NOMCODE", std::move(nomCode));
    if (erCont) r.set("ERCONT", *erCont);
    if (nomEr) r.set("NOMER", std::move(*nomEr));
    if (noLevy) r.set("NOLEVY", *noLevy);
    return r;
}

// The PAYDED lines of a main sheet, in the order payslips list them.
std::vector<RecordValues> DeductionLines(const SheetInput& in, const SheetDeductions& d,
                                         int holidayPeriods, Money lpt) {
    // Nothing for a supplementary sheet. Pension and health employer contributions are multiplied
    // by the periods here, while general employer contributions are written once.
    std::vector<RecordValues> lines;
    if (!in.sheet.mainSheet()) return lines;
    const int periods = holidayPeriods + 1;
    if (in.deductions) {
        const StandingDeductions& s = *in.deductions;
        if (s.penActive)
            lines.push_back(DeductionLine(in, "P", s.penDesc, d.pension, s.penNoTax, false,
                                          s.nomPen, s.erPenCont * periods, s.nomPenEr, {}));
        if (s.healthAct)
            lines.push_back(DeductionLine(in, "H", s.healthDesc, d.health, s.hlthNoTax, s.hlthNoRsi,
                                          s.nomHlth, s.hlthErCont * periods, s.nomHlthEr, {}));
        static constexpr std::string_view kGeneralTypes[] = {"1", "2", "3"};
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& g = s.general[i];
            if (g.active)
                lines.push_back(DeductionLine(in, kGeneralTypes[i], g.desc, d.general[i], g.noTax,
                                              g.noRsi, g.nomEe, g.erCont, g.nomEr, g.noLevy));
        }
        if (s.prsaActive)
            lines.push_back(DeductionLine(in, "S", "PRSA", d.prsaEe, true, {}, s.nomPrsa, d.prsaEr,
                                          s.nomPrsaEr, {}));
        if (s.prdActive)
            lines.push_back(DeductionLine(in, "D", "ASC", d.prd, true, {}, s.nomPrd, {}, {}, {}));
        if (s.racActive)
            lines.push_back(
                DeductionLine(in, "R", "RAC", d.rac, s.racNoTax, {}, s.nomRac, {}, {}, {}));
    }
    // The LPT line needs only a positive amount, so it appears even without standing deductions;
    // its nominal code is then empty.
    if (lpt > Money())
        lines.push_back(DeductionLine(in, "T", "LPT", lpt, {}, {},
                                      in.deductions ? in.deductions->nomLpt : std::string(), {}, {},
                                      {}));
    return lines;
}

}  // namespace

// Pure function of its input apart from the exception PayIntervalLetter can throw.
SheetResult ComputeSheet(const SheetInput& in) {
    const PayRun& run = in.run;
    const std::string vPayInt(PayIntervalLetter(run.payInterval));
    const EmployeeSnapshot& emp = in.employee;
    const SheetSnapshot& sheet = in.sheet;
    const bool mainSheet = sheet.mainSheet();
    const bool contract = emp.prsiFlags.contract;

    SheetResult r;
    r.key = TimeSheetKey(run.taxWeek, emp.empNo, sheet.payNdx);
    r.netToGross = sheet.netToGross;
    // A blank tax basis is treated as "E" throughout, and is written back to the employee as "E".
    const std::string taxBasisField = TrimBlanksA(emp.taxBasis).empty() ? "E" : emp.taxBasis;

    // Insurable weeks, the payslip number and the period's PRSI thresholds.
    const PrsiSheet prsiSheet{run.payInterval, run.taxMonth,  run.payDate,
                              sheet.inclHols,  sheet.holPers, sheet.spInsWks};
    const InsurableWeeks weeks = CalcInsurableWeeks(prsiSheet);
    const int nHolWeeks = weeks.nHolWeeks;
    // Holiday periods count only when the sheet includes holidays; otherwise every multiplier
    // below is 1.
    const int holidayPeriods = sheet.inclHols ? sheet.holPers : 0;
    r.payslipSeqNo = emp.lastPsn + 1;
    const PrsiThresholds bands = SetPrsiThresholds(prsiSheet, nHolWeeks);
    std::array<Money, 4> uscRates;
    // Percent rates become fractions here; the payment record multiplies them back by 100.
    for (std::size_t i = 0; i < 4; ++i) uscRates[i] = emp.uscRates[i] / 100;

    // Year-to-date figures: the employee's, or for a first payment the
    // figures of an employment earlier in the year.
    YearToDate ytd;
    int earlierWeeks = 0;
    // A last-processed week above zero means the employee's own cumulative figures exist. History
    // is used only for a later run with figures in it; otherwise every to-date figure starts at
    // zero.
    if (emp.lastProc > 0) {
        ytd = emp.ytd;
    } else if (!FirstPayRun(run) && in.history && in.history->anyFigures()) {
        const EmploymentHistory& h = *in.history;
        ytd.pay = h.mysGrsPay;
        // Taxable is set to the full gross pay while net taxable is the employment's taxable pay;
        // the difference goes into non-tax at 269.
        ytd.taxable = h.mysGrsPay;
        ytd.netTaxable = h.thisEmpPay;
        ytd.tax = h.thisEmpTax;
        ytd.nonTax = h.mysGrsPay - h.thisEmpPay;
        ytd.prsi = h.totalEe + h.totalEr;
        ytd.uscPaid = h.mysUscPd;
        // Net excludes employer PRSI: gross less tax, employee PRSI and USC paid.
        ytd.net = h.mysGrsPay - h.thisEmpTax - h.totalEe - h.mysUscPd;
        ytd.eePrsi = h.totalEe;
        ytd.erPrsi = h.totalEr;
        ytd.uscGross = h.grossLevy;
        ytd.lptPaid = h.mysLpt;
        // Five class slots; blank ones are skipped, and the weeks of the rest are summed into
        // earlierWeeks, which is added to the employee's INSWEEKS.
        for (std::size_t i = 0; i < 5; ++i) {
            const std::string cls = TrimBlanksA(h.prsiClass[i]);
            if (cls.empty()) continue;
            r.historyClassMoves.push_back({cls, h.insWeeks[i]});
            earlierWeeks += h.insWeeks[i];
        }
        r.historyUsed = true;
    }

    // Tax basis, periods to date, credits and cut-offs.
    PeriodBasisInput basisIn;
    basisIn.payInterval = run.payInterval;
    basisIn.taxWeek = run.taxWeek;
    basisIn.taxMonth = run.taxMonth;
    basisIn.taxBasis = taxBasisField;
    basisIn.uscW53 = IsYes(emp.uscW53);
    basisIn.holidayPeriods = holidayPeriods;
    basisIn.nHolWeeks = nHolWeeks;
    basisIn.aTaxCredit = emp.aTaxCredit;
    basisIn.aCutOff1 = emp.aCutOff1;
    basisIn.aUscCutOff = emp.aUscCutOff;
    basisIn.creditUsedToDate = ytd.creditUsed;
    basisIn.cutOffUsedToDate = ytd.cutOffUsed;
    const PeriodFigures f = DerivePeriodFigures(basisIn);

    const TimeSheetTotals& t = sheet.totals;
    // For a contract worker the whole taxable total is the USC-exempt amount.
    const Money uscExmptAmount = contract ? t.taxable : t.uscExmpt;

    // Local property tax and standing deductions: main sheet only.
    Money lpt;
    // LPT is spread over the remaining periods on the main sheet only; a supplementary sheet
    // leaves it at zero, so it gets no LPT line.
    if (mainSheet)
        lpt = SpreadOverRemainingPeriods(holidayPeriods, RunPeriodNumber(run), vPayInt, ytd.lptPaid,
                                         emp.lptAmt);
    const SheetDeductions d = StandingForSheet(in, holidayPeriods, nHolWeeks);

    Money gross = t.grossPay;
    Money taxable = t.taxable;
    // An employee's USC exemption is ignored on tax basis E.
    const bool uscExempt = IsYes(emp.extFmUsc) && f.taxBasis != 'E';

    // A previous employment's pay and tax join the figures to date.  Its pay
    // is added to taxable and net taxable pay too, so reliefs already in the
    // figures are kept.
    for (const PreviousEmploymentRow& p : in.previousEmployments) {
        // A row with all four amounts zero is skipped and is not listed in
        // previousEmploymentsUsed.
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
        r.previousEmploymentsUsed.push_back(p.recNo);
    }

    const Money taxRelief = d.prsaAllowance + d.taxRelief;
    // Relieved deductions are counted as non-tax to date as soon as they are known.
    ytd.nonTax += taxRelief;

    // USC gross, with the net-to-gross search first when the sheet asks for
    // a net pay.
    if (sheet.netToGross) {
        TrialNetPayContext ctx;
        ctx.payInterval = run.payInterval;
        ctx.taxWeek = run.taxWeek;
        ctx.taxMonth = run.taxMonth;
        ctx.payDate = run.payDate;
        ctx.newPrsiRates = NewPrsiRatesApply(run.payDate);
        ctx.taxBasis = taxBasisField;
        ctx.uscW53 = basisIn.uscW53;
        ctx.ppsnBlank = TrimBlanksA(emp.rsiNo).empty();
        ctx.emergencyPeriods = emp.emergWk;
        ctx.aTaxCredit = emp.aTaxCredit;
        ctx.aCutOff1 = emp.aCutOff1;
        ctx.aUscCutOff = emp.aUscCutOff;
        ctx.uscRates = uscRates;
        ctx.creditUsedToDate = ytd.creditUsed;
        ctx.cutOffUsedToDate = ytd.cutOffUsed;
        ctx.prsiFlags = emp.prsiFlags;
        ctx.extPrsi = IsYes(emp.extPrsi);
        ctx.uscGrossOfClassesA8A9 = in.uscGrossOfClassesA8A9;
        ctx.inclHols = sheet.inclHols;
        ctx.holPers = sheet.holPers;
        ctx.spInsWks = sheet.spInsWks;
        ctx.relievedStandingDeductions = d.taxRelief;
        ctx.prsiRelievedDeductions = d.prsiReliefBoth;
        ctx.others = in.others.totals;
        ctx.otherProc = in.others.any;
        NetToGrossArgs args;
        args.uscExempt = uscExempt;
        args.uscPaidToDate = ytd.uscPaid;
        args.uscReliefDeductions = d.uscRelief;
        args.uscGrossToDate = ytd.uscGross;
        args.taxToDate = ytd.tax;
        args.netTaxableToDate = ytd.netTaxable;
        args.uscExmpt = uscExmptAmount;
        args.prsaAllowance = d.prsaAllowance;
        args.wantedNet = t.taxable;
        taxable = SolveNetToGross(args, ctx);
        gross = taxable + t.nonTaxable;
    }
    // Taxable 1000, USC relief 50, exempt 0, non-taxable 100 of which 40 is USC-exempt gives 1010.
    // PHI is added only when the taxable figure was not solved for.
    Money uscGross = taxable - d.uscRelief - uscExmptAmount + (t.nonTaxable - t.ntUscExm);
    if (!sheet.netToGross) uscGross += t.phiAmt;
    uscGross = AdjustedSheetUscGross(uscGross, contract, emp.prsiFlags.fasScheme, f.uscBasis,
                                     ytd.uscPaid, ytd.uscGross, in.uscGrossOfClassesA8A9);

    SheetUscInput uscIn;
    uscIn.uscBasis = f.uscBasis;
    uscIn.uscLetter = f.uscLetter;
    uscIn.uscExempt = uscExempt;
    uscIn.rates = uscRates;
    uscIn.cutOffsToDate = f.uscCutOffToDate;
    uscIn.uscPaidToDate = ytd.uscPaid;
    uscIn.uscGrossToDate = ytd.uscGross;
    uscIn.otherUscPaid = in.others.totals.O_USC_Pd;
    uscIn.otherUscGross = in.others.totals.O_G_USC;
    uscIn.sheetUscGross = uscGross;
    const Money usc = CalcSheetUsc(uscIn);
    // CalcSheetUsc read the to-date figures from before this sheet; only now does the sheet's USC
    // join them.
    ytd.uscPaid += usc;
    ytd.uscGross += uscGross;

    // Taxable figures to date.
    ytd.nonGrossPay += t.nonGrPay;
    const Money sheetNetTaxable = taxable - taxRelief;
    // Captured before the sheet is added, so the tax calculation sees net taxable pay to date
    // without this sheet; taxToDate is likewise read before the sheet's tax is added.
    const Money netTaxableBefore = ytd.netTaxable;
    ytd.taxable += taxable;
    ytd.netTaxable += sheetNetTaxable;
    ytd.pay += gross;

    // Income tax.  A supplementary sheet belongs to the emergency period of
    // its main sheet: when the main sheet of this period has already counted
    // the period, the supplementary sheet is taxed as of that period.
    int emergencyPeriods = emp.emergWk;
    // Only a supplementary sheet after a main sheet on emergency basis E steps back one period,
    // and never below zero.
    if (!mainSheet && in.others.priorPrimary && in.others.ptTaxBasis == 'E' && emergencyPeriods > 0)
        --emergencyPeriods;
    SheetTaxInput taxIn;
    taxIn.taxBasis = f.taxBasis;
    taxIn.payInterval = run.payInterval;
    taxIn.sheetNetTaxable = sheetNetTaxable;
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
    taxIn.contract = contract;
    taxIn.holidayPeriods = holidayPeriods;
    const SheetTax st = CalcSheetIncomeTax(taxIn);

    Money sheetCredit;
    Money sheetCutOff = st.sheetCutOff;
    int emergWk = emp.emergWk;
    // Basis C sets the cut-off used to the cumulative figure, and W adds the sheet's cut-off. Any
    // other basis accumulates no credit and advances the emergency count, on main sheets only.
    switch (f.taxBasis) {
        case 'C':
            sheetCredit = f.sheetCredit;
            ytd.creditUsed += sheetCredit;
            ytd.cutOffUsed = f.cutOffToDate;
            break;
        case 'W':
            sheetCredit = f.sheetCredit;
            ytd.creditUsed += sheetCredit;
            ytd.cutOffUsed += f.sheetCutOff;
            break;
        default:
            if (mainSheet) ++emergWk;
            break;
    }
    const Money tax = st.tax;
    ytd.tax += tax;
    // For a contract worker the tax to date, credit and cut-off used are reset to zero after the
    // sheet's tax is added; the sheet's own tax is still reported.
    if (contract) {
        ytd.tax = Money();
        ytd.creditUsed = Money();
        ytd.cutOffUsed = Money();
    }

    // PRSI bases and PRSI.
    Money eeBasis = gross - (t.prsiExmpt + t.ntPrsiExm);
    Money erBasis = eeBasis - t.sbrAmt;
    eeBasis -= d.prsiReliefBoth;
    erBasis -= d.prsiReliefBoth + d.prsiReliefEmployer;

    PrsiResult prsi;
    // With a contract worker or external PRSI, the result stays default and both amounts come from
    // its defaults. Otherwise PRSI is worked out on the combined bases, and the amounts other
    // sheets already charged are taken off.
    if (!contract && !IsYes(emp.extPrsi)) {
        prsi = CalcPrsi(prsiSheet, bands, emp.prsiFlags, NewPrsiRatesApply(run.payDate),
                        holidayPeriods, erBasis + in.others.erPrsiBasis,
                        eeBasis + in.others.totals.O_G_EE_PRSI);
        if (in.others.any) {
            prsi.employeePrsi -= in.others.totals.O_EE_PRSI;
            prsi.er_amt -= in.others.erPrsi;
        }
    }
    const Money eePrsi = RoundToNearestCent(prsi.employeePrsi);
    const Money erPrsi = RoundToNearestCent(prsi.er_amt);
    std::string prsiClass = TrimBlanksA(prsi.prsi_class);

    // Class history.
    int insWeeks = weeks.weeks;
    std::string priorClass;
    int priorWeeks = 0;
    // A blank class means no insurable weeks, and this sheet's PRSI is not added to the to-date
    // figures.
    if (prsiClass.empty()) {
        insWeeks = 0;
    } else {
        // On a supplementary sheet with no earlier main sheet, or with the main sheet's class, the
        // class is shown as "M" with no weeks.
        if (!mainSheet &&
            (!in.others.priorPrimary || prsiClass == TrimBlanksA(in.others.ptClass1))) {
            // The period's weeks are already counted on its main sheet.
            prsiClass = "M";
            insWeeks = 0;
        } else {
            r.classMoves.push_back({prsiClass, insWeeks});
            // Otherwise the weeks move out of the main sheet's class into this one, recorded as a
            // negative move for the prior class.
            if (!mainSheet && in.others.priorPrimary) {
                priorClass = TrimBlanksA(in.others.ptClass1);
                priorWeeks = in.others.ptInsWk1;
                r.classMoves.push_back({priorClass, -priorWeeks});
            }
        }
        ytd.eePrsi += eePrsi;
        ytd.erPrsi += erPrsi;
    }
    ytd.prsi = ytd.eePrsi + ytd.erPrsi;

    // Deduction lines, net and actual pay.
    r.deductionLines = DeductionLines(in, d, holidayPeriods, lpt);
    // Tax, employee PRSI and USC are the only deductions from gross in the net figure.
    const Money netPay = gross - tax - eePrsi - usc;
    ytd.net += netPay;
    Money deductions = t.bikAmt;
    if (mainSheet && sheet.eekPsChq) deductions += sheet.dbNonTax;
    // Every PAYDED amount counts, the LPT line included.
    for (const RecordValues& line : r.deductionLines) deductions += line.money("AMT");
    const Money actualPay = netPay + t.nonGrPay - deductions - t.phiAmt - t.smBnExmpt;
    ytd.actualPay += actualPay;
    ytd.lptPaid += lpt;
    ytd.erPrsa += d.prsaEr;
    ytd.dbNonTax += sheet.dbNonTax;

    // The last week processed includes the holiday weeks paid in advance.
    const int lastProc = run.taxWeek + nHolWeeks;

    // PRSAINFO.
    if (mainSheet && in.deductions && in.deductions->prsaActive) {
        RecordValues p;
        p.set("PRDATE", run.payDate);
        p.set("SCHEMEREF", emp.prsaScheme);
        p.set("PROVID", emp.provId);
        p.set("EMPNO", std::int64_t(emp.empNo));
        p.set("PRSAEE", d.prsaEe);
        p.set("PRSAALLOW", d.prsaAllowance);
        p.set("ANNUALEARN", emp.prsa.annSalary);
        p.set("PERCENT", d.prsaPercent);
        p.set("PRSAER", d.prsaEr);
        p.set("END_WEEK", std::int64_t(lastProc));
        // The two terms reduce to twice nHolWeeks: week 10 with 2 holiday weeks gives END_WEEK 12
        // and SRT_WEEK 4.
        p.set("SRT_WEEK", std::int64_t(lastProc - (run.taxWeek - nHolWeeks)));
        p.set("PENS_AMT", d.pension);
        p.set("DOB", emp.prsa.dob);
        p.set("WEEKNO", std::int64_t(run.taxWeek));
        p.set("PayNdx", sheet.payNdx);
        r.prsaInfo = std::move(p);
    }

    // The employee's fields.
    RecordValues& e = r.employee;
    e.set("TAXBASIS", taxBasisField);
    e.set("LastPSN", std::int64_t(r.payslipSeqNo));
    e.set("EMERGWK", std::int64_t(emergWk));
    e.set("CUMTXCRD", ytd.creditUsed);
    e.set("CUMPAY", ytd.pay);
    e.set("CumNonGP", ytd.nonGrossPay);
    e.set("CUMTAX", ytd.tax);
    e.set("CUMCUTOFF", ytd.cutOffUsed);
    e.set("CUMNONTAX", ytd.nonTax);
    e.set("CumNetTxlPay", ytd.netTaxable);
    e.set("CumTaxable", ytd.taxable);
    e.set("LASTPROC", std::int64_t(lastProc));
    e.set("MEDINSBIK", emp.medInsBik + t.medInsBik);
    e.set("CUMGSLEVY", ytd.uscGross);
    e.set("CUMUSCPaid", ytd.uscPaid);
    e.set("CumERPSA", ytd.erPrsa);
    e.set("LPT_PAID", ytd.lptPaid);
    e.set("CUMEERSI", ytd.eePrsi);
    e.set("CUMERRSI", ytd.erPrsi);
    e.set("CUMRSI", ytd.prsi);
    // Stored weeks plus this sheet's, plus weeks from an earlier employment, minus weeks moved out
    // of the main sheet's class.
    e.set("INSWEEKS", std::int64_t(emp.insWeeks + insWeeks + earlierWeeks - priorWeeks));
    e.set("CUMDBNTX", ytd.dbNonTax);
    e.set("CUMNETT", ytd.net);
    e.set("CUMACTPAY", ytd.actualPay);

    // The payment.
    const bool basisE = f.taxBasis == 'E';
    RecordValues& p = r.payment;
    p.set("EMPNO", std::int64_t(emp.empNo));
    p.set("WEEKNO", std::int64_t(run.taxWeek));
    p.set("PayNdx", sheet.payNdx);
    p.set("PAYDATE", run.payDate);
    p.set("MONTHNO", std::int64_t(run.taxMonth));
    p.set("PAYTYPE", vPayInt);
    // On basis E no credit is shown, and the standard cut-off shown is the sheet's cut-off.
    p.set("TAXCREDIT", basisE ? Money() : sheetCredit);
    p.set("GROSS_PAY", gross);
    p.set("GP_TODATE", ytd.pay);
    p.set("NonGrPay", t.nonGrPay);
    p.set("NonGPTD", ytd.nonGrossPay);
    p.set("NonTaxDeds", taxRelief);
    p.set("CUMNONTAX", ytd.nonTax);
    p.set("PS_Note", emp.psNote);
    p.set("TAXPDPER", tax);
    p.set("USCPAID", usc);
    p.set("PT_USCPaid", in.others.totals.O_USC_Pd + usc);
    p.set("PT_TaxPaid", in.others.totals.O_TaxPaid + tax);
    p.set("PT_TxlPay", in.others.totals.O_G_TxlPay + sheetNetTaxable);
    p.set("TC_TODATE", ytd.creditUsed);
    p.set("CUMTXPD", ytd.tax);
    p.set("CUMCUTOFF", ytd.cutOffUsed);
    p.set("PERCUTOFF", sheetCutOff);
    p.set("PERLORATE", st.standardRateTax);
    p.set("PERHIRATE", st.higherRateTax);
    p.set("STDTXCRD", basisE ? Money() : f.periodCredit);
    p.set("STDCUTOFF", basisE ? sheetCutOff : f.periodCutOff);
    // Fixed figures of 20 and 40 made through fromEuros.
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
    p.set("DB_NONTAX", sheet.dbNonTax);
    p.set("EEKPSCHQ", sheet.eekPsChq);
    p.set("DB_MATER", sheet.dbMater);
    p.set("NONTXPYPER", t.nonTaxable);
    p.set("TXLPAYPER", sheetNetTaxable);
    p.set("NetTxlPayTD", ytd.netTaxable);
    p.set("CSOKEY", emp.csoType + emp.csoCate);
    p.set("NESCODE", emp.nesCode);
    p.set("EXTFMUSC", emp.extFmUsc);
    p.set("BASICPAY", emp.basicPay);
    p.set("RPNNum", emp.rpnNum);
    p.set("GL_GROSS", uscGross);
    p.set("CUMPDLEVY", ytd.uscPaid);
    // Rates are shown as percentages again.
    for (std::size_t i = 0; i < 4; ++i) p.set("USCRate" + std::to_string(i + 1), uscRates[i] * 100);
    for (std::size_t i = 0; i < 3; ++i)
        p.set("USCCO" + std::to_string(i + 1), f.uscCutOffToDate[i]);
    p.set("LPT_PAID", lpt);
    // The employee's week-53 flag shows only on a week-53 sheet, with blank read as "N".
    p.set("USC_W53",
          f.week53Sheet ? (emp.uscW53.empty() ? std::string("N") : emp.uscW53) : std::string("N"));
    if (emp.ceased) {
        p.set("FINISHDATE", emp.finishDate);
        p.set("AFTERP45", true);
    }
    p.set("INSWEEKS", std::int64_t(insWeeks));
    if (!priorClass.empty()) {
        p.set("PRSICL2", priorClass);
        // Stored as a negative count, the same sign as the class move.
        p.set("INSWKS2", std::int64_t(-priorWeeks));
    }
    if (IsYes(emp.extPrsi)) p.set("EXT_PRSI", std::string("Y"));
    p.set("PRSICLASS", prsiClass);
    p.set("EE_RSI", eePrsi);
    p.set("ER_RSI", erPrsi);
    p.set("TOT_RSI", eePrsi + erPrsi);
    p.set("PT_EEPrsi", in.others.totals.O_EE_PRSI + eePrsi);
    p.set("PT_ERPrsi", in.others.erPrsi + erPrsi);
    p.set("EE_RSI_TD", ytd.eePrsi);
    p.set("ER_RSI_TD", ytd.erPrsi);
    p.set("TOT_RSI_TD", ytd.prsi);
    p.set("NETPAYPER", netPay);
    p.set("NETPAYTD", ytd.net);
    // Both fields are always written as zero.
    p.set("PRSI_ALLOW", Money());
    p.set("EE_RATE2", Money());
    p.set("EERSIRATE", prsi.oyee_rate);
    p.set("ERRSIRATE", prsi.oyer_rate);
    p.set("TAXBASIS", std::string(1, f.taxBasis));
    p.set("ACTPAY", actualPay);
    p.set("ACTPAYTD", ytd.actualPay);
    p.set("USC_EXMPT", uscExmptAmount);
    p.set("PRSI_EXMPT", t.prsiExmpt);
    p.set("NTUSC_EXM", t.ntUscExm);
    p.set("NTPRSI_EXM", t.ntPrsiExm);
    p.set("EE_PGROSS", eeBasis);
    p.set("ER_PGROSS", erBasis);
    // SubmitCfm is "X" for a contract worker or when every one of these figures is zero, and "N"
    // otherwise.
    const bool nothingToReport = sheetNetTaxable.isZero() && tax.isZero() && eePrsi.isZero() &&
                                 erPrsi.isZero() && lpt.isZero() && usc.isZero() &&
                                 t.lsTax.isZero() && t.lsNonTax.isZero() && t.grossPay.isZero();
    p.set("SubmitCfm", std::string(contract || nothingToReport ? "X" : "N"));
    p.set("PSeqNum", std::int64_t(r.payslipSeqNo));

    // The updated to-date figures and the sheet's main amounts go back alongside the records for
    // the caller.
    r.ytd = ytd;
    r.tax = tax;
    r.usc = usc;
    r.eePrsi = eePrsi;
    r.erPrsi = erPrsi;
    r.netPay = netPay;
    r.actualPay = actualPay;
    return r;
}

}  // namespace tv
