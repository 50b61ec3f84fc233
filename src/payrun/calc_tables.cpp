/*
 * Sums one employee's rows of a company table. The helper scopes a cursor on an EMPNO-keyed tag to
 * that employee. Each routine copies the fields its sum needs into a vector, in cursor order, then
 * calls the overload of the same name that takes that vector. No state is shared between calls.
 */
#include "payrun/calc_tables.h"

#include <string>
#include <vector>

#include "calc/calc_routines.h"
#include "data/table_names.h"
#include "data/tag_keys.h"

namespace tv {

namespace {

// A cursor on the employee's rows of a table whose tag is keyed by EMPNO.
xbase::Cursor EmployeeRows(xbase::Database& db, std::string_view table, std::string_view tag,
                           int empNo) {
    xbase::Cursor rows = db.cursor(table);
    rows.setTag(tag);
    const std::string key = std::to_string(empNo);
    // Both scope bounds are the same decimal text of the employee number, so only rows whose tag
    // key equals that text, for example "42", fall in scope.
    rows.setScope(key, key);
    return rows;
}

}  // namespace

Money PriorPrsaReliefOfEmployee(xbase::Database& db, int empNo) {
    std::vector<PrsaInfoRelief> relief;
    xbase::Cursor rows = EmployeeRows(db, tbl::PrsaInfo, tag::PrsaInfoByEmployee, empNo);
    // The loop ends on a failed move or at end of file, so an employee with no rows hands an empty
    // vector to the sum.
    for (bool ok = rows.first(); ok && !rows.eof(); ok = rows.next())
        relief.push_back({rows.getMoney(fld::PRSAALLOW), rows.getMoney(fld::RAC_AMT)});
    return PriorPrsaReliefOfEmployee(relief);
}

Money UscGrossOfClassesA8A9(xbase::Database& db, int empNo) {
    std::vector<PaymentUscRow> payments;
    xbase::Cursor rows = EmployeeRows(db, tbl::Payment, tag::PaymentByEmployee, empNo);
    for (bool ok = rows.first(); ok && !rows.eof(); ok = rows.next())
        payments.push_back({empNo, rows.getString(fld::PRSICLASS), rows.getMoney(fld::GL_GROSS)});
    return UscGrossOfClassesA8A9(empNo, payments);
}

}  // namespace tv
