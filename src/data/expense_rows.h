#pragma once
// The rows of the expense and benefit tables as the features read them:
// an item paid to an employee (EXPBENEFIT), the header of a submission of
// such items to Revenue (EBSHead) and one line sent in it (EBSLines).
// Plain values read once here, so that the item entry, the submission, its
// status and the checks all see a row the same way.
//
// Texts are as the cursor gives them (trailing blanks removed); the state
// codes (`SubmitCfm`, `ROSAction`) stay one-letter texts, blank when unset.

#include <string>

#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/cursor.h"

namespace tv {

// One expense or benefit paid to an employee (EXPBENEFIT).
struct ExpenseItemRow {
    int empNo = 0;           // EMPNO
    std::string expCode;     // EXPCODE: the Revenue category code
    Date paidOn;             // EXPAYDATE
    Money amount;            // AMOUNT
    int numDays = 0;         // NUMDAYS: days of a remote working allowance
    int payslipNo = 0;       // PSeqNum: the payslip that paid it, 0 when entered alone
    std::string lineItemId;  // LineItemID: the line that carried it to Revenue
    std::string submitCfm;   // SubmitCfm: "N", "P", "Y", "I"
    std::string rateCode;    // RateCode: the pay element, blank when entered alone
    std::string desc;        // ExpDESC
    bool operator==(const ExpenseItemRow&) const = default;
};

// The header of one expense and benefit submission (EBSHead).
struct ExpenseSubmissionRow {
    std::string subId;         // EB_SubID
    std::string employerName;  // ER_Name
    std::string empRegNo;      // EMPREGNO
    std::string agentTain;     // AGTTAIN
    std::string dateStamp;     // DateStamp: the service's receipt time
    int taxYear = 0;           // TaxYear
    std::string runRef;        // EB_RunRef
    std::string version;       // TVY_Ver
    std::string ackStatus;     // AckStatus
    std::string ackId;         // AckID
    Money amount;              // Amount: total submitted
    std::string status;        // Status
    bool runChecked = false;   // EBRunChk
    Date subDate;              // SubDate
    int itemCount = 0;         // ItemCnt
    int deleteCount = 0;       // DeleteCnt
    bool operator==(const ExpenseSubmissionRow&) const = default;
};

// One line of an expense and benefit submission (EBSLines).
struct ExpenseLineRow {
    std::string subId;                // EB_SubID
    std::string runRef;               // EB_RunRef
    std::string lineItemId;           // LineItemID
    std::string prevItemId;           // PrevItemID: the line this one replaced
    std::string submitCfm;            // SubmitCfm
    int empNo = 0;                    // EMPNO
    std::string lastName, firstName;  // LNAME, FNAME
    std::string ppsn;                 // PPSNUM
    std::string employmentId;         // EMPL_ID
    std::string addr1, addr2, addr3, county, eircode, countryCode;
    Date dob;                           // DOB
    std::string expCode;                // EXPCODE
    Date paidOn;                        // EXPAYDATE
    Money amount;                       // AMOUNT
    int numDays = 0;                    // NUMDAYS
    std::string category, subCategory;  // EB_CATE, EB_SUBCATE
    std::string rosAction;              // ROSAction: "D", "R", "X" or blank
    bool rosDone = false;               // ROSDone
    bool rosInvalid = false;            // ROSInvalid
    bool rosWarn = false;               // ROSWarn
    std::string rosNote;                // ROSNote
    std::string rosStatus;              // ROSStatus
    std::string worksNo;                // WORKS_NO
    int payslipNo = 0;                  // PSeqNum
    std::string rateCode;               // RateCode
    bool operator==(const ExpenseLineRow&) const = default;
};

// The current row of a cursor on EXPBENEFIT, EBSHead or EBSLines.
ExpenseItemRow ReadExpenseItemRow(const xbase::Cursor& expBenefit);
ExpenseSubmissionRow ReadExpenseSubmissionRow(const xbase::Cursor& ebsHead);
ExpenseLineRow ReadExpenseLineRow(const xbase::Cursor& ebsLines);

}  // namespace tv
