#pragma once
// The net-to-gross search of payroll processing.  A time sheet entered as
// net-to-gross holds the net pay wanted; SolveNetToGross searches for the
// taxable pay whose net equals it, computing the net of each trial with
// CalcTrialNetPay, which repeats the engine's tax, USC and PRSI steps
// without writing anything.
//
// The stand-alone calculator of the main window (CalcNetToGrossForPeriod)
// searches on a week-one / month-one sheet with the same trial, so the gross
// it shows, paid on a time sheet, gives the net it shows to the cent.
//
// The search is bounded: every trial counts against a fixed limit, so a
// target that no taxable pay reaches exactly (for example one that falls in
// the drop of net pay where PRSI starts at 352.01 a week) still ends, with
// the last taxable pay tried.
//
// No trial goes below a taxable pay of 0.  On the cumulative basis a
// taxable pay of 0 can already pay a net above 0 (tax and USC paid earlier
// in the year are refunded); a wanted net below that refund would need a
// gross pay below zero, so the search refuses it (NetToGrossBelowRefund)
// rather than pay a negative gross.  The clerk can pay the refund on an
// ordinary sheet.

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "calc/prsi_rules.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

// Totals of the employee's other processed sheets of the same period.
struct OtherSheetTotals {
    Money O_G_TxlPay;  // taxable pay
    Money O_TaxPaid;
    Money O_G_USC;  // USC gross
    Money O_USC_Pd;
    Money O_G_EE_PRSI;  // employee PRSI basis
    Money O_EE_PRSI;
};

// The employee, sheet and other-sheet values a trial reads, as the engine
// holds them for the sheet.
struct TrialNetPayContext {
    // The run.
    int payInterval = 0;  // 0 weekly, 1 fortnightly, 2 monthly
    int taxWeek = 1;
    int taxMonth = 1;
    Date payDate;               // decides the employer PRSI band
    bool newPrsiRates = false;  // pay date on or after 1 October 2025

    // The employee.
    std::string taxBasis;      // TAXBASIS
    bool uscW53 = false;       // USC_W53 "Y"
    bool ppsnBlank = false;    // RSINO blank
    int emergencyPeriods = 0;  // EMERGWK
    Money aTaxCredit, aCutOff1;
    std::array<Money, 3> aUscCutOff;
    std::array<Money, 4> uscRates;  // USCRATE1-4 as fractions
    Money creditUsedToDate;         // CUMTXCRD
    Money cutOffUsedToDate;         // CUMCUTOFF
    PrsiEmployeeFlags prsiFlags;    // CONTRACT and FASSCHEM included
    bool extPrsi = false;           // EXT_PRSI "Y"
    Money uscGrossOfClassesA8A9;

    // The sheet.
    bool inclHols = false;
    int holPers = 0;
    int spInsWks = 0;
    // Main sheet only (0 on supplementary sheets): the relieved standing
    // deductions other than the PRSA allowance, and the health insurance and
    // general deductions that relieve PRSI.
    Money relievedStandingDeductions;
    Money prsiRelievedDeductions;

    // The period's other processed sheets.
    OtherSheetTotals others;
    bool otherProc = false;  // OtherProc of the sheet list row
};

// The year-to-date figures and sheet amounts the search is given.
struct NetToGrossArgs {
    bool uscExempt = false;
    Money uscPaidToDate;
    Money uscReliefDeductions;  // the sheet's USC-relief deductions
    Money uscGrossToDate;
    Money taxToDate;
    Money netTaxableToDate;
    Money uscExmpt;  // USC_EXMPT of the sheet
    Money prsaAllowance;
    Money wantedNet;  // the sheet's TAXABLE
};

// What a trial takes off the pay, as the engine would compute it.
struct TrialNetPayParts {
    Money usc;
    Money tax;              // income tax of the sheet
    Money standardRateTax;  // tax at 20% before credits
    Money higherRateTax;    // tax at 40%
    Money taxCutOff;        // the cut-off the tax was computed with
    Money employeePrsi;
    std::string prsiClass;  // blank for a contract employee
    Money net;
};

// The net pay of one trial taxable pay; `trialUscGross` is the trial's USC
// gross before the employee's circumstances are applied.
TrialNetPayParts CalcTrialNetPayParts(const TrialNetPayContext& ctx, const NetToGrossArgs& args,
                                      Money trialUscGross, Money trialTaxable);
Money CalcTrialNetPay(const TrialNetPayContext& ctx, const NetToGrossArgs& args,
                      Money trialUscGross, Money trialTaxable);

// Net pay of a trial taxable pay and its USC gross.
using TrialNetPayFn = std::function<Money(Money trialTaxable, Money trialUscGross)>;

// Trials the search makes at most, halving steps and fine steps together.
inline constexpr int kMaxNetToGrossTrials = 200;
// Fine steps (cent steps down, tenth-of-a-cent steps up) it makes at most.
inline constexpr int kMaxNetToGrossFineSteps = 20;

// Why a wanted net is refused: `subject` (what names the sheet to the user,
// as the subject of a sentence) + " asks for a net pay of 100.00, less than
// the 459.61 that a gross pay of 0.00 pays (tax and USC refunded): its gross
// pay would be below zero."  The caller adds kNetBelowRefundAdvice once.
std::string NetBelowRefundRefusal(Money wantedNet, Money netAtNoPay, std::string_view subject);
inline constexpr std::string_view kNetBelowRefundAdvice =
    "To pay the refund, clear \"Calculate gross?\" on the time sheet and enter its pay as gross "
    "pay.";

// No taxable pay of 0 or more yields the wanted net: a taxable pay of 0
// already nets more.  what() is NetBelowRefundRefusal for "This time sheet"
// with the advice on a line of its own.
class NetToGrossBelowRefund : public std::runtime_error {
public:
    NetToGrossBelowRefund(Money wantedNet, Money netAtNoPay);
    Money wantedNet() const { return wantedNet_; }
    Money netAtNoPay() const { return netAtNoPay_; }

private:
    Money wantedNet_, netAtNoPay_;
};

// The taxable pay that yields the wanted net, to the nearest cent, never
// below 0.  Throws NetToGrossBelowRefund when a taxable pay of 0 already
// nets more than the wanted net.
Money SolveNetToGross(const NetToGrossArgs& args, const TrialNetPayFn& trialNetPay);
Money SolveNetToGross(const NetToGrossArgs& args, const TrialNetPayContext& ctx);

// ------------------------------------------------------------ calculator

// What the calculator is given: yearly figures (the employee's, or the
// typed period figures times the periods of a year), so that each period's
// share is taken exactly as processing takes it (44,000 a year gives a
// fortnightly cut-off of 1,692.31).
struct NetToGrossCalculatorInput {
    Money wantedNet;
    int payInterval = 0;  // 0 weekly, 1 fortnightly, 2 monthly
    Date payDate;         // the tax week and month, the PRSI rate and bands
    Money annualTaxCredit, annualCutOff;
    std::array<Money, 3> annualUscCutOff;
    std::array<Money, 4> uscRates;  // fractions; rate 1 of 0 means emergency USC
    bool uscExempt = false;
    PrsiEmployeeFlags prsiFlags;  // director, C E scheme, minor, retired, class J, contract
};

struct NetToGrossCalculation {
    Money gross;
    TrialNetPayParts parts;  // of the gross
    Money taxableLo, taxableHi;
    // The net was met to the cent; when false `parts.net` is the nearest
    // net above the wanted one that a gross in whole cents reaches.
    bool reached = true;
    // The wanted net is below what a gross of 0 pays: only a gross below
    // zero would give it.  `gross` is then 0 and `parts` its figures.
    bool belowRefund = false;
    int trials = 0;
};

// The trial the calculator makes for a gross: a main sheet on basis "W".
TrialNetPayContext CalculatorContext(const NetToGrossCalculatorInput& in);
NetToGrossArgs CalculatorArgs(const NetToGrossCalculatorInput& in);

// Trials the calculator makes at most.
inline constexpr int kMaxCalculatorTrials = 200;

// The lowest gross in whole cents (within the bracket the search finds)
// whose net is at least the wanted net.  A wanted net of 0 gives 0; one
// below the net of a gross of 0 gives 0 with `belowRefund` set.
NetToGrossCalculation CalcNetToGrossForPeriod(const NetToGrossCalculatorInput& in);

}  // namespace tv
