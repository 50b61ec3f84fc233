#pragma once
// Copy Company Setup: a new company of this year made from an existing
// one.  The company record, reference tables and employees are copied
// into a free company number, the employees reset for a fresh start on
// the emergency basis, and the copy may get a new employer registration
// number.
//
// The new company is built whole in a staging folder inside the target's
// "Temp" (the template's tables, the copied files over them, the structure
// update, the resets) and only then moved into the company folder with
// the restore's journal (restore_journal.h).  A copy stopped at any point
// leaves the target slot as it was (free, no company record) or holding
// the finished copy; never a half-made company.  The next start or opening
// finishes or undoes a move the process did not live to complete.
//
// The company record's name is what the user typed in "Company Name:".

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompts.h"

namespace tv {

struct CopySetupOptions {
    std::string toNumber;     // "002"
    std::string companyName;  // "Company Name:" as typed
    std::string newRegNo;     // "New Registration Number:" ("" keeps the old one)
    bool resetRosRegistration = false;
    bool retainCeased = false;
    bool holidays = false;
    bool sickLeave = false;
    bool disciplinary = false;
};

// "002" up to `slotCount`, three digits each, whose folder in the year
// folder has no ACCOUNT.DBF (any case) and holds no other company table
// either.
std::vector<std::string> FreeCompanyNumbers(const std::filesystem::path& yearFolder, int slotCount);

// The files copied from the source company (the catalogue names of their
// tables): ACCOUNT, LOOKUP, RATES1, DEPTS, DEDUCTION, EMPLOYEE; DISCIP,
// HOLS, LEAVE when ticked; PRSAPROV and PRSASCHEM.
std::vector<std::string> CopySetupTables(const CopySetupOptions& options);

// Why "Copy Setup" cannot go ahead (the message, its caption); nullopt
// when it can.  `oldRegNo` is the source company's number.
struct CopySetupRefusal {
    std::string text;
    std::string caption;
    bool focusRegNo = false;      // "New Registration Number:" gets the focus
    bool untickResetRos = false;  // the reset box is unticked
};
std::optional<CopySetupRefusal> CheckCopySetup(const CopySetupOptions& options,
                                               std::string_view oldRegNo,
                                               const std::vector<std::string>& freeNumbers);
inline constexpr std::string_view kCopySetupCaption = "Copy Company Setup";

// The characters the copy's company name can hold (the width of CONAME).
int CopySetupNameWidth();
// The typed company name held to the tables' letters (TypedTexts) before
// anything is copied: written in its Latin form once told, else refused
// (said).  False when refused.
bool SettleCopySetupName(CopySetupOptions& options, Prompter& prompter);
inline constexpr std::string_view kCopySetupDone =
    "Copy complete.\r\nAll employees set to Emergency Tax Basis.\r\nUse RPN Lookup to get "
    "employees PAYE Credits and Cutoffs";

// Makes the copy of `fromFolder` (the template being `templateFolder`) as
// company `options.toNumber` of `yearFolder`.  The caller has closed the
// source company's tables.  `step` runs before each stage of the build
// in the staging folder and before every step of the move into place
// (tests stop the process there).  Problems with single tables are
// reported through `prompter`.  Throws on failure; the target is then as
// it was.
void CopyCompanySetup(const std::filesystem::path& fromFolder,
                      const std::filesystem::path& templateFolder,
                      const std::filesystem::path& yearFolder, const CopySetupOptions& options,
                      Prompter& prompter, const std::function<void()>& step = {});

}  // namespace tv
