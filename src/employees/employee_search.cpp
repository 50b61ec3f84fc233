/*
 * Fills an in-memory list with each employee's number, names and PPSN, sorted by last name, and
 * looks rows up in it as the user types. CompleteSearch uses FindFirstRowStartingWith to find the
 * row and then trims the stored padding from the text it offers. EmployeeNumberAt maps a chosen
 * row back to its number.
 */
#include "employees/employee_search.h"

#include "data/employees_by_surname.h"
#include "data/table_names.h"
#include "platform/values/text.h"

namespace tv {

void FillEmployeeSearchList(xbase::Database& db, ClientDataSet& list) {
    // Fields are defined again on each call, so the list is rebuilt from scratch each time.
    list.clearFields();
    list.addField({std::string(fld::EMPNO), ClientFieldType::Integer, 0, 0, "Emp No"});
    list.addField({std::string(fld::FNAME), ClientFieldType::String, 25, 0, "First Name"});
    list.addField({std::string(fld::LNAME), ClientFieldType::String, 25, 0, "Last Name"});
    list.addField({std::string(fld::RSINO), ClientFieldType::String, 9, 0, "PPSN"});
    list.createDataSet();
    xbase::Cursor emp = db.cursor(tbl::Employee);
    // Record numbers come in surname order; a record the cursor cannot go to is skipped.
    for (std::uint32_t record : EmployeeRecordsBySurname(db))
        if (emp.go(record))
            list.appendRow({emp.getInt(fld::EMPNO), emp.getString(fld::FNAME),
                            emp.getString(fld::LNAME), emp.getString(fld::RSINO)});
    SortClientDataSetByField(list, fld::LNAME);
}

std::optional<int> FindFirstRowStartingWith(const ClientDataSet& list, std::string_view field,
                                            std::string_view text) {
    // Empty text matches no row.
    if (text.empty()) return std::nullopt;
    // Both sides go through TextSortKey, and the first matching row in list order wins.
    const std::string wanted = TextSortKey(text);
    for (int row = 0; row < list.rowCount(); ++row) {
        // Rows whose value is not a string are passed over.
        const auto* s = std::get_if<std::string>(&list.value(row, field));
        if (s && TextSortKey(*s).starts_with(wanted)) return row;
    }
    return std::nullopt;
}

std::optional<SearchCompletion> CompleteSearch(const ClientDataSet& list, std::string_view field,
                                               std::string_view typed) {
    const std::optional<int> row = FindFirstRowStartingWith(list, field, typed);
    if (!row) return std::nullopt;
    const auto* value = std::get_if<std::string>(&list.value(*row, field));
    if (!value) return std::nullopt;
    // Trailing blanks of the stored text are padding, not part of the name;
    // blanks the user typed stay.
    const std::size_t typedChars = Utf8ToChars(typed).size();
    std::u32string shown = Utf8ToChars(*value);
    while (shown.size() > typedChars && shown.back() == U' ') shown.pop_back();
    return SearchCompletion{*row, CharsToUtf8(shown)};
}

std::optional<int> EmployeeNumberAt(const ClientDataSet& list, int row) {
    // A row outside the list gives none.
    if (row < 0 || row >= list.rowCount()) return std::nullopt;
    // A row whose number is not an integer gives none.
    const auto* n = std::get_if<std::int64_t>(&list.value(row, fld::EMPNO));
    if (!n) return std::nullopt;
    return static_cast<int>(*n);
}

}  // namespace tv
