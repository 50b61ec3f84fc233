#pragma once
// The one order of people in every list a clerk reads by surname: the
// report pickers, the payslip lists, the employee search, the employee
// form's browsing by last name.  Many Irish surnames begin with Ó, Ní or
// Mac, so the order is that of the surnames' TextSortKey (an accented
// letter files with its base letter, capitals and small letters alike,
// blanks at either end not counted), then of the first names in the same
// form, then of the employee numbers.  It is worked out in memory: the
// surname index of the employee table stays in its own byte order, which
// other files and tags rely on.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv {

struct SurnameSortKey {
    std::string lastName, firstName;  // TextSortKey of each, trimmed
    std::int64_t number = 0;

    friend std::strong_ordering operator<=>(const SurnameSortKey&, const SurnameSortKey&) = default;
    friend bool operator==(const SurnameSortKey&, const SurnameSortKey&) = default;
};

SurnameSortKey MakeSurnameSortKey(std::string_view lastName, std::string_view firstName,
                                  std::int64_t number);

// True when the first person comes before the second.
bool SortsBeforeBySurname(const SurnameSortKey& a, const SurnameSortKey& b);

// Puts the items in that order; keyOf(item) gives an item's SurnameSortKey,
// which is made once for each item.
template <typename T, typename KeyOf>
void SortBySurname(std::vector<T>& items, KeyOf keyOf) {
    std::vector<std::pair<SurnameSortKey, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keys.emplace_back(keyOf(items[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return SortsBeforeBySurname(a.first, b.first);
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (auto& k : keys) sorted.push_back(std::move(items[k.second]));
    items = std::move(sorted);
}

// SortBySurname of rows that carry their person as lastName, firstName and
// empNo, the way the lists of employees hold them.
template <typename Row>
void SortRowsBySurname(std::vector<Row>& rows) {
    SortBySurname(rows, [](const Row& r) {
        return MakeSurnameSortKey(r.lastName, r.firstName, static_cast<std::int64_t>(r.empNo));
    });
}

}  // namespace tv
