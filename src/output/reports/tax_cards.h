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
// one employee.  The rows are built from plain values so that the builder
// is what the tests target.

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
};

// "Cumulative" for a basis starting with C, "Week/Month 1" for W (either
// case), "Emergency" for anything else.
QString CardTaxBasisText(const std::string& basis);

// Employees in number order (only `onlyEmpNo` when given) with their
// payments in week and sheet order.
std::vector<TaxCardEmployee> LoadTaxCards(xbase::Database& db, std::optional<int> onlyEmpNo);

// One row per payment; one row (without a payment) for an employee with
// none, so that every employee has a card.
std::vector<Row> BuildTaxCardRows(const std::vector<TaxCardEmployee>& employees);

BandedReportDef TaxCardReportDef(const QString& companyName, Date printed);

}  // namespace tv
