#pragma once
// Company-level facts that the main window and the run settings ask for
// before a pay run, read from the open company's tables: the pay day of
// the year's last weeks, whether there are employees, whether all of them
// are on emergency tax, the date of the last RPN look-up and the next free
// employee number.  The pure date rules are in rules/pay_periods.h.

#include <string_view>

#include "data/company_action.h"
#include "data/company_session.h"
#include "platform/values/date.h"

namespace tv {

// The weekday (1 Sunday .. 7 Saturday) of the PAYDATE of the first
// PAYMENT row, in WEEKNO order from week 52 on, whose PAYTYPE is the given
// one; -1 when there is none.  Rows without a pay date are passed over.
int Week52PayDayOfWeek(xbase::Database& db, std::string_view payType);

// True when EMPLOYEE has at least one row.  A true answer is remembered
// for the session; a non-blank argument forces a fresh look (the main
// window always passes "N").
bool HasEmployees(CompanySession& session, std::string_view refresh);

// The test behind the warning before processing that all employees seem
// to be on emergency tax.  A non-blank argument sets the session switch
// (on for "Y", off for anything else); a blank one keeps it.  With the
// switch off the result is false.  With it on, the employees are read in
// table order: true when every one has TAXBASIS "E"; the first employee on
// another basis, or an empty table, turns the switch off and gives false.
// The switch starts on; opening a company passes "Y".
bool AllEmployeesOnEmergencyBasis(CompanySession& session, std::string_view onOff);

// Raises ACCOUNT.NEXTEMP to the highest EMPNO + 1 when it is lower; with
// no employees NEXTEMP becomes at least 1.  Nothing happens when the
// company has no ACCOUNT row.  Written in the caller's action.
void RaiseNextEmployeeNumber(CompanyAction& action);

// ACCOUNT.RPN_LDate, or 1 December 2024 when it is blank (or the company
// has no ACCOUNT row).
Date LastRPNLookupDate(xbase::Database& db);

}  // namespace tv
