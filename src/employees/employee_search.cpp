#include "employees/employee_search.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

std::u32string Folded(std::string_view text) {
    std::u32string chars = Utf8ToChars(text);
    for (char32_t& c : chars)
        if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
    return chars;
}

}  // namespace

void FillEmployeeSearchList(xbase::Database& db, ClientDataSet& list) {
    list.clearFields();
    list.addField({std::string(fld::EMPNO), ClientFieldType::Integer, 0, 0, "Emp No"});
    list.addField({std::string(fld::FNAME), ClientFieldType::String, 25, 0, "First Name"});
    list.addField({std::string(fld::LNAME), ClientFieldType::String, 25, 0, "Last Name"});
    list.addField({std::string(fld::RSINO), ClientFieldType::String, 9, 0, "PPSN"});
    list.createDataSet();
    xbase::Cursor emp = db.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeBySurname);
    for (bool ok = emp.first(); ok && !emp.eof(); ok = emp.next())
        list.appendRow({emp.getInt(fld::EMPNO), emp.getString(fld::FNAME),
                        emp.getString(fld::LNAME), emp.getString(fld::RSINO)});
    SortClientDataSetByField(list, fld::LNAME);
}

std::optional<int> FindFirstRowStartingWith(const ClientDataSet& list, std::string_view field,
                                            std::string_view text) {
    const std::u32string wanted = Folded(text);
    if (wanted.empty()) return std::nullopt;
    for (int row = 0; row < list.rowCount(); ++row) {
        const auto* s = std::get_if<std::string>(&list.value(row, field));
        if (s && Folded(*s).starts_with(wanted)) return row;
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
    if (row < 0 || row >= list.rowCount()) return std::nullopt;
    const auto* n = std::get_if<std::int64_t>(&list.value(row, fld::EMPNO));
    if (!n) return std::nullopt;
    return static_cast<int>(*n);
}

}  // namespace tv
