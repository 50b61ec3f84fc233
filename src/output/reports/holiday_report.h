#pragma once
// The holidays report: each employee's holidays (HOLS) dated in a range,
// with the hours and days, and the days of paid and unpaid annual leave
// and bank holidays.  Every employee listed gets a heading and a footer,
// also without holidays in the range.
//
// The paid and unpaid totals are worked out as the report is built and
// stored nowhere: opening the report, or cancelling its options, changes
// no table.  A holiday is a bank holiday when its type is "B" and annual
// leave otherwise (a blank type too), the rule the employee form's totals
// use, so the two always agree.

#include <QString>
#include <optional>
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
