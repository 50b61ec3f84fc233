#include "data/current_period.h"

#include "data/company_session.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/xbase/xbase.h"
#include "rules/tax_year_date.h"

namespace tv {

Date LastProcessedPeriodDate(xbase::Database& payroll) {
    if (!payroll.tableExists(tbl::TaxCal)) return {};
    xbase::Cursor cal = payroll.cursor(tbl::TaxCal);
    cal.setTag(tag::TaxCalByWeek);
    Date last;
    for (bool more = cal.first(); more; more = cal.next())
        if (cal.getBool(fld::WEEK_UPD) || cal.getBool(fld::FN_UPDATE) ||
            cal.getBool(fld::MTH_UPDATE))
            last = cal.getDate(fld::DATE_START);
    return last;
}

namespace {

// The run settings were confirmed since the company was loaded: only then
// does the session's date say which period the company is in.
bool RunConfirmed(const CompanySession& session) {
    return session.RunInterval() >= 0 && !session.RunDate().isBlank();
}

}  // namespace

Date CurrentPeriodDate(CompanySession& session) {
    if (RunConfirmed(session)) return session.RunDate();
    if (session.DataPath().empty()) return {};
    return LastProcessedPeriodDate(session.PayrollData());
}

Date RunTaxYearDate(CompanySession& session) {
    if (RunConfirmed(session)) return session.RunDate();
    return TaxYearDate(CurrentPeriodDate(session));
}

Date ProcessedTaxYearDate(xbase::Database& payroll) {
    if (TodayInTaxYear()) return ClockToday();
    return TaxYearDate(LastProcessedPeriodDate(payroll));
}

}  // namespace tv
