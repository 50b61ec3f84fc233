/*
 * Copies each tax calendar record, read through the by-week tag, into a plain row holding the week
 * number, the start and end dates and the three processed flags.
 */
#include "output/reports/tax_calendar.h"

#include "data/table_names.h"
#include "data/tag_keys.h"

namespace tv {

std::vector<TaxCalendarRow> LoadTaxCalendar(xbase::Database& db) {
    std::vector<TaxCalendarRow> rows;
    xbase::Cursor cal = db.cursor(tbl::TaxCal);
    cal.setTag(tag::TaxCalByWeek);
    for (bool more = cal.first(); more; more = cal.next())
        rows.push_back({static_cast<int>(cal.getInt(fld::WEEKNO)), cal.getDate(fld::DATE_START),
                        cal.getDate(fld::DATE_END), cal.getBool(fld::WEEK_UPD),
                        cal.getBool(fld::FN_UPDATE), cal.getBool(fld::MTH_UPDATE)});
    return rows;
}

}  // namespace tv
