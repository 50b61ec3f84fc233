#pragma once
// Deductions by employee (landscape): a page per employee with the name,
// number and PPS number, one line per payment in week and sheet order
// with its pension, health, three other deductions, PRSA, benefit in kind,
// RAC, pension-related deduction and local property tax, the employee's
// totals, and on a last page the grand totals over all employees.

#include <QString>
#include <optional>
#include <vector>

#include "output/report/banded_report.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct DeductionPayment {
    int week = 0;
    Date payDate;
    // Pension, health, deductions one to three, PRSA, BIK, RAC, PRD, LPT.
    Money amounts[10];
};

struct DeductionEmployee {
    int empNo = 0;
    QString firstName, lastName, ppsn;
    std::vector<DeductionPayment> payments;
};

enum DeductionReportColumn {
    kDrEmpNo = 0,
    kDrName,
    kDrPpsn,
    kDrWeek,
    kDrDate,
    kDrFirstAmount,  // then the nine other amounts in order
    kDrHasPayment = kDrFirstAmount + 10,
};

std::vector<DeductionEmployee> LoadDeductionsByEmployee(xbase::Database& db,
                                                        std::optional<int> onlyEmpNo);
std::vector<Row> BuildDeductionRows(const std::vector<DeductionEmployee>& employees);
BandedReportDef DeductionsReportDef(Date printed);

}  // namespace tv
