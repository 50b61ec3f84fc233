#include "calc/prsi_rules.h"

#include <algorithm>

#include "calc/calc_routines.h"
#include "rules/prsi_classes.h"
#include "rules/tax_calendar.h"

namespace tv {

namespace {

Money Percent(std::int64_t hundredths) {
    return Money::fromCents(hundredths);
}

// Share of a full period that a part-period sheet covers, as a threshold
// factor: fortnightly 0.5 for one insurable week, monthly a quarter per
// insurable week; 1 otherwise.
Money ThresholdFactor(const PrsiSheet& sheet) {
    if (sheet.payInterval == 1 && sheet.spInsWks == 1) return Money::fromUnits(5000);
    if (sheet.payInterval == 2 && sheet.spInsWks != 0)
        return Money::fromUnits(2500) * sheet.spInsWks;
    return Money::fromEuros(1);
}

}  // namespace

bool BasePrsiThresholds(int payInterval, Date payDate, PrsiThresholds& out) {
    switch (payInterval) {
        case 0:
            out = {Money::fromEuros(38), Money::fromEuros(352), Money::fromEuros(424),
                   Money::fromEuros(EmployerPRSILowLimitWeekly(payDate)), Money::fromEuros(500)};
            return true;
        case 1:
            out = {Money::fromEuros(76), Money::fromEuros(704), Money::fromEuros(848),
                   Money::fromEuros(EmployerPRSILowLimitFortnightly(payDate)),
                   Money::fromEuros(1000)};
            return true;
        case 2:
            out = {Money::fromEuros(165), Money::fromEuros(1525), Money::fromEuros(1837),
                   Money::fromEuros(EmployerPRSILowLimitMonthly(payDate)), Money::fromEuros(2167)};
            return true;
        default:
            return false;
    }
}

PrsiThresholds SetPrsiThresholds(const PrsiSheet& sheet, int nHolWeeks,
                                 const PrsiThresholds& current) {
    PrsiThresholds t = current;
    if (!BasePrsiThresholds(sheet.payInterval, sheet.payDate, t)) return current;
    const Money f = ThresholdFactor(sheet);
    const bool holidays = nHolWeeks > 0;
    if (!holidays && f == Money::fromEuros(1)) return t;
    for (Money* band : {&t.band1, &t.band2, &t.band3, &t.band4, &t.band5}) {
        if (holidays)
            *band = *band * sheet.holPers + *band * f;
        else
            *band = *band * f;
    }
    return t;
}

InsurableWeeks CalcInsurableWeeks(const PrsiSheet& sheet) {
    InsurableWeeks r;
    switch (sheet.payInterval) {
        case 0:
            r.weeks = 1;
            if (sheet.inclHols) {
                r.weeks += sheet.holPers;
                r.nHolWeeks = sheet.holPers;
            }
            break;
        case 1:
            r.weeks = sheet.spInsWks == 1 ? 1 : 2;
            if (sheet.inclHols) {
                r.weeks += 2 * sheet.holPers;
                r.nHolWeeks = 2 * sheet.holPers;
            }
            break;
        case 2:
            r.weeks = WeeksInMonth(sheet.taxMonth);
            if (sheet.spInsWks != 0) r.weeks -= 4 - sheet.spInsWks;
            if (sheet.inclHols && sheet.holPers > 0) {
                for (int m = sheet.taxMonth + 1; m <= sheet.taxMonth + sheet.holPers; ++m)
                    r.nHolWeeks += WeeksInMonth(m);
                r.weeks += r.nHolWeeks;
            }
            break;
        default:
            break;
    }
    return r;
}

PrsiRates PrsiRatesFor(bool newRates) {
    if (newRates) return {Percent(420), Percent(1125), Percent(900), Percent(70)};
    return {Percent(410), Percent(1115), Percent(890), Percent(60)};
}

bool NewPrsiRatesApply(Date payDate) {
    return !payDate.isBlank() && payDate >= Date::fromYmd(2025, 10, 1);
}

PrsiResult CalcPrsi(const PrsiSheet& sheet, const PrsiThresholds& bands,
                    const PrsiEmployeeFlags& flags, bool newPrsiRates, int holidayPeriods,
                    Money employerBasis, Money employeeBasis) {
    const PrsiRates rates = PrsiRatesFor(newPrsiRates);
    const Money one = Money::fromEuros(1);

    Money part;  // 0: the full credit
    if (sheet.payInterval == 1 && sheet.spInsWks == 1) part = Money::fromUnits(5000);
    if (sheet.payInterval == 2 && sheet.spInsWks != 0)
        part = std::min(Money::fromUnits(2500) * sheet.spInsWks, one);
    Money credit = PrsiCreditForPart(sheet.payInterval, holidayPeriods, part, bands.band3,
                                     bands.band2, employeeBasis);

    const Money e = employeeBasis;
    PrsiResult r;
    if (e.isZero()) {
        r.prsi_class = "M";
    } else if (e < bands.band1) {
        r.prsi_class = "J0";
    } else if (e <= bands.band2) {
        r.prsi_class = "A0";
    } else if (e <= bands.band3) {
        r.prsi_class = "AX";
        r.oyee_rate = rates.employee;
    } else if (e <= bands.band4) {
        r.prsi_class = "AL";
        r.oyee_rate = rates.employee;
    } else {
        r.prsi_class = "A1";
        r.oyee_rate = rates.employee;
    }

    if (employerBasis < bands.band1)
        r.oyer_rate = rates.employerLow;
    else if (employerBasis <= bands.band4)
        r.oyer_rate = rates.employerLower;
    else
        r.oyer_rate = rates.employerFull;

    // The employee's circumstances override the class by earnings; a later
    // one replaces what an earlier one set.  Classes are decided on the
    // employee basis as passed in.
    Money chargedBasis = employeeBasis;
    if (flags.director) {
        r.oyer_rate = Money();
        r.oyee_rate = rates.employee;
        r.prsi_class = e <= bands.band5 ? "S0" : "S1";
        credit = Money();
    }
    if (flags.fasScheme) {
        r.oyer_rate = rates.employerLow;
        if (e <= bands.band2) {
            r.prsi_class = "A8";
            r.oyee_rate = Money();
        } else {
            r.prsi_class = "A9";
            r.oyee_rate = rates.employee;
        }
    }
    if (flags.minor || flags.retired) {
        chargedBasis = Money();
        r.oyee_rate = Money();
        r.oyer_rate = Money();
        r.prsi_class = "M";
    }
    if (flags.classJ) {
        chargedBasis = Money();
        r.oyer_rate = rates.employerLow;
        r.oyee_rate = Money();
        r.prsi_class = e <= bands.band5 ? "J0" : "J1";
    }
    if (flags.contract) {
        r.oyee_rate = Money();
        r.oyer_rate = Money();
        r.prsi_class.clear();
    }

    const Money hundred = Money::fromEuros(100);
    r.er_amt = std::max(r.oyer_rate / hundred * employerBasis, Money());
    r.employeePrsi = std::max(r.oyee_rate / hundred * chargedBasis - credit, Money());
    return r;
}

}  // namespace tv
