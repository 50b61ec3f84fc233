/*
 * Builds the search keys for the company tables' index tags. Each function in tv::key pairs one
 * tag with its key text. The text joins the key's parts in the order the tag's name gives, each
 * made at the width passed here: numbers through StrKey, texts through LeftJustify, dates through
 * toDtos, and upper-cased texts through UpperKeyText. SeekBy makes a key's tag the cursor's order
 * and seeks its text. An overload taking fewer values builds exactly the leading part of the key
 * that the fullest overload builds from the same values.
 */
#include "data/tag_keys.h"

#include <string>

#include "platform/index_key_numbers.h"
#include "platform/values/codepage.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"
#include "platform/xbase/dbf_format.h"

namespace tv {

// The tag is set before the seek because the seek looks in the cursor's current order. The tag is
// not restored afterwards, so the cursor stays in this key's order after the call, whether or not
// the seek found anything. The result is the seek's own.
bool SeekBy(xbase::Cursor& cursor, const TagKey& key) {
    cursor.setTag(key.tag);
    return cursor.seek(key.key);
}

// The text is justified to the width first, while still UTF-8. It is then converted to
// Windows-1252, the encoding the tables store, so the case fold works on the same bytes the engine
// folds. It is converted back so the result is UTF-8 like every key part built without
// upper-casing.
std::string UpperKeyText(std::string_view text, int width) {
    std::string bytes = Utf8ToCp1252(LeftJustify(text, width));
    xbase::detail::UpperInPlace(bytes);  // the fold of the engine's UPPER()
    return Cp1252ToUtf8(bytes);
}

}  // namespace tv

namespace tv::key {

// The class part is two wide and comes before the employee. This overload gives only that class
// part, the leading part of the two-value key.
TagKey ClassHistByClassEmployee(std::string_view prsiClass) {
    return {tag::ClassHistByClassEmployee, LeftJustify(prsiClass, 2)};
}
// Every employee number in this file is keyed with StrKey at width 5, and every week or month
// number at width 2. A key part for the same field is built the same way whichever table or tag it
// belongs to.
TagKey ClassHistByClassEmployee(std::string_view prsiClass, std::int64_t empNo) {
    return {tag::ClassHistByClassEmployee, LeftJustify(prsiClass, 2) + StrKey(empNo, 5)};
}
TagKey ClassHistByEmployee(std::int64_t empNo) {
    return {tag::ClassHistByEmployee, StrKey(empNo, 5)};
}
// Department references are keyed at width 3, like rate references in RatesByRef.
TagKey DeptsByRef(std::int64_t ref) {
    return {tag::DeptsByRef, StrKey(ref, 3)};
}
// The department name is used with its case as given, with no upper-casing, unlike the surname and
// description keys that go through UpperKeyText.
TagKey DeptsByName(std::string_view department) {
    return {tag::DeptsByName, LeftJustify(department, 15)};
}
TagKey EmpHistByEmployee(std::int64_t empNo) {
    return {tag::EmpHistByEmployee, StrKey(empNo, 5)};
}
TagKey EmployeeByNumber(std::int64_t empNo) {
    return {tag::EmployeeByNumber, StrKey(empNo, 5)};
}
// The surname is upper-cased at width 25, so a caller's mixed-case surname gives the same key as
// the stored one folded by the engine.
TagKey EmployeeBySurname(std::string_view surname) {
    return {tag::EmployeeBySurname, UpperKeyText(surname, 25)};
}
// The pay period is one character. This key text is identical to that of the single-value
// EmployeeByPayPeriodSurname; only the tag differs.
TagKey EmployeeByPayPeriod(std::string_view payPeriod) {
    return {tag::EmployeeByPayPeriod, LeftJustify(payPeriod, 1)};
}
TagKey EmployeeByPayPeriodSurname(std::string_view payPeriod) {
    return {tag::EmployeeByPayPeriodSurname, LeftJustify(payPeriod, 1)};
}
// The pay period comes first, then the upper-cased surname at width 25. The one-value overload
// above is the leading part of this key.
TagKey EmployeeByPayPeriodSurname(std::string_view payPeriod, std::string_view surname) {
    return {tag::EmployeeByPayPeriodSurname, LeftJustify(payPeriod, 1) + UpperKeyText(surname, 25)};
}
TagKey EmployeeByProvider(std::string_view providerId) {
    return {tag::EmployeeByProvider, LeftJustify(providerId, 5)};
}
TagKey EmployeeByDept(std::string_view dept) {
    return {tag::EmployeeByDept, LeftJustify(dept, 15)};
}
// The PPSN is 9 wide. The single-value EmployeeByPpsnEmployment builds the same text, but on the
// tag that continues with the employment id.
TagKey EmployeeByPpsn(std::string_view ppsn) {
    return {tag::EmployeeByPpsn, LeftJustify(ppsn, 9)};
}
TagKey EmployeeByWorksNo(std::string_view worksNo) {
    return {tag::EmployeeByWorksNo, LeftJustify(worksNo, 12)};
}
TagKey EmployeeByPpsnEmployment(std::string_view ppsn) {
    return {tag::EmployeeByPpsnEmployment, LeftJustify(ppsn, 9)};
}
// The PPSN part is 9 wide and the employment id part is 20 wide, joined in that order.
TagKey EmployeeByPpsnEmployment(std::string_view ppsn, std::string_view employmentId) {
    return {tag::EmployeeByPpsnEmployment, LeftJustify(ppsn, 9) + LeftJustify(employmentId, 20)};
}
// The week alone at width 2. This is the same text as the one-value GrossByWeekEmployee, but on a
// tag ordered by week only.
TagKey GrossByWeek(std::int64_t weekNo) {
    return {tag::GrossByWeek, StrKey(weekNo, 2)};
}
// Gross descriptions are upper-cased at width 15.
TagKey GrossByDescription(std::string_view description) {
    return {tag::GrossByDescription, UpperKeyText(description, 15)};
}
TagKey GrossByWeekEmployee(std::int64_t weekNo) {
    return {tag::GrossByWeekEmployee, StrKey(weekNo, 2)};
}
TagKey GrossByWeekEmployee(std::int64_t weekNo, std::int64_t empNo) {
    return {tag::GrossByWeekEmployee, StrKey(weekNo, 2) + StrKey(empNo, 5)};
}
// Week, employee and pay index at widths 2, 5 and 2. For example, week 3, employee 42 and pay
// index "A" call StrKey(3, 2), StrKey(42, 5) and LeftJustify("A", 2), and join the results in that
// order.
TagKey GrossByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx) {
    return {tag::GrossByWeekEmployee,
            StrKey(weekNo, 2) + StrKey(empNo, 5) + LeftJustify(payNdx, 2)};
}
// Same parts as GrossByWeekEmployee with employee and week swapped. The two tags order the same
// records by different leading fields.
TagKey GrossByEmployeeWeek(std::int64_t empNo) {
    return {tag::GrossByEmployeeWeek, StrKey(empNo, 5)};
}
TagKey GrossByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo) {
    return {tag::GrossByEmployeeWeek, StrKey(empNo, 5) + StrKey(weekNo, 2)};
}
TagKey GrossByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx) {
    return {tag::GrossByEmployeeWeek,
            StrKey(empNo, 5) + StrKey(weekNo, 2) + LeftJustify(payNdx, 2)};
}
TagKey GrossByWeekEmployeeCode(std::int64_t weekNo) {
    return {tag::GrossByWeekEmployeeCode, StrKey(weekNo, 2)};
}
TagKey GrossByWeekEmployeeCode(std::int64_t weekNo, std::int64_t empNo) {
    return {tag::GrossByWeekEmployeeCode, StrKey(weekNo, 2) + StrKey(empNo, 5)};
}
TagKey GrossByWeekEmployeeCode(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx) {
    return {tag::GrossByWeekEmployeeCode,
            StrKey(weekNo, 2) + StrKey(empNo, 5) + LeftJustify(payNdx, 2)};
}
// The rate code is appended after the pay index at width 4. For example, week 3, employee 42, pay
// index "A" and code "BIK" become StrKey(3, 2) + StrKey(42, 5) + LeftJustify("A", 2) +
// LeftJustify("BIK", 4).
TagKey GrossByWeekEmployeeCode(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx,
                               std::string_view expCode) {
    return {tag::GrossByWeekEmployeeCode, StrKey(weekNo, 2) + StrKey(empNo, 5) +
                                              LeftJustify(payNdx, 2) + LeftJustify(expCode, 4)};
}
// The rate code on its own at width 4, matching the code part of GrossByWeekEmployeeCode and
// RatesByCode.
TagKey GrossByRateCode(std::string_view rateCode) {
    return {tag::GrossByRateCode, LeftJustify(rateCode, 4)};
}
TagKey P30DataByMonth(std::int64_t monthNo) {
    return {tag::P30DataByMonth, StrKey(monthNo, 2)};
}
TagKey PaymentByWeek(std::int64_t weekNo) {
    return {tag::PaymentByWeek, StrKey(weekNo, 2)};
}
TagKey PaymentByMonth(std::int64_t monthNo) {
    return {tag::PaymentByMonth, StrKey(monthNo, 2)};
}
TagKey PaymentByEmployee(std::int64_t empNo) {
    return {tag::PaymentByEmployee, StrKey(empNo, 5)};
}
TagKey PaymentByWeekEmployee(std::int64_t weekNo) {
    return {tag::PaymentByWeekEmployee, StrKey(weekNo, 2)};
}
TagKey PaymentByWeekEmployee(std::int64_t weekNo, std::int64_t empNo) {
    return {tag::PaymentByWeekEmployee, StrKey(weekNo, 2) + StrKey(empNo, 5)};
}
TagKey PaymentByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx) {
    return {tag::PaymentByWeekEmployee,
            StrKey(weekNo, 2) + StrKey(empNo, 5) + LeftJustify(payNdx, 2)};
}
TagKey PaymentByEmployeeWeek(std::int64_t empNo) {
    return {tag::PaymentByEmployeeWeek, StrKey(empNo, 5)};
}
TagKey PaymentByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo) {
    return {tag::PaymentByEmployeeWeek, StrKey(empNo, 5) + StrKey(weekNo, 2)};
}
TagKey PaymentByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx) {
    return {tag::PaymentByEmployeeWeek,
            StrKey(empNo, 5) + StrKey(weekNo, 2) + LeftJustify(payNdx, 2)};
}
// The pay date leads as its toDtos text, with no width argument. The employee follows in the
// two-value overload.
TagKey PaymentByDateEmployee(Date payDate) {
    return {tag::PaymentByDateEmployee, payDate.toDtos()};
}
TagKey PaymentByDateEmployee(Date payDate, std::int64_t empNo) {
    return {tag::PaymentByDateEmployee, payDate.toDtos() + StrKey(empNo, 5)};
}
TagKey PaymentByEmployeeDate(std::int64_t empNo) {
    return {tag::PaymentByEmployeeDate, StrKey(empNo, 5)};
}
// The same parts as PaymentByDateEmployee, with the employee first and the date second.
TagKey PaymentByEmployeeDate(std::int64_t empNo, Date payDate) {
    return {tag::PaymentByEmployeeDate, StrKey(empNo, 5) + payDate.toDtos()};
}
// The submit-confirmed flag is one character. ExpBenefitBySubmitConfirmed keys its flag the same
// way.
TagKey PaymentBySubmitConfirmed(std::string_view submitCfm) {
    return {tag::PaymentBySubmitConfirmed, LeftJustify(submitCfm, 1)};
}
// The line item id is 20 wide here and in every LineItem key of this file.
TagKey PaymentByLineItem(std::string_view lineItemId) {
    return {tag::PaymentByLineItem, LeftJustify(lineItemId, 20)};
}
TagKey RatesByRef(std::int64_t rateRef) {
    return {tag::RatesByRef, StrKey(rateRef, 3)};
}
// The rate description is used with its case as given at width 15, unlike GrossByDescription,
// which upper-cases it.
TagKey RatesByDescription(std::string_view description) {
    return {tag::RatesByDescription, LeftJustify(description, 15)};
}
TagKey RatesByCode(std::string_view rateCode) {
    return {tag::RatesByCode, LeftJustify(rateCode, 4)};
}
TagKey TaxCalByWeek(std::int64_t weekNo) {
    return {tag::TaxCalByWeek, StrKey(weekNo, 2)};
}
TagKey TaxCalByMonth(std::int64_t monthNo) {
    return {tag::TaxCalByMonth, StrKey(monthNo, 2)};
}
// The start date keys the tax calendar as its toDtos text.
TagKey TaxCalByStartDate(Date start) {
    return {tag::TaxCalByStartDate, start.toDtos()};
}
// Record ids of the disciplinary, holiday and leave tables are numbers keyed at width 5.
TagKey DiscipByRecord(std::int64_t recId) {
    return {tag::DiscipByRecord, StrKey(recId, 5)};
}
TagKey DiscipByEmployee(std::int64_t empNo) {
    return {tag::DiscipByEmployee, StrKey(empNo, 5)};
}
TagKey HolsByRecord(std::int64_t recId) {
    return {tag::HolsByRecord, StrKey(recId, 5)};
}
TagKey HolsByEmployee(std::int64_t empNo) {
    return {tag::HolsByEmployee, StrKey(empNo, 5)};
}
// The employee comes first, then the date. The one-value overload is only the employee part.
TagKey HolsByEmployeeDate(std::int64_t empNo) {
    return {tag::HolsByEmployeeDate, StrKey(empNo, 5)};
}
TagKey HolsByEmployeeDate(std::int64_t empNo, Date date) {
    return {tag::HolsByEmployeeDate, StrKey(empNo, 5) + date.toDtos()};
}
// The paid flag is one character and comes before the date and the employee. A key on this tag
// always starts with the flag.
TagKey HolsByPaidDateEmployee(std::string_view paid) {
    return {tag::HolsByPaidDateEmployee, LeftJustify(paid, 1)};
}
TagKey HolsByPaidDateEmployee(std::string_view paid, Date date) {
    return {tag::HolsByPaidDateEmployee, LeftJustify(paid, 1) + date.toDtos()};
}
// For example, paid "Y", a date d and employee 7 give LeftJustify("Y", 1) + d.toDtos() + StrKey(7,
// 5).
TagKey HolsByPaidDateEmployee(std::string_view paid, Date date, std::int64_t empNo) {
    return {tag::HolsByPaidDateEmployee, LeftJustify(paid, 1) + date.toDtos() + StrKey(empNo, 5)};
}
TagKey LeaveByRecord(std::int64_t recId) {
    return {tag::LeaveByRecord, StrKey(recId, 5)};
}
TagKey LeaveByEmployee(std::int64_t empNo) {
    return {tag::LeaveByEmployee, StrKey(empNo, 5)};
}
// The same three-part layout as HolsByPaidDateEmployee: flag, date, employee.
TagKey LeaveByPaidDateEmployee(std::string_view paid) {
    return {tag::LeaveByPaidDateEmployee, LeftJustify(paid, 1)};
}
TagKey LeaveByPaidDateEmployee(std::string_view paid, Date date) {
    return {tag::LeaveByPaidDateEmployee, LeftJustify(paid, 1) + date.toDtos()};
}
TagKey LeaveByPaidDateEmployee(std::string_view paid, Date date, std::int64_t empNo) {
    return {tag::LeaveByPaidDateEmployee, LeftJustify(paid, 1) + date.toDtos() + StrKey(empNo, 5)};
}
// Employee then date, as in HolsByEmployeeDate.
TagKey LeaveByEmployeeDate(std::int64_t empNo) {
    return {tag::LeaveByEmployeeDate, StrKey(empNo, 5)};
}
TagKey LeaveByEmployeeDate(std::int64_t empNo, Date date) {
    return {tag::LeaveByEmployeeDate, StrKey(empNo, 5) + date.toDtos()};
}
// The same week, employee and pay index layout as the gross and payment week keys.
TagKey WeeklyByWeekEmployee(std::int64_t weekNo) {
    return {tag::WeeklyByWeekEmployee, StrKey(weekNo, 2)};
}
TagKey WeeklyByWeekEmployee(std::int64_t weekNo, std::int64_t empNo) {
    return {tag::WeeklyByWeekEmployee, StrKey(weekNo, 2) + StrKey(empNo, 5)};
}
TagKey WeeklyByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx) {
    return {tag::WeeklyByWeekEmployee,
            StrKey(weekNo, 2) + StrKey(empNo, 5) + LeftJustify(payNdx, 2)};
}
TagKey WeeklyByEmployeeWeek(std::int64_t empNo) {
    return {tag::WeeklyByEmployeeWeek, StrKey(empNo, 5)};
}
TagKey WeeklyByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo) {
    return {tag::WeeklyByEmployeeWeek, StrKey(empNo, 5) + StrKey(weekNo, 2)};
}
TagKey WeeklyByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx) {
    return {tag::WeeklyByEmployeeWeek,
            StrKey(empNo, 5) + StrKey(weekNo, 2) + LeftJustify(payNdx, 2)};
}
// The type is one character. The two-value overload appends the description upper-cased at width
// 12.
TagKey LookupByTypeDescription(std::string_view type) {
    return {tag::LookupByTypeDescription, LeftJustify(type, 1)};
}
TagKey LookupByTypeDescription(std::string_view type, std::string_view description) {
    return {tag::LookupByTypeDescription, LeftJustify(type, 1) + UpperKeyText(description, 12)};
}
// The upper-cased description alone, with the same text as the second part of
// LookupByTypeDescription.
TagKey LookupByDescription(std::string_view description) {
    return {tag::LookupByDescription, UpperKeyText(description, 12)};
}
// The employee number alone at width 5.
TagKey OldEmpP45ByEmployee(std::int64_t empNo) {
    return {tag::OldEmpP45ByEmployee, StrKey(empNo, 5)};
}
// Week, employee and pay index, the same layout as GrossByWeekEmployee.
TagKey OldEmpP45ByWeekEmployee(std::int64_t weekNo) {
    return {tag::OldEmpP45ByWeekEmployee, StrKey(weekNo, 2)};
}
TagKey OldEmpP45ByWeekEmployee(std::int64_t weekNo, std::int64_t empNo) {
    return {tag::OldEmpP45ByWeekEmployee, StrKey(weekNo, 2) + StrKey(empNo, 5)};
}
TagKey OldEmpP45ByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx) {
    return {tag::OldEmpP45ByWeekEmployee,
            StrKey(weekNo, 2) + StrKey(empNo, 5) + LeftJustify(payNdx, 2)};
}
// Provider ids are texts 5 wide. The PRSA info and employee provider keys use the same width.
TagKey PrsaProvById(std::string_view id) {
    return {tag::PrsaProvById, LeftJustify(id, 5)};
}
TagKey PrsaInfoByProvider(std::string_view providerId) {
    return {tag::PrsaInfoByProvider, LeftJustify(providerId, 5)};
}
TagKey PrsaInfoByEmployee(std::int64_t empNo) {
    return {tag::PrsaInfoByEmployee, StrKey(empNo, 5)};
}
// Employee, week and pay index, in that order.
TagKey PrsaInfoByEmployeeWeek(std::int64_t empNo) {
    return {tag::PrsaInfoByEmployeeWeek, StrKey(empNo, 5)};
}
TagKey PrsaInfoByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo) {
    return {tag::PrsaInfoByEmployeeWeek, StrKey(empNo, 5) + StrKey(weekNo, 2)};
}
TagKey PrsaInfoByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx) {
    return {tag::PrsaInfoByEmployeeWeek,
            StrKey(empNo, 5) + StrKey(weekNo, 2) + LeftJustify(payNdx, 2)};
}
TagKey PrsaSchemByProvider(std::string_view providerId) {
    return {tag::PrsaSchemByProvider, LeftJustify(providerId, 5)};
}
// The scheme reference is text 10 wide.
TagKey PrsaSchemByRef(std::string_view schemeRef) {
    return {tag::PrsaSchemByRef, LeftJustify(schemeRef, 10)};
}
TagKey DeductionByEmployee(std::int64_t empNo) {
    return {tag::DeductionByEmployee, StrKey(empNo, 5)};
}
// Employee, week, then the pay index at width 2.
TagKey PayDedByEmployeeWeek(std::int64_t empNo) {
    return {tag::PayDedByEmployeeWeek, StrKey(empNo, 5)};
}
TagKey PayDedByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo) {
    return {tag::PayDedByEmployeeWeek, StrKey(empNo, 5) + StrKey(weekNo, 2)};
}
TagKey PayDedByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx) {
    return {tag::PayDedByEmployeeWeek,
            StrKey(empNo, 5) + StrKey(weekNo, 2) + LeftJustify(payNdx, 2)};
}
// Week first, then employee and pay index.
TagKey PayDedByWeekEmployee(std::int64_t weekNo) {
    return {tag::PayDedByWeekEmployee, StrKey(weekNo, 2)};
}
TagKey PayDedByWeekEmployee(std::int64_t weekNo, std::int64_t empNo) {
    return {tag::PayDedByWeekEmployee, StrKey(weekNo, 2) + StrKey(empNo, 5)};
}
TagKey PayDedByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx) {
    return {tag::PayDedByWeekEmployee,
            StrKey(weekNo, 2) + StrKey(empNo, 5) + LeftJustify(payNdx, 2)};
}
// The deduction description is upper-cased at width 12.
TagKey PayDedByDescription(std::string_view description) {
    return {tag::PayDedByDescription, UpperKeyText(description, 12)};
}
TagKey PayDedByEmployeeWeekType(std::int64_t empNo) {
    return {tag::PayDedByEmployeeWeekType, StrKey(empNo, 5)};
}
TagKey PayDedByEmployeeWeekType(std::int64_t empNo, std::int64_t weekNo) {
    return {tag::PayDedByEmployeeWeekType, StrKey(empNo, 5) + StrKey(weekNo, 2)};
}
// The one-character type comes after the week.
TagKey PayDedByEmployeeWeekType(std::int64_t empNo, std::int64_t weekNo, std::string_view type) {
    return {tag::PayDedByEmployeeWeekType,
            StrKey(empNo, 5) + StrKey(weekNo, 2) + LeftJustify(type, 1)};
}
// The pay index comes last, after the type. So its key differs from PayDedByEmployeeWeek's
// three-value key even for the same employee, week and pay index.
TagKey PayDedByEmployeeWeekType(std::int64_t empNo, std::int64_t weekNo, std::string_view type,
                                std::string_view payNdx) {
    return {tag::PayDedByEmployeeWeekType,
            StrKey(empNo, 5) + StrKey(weekNo, 2) + LeftJustify(type, 1) + LeftJustify(payNdx, 2)};
}
// The holiday summary is keyed by employee alone.
TagKey HolSummByEmployee(std::int64_t empNo) {
    return {tag::HolSummByEmployee, StrKey(empNo, 5)};
}
// The sort code is keyed 6 wide and the BIC 11 wide, both as text with case as given.
TagKey BanksByNsc(std::string_view nsc) {
    return {tag::BanksByNsc, LeftJustify(nsc, 6)};
}
TagKey BanksByBic(std::string_view bic) {
    return {tag::BanksByBic, LeftJustify(bic, 11)};
}
// RPN references are numbers keyed at width 5.
TagKey RpnByRef(std::int64_t rpnRef) {
    return {tag::RpnByRef, StrKey(rpnRef, 5)};
}
TagKey RpnByPpsn(std::string_view ppsn) {
    return {tag::RpnByPpsn, LeftJustify(ppsn, 9)};
}
// The same text as the one-value RpnByEmployeeNumber, on a different tag.
TagKey RpnByEmployee(std::int64_t empNo) {
    return {tag::RpnByEmployee, StrKey(empNo, 5)};
}
TagKey RpnByEmployeeNumber(std::int64_t empNo) {
    return {tag::RpnByEmployeeNumber, StrKey(empNo, 5)};
}
// The RPN number follows the employee at width 3.
TagKey RpnByEmployeeNumber(std::int64_t empNo, std::int64_t rpnNo) {
    return {tag::RpnByEmployeeNumber, StrKey(empNo, 5) + StrKey(rpnNo, 3)};
}
TagKey RpnHeaderByRef(std::int64_t rpnRef) {
    return {tag::RpnHeaderByRef, StrKey(rpnRef, 5)};
}
// Refs and employees use the same widths as the RPN keys.
TagKey NoRpnByRef(std::int64_t rpnRef) {
    return {tag::NoRpnByRef, StrKey(rpnRef, 5)};
}
TagKey NoRpnByEmployee(std::int64_t empNo) {
    return {tag::NoRpnByEmployee, StrKey(empNo, 5)};
}
// The message type is one character. The reference that follows is a number at width 5.
TagKey RosErrorsByTypeRef(std::string_view msgType) {
    return {tag::RosErrorsByTypeRef, LeftJustify(msgType, 1)};
}
TagKey RosErrorsByTypeRef(std::string_view msgType, std::int64_t rpnRef) {
    return {tag::RosErrorsByTypeRef, LeftJustify(msgType, 1) + StrKey(rpnRef, 5)};
}
TagKey RosErrorsByTypeMessage(std::string_view msgType) {
    return {tag::RosErrorsByTypeMessage, LeftJustify(msgType, 1)};
}
// After the type comes the message reference as text 20 wide, not a number as in
// RosErrorsByTypeRef.
TagKey RosErrorsByTypeMessage(std::string_view msgType, std::string_view msgRef) {
    return {tag::RosErrorsByTypeMessage, LeftJustify(msgType, 1) + LeftJustify(msgRef, 20)};
}
// Submission ids are 20 wide.
TagKey PrsHeadBySubmission(std::string_view subId) {
    return {tag::PrsHeadBySubmission, LeftJustify(subId, 20)};
}
// The run reference is upper-cased here and used as given by PrsHeadByRunRef, each on its own tag.
// A caller picks the tag whose key expression matches.
TagKey PrsHeadByRunRefUpper(std::string_view runRef) {
    return {tag::PrsHeadByRunRefUpper, UpperKeyText(runRef, 20)};
}
TagKey PrsHeadByRunRef(std::string_view runRef) {
    return {tag::PrsHeadByRunRef, LeftJustify(runRef, 20)};
}
// The submission date as its toDtos text.
TagKey PrsHeadBySubDate(Date subDate) {
    return {tag::PrsHeadBySubDate, subDate.toDtos()};
}
// The submission id upper-cased at width 20. PrsLinesBySubmission below keeps its case.
TagKey PrsLinesBySubmissionUpper(std::string_view subId) {
    return {tag::PrsLinesBySubmissionUpper, UpperKeyText(subId, 20)};
}
TagKey PrsLinesByLineItem(std::string_view lineItemId) {
    return {tag::PrsLinesByLineItem, LeftJustify(lineItemId, 20)};
}
// Week, employee and pay index, the layout shared with the gross, payment and weekly keys.
TagKey PrsLinesByWeekEmployee(std::int64_t weekNo) {
    return {tag::PrsLinesByWeekEmployee, StrKey(weekNo, 2)};
}
TagKey PrsLinesByWeekEmployee(std::int64_t weekNo, std::int64_t empNo) {
    return {tag::PrsLinesByWeekEmployee, StrKey(weekNo, 2) + StrKey(empNo, 5)};
}
TagKey PrsLinesByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx) {
    return {tag::PrsLinesByWeekEmployee,
            StrKey(weekNo, 2) + StrKey(empNo, 5) + LeftJustify(payNdx, 2)};
}
// Employee, week and pay index.
TagKey PrsLinesByEmployeeWeek(std::int64_t empNo) {
    return {tag::PrsLinesByEmployeeWeek, StrKey(empNo, 5)};
}
TagKey PrsLinesByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo) {
    return {tag::PrsLinesByEmployeeWeek, StrKey(empNo, 5) + StrKey(weekNo, 2)};
}
TagKey PrsLinesByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx) {
    return {tag::PrsLinesByEmployeeWeek,
            StrKey(empNo, 5) + StrKey(weekNo, 2) + LeftJustify(payNdx, 2)};
}
// The action is one character.
TagKey PrsLinesByAction(std::string_view action) {
    return {tag::PrsLinesByAction, LeftJustify(action, 1)};
}
TagKey PrsLinesBySubmission(std::string_view subId) {
    return {tag::PrsLinesBySubmission, LeftJustify(subId, 20)};
}
TagKey PrsLinesByRunRef(std::string_view runRef) {
    return {tag::PrsLinesByRunRef, LeftJustify(runRef, 20)};
}
// The one-character ceased flag sits between the employee and the week.
TagKey PrsLinesByEmployeeCeasedWeek(std::int64_t empNo) {
    return {tag::PrsLinesByEmployeeCeasedWeek, StrKey(empNo, 5)};
}
TagKey PrsLinesByEmployeeCeasedWeek(std::int64_t empNo, std::string_view ceased) {
    return {tag::PrsLinesByEmployeeCeasedWeek, StrKey(empNo, 5) + LeftJustify(ceased, 1)};
}
// For example, employee 42, ceased "N" and week 9 give StrKey(42, 5) + LeftJustify("N", 1) +
// StrKey(9, 2).
TagKey PrsLinesByEmployeeCeasedWeek(std::int64_t empNo, std::string_view ceased,
                                    std::int64_t weekNo) {
    return {tag::PrsLinesByEmployeeCeasedWeek,
            StrKey(empNo, 5) + LeftJustify(ceased, 1) + StrKey(weekNo, 2)};
}
// The held header and lines keys use the same 20-wide submission, line item and run reference
// parts as PrsHead and PrsLines.
TagKey PrsHHoldBySubmission(std::string_view subId) {
    return {tag::PrsHHoldBySubmission, LeftJustify(subId, 20)};
}
TagKey PrsHHoldByRunRef(std::string_view runRef) {
    return {tag::PrsHHoldByRunRef, LeftJustify(runRef, 20)};
}
TagKey PrsLHoldBySubmission(std::string_view subId) {
    return {tag::PrsLHoldBySubmission, LeftJustify(subId, 20)};
}
TagKey PrsLHoldByLineItem(std::string_view lineItemId) {
    return {tag::PrsLHoldByLineItem, LeftJustify(lineItemId, 20)};
}
TagKey PrsLHoldByRunRef(std::string_view runRef) {
    return {tag::PrsLHoldByRunRef, LeftJustify(runRef, 20)};
}
// Week, employee and pay index.
TagKey PrsiBdByWeekEmployee(std::int64_t weekNo) {
    return {tag::PrsiBdByWeekEmployee, StrKey(weekNo, 2)};
}
TagKey PrsiBdByWeekEmployee(std::int64_t weekNo, std::int64_t empNo) {
    return {tag::PrsiBdByWeekEmployee, StrKey(weekNo, 2) + StrKey(empNo, 5)};
}
TagKey PrsiBdByWeekEmployee(std::int64_t weekNo, std::int64_t empNo, std::string_view payNdx) {
    return {tag::PrsiBdByWeekEmployee,
            StrKey(weekNo, 2) + StrKey(empNo, 5) + LeftJustify(payNdx, 2)};
}
// Employee, week and pay index.
TagKey PrsiBdByEmployeeWeek(std::int64_t empNo) {
    return {tag::PrsiBdByEmployeeWeek, StrKey(empNo, 5)};
}
TagKey PrsiBdByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo) {
    return {tag::PrsiBdByEmployeeWeek, StrKey(empNo, 5) + StrKey(weekNo, 2)};
}
TagKey PrsiBdByEmployeeWeek(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx) {
    return {tag::PrsiBdByEmployeeWeek,
            StrKey(empNo, 5) + StrKey(weekNo, 2) + LeftJustify(payNdx, 2)};
}
// The complete flag is one character after the employee.
TagKey SubAdjByEmployeeComplete(std::int64_t empNo) {
    return {tag::SubAdjByEmployeeComplete, StrKey(empNo, 5)};
}
TagKey SubAdjByEmployeeComplete(std::int64_t empNo, std::string_view complete) {
    return {tag::SubAdjByEmployeeComplete, StrKey(empNo, 5) + LeftJustify(complete, 1)};
}
// The complete flag alone.
TagKey SubAdjByComplete(std::string_view complete) {
    return {tag::SubAdjByComplete, LeftJustify(complete, 1)};
}
TagKey ExpBenefitByEmployeeDateCode(std::int64_t empNo) {
    return {tag::ExpBenefitByEmployeeDateCode, StrKey(empNo, 5)};
}
TagKey ExpBenefitByEmployeeDateCode(std::int64_t empNo, Date paidOn) {
    return {tag::ExpBenefitByEmployeeDateCode, StrKey(empNo, 5) + paidOn.toDtos()};
}
// The paid-on date sits between the employee and the 4-wide rate code.
TagKey ExpBenefitByEmployeeDateCode(std::int64_t empNo, Date paidOn, std::string_view rateCode) {
    return {tag::ExpBenefitByEmployeeDateCode,
            StrKey(empNo, 5) + paidOn.toDtos() + LeftJustify(rateCode, 4)};
}
TagKey ExpBenefitBySubmitConfirmed(std::string_view submitCfm) {
    return {tag::ExpBenefitBySubmitConfirmed, LeftJustify(submitCfm, 1)};
}
TagKey ExpBenefitByLineItem(std::string_view lineItemId) {
    return {tag::ExpBenefitByLineItem, LeftJustify(lineItemId, 20)};
}
TagKey ExpBenefitByEmployee(std::int64_t empNo) {
    return {tag::ExpBenefitByEmployee, StrKey(empNo, 5)};
}
// Employee, then rate code at width 4, then the sequence number at width 3.
TagKey ExpBenefitByEmployeeCodeSequence(std::int64_t empNo) {
    return {tag::ExpBenefitByEmployeeCodeSequence, StrKey(empNo, 5)};
}
TagKey ExpBenefitByEmployeeCodeSequence(std::int64_t empNo, std::string_view rateCode) {
    return {tag::ExpBenefitByEmployeeCodeSequence, StrKey(empNo, 5) + LeftJustify(rateCode, 4)};
}
TagKey ExpBenefitByEmployeeCodeSequence(std::int64_t empNo, std::string_view rateCode,
                                        std::int64_t seq) {
    // For example, employee 42, code "BIK" and sequence 2 give StrKey(42, 5) + LeftJustify("BIK",
    // 4) + StrKey(2, 3).
    return {tag::ExpBenefitByEmployeeCodeSequence,
            StrKey(empNo, 5) + LeftJustify(rateCode, 4) + StrKey(seq, 3)};
}
// The EBS header keys use the same widths, order and upper-casing as the PrsHead keys.
TagKey EbsHeadBySubmission(std::string_view subId) {
    return {tag::EbsHeadBySubmission, LeftJustify(subId, 20)};
}
TagKey EbsHeadByRunRefUpper(std::string_view runRef) {
    return {tag::EbsHeadByRunRefUpper, UpperKeyText(runRef, 20)};
}
TagKey EbsHeadByRunRef(std::string_view runRef) {
    return {tag::EbsHeadByRunRef, LeftJustify(runRef, 20)};
}
TagKey EbsHeadBySubDate(Date subDate) {
    return {tag::EbsHeadBySubDate, subDate.toDtos()};
}
// The EBS lines keys mirror the PrsLines keys with the same names, down to the upper-cased
// submission id and the one-character action.
TagKey EbsLinesBySubmissionUpper(std::string_view subId) {
    return {tag::EbsLinesBySubmissionUpper, UpperKeyText(subId, 20)};
}
TagKey EbsLinesByLineItem(std::string_view lineItemId) {
    return {tag::EbsLinesByLineItem, LeftJustify(lineItemId, 20)};
}
TagKey EbsLinesByAction(std::string_view action) {
    return {tag::EbsLinesByAction, LeftJustify(action, 1)};
}
TagKey EbsLinesBySubmission(std::string_view subId) {
    return {tag::EbsLinesBySubmission, LeftJustify(subId, 20)};
}
// Run references are 20 wide, as in PrsLinesByRunRef.
TagKey EbsLinesByRunRef(std::string_view runRef) {
    return {tag::EbsLinesByRunRef, LeftJustify(runRef, 20)};
}

}  // namespace tv::key
