#pragma once
// Tax deduction cards (landscape): one card per employee, each starting a
// page, under a heading with the company name (its first 30 characters)
// and the printing date.  The card shows the employee's name, number,
// PPS number, the period's tax credit and cut-off (the annual figures
// over 12 for a monthly employee and over 52 otherwise, rounded up to the
// cent) and the tax basis, then one line per payment in week and sheet
// order with its cumulative figures, and the card's totals of gross pay,
// tax, net pay, employee, employer and total PRSI, actual pay and USC.
//
// The employees come in number order; the caller may narrow the cards to
// one employee.  The rows are built from plain values so that the builders
// are what the tests target.  A year of weekly payments for thousands of
// employees is hundreds of thousands of lines, so the report holds one row
// per card and builds a card's payment lines only when the layout reaches
// that card: the first page shows without the rest being built.

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "output/report/banded_report.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct TaxCardPayment {
    int week = 0;
    Date payDate;
    Money gross, gpToDate, tcToDate, cumCutOff, cumTax, tax, eePrsi, erPrsi, totPrsi;
    QString prsiClass;
    Money netPay, actualPay;
    QString taxBasis;
    Money usc;
};

struct TaxCardEmployee {
    int empNo = 0;
    QString firstName, lastName, ppsn;
    std::string taxBasis, payPeriod;
    bool exclusionOrder = false;  // EXL_ORD "Y"
    Money annualTaxCredit, annualCutOff;
    std::vector<TaxCardPayment> payments;  // in week and sheet order
};

enum TaxCardColumn {
    kTcEmpNo = 0,
    kTcName,
    kTcPpsn,
    kTcTaxCredit,
    kTcCutOff,
    kTcBasis,
    kTcWeek,
    kTcDate,
    kTcGross,
    kTcCumGross,
    kTcCumCredits,
    kTcCumCutOff,
    kTcCumTax,
    kTcTax,
    kTcEePrsi,
    kTcErPrsi,
    kTcTotPrsi,
    kTcClass,
    kTcNet,
    kTcActual,
    kTcPayBasis,
    kTcUsc,
    kTcHasPayment,
    // A card row's place in the list of employees it was built from; the
    // layout finds the card's payments through it.
    kTcCard,
};

// "Cumulative" for a basis starting with C, "Week/Month 1" for W (either
// case), "Emergency" for anything else; "Exclusion Order" whatever the
// basis while an exclusion order stands (no tax or USC is deducted).
QString CardTaxBasisText(const std::string& basis, bool exclusionOrder = false);

// Employees in number order (only `onlyEmpNo` when given) with their
// payments in week and sheet order.
std::vector<TaxCardEmployee> LoadTaxCards(xbase::Database& db, std::optional<int> onlyEmpNo);

// One card row per employee, in the list's order, so that every employee
// has a card: the employee's heading figures and, in the totalled columns
// (gross, tax, PRSI, net and actual pay, USC), the sums of the payments
// (empty for an employee with none).  It never has a payment.
std::vector<Row> BuildTaxCardRows(const std::vector<TaxCardEmployee>& employees);

// The employee's payment lines in the order of `payments`, each with the
// card's heading figures.
std::vector<Row> BuildTaxCardPaymentRows(const TaxCardEmployee& employee);

// The report over card rows built from `employees`, which must outlive
// the report: each card's payment lines are built from them when the
// layout reaches the card.
BandedReportDef TaxCardReportDef(const QString& companyName, Date printed,
                                 const std::vector<TaxCardEmployee>& employees);

}  // namespace tv
