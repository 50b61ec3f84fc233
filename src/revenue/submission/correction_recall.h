#pragma once
// The recall of rolled-back payments: for each ticked stored line whose
// correction is still to be sent and whose time sheet is gone, the
// payment comes back and the line's correction is cancelled, so the line
// stands as submitted.
//
//   a payment row still in the table (deleted, not packed away) is
//   undeleted in place;
//   otherwise the payment is rebuilt from the copy that the latest
//   "RollBack" audit row of the line holds, with a processed time sheet,
//   its pay items (GROSS), its deductions (PAYDED) and its PRSI class
//   weeks (CLASSHIST), and takes the employee's next payslip number;
//   with neither, nothing is restored and the line keeps its correction,
//   so the service does not keep a payslip the payroll no longer has.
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

struct RecallItem {
    std::string lineItemId;
    int empNo = 0, weekNo = 0;
    std::string payNdx, rpnNum;
    RecallSource source = RecallSource::Nothing;
    std::uint32_t paymentRecord = 0;  // Undelete: the deleted PAYMENT row
    std::uint32_t auditRecord = 0;    // Rebuild: the latest "RollBack" row
    // Rebuild: the values of the payment, its time sheet and its rows.
    SubmissionLine payment;
    SubmissionLine sheet;
    std::vector<RecallPayItem> payItems;
    std::vector<SubmissionLine> deductions;
    std::vector<std::pair<std::string, int>> classWeeks;  // class, weeks
    int payslipNumber = 0;                                // the new PSeqNum
    bool netToGross = false;
};

struct EmployeeRecall {
    int empNo = 0;
    std::vector<RecallItem> items;
    int lastPsn = 0;   // LastPSN after the recall
    int lastProc = 0;  // LastProc after the recall
};

// The lines (by LineItemID, in list order) grouped by employee in order of
// first appearance.  A line no longer stored is left out.
std::vector<EmployeeRecall> PlanRecall(xbase::Database& db,
                                       const std::vector<std::string>& lineItemIds);

struct RecallResult {
    int recalled = 0;                   // payments restored
    int linesCleared = 0;               // stored lines whose correction was cancelled
    std::vector<std::string> notFound;  // ticked lines with nothing to restore
};

RecallResult ApplyRecall(xbase::Database& db, const std::vector<EmployeeRecall>& plan);

}  // namespace tv
