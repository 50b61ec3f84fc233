#pragma once
// Adjustments of an employee's year (PRSI classes, insurable weeks, pay
// figures) reported to the revenue service as extra payslips of one
// adjustment submission.
//
// The adjustment entry form keeps them in SUBADJ with COMPLETE "N".  A
// payroll submission sends them in four steps:
//
//   GatherAdjustments        lists each "N" row as the line it will send
//                            (nothing is written).
//   PrepareAdjustmentPayments just before the POST, one write group: a
//                            PAYMENT row per adjustment with SubmitCfm "A"
//                            (an adjustment in flight, never gathered as an
//                            ordinary payment), keeping the exclusion order
//                            it is sent under, and the SUBADJ row "H";
//                            the employee's next payslip number is taken
//                            for it (LastPSN), so no later payment gets it.
//   CompleteAdjustment       when the service has taken the line: part of
//                            the write group that records the accepted
//                            submission (SUBADJ "Y", the employee's
//                            year-to-date figures and PRSI class weeks).
//   ReleaseUnsentAdjustments an adjustment whose payment is not held for a
//                            submission in flight never reached the service
//                            (refused, not sent, or the program stopped
//                            before the POST): its payment goes and the
//                            SUBADJ row is "N" again, to be offered anew.
//
// While the outcome of a submission is unknown its adjustments stay "A" and
// "H": only the next check of the service completes or releases them, so an
// adjustment is never sent twice nor lost.  Until then the payment does not
// count in the year (CountsInYear): processing and the rebuild leave it
// out, and the completion adds it once.

#include <cstdint>
#include <string>
#include <vector>

#include "company/rebuild_cumulatives.h"
#include "data/company_action.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"
#include "revenue/submission/submission_record.h"

namespace tv {

struct GatheredAdjustment {
    SubmissionLine line;  // what will be sent, by PRSLines field names
    bool invalid = false;
    std::string reason;
    std::uint32_t adjRecNo = 0;  // its SUBADJ row
};

struct AdjustmentItems {
    std::vector<GatheredAdjustment> rows;
    std::string runRef;                 // proposed: "Adj" + month + "2025"
    std::string subId;                  // proposed: "Adjustment" + week + "_01", free
    std::vector<int> missingEmployees;  // adjustments left out: no such employee
    int invalidCount() const;
};

// Week, month and pay date of an adjustment made on `today` for an employee
// paid by `payPeriod` who was last processed in week `lastProc`.
struct AdjustmentPeriod {
    int week = 0;
    int month = 0;
    Date payDate;
};
AdjustmentPeriod AdjustmentPeriodFor(Date today, std::string_view payPeriod, int lastProc);

// The adjustments waiting to be sent (nothing before 2025).  `firstNewWeek`
// is the week of the first new payment of the same press (0: none), which
// names the proposed submission ID.
AdjustmentItems GatherAdjustments(xbase::Database& db, Date today, int firstNewWeek);

// Before the POST: writes the adjustments' payments ("A") and marks their
// SUBADJ rows held ("H"), under `runRef`; one write group.  Each line gets
// `runRef`, `subId` and the sheet its payment was written under.
void PrepareAdjustmentPayments(xbase::Database& db, std::vector<SubmissionLine>& lines,
                               const std::string& runRef, const std::string& subId);

// Within the action that records an accepted line: `payment` is the
// line's PAYMENT row, still "A".  Closes the SUBADJ row and adds the
// payment to the employee's year as the rebuild of cumulatives adds it
// (AddPaymentToYear): the employee's totals, insurable and class weeks
// grow by what was sent, and the payment receives its figures to date.
// When payslip numbers were handed out since it was sent (a sheet
// processed meanwhile), it takes the next one: it joins the year after
// those payments, and stands after them in the written order.
// The last processed week (LASTPROC) stays: an adjustment pays no period.
void CompleteAdjustment(CompanyAction& action, xbase::Cursor& payment, const SubmissionLine& line);

// Removes each adjustment payment that no held submission carries and
// opens its SUBADJ row again.  Gives the number released.
int ReleaseUnsentAdjustments(xbase::Database& db);

}  // namespace tv
