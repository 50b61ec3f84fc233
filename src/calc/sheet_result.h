#pragma once
// What the gross-to-net calculation of one time sheet gives: the payment,
// the employee's fields, the deduction lines, the PRSA record and the class
// history moves that processing posts as one all-or-nothing write group, and
// the headline figures of the sheet.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calc/sheet_input.h"
#include "calc/sheet_rows.h"
#include "platform/values/money.h"

namespace tv {

// Weeks added to (or, negative, taken from) an employee's class in CLASSHIST.
struct ClassMove {
    std::string prsiClass;
    int weeks = 0;
    bool operator==(const ClassMove&) const = default;
};

struct SheetResult {
    std::string key;                                     // TimeSheetKey
    SheetPayment payment;                                // PAYMENT
    SheetEmployeeUpdate employee;                        // EMPLOYEE, with ytd
    std::vector<SheetDeductionLine> deductionLines;      // PAYDED, in order
    std::optional<SheetPrsaInfo> prsaInfo;               // PRSAINFO
    std::vector<ClassMove> historyClassMoves;            // from EMPHIST
    std::vector<ClassMove> classMoves;                   // of the sheet
    bool historyUsed = false;                            // EMPHIST marked processed
    std::vector<std::uint32_t> previousEmploymentsUsed;  // OLDEMPP45 rows marked
    int payslipSeqNo = 0;                                // PSeqNum, the new LastPSN
    YearToDate ytd;                                      // after the sheet, to EMPLOYEE
    Money tax, usc, eePrsi, erPrsi, netPay, actualPay;
    bool netToGross = false;
};

}  // namespace tv
