#include "calc/sheet_calc.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "calc/calc_routines.h"
#include "rules/tax_calendar.h"

namespace tv {

namespace {

// The first character of the basis in upper case; a blank basis, and any
// letter the calculation does not know, is the emergency basis.
char BasisLetter(const std::string& taxBasis) {
    if (taxBasis.empty()) return 'E';
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(taxBasis[0])));
    return c == 'C' || c == 'W' ? c : 'E';
}

Money PeriodShare(Money annual, int periodsInYear) {
    return annual > Money() ? RoundUpToCent(annual / periodsInYear) : Money();
}

}  // namespace

PeriodFigures DerivePeriodFigures(const PeriodBasisInput& in) {
    PeriodFigures f;
    char b = BasisLetter(in.taxBasis);
    f.uscBasis = b;
    const int fortnight = WeekToFortnight(in.taxWeek);
    if (b == 'C' &&
        ((in.payInterval == 0 && in.taxWeek == 53) || (in.payInterval == 1 && fortnight == 27))) {
        b = 'W';
        f.week53Sheet = true;
    }
    f.taxBasis = b;
    if (in.uscW53) f.uscBasis = f.taxBasis;
    f.uscLetter = b;

    int periodsInYear = 52;
    switch (in.payInterval) {
        case 1:
            periodsInYear = 26;
            f.taxMultiple = std::min(fortnight + in.holidayPeriods, 27);
            if (f.taxMultiple > 26) {
                if (in.holidayPeriods > 0) f.uscLetter = 'W';
                f.week53Sheet = true;
            }
            break;
        case 2:
            periodsInYear = 12;
            f.taxMultiple = std::min(in.taxMonth + in.holidayPeriods, 12);
            break;
        default:
            f.taxMultiple = in.taxWeek + in.nHolWeeks;
            if (in.capWeeklyPeriods) f.taxMultiple = std::min(f.taxMultiple, 53);
            if (f.taxMultiple >= 53) {
                if (in.holidayPeriods > 0) f.uscLetter = 'W';
                f.week53Sheet = true;
            }
            break;
    }

    f.periodCredit = PeriodShare(in.aTaxCredit, periodsInYear);
    f.periodCutOff = PeriodShare(in.aCutOff1, periodsInYear);
    for (std::size_t i = 0; i < 3; ++i)
        f.periodUscCutOff[i] = PeriodShare(in.aUscCutOff[i], periodsInYear);
    f.cutOffToDate = f.periodCutOff * f.taxMultiple;

    switch (f.taxBasis) {
        case 'C':
            f.sheetCredit = f.periodCredit * f.taxMultiple - in.creditUsedToDate;
            f.sheetCutOff = f.cutOffToDate - in.cutOffUsedToDate;
            break;
        case 'W':
            f.sheetCredit = f.periodCredit * (in.holidayPeriods + 1);
            f.sheetCutOff = f.periodCutOff * (in.holidayPeriods + 1);
            break;
        default:
            break;
    }

    const std::string_view u(&f.uscBasis, 1);
    for (std::size_t i = 0; i < 3; ++i) {
        if (!f.week53Sheet)
            f.uscCutOffToDate[i] =
                AmountToDateForBasis(f.taxMultiple, in.holidayPeriods, u, f.periodUscCutOff[i]);
        else if (in.uscW53 || f.uscBasis != 'W')
            f.uscCutOffToDate[i] =
                AmountToDateForBasis(f.taxMultiple - 1, in.holidayPeriods, u, f.periodUscCutOff[i]);
        // else: week-one USC in week 53 without the week-53 choice has no
        // cut-offs at all.
    }
    return f;
}

SheetTax CalcSheetIncomeTax(const SheetTaxInput& in) {
    SheetTax r;
    r.sheetCutOff = in.sheetCutOff;
    Money tax;
    if (in.taxBasis == 'C') {
        const Money creditUsed = in.creditUsedToDate + in.sheetCredit;
        const Money netTaxable = in.netTaxableToDate + in.sheetNetTaxable;
        if (in.cutOffToDate >= netTaxable) {
            r.standardRateTax = netTaxable * kStandardTaxRate;
        } else {
            r.standardRateTax = in.cutOffToDate * kStandardTaxRate;
            r.higherRateTax = (netTaxable - in.cutOffToDate) * kHigherTaxRate;
        }
        tax = r.standardRateTax + r.higherRateTax - creditUsed - in.taxToDate;
    } else if (in.taxBasis == 'W') {
        const Money pay = in.otherTaxablePay + in.sheetNetTaxable;
        if (in.sheetCutOff >= pay) {
            r.standardRateTax = pay * kStandardTaxRate;
        } else {
            r.standardRateTax = in.sheetCutOff * kStandardTaxRate;
            r.higherRateTax = (pay - in.sheetCutOff) * kHigherTaxRate;
        }
        tax = r.standardRateTax + r.higherRateTax - (in.otherTaxPaid + in.sheetCredit);
        if (in.otherTaxPaid + tax < Money()) tax = Money();
    } else {
        const Money pay = in.otherTaxablePay + in.sheetNetTaxable;
        // The same cut-off the preview shows: one emergency period's for the
        // sheet and one for each holiday period, none once the emergency
        // periods are used up.
        static constexpr std::string_view kIntervals[] = {"W", "F", "M"};
        const std::string_view interval =
            kIntervals[in.payInterval >= 1 && in.payInterval <= 2 ? in.payInterval : 0];
        const Money cutOff = in.ppsnBlank
                                 ? Money()
                                 : EmergencyCutOffToDate(0, 0, in.holidayPeriods, "E", interval,
                                                         in.emergencyPeriods, Money());
        if (cutOff.isZero()) {
            r.higherRateTax = pay * kHigherTaxRate;
            r.sheetCutOff = Money();
        } else {
            r.sheetCutOff = cutOff;
            if (pay <= cutOff) {
                r.standardRateTax = pay * kStandardTaxRate;
            } else {
                r.standardRateTax = cutOff * kStandardTaxRate;
                r.higherRateTax = (pay - cutOff) * kHigherTaxRate;
            }
        }
        tax = r.standardRateTax + r.higherRateTax - in.otherTaxPaid;
        if (in.otherTaxPaid + tax < Money()) tax = Money();
    }

    tax = RoundToNearestCent(tax);
    if (tax.isNegative()) {
        // A refund gives back at most the tax paid to date.
        if (in.taxToDate <= Money())
            tax = Money();
        else if (-tax >= in.taxToDate)
            tax = -in.taxToDate;
    }
    if (in.contract) tax = Money();
    r.tax = tax;
    return r;
}

Money CalcSheetUsc(const SheetUscInput& in) {
    std::array<Money, 4> rates = in.rates;
    if (in.uscExempt) {
        // An exempt employee pays none; on the cumulative basis what was
        // paid earlier in the year comes back.
        if (in.uscBasis != 'C' || in.uscPaidToDate.isZero()) return Money();
        rates = {};
    }
    const auto& c = in.cutOffsToDate;
    if (in.uscBasis == 'C')
        return CalcUscForPeriod(rates[3], rates[2], rates[1], rates[0], c[2], c[1], c[0],
                                in.uscPaidToDate, in.uscGrossToDate + in.sheetUscGross);
    if (in.uscLetter == 'W')
        return CalcUscForPeriod(rates[3], rates[2], rates[1], rates[0], c[2], c[1], c[0],
                                in.otherUscPaid, in.otherUscGross + in.sheetUscGross);
    if (in.uscLetter == 'E')
        return CalcUscForPeriod(Money(), Money(), Money(), kEmergencyUscRate, Money(), Money(),
                                Money(), Money(), in.sheetUscGross);
    return Money();
}

Money AdjustedSheetUscGross(Money sheetUscGross, bool contract, bool fasScheme, char uscBasis,
                            Money uscPaidToDate, Money uscGrossToDate,
                            Money uscGrossOfClassesA8A9) {
    if (!contract && !fasScheme) return sheetUscGross;
    if (fasScheme && uscBasis == 'C' && (!uscPaidToDate.isZero() || !uscGrossToDate.isZero()))
        return -uscGrossOfClassesA8A9;
    return Money();
}

}  // namespace tv
