/*
 * Maps a one-letter state code of an item or submission line to the name the clerk reads, by
 * trimming spaces and searching a fixed table of seven codes.
 */
#include "revenue/expenses/expense_states.h"

#include <array>
#include <utility>

namespace tv::expenses {

std::string ItemStateName(std::string_view code) {
    while (!code.empty() && code.front() == ' ') code.remove_prefix(1);
    while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kNames = {{
        {"D", "Deleted"},
        {"R", "Replaced"},
        {"X", "Re-submitted"},
        {"N", "For Submission"},
        {"I", "Invalid"},
        {"P", "Not confirmed"},
        {"Y", "Confirmed"},
    }};
    for (const auto& [c, name] : kNames)
        if (c == code) return std::string(name);
    // A code not in the table, such as "Z", a blank code or a longer code, gets an empty name.
    return {};
}

}  // namespace tv::expenses
