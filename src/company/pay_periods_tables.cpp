#include "company/pay_periods_tables.h"

#include <cstdint>

#include "data/data_module.h"
#include "platform/text.h"

namespace tv {

namespace {

// Session values: the remembered "has employees" answer and the switch of
// the emergency-basis test (on when the program starts).
bool g_hasEmployeesKnown = false;
bool g_emergencyTestOn = true;

xbase::Cursor CompanyTable(std::string_view name) {
    return MainDataModule().PayrollData().cursor(name);
}

}  // namespace

int Week52PayDayOfWeek(std::string_view payType) {
    xbase::Cursor payments = CompanyTable("PAYMENT");
    payments.setTag("Tag1");  // WEEKNO
    payments.setScope("52", "");
    for (bool ok = payments.first(); ok && !payments.eof(); ok = payments.next()) {
        if (payments.getString("PAYTYPE") != payType) continue;
        const Date payDate = payments.getDate("PAYDATE");
        if (!payDate.isBlank()) return payDate.dayOfWeek();
    }
    return -1;
}

bool HasEmployees(std::string_view refresh) {
    if (g_hasEmployeesKnown && IsBlankText(refresh)) return true;
    xbase::Cursor employees = CompanyTable("EMPLOYEE");
    g_hasEmployeesKnown = employees.first();
    return g_hasEmployeesKnown;
}

bool AllEmployeesOnEmergencyBasis(std::string_view onOff) {
    if (!IsBlankText(onOff)) g_emergencyTestOn = onOff == "Y";
    if (!g_emergencyTestOn) return false;
    xbase::Cursor employees = CompanyTable("EMPLOYEE");
    employees.setTag("");
    bool any = false;
    for (bool ok = employees.first(); ok && !employees.eof(); ok = employees.next()) {
        any = true;
        if (employees.getString("TAXBASIS") != "E") {
            g_emergencyTestOn = false;
            return false;
        }
    }
    if (!any) g_emergencyTestOn = false;
    return any;
}

void RaiseNextEmployeeNumber() {
    std::int64_t highest = 0;
    {
        xbase::Cursor employees = CompanyTable("EMPLOYEE");
        employees.setTag("Tag1");  // EMPNO
        if (employees.last()) highest = employees.getInt("EMPNO");
    }
    xbase::Cursor account = CompanyTable("ACCOUNT");
    if (!account.first()) return;
    const std::int64_t wanted = highest + 1;
    if (account.getInt("NEXTEMP") >= wanted) return;
    account.edit();
    try {
        account.setInt("NEXTEMP", wanted);
        account.post();
    } catch (...) {
        account.cancel();
        throw;
    }
}

Date LastRPNLookupDate() {
    xbase::Cursor account = CompanyTable("ACCOUNT");
    const Date stored = account.first() ? account.getDate("RPN_LDate") : Date();
    return stored.isBlank() ? Date::fromYmd(2024, 12, 1) : stored;
}

}  // namespace tv
