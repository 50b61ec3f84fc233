#include "settings/reference_use.h"

#include "data/table_names.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// Whether any record of `table` holds `value` (trimmed) in `field`.  The
// tables concerned have no tag on the field alone, so they are read through.
bool AnyRecordHolds(xbase::Database& db, std::string_view table, std::string_view field,
                    std::string_view value) {
    if (!db.tableExists(table)) return false;
    xbase::Cursor cursor = db.cursor(table);
    for (bool ok = cursor.first(); ok && !cursor.eof(); ok = cursor.next())
        if (TrimBlanks(cursor.getString(field)) == value) return true;
    return false;
}

}  // namespace

std::optional<std::string> RateCodeInUseMessage(xbase::Database& db, std::string_view rateCode) {
    const std::string code = TrimBlanks(rateCode);
    if (code.empty()) return std::nullopt;
    struct Use {
        std::string_view table;
        std::string_view where;
    };
    static constexpr Use kUses[] = {
        {tbl::Gross, "Time Sheets"},
        {tbl::ExpBenefit, "Expenses and Benefits"},
        {tbl::EbsLines, "Expense and Benefit Submissions"},
    };
    for (const Use& use : kUses)
        if (AnyRecordHolds(db, use.table, fld::RateCode, code))
            return "Rate Code " + code + " is in use in " + std::string(use.where) +
                   ", it cannot be deleted";
    return std::nullopt;
}

std::optional<std::string> ProviderInUseMessage(xbase::Database& db, std::string_view provId) {
    const std::string id = TrimBlanks(provId);
    if (id.empty() || !db.tableExists(tbl::Employee)) return std::nullopt;
    xbase::Cursor employee = db.cursor(tbl::Employee);
    int users = 0;
    for (bool ok = employee.first(); ok && !employee.eof(); ok = employee.next())
        if (TrimBlanks(employee.getString(fld::PROVID)) == id) ++users;
    if (users == 0) return std::nullopt;
    return "PRSA Provider " + id + " is used by " + std::to_string(users) +
           (users == 1 ? " employee" : " employees") + ", it cannot be deleted";
}

}  // namespace tv
