#pragma once
// The staging copy that Copy Company Setup and the import of last year's
// data share.  A company is built whole in a staging folder inside the
// target's "Temp" (catalogue files copied in, tables brought to the
// catalogue's structure, employees reset) and only then moved into the
// company folder with the restore's journal (restore_journal.h), so that
// a process stopped at any point leaves the target as it was or holding
// the finished company.
//
// Each caller keeps its own texts: the failed structure update names the
// company the way the caller's messages do.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/company_action.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

namespace tv {

// "002" for 2.
std::string ThreeDigitNumber(int n);

// Makes the target folder when it is missing ("Unable to create <target>!")
// and settles what an earlier copy, import or restore left half-way.
void PrepareStagingTarget(const std::filesystem::path& target);

// Why a new company is never built into `target`: its folder holds the
// tables of a company whose record (ACCOUNT.DBF) is missing, which the
// move would replace.
std::string DamagedTargetText(const std::filesystem::path& target);

// A fresh staging folder in the target's "Temp", removed with everything
// in it when the object goes.
class StagingFolder {
public:
    explicit StagingFolder(const std::filesystem::path& target);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The tables a new start takes from the source company, in copy order:
// ACCOUNT, LOOKUP, RATES1, DEPTS, DEDUCTION; DISCIP, HOLS, LEAVE when
// asked; PRSAPROV, PRSASCHEM, EMPLOYEE.
std::vector<std::string> StagedCompanyTables(bool disciplinary, bool holidays, bool sickLeave);

// Copies a file over another; "Unable to copy <from>: <reason>" on failure.
void CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to);
// Copies the catalogue's table files present in `from` (CatalogueFilesPresent)
// into `staging` under the same names.
void CopyCatalogueFiles(const std::filesystem::path& from, const std::filesystem::path& staging);
// One table's .DBF and .FPT from `from` over the staged ones (one spelling
// per table: the staged file's when there is one); its staged index goes,
// the structure update writes it afresh for the copied records.
void CopyTableFilesOver(const std::filesystem::path& from, const std::filesystem::path& staging,
                        std::string_view table);

// Brings every catalogue table of `staging` to the catalogue's structure.
// Problems are reported per table through `prompter`; a table that cannot
// be brought up to date throws std::runtime_error("The table <name>" +
// `failureSuffix`).
void UpdateStagedStructure(const std::filesystem::path& staging, std::string_view failureSuffix,
                           Prompter& prompter);

// Moves the staged table files (IsPlainTableFileName, by name) into
// `target` with the journal; `source` and `companyName` are what the
// journal records.  `step` runs before every step of the move.  The
// values the staged structure update cut (kUntoldValuesFileName) move with
// them, after those the target was still to be told of: once the move is
// done they are the company's to tell (TellUntoldConvertedValues, which
// every opening runs too); a move undone takes them away again.
void MoveStagedTablesIntoPlace(const std::filesystem::path& target,
                               const std::filesystem::path& staging, const std::string& source,
                               const std::string& companyName, const std::function<void()>& step);

// ---- Resetting the staged employees ----------------------------------------------

// The field is missing or blank.
bool FieldIsBlank(const xbase::Cursor& c, std::string_view field);
// Sets a numeric field to 0 when the table has it.
void ZeroFieldIfPresent(xbase::Cursor& c, std::string_view field);
// Deletes the first (or every) row of `table` for employee `empNo`; a
// table the company lacks is left alone.
void DeleteEmployeeRows(CompanyAction& action, std::string_view table, std::int64_t empNo,
                        bool all);

// The USC rates and cut-offs of an employee's last RPN: a fresh start
// clears them.
inline constexpr std::string_view kRpnUscFields[] = {fld::USCRATE1, fld::USCRATE2, fld::USCRATE3,
                                                     fld::USCRATE4, fld::USCRATE5, fld::AUCUTOF1,
                                                     fld::AUCUTOF2, fld::AUCUTOF3, fld::AUCUTOF4};

}  // namespace tv
