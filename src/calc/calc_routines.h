#pragma once
// The statutory arithmetic of one pay period for the tax year 2025: income
// tax, USC, employee PRSI and its credit, the period's share of an annual
// amount (local property tax), the age-related relief limits for pension and
// PRSA contributions, and the small period rules that go with them.
//
// Every routine reads nothing but its arguments.  Amounts are tv::Money
// (four decimals; each product and quotient is rounded to four decimals
// before further use); rates are fractions (20% is 0.2000).  Pay interval
// letters are "W", "F", "M"; tax basis letters "C" (cumulative), "W" (week 1
// / month 1), "E" (emergency).  Only the first character of a letter
// argument counts; an empty or blank text is a blank letter.  A letter
// outside a routine's list takes that routine's "any other" branch.
//
// The preview of calculated pay, the gross-to-net engine, the net-to-gross
// search and the integrity check all compute with these routines, so they
// must agree to the cent.

#include <span>
#include <string>
#include <string_view>

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

// Fixed values of the tax year for one pay interval.
struct TaxYearPeriodValues {
    Money emergencyCutOff;    // standard-rate cut-off on the emergency basis (44,000 a year)
    int emergencyPeriods;     // periods that get that cut-off
    Money prsiNilRateLimit;   // PRSI nil-rate limit, also the credit floor
    Money prsiCreditNilFrom;  // PRSI credit is nil from this basis (the credit ceiling)
    Money maxPrsiCredit;
    int periodsInYear;
    int highestPeriod;  // week 53, fortnight 27, month 12
};

inline constexpr TaxYearPeriodValues kWeeklyValues{Money::fromCents(84616),
                                                   4,
                                                   Money::fromEuros(352),
                                                   Money::fromEuros(424),
                                                   Money::fromEuros(12),
                                                   52,
                                                   53};
inline constexpr TaxYearPeriodValues kFortnightlyValues{Money::fromCents(169231),
                                                        2,
                                                        Money::fromEuros(704),
                                                        Money::fromEuros(848),
                                                        Money::fromEuros(24),
                                                        26,
                                                        27};
inline constexpr TaxYearPeriodValues kMonthlyValues{Money::fromCents(366667),
                                                    1,
                                                    Money::fromEuros(1525),
                                                    Money::fromEuros(1837),
                                                    Money::fromEuros(52),
                                                    12,
                                                    12};

// The values for "W", "F" or "M"; nullptr for any other letter.
const TaxYearPeriodValues* PeriodValuesForInterval(std::string_view interval);

inline constexpr Money kStandardTaxRate = Money::fromUnits(2000);     // 20%
inline constexpr Money kHigherTaxRate = Money::fromUnits(4000);       // 40%
inline constexpr Money kEmergencyUscRate = Money::fromUnits(800);     // 8%
inline constexpr Money kEmployeePrsiRate = Money::fromUnits(410);     // 4.1%
inline constexpr Money kEmployeePrsiRateNew = Money::fromUnits(420);  // 4.2%

// Earnings above this count as this for the age-related relief limits.
inline constexpr Money kReliefEarningsCap = Money::fromEuros(115000);
// No yearly relief limit is lower than this.
inline constexpr Money kMinimumYearlyReliefLimit = Money::fromEuros(1525);

// ---------------------------------------------------------------- basis

// Basis "E" gives 0; "C" the period amount times the periods (at most 52);
// "W" the period amount times (holiday periods + 1); any other basis the
// period amount unchanged.
Money AmountToDateForBasis(int periods, int holidayPeriods, std::string_view basis,
                           Money periodAmount);

// The basis to use for this period: "C" becomes "W" in week 53 of a weekly
// run and in fortnight 27 of a fortnightly run (the period number given is
// a tax week); a blank basis becomes "E"; anything else is kept.
std::string EffectiveTaxBasis(std::string_view basis, std::string_view interval, int periodNumber);

// Credit or cut-off to date.  Basis "E" gives 0.  Basis "C" gives (periods
// so far + holiday periods) times the period amount, where the periods so
// far are the tax week ("W"), its fortnight number ("F") or the tax month
// ("M"), or 1 for any other interval.  Any other basis gives (holiday
// periods + 1) times the period amount.  The emergency periods so far do not
// change the result; they are taken so both to-date routines look alike.
Money CreditOrCutOffToDate(int week, int month, int holidayPeriods, std::string_view basis,
                           std::string_view interval, int emergencyPeriodsSoFar,
                           Money periodAmount);

// Standard-rate cut-off to date.  On basis "E" it is the interval's
// emergency cut-off (846.16, 1,692.31, 3,666.67; 0 for any other interval)
// times the periods the sheet pays (holiday periods + 1) that are still
// within the emergency periods the interval allows (4, 2, 1); 0 once the
// employee has had them all.  On any other basis the
// given period cut-off goes through CreditOrCutOffToDate.
Money EmergencyCutOffToDate(int week, int month, int holidayPeriods, std::string_view basis,
                            std::string_view interval, int emergencyPeriodsSoFar,
                            Money periodCutOff);

// ------------------------------------------------------------------ tax

// Income tax of the period, to the nearest cent.  A negative result stays
// only on basis "C", and only as a refund of tax paid to date: none when
// nothing was paid, at most the tax paid.
Money CalcIncomeTaxForPeriod(std::string_view basis, Money standardRate, Money higherRate,
                             Money taxPaidToDate, Money cutOffToDate, Money creditToDate,
                             Money taxablePayToDate);

// USC of the period over four bands (all figures to date); the total is
// rounded to the cent with halves away from zero, less the USC paid to
// date; no floor.  A flat rate is rate 1 with every other rate and cut-off 0.
Money CalcUscForPeriod(Money rate4, Money rate3, Money rate2, Money rate1, Money cutOff3,
                       Money cutOff2, Money cutOff1, Money uscPaidToDate, Money uscGrossToDate);

// ----------------------------------------------------------------- PRSI
// Interval index: 0 weekly, 1 fortnightly, 2 monthly.

// 352, 704 or 1,525 (0 for any other index), times (1 + extra periods).
Money PrsiNilRateLimit(int intervalIndex, int extraPeriods);

// The PRSI credit: the maximum up to the floor, none from the ceiling, and
// in between the maximum less one sixth of the excess over the floor, to
// the nearest cent.  Any index other than 1 and 2 counts as weekly.
Money PrsiCreditForPeriod(int intervalIndex, int extraPeriods, Money prsiBasis);

// The PRSI credit on the period's own thresholds (payroll processing).  The
// fortnightly and monthly maximum is scaled by a part fraction strictly
// between 0 and 1; holiday periods add the full maximum each.  Never
// negative.
Money PrsiCreditForPart(int intervalIndex, int holidayPeriods, Money partFraction,
                        Money creditCeiling, Money creditFloor, Money prsiBasis);

// Employee PRSI of the period, to the nearest cent, never negative.  The
// rate (4.2% with the new-rates flag, else 4.1%) applies to the whole basis
// once it exceeds the nil-rate limit, or always with the charge-all flag.
Money CalcEmployeePrsi(int intervalIndex, int extraPeriods, bool chargeAll, Money prsiBasis,
                       bool noCredit, bool newRates);

// ------------------------------------------------------- spreading, periods

// This period's share of what is still owed of an annual amount (local
// property tax), spread over the periods left in the year, to the nearest
// cent.  For "F" the period number is a tax week.  Any other interval gives 0.
Money SpreadOverRemainingPeriods(int holidayPeriods, int periodNumber, std::string_view interval,
                                 Money amountPaidToDate, Money annualAmount);

// The period number with extra periods: at most 53 ("W"), 27 ("F", from the
// fortnight of the week) or 12 ("M"); 1 for any other interval.
int CapPeriodNumber(int week, int month, int extraPeriods, std::string_view interval);

// Insurable weeks of the holiday periods.
int HolidayInsurableWeeks(int holidayPeriods, int taxMonth, std::string_view interval);

// ------------------------------------------------------ age-related limits

// The age in whole years the employee reaches in the tax year, that is by
// 31 December 2025.  Relief goes by the age reached at any time in the year
// of assessment, so this one age decides the percentage of every period of
// the year, before the birthday as after it.  A blank date of birth gives
// 0, the lowest band.
int AgeReachedInTaxYear(Date dateOfBirth);

// The relief percentage (a fraction) for an age in whole years.
Money ReliefPercentageForAge(int age);

// The yearly relief limit: the percentage of the age reached in the year
// times the earnings (capped at 115,000), rounded to whole euro (halves to
// even), before the 1,525 floor.  Shared by the preview and payroll
// processing.
Money AgeRelatedYearlyLimit(int ageReachedInYear, Money annualEarnings);

// The relief limit to date: the weekly limit times the weeks to date (at
// most 52), less the whole weeks before a start date later than 1 January
// 2025.
Money AgeRelatedReliefLimitToDate(int weeksToDate, Date startDate, Date dateOfBirth,
                                  Money annualEarnings);

// The part of this period's PRSA contribution that relieves tax.  Only
// certificate types "1" and "2" give relief; type "2" also counts this
// period's relieved pension against the limit.
Money PrsaReliefAllowed(std::string_view certificateType, int weeksToDate, Date startDate,
                        Date dateOfBirth, Money annualEarnings, Money otherRetirementRelief,
                        Money reliefEarlierThisYear, Money prsaContribution,
                        Money relievedRetirementAnnuity, Money relievedPension);

// -------------------------------------------------- sums over table rows
// The table-reading wrappers hand these the rows they read.

// One PRSAINFO row: the PRSA allowance and the retirement-annuity amount
// relieved on a payment.
struct PrsaInfoRelief {
    Money prsaAllow;  // PRSAALLOW
    Money racAmt;     // Rac_Amt
};

// Relief already recorded: the sum of both amounts over the employee's rows.
Money PriorPrsaReliefOfEmployee(std::span<const PrsaInfoRelief> employeeRows);

// One PAYMENT row as far as the USC gross of classes A8 and A9 needs it.
struct PaymentUscRow {
    int empNo = 0;          // EMPNO
    std::string prsiClass;  // PRSIClass
    Money glGross;          // GL_Gross
};

// The USC gross of the employee's earlier payments of class A8 or A9 (the
// class compared exactly, blanks around it ignored).
Money UscGrossOfClassesA8A9(int empNo, std::span<const PaymentUscRow> paymentRows);

// True when any of the four flags is set.
bool AnyFlagSet(bool a, bool b, bool c, bool d);

}  // namespace tv
