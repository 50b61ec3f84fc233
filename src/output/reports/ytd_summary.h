#pragma once
// The year-to-date summary and the summary by date range (landscape): per
// employee the gross pay, deductions before tax, income tax, USC, LPT and
// PRSI of the payments dated in the range, with a totals summary.
// Contract employees are never listed; an employee whose EE PRSI, gross
// pay and tax are all 0 is left out.
//
// The employee's processed opening figures of this employment (EMPHIST,
// recorded when the company started the year part-way) belong to the
// months before the first payment, so they are counted only when the
// range starts on 1 January 2025: a range from March holds none of them.
//
// Everything is read through cursors of the report's own.

#include <QString>
#include <string_view>
#include <vector>

#include "output/report/banded_report.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct YtdSummaryLine {
    int empNo = 0;
    QString name;
    Money grossPay, nonTaxDed, paye, usc, eePrsi, erPrsi, totPrsi, lpt;
};

struct YtdSummary {
    Date from, to;
    bool wholeYear = false;             // the year-to-date report, else a date range
    std::vector<YtdSummaryLine> lines;  // in employee-number order
    YtdSummaryLine totals;
};

YtdSummary LoadYtdSummary(xbase::Database& db, Date from, Date to, bool wholeYear);

// The date range dialog's check of its two dates: "" when good, else
// "From date must be earlier than To date" or "Dates selected must be in
// 2025".
QString DateRangeProblem(Date from, Date to);

enum YtdSummaryColumn {
    kYsEmpNo = 0,
    kYsName,
    kYsGrossPay,
    kYsNonTaxDed,
    kYsGrossTaxable,
    kYsPaye,
    kYsUsc,
    kYsLpt,
    kYsEePrsi,
    kYsErPrsi,
    kYsTotPrsi,
    kYsColumns
};

std::vector<Row> BuildYtdSummaryRows(const YtdSummary& summary);
// The report's title: "Year To Date Summary Report" for the whole year,
// "Summary Report" for a range of dates (the page heading adds " for "
// and the company's name; a saved copy is proposed under the title).
std::string_view YtdSummaryTitle(bool wholeYear);
BandedReportDef YtdSummaryReportDef(const YtdSummary& summary, const QString& companyName,
                                    Date printed);

}  // namespace tv
