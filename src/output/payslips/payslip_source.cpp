/*
 * Gathers what one payslip shows. The constructor opens cursors on the employee, payment, gross,
 * weekly and deduction tables, each ordered for lookup by week and employee. It also copies
 * company details from the first Account row. find builds one time-sheet key from week, employee
 * and pay index, and requires both the employee and that payment to exist. It then collects pay
 * lines, deductions and holiday periods under the same key.
 */
#include "output/payslips/payslip_source.h"

#include "calc/sheet_computation.h"
#include "data/employee_row.h"
#include "data/payment_row.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "employees/employee_checks.h"
#include "rules/time_sheet_key.h"

namespace tv {

PayslipSource::PayslipSource(xbase::Database& db)
    : employee_(db.cursor(tbl::Employee)),
      payment_(db.cursor(tbl::Payment)),
      gross_(db.cursor(tbl::Gross)),
      weekly_(db.cursor(tbl::Weekly)),
      payDed_(db.cursor(tbl::PayDed)) {
    employee_.setTag(tag::EmployeeByNumber);
    payment_.setTag(tag::PaymentByWeekEmployee);
    gross_.setTag(tag::GrossByWeekEmployee);
    weekly_.setTag(tag::WeeklyByWeekEmployee);
    payDed_.setTag(tag::PayDedByWeekEmployee);
    auto account = db.cursor(tbl::Account);
    // Only the first account row is read; with none, the company details keep their defaults.
    if (account.first()) {
        company_.name = account.getString(fld::CONAME);
        company_.regNo = account.getString(fld::EMPREGNO);
        company_.mailSubject = account.getString(fld::PS_SUBJ);
        company_.keepPdfs = account.getBool(fld::KEEPPDFS);
    }
}

PayslipLookup PayslipSource::find(int taxWeek, int empNo, std::string_view payNdx) {
    PayslipLookup out;
    // This one key seeks the payment and weekly rows and scopes the gross and deduction rows,
    // tying every part of the slip to the same pay index.
    const std::string key = TimeSheetKey(taxWeek, empNo, payNdx);
    if (!employee_.seek(key::EmployeeByNumber(empNo).key)) {
        // missingIn names the table that lacked the row and leaves out.slip unset, which the run
        // treats as a skipped payslip.
        out.missingIn = "Employee";
        return out;
    }
    if (!payment_.seek(key)) {
        out.missingIn = "Payments";
        return out;
    }
    PayslipData s;
    s.companyName = company_.name;
    s.employerRegNo = company_.regNo;
    const EmployeeRow employee = ReadEmployeeRow(employee_);
    s.employee.firstName = employee.firstName;
    s.employee.lastName = employee.lastName;
    s.employee.ppsn = employee.rsiNo;
    s.employee.department = employee.dept;
    out.password = ReadPayslipPassword(employee.payslipPin);
    s.payment = ReadPaymentRow(payment_);

    gross_.setScope(key, key);
    for (bool ok = gross_.first(); ok; ok = gross_.next())
        s.payLines.push_back({gross_.getString(fld::DESC), gross_.getMoney(fld::UNITS),
                              gross_.getMoney(fld::TOTAL), gross_.getBool(fld::BIK)});
    // Clearing each scope after its loop leaves the cursor unscoped for the next find on this
    // source.
    gross_.clearScope();
    payDed_.setScope(key, key);
    for (bool ok = payDed_.first(); ok; ok = payDed_.next())
        s.deductions.push_back({payDed_.getString(fld::TYPE), payDed_.getString(fld::DESC),
                                payDed_.getMoney(fld::AMT), payDed_.getMoney(fld::ERCONT)});
    payDed_.clearScope();
    // Holiday periods are set only when a weekly row exists for the key; otherwise PayslipData's
    // default stands.
    if (weekly_.seek(key)) s.holidayPeriods = static_cast<int>(weekly_.getInt(fld::HOLPERS));
    out.slip = std::move(s);
    return out;
}

}  // namespace tv
