#pragma once
// The employee search list: every employee of the company (ceased ones
// too) with number, first and last name and PPSN, in the one order of
// surnames (platform/values/surname_order.h), and the incremental search
// over one of its columns, which completes the typed text with the value
// found.  The number column
// is a whole number wide enough for every employee number (up to 99999).

#include <optional>
#include <string>
#include <string_view>

#include "data/client_dataset.h"
#include "platform/xbase/xbase.h"

namespace tv {

// Gives the list its four fields (EMPNO, FNAME, LNAME, RSINO),
// fills it from EMPLOYEE in surname order and orders it by last name
// ascending (which keeps first names and numbers in order).
void FillEmployeeSearchList(xbase::Database& db, ClientDataSet& list);

// The first row, in the list's order, whose column begins with the text,
// compared as the lists order them (TextSortKey: without regard to case,
// "O" finds "Ó Briain"); nothing when none does or the text is empty.
std::optional<int> FindFirstRowStartingWith(const ClientDataSet& list, std::string_view field,
                                            std::string_view text);

// The incremental search with completion: the row found and the text its
// column holds, which the search box shows in place of what was typed:
// its first characters are what was typed (in the row's spelling), the
// rest is the completion, which typing on replaces.
struct SearchCompletion {
    int row = -1;
    std::string text;
};
// Nothing when no row's column begins with the text or the text is empty.
std::optional<SearchCompletion> CompleteSearch(const ClientDataSet& list, std::string_view field,
                                               std::string_view typed);

// The employee number of a row; nothing for a row outside the list (an
// empty list has none to hand back).
std::optional<int> EmployeeNumberAt(const ClientDataSet& list, int row);

}  // namespace tv
