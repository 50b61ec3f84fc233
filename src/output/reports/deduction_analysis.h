#pragma once
// The deductions analysis (portrait): the deduction lines (PAYDED) of the
// chosen employees in a range of tax weeks, of one deduction type or all,
// and of one description or all, grouped by description with each
// description's totals.
//
// Which lines belong is decided in code on each line, never through a
// filter text, so that a description with an apostrophe ("Employee's
// Fund") or any other character is matched as typed: the description
// must equal the line's (blanks at the end and case aside), as far as
// the line's description field has room for it.  An LPT
// analysis never narrows by description, nor does "All Types".

#include <QString>
#include <QStringList>
#include <vector>

#include "output/report/banded_report.h"
#include "platform/xbase/xbase.h"

namespace tv {

// The type choices: 0 "All Types", 1 "Health Insurance", 2 "LPT",
// 3 "Pension", 4 "PRSA", 5 "RAC", 6 "ASC", 7 "Other".
QStringList DeductionTypeChoices();
// Whether a line of type letter `type` belongs to the choice.
bool DeductionTypeMatches(int typeIndex, const QString& type);
// "Health", "RAC", "PRSA", "Pension", "LPT" for H, R, S, P, T; "Other"
// for any other letter.
QString DeductionDisplayType(const QString& type);

// The description choices of a type, each list starting with "All":
// from LOOKUP (rows whose type begins with the letter: H, L, O, P, R,
// S), "Local Property Tax" for LPT and "ASC" for ASC; none for all types.
QStringList DeductionDescriptionChoices(xbase::Database& db, int typeIndex);

struct DeductionAnalysisChoice {
    std::vector<int> empNos;
    int typeIndex = 0;
    QString description;
    int fromWeek = 1, toWeek = 53;
};

struct DeductionAnalysisLine {
    int empNo = 0, week = 0;
    QString firstName, lastName, desc, type;
    Money amount, employer;
    bool noTax = false, noPrsi = false, noUsc = false;
};

// The lines in description order (upper case), then as stored.
std::vector<DeductionAnalysisLine> LoadDeductionAnalysis(xbase::Database& db,
                                                         const DeductionAnalysisChoice& choice);
// "All", or the type's name, with "; " and the description when it narrows.
QString DeductionTypeLabel(const DeductionAnalysisChoice& choice);

enum DeductionAnalysisColumn {
    kDaDescKey = 0,
    kDaWeek,
    kDaEmpNo,
    kDaName,
    kDaAmount,
    kDaEmployer,
    kDaDisplayType,
    kDaNoTax,
    kDaNoPrsi,
    kDaNoUsc,
    kDaDesc,
    kDaColumns
};

std::vector<Row> BuildDeductionAnalysisRows(const std::vector<DeductionAnalysisLine>& lines);
BandedReportDef DeductionAnalysisReportDef(const QString& companyName,
                                           const DeductionAnalysisChoice& choice, Date printed);

}  // namespace tv
