#pragma once
// The department report: employees by department with their gross pay of
// a date range beside their year-to-date pay, and each department's
// totals.  Employees without a department come under "<Not Assigned>".
//
// The report reads through cursors of its own and closes nothing: a form
// that has a table open keeps it.  A From date left empty sets no lower
// limit; a To date left empty means the end of the tax year, 31 December
// 2025, never "no pay at all".

#include <QString>
#include <vector>

#include "output/report/banded_report.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct DepartmentReportOptions {
    Date from, to;       // blank: not given
    QString department;  // empty: every department
    bool newPagePerDepartment = false;
};

struct DepartmentLine {
    QString department;  // as stored (trimmed)
    int empNo = 0;
    QString name, ppsn;
    Money rangePay, yearToDate;
};

// The departments of DEPTS in table order (for the option dialog).
std::vector<QString> LoadDepartments(xbase::Database& db);

// Ordered by department, then as EMPLOYEE's department tag gives them.
std::vector<DepartmentLine> LoadDepartmentReport(xbase::Database& db,
                                                 const DepartmentReportOptions& options);

QString DepartmentRangeLabel(const DepartmentReportOptions& options);

enum DepartmentColumn {
    kDeKey = 0,
    kDeDepartment,
    kDeEmpNo,
    kDeName,
    kDePpsn,
    kDeRangePay,
    kDeYearToDate,
    kDeColumns
};

std::vector<Row> BuildDepartmentRows(const std::vector<DepartmentLine>& lines);
BandedReportDef DepartmentReportDef(const QString& companyName,
                                    const DepartmentReportOptions& options, Date printed);

}  // namespace tv
