#pragma once
// Writes what the engine computed for one time sheet: the PAYMENT record
// (overwriting one with the same key), its PAYDED lines, the PRSAINFO row,
// the sheet's EXPBENEFIT rows, the CLASSHIST moves, the employee's new
// year-to-date figures, the marks on OLDEMPP45, EMPHIST and WEEKLY (with the
// recomputed totals), and one audit line.
//
// The writer posts into the caller's write group and never commits: the
// caller (period_processing.h) opens one group per sheet, or per batch of
// whole sheets, so that a sheet is either written completely or not at all,
// and marks the period in TAXCAL in the same group.  A table failure
// reaches the caller as xbase::XbaseError.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/sheet_computation.h"
#include "calc/timesheet_totals.h"
#include "data/company_action.h"
#include "platform/xbase/xbase.h"

namespace tv {

// Why a chosen sheet could not be processed when its WEEKLY row is gone.
inline constexpr std::string_view kTimeSheetNotFound = "Time Sheet not found!";

// Called after each record the writer posts, with the sheet's key and the
// number posted so far for the sheet; a test throws from it to fail a sheet
// part-way.
using PostObserver = std::function<void(std::string_view sheetKey, int postsSoFar)>;

// Cursors on the tables processing reads and writes, opened once for a run
// (opening a table by name looks in the folder each time).
struct ProcessingTables {
    explicit ProcessingTables(xbase::Database& database);
    // Drops any edit and scope left by a sheet that failed, before its write
    // group is rolled back.
    void cancelEdits();

    xbase::Database& db;
    xbase::Cursor employee;            // EMPLOYEE, TAG1
    xbase::Cursor deduction;           // DEDUCTION, TAG1
    xbase::Cursor weekly;              // WEEKLY, TAG1
    xbase::Cursor payLines;            // GROSS, TAG3
    xbase::Cursor expenseLines;        // GROSS, TAG5
    xbase::Cursor rates;               // RATES1, TAG2
    xbase::Cursor payment;             // PAYMENT, TAG4
    xbase::Cursor history;             // EMPHIST, TAG1
    xbase::Cursor previousEmployment;  // OLDEMPP45, TAG1
    xbase::Cursor prsaInfo;            // PRSAINFO
    xbase::Cursor classHistory;        // CLASSHIST, TAG1
    xbase::Cursor expenses;            // EXPBENEFIT, TAG6
    xbase::Cursor deductionLines;      // PAYDED
    xbase::Cursor taxCalendar;         // TAXCAL
    // For the rows written from the computed sheet.
    xbase::FieldPlaces employeeFields, paymentFields, prsaInfoFields, deductionLineFields;
    // For the rows read field by field.
    xbase::FieldPlaces employeeRowFields, deductionFields, payLineFields, rateFields;
    // The flags of each pay rate met, by description (none when RATES1 has
    // no such rate): processing writes no rates, and every sheet of a run
    // names the same few.
    std::map<std::string, std::optional<PayRateFlags>, std::less<>> rateFlags;
};

// Writes into `action`, which is open on `tables.db`; the payment's audit
// row is the action's.
void WriteSheetRecords(CompanyAction& action, ProcessingTables& tables, const SheetInput& in,
                       const SheetResult& result, const PostObserver& afterPost = {});

// Marks the run's period as processed in TAXCAL, in the caller's write
// group: WEEK_UPD on the tax week (weekly), FN_UPDATE on the tax week that
// ends the fortnight (fortnightly), MTH_UPDATE on every week of the tax
// month (monthly).  Rows already marked are not written again.
void MarkTaxCalendar(ProcessingTables& tables, const PayRun& run);

// True when the payment under `payment` is one that processing wrote: its
// time sheet is in WEEKLY, processed, and the payment records the standard
// rate of tax the calculation applied (processing writes both, in one write
// group, for every sheet it pays).  A cessation's payment is empty, without
// a rate; an adjustment's has no time sheet.  Only such a payment makes a
// period processed.  `weekly` is any cursor on WEEKLY; its tag is set.
bool WrittenByProcessing(xbase::Cursor& payment, xbase::Cursor& weekly);

// True when the run's period holds a payment of the run's interval (by tax
// week; by tax month on a monthly run, as rollback finds a period's
// payments) that processing wrote, while a TAXCAL row of the period lacks
// its mark.
bool PeriodPaidButUnmarked(xbase::Database& db, const PayRun& run);

}  // namespace tv
