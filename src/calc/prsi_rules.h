#pragma once
// PRSI of one time sheet in payroll processing: the five earnings
// thresholds of the period, the sheet's insurable weeks, and the choice of
// PRSI class with the employee and employer rates and amounts.
//
// Pure functions over the sheet's figures, so that processing and its
// net-to-gross trials compute PRSI the same way.

#include <string>

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

// The thresholds of the period (euro).
struct PrsiThresholds {
    Money band1;  // lowest charge
    Money band2;  // credit floor, top of class A0
    Money band3;  // credit ceiling, top of class AX
    Money band4;  // top of class AL and of the lower employer rate (depends on the pay date)
    Money band5;  // class S0/J0 limit
};

// What of a sheet the PRSI rules read.
struct PrsiSheet {
    int payInterval = 0;    // 0 weekly, 1 fortnightly, 2 monthly
    int taxMonth = 1;       // the run's tax month
    Date payDate;           // decides band4
    bool inclHols = false;  // INCLHOLS
    int holPers = 0;        // HOLPERS
    int spInsWks = 0;       // SpInsWks: insurable weeks overridden (0 = not)
};

// The thresholds of the table for the interval and pay date; false for an
// interval outside 0-2.
bool BasePrsiThresholds(int payInterval, Date payDate, PrsiThresholds& out);

// The period's thresholds: the base thresholds scaled to a part period
// (SpInsWks) and widened for holiday periods paid with the sheet.  For an
// interval outside 0-2 the current thresholds stay as they were.
// `nHolWeeks` is the value CalcInsurableWeeks set.
PrsiThresholds SetPrsiThresholds(const PrsiSheet& sheet, int nHolWeeks,
                                 const PrsiThresholds& current = {});

struct InsurableWeeks {
    int weeks = 0;      // the sheet's insurable weeks
    int nHolWeeks = 0;  // of them, the weeks of the holiday periods
};

InsurableWeeks CalcInsurableWeeks(const PrsiSheet& sheet);

// The employee's flags that override the class chosen by earnings, applied
// in this order.
struct PrsiEmployeeFlags {
    bool director = false;   // DIRECTOR
    bool fasScheme = false;  // FASSCHEM (community employment scheme)
    bool minor = false;      // MINOR
    bool retired = false;    // RETIRED
    bool classJ = false;     // CLASSJ
    bool contract = false;   // CONTRACT
};

// Rates in percent, as the payment records them (4.1 means 4.1%).
struct PrsiRates {
    Money employee;
    Money employerFull;   // basis above band4
    Money employerLower;  // basis from band1 to band4
    Money employerLow;    // basis below band1; classes A8, A9, J0, J1
};

// Rates for pay dates before 1 October 2025, or from then (`newRates`).
PrsiRates PrsiRatesFor(bool newRates);

// Whether payroll processing charges the new rates for a pay date: on or
// after 1 October 2025.  A blank date does not.
bool NewPrsiRatesApply(Date payDate);

struct PrsiResult {
    Money employeePrsi;      // after the credit, not yet rounded to the cent
    Money er_amt;            // employer PRSI, not yet rounded to the cent
    std::string prsi_class;  // "AX", "A0", ..., "M" or blank
    Money oyee_rate;         // percent
    Money oyer_rate;         // percent
};

// The sheet's PRSI.  The bases include the other processed sheets of the
// period; the thresholds are those SetPrsiThresholds gave.
PrsiResult CalcPrsi(const PrsiSheet& sheet, const PrsiThresholds& bands,
                    const PrsiEmployeeFlags& flags, bool newPrsiRates, int holidayPeriods,
                    Money employerBasis, Money employeeBasis);

}  // namespace tv
