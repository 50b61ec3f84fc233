#pragma once
// The index tags of the company tables, named after the order they give,
// and the seek keys built exactly as each tag's key expression formats
// them.  `tag::X` names a tag for setTag(); `key::X(...)` returns the same
// tag with the key for its arguments, for SeekBy() or setScope().  A
// builder taking fewer arguments than the expression has components gives
// the leading part of the key: a seek or scope on it finds the first record
// (or all records) whose key starts so.
//
// Components follow the engine's rules: STR(n,w) is the one STR rule
// (StrKey), DTOS(d) the date as CCYYMMDD, a character field is blank-padded
// to its length, UPPER() upper-cases as the engine does, and a number
// alone is given as its text (the engine reads it back as a number).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/values/date.h"
#include "platform/xbase/cursor.h"

namespace tv {

// A tag and a key in its order.
struct TagKey {
    std::string_view tag;
    std::string key;
};

// Chooses the key's tag on the cursor and seeks the key; true when found.
bool SeekBy(xbase::Cursor& cursor, const TagKey& key);

// Chooses the key's tag on the cursor and limits it to the records whose
// key starts with the key (a leading part takes every record it begins).
void ScopeBy(xbase::Cursor& cursor, const TagKey& key);

// Upper-case text as UPPER() folds it in a key, blank-padded to width.
std::string UpperKeyText(std::string_view text, int width);

}  // namespace tv

namespace tv::tag {

// == CLASSHIST
// CLASS+Str(EMPNO,5)
inline constexpr std::string_view ClassHistByClassEmployee = "TAG1";
// EMPNO
inline constexpr std::string_view ClassHistByEmployee = "TAG2";

// == DEPTS
// REF
inline constexpr std::string_view DeptsByRef = "TAG1";
// DEPARTMENT
inline constexpr std::string_view DeptsByName = "TAG2";

// == EMPHIST
// EMPNO
inline constexpr std::string_view EmpHistByEmployee = "TAG1";

// == EMPLOYEE
// EMPNO
inline constexpr std::string_view EmployeeByNumber = "TAG1";
// UPPER(LNAME)
inline constexpr std::string_view EmployeeBySurname = "TAG2";
// PAYPERIOD
inline constexpr std::string_view EmployeeByPayPeriod = "TAG3";
// PAYPERIOD+Upper(LNAME)
inline constexpr std::string_view EmployeeByPayPeriodSurname = "TAG4";
// PROVID
inline constexpr std::string_view EmployeeByProvider = "TAG5";
// DEPT
inline constexpr std::string_view EmployeeByDept = "TAG6";
// RSINO
inline constexpr std::string_view EmployeeByPpsn = "TAG7";
// WORKS_NO
inline constexpr std::string_view EmployeeByWorksNo = "TAG8";
// RSINO+Empl_id
inline constexpr std::string_view EmployeeByPpsnEmployment = "TAG9";

// == GROSS
// WEEKNO
inline constexpr std::string_view GrossByWeek = "TAG1";
// UPPER(DESC)
inline constexpr std::string_view GrossByDescription = "TAG2";
// STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx
inline constexpr std::string_view GrossByWeekEmployee = "TAG3";
// STR(EMPNO,5)+Str(Weekno,2)+PayNdx
inline constexpr std::string_view GrossByEmployeeWeek = "TAG4";
// STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx+ExpCode
inline constexpr std::string_view GrossByWeekEmployeeCode = "TAG5";
// RATECODE
inline constexpr std::string_view GrossByRateCode = "TAG6";

// == P30DATA
// MONTHNO
inline constexpr std::string_view P30DataByMonth = "TAG1";

// == PAYMENT
// WEEKNO
inline constexpr std::string_view PaymentByWeek = "TAG1";
// MONTHNO
inline constexpr std::string_view PaymentByMonth = "TAG2";
// EMPNO
inline constexpr std::string_view PaymentByEmployee = "TAG3";
// STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx
inline constexpr std::string_view PaymentByWeekEmployee = "TAG4";
// STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx
inline constexpr std::string_view PaymentByEmployeeWeek = "TAG5";
// DTOS(PAYDATE)+STR(EMPNO,5)
inline constexpr std::string_view PaymentByDateEmployee = "TAG6";
// STR(EMPNO,5)+DTOS(PAYDATE)
inline constexpr std::string_view PaymentByEmployeeDate = "TAG7";
// SubmitCfm
inline constexpr std::string_view PaymentBySubmitConfirmed = "TAG8";
// LineItemID
inline constexpr std::string_view PaymentByLineItem = "TAG9";

// == RATES1
// RATEREF
inline constexpr std::string_view RatesByRef = "TAG1";
// DESC
inline constexpr std::string_view RatesByDescription = "TAG2";
// RateCode
inline constexpr std::string_view RatesByCode = "TAG3";

// == TAXCAL
// WEEKNO
inline constexpr std::string_view TaxCalByWeek = "TAG1";
// MONTHNO
inline constexpr std::string_view TaxCalByMonth = "TAG2";
// DTOS(DATE_START)
inline constexpr std::string_view TaxCalByStartDate = "TAG3";

// == DISCIP
// RECID
inline constexpr std::string_view DiscipByRecord = "TAG1";
// EMPNO
inline constexpr std::string_view DiscipByEmployee = "TAG2";

// == HOLS
// RECID
inline constexpr std::string_view HolsByRecord = "TAG1";
// EMPNO
inline constexpr std::string_view HolsByEmployee = "TAG2";
// STR(EMPNO,5)+DTOS(DATE)
inline constexpr std::string_view HolsByEmployeeDate = "TAG3";
// PAID+DTOS(DATE)+STR(EMPNO,5)
inline constexpr std::string_view HolsByPaidDateEmployee = "TAG4";

// == LEAVE
// RECID
inline constexpr std::string_view LeaveByRecord = "TAG1";
// EMPNO
inline constexpr std::string_view LeaveByEmployee = "TAG2";
// PAID+DTOS(DATE)+STR(EMPNO,5)
inline constexpr std::string_view LeaveByPaidDateEmployee = "TAG3";
// STR(EMPNO,5)+DTOS(DATE)
inline constexpr std::string_view LeaveByEmployeeDate = "TAG4";

// == WEEKLY
// STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx
inline constexpr std::string_view WeeklyByWeekEmployee = "TAG1";
// STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx
inline constexpr std::string_view WeeklyByEmployeeWeek = "TAG2";

// == LOOKUP
// TYPE + UPPER(DESC)
inline constexpr std::string_view LookupByTypeDescription = "TAG1";
// UPPER(DESC)
inline constexpr std::string_view LookupByDescription = "TAG2";

// == OLDEMPP45
// EMPNO
inline constexpr std::string_view OldEmpP45ByEmployee = "TAG1";
// STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx
inline constexpr std::string_view OldEmpP45ByWeekEmployee = "TAG2";

// == PRSAPROV
// ID
inline constexpr std::string_view PrsaProvById = "TAG1";

// == PRSAINFO
// PROVID
inline constexpr std::string_view PrsaInfoByProvider = "TAG1";
// EMPNO
inline constexpr std::string_view PrsaInfoByEmployee = "TAG2";
// STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx
inline constexpr std::string_view PrsaInfoByEmployeeWeek = "TAG3";

// == PRSASCHEM
// PROVID
inline constexpr std::string_view PrsaSchemByProvider = "TAG1";
// SCHEMEREF
inline constexpr std::string_view PrsaSchemByRef = "TAG2";

// == DEDUCTION
// EMPNO
inline constexpr std::string_view DeductionByEmployee = "TAG1";

// == PAYDED
// STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx
inline constexpr std::string_view PayDedByEmployeeWeek = "TAG1";
// STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx
inline constexpr std::string_view PayDedByWeekEmployee = "TAG2";
// UPPER(DESC)
inline constexpr std::string_view PayDedByDescription = "TAG3";
// STR(EMPNO,5)+STR(WEEKNO,2)+TYPE+PayNdx
inline constexpr std::string_view PayDedByEmployeeWeekType = "TAG4";

// == HOLSUMM
// EMPNO
inline constexpr std::string_view HolSummByEmployee = "TAG1";

// == BANKS
// NSC
inline constexpr std::string_view BanksByNsc = "TAG1";
// BIC
inline constexpr std::string_view BanksByBic = "TAG2";

// == RPN
// RPN_Ref
inline constexpr std::string_view RpnByRef = "TAG1";
// PPSNUM
inline constexpr std::string_view RpnByPpsn = "TAG2";
// EMPNO
inline constexpr std::string_view RpnByEmployee = "TAG3";
// STR(EMPNO,5)+Str(RPN_No,3)
inline constexpr std::string_view RpnByEmployeeNumber = "TAG4";

// == RPNHeader
// RPN_Ref
inline constexpr std::string_view RpnHeaderByRef = "TAG1";

// == NoRPN
// RPN_Ref
inline constexpr std::string_view NoRpnByRef = "TAG1";
// EMPNO
inline constexpr std::string_view NoRpnByEmployee = "TAG2";

// == ROSErrors
// MsgType+Str(RPN_Ref,5)
inline constexpr std::string_view RosErrorsByTypeRef = "TAG1";
// MsgType+Msg_Ref
inline constexpr std::string_view RosErrorsByTypeMessage = "TAG2";

// == PRSHead
// PR_SubID
inline constexpr std::string_view PrsHeadBySubmission = "TAG1";
// UPPER(PR_RunRef)
inline constexpr std::string_view PrsHeadByRunRefUpper = "TAG2";
// PR_RunRef
inline constexpr std::string_view PrsHeadByRunRef = "TAG3";
// SubDate
inline constexpr std::string_view PrsHeadBySubDate = "TAG4";

// == PRSLines
// UPPER(PR_SubID)
inline constexpr std::string_view PrsLinesBySubmissionUpper = "TAG1";
// LineItemID
inline constexpr std::string_view PrsLinesByLineItem = "TAG2";
// STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx
inline constexpr std::string_view PrsLinesByWeekEmployee = "TAG3";
// STR(EMPNO,5)+Str(Weekno,2)+PayNdx
inline constexpr std::string_view PrsLinesByEmployeeWeek = "TAG4";
// ROSAction
inline constexpr std::string_view PrsLinesByAction = "TAG5";
// PR_SubID
inline constexpr std::string_view PrsLinesBySubmission = "TAG6";
// PR_RunRef
inline constexpr std::string_view PrsLinesByRunRef = "TAG7";
// STR(EMPNO,5)+CeaseNt+Str(WeekNo,2) (descending)
inline constexpr std::string_view PrsLinesByEmployeeCeasedWeek = "TAG8";

// == PRSHHold
// PR_SubID
inline constexpr std::string_view PrsHHoldBySubmission = "TAG1";
// PR_RunRef
inline constexpr std::string_view PrsHHoldByRunRef = "TAG2";

// == PRSLHold
// PR_SubID
inline constexpr std::string_view PrsLHoldBySubmission = "TAG1";
// LineItemID
inline constexpr std::string_view PrsLHoldByLineItem = "TAG2";
// PR_RunRef
inline constexpr std::string_view PrsLHoldByRunRef = "TAG3";

// == PRSIBD
// STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx
inline constexpr std::string_view PrsiBdByWeekEmployee = "TAG1";
// STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx
inline constexpr std::string_view PrsiBdByEmployeeWeek = "TAG2";

// == SUBADJ
// STR(EMPNO,5)+COMPLETE
inline constexpr std::string_view SubAdjByEmployeeComplete = "TAG1";
// COMPLETE
inline constexpr std::string_view SubAdjByComplete = "TAG2";

// == EXPBENEFIT
// STR(EMPNO,5)+DTOS(EXPAYDATE)+RATECODE
inline constexpr std::string_view ExpBenefitByEmployeeDateCode = "TAG2";
// SubmitCfm
inline constexpr std::string_view ExpBenefitBySubmitConfirmed = "TAG3";
// LineItemID
inline constexpr std::string_view ExpBenefitByLineItem = "TAG4";
// EMPNO
inline constexpr std::string_view ExpBenefitByEmployee = "TAG5";
// STR(EMPNO,5)+RateCode+STR(PSeqNum,3)
inline constexpr std::string_view ExpBenefitByEmployeeCodeSequence = "TAG6";

// == EBSHead
// EB_SubID
inline constexpr std::string_view EbsHeadBySubmission = "TAG1";
// UPPER(EB_RunRef)
inline constexpr std::string_view EbsHeadByRunRefUpper = "TAG2";
// EB_RunRef
inline constexpr std::string_view EbsHeadByRunRef = "TAG3";
// SubDate
inline constexpr std::string_view EbsHeadBySubDate = "TAG4";

// == EBSLines
// UPPER(EB_SubID)
inline constexpr std::string_view EbsLinesBySubmissionUpper = "TAG1";
// LineItemID
inline constexpr std::string_view EbsLinesByLineItem = "TAG2";
// ROSAction
inline constexpr std::string_view EbsLinesByAction = "TAG3";
// EB_SubID
inline constexpr std::string_view EbsLinesBySubmission = "TAG4";
// EB_RunRef
inline constexpr std::string_view EbsLinesByRunRef = "TAG5";

}  // namespace tv::tag

namespace tv::key {

// CLASSHIST
TagKey ClassHistByClassEmployee(std::string_view prsiClass);  // leading part
TagKey ClassHistByClassEmployee(std::string_view prsiClass, std::int64_t empNo);
TagKey ClassHistByEmployee(std::int64_t empNo);

// DEPTS
TagKey DeptsByRef(std::int64_t ref);
TagKey DeptsByName(std::string_view department);

// EMPHIST
TagKey EmpHistByEmployee(std::int64_t empNo);

// EMPLOYEE
TagKey EmployeeByNumber(std::int64_t empNo);
TagKey EmployeeBySurname(std::string_view surname);
TagKey EmployeeByPayPeriod(std::string_view payPeriod);
TagKey EmployeeByPayPeriodSurname(std::string_view payPeriod);  // leading part
TagKey EmployeeByPayPeriodSurname(std::string_view payPeriod, std::string_view surname);
TagKey EmployeeByProvider(std::string_view providerId);
TagKey EmployeeByDept(std::string_view dept);
TagKey EmployeeByPpsn(std::string_view ppsn);
TagKey EmployeeByWorksNo(std::string_view worksNo);
TagKey EmployeeByPpsnEmployment(std::string_view ppsn);  // leading part
TagKey EmployeeByPpsnEmployment(std::string_view ppsn, std::string_view employmentId);

// GROSS
TagKey GrossByWeek(std::int64_t weekNo);
TagKey GrossByDescription(std::string_view description);
TagKey GrossByWeekEmployee(std::int64_t weekNo);                      // leading part
TagKey GrossByWeekEmployee(std::int64_t weekNo, std::int64_t empNo);  // leading part
TagKey GrossByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx);
TagKey GrossByEmployeeWeek(std::int64_t empNo);                       // leading part
TagKey GrossByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo);  // leading part
TagKey GrossByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx);
TagKey GrossByWeekEmployeeCode(std::int64_t weekNo);                      // leading part
TagKey GrossByWeekEmployeeCode(std::int64_t weekNo, std::int64_t empNo);  // leading part
TagKey GrossByWeekEmployeeCode(std::int64_t weekNo, std::int64_t empNo,
                               std::string_view payNdx);  // leading part
TagKey GrossByWeekEmployeeCode(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx,
                               std::string_view expCode);
TagKey GrossByRateCode(std::string_view rateCode);

// P30DATA
TagKey P30DataByMonth(std::int64_t monthNo);

// PAYMENT
TagKey PaymentByWeek(std::int64_t weekNo);
TagKey PaymentByMonth(std::int64_t monthNo);
TagKey PaymentByEmployee(std::int64_t empNo);
TagKey PaymentByWeekEmployee(std::int64_t weekNo);                      // leading part
TagKey PaymentByWeekEmployee(std::int64_t weekNo, std::int64_t empNo);  // leading part
TagKey PaymentByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx);
TagKey PaymentByEmployeeWeek(std::int64_t empNo);                       // leading part
TagKey PaymentByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo);  // leading part
TagKey PaymentByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx);
TagKey PaymentByDateEmployee(Date payDate);  // leading part
TagKey PaymentByDateEmployee(Date payDate, std::int64_t empNo);
TagKey PaymentByEmployeeDate(std::int64_t empNo);  // leading part
TagKey PaymentByEmployeeDate(std::int64_t empNo, Date payDate);
TagKey PaymentBySubmitConfirmed(std::string_view submitCfm);
TagKey PaymentByLineItem(std::string_view lineItemId);

// RATES1
TagKey RatesByRef(std::int64_t rateRef);
TagKey RatesByDescription(std::string_view description);
TagKey RatesByCode(std::string_view rateCode);

// TAXCAL
TagKey TaxCalByWeek(std::int64_t weekNo);
TagKey TaxCalByMonth(std::int64_t monthNo);
TagKey TaxCalByStartDate(Date start);

// DISCIP
TagKey DiscipByRecord(std::int64_t recId);
TagKey DiscipByEmployee(std::int64_t empNo);

// HOLS
TagKey HolsByRecord(std::int64_t recId);
TagKey HolsByEmployee(std::int64_t empNo);
TagKey HolsByEmployeeDate(std::int64_t empNo);  // leading part
TagKey HolsByEmployeeDate(std::int64_t empNo, Date date);
TagKey HolsByPaidDateEmployee(std::string_view paid);             // leading part
TagKey HolsByPaidDateEmployee(std::string_view paid, Date date);  // leading part
TagKey HolsByPaidDateEmployee(std::string_view paid, Date date, std::int64_t empNo);

// LEAVE
TagKey LeaveByRecord(std::int64_t recId);
TagKey LeaveByEmployee(std::int64_t empNo);
TagKey LeaveByPaidDateEmployee(std::string_view paid);             // leading part
TagKey LeaveByPaidDateEmployee(std::string_view paid, Date date);  // leading part
TagKey LeaveByPaidDateEmployee(std::string_view paid, Date date, std::int64_t empNo);
TagKey LeaveByEmployeeDate(std::int64_t empNo);  // leading part
TagKey LeaveByEmployeeDate(std::int64_t empNo, Date date);

// WEEKLY
TagKey WeeklyByWeekEmployee(std::int64_t weekNo);                      // leading part
TagKey WeeklyByWeekEmployee(std::int64_t weekNo, std::int64_t empNo);  // leading part
TagKey WeeklyByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx);
TagKey WeeklyByEmployeeWeek(std::int64_t empNo);                       // leading part
TagKey WeeklyByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo);  // leading part
TagKey WeeklyByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx);

// LOOKUP
TagKey LookupByTypeDescription(std::string_view type);  // leading part
TagKey LookupByTypeDescription(std::string_view type, std::string_view description);
TagKey LookupByDescription(std::string_view description);

// OLDEMPP45
TagKey OldEmpP45ByEmployee(std::int64_t empNo);
TagKey OldEmpP45ByWeekEmployee(std::int64_t weekNo);                      // leading part
TagKey OldEmpP45ByWeekEmployee(std::int64_t weekNo, std::int64_t empNo);  // leading part
TagKey OldEmpP45ByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx);

// PRSAPROV
TagKey PrsaProvById(std::string_view id);

// PRSAINFO
TagKey PrsaInfoByProvider(std::string_view providerId);
TagKey PrsaInfoByEmployee(std::int64_t empNo);
TagKey PrsaInfoByEmployeeWeek(std::int64_t empNo);                       // leading part
TagKey PrsaInfoByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo);  // leading part
TagKey PrsaInfoByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx);

// PRSASCHEM
TagKey PrsaSchemByProvider(std::string_view providerId);
TagKey PrsaSchemByRef(std::string_view schemeRef);

// DEDUCTION
TagKey DeductionByEmployee(std::int64_t empNo);

// PAYDED
TagKey PayDedByEmployeeWeek(std::int64_t empNo);                       // leading part
TagKey PayDedByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo);  // leading part
TagKey PayDedByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx);
TagKey PayDedByWeekEmployee(std::int64_t weekNo);                      // leading part
TagKey PayDedByWeekEmployee(std::int64_t weekNo, std::int64_t empNo);  // leading part
TagKey PayDedByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx);
TagKey PayDedByDescription(std::string_view description);
TagKey PayDedByEmployeeWeekType(std::int64_t empNo);                       // leading part
TagKey PayDedByEmployeeWeekType(std::int64_t empNo, std::int64_t weekNo);  // leading part
TagKey PayDedByEmployeeWeekType(std::int64_t empNo, std::int64_t weekNo,
                                std::string_view type);  // leading part
TagKey PayDedByEmployeeWeekType(std::int64_t empNo, std::int64_t weekNo, std::string_view type,
                                std::string_view payNdx);

// HOLSUMM
TagKey HolSummByEmployee(std::int64_t empNo);

// BANKS
TagKey BanksByNsc(std::string_view nsc);
TagKey BanksByBic(std::string_view bic);

// RPN
TagKey RpnByRef(std::int64_t rpnRef);
TagKey RpnByPpsn(std::string_view ppsn);
TagKey RpnByEmployee(std::int64_t empNo);
TagKey RpnByEmployeeNumber(std::int64_t empNo);  // leading part
TagKey RpnByEmployeeNumber(std::int64_t empNo, std::int64_t rpnNo);

// RPNHeader
TagKey RpnHeaderByRef(std::int64_t rpnRef);

// NoRPN
TagKey NoRpnByRef(std::int64_t rpnRef);
TagKey NoRpnByEmployee(std::int64_t empNo);

// ROSErrors
TagKey RosErrorsByTypeRef(std::string_view msgType);  // leading part
TagKey RosErrorsByTypeRef(std::string_view msgType, std::int64_t rpnRef);
TagKey RosErrorsByTypeMessage(std::string_view msgType);  // leading part
TagKey RosErrorsByTypeMessage(std::string_view msgType, std::string_view msgRef);

// PRSHead
TagKey PrsHeadBySubmission(std::string_view subId);
TagKey PrsHeadByRunRefUpper(std::string_view runRef);
TagKey PrsHeadByRunRef(std::string_view runRef);
TagKey PrsHeadBySubDate(Date subDate);

// PRSLines
TagKey PrsLinesBySubmissionUpper(std::string_view subId);
TagKey PrsLinesByLineItem(std::string_view lineItemId);
TagKey PrsLinesByWeekEmployee(std::int64_t weekNo);                      // leading part
TagKey PrsLinesByWeekEmployee(std::int64_t weekNo, std::int64_t empNo);  // leading part
TagKey PrsLinesByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx);
TagKey PrsLinesByEmployeeWeek(std::int64_t empNo);                       // leading part
TagKey PrsLinesByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo);  // leading part
TagKey PrsLinesByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx);
TagKey PrsLinesByAction(std::string_view action);
TagKey PrsLinesBySubmission(std::string_view subId);
TagKey PrsLinesByRunRef(std::string_view runRef);
TagKey PrsLinesByEmployeeCeasedWeek(std::int64_t empNo);                           // leading part
TagKey PrsLinesByEmployeeCeasedWeek(std::int64_t empNo, std::string_view ceased);  // leading part
TagKey PrsLinesByEmployeeCeasedWeek(std::int64_t empNo, std::string_view ceased,
                                    std::int64_t weekNo);

// PRSHHold
TagKey PrsHHoldBySubmission(std::string_view subId);
TagKey PrsHHoldByRunRef(std::string_view runRef);

// PRSLHold
TagKey PrsLHoldBySubmission(std::string_view subId);
TagKey PrsLHoldByLineItem(std::string_view lineItemId);
TagKey PrsLHoldByRunRef(std::string_view runRef);

// PRSIBD
TagKey PrsiBdByWeekEmployee(std::int64_t weekNo);                      // leading part
TagKey PrsiBdByWeekEmployee(std::int64_t weekNo, std::int64_t empNo);  // leading part
TagKey PrsiBdByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx);
TagKey PrsiBdByEmployeeWeek(std::int64_t empNo);                       // leading part
TagKey PrsiBdByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo);  // leading part
TagKey PrsiBdByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx);

// SUBADJ
TagKey SubAdjByEmployeeComplete(std::int64_t empNo);  // leading part
TagKey SubAdjByEmployeeComplete(std::int64_t empNo, std::string_view complete);
TagKey SubAdjByComplete(std::string_view complete);

// EXPBENEFIT
TagKey ExpBenefitByEmployeeDateCode(std::int64_t empNo);               // leading part
TagKey ExpBenefitByEmployeeDateCode(std::int64_t empNo, Date paidOn);  // leading part
TagKey ExpBenefitByEmployeeDateCode(std::int64_t empNo, Date paidOn, std::string_view rateCode);
TagKey ExpBenefitBySubmitConfirmed(std::string_view submitCfm);
TagKey ExpBenefitByLineItem(std::string_view lineItemId);
TagKey ExpBenefitByEmployee(std::int64_t empNo);
TagKey ExpBenefitByEmployeeCodeSequence(std::int64_t empNo);  // leading part
TagKey ExpBenefitByEmployeeCodeSequence(std::int64_t empNo,
                                        std::string_view rateCode);  // leading part
TagKey ExpBenefitByEmployeeCodeSequence(std::int64_t empNo, std::string_view rateCode,
                                        std::int64_t seq);

// EBSHead
TagKey EbsHeadBySubmission(std::string_view subId);
TagKey EbsHeadByRunRefUpper(std::string_view runRef);
TagKey EbsHeadByRunRef(std::string_view runRef);
TagKey EbsHeadBySubDate(Date subDate);

// EBSLines
TagKey EbsLinesBySubmissionUpper(std::string_view subId);
TagKey EbsLinesByLineItem(std::string_view lineItemId);
TagKey EbsLinesByAction(std::string_view action);
TagKey EbsLinesBySubmission(std::string_view subId);
TagKey EbsLinesByRunRef(std::string_view runRef);

}  // namespace tv::key
