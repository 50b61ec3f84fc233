#pragma once
// The period summary (landscape): per employee the taxable pay, income
// tax, USC, LPT and PRSI of the payments dated in a calendar month or a
// quarter of 2025, and a totals summary of the period beside the
// year-to-date totals of the monthly returns table P30DATA, with the pay
// runs of the period by pay type.  Contract employees are left out, and so
// is an employee whose EE PRSI, gross pay and tax of the period are all 0.
//
// Before the report is shown the P30DATA rows of months 1 to the period's
// last month are recomputed from the payments, all of them in one write
// group: either every month is refreshed or none is.  The paid amounts,
// their date and receipt stay as they were.
//
// Everything is read through cursors of the report's own.

#include <QString>
#include <vector>

#include "output/report/banded_report.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

// A month (1 to 12) or a quarter (0 to 3) of 2025.
struct SummaryPeriod {
    bool quarter = false;
    int month = 1;
    int quarterIndex = 0;
    int firstMonth() const { return quarter ? quarterIndex * 3 + 1 : month; }
    int lastMonth() const { return quarter ? quarterIndex * 3 + 3 : month; }
    Date start() const;
    Date end() const;
};

struct PeriodSummaryTotals {
    Money grossTaxable, nonTaxDed, netTaxable, paye, usc, lpt, eePrsi, erPrsi, totPrsi;
};

struct PeriodSummaryLine {
    int empNo = 0;
    QString name;
    PeriodSummaryTotals sums;  // netTaxable: gross taxable less non-taxable deductions
};

struct PayRunsOfKind {
    int count = 0;  // distinct tax weeks
    Date latest;    // blank without pay runs
};

struct PeriodSummary {
    SummaryPeriod period;
    std::vector<PeriodSummaryLine> lines;  // in employee-number order
    PeriodSummaryTotals totals;
    PeriodSummaryTotals yearToDate;  // from P30DATA; netTaxable its NetTxlPay
    PayRunsOfKind runs[3];           // weekly, fortnightly, monthly
};

// Recomputes the P30DATA rows of months 1 to `lastMonth` in one write
// group, DATECALC `today`.  Throws std::invalid_argument for a month
// outside 1 to 12, and the table layer's error with nothing written.
void RebuildP30Months(xbase::Database& db, int lastMonth, Date today);

PeriodSummary LoadPeriodSummary(xbase::Database& db, const SummaryPeriod& period);

// The month preselected on `today`: the latest month of 2025 whose first
// day is not after it; 0 before 2025, 12 after.
int PreselectedSummaryMonth(Date today);

enum PeriodSummaryColumn {
    kPsEmpNo = 0,
    kPsName,
    kPsGrossTaxable,
    kPsNonTaxDed,
    kPsNetTaxable,
    kPsPaye,
    kPsUsc,
    kPsLpt,
    kPsEePrsi,
    kPsErPrsi,
    kPsTotPrsi,
    kPsColumns
};

std::vector<Row> BuildPeriodSummaryRows(const PeriodSummary& summary);
BandedReportDef PeriodSummaryReportDef(const PeriodSummary& summary, const QString& companyName,
                                       Date printed);

}  // namespace tv
