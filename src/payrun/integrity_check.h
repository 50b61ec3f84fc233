#pragma once
// The time-sheet integrity check: the totals stored on each unprocessed
// time sheet (WEEKLY) are recomputed from its pay lines (GROSS, with their
// rates) through the one shared line classifier (ClassifyPayLine, the same
// the time-sheet form and processing use), the sheets whose stored totals
// differ are listed, and on request corrected.
//
// Because the check, the correction and processing count a line the same
// way, a corrected sheet passes the check, and processing computes what
// the corrected sheet shows.  An employee counts as exempt from PRSI for
// a line's classification exactly when processing counts him so (EXT_PRSI
// "Y"); the other PRSI flags of the employee act later, in the PRSI
// calculation, not on the sheet's totals.
//
// The check before calculation looks only at the run's own period (the
// run's interval and tax week); the menu's check looks at every
// unprocessed sheet.  Processed sheets are never examined or changed.
//
// No widgets: questions and messages go through the prompter the caller
// passes in.

#include <optional>
#include <string>
#include <vector>

#include "calc/timesheet_totals.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

class Prompter;

// The sheets a check looks at: every unprocessed sheet, or only those of
// one run (the employees of the interval letter "W", "F", "M" and the tax
// week).
struct SheetCheckScope {
    std::string interval;  // blank: every unprocessed sheet
    int taxWeek = 0;
};

// One inconsistent sheet as the list shows it.
struct SheetError {
    int weekNo = 0;
    int empNo = 0;
    std::string payNdx;
    // Stored on the sheet.
    Money grossPay, taxable, nonTaxable, ntPrsiExm, ntUscExm, nonGrPay;
    // Recomputed from the pay lines.
    Money calcGross, calcTaxable, calcNonTax, calcNtPrsiExm, calcNtUscExm, calcNonGrPay;
    Money discrepancy;  // stored gross less recomputed gross
    bool processed = false;
    std::string description;
};

struct SheetCheckResult {
    std::vector<SheetError> errors;
    int nProcessed = 0;     // errors on processed sheets (never examined, so 0)
    int nNotProcessed = 0;  // errors on unprocessed sheets
};

inline constexpr const char* kTotalIncorrect = "Total Incorrect";
inline constexpr const char* kExemptionAboveNonTaxable = "Non Taxable PRSI/USC > total NonTaxable";

// Lists the unprocessed sheets in scope whose totals disagree with their
// lines, in table order.
SheetCheckResult FindSheetErrors(xbase::Database& db, const SheetCheckScope& scope = {});

// Sets the totals of every unprocessed sheet in scope that disagrees with
// its lines to the recomputed ones, with one audit line per sheet, in one
// write group.  Returns the number corrected.
int CorrectSheets(xbase::Database& db, const SheetCheckScope& scope = {});

// "2 Time Sheets corrected", "1 Time Sheet corrected".
std::string CorrectedText(int count);
// The question after errors were found.
std::string ErrorsFoundQuestion(int notProcessed);
inline constexpr const char* kIntegrityCaption = "Integrity Check";

// Asks whether to correct (Yes corrects and says how many), then writes
// "Integrity Errors Found" to the audit trail.  `scope` is the check's.
void ReportSheetErrors(xbase::Database& db, const SheetCheckResult& found,
                       const SheetCheckScope& scope, Prompter& prompter);

// "&Start" of the check's dialog: every unprocessed sheet; "No errors
// found" when all agree, else the errors reported (ReportSheetErrors).
// Returns what was found, before any correction.
SheetCheckResult StartSheetCheck(xbase::Database& db, Prompter& prompter);
inline constexpr const char* kNoErrorsFound = "No errors found";

// The check before "Calculate Pay" on the run's own period: true when
// errors were found (and reported), in which case nothing is calculated.
bool CheckSheetsBeforeCalc(xbase::Database& db, const std::string& intervalLetter, int taxWeek,
                           Prompter& prompter);

}  // namespace tv
