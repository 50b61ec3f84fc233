#pragma once
// Payroll information (landscape): one line per payment of the chosen
// periods in week order, with the employee's bank name, account name,
// account number and sort code, the net and actual pay rounded to the
// cent (an exact half cent up), the week and the pay date; at the end the
// totals of net and actual pay.
//
// Every payment shows its own net and actual pay and counts in the totals,
// whether or not its time sheet is still there: the figures are the
// payment's, and a payment made without a sheet was still paid.

#include <QString>
#include <vector>

#include "output/report/banded_report.h"
#include "output/reports/report_period_choice.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct PayrollInfoLine {
    int empNo = 0;
    QString firstName, lastName;
    QString bankName, accountName, accountNo, sortCode;
    Money netPay, actualPay;
    int week = 0;
    Date payDate;
};

enum PayrollInfoColumn {
    kPiEmpNo = 0,
    kPiName,
    kPiBank,
    kPiAccountName,
    kPiAccountNo,
    kPiSortCode,
    kPiNet,
    kPiWeek,
    kPiDate,
    kPiActual,
};

// The payments of the chosen periods ordered by week, employee and sheet.
std::vector<PayrollInfoLine> LoadPayrollInformation(xbase::Database& db,
                                                    const ReportPeriodChoice& choice);

// "Week No: 5; Fortnight No: 3; Month No: 2" for the periods chosen.
QString PayrollInfoPeriodText(const ReportPeriodChoice& choice);
// What is said when the periods have no payment.
QString NoPaymentsMessage(const ReportPeriodChoice& choice);

std::vector<Row> BuildPayrollInfoRows(const std::vector<PayrollInfoLine>& lines);
BandedReportDef PayrollInfoReportDef(const QString& periodText, Date printed);

}  // namespace tv
