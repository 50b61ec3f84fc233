#pragma once
// The named steps of one time sheet's gross-to-net calculation, in the order
// ComputeSheet (calc/sheet_computation.h) runs them: the figures to date with
// a previous employment, the pension and PRSA deductions, USC, income tax
// (PAYE), PRSI and the net pay.
//
// The order matters: each step reads the year-to-date figures that earlier
// steps moved (a previous employment's pay before the tax, the tax before
// the net pay), so the steps that move them take the figures by reference
// and say which they move.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calc/prsi_rules.h"
#include "calc/sheet_calc.h"
#include "calc/sheet_input.h"
#include "calc/sheet_result.h"
#include "calc/sheet_rows.h"
#include "platform/values/money.h"

namespace tv {

// What every step reads of the run and the sheet, derived once.
struct SheetContext {
    std::string payIntervalLetter;  // "W", "F", "M"
    std::string taxBasisField;      // TAXBASIS, "E" when blank
    bool mainSheet = true;
    bool contract = false;  // CONTRACT: no tax, no PRSI, no USC
    // EXL_ORD "Y": the revenue service has excluded the employment from
    // PAYE, so no income tax and no USC are deducted; PRSI is due as for
    // anyone else.
    bool exclusionOrder = false;
    int holidayPeriods = 0;  // HOLPERS when INCLHOLS, else 0
    PrsiSheet prsiSheet;
    InsurableWeeks weeks;
    PrsiThresholds bands;
    std::array<Money, 4> uscRates;  // USCRATE1-4 as fractions
};

// Throws std::invalid_argument for a run outside the three intervals.
SheetContext MakeSheetContext(const SheetInput& in);

// ---- Previous employment --------------------------------------------------

// The figures to date the sheet starts from: always the employee's own,
// which hold the year the rebuild of cumulatives makes from the payments
// (an adjustment sent before any period was paid included); for the first
// period paid after week one (month one) the figures of an employment
// earlier in the year not yet taken are added, with its PRSI classes.
struct OpeningFigures {
    YearToDate ytd;
    std::vector<ClassMove> historyClassMoves;  // the earlier employment's classes
    int historyWeeks = 0;                      // their insurable weeks
    bool historyUsed = false;
};
OpeningFigures OpeningYearToDate(const SheetInput& in);

// Adds each previous employment's P45 pay, tax and USC to the figures to
// date (pay, taxable and net taxable pay, tax, USC gross and paid, net);
// a row with no figures is skipped.  Gives the record numbers used.
std::vector<std::uint32_t> AddPreviousEmployments(const std::vector<PreviousEmploymentRow>& rows,
                                                  YearToDate& ytd);

// ---- Pension and PRSA -----------------------------------------------------

// The employee's standing deductions on one main sheet: amounts that go
// with each period are multiplied by the periods paid (the sheet and its
// holiday periods); the three general deductions are not.  A supplementary
// sheet, or an employee without deductions, gets none.
struct SheetDeductions {
    Money pension, health, prsaEe, prsaEr, rac, prd;
    std::array<Money, 3> general;
    Money relievedPension, relievedRac;  // tax-relieved at source
    Money prsaAllowance;                 // PRSA relief allowed this sheet
    Money prsaPercent;
    Money taxRelief;  // besides the PRSA allowance
    Money uscRelief;
    Money prsiReliefBoth;  // taken off the employee and employer PRSI bases
    Money prsiReliefEmployer;
};
SheetDeductions StandingForSheet(const SheetInput& in, int holidayPeriods, int nHolWeeks);

// The PAYDED lines of a main sheet, in the order payslips list them, with
// the local property tax last when there is any.
std::vector<SheetDeductionLine> DeductionLines(const SheetInput& in, const SheetDeductions& d,
                                               int holidayPeriods, Money lpt);

// The PRSAINFO record of a main sheet with an active PRSA; nullopt otherwise.
std::optional<SheetPrsaInfo> PrsaInfoRecord(const SheetInput& in, const SheetDeductions& d,
                                            int nHolWeeks);

// ---- USC ---------------------------------------------------------------------

// The sheet's gross and taxable pay.  A net-to-gross sheet holds the net
// wanted in its taxable pay: the taxable pay that gives that net is searched
// for, through the same tax, USC and PRSI as the steps below (none of the
// tax and USC under an exclusion order).
struct SheetPay {
    Money gross;
    Money taxable;
};
SheetPay SheetPayFor(const SheetInput& in, const SheetContext& ctx, const PeriodFigures& f,
                     const SheetDeductions& d, const YearToDate& ytd);

// The USC gross and USC of the sheet.  Moves ytd.uscPaid and ytd.uscGross.
// Under an exclusion order the sheet's USC gross is worked out as usual,
// the USC is 0 and the USC gross to date does not move (the pay is outside
// PAYE, so the USC after the order ends is not charged on it).
struct SheetUsc {
    Money uscGross;
    Money usc;
};
SheetUsc ComputeSheetUsc(const SheetInput& in, const SheetContext& ctx, const PeriodFigures& f,
                         const SheetDeductions& d, Money taxable, YearToDate& ytd);

// USC_EXMPT of the sheet: a contract employee's whole taxable pay.
Money SheetUscExemptAmount(const SheetInput& in);
// EXTFMUSC "Y" exempts from USC, except on the emergency basis.
bool SheetUscExempt(const SheetInput& in, const PeriodFigures& f);

// ---- Income tax (PAYE) -----------------------------------------------------

// The income tax of the sheet on its net taxable pay (taxable pay less
// `taxRelief`).  Adds the sheet's gross, taxable, net taxable and non-gross
// pay to the figures to date, then moves the tax, credit and cut-off used
// by the basis; a contract employee's tax figures to date are cleared.
// Under an exclusion order the basis moves the credit and cut-off as
// usual, but the sheet's tax, and its tax at either rate, are 0, and its
// taxable and net taxable pay stay out of the figures to date.
struct SheetPaye {
    SheetTax tax;
    Money sheetNetTaxable;
    Money sheetCredit;  // credit used (cumulative and week-one bases)
    int emergWk = 0;    // EMERGWK after the sheet
};
SheetPaye ComputeSheetPaye(const SheetInput& in, const SheetContext& ctx, const PeriodFigures& f,
                           const SheetPay& pay, Money taxRelief, YearToDate& ytd);

// ---- PRSI --------------------------------------------------------------------

// The PRSI bases, PRSI and class of the sheet with its class history moves.
// A supplementary sheet whose period is already counted on its main sheet
// shows class "M" and no weeks.  Moves ytd.eePrsi, ytd.erPrsi and ytd.prsi.
struct SheetPrsi {
    Money eeBasis, erBasis;
    PrsiResult prsi;
    Money eePrsi, erPrsi;  // to the cent
    std::string prsiClass;
    int insWeeks = 0;
    std::string priorClass;  // the main sheet's class a supplementary sheet replaces
    int priorWeeks = 0;
    std::vector<ClassMove> classMoves;
};
SheetPrsi ComputeSheetPrsi(const SheetInput& in, const SheetContext& ctx, const SheetDeductions& d,
                           Money gross, YearToDate& ytd);

// ---- Net pay -------------------------------------------------------------------

// Net pay (gross less tax, employee PRSI and USC) and the actual pay after
// non-gross pay, benefits and every deduction line.  Moves ytd.net,
// ytd.actualPay, ytd.lptPaid, ytd.erPrsa and ytd.dbNonTax.
struct SheetNet {
    Money netPay;
    Money actualPay;
};
SheetNet ComputeSheetNet(const SheetInput& in, const SheetDeductions& d, Money gross, Money tax,
                         Money eePrsi, Money usc, Money lpt,
                         const std::vector<SheetDeductionLine>& deductionLines, YearToDate& ytd);

}  // namespace tv
