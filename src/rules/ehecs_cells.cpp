#include "rules/ehecs_cells.h"

#include <array>
#include <charconv>

namespace tv {

namespace {

using S = EhecsSource;

// One row of the survey: a group of three cells, or one alone.  The "Cl"
// and "Ot" descriptions are the "Mg" one with the staff named in place of
// "managers/professionals" unless given.
struct GroupRow {
    std::string_view group;
    std::string_view description;
    std::string_view rulesMg, rulesCl;
    EhecsSource source;
    char type;
    char lineKind;
    bool alone;
    std::string_view descriptionCl = {}, descriptionOt = {};
};

constexpr std::string_view kManagers = "managers/professionals";

constexpr GroupRow kRows[] = {
    {"FstFt", "Full time managers/professionals at start of quarter", "1~2~3~4~", "18~19~20~21",
     S::FirstDay, 'F', 0, false},
    {"LstFt", "Full time managers/professionals at end of quarter", "1~2~3~4~", "18~19~20~21",
     S::LastDay, 'F', 0, false},
    {"HireFt", "Full time managers/professionals hired during quarter", "", "", S::Hired, 'F', 0,
     false, "Full timeclerical/sales staff hired during quarter",
     "Full timeproduction/manual staff hired during quarter"},
    {"FstPt", "Part time managers/professionals at start of quarter", "7~8~9~4", "24~25~26~21",
     S::FirstDay, 'P', 0, false},
    {"LstPt", "Part time managers/professionals at end of quarter", "7~8~9~4", "24~25~26~21",
     S::LastDay, 'P', 0, false},
    {"HirePt", "Part time managers/professionals hired during quarter", "", "", S::Hired, 'P', 0,
     false, "Part timeclerical/sales staff hired during quarter",
     "Part timeproduction/manual staff hired during quarter"},
    {"App",
     "Average no. of apprentices/trainees engaged during the quarter - managers/professionals", "",
     "", S::AverageWeeks, 'A', 0, false},
    {"OtPer", "Average no. of other persons engaged during the quarter - managers/professionals",
     "", "", S::AverageWeeks, 'O', 0, false},
    {"Vac", "No. of vacancies as at the last day of the quarter - managers/professionals", "", "",
     S::Typed, 0, 0, false},
    {"NMW", "No. of full & part-time employees paid at or below NMW managers/professionals", "", "",
     S::Zero, 0, 0, false},
    {"RegWgFt", "Regular wages and salaries for full time managers/professionals", "2~3~4",
     "19~20~21", S::RegularPay, 'F', 0, false},
    {"OvrtFt", "Overtime for full time managers/professionals", "1~2~3~4~5", "18~19~20~21~22",
     S::OvertimePay, 'F', 0, false},
    {"IrrBFt", "Irregular bonuses and allowances for full time managers/professionals", "1~2~3~4",
     "18~19~20~21", S::IrregularPay, 'F', 0, false},
    {"RegWgPt", "Regular wages and salaries for part time managers/professionals", "8~9~4", "25~",
     S::RegularPay, 'P', 0, false},
    {"OvrtPt", "Overtime for part time managers/professionals", "7~8~9~4~10", "24~25~27~26~21",
     S::OvertimePay, 'P', 0, false},
    {"IrrBPt", "Irregular bonuses and allowances for part time managers/professionals", "7~8~9~4",
     "24~25~26~21", S::IrregularPay, 'P', 0, false},
    {"AppWg", "Apprentices/trainees - Total wages & salaries - managers/professionals", "", "",
     S::AllPay, 'A', 0, false},
    {"CHrsFt", "Contracted hrs for full time managers/professionals", "1~3~4", "18~20~21",
     S::RegularHours, 'F', 0, false},
    {"OTHrFt", "Over time hours for full time managers/professionals", "1~6~2~3~4",
     "18~19~20~23~21", S::OvertimeHours, 'F', 0, false},
    {"CHrsPt", "Contracted hrs for part time managers/professionals", "7~8~4", "24~26~21",
     S::RegularHours, 'P', 0, false},
    {"OTHrPt", "Over time hours for part time managers/professionals", "7~11~8~9~4",
     "24~28~25~26~21", S::OvertimeHours, 'P', 0, false},
    {"CHrsAp", "Apprentices/trainees - Paid Contracted Hours managers/professionals", "", "",
     S::RegularHours, 'A', 0, false},
    {"OTHrAp", "Apprentices/trainees - Paid Overtime Hours managers/professionals", "", "",
     S::OvertimeHours, 'A', 0, false},
    {"Pen", "Employers Pension Contribution for managers/professionals", "12~13~4~14",
     "29~30~31~32", S::Pension, 0, 0, false},
    {"LibIns", "Employers liability ins premiums paid in the quarter", "", "", S::Typed, 0, 0,
     true},
    {"PRSI", "Social Security Contributions for full and part time managers/professionals",
     "15~16~17", "33~34~35", S::EmployerPrsi, 'F', 0, false},
    {"IncCt", "Income Continuance Insurance for all managers/professionals", "15~16~17", "33~34~35",
     S::Typed, 0, 0, false},
    {"Red", "Redundancy payments to full and part time managers/professionals", "15~16~17",
     "33~34~35", S::LineKind, 0, 'D', false},
    {"OtSoc", "Other employee related payments for full and part time managers/professionals",
     "15~16~17", "33~34~35", S::Typed, 0, 0, false},
    {"SSecAp", "Apprentices/trainees - Total social security contributions managers/professionals",
     "", "", S::EmployerPrsi, 'A', 0, false},
    {"Car", "Cost for private use of company cars for full and part time managers/professionals",
     "15~16~17~4", "33~34~35~21", S::LineKind, 0, 'C', false},
    {"Stks", "Cost of stocks and shares scheme for full and part time managers/professionals",
     "15~16~17~4", "33~34~35~21", S::Typed, 0, 0, false},
    {"VHI",
     "Cost to employer of voluntary sickness insurance for full and part time "
     "managers/professionals",
     "15~16~17~4", "33~34~35~21", S::LineKind, 0, 'H', false},
    {"Hse", "Cost to employer of staff housing for full and part time managers/professionals",
     "15~16~17~4", "33~34~35~21", S::LineKind, 0, 'E', false},
    {"OtBen", "Cost to employer of other benefits for full and part time managers/professionals",
     "15~16~17~4", "33~34~35", S::LineKind, 0, 'T', false},
    {"TrExp", "Other labour costs - Training costs", "", "", S::Typed, 0, 0, true},
    {"OtExp", "Other labour costs - Other Expenditure", "", "", S::Typed, 0, 0, true},
    {"TrSub", "Subsidies and refunds received - Training Subsidies", "", "", S::Typed, 0, 0, true},
    {"OtSub", "Subsidies and refunds received - Other Subsidies", "", "", S::Typed, 0, 0, true},
    {"Rfund", "Subsidies and refunds received - Refunds from social welfare", "", "", S::Refunds, 0,
     0, true},
};

std::string StaffNamed(std::string_view description, std::string_view staff) {
    std::string text(description);
    const auto at = text.find(kManagers);
    if (at != std::string::npos) text.replace(at, kManagers.size(), staff);
    return text;
}

std::vector<EhecsCell> BuildCells() {
    std::vector<EhecsCell> cells;
    for (const GroupRow& row : kRows) {
        EhecsCell cell;
        cell.group = std::string(row.group);
        cell.source = row.source;
        cell.type = row.type;
        cell.lineKind = row.lineKind;
        if (row.alone) {
            cell.name = cell.group;
            cell.description = std::string(row.description);
            cells.push_back(cell);
            continue;
        }
        const struct {
            std::string_view suffix;
            char category;
            std::string description;
            std::string_view rules;
        } three[] = {
            {"Mg", 'M', std::string(row.description), row.rulesMg},
            {"Cl", 'C',
             row.descriptionCl.empty() ? StaffNamed(row.description, "clerical/sales staff")
                                       : std::string(row.descriptionCl),
             row.rulesCl},
            {"Ot", 'P',
             row.descriptionOt.empty() ? StaffNamed(row.description, "production/manual staff")
                                       : std::string(row.descriptionOt),
             ""},
        };
        for (const auto& one : three) {
            cell.name = cell.group + std::string(one.suffix);
            cell.category = one.category;
            cell.description = one.description;
            cell.rules = std::string(one.rules);
            cells.push_back(cell);
        }
    }
    return cells;
}

const std::vector<EhecsCell>& Cells() {
    static const std::vector<EhecsCell> cells = BuildCells();
    return cells;
}

constexpr EhecsRule kRules[] = {
    {1, "RegWgFtMg",
     "not zero so Regular wages and salaries for full-time Managers/Professionals cannot be zero"},
    {2, "CHrsFtMg",
     "not zero so Paid contracted hours for full-time Managers/Professionals cannot be zero"},
    {5, "OTHrFtMg",
     "not zero so Paid over-time hours for full-time Managers/Professionals cannot be zero"},
    {6, "OvrtFtMg",
     "not zero so over-time payment for full-time Managers/Professionals cannot be zero"},
};

}  // namespace

std::span<const EhecsCell> EhecsCells() {
    return Cells();
}

std::optional<int> EhecsCellIndex(std::string_view name) {
    const auto& cells = Cells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i].name == name) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<int> EhecsCellIndex(std::string_view group, char category) {
    const auto& cells = Cells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i].group == group && cells[i].category == category) return static_cast<int>(i);
    return std::nullopt;
}

std::string_view EhecsCategoryTitle(char category) {
    switch (category) {
        case 'M':
            return "Manager, Professional & Associate Professionals";
        case 'C':
            return "Clerical, Sales & Service Workers";
        case 'P':
            return "Production, Transport Workers, Craft & Tradespersons, Other Manual Workers";
        default:
            return {};
    }
}

std::optional<EhecsRule> EhecsRuleOf(int number) {
    for (const EhecsRule& r : kRules)
        if (r.number == number) return r;
    return std::nullopt;
}

std::vector<int> EhecsRuleNumbers(std::string_view rules) {
    std::vector<int> numbers;
    while (!rules.empty() && numbers.size() < 5) {
        const auto cut = rules.find('~');
        const std::string_view piece = rules.substr(0, cut);
        rules = cut == std::string_view::npos ? std::string_view{} : rules.substr(cut + 1);
        int n = 0;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
        if (!piece.empty() && ec == std::errc{} && end == piece.data() + piece.size())
            numbers.push_back(n);
    }
    return numbers;
}

}  // namespace tv
