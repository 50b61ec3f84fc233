#include "calc/net_to_gross.h"

#include <algorithm>

#include "calc/calc_routines.h"
#include "calc/sheet_calc.h"
#include "rules/tax_calendar.h"

namespace tv {

TrialNetPayParts CalcTrialNetPayParts(const TrialNetPayContext& ctx, const NetToGrossArgs& args,
                                      Money trialUscGross, Money trialTaxable) {
    TrialNetPayParts parts;
    const Money g = trialTaxable;
    const int holidayPeriods = ctx.inclHols ? ctx.holPers : 0;

    const PrsiSheet sheet{ctx.payInterval, ctx.taxMonth, ctx.payDate,
                          ctx.inclHols,    ctx.holPers,  ctx.spInsWks};
    const InsurableWeeks weeks = CalcInsurableWeeks(sheet);
    const PrsiThresholds bands = SetPrsiThresholds(sheet, weeks.nHolWeeks);

    PeriodBasisInput basisIn;
    basisIn.payInterval = ctx.payInterval;
    basisIn.taxWeek = ctx.taxWeek;
    basisIn.taxMonth = ctx.taxMonth;
    basisIn.taxBasis = ctx.taxBasis;
    basisIn.uscW53 = ctx.uscW53;
    basisIn.holidayPeriods = holidayPeriods;
    basisIn.nHolWeeks = weeks.nHolWeeks;
    basisIn.aTaxCredit = ctx.aTaxCredit;
    basisIn.aCutOff1 = ctx.aCutOff1;
    basisIn.aUscCutOff = ctx.aUscCutOff;
    basisIn.creditUsedToDate = ctx.creditUsedToDate;
    basisIn.cutOffUsedToDate = ctx.cutOffUsedToDate;
    basisIn.capWeeklyPeriods = false;
    const PeriodFigures f = DerivePeriodFigures(basisIn);

    // USC.
    SheetUscInput uscIn;
    uscIn.uscBasis = f.uscBasis;
    uscIn.uscLetter = f.uscLetter;
    uscIn.uscExempt = args.uscExempt;
    uscIn.rates = ctx.uscRates;
    uscIn.cutOffsToDate = f.uscCutOffToDate;
    uscIn.uscPaidToDate = args.uscPaidToDate;
    uscIn.uscGrossToDate = args.uscGrossToDate;
    uscIn.otherUscPaid = ctx.others.O_USC_Pd;
    uscIn.otherUscGross = ctx.others.O_G_USC;
    uscIn.sheetUscGross = AdjustedSheetUscGross(
        trialUscGross, ctx.prsiFlags.contract, ctx.prsiFlags.fasScheme, f.uscBasis,
        args.uscPaidToDate, args.uscGrossToDate, ctx.uscGrossOfClassesA8A9);
    const Money usc = CalcSheetUsc(uscIn);

    // Income tax.  Processing takes no tax from a contract employee, so
    // neither does the trial: the net found is the net processing pays.
    SheetTaxInput taxIn;
    taxIn.taxBasis = f.taxBasis;
    taxIn.payInterval = ctx.payInterval;
    taxIn.sheetNetTaxable = g - args.prsaAllowance - ctx.relievedStandingDeductions;
    taxIn.netTaxableToDate = args.netTaxableToDate;
    taxIn.taxToDate = args.taxToDate;
    taxIn.creditUsedToDate = ctx.creditUsedToDate;
    taxIn.cutOffToDate = f.cutOffToDate;
    taxIn.sheetCredit = f.sheetCredit;
    taxIn.sheetCutOff = f.sheetCutOff;
    taxIn.otherTaxablePay = ctx.others.O_G_TxlPay;
    taxIn.otherTaxPaid = ctx.others.O_TaxPaid;
    taxIn.ppsnBlank = ctx.ppsnBlank;
    taxIn.emergencyPeriods = ctx.emergencyPeriods;
    taxIn.contract = ctx.prsiFlags.contract;
    taxIn.holidayPeriods = holidayPeriods;
    const SheetTax sheetTax = CalcSheetIncomeTax(taxIn);
    const Money tax = sheetTax.tax;

    // Employee PRSI on the period's sheets together, less what the other
    // sheets paid.
    Money eePrsi;
    if (!ctx.prsiFlags.contract && !ctx.extPrsi) {
        const Money basis = g - ctx.prsiRelievedDeductions + ctx.others.O_G_EE_PRSI;
        const PrsiResult prsi =
            CalcPrsi(sheet, bands, ctx.prsiFlags, ctx.newPrsiRates, holidayPeriods, basis, basis);
        eePrsi = prsi.employeePrsi;
        parts.prsiClass = prsi.prsi_class;
        if (ctx.otherProc) eePrsi -= ctx.others.O_EE_PRSI;
        eePrsi = RoundToNearestCent(eePrsi);
    }

    parts.usc = usc;
    parts.tax = tax;
    parts.standardRateTax = sheetTax.standardRateTax;
    parts.higherRateTax = sheetTax.higherRateTax;
    parts.taxCutOff = sheetTax.sheetCutOff;
    parts.employeePrsi = eePrsi;
    parts.net = RoundToNearestCent(g - tax - eePrsi) - usc;
    return parts;
}

Money CalcTrialNetPay(const TrialNetPayContext& ctx, const NetToGrossArgs& args,
                      Money trialUscGross, Money trialTaxable) {
    return CalcTrialNetPayParts(ctx, args, trialUscGross, trialTaxable).net;
}

std::string NetBelowRefundRefusal(Money wantedNet, Money netAtNoPay, std::string_view subject) {
    return std::string(subject) + " asks for a net pay of " + wantedNet.toGroupedString(2) +
           ", less than the " + netAtNoPay.toGroupedString(2) + " that a gross pay of 0.00 pays" +
           (netAtNoPay > Money() ? " (tax and USC refunded)" : "") +
           ": its gross pay would be below zero.";
}

NetToGrossBelowRefund::NetToGrossBelowRefund(Money wantedNet, Money netAtNoPay)
    : std::runtime_error(NetBelowRefundRefusal(wantedNet, netAtNoPay, "This time sheet") + "\r\n" +
                         std::string(kNetBelowRefundAdvice)),
      wantedNet_(wantedNet),
      netAtNoPay_(netAtNoPay) {}

Money SolveNetToGross(const NetToGrossArgs& args, const TrialNetPayFn& trialNetPay) {
    const Money target = args.wantedNet;
    const Money tolerance = Money::fromUnits(10);  // 0.001
    const Money fineUp = Money::fromUnits(10);     // 0.001
    const Money fineDown = Money::fromCents(1);    // also the smallest halving step

    // No trial goes below a taxable pay of 0.
    Money g = std::max(target, Money());
    int trials = 0;
    auto trial = [&] {
        ++trials;
        const Money uscGross = std::max(g - args.uscExmpt - args.uscReliefDeductions, Money());
        return trialNetPay(g, uscGross);
    };

    Money n = trial();
    const bool startedBelow = n < target;
    const bool startedAbove = n > target;
    bool fine = false;
    int fineSteps = 0;
    while ((n - target).abs() > tolerance && fineSteps < kMaxNetToGrossFineSteps &&
           trials < kMaxNetToGrossTrials) {
        if (target >= n) {
            if (startedAbove || fine) {
                g += fineUp;
                fine = true;
                ++fineSteps;
            } else {
                // Within a cent below the target half the difference rounds
                // to nothing; the smallest halving step is one cent, which
                // keeps the search moving (and may step past a PRSI
                // threshold, after which the halving goes on from there).
                g += std::max(RoundToNearestCent((target - n) / 2), fineDown);
            }
        } else if (g.isZero()) {
            // Net too high at a taxable pay of 0: nothing lower may be paid.
            break;
        } else if (startedBelow) {
            g = std::max(g - fineDown, Money());
            fine = true;
            ++fineSteps;
        } else {
            g = std::max(g - (n - target) / 2, Money());
        }
        n = trial();
    }
    if (g.isZero() && n - target > tolerance) throw NetToGrossBelowRefund(target, n);
    return RoundToNearestCent(g);
}

Money SolveNetToGross(const NetToGrossArgs& args, const TrialNetPayContext& ctx) {
    return SolveNetToGross(args, [&](Money trialTaxable, Money trialUscGross) {
        return CalcTrialNetPay(ctx, args, trialUscGross, trialTaxable);
    });
}

TrialNetPayContext CalculatorContext(const NetToGrossCalculatorInput& in) {
    TrialNetPayContext c;
    c.payInterval = in.payInterval;
    c.payDate = in.payDate;
    c.taxWeek = in.payDate.isBlank() ? 1 : std::max(DateToTaxWeek(in.payDate), 1);
    c.taxMonth = in.payDate.isBlank() ? 1 : in.payDate.month();
    c.newPrsiRates = NewPrsiRatesApply(in.payDate);
    c.taxBasis.assign(1, 'W');  // week one / month one
    c.aTaxCredit = in.annualTaxCredit;
    c.aCutOff1 = in.annualCutOff;
    c.aUscCutOff = in.annualUscCutOff;
    c.uscRates = in.uscRates;
    // A first USC rate of 0 on an employee who is not exempt is emergency
    // USC: 8% on everything.
    if (!in.uscExempt && in.uscRates[0].isZero()) c.uscRates.fill(kEmergencyUscRate);
    c.prsiFlags = in.prsiFlags;
    return c;
}

NetToGrossArgs CalculatorArgs(const NetToGrossCalculatorInput& in) {
    NetToGrossArgs a;
    a.uscExempt = in.uscExempt;
    a.wantedNet = in.wantedNet;
    return a;
}

NetToGrossCalculation CalcNetToGrossForPeriod(const NetToGrossCalculatorInput& in) {
    const TrialNetPayContext ctx = CalculatorContext(in);
    const NetToGrossArgs args = CalculatorArgs(in);
    NetToGrossCalculation out;
    auto net = [&](Money g) {
        ++out.trials;
        return CalcTrialNetPayParts(ctx, args, g, g);
    };
    auto finish = [&](Money g, const TrialNetPayParts& parts) {
        out.gross = g;
        out.parts = parts;
        out.reached = parts.net == in.wantedNet;
        out.taxableLo = std::min(g, std::max(parts.taxCutOff, Money()));
        out.taxableHi = std::max(g - std::max(parts.taxCutOff, Money()), Money());
        return out;
    };
    const Money cent = Money::fromCents(1);
    const Money target = RoundToNearestCent(in.wantedNet);
    if (target <= Money()) {
        // A gross of 0 is the lowest there is; a net below what it pays
        // would need a gross below zero.
        finish(Money(), net(Money()));
        out.belowRefund = target < out.parts.net;
        return out;
    }

    // Deductions never exceed the pay, so the wanted net is the lowest
    // gross worth trying; double it until the net is reached.
    Money lo = target;
    TrialNetPayParts atLo = net(lo);
    if (atLo.net >= target) return finish(lo, atLo);
    Money hi = target * 2;
    TrialNetPayParts atHi = net(hi);
    while (atHi.net < target && out.trials < kMaxCalculatorTrials / 2) {
        lo = hi;
        hi = hi * 2;
        atHi = net(hi);
    }
    if (atHi.net < target) return finish(hi, atHi);
    // Halve the bracket in whole cents: net(lo) < target <= net(hi).  Net
    // pay rises by at most a cent for each cent of gross, so where the net
    // climbs past the target it meets it; only a drop (where PRSI starts)
    // can leave it unmet, and then the nearest net above is shown.
    while (hi - lo > cent && out.trials < kMaxCalculatorTrials) {
        const Money mid = lo + Money::fromCents((hi - lo).units() / Money::kCent / 2);
        const TrialNetPayParts atMid = net(mid);
        if (atMid.net >= target) {
            hi = mid;
            atHi = atMid;
        } else {
            lo = mid;
        }
    }
    return finish(hi, atHi);
}

}  // namespace tv
