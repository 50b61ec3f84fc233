#pragma once
// The entry routines of the employee form's satellite dialogs: the new
// employee, the employee search, the BIC choice, a holiday record, a leave
// record, the multiple holiday update and the 8% calculator.  Each shows
// its dialog modally and frees it.

#include <optional>
#include <string>

#include "employees/holiday_records.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

class QWidget;

namespace tv {

// The next employee number after the dialog (the given one plus the
// number of employees created); `defaultPayInterval` preselects the pay
// period.
int AddNewEmployee(xbase::Database& db, int nextEmpNo, const std::string& companyPrefix,
                   QWidget* parent = nullptr, int defaultPayInterval = 0);
// The chosen employee's number; nothing on Cancel or an empty list.
std::optional<int> SearchForEmployee(xbase::Database& db, QWidget* parent = nullptr);
// True with the chosen BIC and bank name; the texts stay as they were
// otherwise.
bool SelectBicAndBank(std::string& bic, std::string& bankName, QWidget* parent = nullptr);
// Mode "A" (a new record, not yet stored) or "C" (a stored one): true when
// the record was stored.
bool EditHolidayRecord(xbase::Database& db, HolidayRecord& record, const std::string& employeeName,
                       QWidget* parent = nullptr);
bool EditLeaveRecord(xbase::Database& db, LeaveRecord& record, const std::string& employeeName,
                     QWidget* parent = nullptr);
void ShowMultipleHolidayUpdate(xbase::Database& db, QWidget* parent = nullptr);
// True with the days and hours of annual leave by the 8% rule when the
// user leaves with "Update Holidays".
bool Calc8PercentHolidays(xbase::Database& db, int empNo, Money hoursWorked,
                          const std::string& employeeName, Money& days, Money& hours,
                          QWidget* parent = nullptr);

}  // namespace tv
