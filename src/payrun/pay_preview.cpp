#include "payrun/pay_preview.h"

#include <cctype>

#include "calc/calc_routines.h"
#include "calc/prsi_rules.h"
#include "payrun/run_period.h"
#include "rules/pay_interval.h"

namespace tv {

namespace {

std::string UpperTrimmed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Tax-relieved (TR), PRSI-relieved (NP), USC-relieved (NL) and all (D)
// standing deductions of the main sheet.
struct DeductionSums {
    Money tr, np, nl, d;
};

DeductionSums SumDeductions(const PreviewInput& in, int h, int holidayWeeks) {
    DeductionSums s;
    if (!in.sheet.mainSheet || !in.deductions) return s;
    const PreviewDeductions& ded = *in.deductions;
    const PreviewEmployee& e = in.employee;
    const std::int64_t times = h + 1;
    Money relievedRac, relievedPension;
    if (ded.prdActive) {
        const Money a = ded.prdAmt * times;
        s.d += a;
        s.tr += a;
    }
    if (ded.healthAct) {
        const Money a = ded.healthIns * times;
        s.d += a;
        if (ded.hlthNoTax) s.tr += a;
        if (ded.hlthNoRsi) s.np += a;
    }
    if (ded.penActive) {
        const Money a = ded.pension * times;
        s.d += a;
        if (ded.penNoTax) {
            s.tr += a;
            relievedPension = a;
        }
    }
    if (ded.racActiv) {
        const Money a = ded.racAmt * times;
        s.d += a;
        if (ded.racNoTax) {
            s.tr += a;
            relievedRac = a;
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (!ded.dActive[i]) continue;
        const Money a = ded.deduct[i];
        s.d += a;
        if (ded.dNoTax[i]) s.tr += a;
        if (ded.dNoRsi[i]) s.np += a;
        if (ded.dNoLevy[i]) s.nl += a;
    }
    if (ded.prsaActiv) {
        const Money a = ded.prsaEe * times;
        s.d += a;
        s.tr += PrsaReliefAllowed(e.prsaCertType, in.run.taxWeek + holidayWeeks, e.startDate, e.dob,
                                  e.annSalary, e.racOth, e.priorPrsaRelief, a, relievedRac,
                                  relievedPension);
    }
    return s;
}

// The figures to date the income tax and USC of the sheet start from:
// none unless on the cumulative basis; always the employee's own, which
// hold the whole year written (an adjustment sent before any period was
// paid among them), and for the first period paid after the first pay run
// an employment earlier this year not yet taken; then the P45s of previous
// employments.
struct FiguresToDate {
    Money netTaxable, tax, uscGross, uscPaid, lptPaid;
};

FiguresToDate PreviewFiguresToDate(const PreviewInput& in, bool cumulative, bool firstPayRun) {
    const PreviewEmployee& e = in.employee;
    FiguresToDate f;
    f.lptPaid = e.lptPaid;
    if (!cumulative) return f;
    f.netTaxable = e.cumNetTxlPay;
    f.tax = e.cumTax;
    f.uscGross = e.cumGsLevy;
    f.uscPaid = e.cumUscPaid;
    if (e.lastProc <= 0 && !firstPayRun && in.history) {
        const PreviewEmploymentHistory& hist = *in.history;
        if (!hist.thisEmpPay.isZero() || !hist.thisEmpTax.isZero() || !hist.mysUscPd.isZero() ||
            !hist.grossLevy.isZero()) {
            f.netTaxable += hist.thisEmpPay;
            f.tax += hist.thisEmpTax;
            f.uscGross += hist.grossLevy;
            f.uscPaid += hist.mysUscPd;
            f.lptPaid += hist.mysLpt;
        }
    }
    for (const PreviousEmployment& p : in.previous) {
        if (p.p45Pay.isZero() && p.p45Tax.isZero() && p.p45UscGrs.isZero() && p.p45UscPd.isZero())
            continue;
        f.netTaxable += p.p45Pay;
        f.tax += p.p45Tax;
        f.uscGross += p.p45UscGrs;
        f.uscPaid += p.p45UscPd;
    }
    return f;
}

// The USC basis letter of the sheet and what decides its cut-offs.
struct UscBasis {
    std::string letter;  // "C", "W" or "E"
    bool week53 = false, uscW53 = false, exempt = false;
    int period = 0;  // the period number the cut-offs to date run to
    int holidayPeriods = 0;
};

// The USC of the sheet on USC gross `g`, with `paid` and `gross` to date.
Money PreviewUsc(const UscBasis& basis, const std::array<Money, 4>& rate,
                 const std::array<Money, 3>& periodCutOff, Money paid, Money gross, Money g) {
    const std::string& u = basis.letter;
    std::array<Money, 3> c{};
    for (std::size_t i = 0; i < 3; ++i)
        c[i] = AmountToDateForBasis(basis.period, basis.holidayPeriods, u, periodCutOff[i]);
    if (u == "C")
        return CalcUscForPeriod(rate[3], rate[2], rate[1], rate[0], c[2], c[1], c[0], paid,
                                gross + g);
    if (u == "W") {
        if (basis.week53 && !basis.uscW53) c = {};
        return CalcUscForPeriod(rate[3], rate[2], rate[1], rate[0], c[2], c[1], c[0], Money(), g);
    }
    if (u == "E")
        return CalcUscForPeriod(Money(), Money(), Money(),
                                basis.exempt ? Money() : kEmergencyUscRate, Money(), Money(),
                                Money(), Money(), g);
    return Money();
}

}  // namespace

PreviewResult PreviewCalculatedPay(const PreviewInput& in) {
    PreviewResult r;
    if (in.sheet.netToGross) {
        // The net wanted is the sheet's taxable pay; the lowest net a sheet
        // can pay is that of a taxable pay of 0.
        PreviewInput none = in;
        none.sheet.netToGross = false;
        none.sheet.totals = TimeSheetTotals{};
        r.netAtNoPay = RoundToNearestCent(PreviewCalculatedPay(none).netPay);
        r.netBelowRefund = in.sheet.totals.taxable < r.netAtNoPay;
        return r;
    }
    const PreviewRun& run = in.run;
    const PreviewEmployee& e = in.employee;
    const TimeSheetTotals& t = in.sheet.totals;
    const std::string letter(IntervalLetter(run.interval));
    const int week = run.taxWeek;
    const int month = run.taxMonth;
    const int h = in.sheet.holidayPeriods;

    // 1. Basis and periods.
    const std::string basis = UpperTrimmed(e.taxBasis);
    const bool emergency = basis.empty() || basis.front() == 'E';
    const int emergWk = emergency ? e.emergWk : 0;
    const std::int64_t periods = run.interval == 1 ? 26 : run.interval == 2 ? 12 : 52;
    const bool firstPayRun =
        week == 1 || (run.interval == 1 && week == 2) || (run.interval == 2 && month == 1);
    const Money periodCredit = RoundUpToCent(e.aTaxCredit / periods);
    const Money periodCutOff = RoundUpToCent(e.aCutOff1 / periods);
    std::array<Money, 3> periodUscCutOff{};
    if (!emergency)
        for (std::size_t i = 0; i < 3; ++i)
            periodUscCutOff[i] = RoundUpToCent(e.aUscCutOff[i] / periods);
    const bool week53 = run.interval != 2 && week == 53;
    const std::string b = EffectiveTaxBasis(basis, letter, week);
    std::string u = basis.empty() ? "E" : basis.substr(0, 1);
    if (week53 && e.uscW53) u = b;
    const int holidayWeeks = h > 0 ? HolidayInsurableWeeks(h, month, letter) : 0;

    // 2. Credit and cut-off to date.
    Money creditToDate, cutOffToDate;
    if (!(b == "E" && e.ppsnBlank)) {
        creditToDate = CreditOrCutOffToDate(week, month, h, b, letter, emergWk, periodCredit);
        cutOffToDate = EmergencyCutOffToDate(week, month, h, b, letter, emergWk, periodCutOff);
    }

    // 3. USC rates.
    std::array<Money, 4> rate{};
    for (std::size_t i = 0; i < 4; ++i)
        if (!e.uscRatePercent[i].isZero()) rate[i] = e.uscRatePercent[i] / 100;
    if (emergency) rate[0] = kEmergencyUscRate;

    // 4. PRSI.
    const bool noPrsi = e.extPrsi || AnyFlagSet(e.classJ, e.minor, e.contract, e.retired);

    // 5. Standing deductions (main sheet only).
    DeductionSums ded = SumDeductions(in, h, holidayWeeks);

    // 6. Figures to date.
    const FiguresToDate todate = PreviewFiguresToDate(in, b == "C", firstPayRun);
    const Money tp = todate.netTaxable, tx = todate.tax, ug = todate.uscGross, up = todate.uscPaid;
    const Money lptPaid = todate.lptPaid;

    // 7. Period number.
    const int n = CapPeriodNumber(week, month, h, letter);

    // 8. Local property tax.
    if (!run.ceasedRun && e.lptAmt != lptPaid) {
        const int period = run.interval == 2 ? month : week;
        ded.d += SpreadOverRemainingPeriods(h, period, letter, lptPaid, e.lptAmt);
    }

    // 9. Benefit in kind and a kept social welfare cheque.
    ded.d += t.bikAmt;
    if (in.sheet.eekpschq) ded.d += in.sheet.dbNonTax;

    // 10. USC gross.
    Money g = t.taxable + (t.nonTaxable - t.ntUscExm) - ded.nl - t.uscExmpt + t.phiAmt;
    if (e.fasScheme || e.contract) g = Money();
    if (e.fasScheme && u == "C" && (!up.isZero() || !ug.isZero()))
        g = Money() - e.uscGrossOfClassesA8A9;

    // 11. USC exemption.
    const bool uscExempt = e.extFmUsc && b != "E";

    // 12. Employee PRSI.
    const Money prsiPay = t.taxable + (t.nonTaxable - t.ntPrsiExm) - ded.np - t.prsiExmpt;
    if (!noPrsi)
        r.eePrsi = CalcEmployeePrsi(run.interval, h, e.director, prsiPay, e.retired,
                                    NewPrsiRatesApply(run.payDate));

    // 13. Income tax.
    const Money taxableToDate = tp + t.taxable - ded.tr;
    r.tax = CalcIncomeTaxForPeriod(b, kStandardTaxRate, kHigherTaxRate, tx, cutOffToDate,
                                   creditToDate, taxableToDate);

    // 14. USC.
    bool computeUsc = true;
    if (uscExempt) {
        computeUsc = !up.isZero() && u == "C";
        rate = {};
    }
    if (computeUsc) {
        const UscBasis uscBasis{u, week53, e.uscW53, uscExempt, week53 ? n - 1 : n, h};
        r.usc = PreviewUsc(uscBasis, rate, periodUscCutOff, up, ug, g);
    }

    // An exclusion order: the employer deducts no income tax or USC.
    if (e.exclusionOrder) {
        r.tax = Money();
        r.usc = Money();
    }

    // 15. Results.
    r.deductions = ded.d;
    r.netPay = t.grossPay - (r.tax + r.usc + r.eePrsi);
    r.actualPay = r.netPay - ded.d + t.nonGrPay - t.phiAmt - t.smBnExmpt;
    return r;
}

}  // namespace tv
