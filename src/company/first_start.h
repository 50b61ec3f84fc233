#pragma once
// What the program makes on its first start, and on any later start where
// something of it is missing: the year folder "2025" with its working folders
// "Import", "Backups" and "Output", the template company "TVYPay" from
// which every new company is copied, and the demonstration company "001"
// with a few fictional employees, so that a first user can run a pay
// period at once.
//
// Nothing that exists is overwritten.  The template gets every catalogue
// table that is missing; its company record, its tax calendar and its bank
// list are written only into tables that are empty.  The demonstration
// company is built in a hidden staging folder and moved into "001" only
// while "001" has no company record; files already in "001" are kept.
// All table writes go through the table engine.
//
// Every start also clears what stopped work left in the year folder: the
// demonstration company's staging folder, and what a company deletion
// stopped part-way left aside (DeleteCompanyFolder), unless that deletion
// still holds the company's lock.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompts.h"
#include "platform/values/date.h"

namespace tv {

// Folder names under the year folder.

// One week of the tax calendar of 2025: week 1 starts on 1 January, each
// week lasts seven days and week 53 is 31 December alone.  `month` is the
// tax month the week belongs to (the weeks-of-month table of the shared
// definitions; week 53 belongs to December).
struct TaxCalendarWeek {
    int week = 0;
    int month = 0;
    Date start;
    Date end;
};
// The 53 weeks, in week order (the order of the TAXCAL rows).
std::vector<TaxCalendarWeek> TaxCalendar2025();

// One row of the template's bank list (BANKS): an Irish bank of the BIC
// table with an example national sort code of the bank (blank where none
// is known).
struct IrishBankRow {
    std::string_view nsc;
    std::string_view bic;
    std::string_view city;
    std::string_view county;
};
const std::vector<IrishBankRow>& IrishBankRows();

// What a first start did: what it made (names relative to the year folder:
// "Import", "TVYPay", "TVYPay/LOOKUP" for a table, "TVYPay/ACCOUNT record",
// "001", ...) and what it could not make, each with its reason.
struct FirstStartResult {
    std::vector<std::string> created;
    std::vector<std::string> problems;
    bool ok() const { return problems.empty(); }
};

// Makes whatever is missing of the year folder, its working folders, the
// template company and the demonstration company.  Never throws; a failure
// is listed in `problems` and the rest is still made (the
// demonstration company only when the template is complete).
FirstStartResult EnsureYearFolder(const std::filesystem::path& yearFolder);

// At start-up: EnsureYearFolder over the data root's year folder; any
// problem is shown as one warning through `prompter`.  True when
// everything is in place.
bool EnsureDataRoot(Prompter& prompter);

}  // namespace tv
