#pragma once
// The time-sheet report of a pay period (landscape): per employee of the
// period's interval the number and name, the tax basis, holidays when the
// sheet includes holiday pay, the period's tax credit and cut-off point,
// the cessation when ceased, then each pay line with its units and its
// total under "Taxable" or "Non-taxable", and, when there are pay lines, a
// footer with the units added up and the sheet's own taxable and
// non-taxable pay.
//
// The rows are built from plain values (what the period's EMPLOYEE,
// WEEKLY and GROSS rows hold), so the builder is what the tests target;
// the report definition lays them out through the banded layer.
//
// The employees are those of the interval (pay period letter) in the
// employee table's pay-period order, ceased ones too.  Holidays come from
// the week's first sheet; the pay lines are every line of the week, main
// and supplementary sheets alike, and so the footer's taxable and
// non-taxable pay are those of all the week's sheets: the footer then
// adds up to the lines above it.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/report/banded_report.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct TimeSheetPayLine {
    std::string desc;
    Money units, total;
    bool taxable = true;
};

struct TimeSheetEmployee {
    int empNo = 0;
    std::string firstName, lastName;
    std::string taxBasis;  // "E", "W", "C" or blank
    Money annualTaxCredit, annualCutOff;
    std::optional<Date> ceased;  // the finish date of a ceased employee
    // The week's first sheet, when there is one.
    bool hasSheet = false;
    bool includesHolidays = false;
    std::int64_t holidayPeriods = 0;
    // Taxable and non-taxable pay of the week's sheets.
    Money sheetTaxable, sheetNonTaxable;
    std::vector<TimeSheetPayLine> lines;  // every line of the week
};

enum TimeSheetColumn {
    kTsEmpNo = 0,
    kTsName,
    kTsTaxBasis,
    kTsHolidays,
    kTsTaxCredit,
    kTsCutOff,
    kTsCeased,
    kTsDesc,
    kTsUnits,
    kTsTaxable,
    kTsNonTaxable,
    kTsSheetTaxable,
    kTsSheetNonTaxable,
    kTsHasLines,
};

// "Emergency", "Week1/Mth1", "Cumulative" or empty.
QString TaxBasisText(const std::string& basis);
// The annual figure for one period: divided by 12 for "M", by 26 for "F"
// and by 52 otherwise, to four decimals, then up to the cent.
Money PeriodShare(Money annual, char interval);

// One row per pay line (one row for an employee without lines), in the
// employees' order.
std::vector<Row> BuildTimeSheetRows(const std::vector<TimeSheetEmployee>& employees, char interval);

// The employees of the interval with the week's sheets and pay lines, read
// from EMPLOYEE, WEEKLY and GROSS.
std::vector<TimeSheetEmployee> LoadTimeSheetEmployees(xbase::Database& db, int week, char interval);

// "Weekly Time Sheet Report", "Fortnightly Time Sheet Report" or
// "Monthly Time Sheet Report".
QString TimeSheetReportTitle(char interval);
BandedReportDef TimeSheetReportDef(char interval, int week, const Date& printed);

}  // namespace tv
