#pragma once
// Year-end employee statements: one portrait page per employee with the
// year's pay, income tax, USC, PRSI and LPT, worked out afresh from the
// company tables each time and stored nowhere.
//
// The figures of this employment are the processed mid-year start figures
// (EMPHIST) plus the employee's payments; those of the previous employment
// are the processed OLDEMPP45 rows.  "Total Pay for Income Tax" and "Total
// net tax" are the sums of the two, as the USC lines are; the lines "This
// Employment" show this employment alone.  "Taxable benefits (BIK)" is
// what processing recorded as benefit in kind on the payments (BIK_AMT),
// the figure submitted to the revenue service: employer PRSA contributions
// have not been a benefit in kind since 2023 and processing keeps them
// apart (PRSA_ER), so they are not added.
//
// The loader reads through cursors of its own; it never moves, filters or
// closes a cursor that a form holds.

#include <QString>
#include <vector>

#include "output/report/banded_report.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

// One row of the statement selection list, in employee-number order.
struct StatementChoice {
    int empNo = 0;
    QString firstName, lastName, ppsn, taxBasis;  // taxBasis: the basis name
};

struct YearEndFigures {
    int empNo = 0;
    QString ppsn, surname, firstName, employmentId;
    QString address[4];
    Date start;        // blank unless the start date lies in 2025
    QString payFreq;   // "", "0", "1" or "2" from the last payment read
    QString taxBasis;  // "", "0" to "3"
    Money grossPay, taxablePay, taxPaid, bik;
    Money uscGross, uscPaid, thisUscGross, thisUscPaid, thisLpt, prsiGross;
    Money uscBand[3];
    Money p45Pay, p45Tax, prevUscGross, prevUscPaid;
    Money annTaxCredit, annCutOff, totPrsi, eePrsi;
    int insurableWeeks = 0;
    bool week53 = false, uscExempt = false, prsiExempt = false;
    QString prsiClasses;  // "A1 30 ; J1 2", cut to 50 characters
};

struct StatementEmployer {
    QString regNo, name;
};

std::vector<StatementChoice> LoadStatementChoices(xbase::Database& db);

// The figures of the listed employees (numbers not in EMPLOYEE are
// skipped), in employee-number order whatever the list's order.
std::vector<YearEndFigures> LoadYearEndFigures(xbase::Database& db, const std::vector<int>& empNos);
StatementEmployer LoadStatementEmployer(xbase::Database& db);

// "Cumulative", "Week1/Month1", "Emergency", "Exclusion Order" for "0" to
// "3"; "" for anything else.
QString StatementTaxBasisText(const QString& code);

enum StatementColumn {
    kStEmpNo = 0,
    kStName,
    kStPpsn,
    kStEmploymentId,
    kStAddr1,
    kStAddr2,
    kStAddr3,
    kStAddr4,
    kStStart,
    kStPayFreq,
    kStTaxBasis,
    kStGrossPay,
    kStBik,
    kStTotalPay,
    kStPayPrev,
    kStPayThis,
    kStTotalTax,
    kStTaxPrev,
    kStTaxThis,
    kStUscGross,
    kStPrevUscGross,
    kStThisUscGross,
    kStUscPaid,
    kStPrevUscPaid,
    kStThisUscPaid,
    kStPrsiGross,
    kStEePrsi,
    kStTotPrsi,
    kStWeeks,
    kStClasses,
    kStLpt,
    kStBand1,
    kStBand2,
    kStBand3,
    kStUscExempt,
    kStPrsiExempt,
    kStTaxCredit,
    kStCutOff,
    kStWeek53,
    kStColumns
};

std::vector<Row> BuildStatementRows(const std::vector<YearEndFigures>& figures);
// One page per row, "Printed" at `printed`.
BandedReportDef StatementReportDef(const StatementEmployer& employer, const QDateTime& printed);

}  // namespace tv
