#include "data/employees_by_surname.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/surname_order.h"
#include "platform/xbase/xbase.h"

namespace tv {

std::vector<std::uint32_t> EmployeeRecordsBySurname(xbase::Database& db) {
    struct Entry {
        SurnameSortKey key;
        std::uint32_t record = 0;
    };
    std::vector<Entry> entries;
    if (!db.tableExists(tbl::Employee)) return {};
    xbase::Cursor emp = db.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByNumber);
    for (bool more = emp.first(); more && !emp.eof(); more = emp.next())
        entries.push_back({MakeSurnameSortKey(emp.getString(fld::LNAME), emp.getString(fld::FNAME),
                                              emp.getInt(fld::EMPNO)),
                           emp.recNo()});
    SortBySurname(entries, [](const Entry& e) { return e.key; });
    std::vector<std::uint32_t> records;
    records.reserve(entries.size());
    for (const Entry& e : entries) records.push_back(e.record);
    return records;
}

}  // namespace tv
