#pragma once
// The service's status of one expense and benefit submission and what it
// changes locally, in one write group:
//
//   header     status, amount, item and deletion counts of the EBSHead row
//              ("COMPLETED" from a check also sets EBRunChk);
//   rejected   each error of a rejected line is kept in ROSErrors ("3");
//              the line becomes "I" with its note and "Invalid" (code
//              "2049", its previous line unknown to the service: "Prev
//              Line Item Not found in ROS"); its item goes back to "N" for
//              a 2049 (it is sent again as a new line), else "I"; the
//              line it replaced is "Not found in ROS" (2049: deleted
//              there, done) or "Replacement failed" (waiting again);
//   warnings   kept in ROSErrors ("5" after sending, "4" from a check);
//              the line gets its note and "Warning";
//   errors     validation errors are kept in ROSErrors ("2") once each
//              (a repeated check adds no second row); one that names a
//              line with its "id" sets a deletion of that line back to
//              waiting, since the service did not delete it.
//
// The one 2049 rule holds for both readers: after sending and from a
// check.  The reply is read by ParseExpenseStatusReply.

#include <string>
#include <vector>

#include "platform/values/money.h"
#include "platform/xbase/xbase.h"
#include "revenue/expenses/expense_check_reply.h"
#include "revenue/submission/submission_record.h"

namespace tv::expenses {

struct ExpenseStatusCounts {
    int invalid = 0;
    int warnings = 0;
    int errors = 0;
    // A line per received text stored in another form or left blank
    // (SetReceivedText), for the user once the write group is committed.
    std::vector<std::string> textsTold;
};

enum class StatusReader { AfterSending, Check };

ExpenseStatusCounts RecordExpenseStatus(xbase::Database& db, const ExpenseStatusReply& reply,
                                        StatusReader reader);

// The rejected-line rule above for one line, after sending and from a
// check alike: `lines` stands on the rejected line `id`, whose earlier line
// is `prev` (empty: none); `unknownPrevious` for a 2049.  `earlier` finds
// the earlier line and may be `lines` itself, which is done with by then.
void MarkRejectedLine(xbase::Cursor& lines, xbase::Cursor& items, xbase::Cursor& earlier,
                      const std::string& id, const std::string& prev, bool unknownPrevious,
                      const std::string& note, std::vector<std::string>& told);

// Appends a ROSErrors row for an expense submission unless the same one is
// there already.  Both add to `told` a line per received text fitted.
void AppendExpenseMessage(xbase::Database& db, std::string_view msgType, std::string_view subId,
                          const RosMessage& m, std::vector<std::string>& told);

}  // namespace tv::expenses
