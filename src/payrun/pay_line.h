#pragma once
// A pay line of a time sheet (a GROSS row) made from a pay rate (a RATES1
// row) and a number of units: its flags, item type, expense code and total.
//
// Lines are made on three paths: automatically from an employee's
// automatic rates, in the pay-item dialog, and again when the units of a
// line change.  The paths copy the rate's flags a little differently (see
// LineSource), but every one totals the line by its item type and rounds
// the amount to the nearest cent with RoundToNearestCent, and every one
// refuses an amount that does not fit the line's TOTAL field.
//
// The sheet's totals are recomputed from its lines through the one shared
// classifier of the calculation (ClassifyPayLine), so the time-sheet form,
// the integrity check and processing count a line the same way.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/timesheet_totals.h"
#include "platform/values/money.h"

namespace tv {

// The remote working daily allowance of 2025 (a "D" line pays units x this).
inline constexpr Money kRemoteDailyRate = Money::fromCents(320);

// A RATES1 row.
struct PayRate {
    std::string desc;      // DESC
    Money rate;            // RATE
    std::string rateType;  // RATETYPE
    bool taxable = false, bik = false, medIns = false, phi = false, sbrBik = false;
    bool incLevEx = false, prsiEx = false, lumpSum = false, exFmGP = false;
    std::string csoType;   // CSOTYPE
    std::string rateCode;  // RateCode
    std::string expCode;   // ExpCode
};

// A GROSS row as the sheet holds it in memory.  `recNo` is the stored
// row's record number, 0 for a line not yet written.
struct PayLine {
    std::uint32_t recNo = 0;
    std::string desc;
    Money units, hours, total;
    bool taxable = false, bik = false, medIns = false, phiBik = false, sbrBik = false;
    bool incLevEx = false, prsiEx = false, lumpSum = false, exFmGP = false;
    std::string csoType, rateCode, expCode, itemType;
};

// The employee's figures a line reads.
struct LineEmployee {
    Money basicPay;        // BASICPAY
    Money hoursFactor;     // HRSFACT
    bool extPrsi = false;  // EXT_PRSI "Y"
};

enum class LineSource {
    Automatic,    // "Auto Add Time Sheets": the rate's own PRSIEx
    Dialog,       // the pay-item dialog: the rate's flags and ExFmGP as they are
    UnitsChange,  // units changed on the sheet: PRSIEx also from EXT_PRSI
};

// True when the rate's line is paid outside gross pay: BIK with PHI, or
// marked outside gross and not BIK, not taxable, USC- and PRSI-exempt.
bool IsExcludedRate(const PayRate& rate, bool treatAsPrsiExempt);

// An expense or benefit item: a rate with a non-blank expense code whose
// line is outside gross (the dialog asks only for ExFmGP with the code).
bool IsExpenseItem(const PayRate& rate, LineSource source, bool extPrsi);

// The item type of a line: "D" (code "0200") or "E" for an expense or
// benefit item, else the rate's RATETYPE in upper case.
std::string LineItemType(const PayRate& rate, LineSource source, bool extPrsi);

// The line's amount by item type, to four decimals: "A" and "E" units x
// rate, "M" basic pay x units x rate, "D" units x 3.20, anything else 0.
// A rate of 0 counts as 1 for an "E" line when `zeroRateIsOne`.
Money PayLineAmount(std::string_view itemType, Money units, Money rate, Money basicPay,
                    bool zeroRateIsOne);

// Whether an amount fits a GROSS TOTAL field (12 wide, 2 decimals).
bool FitsLineTotal(Money amount);
// "Gross Pay of 1,234,567,890.00 is too large\r\nPlease re-enter".
std::string TooLargeMessage(Money amount);
// The same with the amount already spelt (for amounts beyond any Money).
std::string TooLargeMessage(std::string_view groupedAmount);
inline constexpr std::string_view kTooLargeCaption = "Invalid Pay Amount";

// The result of making or re-deriving a line.
struct DerivedLine {
    PayLine line;
    // The amount did not fit: the line's units, hours and total are 0 and
    // the caller shows TooLargeMessage(refusedAmount).
    bool tooLarge = false;
    Money refusedAmount;  // 0 when the amount is beyond any Money
    // The refused amount grouped with two decimals, also when it is beyond
    // any Money (units of 99999999999999): what TooLargeMessage shows.
    std::string refusedText;
    // Hours worked out from the units (a multiplier line of the dialog)
    // that the line's HOURS cannot hold: why, naming the boxes they come
    // from; the line is not to be kept.  Empty when they fit.
    std::string hoursRefusal;
};

// Makes the line for `rate` with the given units and hours on one of the
// paths; `zeroRateIsOne` is the automatic rule for AUTORATE2-6 lines of
// type "E".  The line keeps `base`'s record number.  For an "M" line made
// in the dialog the hours are the units times the hours factor, checked
// against the line's HOURS.
DerivedLine DerivePayLine(const PayRate& rate, Money units, Money hours, const LineEmployee& emp,
                          LineSource source, bool zeroRateIsOne = false, const PayLine& base = {});

// True when every line is either taxable and subject to PRSI and USC, or
// non-taxable and exempt from both: the lines a net-to-gross sheet may
// have.
bool IsNetToGrossSheetValid(std::span<const PayLine> lines);
inline constexpr std::string_view kNetToGrossInvalidMessage =
    "For Net to Gross only one Taxable pay element can be selected.\r\n\r\nThis pay element must "
    "also be subject to PRSI and USC.\r\n\r\nAll Non-taxable pay elements must be exempt from "
    "PRSI and USC";

// The shown "Simple" column: TAXABLE differs from both PRSIEx and IncLevEx.
bool IsSimpleLine(const PayLine& line);

// The sheet's totals from its lines, each found its rate by description
// (`findRate` returns nullptr for a missing rate), through ClassifyPayLine.
// NonGrPay includes the social welfare payment `dbNonTax`.
template <typename FindRate>
TimeSheetTotals RefreshSheetTotals(std::span<const PayLine> lines, FindRate&& findRate,
                                   bool extPrsi, Money dbNonTax);

// The hours of a sheet: the HOURS of its lines, each counted as a positive
// figure, so that a negative adjustment line cannot make room for more
// hours than the period has (lines paid by pieces, days or amounts have
// none).
Money SheetHours(std::span<const PayLine> lines);

// The expense or benefit rate codes already used on a sheet.
std::vector<std::string> SheetExpenseRateCodes(std::span<const PayLine> lines);

// ---------------------------------------------------------------------------

TimeSheetLine ToTimeSheetLine(const PayLine& line, const PayRate* rate);

template <typename FindRate>
TimeSheetTotals RefreshSheetTotals(std::span<const PayLine> lines, FindRate&& findRate,
                                   bool extPrsi, Money dbNonTax) {
    std::vector<TimeSheetLine> classified;
    classified.reserve(lines.size());
    for (const PayLine& l : lines) classified.push_back(ToTimeSheetLine(l, findRate(l.desc)));
    return RecalcTimeSheetTotals(classified, extPrsi, dbNonTax);
}

}  // namespace tv
