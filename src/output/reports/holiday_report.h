#pragma once
// The holidays report: each employee's holidays (HOLS) dated in a range,
// with the hours and days, and the days of paid and unpaid annual leave
// and bank holidays.  Every employee listed gets a heading and a footer,
// also without holidays in the range.
//
// Opening the report first rewrites the four day totals of every HOLS row
// (StoreHolidayTotals), also when its options are then cancelled; the
// report's paid and unpaid totals are the sums of what is stored.  A
// holiday is a bank holiday when its type is "B" and annual leave
// otherwise (a blank type too), the rule the employee form's totals and
// the report's lines use, so the three always agree.

#include <QString>
#include <optional>
#include <string_view>
#include <vector>

#include "output/report/banded_report.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct HolidayLine {
    Date date;
    Money hours, days;
    QString type, paid, comments;
};

struct HolidayEmployee {
    int empNo = 0;
    QString name;  // title, first and last name
    std::vector<HolidayLine> holidays;
};

struct HolidayReportOptions {
    Date from, to;
    std::optional<int> onlyEmpNo;
    bool newPagePerEmployee = false;
};

// Which of PAIDHOLS, UNPAIDHOLS, PAIDBANK and UNPAIDBANK a holiday's days
// belong in, by its type and paid flag (any case, blanks aside).
std::string_view HolidayTotalField(std::string_view holType, std::string_view paid);

// Every HOLS row's days put into the one total they belong in, the other
// three 0, through one action: every row or none.  Rows that already hold
// them are left alone; the number of rows rewritten is returned.
int StoreHolidayTotals(xbase::Database& db);

std::vector<HolidayEmployee> LoadHolidayReport(xbase::Database& db,
                                               const HolidayReportOptions& options);

// "From: 01/01/2025   To: 30/06/2025    All Employees" (or "Empl. No.: 4").
QString HolidayRangeLabel(const HolidayReportOptions& options);

enum HolidayColumn {
    kHoEmpKey = 0,
    kHoHeading,
    kHoDate,
    kHoHours,
    kHoDays,
    kHoType,
    kHoPaid,
    kHoComments,
    kHoPaidHols,
    kHoUnpaidHols,
    kHoPaidBank,
    kHoUnpaidBank,
    kHoHasLine,
    kHoColumns
};

std::vector<Row> BuildHolidayRows(const std::vector<HolidayEmployee>& employees);
BandedReportDef HolidayReportDef(const QString& companyName, const HolidayReportOptions& options,
                                 Date printed);

}  // namespace tv
