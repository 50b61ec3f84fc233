#pragma once
// The time-sheet form's two services that stand apart from typing a sheet
// in: which employees of the run may still get an imported sheet (and why
// not), turning the rows an import returns into main sheets with pay lines,
// and the pay already processed in the period for each employee.
//
// The imported sheets are written in one company action with one audit
// row.  Every imported row that makes no line is reported with its reason
// in the closing message: an employee not in the run, a main sheet that
// already has lines, a rate that no longer exists, an expense or benefit
// used twice, an amount too large for a line; and every sheet refused
// whole: more hours than its period has, or a gross pay below zero.

#include <map>
#include <span>
#include <string>
#include <vector>

#include "payrun/timesheet_controller.h"
#include "payrun/timesheet_import.h"

namespace tv {

class Prompter;
namespace xbase {
class Database;
}

// What the status of one listed employee is derived from.
struct ImportStatusInput {
    int empNo = 0;
    bool okToUpdate = false;      // OkToUpdate
    std::string existPayFreq;     // ExistPayFreq
    bool periodHasLines = false;  // a GROSS line of any sheet of the period
};

// BuildImportStatus over the listed employees, in list order.
std::vector<ImportStatusRow> BuildImportStatus(std::span<const ImportStatusInput> listed);
// The same for the employees a time-sheet list shows, read from the tables.
std::vector<ImportStatusRow> BuildImportStatus(xbase::Database& db, const PayRunSpec& run,
                                               std::span<const int> listedEmpNos);

struct ImportedSheetsResult {
    int added = 0;                      // employees who got a sheet
    std::vector<std::string> refusals;  // one line per row that made no line
    std::string message;                // the closing information
};

// AddImportedTimeSheets: rows grouped by consecutive employee; each group
// makes the employee's main sheet (created when missing) with one line per
// row, totals and preview computed as the form does.  Shows the closing
// information (or the error when nothing could be written).
ImportedSheetsResult AddImportedTimeSheets(xbase::Database& db, const PayRunSpec& run,
                                           std::span<const int> listedEmpNos,
                                           std::span<const ImportedTimeSheetRow> rows,
                                           Prompter& prompter);

// One payment of the period as the processed totals read it.
struct ProcessedPayment {
    Money grossPay, nonGrPay, txlPayPer, taxPdPer, eePGross, eeRsi, erPGross, erRsi, glGross,
        uscPaid, netPayPer, actPay;
    std::string prsiClass;
    int insWeeks = 0;
};

// The box "  This Period - Processed Pay to Date " of one employee.
struct ProcessedPeriodTotals {
    bool any = false;  // the employee has a processed payment in the period
    Money totGrossPay, nonGrossPay, gpIncTax, pdIncTax, gpEePrsi, eePrsi, gpErPrsi, erPrsi, gpUsc,
        pdUsc, netPayDisp, actualPayDisp;
    std::string prsiClassText;  // each class with weeks, followed by a blank
};

ProcessedPeriodTotals SumProcessedPayments(std::span<const ProcessedPayment> payments);

// LoadProcessedPeriodTotals: the totals of each listed employee.
std::map<int, ProcessedPeriodTotals> LoadProcessedPeriodTotals(xbase::Database& db, int taxWeek,
                                                               std::span<const int> listedEmpNos);

}  // namespace tv
