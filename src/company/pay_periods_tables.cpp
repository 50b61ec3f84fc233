/*
 * Answers questions about the open company by reading its tables through short-lived cursors.
 * HasEmployees and AllEmployeesOnEmergencyBasis keep their answers in the CompanySession's flags,
 * so later calls can skip the read. RaiseNextEmployeeNumber writes only through the caller's
 * CompanyAction.
 */
#include "company/pay_periods_tables.h"

#include <cstdint>

#include "data/company_session.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

int Week52PayDayOfWeek(xbase::Database& db, std::string_view payType) {
    xbase::Cursor payments = db.cursor(tbl::Payment);
    const TagKey week52 = key::PaymentByWeek(52);
    payments.setTag(week52.tag);
    // The blank upper key leaves the scope open at the top, so rows for week 53 follow those of
    // week 52 in WEEKNO order.
    payments.setScope(week52.key, "");  // week 52 and after
    for (bool ok = payments.first(); ok && !payments.eof(); ok = payments.next()) {
        if (payments.getString(fld::PAYTYPE) != payType) continue;
        const Date payDate = payments.getDate(fld::PAYDATE);
        if (!payDate.isBlank()) return payDate.dayOfWeek();
    }
    return -1;
}

bool HasEmployees(CompanySession& session, std::string_view refresh) {
    // Only a remembered true skips the read; a remembered false always looks at the table again.
    if (session.EmployeesKnown() && IsBlankText(refresh)) return true;
    xbase::Cursor employees = session.PayrollData().cursor(tbl::Employee);
    session.SetEmployeesKnown(employees.first());
    return session.EmployeesKnown();
}

bool AllEmployeesOnEmergencyBasis(CompanySession& session, std::string_view onOff) {
    if (!IsBlankText(onOff)) session.SetEmergencyBasisTestOn(onOff == "Y");
    if (!session.EmergencyBasisTestOn()) return false;
    xbase::Cursor employees = session.PayrollData().cursor(tbl::Employee);
    // A blank tag gives physical record order.
    employees.setTag("");
    bool any = false;
    for (bool ok = employees.first(); ok && !employees.eof(); ok = employees.next()) {
        any = true;
        if (employees.getString(fld::TAXBASIS) != "E") {
            session.SetEmergencyBasisTestOn(false);
            return false;
        }
    }
    // An empty table also switches the test off, so later calls with a blank argument return false
    // without reading.
    if (!any) session.SetEmergencyBasisTestOn(false);
    return any;
}

void RaiseNextEmployeeNumber(CompanyAction& action) {
    std::int64_t highest = 0;
    {
        xbase::Cursor employees = action.cursor(tbl::Employee);
        employees.setTag(tag::EmployeeByNumber);  // EMPNO
        // The highest EMPNO is the last row in EMPNO order. For example, with EMPNOs up to 41,
        // wanted is 42: a NEXTEMP of 40 becomes 42, while one of 50 is left as it is.
        if (employees.last()) highest = employees.getInt(fld::EMPNO);
    }
    xbase::Cursor account = action.cursor(tbl::Account);
    if (!account.first()) return;
    const std::int64_t wanted = highest + 1;
    if (account.getInt(fld::NEXTEMP) >= wanted) return;
    account.edit();
    try {
        account.setInt(fld::NEXTEMP, wanted);
        account.post();
    } catch (...) {
        // Cancelling takes the ACCOUNT row out of edit before the error reaches the caller.
        account.cancel();
        throw;
    }
}

Date LastRPNLookupDate(xbase::Database& db) {
    xbase::Cursor account = db.cursor(tbl::Account);
    const Date stored = account.first() ? account.getDate(fld::RPN_LDate) : Date();
    return stored.isBlank() ? Date::fromYmd(2024, 12, 1) : stored;
}

}  // namespace tv
