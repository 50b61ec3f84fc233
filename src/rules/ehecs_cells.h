#pragma once
// The 108 cells of the quarterly earnings, hours and employment costs
// survey (EHECS) in their fixed order: the order of the survey form's
// pages, of the working file and of the return file.  One table holds, per
// cell, its name (the control is "e" + name), its description (the
// export's label and the start of a check's message), its cross-check rule
// list, what "Calculate" puts there and whether the user types it.  The
// form, the files, the checks and the calculation all walk this table, so
// a cell cannot be known to one of them and missing from another.
//
// Most cells come in threes, one per occupational category: the group name
// followed by "Mg" (managers and professionals, category "M"), "Cl"
// (clerical, sales and service, "C") and "Ot" (production and manual,
// "P").  Six cells stand alone.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// What "Calculate" puts into a cell.
enum class EhecsSource {
    Typed,          // the user types it; Calculate leaves it alone
    Zero,           // set to 0 (paid at or below the minimum wage)
    FirstDay,       // employees at the quarter's first day
    LastDay,        // employees at the quarter's last day
    Hired,          // employees hired during the quarter
    AverageWeeks,   // insured weeks / 13
    RegularPay,     // amounts of regular pay lines
    OvertimePay,    // amounts of overtime lines
    IrregularPay,   // amounts of irregular lines
    AllPay,         // every line's amount (apprentices)
    RegularHours,   // hours of regular lines
    OvertimeHours,  // hours of overtime lines
    Pension,        // employer pension contributions, whole euros
    EmployerPrsi,   // employer PRSI
    LineKind,       // lines of one benefit or cost kind (EhecsCell::lineKind)
    Refunds,        // refunds from social welfare
};

// Whom a calculated cell counts: the first letter of a payment's CSOKEY.
// 0 for cells that do not depend on it.
struct EhecsCell {
    std::string name;         // "FstFtMg"
    std::string group;        // "FstFt"
    std::string description;  // "Full time managers/professionals at start of quarter"
    std::string rules;        // "1~2~3~4~"; empty: no cross-check
    EhecsSource source = EhecsSource::Typed;
    char category = 0;  // 'M', 'C', 'P'; 0 for the cells that stand alone
    char type = 0;      // 'F', 'P', 'A', 'O' where the source counts one type; else 0
    char lineKind = 0;  // the pay kind of an EhecsSource::LineKind cell
    bool typed() const { return source == EhecsSource::Typed; }
};

inline constexpr int kEhecsCellCount = 108;

// The cells in their fixed order.
std::span<const EhecsCell> EhecsCells();
// The index of the cell named so (exact case), or nullopt.
std::optional<int> EhecsCellIndex(std::string_view name);
// The index of a group's cell for a category letter ("M", "C", "P").
std::optional<int> EhecsCellIndex(std::string_view group, char category);

// The occupational categories in column order and their titles.
inline constexpr char kEhecsCategories[] = {'M', 'C', 'P'};
std::string_view EhecsCategoryTitle(char category);

// A cross-check rule that carries a check: the full-time managers' cell
// that must not be 0 and the text after the description.
struct EhecsRule {
    int number = 0;
    std::string_view requiredCell;
    std::string_view text;
};
// The rule of that number, or nullopt for numbers that carry no check.
std::optional<EhecsRule> EhecsRuleOf(int number);
// A rule list split at "~": up to five numbers, empty pieces skipped.
std::vector<int> EhecsRuleNumbers(std::string_view rules);

}  // namespace tv
