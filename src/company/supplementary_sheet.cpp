#include "company/supplementary_sheet.h"

#include <algorithm>
#include <cstdlib>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/number_text.h"

namespace tv {

namespace {

// The key of an employee's week and sheet on a table's employee-week tag.
using SheetKey = TagKey (*)(std::int64_t empNo, std::int64_t weekNo, std::string_view payNdx);

// Highest sheet number of an employee's week among rows of `table` from
// sheet "02".
int HighestSupplementarySheet(xbase::Database& db, std::string_view table, SheetKey sheet,
                              int empNo, int week) {
    xbase::Cursor c = db.cursor(table);
    const TagKey from = sheet(empNo, week, "02");
    c.setTag(from.tag);
    c.setScope(from.key, sheet(empNo, week, "99").key);
    int highest = 0;
    for (bool ok = c.first(); ok; ok = c.next())
        highest = std::max(highest, std::atoi(c.getString(fld::PayNdx).c_str()));
    c.clearScope();
    return highest;
}

}  // namespace

int NextSupplementarySheet(xbase::Database& db, int empNo, int week) {
    // Time sheets count too: one not yet processed will become a payment.
    const int highest = std::max(
        HighestSupplementarySheet(db, tbl::Payment, key::PaymentByEmployeeWeek, empNo, week),
        HighestSupplementarySheet(db, tbl::Weekly, key::WeeklyByEmployeeWeek, empNo, week));
    return highest == 0 ? 2 : highest + 1;
}

std::string SheetText(int sheet) {
    return ZeroPadInt(sheet, 2);
}

}  // namespace tv
