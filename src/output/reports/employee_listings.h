#pragma once
// The employee listings and reports of the employee form's Reports menu:
// the current and the ceased employee listing (landscape A4), the detailed
// report of current employees (landscape A4) and the report of missing or
// duplicate PPS numbers (portrait, letter size).  None writes to the
// company tables.
//
// Employees are read into plain values (LoadListedEmployees,
// LoadEmployeesByPpsn); pure row builders turn them into the typed rows
// the layouts and the exports share, so a listing printed and a listing
// exported hold the same figures.  Amounts stay exact money to the cent.
//
// Missing or duplicate PPS numbers: from the employees in PPSN order
// (ceased ones too), every employee with a blank PPSN, then every run of
// two or more neighbours with the same PPSN, each member once.

#include <QString>
#include <string>
#include <vector>

#include "output/export/export_table.h"
#include "output/report/banded_report.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct ListedEmployee {
    int empNo = 0;
    std::string firstName, lastName;
    std::string addr1, addr2, addr3, county;
    std::string ppsn, emailGen, emailPayslip, dept;
    Money basicPay, cumPay, curSal, lastIncrement;
    Date lastReview, nextReview, start, finish, birth;
    bool ceased = false;
};

enum class ListingKind { Current, Ceased };

// The kind letter of ShowEmployeeListing: "C" current, any other ceased.
ListingKind ListingKindOf(char letter);

// The company's employees of that kind in record order.
std::vector<ListedEmployee> LoadListedEmployees(xbase::Database& db, ListingKind kind);
// Every employee, ceased or not, in PPSN order.
std::vector<ListedEmployee> LoadEmployeesByPpsn(xbase::Database& db);

// "No current employees on file" or "No ceased employees on file".
QString NoEmployeesText(ListingKind kind);
inline const char* kNoMissingOrDuplicatePps = "No missing or Duplicate PPS Numbers to report";

// -- Employee listing
enum ListingColumn {
    kLsNo = 0,
    kLsName,
    kLsAddress,
    kLsPpsn,
    kLsEmail,
    kLsDept,
    kLsRate,
    kLsGross,
    kLsLastIncrement,
    kLsFirstDate,   // last review, or date started
    kLsSecondDate,  // next review, or date ceased
    kLsSalary,      // current listing only
    // The e-mail address as printed: on more lines, broken before its "@"
    // (or a ".") where it is wider than its column.  Not exported.
    kLsEmailLines,
};
QString ListingTitle(ListingKind kind);
std::vector<Row> BuildListingRows(const std::vector<ListedEmployee>& employees, ListingKind kind);
BandedReportDef ListingReportDef(ListingKind kind, const Date& printed);
ExportTable ListingExport(ListingKind kind, const std::vector<Row>& rows);

// -- Detailed current employee report
enum DetailColumn {
    kDtNo = 0,
    kDtName,
    kDtAddress,  // four lines
    kDtPpsn,
    kDtDept,
    kDtRate,
    kDtGross,
    kDtSalary,
    kDtBirth,
    kDtStart,
    kDtEmail,  // two lines
    // The two addresses as printed, each broken as kLsEmailLines is.  Not
    // exported.
    kDtEmailLines,
};
inline const char* kDetailedReportTitle = "Current Employee Detailed Report";
std::vector<Row> BuildDetailRows(const std::vector<ListedEmployee>& employees);
BandedReportDef DetailReportDef(const Date& printed);
ExportTable DetailExport(const std::vector<Row>& rows);

// -- Missing or duplicate PPS numbers
enum PpsColumn {
    kPpEmpNo = 0,
    kPpPpsn,
    kPpName,
    kPpAddress,
    kPpStart,
    kPpCeased,  // "Yes" or empty
    kPpLeave,
    kPpBirth,
};
inline const char* kPpsReportTitle = "Missing or Duplicate PPS Numbers";
// `byPpsn` in PPSN order; the employees to report, in the report's order.
std::vector<ListedEmployee> MissingOrDuplicatePps(const std::vector<ListedEmployee>& byPpsn);
std::vector<Row> BuildPpsRows(const std::vector<ListedEmployee>& employees);
BandedReportDef PpsReportDef(const Date& printed);
ExportTable PpsExport(const std::vector<Row>& rows);

}  // namespace tv
