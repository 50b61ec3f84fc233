#pragma once
// The weekly tax summary of the chosen pay periods (landscape, through the
// imperative report engine): one line per payment with its gross pay,
// benefit in kind, cumulative figures, tax, USC and PRSI; their totals;
// on a page of its own the accounting summary (the credits and debit of
// the bank, PAYE, PRSI and wages accounts beside the employee cost
// summary) and the nominal summary of the other deductions and
// contributions.
//
// Every amount is the stored amount to the cent: nothing is rounded to a
// number of significant digits.  The deduction lines of a payment are
// those of its own time sheet (employee, week and sheet number), so a
// supplementary sheet never counts the main sheet's deductions again.
// The nominal lines are always shown in ascending code order (blank codes
// first, by description), the same on every drawing.

#include <QString>
#include <string>
#include <vector>

#include "output/report/recorded_pages.h"
#include "output/reports/report_period_choice.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

class Prompter;

struct TaxSummaryLine {
    int empNo = 0;
    QString name;  // first name, a blank, last name
    Money gross, bik, gpToDate, tcToDate, cumCutOff, cumTax, tax, usc, eePrsi, totPrsi, netPay;
    QString prsiClass;
};

// One deduction line of a payment's time sheet.
struct PaymentDeduction {
    std::string desc, nomCode, nomEr;
    Money amount, employer;
};

struct NominalLine {
    std::string code, desc;
    Money employee, employer;
};

struct TaxSummaryTotals {
    Money gross, bik, tax, usc, eePrsi, totPrsi;
    Money netLessBik;  // net pay less benefit in kind
};

struct TaxSummaryAccounts {
    QString companyName, bank, paye, prsi, wages;
};

struct TaxSummary {
    std::vector<TaxSummaryLine> lines;
    std::vector<NominalLine> nominal;  // in code order
    TaxSummaryTotals totals;
    TaxSummaryAccounts accounts;
};

// Adds a deduction line to the nominal lines: to the line of its code
// (or, with a blank code, of its description); the employer part to the
// line of its employer code when it has one.
void AddToNominal(std::vector<NominalLine>& lines, const PaymentDeduction& deduction);
// Ascending by code, then by description.
void SortNominal(std::vector<NominalLine>& lines);
TaxSummaryTotals SumTaxSummary(const std::vector<TaxSummaryLine>& lines);

// The payments of the chosen periods in employee, week and sheet order,
// with their deductions and the company's account codes.
TaxSummary LoadTaxSummary(xbase::Database& db, const ReportPeriodChoice& choice);

// "Accounting Summary For Week 5", "... For Fortnight 3", "... For Month
// 2", the chosen periods joined with "; ".
QString AccountingSummaryTitle(const ReportPeriodChoice& choice);

// The report's pages, printed on `printed`.
std::vector<RecordedPage> TaxSummaryPages(const TaxSummary& summary,
                                          const ReportPeriodChoice& choice, Date printed,
                                          Prompter& prompter);

}  // namespace tv
