#pragma once
// Processing a pay period: the run's unprocessed time sheets are chosen,
// each is read from the company tables, computed from gross to net
// (calc/sheet_computation.h) and written (payment_writer.h) with the
// period's mark in TAXCAL in an all-or-nothing write group.
//
// A sheet that fails (a table that cannot be written, a figure its field
// cannot hold, checked and told in the clerk's words before the first write,
// a sheet that went missing) leaves nothing behind: its write
// group is dropped, the run goes on with the next sheet and the outcome says
// which sheet failed and why.  Several whole sheets may share one write
// group to save disk flushes; when one of them fails the group is dropped
// and its sheets are done again one group each, so only the failing sheet
// is left out.
//
// Every write group that pays a sheet also marks the period, so that no
// stop of the program (a kill, a power cut) between groups leaves a paid
// sheet in an unmarked period: rollback, the payslip and report choices and
// the run settings read the mark as "this period has payments".
//
// No widgets: the processing form calls ProcessPayPeriod and shows the
// progress it reports.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/sheet_computation.h"
#include "payrun/payment_writer.h"
#include "platform/xbase/xbase.h"

namespace tv {

// One sheet of the period's list.  (Not "PeriodSheet": the time sheets'
// own list row has that name, and two classes of one name in one program
// share their compiled vector code, with two layouts.)
struct ProcessSheet {
    int empNo = 0;
    std::string payNdx;
    std::string firstName, lastName;
    bool processed = false;    // PROCESSED already
    bool okToProcess = false;  // chosen for this run
    bool otherProc = false;    // another sheet of the employee's period is processed
    // Why an unprocessed sheet is not chosen (blank when it is chosen or
    // processed), in the clerk's words.  `blocked`: no run of this period
    // can process it, the employee having been paid beyond it; otherwise it
    // waits for the employee's sheet chosen before it.
    std::string notChosen;
    bool blocked = false;
};

// The sheets of the run's period for the employees of the run's interval,
// in employee and sheet order, with at most one sheet per employee chosen:
// the first unprocessed one, unless it is the main sheet and the employee
// has already been paid beyond this period (LASTPROC), or a sheet paying
// holiday periods reaches back before LASTPROC.  Every unprocessed sheet
// not chosen says why.
std::vector<ProcessSheet> ListPeriodSheets(xbase::Database& db, const PayRun& run);

// The reason of a sheet that waits for the employee's sheet `first`, which
// a run takes before it.
std::string WaitsForSheetText(std::string_view first);

// The pay lines of a sheet with their rates (GROSS, RATES1), as the shared
// line classifier reads them.
std::vector<TimeSheetLine> ReadTimeSheetLines(ProcessingTables& tables, int taxWeek, int empNo,
                                              std::string_view payNdx);

// Everything the engine reads for one sheet, from the tables as they are
// now (earlier sheets of the run included).  The sheet's totals are
// recomputed from its pay lines.  Throws std::runtime_error with "Time Sheet
// not found!" when the sheet is missing, and for a missing employee.
SheetInput ReadSheetInput(xbase::Database& db, const PayRun& run, int empNo,
                          std::string_view payNdx);
SheetInput ReadSheetInput(ProcessingTables& tables, const PayRun& run, int empNo,
                          std::string_view payNdx);

struct SheetOutcome {
    int empNo = 0;
    std::string payNdx;
    bool processed = false;
    std::string error;  // why it failed
    Money netPay;
};

struct PeriodOutcome {
    std::vector<SheetOutcome> sheets;  // in processing order
    int processedCount() const;
    int failedCount() const;
    int writeGroups = 0;  // write groups committed (each one flush of the tables)
};

// Called after each sheet with the sheets done (processed or failed) and
// the number chosen; inside a group as each sheet is added to it, so the
// sheets of a group that then fails are reported again as they are redone.
using ProcessProgress = std::function<void(int done, int total)>;

// Whole sheets per write group unless told otherwise: few enough that a
// failed group is soon redone sheet by sheet, many enough that a run of
// thousands of sheets flushes the disk a few dozen times, not thousands.
inline constexpr int kSheetsPerWriteGroup = 250;

struct ProcessOptions {
    int sheetsPerWriteGroup = kSheetsPerWriteGroup;
    PostObserver afterPost;  // tests: fail a sheet part-way
    // Told of each sheet that failed for good, as soon as its write group
    // has closed (so it may ask the user), before the run goes on.
    std::function<void(const SheetOutcome&)> sheetFailed;
};

// Processes the run's chosen sheets and marks the period in TAXCAL (even
// when some sheet failed, as long as one was processed).  A period found
// with paid sheets but no mark (left by an earlier run that was stopped) is
// marked even when this run has nothing to pay; a period nothing was ever
// paid in stays unmarked.
PeriodOutcome ProcessPayPeriod(xbase::Database& db, const PayRun& run,
                               const ProcessProgress& progress = {},
                               const ProcessOptions& options = {});

}  // namespace tv
