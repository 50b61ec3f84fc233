#pragma once
// The company's current period, from which a date that must lie in the tax
// year is taken once the clock has left 2025 (rules/tax_year_date.h): the
// pay date last confirmed in the run settings, or the last period that was
// processed.

#include "platform/values/date.h"

namespace tv {

class CompanySession;
namespace xbase {
class Database;
}

// The first day of the last tax week (in week order) that the tax
// calendar marks processed for any pay interval; blank when none is or the
// company has no calendar.
Date LastProcessedPeriodDate(xbase::Database& payroll);

// The company's current period: the pay date confirmed in the run settings
// since the company was loaded (the session then holds an interval), else
// the last processed period; blank when there is neither (or no company is
// open).
Date CurrentPeriodDate(CompanySession& session);

// A date in the tax year for the pay run and what starts from it (time
// sheets, payslips, the calculator): the pay date confirmed in the run
// settings since the company was loaded; else today in 2025, else the last
// processed period.
Date RunTaxYearDate(CompanySession& session);

// A date in the tax year for a report's period and for what is dated by
// the payments made (expense items, cessations): today in 2025, else the
// last processed period.
Date ProcessedTaxYearDate(xbase::Database& payroll);

}  // namespace tv
