#pragma once
// Import of last year's data: a 2024 company carried into 2025.  Its
// company record, reference tables and employees are copied, every
// employee is reset for the new year on the emergency basis (the RPNs of
// 2025 are fetched afterwards), holiday balances are carried forward when
// asked, and the tables are packed and reindexed.
//
// Last year's companies lie in the folder "2024" beside this year's folder
// "2025" under the data root.  Three ways lead to one import:
//   - at the first start, every 2024 company whose number is still free
//     this year is offered (each into a new company of that number);
//   - "This PC": one 2024 company into the open, empty company;
//   - "Backup File": a 2024 backup archive into the open, empty company.
//
// The import is all or nothing.  The target's new files are built whole in
// a staging folder inside its "Temp" (the target's own tables, or the
// template's for a new company, with last year's files over them; the
// structure update, the resets, pack and reindex) and only then moved into
// place with the restore's journal (restore_journal.h).  A process killed
// at any point leaves the target as it was or holding the finished import;
// the next start or opening finishes or undoes an interrupted move.
//
// Last year's company is locked (its lock file, exclusively) from before
// the copy until the import has ended, so the 2024 edition cannot change
// it half-way.  A backup archive is unpacked with every check a restore
// makes of its entries (plain table file names only, no folders, links or
// absolute names, size limits) into a staging folder that is removed
// afterwards.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "company/backup.h"
#include "platform/prompts.h"

namespace tv {

class AppSettings;

// The previous edition's year and its folder beside `yearFolder`.
inline constexpr int kLastYear = 2024;
inline constexpr std::string_view kLastYearFolderName = "2024";
std::filesystem::path LastYearFolder(const std::filesystem::path& yearFolder);

// The choices of the options form ("Import Data from Last Year").
struct LastYearImportOptions {
    std::string companyName;      // "Import Company": the target's CONAME
    bool holidaysBalance = true;  // "Holidays Balance "
    bool sickLeave = true;        // "Sick Leave"
    bool disciplinary = true;     // "Disciplinary"
    bool holidayRecords = true;   // "Holiday Records"
};

// The tables copied from last year's folder, in copy order (catalogue
// names): ACCOUNT, LOOKUP, RATES1, DEPTS, DEDUCTION; DISCIP, HOLS, LEAVE
// when ticked; PRSAPROV, PRSASCHEM (when present); EMPLOYEE.
std::vector<std::string> LastYearImportTables(const LastYearImportOptions& options);

// The typed company name held to the tables' letters (TypedTexts) before
// anything is imported: trimmed, written in its Latin form once told, else
// refused (said).  False when refused.
bool SettleLastYearImportName(LastYearImportOptions& options, Prompter& prompter);

// The PRSI status code an imported employee gets from the flags of its
// record (later ones override): Director 2, fasschem 4, Minor or Retired
// 3, ClassJ 1, Contract 5, EXT_PRSI "Y" 6; none of them 0.
struct ImportedPrsiFlags {
    bool director = false, fasschem = false, minor = false, retired = false, classJ = false,
         contract = false, extPrsi = false;
};
int ImportedPrsiStatus(const ImportedPrsiFlags& flags);

// The pay interval a company without one takes from an employee's pay
// period: "F..." fortnightly (2), "M..." monthly (3), else weekly (1).
int PayIntervalOfPeriod(std::string_view payPeriod);

// True when a backup's data version is of last year: its first two
// characters (only the first when the second is ".") as a number + 2001
// give 2025.
bool IsLastYearDataVersion(std::string_view version);

// Imports the 2024 company in `fromFolder` into `target` (created from
// `templateFolder` when it holds no company).  `lastYearFolder` is the
// 2024 folder whose default "Backups", "ROS" and "Import" folders are
// emptied from the company record.  `step` runs before each stage of the
// build and before every step of the move into place (tests stop the
// process there).  The caller holds the locks and has closed the target's
// tables.  Last year's tables are refused, naming the table, before
// anything is built when one the import takes is missing (the PRSA
// providers and schemes may be), shorter than its header says or longer,
// or its header does not describe it, or when a table with memo fields has
// lost its memo file or holds notes its memo file no longer holds (the
// checks of opening a company);
// and the records of each copied table are counted against last year's.
// Messages and the audit trail name `shownSource` as where the company
// came from (the backup file the clerk chose), else `fromFolder`.
// Throws std::runtime_error on failure; the target is then as it was.
void ImportLastYearCompany(const std::filesystem::path& fromFolder,
                           const std::filesystem::path& target,
                           const std::filesystem::path& templateFolder,
                           const std::filesystem::path& lastYearFolder,
                           const LastYearImportOptions& options, Prompter& prompter,
                           const std::function<void()>& step = {},
                           const std::filesystem::path& shownSource = {});

// A company of last year: its number ("007") and CONAME ("" when it
// cannot be read).
struct LastYearCompany {
    std::string number;
    std::string name;
};
// "This PC": 001 to 999, each whose folder holds ACCOUNT.DBF (any case).
std::vector<LastYearCompany> LastYearCompanies(const std::filesystem::path& lastYearFolder);
// The start-up offer: 001 to `slotCount`, skipping numbers that exist
// this year (a company, or the tables of one whose record is missing),
// each 2024 company with a non-blank name, by number.
std::vector<LastYearCompany> ImportableLastYearCompanies(
    const std::filesystem::path& yearFolder, const std::filesystem::path& lastYearFolder,
    int slotCount);
// "NNN" + tab + "-" + tab + name: a row of the "This PC" list.
std::string LastYearListLine(const LastYearCompany& company);

// The program-wide "OfferImport" setting ("Y" or "N", default "Y") and
// the session's copy of it.  A non-blank value writes "Y" when the key is
// missing, writes the value unless it is "G", and reads the stored value
// into the copy; a blank value uses the copy alone.  True unless the copy
// is "N".
inline constexpr std::string_view kOfferImportKey = "Register/2025/OfferImport";
class OfferImportSetting {
public:
    bool operator()(AppSettings& settings, std::string_view value);
    bool operator()(std::string_view value);  // the program-wide settings
    const std::string& copy() const { return copy_; }

private:
    std::string copy_ = "Y";
};

// Texts the user sees.
inline constexpr std::string_view kImportDoneCaption = "Data Import";
inline constexpr std::string_view kImportDoneText =
    "Data imported. All employees set to Emergency Tax Basis.\r\nUse RPN Lookup to update "
    "employees PAYE Credits and Cutoffs";
inline constexpr std::string_view kImportGuardText =
    "Employee records exist!\r\r"
    "This utility cannot be used to import data where employee records already exist.";
inline constexpr std::string_view kInUseCaption = "Import from Payroll 2024";
std::string LastYearInUseText(std::string_view companyName);
inline constexpr std::string_view kNotLastYearBackupText =
    "Import Cancelled - this data is not valid for 2024";
inline constexpr std::string_view kAllImportedText = "All available companies imported";

// The work of the three ways in, without windows.  What the open company
// offers comes through `company`; the options form is `askOptions` (the
// company name proposed; nullopt for Cancel); messages go to `prompter`.
class LastYearImportController {
public:
    using AskOptions =
        std::function<std::optional<LastYearImportOptions>(const std::string& companyName)>;

    LastYearImportController(CompanyBackupServices& company, std::filesystem::path yearFolder,
                             Prompter& prompter);

    // The "This PC" list: last year's companies.
    std::vector<LastYearCompany> lastYearCompanies() const;

    // The import guard: true when the open company has no employee
    // record; otherwise the error is shown and the result is false.
    bool guardPasses();

    // "Import" of "This PC" on last year's company `company`: true when
    // the import ran to its end.
    bool importFromThisPC(const LastYearCompany& company, const AskOptions& askOptions);

    // "Restore and  Import" of `archive` into the open company.
    bool importFromBackup(const std::filesystem::path& archive, const AskOptions& askOptions);
    // The backup chooser's folder ("2024/Backups" when it exists, else the
    // data root) and the newest "TVP*.zip" in it by name.
    std::filesystem::path backupFolder() const;
    std::optional<std::filesystem::path> preselectedBackup() const;

    // "Import" of the start-up offer: each row into a new company of its
    // number (when `askOptions` gives options).  Returns the numbers done.
    std::vector<std::string> importOffered(const std::vector<LastYearCompany>& rows,
                                           const AskOptions& askOptions);

    // Tests stop the process here (ImportLastYearCompany's step); the
    // backup's password; what an extraction may take.
    std::function<void()> onStep;
    std::function<std::string()> askPassword;
    ZipExtractLimits extractLimits = RestoreExtractLimits();
    // Runs after an import into the open company (the session switches
    // its mid-year start-up off).
    std::function<void()> afterImport;
    // What the last failure was (also shown to the user).
    std::string lastError;

private:
    // `shown` names the source in messages when it is not `from` (the
    // backup an unpacked copy came from).
    bool runImport(const std::filesystem::path& from, const std::filesystem::path& target,
                   LastYearImportOptions options, const std::filesystem::path& shown = {});

    CompanyBackupServices& company_;
    std::filesystem::path yearFolder_;
    Prompter& prompter_;
};

}  // namespace tv
