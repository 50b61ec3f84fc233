/*
 * Binds the pure identifier rules to the open company's tables. The suffix test walks the employee
 * table itself. The two checks pass the rules a callback that asks the data module's uniqueness
 * tests against `db`.
 */
#include "company/identifier_tables.h"

#include "data/data_module.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "rules/identifiers.h"

namespace tv {

bool AnyPPSNHasSuffix(xbase::Database& db) {
    xbase::Cursor employees = db.cursor(tbl::Employee);
    employees.setTag(tag::EmployeeByPpsnEmployment);  // RSINO+Empl_id
    // The loop stops at the first failed move or at end of file, so an empty table gives false.
    for (bool ok = employees.first(); ok && !employees.eof(); ok = employees.next()) {
        const std::string ppsn = employees.getString(fld::RSINO);
        if (!ppsn.empty() && HasPPSNSuffixXTZ(ppsn)) return true;
    }
    return false;
}

std::string NextUniqueEmplId(xbase::Database& db, std::string_view ppsn, std::string_view currentId,
                             std::string_view prefix, int empNo) {
    // The lambda only reorders arguments: the rule passes (ppsn, id, empNo), and IsUniquePPSNEmpID
    // takes the database first.
    return NextUniqueEmplId(ppsn, currentId, prefix, empNo,
                            [&db](std::string_view p, std::string_view id, int n) {
                                return IsUniquePPSNEmpID(db, p, id, n);
                            });
}

bool IsUniqueWorksNumFor(xbase::Database& db, std::string_view worksNum, std::string_view ppsn,
                         int empNo, Prompter& prompter) {
    return IsUniqueWorksNumFor(worksNum, ppsn, empNo,
                               [&db, &prompter](std::string_view w, std::string_view p, int n) {
                                   // The order swaps here: the rule hands over the works number
                                   // first, but IsUniqueWorksNum takes the PPSN before it.
                                   return IsUniqueWorksNum(db, p, w, n, prompter);
                               });
}

}  // namespace tv
