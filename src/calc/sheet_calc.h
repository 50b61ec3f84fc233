#pragma once
// Per-sheet steps of the gross-to-net engine that do not touch a table: the
// tax and USC basis of the sheet with its periods to date, credits and
// cut-offs; the income tax of the sheet on the cumulative, week-one and
// emergency bases; and the USC of the sheet.  Payroll processing and its
// net-to-gross trials compute with the same functions, so a trial's net is
// the net processing will pay.

#include <array>
#include <string>

#include "platform/values/money.h"

namespace tv {

// What the basis and the periods of a sheet depend on.
struct PeriodBasisInput {
    int payInterval = 0;              // 0 weekly, 1 fortnightly, 2 monthly
    int taxWeek = 1;                  // the run's tax week
    int taxMonth = 1;                 // the run's tax month
    std::string taxBasis;             // the employee's TAXBASIS
    bool uscW53 = false;              // USC_W53 is "Y"
    int holidayPeriods = 0;           // HOLPERS when INCLHOLS, else 0
    int nHolWeeks = 0;                // insurable weeks of the holiday periods
    Money aTaxCredit;                 // ATAXCREDIT
    Money aCutOff1;                   // ACUTOFF1
    std::array<Money, 3> aUscCutOff;  // AUCUTOF1-3
    Money creditUsedToDate;           // CUMTXCRD before the sheet
    Money cutOffUsedToDate;           // CUMCUTOFF before the sheet
    // Processing caps a weekly run's periods to date at 53; the net-to-gross
    // trials do not.
    bool capWeeklyPeriods = true;
};

struct PeriodFigures {
    char taxBasis = 'E';   // T: selects the income-tax method
    char uscBasis = 'E';   // U
    char uscLetter = 'E';  // L: USC method on a basis other than "C"
    bool week53Sheet = false;
    int taxMultiple = 0;  // periods to date
    Money periodCredit;
    Money periodCutOff;
    std::array<Money, 3> periodUscCutOff;
    Money cutOffToDate;  // taxMultiple x period cut-off
    Money sheetCredit;   // credit of this sheet
    Money sheetCutOff;   // cut-off of this sheet
    std::array<Money, 3> uscCutOffToDate;
};

// The basis letters are the first character of the upper-cased TAXBASIS; a
// blank basis, and any letter other than "C" and "W", is the emergency basis.
PeriodFigures DerivePeriodFigures(const PeriodBasisInput& in);

struct SheetTaxInput {
    char taxBasis = 'E';  // T
    int payInterval = 0;
    Money sheetNetTaxable;   // the sheet's taxable pay less its tax-relief deductions
    Money netTaxableToDate;  // CumNetTxlPay before the sheet
    Money taxToDate;         // CUMTAX before the sheet
    Money creditUsedToDate;  // CUMTXCRD before the sheet
    Money cutOffToDate;
    Money sheetCredit;
    Money sheetCutOff;
    Money otherTaxablePay;     // O_G_TxlPay: the period's other processed sheets
    Money otherTaxPaid;        // O_TaxPaid
    bool ppsnBlank = false;    // RSINO blank
    int emergencyPeriods = 0;  // EMERGWK before the sheet
    bool contract = false;     // CONTRACT: no tax
    // Holiday periods paid with the sheet: on the emergency basis each gets
    // its own period's cut-off, as EmergencyCutOffToDate gives the preview.
    int holidayPeriods = 0;
};

struct SheetTax {
    Money tax;  // rounded to the cent; negative only as a refund
    Money standardRateTax;
    Money higherRateTax;
    Money sheetCutOff;  // on the emergency basis the emergency cut-off used
};

SheetTax CalcSheetIncomeTax(const SheetTaxInput& in);

struct SheetUscInput {
    char uscBasis = 'E';                 // U
    char uscLetter = 'E';                // L
    bool uscExempt = false;              // EXTFMUSC "Y", never on the emergency basis
    std::array<Money, 4> rates;          // rates 1-4 as fractions
    std::array<Money, 3> cutOffsToDate;  // USC cut-offs 1-3 to date
    Money uscPaidToDate;                 // CUMUSCPAID before the sheet
    Money uscGrossToDate;                // CUMGSLEVY before the sheet
    Money otherUscPaid;                  // O_USC_Pd
    Money otherUscGross;                 // O_G_USC
    Money sheetUscGross;
};

// USC of the sheet (may be negative: a refund on the cumulative basis).
Money CalcSheetUsc(const SheetUscInput& in);

// The sheet's USC gross after the employee's circumstances: none for a
// contract or community-employment-scheme employee; and for the latter on
// the cumulative USC basis with USC history, minus the USC gross of the
// earlier payments of classes A8 and A9, which takes it back.
Money AdjustedSheetUscGross(Money sheetUscGross, bool contract, bool fasScheme, char uscBasis,
                            Money uscPaidToDate, Money uscGrossToDate, Money uscGrossOfClassesA8A9);

}  // namespace tv
