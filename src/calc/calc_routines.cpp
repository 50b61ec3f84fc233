/*
 * Payroll arithmetic as stateless free functions over Money: basis-dependent amounts to date,
 * income tax and USC for a period from cumulative figures, employee PRSI and its credit,
 * spreading, period caps, age-related relief limits and sums over table rows. A pay interval is
 * chosen either by the first letter of a text (W, F, M) or by an index (1 fortnightly, 2 monthly,
 * other values weekly), and its fixed values come from the tax calendar's period tables. Tax and
 * USC take to-date totals and subtract what was already paid, so callers pass cumulative figures.
 */
#include "calc/calc_routines.h"

#include <algorithm>

#include "platform/values/text.h"
#include "rules/tax_calendar.h"

namespace tv {

namespace {

// The first character of a letter argument; ' ' for an empty text.
char Letter(std::string_view text) {
    // Only the first character counts, so "Weekly" and "W" select the same case; the ' ' of an
    // empty text matches no case label and falls to each switch's default.
    return text.empty() ? ' ' : text.front();
}

bool IsBlank(std::string_view text) {
    // True for an empty text as well; only spaces count as blank, so a tab does not.
    return text.find_first_not_of(' ') == std::string_view::npos;
}

Date YearStart() {
    // The tax year is fixed here; the age and the relief-limit start date are measured from it.
    return Date::fromYmd(2025, 1, 1);
}

// Any index other than 1 or 2, negative ones included, gets the weekly values; PrsiNilRateLimit
// checks the range itself before calling.
const TaxYearPeriodValues& PeriodValuesForIndex(int intervalIndex) {
    switch (intervalIndex) {
        case 1:
            return kFortnightlyValues;
        case 2:
            return kMonthlyValues;
        default:
            return kWeeklyValues;
    }
}

}  // namespace

// An unknown letter gives null, which EmergencyCutOffToDate turns into a zero cut-off.
const TaxYearPeriodValues* PeriodValuesForInterval(std::string_view interval) {
    switch (Letter(interval)) {
        case 'W':
            return &kWeeklyValues;
        case 'F':
            return &kFortnightlyValues;
        case 'M':
            return &kMonthlyValues;
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------- basis

Money AmountToDateForBasis(int periods, int holidayPeriods, std::string_view basis,
                           Money periodAmount) {
    // 'C' accumulates the period amount with the count capped at 52, so period 53 still gives 52
    // shares; 'W' gives the period plus one per holiday period; any other letter gives one period.
    // Example: 'C', period 10 at 100.00 gives 1,000.00.
    switch (Letter(basis)) {
        case 'E':
            return Money();
        case 'C':
            return periodAmount * std::min(periods, 52);
        case 'W':
            return periodAmount * (holidayPeriods + 1);
        default:
            return periodAmount;
    }
}

std::string EffectiveTaxBasis(std::string_view basis, std::string_view interval, int periodNumber) {
    // A blank basis, empty or spaces only, is treated as 'E'.
    if (IsBlank(basis)) return "E";
    const char intervalLetter = Letter(interval);
    // A cumulative basis switches to 'W' only in the extra period of a weekly (week 53) or
    // fortnightly (fortnight 27) payroll; monthly keeps it. Otherwise the text is returned
    // unchanged, trailing characters included.
    if (intervalLetter != 'M' && Letter(basis) == 'C') {
        if (intervalLetter == 'W' && periodNumber == 53) return "W";
        if (intervalLetter == 'F' && WeekToFortnight(periodNumber) == 27) return "W";
    }
    return std::string(basis);
}

Money CreditOrCutOffToDate(int week, int month, int holidayPeriods, std::string_view basis,
                           std::string_view interval, int /*emergencyPeriodsSoFar*/,
                           Money periodAmount) {
    // The emergency-period count is not used here. Bases other than 'E' and 'C' give the period
    // plus its holiday periods, like 'W' in AmountToDateForBasis.
    switch (Letter(basis)) {
        case 'E':
            return Money();
        case 'C': {
            int periods = 1;
            switch (Letter(interval)) {
                case 'W':
                    periods = week;
                    break;
                case 'F':
                    periods = WeekToFortnight(week);
                    break;
                case 'M':
                    periods = month;
                    break;
                default:
                    break;
            }
            // Periods to date for the interval plus holiday periods; an unknown interval counts as
            // one. Example: fortnight 5, two holiday periods at 100.00 gives 700.00.
            return periodAmount * (periods + holidayPeriods);
        }
        default:
            return periodAmount * (holidayPeriods + 1);
    }
}

Money EmergencyCutOffToDate(int week, int month, int holidayPeriods, std::string_view basis,
                            std::string_view interval, int emergencyPeriodsSoFar,
                            Money periodCutOff) {
    if (Letter(basis) != 'E')
        return CreditOrCutOffToDate(week, month, holidayPeriods, basis, interval,
                                    emergencyPeriodsSoFar, periodCutOff);
    // The emergency cut-off is a period allowance, never a cumulative one:
    // each emergency period (and each holiday period paid with it) gets one
    // period's cut-off until the interval's emergency periods are used up;
    // a holiday period beyond them gets none.
    const TaxYearPeriodValues* values = PeriodValuesForInterval(interval);
    if (values == nullptr || emergencyPeriodsSoFar >= values->emergencyPeriods) return Money();
    // Example: if the interval allows 4 emergency periods, 3 are used and 2 holiday periods are
    // paid, min(3, 1) gives one period's cut-off.
    const int periods =
        std::min(holidayPeriods + 1, values->emergencyPeriods - emergencyPeriodsSoFar);
    return values->emergencyCutOff * periods;
}

// ------------------------------------------------------------------ tax

Money CalcIncomeTaxForPeriod(std::string_view basis, Money standardRate, Money higherRate,
                             Money taxPaidToDate, Money cutOffToDate, Money creditToDate,
                             Money taxablePayToDate) {
    Money grossTax;
    // Up to the cut-off everything is taxed at the standard rate, the excess at the higher rate.
    // Example: cut-off 800, pay 1,000, rates 0.20 and 0.40 give 160 + 80 = 240 before credits and
    // tax paid.
    if (cutOffToDate >= taxablePayToDate)
        grossTax = taxablePayToDate * standardRate;
    else
        grossTax = cutOffToDate * standardRate + (taxablePayToDate - cutOffToDate) * higherRate;
    Money tax = grossTax - creditToDate - taxPaidToDate;
    // A negative result stays a refund only on a cumulative basis with tax paid, and is limited to
    // that tax. Other bases or nothing paid give zero. Example: 'C', paid 50, computed -80 gives
    // -50.
    if (tax.isNegative()) {
        if (Letter(basis) != 'C')
            tax = Money();
        else if (taxPaidToDate <= Money())
            tax = Money();
        else if (-tax >= taxPaidToDate)
            tax = -taxPaidToDate;
    }
    return RoundToNearestCent(tax);
}

Money CalcUscForPeriod(Money rate4, Money rate3, Money rate2, Money rate1, Money cutOff3,
                       Money cutOff2, Money cutOff1, Money uscPaidToDate, Money uscGrossToDate) {
    // The cut-offs are forced into ascending order, so a higher band never starts below a lower
    // one.
    cutOff2 = std::max(cutOff2, cutOff1);
    cutOff3 = std::max(cutOff3, cutOff2);
    const Money gross = uscGrossToDate;
    const Money zero;
    Money band2, band3, band4;
    // Bands fill from the top, and a band above cut-off 1 is only used if its rate is positive, so
    // a zero-rate band's pay drops into the band below. Example: cut-offs 100/200/300, gross 350,
    // all rates positive: band4 50, band3 100, band2 100, band1 100.
    if (gross > cutOff1 && (rate2 > zero || rate3 > zero || rate4 > zero)) {
        if (gross > cutOff3 && rate4 > zero) band4 = gross - cutOff3;
        if (gross > cutOff2 && rate3 > zero) band3 = gross - (cutOff2 + band4);
        band2 = gross - (cutOff1 + band3 + band4);
    }
    const Money band1 = gross - (band2 + band3 + band4);
    const Money toDate = band1 * rate1 + band2 * rate2 + band3 * rate3 + band4 * rate4;
    // USC to date is rounded half away from zero to the cent before the USC already paid is
    // subtracted; nothing stops the result being negative.
    return RoundHalfAwayToCent(toDate) - uscPaidToDate;
}

// ----------------------------------------------------------------- PRSI

Money PrsiNilRateLimit(int intervalIndex, int extraPeriods) {
    // Indexes outside 0 to 2 give a zero limit; each extra period adds one more period's limit, so
    // one extra doubles it.
    if (intervalIndex < 0 || intervalIndex > 2) return Money();
    const Money limit = PeriodValuesForIndex(intervalIndex).prsiNilRateLimit;
    return extraPeriods > 0 ? limit * (1 + extraPeriods) : limit;
}

Money PrsiCreditForPeriod(int intervalIndex, int extraPeriods, Money prsiBasis) {
    const TaxYearPeriodValues& v = PeriodValuesForIndex(intervalIndex);
    const int multiple = extraPeriods > 0 ? 1 + extraPeriods : 1;
    const Money maximum = v.maxPrsiCredit * multiple;
    const Money floor = v.prsiNilRateLimit * multiple;
    const Money ceiling = v.prsiCreditNilFrom * multiple;
    // Full maximum at or below the floor, nil at or above the ceiling, and in between it falls by
    // one sixth of the excess over the floor. Example: maximum 10.00, floor 300.00, basis 330.00
    // gives 10.00 - 5.00 = 5.00. All three values scale with 1 + extra periods.
    if (prsiBasis <= floor) return maximum;
    if (prsiBasis >= ceiling) return Money();
    return RoundToNearestCent(maximum - (prsiBasis - floor) / 6);
}

Money PrsiCreditForPart(int intervalIndex, int holidayPeriods, Money partFraction,
                        Money creditCeiling, Money creditFloor, Money prsiBasis) {
    const Money fullMaximum = PeriodValuesForIndex(intervalIndex).maxPrsiCredit;
    Money maximum = fullMaximum;
    // Only a fortnightly or monthly part with a fraction strictly between 0 and 1 scales the
    // maximum; each holiday period adds a full, unscaled maximum. Floor and ceiling come from the
    // caller unscaled.
    if ((intervalIndex == 1 || intervalIndex == 2) && partFraction > Money() &&
        partFraction < Money::fromEuros(1))
        maximum = fullMaximum * partFraction;
    Money credit = maximum;
    if (holidayPeriods > 0) credit = fullMaximum * holidayPeriods + maximum;
    if (prsiBasis <= creditFloor) return credit;
    if (prsiBasis >= creditCeiling) return Money();
    // A part-period sheet can have thresholds wider than its scaled maximum
    // allows for; the credit tapers to nil, it never becomes a charge.
    return std::max(RoundToNearestCent(credit - (prsiBasis - creditFloor) / 6), Money());
}

Money CalcEmployeePrsi(int intervalIndex, int extraPeriods, bool chargeAll, Money prsiBasis,
                       bool noCredit, bool newRates) {
    const Money credit = chargeAll || noCredit
                             ? Money()
                             : PrsiCreditForPeriod(intervalIndex, extraPeriods, prsiBasis);
    Money rate;
    // At or below the nil-rate limit the rate stays zero unless all pay is charged. A negative
    // basis is charged nothing, and the credit can only bring the charge down to zero.
    if (chargeAll || prsiBasis > PrsiNilRateLimit(intervalIndex, extraPeriods))
        rate = newRates ? kEmployeePrsiRateNew : kEmployeePrsiRate;
    const Money prsi = rate * std::max(prsiBasis, Money()) - credit;
    return RoundToNearestCent(std::max(prsi, Money()));
}

// ------------------------------------------------------- spreading, periods

Money SpreadOverRemainingPeriods(int holidayPeriods, int periodNumber, std::string_view interval,
                                 Money amountPaidToDate, Money annualAmount) {
    const Money outstanding = annualAmount - amountPaidToDate;
    // Nothing is spread once the annual amount is paid or overpaid.
    if (outstanding <= Money()) return Money();
    int periodsInYear = 0;
    switch (Letter(interval)) {
        case 'W':
            periodsInYear = 52;
            break;
        case 'F':
            periodsInYear = 26;
            periodNumber = WeekToFortnight(periodNumber);
            break;
        case 'M':
            periodsInYear = 12;
            break;
        default:
            return Money();
    }
    // Past the last period, as in week 53, everything outstanding falls in one period. Example:
    // monthly period 10, outstanding 300: 3 remaining, 100 each; with 5 holiday periods the shares
    // cap at 3, giving 300.
    const int remaining = periodNumber > periodsInYear ? 1 : periodsInYear - periodNumber + 1;
    const Money perPeriod = outstanding / remaining;
    // Holiday periods take their own shares, but never more shares than
    // periods are left.
    const int shares = std::min(holidayPeriods + 1, remaining);
    return RoundToNearestCent(holidayPeriods > 0 ? perPeriod * shares : perPeriod);
}

int CapPeriodNumber(int week, int month, int extraPeriods, std::string_view interval) {
    // The current period plus extra periods, capped at the interval's last period; a fortnightly
    // payroll converts the week first, and an unknown interval gives 1.
    switch (Letter(interval)) {
        case 'W':
            return std::min(week + extraPeriods, 53);
        case 'F':
            return std::min(WeekToFortnight(week) + extraPeriods, 27);
        case 'M':
            return std::min(month + extraPeriods, 12);
        default:
            return 1;
    }
}

int HolidayInsurableWeeks(int holidayPeriods, int taxMonth, std::string_view interval) {
    // Monthly holiday periods add the weeks of each following tax month from WeeksInMonth, e.g.
    // month 3 with two holiday periods sums months 4 and 5. Fortnightly counts two weeks a period;
    // weekly and unknown intervals count one.
    switch (Letter(interval)) {
        case 'F':
            return 2 * holidayPeriods;
        case 'M': {
            int weeks = 0;
            for (int m = taxMonth + 1; m <= taxMonth + holidayPeriods; ++m)
                weeks += WeeksInMonth(m);
            return weeks;
        }
        default:
            return holidayPeriods;
    }
}

// ------------------------------------------------------ age-related limits

int AgeReachedInTaxYear(Date dateOfBirth) {
    // A blank date of birth gives age 0, the lowest step; a birth year after the tax year is
    // clamped to 0 below.
    if (dateOfBirth.isBlank()) return 0;
    // Every birthday falls on or before 31 December, so the age reached in
    // the year is the difference of the years.
    return std::max(YearStart().year() - dateOfBirth.year(), 0);
}

Money ReliefPercentageForAge(int age) {
    // Steps at ages 30, 40, 50, 55 and 60; below 30 the lowest value applies.
    if (age >= 60) return Money::fromUnits(4000);
    if (age >= 55) return Money::fromUnits(3500);
    if (age >= 50) return Money::fromUnits(3000);
    if (age >= 40) return Money::fromUnits(2500);
    if (age >= 30) return Money::fromUnits(2000);
    return Money::fromUnits(1500);
}

Money AgeRelatedYearlyLimit(int ageReachedInYear, Money annualEarnings) {
    // Earnings are capped before the age value applies, and the limit is rounded to 0 decimal
    // places, half to even.
    const Money earnings = std::min(annualEarnings, kReliefEarningsCap);
    return RoundMoney(earnings * ReliefPercentageForAge(ageReachedInYear), 0, Rounding::HalfEven);
}

Money AgeRelatedReliefLimitToDate(int weeksToDate, Date startDate, Date dateOfBirth,
                                  Money annualEarnings) {
    // The yearly limit never falls below the minimum. It is spread over 52 weeks, counted for at
    // most 52 weeks to date, less the whole weeks before a start date after 1 January. Example: a
    // start on 15 January is 14 days, so 2 weeks come off.
    const Money yearly =
        std::max(AgeRelatedYearlyLimit(AgeReachedInTaxYear(dateOfBirth), annualEarnings),
                 kMinimumYearlyReliefLimit);
    const Money weekly = yearly / 52;
    Money limit = weekly * std::min(weeksToDate, 52);
    if (!startDate.isBlank() && startDate > YearStart())
        limit -= weekly * ((startDate - YearStart()) / 7);
    return limit;
}

Money PrsaReliefAllowed(std::string_view certificateType, int weeksToDate, Date startDate,
                        Date dateOfBirth, Money annualEarnings, Money otherRetirementRelief,
                        Money reliefEarlierThisYear, Money prsaContribution,
                        Money relievedRetirementAnnuity, Money relievedPension) {
    const std::string type = TrimBlanks(certificateType);
    // Only certificate types 1 and 2, after trimming, qualify; any other type gets no relief.
    if (type != "1" && type != "2") return Money();
    Money room = AgeRelatedReliefLimitToDate(weeksToDate, startDate, dateOfBirth, annualEarnings) -
                 otherRetirementRelief - reliefEarlierThisYear - relievedRetirementAnnuity;
    if (type == "2") room -= relievedPension;
    // The room never goes negative, and the relief never exceeds the contribution; only type 2
    // also loses relieved pension.
    room = std::max(room, Money());
    return std::min(room, prsaContribution);
}

// -------------------------------------------------- sums over table rows

Money PriorPrsaReliefOfEmployee(std::span<const PrsaInfoRelief> employeeRows) {
    Money sum;
    // Each row adds both its allowed PRSA and its racAmt.
    for (const PrsaInfoRelief& row : employeeRows) sum += row.prsaAllow + row.racAmt;
    return sum;
}

Money UscGrossOfClassesA8A9(int empNo, std::span<const PaymentUscRow> paymentRows) {
    Money sum;
    for (const PaymentUscRow& row : paymentRows) {
        // Rows of other employees are skipped. The class is trimmed first, so "A8 " still counts.
        if (row.empNo != empNo) continue;
        const std::string cls = TrimBlanks(row.prsiClass);
        if (cls == "A8" || cls == "A9") sum += row.glGross;
    }
    return sum;
}

bool AnyFlagSet(bool a, bool b, bool c, bool d) {
    return a || b || c || d;
}

}  // namespace tv
