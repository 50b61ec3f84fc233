#pragma once
// The gross to net report (landscape): every payment of the chosen week,
// fortnight and month in tax-week order, with gross pay, tax, USC, pay
// outside gross, PRSI, net pay, BIK, LPT, deductions, actual pay and
// employer PRSI, a "Week Total" per tax week and "Grand Totals".
//
// "Deductions" are all the deductions a payment's net pay is reduced by:
// pension, health, the three other deductions, RAC, the employee's PRSA
// and the additional superannuation contribution (ASC), so that gross
// less tax, USC, EE PRSI, LPT and deductions reconciles with net pay.
// Which payments belong is decided in code on each row (no filter text).

#include <QString>
#include <vector>

#include "output/report/banded_report.h"
#include "output/reports/report_period_choice.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct GrossToNetLine {
    int empNo = 0, week = 0;
    QString payType, name, ppsn, prsiClass;
    Date payDate;
    Money gross, tax, usc, nonGross, eePrsi, net, bik, lpt, deductions, actual, erPrsi;
};

// The payments of the chosen periods in tax-week order.
std::vector<GrossToNetLine> LoadGrossToNet(xbase::Database& db, const ReportPeriodChoice& choice);

// "Week No: 5; Month No: 2" for the chosen periods.
QString GrossToNetCaption(const ReportPeriodChoice& choice);

enum GrossToNetColumn {
    kGnWeekKey = 0,  // the group key: the tax week in two characters
    kGnEmpNo,
    kGnPayType,
    kGnWeek,
    kGnPayDate,
    kGnName,
    kGnPpsn,
    kGnGross,
    kGnTax,
    kGnUsc,
    kGnNonGross,
    kGnEePrsi,
    kGnPrsiClass,
    kGnNet,
    kGnBik,
    kGnLpt,
    kGnDeductions,
    kGnActual,
    kGnErPrsi,
    kGnColumns
};

std::vector<Row> BuildGrossToNetRows(const std::vector<GrossToNetLine>& lines);
BandedReportDef GrossToNetReportDef(const QString& companyName, const QString& caption,
                                    Date printed);

}  // namespace tv
