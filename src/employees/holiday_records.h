#pragma once
// The employee's absence records: holidays (HOLS), other leave (LEAVE),
// the holiday summary of the 8% rule (HOLSUMM), the same holiday for many
// employees at once, and the hours worked this year that the 8% rule
// starts from.
//
// A record is edited in memory and stored by one write group with its
// audit row.  Each new holiday or leave row takes an id one above the
// highest RECID of its table, so ids never repeat within a table.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/client_dataset.h"
#include "employees/employee_checks.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct HolidayRecord {
    std::uint32_t recNo = 0;  // 0: not stored yet
    int recId = 0;
    int empNo = 0;
    Date date;
    Money hours;
    Money days;
    std::string comments;
    std::string holType;  // "A" annual leave, "B" public holiday, "" not chosen
    std::string paid;     // "Y", "N", "" not chosen
};

struct LeaveRecord {
    std::uint32_t recNo = 0;
    int recId = 0;
    int empNo = 0;
    Date date;
    Money hours;
    Money days;
    std::string reason;
    bool cert = false;
    std::string lvType;  // "S", "M", "O", "" not chosen
    std::string paid;    // "Y", "N", "" not chosen
};

// One above the highest RECID of a table of employee records (HOLS,
// LEAVE, DISCIP), deleted rows included, so that ids never repeat.
int NextRecordId(xbase::Database& db, std::string_view table);

// Deletes one row of such a table in a write group with its audit row
// ("Del", `what`, `detail`, "E").
void DeleteEmployeeRecordRow(xbase::Database& db, std::string_view table, std::uint32_t recNo,
                             std::string_view what, std::string_view detail);

// "Annual Leave" / "Bank Holiday" / "Not Specified", and "Illness" /
// "Maternity/Paternity" / "Other", as the grids show the types.
std::string HolidayTypeText(std::string_view holType);
std::string LeaveTypeText(std::string_view lvType);

// The employee's rows in date order.
std::vector<HolidayRecord> LoadHolidays(xbase::Database& db, int empNo);
std::vector<LeaveRecord> LoadLeave(xbase::Database& db, int empNo);

// A new record for the employee dated today moved into the tax year.
HolidayRecord NewHoliday(int empNo, Date today);
LeaveRecord NewLeave(int empNo, Date today);

// The dialogs' checks: a type and a paid choice must be made.
std::optional<EmployeeProblem> CheckHoliday(const HolidayRecord& r);
std::optional<EmployeeProblem> CheckLeave(const LeaveRecord& r);

// Store (add or change) and delete, each one write group with its audit
// row.  Storing a new record sets its recNo and recId.
// The typed comment or reason held to the tables' letters before a store
// (TypedTexts): written in its Latin form once told, else refused (said).
// False when refused.
bool SettleHolidayTexts(HolidayRecord& r, Prompter& prompter);
bool SettleLeaveTexts(LeaveRecord& r, Prompter& prompter);
void StoreHoliday(xbase::Database& db, HolidayRecord& r, std::string_view employeeName);
void DeleteHoliday(xbase::Database& db, const HolidayRecord& r, std::string_view employeeName);
void StoreLeave(xbase::Database& db, LeaveRecord& r, std::string_view employeeName);
void DeleteLeave(xbase::Database& db, const LeaveRecord& r, std::string_view employeeName);

// The question before deleting a record: "Delete Holiday: " + date + " - "
// + days + " Day" (or "Days" unless exactly one) + " ?".
std::string DeleteHolidayQuestion(const HolidayRecord& r);
std::string DeleteLeaveQuestion(const LeaveRecord& r);
// The leave list's pop-up: "Delete Sick Leave Record for " + date + " ?".
std::string DeleteSickLeaveQuestion(const LeaveRecord& r);

// ---- the same holiday for many employees ----------------------------------

struct MultipleHoliday {
    Date date;
    std::string holType;  // "A" / "B"
    std::string paid;     // "Y" / "N"
    Money hours;
    Money days;
    std::string comments;
};
// The list of the multiple update: every employee (ceased ones too) with
// "mfSelect" (ticked at first), "EmplNo", "mfLName", "mfFName", "mfPPSN"
// and "mfDept", in the one order of surnames
// (platform/values/surname_order.h).
void FillMultipleHolidayList(xbase::Database& db, ClientDataSet& list);
// The numbers of the ticked rows, in the list's order.
std::vector<int> SelectedHolidayEmployees(const ClientDataSet& list);

// How many of the employees already have a holiday record of that date.
int CountHolidaysOn(xbase::Database& db, const std::vector<int>& empNos, Date date);
// Writes the holiday for every employee (replacing a record of the same
// date) in one write group; the number of records written.
int ApplyMultipleHoliday(xbase::Database& db, const std::vector<int>& empNos,
                         const MultipleHoliday& h);

// "Update" of the multiple holiday update: the type and paid choices must
// be made; paid holidays of zero days or hours are asked about; records of
// that date that would be replaced are counted and asked about; then the
// write and "Employee Records updated : " with the count.  The number of
// records written (0 when stopped or none selected).  Questions and the
// message go through `prompter`.
int UpdateMultipleHolidays(xbase::Database& db, const std::vector<int>& empNos,
                           const MultipleHoliday& h, Prompter& prompter);
std::string ReplaceHolidaysQuestion(int count, Date date);

// ---- the 8% rule ------------------------------------------------------------

struct HolidaySummary {
    bool stored = false;
    Money notYetPaid;    // HRS_WNYP
    Money otherHours;    // OTH_HRS
    Money eightPercent;  // EIGHTPC
    Money hoursPerDay;   // HRS_PD
};
// The employee's HOLSUMM row; zero values when there is none yet.
HolidaySummary LoadHolidaySummary(xbase::Database& db, int empNo);
// The 8% calculator's opening: the employee's HOLSUMM row, added with zero
// values (in one write group) when there is none, so that the row stays
// whichever way the calculator is left.
HolidaySummary OpenHolidaySummary(xbase::Database& db, int empNo, std::string_view employeeName);
// Stores the row (adding it when missing) in one write group.
void StoreHolidaySummary(xbase::Database& db, int empNo, const HolidaySummary& s,
                         std::string_view employeeName);

// The hours of the employee's time-sheet pay items from week 1 up to the
// last processed week.
Money HoursWorkedThisYear(xbase::Database& db, int empNo, int lastProcessed);

}  // namespace tv
