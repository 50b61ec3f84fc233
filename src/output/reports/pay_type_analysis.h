#pragma once
// The pay type analysis (portrait): the pay item lines (GROSS) of the
// time sheets of the chosen employees' payments in a range of tax weeks,
// for every pay rate or one, grouped by description with each
// description's units, hours and amounts and the grand totals.  A line
// belongs to a payment when it has the payment's week, employee and sheet
// number.  The rate is matched in code on the line's description (its
// first 15 characters), so any character in a rate's name is safe.

#include <QString>
#include <QStringList>
#include <vector>

#include "output/report/banded_report.h"
#include "platform/xbase/xbase.h"

namespace tv {

// "All", then every DESC of RATES1 in table order; "Wage Subsidy" follows
// a rate named "Wage SubsidyC19".
QStringList PayRateChoices(xbase::Database& db);

struct PayTypeAnalysisChoice {
    std::vector<int> empNos;
    int rateIndex = 0;  // 0: all pay types
    QString rate;
    int fromWeek = 1, toWeek = 53;
};

struct PayTypeLine {
    int empNo = 0, week = 0;
    QString firstName, lastName, desc;
    Money units, hours, amount;
    bool taxable = false, bik = false;
};

// Ordered by description, week and employee.
std::vector<PayTypeLine> LoadPayTypeAnalysis(xbase::Database& db,
                                             const PayTypeAnalysisChoice& choice);

enum PayTypeColumn {
    kPtDescKey = 0,
    kPtWeek,
    kPtEmpNo,
    kPtName,
    kPtUnits,
    kPtHours,
    kPtAmount,
    kPtTaxable,
    kPtBik,
    kPtDesc,
    kPtColumns
};

std::vector<Row> BuildPayTypeRows(const std::vector<PayTypeLine>& lines);
BandedReportDef PayTypeReportDef(const QString& companyName, const PayTypeAnalysisChoice& choice,
                                 Date printed);

}  // namespace tv
