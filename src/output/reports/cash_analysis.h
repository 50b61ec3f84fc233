#pragma once
// The cash analysis (landscape): for the employees paid in cash in a tax
// week, how many notes and coins of each euro denomination make up each
// payment's actual pay, with the totals.  Every time sheet of the week
// (all pay types) is one line when its actual pay is above 0.
//
// Whether a payment was made in cash is the employee's payment method
// when the payment was processed, not today's (output/payment_methods.h):
// an employee moved from cash to the bank after the week still counts in
// that week's cash, and one moved to cash does not.  The bank payment list
// takes the same rule, so each payment is on one of the two at most.
//
// The breakdown is exact on the four-decimal amount, greedy from the 500
// note down; the 1-cent count is what remains.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "output/report/banded_report.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

inline constexpr int kDenominations = 14;
using CashCounts = std::array<std::int64_t, kDenominations>;

// 500, 100, 50, 20, 10, 5 euro notes; 2, 1 euro, 50, 20, 10, 5, 2, 1 cent.
CashCounts CashBreakdown(Money amount);

struct CashLine {
    int empNo = 0;
    QString name;  // title, first and last name
    Money actualPay;
    CashCounts counts{};
};

std::vector<CashLine> LoadCashAnalysis(xbase::Database& db, int week);

enum CashAnalysisColumn {
    kCaEmpNo = 0,
    kCaName,
    kCaActualPay,
    kCaFirstCount,
    kCaColumns = kCaFirstCount + kDenominations
};

std::vector<Row> BuildCashAnalysisRows(const std::vector<CashLine>& lines);
BandedReportDef CashAnalysisReportDef(const QString& companyName, int week, Date printed);

}  // namespace tv
