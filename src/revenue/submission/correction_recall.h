#pragma once
// The recall of rolled-back payments: for each ticked stored line whose
// correction is still to be sent and whose time sheet is gone, the
// payment comes back and the line's correction is cancelled, so the line
// stands as submitted.
//
//   a payment row still in the table (deleted, not packed away) is
//   undeleted in place, and with it every row the rollback took from its
//   time sheet: the processed sheet (WEEKLY), its pay lines (GROSS), its
//   deductions (PAYDED), the PRSA row of its week (PRSAINFO) and its
//   expense and benefit items (EXPBENEFIT: those of its pay lines' rate
//   codes and any other carrying its payslip number, as the rollback took
//   them); the previous-employment rows it
//   used are marked used again and its PRSI class weeks counted again.
//   The rows are the deleted ones of the sheet's key, taken only when the
//   key holds exactly one deleted processed sheet (rows a time-sheet form
//   removes leave their sheet's key first, see timesheet_store.h); with
//   two rolled-back sheets of one key the rows are rebuilt as below from
//   the payment instead, since which lines were whose cannot be told; with
//   none left (packed away) the payment comes back alone;
//   otherwise the payment is rebuilt from the copy that the latest
//   "RollBack" audit row of the line holds, with a processed time sheet,
//   its pay items (GROSS), its deductions (PAYDED) and its PRSI class
//   weeks (CLASSHIST), and takes the employee's next payslip number; the
//   previous-employment rows it used are marked used again here too;
//   with neither, nothing is restored and the line keeps its correction,
//   so the service does not keep a payslip the payroll no longer has.
//
// Rows rebuilt rather than undeleted: the audit row also holds the rows
// processing wrote beside the payment (payment_rows_copy.h), and those
// come back as they were: its deductions (PAYDED), the PRSA relief it took
// (PRSAINFO), so that later payments find the relief already used, and its
// expense and benefit items (EXPBENEFIT), which take the payment's payslip
// number.  An audit row written before it kept that copy has the
// deductions rebuilt from the employee's set-up instead (RecallDeductions)
// and no PRSA row or expense item; so has one whose copy is not whole, is
// damaged (its check sum does not match, a row is there twice) or holds a
// row that does not fit the payment (another employee, week or payslip, a
// value its field cannot hold as written), and the recall names that
// payment (RecallResult::copiesNotUsed).
//
// Either way an expense item that comes back settles the line that
// carried it to the service: the deletion the rollback asked for is no
// longer wanted, and the line stands as before (sent, or to be sent again
// when the item was); a deletion already sent leaves the line deleted and
// the item to be sent again as a new one.
//
// When the employee has no payment left and the first one comes back, the
// mid-year start figures it had used (which the rollback set free) are
// marked used again and their class weeks counted again.
//
// Either way the period is marked processed again in the tax calendar,
// an emergency-basis main sheet counts again in EMERGWK, LASTPROC covers
// the week and LastPSN the payslip number: an undeleted payment keeps its
// own number (a rollback never hands one out again), a rebuilt one takes
// the next.  The employee's totals are the rebuild of cumulatives' to set
// afterwards.
//
// A payment that processing did not write from a time sheet (an
// adjustment's, a cessation's empty one) comes back as it was written:
// the payment alone, with its class weeks, and no time sheet, pay lines
// or deductions made for it; it marks no period processed and leaves
// LASTPROC where it was.
//
// An employee's payments made anew are appended in the order they were
// first written and number on from LastPSN in it; wherever they stand in
// the table, the written order (written_order.h) puts each back where it
// was first written, whatever order the recalls came in.
//
// PlanRecall only reads: it works out, per employee, what each line
// restores.  ApplyRecall writes one action per employee (the payments,
// then the cleared lines, with the audit rows), all or nothing.
//
// RecallPayItems and RecallDeductions are the pure rules of the rebuilt
// rows, from the values of the rebuilt payment (by field name).

#include <cstdint>
#include <string>
#include <vector>

#include "data/payment_rows_copy.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"
#include "revenue/submission/submission_record.h"

namespace tv {

// One GROSS row of a rebuilt time sheet.
struct RecallPayItem {
    std::string desc;
    Money amount;  // TOTAL and UNITS
    bool exFmGP = false, incLevEx = false, prsiEx = false, bik = false, sbrBik = false;
    std::string csoType;
    bool operator==(const RecallPayItem&) const = default;
};

// `sheet`: GROSSPAY, TAXABLE, LS_TAX, LS_NONTAX, BIK_AMT, SBR_AMT,
// MEDINSBIK, USC_EXMPT, PRSI_EXMPT of the rebuilt time sheet.
std::vector<RecallPayItem> RecallPayItems(const SubmissionLine& sheet);

// The PAYDED rows (TYPE, DESC, AMT, NOTAX, NOPRSI, NOMCODE, ERCONT, NOMER,
// NOLEVY) from the employee's DEDUCTION row and the rebuilt payment's
// amounts; employer pension and health contributions cover the holiday
// periods paid with the week.
std::vector<SubmissionLine> RecallDeductions(const SubmissionLine& setup,
                                             const SubmissionLine& payment, int holidayPeriods);

enum class RecallSource { Undelete, Rebuild, Nothing };

// The deleted rows of a rolled-back sheet that an undelete brings back.
struct RecallRows {
    std::vector<std::uint32_t> sheets, payLines, deductions, prsa, expenses;
};

struct RecallItem {
    std::string lineItemId;
    int empNo = 0, weekNo = 0;
    std::string payNdx, rpnNum;
    RecallSource source = RecallSource::Nothing;
    std::uint32_t paymentRecord = 0;  // Undelete: the deleted PAYMENT row
    std::uint32_t auditRecord = 0;    // Rebuild: the latest "RollBack" row
    // Undelete: the sheet's rows found deleted (rowsFound; none when the
    // table no longer holds them), else the rows are rebuilt from the
    // payment as for Rebuild.
    bool rowsFound = false;
    RecallRows rows;
    std::vector<std::uint32_t> previousEmployments;  // OLDEMPP45 rows to mark used
    // The period to mark processed: W, F or M and its week or month.
    char payType = 'W';
    int period = 0;
    Date payDate;
    bool emergency = false;  // an emergency-basis main sheet
    int holidayPeriods = 0;  // the periods it paid in advance (HOLPERS)
    // Processing wrote the payment from a time sheet (not an adjustment's
    // or a cessation's payment, which have none).
    bool fromSheet = true;
    // Rebuild: the values of the payment, its time sheet and its rows.
    SubmissionLine payment;
    SubmissionLine sheet;
    std::vector<RecallPayItem> payItems;
    std::vector<SubmissionLine> deductions;
    std::vector<std::pair<std::string, int>> classWeeks;  // class, weeks
    // The payment's PSeqNum: Rebuild, the new one; Undelete, its own.
    int payslipNumber = 0;
    // The payslip number it was first written under.
    int firstPayslip = 0;
    bool netToGross = false;
    // Rows rebuilt: whether the audit row kept the copy of the payment's
    // PAYDED, PRSAINFO and EXPBENEFIT rows, and those rows.
    bool rowsKept = false;
    std::vector<CopiedRow> keptRows;
    // The audit row held a copy that could not be used (cut, damaged, or a
    // row that does not fit the payment): the rows are rebuilt as for an
    // audit row that kept none, and the clerk is told.
    bool copyUnusable = false;
};

struct EmployeeRecall {
    int empNo = 0;
    std::vector<RecallItem> items;
    int lastPsn = 0;           // LastPSN after the recall
    int lastProc = 0;          // LastProc after the recall
    int emergencyPeriods = 0;  // added to EMERGWK
    // The mid-year start figures (EMPHIST) the employee's first payment had
    // taken into his totals, when that payment comes back: the row to mark
    // used again (0: none) and its class weeks to count again.
    std::uint32_t startFigures = 0;
    std::vector<std::pair<std::string, int>> startClassWeeks;
};

// The lines (by LineItemID, in list order) grouped by employee in order of
// first appearance.  A line no longer stored is left out.
std::vector<EmployeeRecall> PlanRecall(xbase::Database& db,
                                       const std::vector<std::string>& lineItemIds);

struct RecallResult {
    int recalled = 0;                   // payments restored
    int linesCleared = 0;               // stored lines whose correction was cancelled
    std::vector<std::string> notFound;  // ticked lines with nothing to restore
    // "Employee n, week w (line ID)" of each payment recalled without the
    // rows its rollback kept, whose copy could not be used.
    std::vector<std::string> copiesNotUsed;
    // "Employee n: reason" of each employee whose recall failed and was
    // rolled back whole.
    std::vector<std::string> failed;
};

// One action per employee, in plan order: an employee is wholly recalled
// or untouched.  A table failure leaves that employee untouched and is
// reported in `failed`; the other employees are recalled all the same.
RecallResult ApplyRecall(xbase::Database& db, const std::vector<EmployeeRecall>& plan);

}  // namespace tv
