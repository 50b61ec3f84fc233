#pragma once
// The totals of a time sheet recomputed from its pay lines.  Each line is
// classified by its own flags and by the flags of its pay rate; the
// classification decides what is taxable, what is subject to USC and PRSI
// and what is paid outside gross pay.  Payroll processing reads only these
// totals, and the time-sheet form and the integrity check compute the same
// ones, so the classification lives in one function, ClassifyPayLine.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/values/money.h"

namespace tv {

// A GROSS row's own flags and amount.
struct PayLineFlags {
    Money total;            // TOTAL
    bool taxable = false;   // TAXABLE
    bool bik = false;       // BIK
    bool phiBik = false;    // PHI_BIK
    bool medIns = false;    // MEDINS
    bool sbrBik = false;    // SBR_BIK
    bool prsiEx = false;    // PRSIEx
    bool incLevEx = false;  // IncLevEx (USC exempt)
    bool lumpSum = false;   // LUMPSUM
    bool exFmGP = false;    // ExFmGP
};

// The RATES1 row of a line, found by its description.
struct PayRateFlags {
    std::string rateType;   // RATETYPE
    std::string expCode;    // EXPCODE
    bool taxable = false;   // TAXABLE
    bool bik = false;       // BIK
    bool medIns = false;    // MEDINS
    bool sbrBik = false;    // SBR_BIK
    bool phi = false;       // PHI
    bool incLevEx = false;  // IncLevEx
    bool prsiEx = false;    // PRSIEx
    bool exFmGP = false;    // ExFmGP
};

// One pay line with its rate; a line whose description names no rate has
// none and is classified by its own flags.
struct TimeSheetLine {
    PayLineFlags line;
    std::optional<PayRateFlags> rate;
};

// The totals written to the WEEKLY row.
struct TimeSheetTotals {
    Money taxable;     // TAXABLE
    Money nonTaxable;  // NONTAXABLE
    Money grossPay;    // GROSSPAY = TAXABLE + NONTAXABLE
    Money bikAmt;      // BIK_AMT
    Money phiAmt;      // PHI_AMT
    Money medInsBik;   // MEDINSBIK
    Money sbrAmt;      // SBR_AMT
    Money uscExmpt;    // USC_EXMPT: taxable pay exempt from USC
    Money ntUscExm;    // NTUSC_EXM: non-taxable pay exempt from USC
    Money prsiExmpt;   // PRSI_EXMPT
    Money ntPrsiExm;   // NTPRSI_EXM
    Money lsTax;       // LS_TAX
    Money lsNonTax;    // LS_NONTAX
    Money nonGrPay;    // NonGrPay: pay outside gross
    Money smBnExmpt;   // SmBnExmpt: small-benefit exemption (expense code "0300")

    TimeSheetTotals& operator+=(const TimeSheetTotals& o);
    bool operator==(const TimeSheetTotals&) const = default;
};

// The rate type a line counts as: the rate's RATETYPE (upper case), or for a line
// excluded from gross on a rate with an expense code "D" (code "0200") or
// "E" (any other code).
std::string PayLineRateType(const PayLineFlags& line, const PayRateFlags& rate);

// Whether a line is paid outside gross pay: a rate that is not a benefit in
// kind, not taxable, exempt from USC and PRSI (or the employee is exempt
// from PRSI, EXT_PRSI "Y") and marked outside gross; or a benefit-in-kind
// rate with PHI.
bool IsPaidOutsideGross(const PayRateFlags& rate, bool employeeExemptFromPrsi);

// What one line adds to the sheet's totals.  `grossPay` of the result is
// the line's taxable plus non-taxable part; `nonGrPay` the part paid
// outside gross (the sheet's social welfare payment is not a line's).
TimeSheetTotals ClassifyPayLine(const TimeSheetLine& line, bool employeeExemptFromPrsi);

// The sheet's totals from its lines: every line classified and added,
// GROSSPAY = TAXABLE + NONTAXABLE, and NonGrPay increased by the social
// welfare payment kept by the employer's payroll (DB_NONTAX).
TimeSheetTotals RecalcTimeSheetTotals(std::span<const TimeSheetLine> lines,
                                      bool employeeExemptFromPrsi, Money dbNonTax);

// A line of negative units may adjust a sheet, but no sheet pays a gross
// below zero: a payslip that takes pay back belongs to the period it
// corrects.  Why a sheet is refused: "" when its gross pay is 0 or more,
// else `sheet` (what names the sheet to the user, as the subject of a
// sentence) + " has a gross pay of -780.00, below zero."; the caller adds
// kNegativeGrossAdvice once.
std::string NegativeGrossRefusal(Money grossPay, std::string_view sheet);
inline constexpr std::string_view kNegativeGrossAdvice =
    "A line of negative units may adjust a time sheet, but the sheet's gross pay cannot be "
    "below zero.\r\nTo correct the pay of an earlier period, roll that period back (Utilities, "
    "Rollback), enter it again and process it; the corrected payslip is then submitted (ROS "
    "Corrections).";
inline constexpr std::string_view kNegativeGrossCaption = "Gross Pay Below Zero";

}  // namespace tv
