#include "calc/net_to_gross.h"

#include <algorithm>

#include "calc/sheet_calc.h"

namespace tv {

Money CalcTrialNetPay(const TrialNetPayContext& ctx, const NetToGrossArgs& args,
                      Money trialUscGross, Money trialTaxable) {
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
    const Money tax = CalcSheetIncomeTax(taxIn).tax;

    // Employee PRSI on the period's sheets together, less what the other
    // sheets paid.
    Money eePrsi;
    if (!ctx.prsiFlags.contract && !ctx.extPrsi) {
        const Money basis = g - ctx.prsiRelievedDeductions + ctx.others.O_G_EE_PRSI;
        eePrsi =
            CalcPrsi(sheet, bands, ctx.prsiFlags, ctx.newPrsiRates, holidayPeriods, basis, basis)
                .employeePrsi;
        if (ctx.otherProc) eePrsi -= ctx.others.O_EE_PRSI;
        eePrsi = RoundToNearestCent(eePrsi);
    }

    return RoundToNearestCent(g - tax - eePrsi) - usc;
}

Money SolveNetToGross(const NetToGrossArgs& args, const TrialNetPayFn& trialNetPay) {
    const Money target = args.wantedNet;
    const Money tolerance = Money::fromUnits(10);  // 0.001
    const Money fineUp = Money::fromUnits(10);     // 0.001
    const Money fineDown = Money::fromCents(1);    // also the smallest halving step

    Money g = target;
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
        } else if (startedBelow) {
            g -= fineDown;
            fine = true;
            ++fineSteps;
        } else {
            g -= (n - target) / 2;
        }
        n = trial();
    }
    return RoundToNearestCent(g);
}

Money SolveNetToGross(const NetToGrossArgs& args, const TrialNetPayContext& ctx) {
    return SolveNetToGross(args, [&](Money trialTaxable, Money trialUscGross) {
        return CalcTrialNetPay(ctx, args, trialUscGross, trialTaxable);
    });
}

}  // namespace tv
