#pragma once
// Small fixed lists many units read: counties, expense codes, year-to-date
// fields, month, day and quarter names, pension certificate and deduction
// types, the older company file set, and the names of tax bases.

#include <array>
#include <string_view>

namespace tv {

extern const std::array<std::string_view, 32> CountyNames;

struct ExpenseCodeName {
    std::string_view code;
    std::string_view name;
};
extern const std::array<ExpenseCodeName, 9> ExpenseCodeNames;

// EMPLOYEE year-to-date fields that are reset or carried together.
extern const std::array<std::string_view, 19> CumulativeFields;

// MonthAbbrevs[0] is "Jan"; DayNames[0] is "Sunday" (day of week 1, as
// Date::dayOfWeek counts); QuarterNames[0] is "January - March".
extern const std::array<std::string_view, 12> MonthAbbrevs;
extern const std::array<std::string_view, 7> DayNames;
extern const std::array<std::string_view, 4> QuarterNames;

extern const std::array<std::string_view, 4> PensionCertTypes;
extern const std::array<std::string_view, 7> DeductionTypes;

// The older company table set with the data version that introduced each
// file (blank when it was there from the start).  Kept for reference; the
// table catalogue is the structure in use.
struct CompanyFileVersion {
    std::string_view fileName;
    std::string_view dataVersion;
};
extern const std::array<CompanyFileVersion, 33> CompanyFileVersions;

// "Cumulative", "Emergency", "Wk One/Mth One" for C, E, W (first character,
// any case), " " for a blank code, "" for anything else.
std::string_view TaxBasisName(std::string_view code);

}  // namespace tv
