#include "output/report_periods.h"

#include "data/table_names.h"
#include "data/tag_keys.h"

namespace tv {

std::vector<CalendarWeek> LoadCalendarWeeks(xbase::Database& db) {
    std::vector<CalendarWeek> weeks;
    xbase::Cursor cal = db.cursor(tbl::TaxCal);
    cal.setTag(tag::TaxCalByWeek);
    for (bool more = cal.first(); more; more = cal.next())
        weeks.push_back({static_cast<int>(cal.getInt(fld::WEEKNO)),
                         static_cast<int>(cal.getInt(fld::MONTHNO)), cal.getDate(fld::DATE_START),
                         cal.getDate(fld::DATE_END)});
    return weeks;
}

}  // namespace tv
