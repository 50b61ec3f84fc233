#include "company/company_open.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "company/backup.h"
#include "company/company_backup_services.h"
#include "company/identifier_tables.h"
#include "company/older_payment_settings.h"
#include "company/pay_periods_tables.h"
#include "company/rate_code_tables.h"
#include "company/rebuild_cumulatives.h"
#include "company/restore_journal.h"
#include "company/submission_state.h"
#include "data/cert_credentials.h"
#include "data/company_action.h"
#include "data/company_lock.h"
#include "data/company_options.h"
#include "data/company_session.h"
#include "data/data_module.h"
#include "data/data_path.h"
#include "data/data_root.h"
#include "data/null_init.h"
#include "data/program_switches.h"
#include "data/scrambler_keys.h"
#include "data/table_files.h"
#include "data/table_names.h"
#include "data/table_update.h"
#include "data/tag_keys.h"
#include "platform/app_settings.h"
#include "platform/file_names.h"
#include "platform/folder_tree.h"
#include "platform/prompts.h"
#include "platform/status_display.h"
#include "platform/values/clock.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "rules/edition.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRosSection = "ROS";

// The key of the support password when the setting is missing.
constexpr std::int64_t kDefaultSupportPasswordKey = 7919;
constexpr std::string_view kSupportPasswordKeySetting = "Support/PasswordKey";

// A copy of a company holds at least this many table files.
constexpr int kMinimumCompanyFiles = 26;

bool StartsWithDot(const fs::path& p) {
    const std::string name = p.filename().string();
    return !name.empty() && name.front() == '.';
}

bool IsLockFile(const fs::path& p) {
    return SameNameIgnoringCase(p.filename().string(), kCompanyLockFileName);
}

bool IsMarkerFile(const fs::path& p) {
    return SameNameIgnoringCase(p.filename().string(), kOpenCompanyMarkerName);
}

// A company lock taken by one step: released when the step ends, however
// it ends, unless it is handed on (take).
struct HeldLock {
    int fd = -1;
    explicit HeldLock(int handle = -1) : fd(handle) {}
    ~HeldLock() { CloseCompanyLockFile(fd); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return fd >= 0; }
    void release() { CloseCompanyLockFile(fd); }
    int take() {
        const int handle = fd;
        fd = -1;
        return handle;
    }
};

bool AskConfirm(Prompter& prompter, std::string_view message, bool defaultNo) {
    return prompter.confirm(message, {}, defaultNo);
}

// The first ACCOUNT row of a company folder, read without opening the
// company: the table is opened shared and closed again.  The open
// company's tables are shared by the whole process, so its own ACCOUNT is
// read through the company database and left open for the cursors that
// use it.
template <typename Fn>
auto ReadAccountOfFolder(CompanySession& session, const fs::path& folder, Fn fn) {
    std::error_code ec;
    const fs::path open = session.DataPath();
    if (!open.empty() && fs::equivalent(folder, open, ec)) {
        xbase::Cursor account = session.Data().PayrollData().cursor(tbl::Account);
        const bool hasRow = account.first();
        return fn(account, hasRow);
    }
    xbase::Database db(folder, DataModuleEngineSettings());
    xbase::Cursor account = db.cursor(tbl::Account, xbase::OpenMode::Shared);
    const bool hasRow = account.first();
    auto result = fn(account, hasRow);
    db.closeAll();
    return result;
}

// The stored company password, or nullopt when the ACCOUNT table cannot be
// read (so that a damaged company is never taken for one without a
// password).
std::optional<std::string> ReadStoredPassword(CompanySession& session, const fs::path& folder) {
    try {
        return ReadAccountOfFolder(session, folder, [](xbase::Cursor& account, bool hasRow) {
            if (!hasRow) return std::string();
            if (account.hasField(fld::COMP_EPW) && !IsBlankText(account.getString(fld::COMP_EPW)))
                return UnscrambleText(account.getString(fld::COMP_EPW),
                                      ScramblerKey(ScrambledPassword::Company));
            return account.getString(fld::PASSWORD);
        });
    } catch (const std::runtime_error&) {
    }
    // The engine cannot read the table: the file itself may still tell.
    const auto account = FindFileIgnoringCase(folder, kAccountFileName);
    if (!account) return std::nullopt;
    const std::optional<std::string> scrambled = ReadFirstRecordField(*account, fld::COMP_EPW);
    if (scrambled && !IsBlankText(*scrambled))
        return UnscrambleText(*scrambled, ScramblerKey(ScrambledPassword::Company));
    return ReadFirstRecordField(*account, fld::PASSWORD);
}

// The lock of a company could not be taken: in use by another user, or
// no write access to its folder (the lock file cannot be made).
void ReportLockFailure(Prompter& prompter, const fs::path& folder, std::string_view inUseText,
                       std::string_view caption = {}) {
    const std::string problem = CompanyLockFileProblem(folder);
    if (problem.empty())
        prompter.warning(inUseText, caption);
    else
        prompter.error(NoWriteAccessText(folder, problem), caption);
}

void ReportUnreadableCompany(Prompter& prompter, const fs::path& folder) {
    prompter.error("The company details in " + folder.string() +
                       " cannot be read.\r\nThe company file may be damaged or in use by "
                       "another program.",
                   kProgramTitle);
}

// VERSION of the open company's first ACCOUNT row, trimmed; "" without a row.
std::string ReadOpenVersion(CompanySession& session) {
    TableDataset& ds = session.Data().Dataset("ParamVersionCheck");
    std::string version;
    xbase::Cursor& account = ds.Open();
    if (account.first()) version = TrimBlanks(account.getString(fld::VERSION));
    ds.Close();
    return version;
}

// The year of DATE_START of the first TAXCAL row; 0 when the calendar is
// empty or its first date is blank.
int FirstTaxCalendarYear(CompanySession& session) {
    TableDataset& ds = session.Data().Dataset("tblTaxCal");
    int year = 0;
    xbase::Cursor& taxCal = ds.Open();
    if (taxCal.first()) {
        const Date start = taxCal.getDate(fld::DATE_START);
        if (!start.isBlank()) year = start.year();
    }
    ds.Close();
    return year;
}

// Edits the first ACCOUNT row of the open company (appending one when the
// table is empty), posts it in the caller's action and closes the dataset.
template <typename Fn>
void EditOpenAccount(CompanyAction& /*action*/, CompanySession& session, Fn fn) {
    TableDataset& ds = session.Data().Dataset("tblAccount");
    xbase::Cursor& account = ds.Open();
    try {
        if (account.first())
            account.edit();
        else
            account.append();
        fn(account);
        account.post();
    } catch (...) {
        if (account.state() != xbase::Cursor::State::Browse) account.cancel();
        ds.Close();
        throw;
    }
    ds.Close();
}

// Every company file closed, the data path kept (the structure update and
// the backup work on the closed files of the folder).
void CloseFilesKeepPath(CompanySession& session) {
    session.Data().CloseFiles();
}

// The end of every refused opening: nothing of the company stays in use.
void RefuseOpening(CompanySession& session) {
    try {
        CloseCompanyFiles(session);
    } catch (const std::exception&) {
    }
    session.SetActive(false);
    session.ReleaseLock();
}

void ReportFailedStructureUpdate(Prompter& prompter) {
    prompter.warning(
        "Data structure update failed.\r\nThe company has not been opened. Its data as it was "
        "before the update is kept in the backup folder \"UpdateBackups\".\r\nPlease contact "
        "Tallyvane Support.",
        "Data Structure Update");
}

// A Banks table for a company that lacks one: the template's, with its
// index and memo files.  Returns the files copied in.
std::vector<fs::path> CopyBanksFromTemplate(const fs::path& folder) {
    std::vector<fs::path> copied;
    const std::string banksFile = std::string(tbl::Banks) + ".dbf";
    if (FindFileIgnoringCase(folder, banksFile)) return copied;
    const fs::path templ = TemplateCompanyFolder();
    if (!FindFileIgnoringCase(templ, banksFile)) return copied;
    for (const char* ext : {".dbf", ".cdx", ".fpt"}) {
        const auto source = FindFileIgnoringCase(templ, std::string(tbl::Banks) + ext);
        if (!source) continue;
        std::error_code ec;
        fs::copy_file(*source, folder / source->filename(), fs::copy_options::overwrite_existing,
                      ec);
        if (!ec) copied.push_back(folder / source->filename());
    }
    return copied;
}

void CreateMarker(const fs::path& folder) {
    if (OpenCompanyMarkerPresent(folder)) return;
    std::ofstream(folder / std::string(kOpenCompanyMarkerName)).close();
}

// Step 12: the settings the open company's ACCOUNT row brings.
void ApplyAccountSettings(CompanySession& session, Prompter& prompter) {
    TableDataset& ds = session.Data().Dataset("tblAccount");
    xbase::Cursor& account = ds.Open();
    bool anonymised = false;
    if (account.first()) {
        ProgramSwitches& switches = session.Switches();
        switches.SetMidYearStartup(account.hasField(fld::ALLOW_MYS) &&
                                   account.getBool(fld::ALLOW_MYS));
        // Set from each company as it opens, so that one company's choice
        // never carries over to the next.
        switches.SetIrishPayslips(switches.BilingualCommandLine() ||
                                  TrimBlanks(account.getString(fld::LANGUAGE)) == "G");
        if (const auto size = static_cast<int>(account.getInt(fld::FntSize)); size != 0)
            switches.SetFormFontSize(size);
        anonymised = TrimBlanks(account.getString(fld::ANONDATA)) == "Y";
    }
    ds.Close();
    if (anonymised)
        prompter.information(
            "The personal data in this company has been anonymized - it cannot be used for "
            "Payroll Processing.",
            "Notice: Anonymized Data");
}

// A folder name below the year folder: one plain name.
bool IsPlainFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The folder holds the company lock file and nothing else.
bool HoldsOnlyLockFile(const fs::path& folder) {
    std::error_code ec;
    bool lockFile = false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsLockFile(it->path())) return false;
        lockFile = true;
    }
    return lockFile && !ec;
}

// Deletes the files of a folder whose names do not begin with "."; the
// lock file is kept when `keepLock`.  Returns the number of failures.
int DeleteFolderFiles(const fs::path& folder, bool keepLock, bool stopAtFirstFailure) {
    int failures = 0;
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code st;
        if (!entry.is_regular_file(st) && !entry.is_symlink(st)) continue;
        if (StartsWithDot(entry.path())) continue;
        if (keepLock && IsLockFile(entry.path())) continue;
        files.push_back(entry.path());
    }
    if (ec) return 1;
    for (const fs::path& file : files) {
        std::error_code rm;
        if (!fs::remove(file, rm) || rm) {
            ++failures;
            if (stopAtFirstFailure) break;
        }
    }
    return failures;
}

// The packed copies a Compress left behind when it was stopped (the
// engine renames a finished copy over its table, so a copy still there is
// never needed).
void RemovePackLeftovers(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = UpperAscii(it->path().filename().string());
        std::error_code st;
        if (name.ends_with(".DBF.PACK") && it->is_regular_file(st)) leftovers.push_back(it->path());
    }
    for (const fs::path& p : leftovers) fs::remove(p, ec);
}

// Puts back whole a company whose restore was interrupted, removes what
// finished or interrupted work left behind, and tells the user what was
// done.  The caller holds the company lock and has none of its tables
// open.  nullopt when the company cannot be put back: it must not be
// opened then (the user has been told).
std::optional<RestoreRecoveryResult> RecoverCompanyFiles(const fs::path& folder,
                                                         std::string_view nnn, Prompter& prompter) {
    RestoreRecoveryResult result;
    try {
        result = RecoverRestore(folder);
    } catch (const std::exception& e) {
        prompter.error(
            "Company " + std::string(nnn) +
                " cannot be opened: a restore of it was interrupted and cannot be finished or "
                "undone.\r\n\r\n" +
                e.what() + "\r\n\r\nNothing has been changed. Please contact Tallyvane Support.",
            kProgramTitle);
        return std::nullopt;
    }
    RemovePackLeftovers(folder);
    RecoverInterruptedRestructure(folder, prompter);
    const std::string message = RestoreRecoveryMessage(result, nnn);
    if (!message.empty()) prompter.warning(message, "Restore Interrupted");
    return result;
}

// The table files of the company hold every record their headers count
// (data/table_files.h); otherwise the user is told which tables lack how
// many records and pointed to Restore, and nothing is changed.
bool TablesAreWhole(const fs::path& folder, std::string_view nnn, Prompter& prompter) {
    const std::vector<TableShortfall> shortfalls = CheckTableFileLengths(folder);
    if (shortfalls.empty()) return true;
    std::string text = "Company " + std::string(nnn) + " cannot be opened: " +
                       (shortfalls.size() == 1 ? "one of its tables is damaged."
                                               : "some of its tables are damaged.");
    for (const TableShortfall& s : shortfalls) {
        text += "\r\n\r\n" + s.table + ": ";
        if (s.headerIncomplete) {
            text += "the file " + s.file.filename().string() + " is shorter than its own header.";
            continue;
        }
        if (!s.headerProblem.empty()) {
            text += s.headerProblem;
            continue;
        }
        const std::uint32_t missing = s.missing();
        text += "its header counts " + std::to_string(s.headerCount) +
                " records but the file holds only " + std::to_string(s.recordsInFile) + ", so " +
                std::to_string(missing) + (missing == 1 ? " record is" : " records are") +
                " missing.";
    }
    text +=
        "\r\n\r\nNothing in the company has been changed.  Restore the company from a backup "
        "made before the damage: select it in the company list and choose Restore.";
    prompter.error(text, "Damaged Company Data");
    return false;
}

// The tables the company must have and lacks, and the memo files its
// tables need and lack, are named, and nothing is changed: an update would
// make them anew, empty, and the company would open without their records
// or texts.  False after the message.
bool RequiredTablesPresent(const std::vector<std::string>& missing,
                           const std::vector<std::string>& memosMissing, std::string_view nnn,
                           Prompter& prompter) {
    if (missing.empty() && memosMissing.empty()) return true;
    const std::size_t count = missing.size() + memosMissing.size();
    std::string text = "Company " + std::string(nnn) + " cannot be opened: " +
                       (count == 1 ? "one of its table files is missing."
                                   : "some of its table files are missing.");
    for (const std::string& table : missing)
        text += "\r\n\r\n" + table + ": the file " + UpperAscii(table) + ".DBF is not there.";
    for (const std::string& table : memosMissing)
        text += "\r\n\r\n" + table + ": the file " + UpperAscii(table) +
                ".FPT, which holds the texts of the table's memo fields, is not there.";
    text +=
        "\r\n\r\nNothing in the company has been changed.  Restore the company from a backup "
        "made before the loss: select it in the company list and choose Restore.";
    prompter.error(text, "Damaged Company Data");
    return false;
}

// A folder that holds a company's tables but not its ACCOUNT file is a
// damaged company, not a free slot: creating a company there would delete
// those tables.  The lock is taken first, so that a restore interrupted
// half-way (which moves ACCOUNT aside for a moment) is put back before the
// folder is judged.  True when the opening goes no further (refused, after
// its message); false when the folder now holds a company to open, or
// holds no company and may be created.
bool RefuseCompanyWithoutAccount(const fs::path& folder, std::string_view nnn, Prompter& prompter) {
    if (!HoldsCompanyTables(folder) && !RestoreNeedsRecovery(folder)) return false;
    HeldLock lock(OpenCompanyLockFile(true, folder));
    if (!lock.held()) {
        ReportLockFailure(prompter, folder, "Another user has exclusive use of this company");
        return true;
    }
    if (!RecoverCompanyFiles(folder, nnn, prompter)) return true;
    if (CompanyHasAccount(folder) || !HoldsCompanyTables(folder)) return false;
    prompter.error("Company " + std::string(nnn) +
                       " cannot be opened: its company record is missing.\r\n\r\n" +
                       std::string(tbl::Account) + ": the file " + UpperAscii(tbl::Account) +
                       ".DBF is not there, but the folder " + folder.string() +
                       " holds the company's other tables.\r\n\r\nNothing in the company has "
                       "been changed, and no new company is created over its tables.  If you "
                       "have a backup made before the loss, create a company on a free number "
                       "and restore the backup into it; otherwise please contact Tallyvane "
                       "Support.",
                   "Damaged Company Data");
    return true;
}

// "6 employees and 24 payments": what the employee and payment tables of
// a folder hold, as far as their files can be counted; a table that holds
// none or cannot be counted is left out, and "" when both are.
std::string HeldRecordsText(const fs::path& folder) {
    auto count = [&folder](std::string_view table, std::string_view one,
                           std::string_view many) -> std::string {
        const auto dbf = FindFileIgnoringCase(folder, std::string(table) + ".DBF");
        const std::optional<std::uint32_t> n = dbf ? LiveRecordCount(*dbf) : std::nullopt;
        if (!n || *n == 0) return {};
        return std::to_string(*n) + " " + std::string(*n == 1 ? one : many);
    };
    const std::string employees = count(tbl::Employee, "employee", "employees");
    const std::string payments = count(tbl::Payment, "payment", "payments");
    if (employees.empty() || payments.empty()) return employees + payments;
    return employees + " and " + payments;
}

// The warning before a folder holding a company's tables without its
// ACCOUNT file is deleted: what is missing, what would be lost.
std::string DamagedCompanyDeletionText(const fs::path& folder, std::string_view nnn) {
    const std::string held = HeldRecordsText(folder);
    return "Company " + std::string(nnn) + " is damaged: its company record is missing.\r\n\r\n" +
           std::string(tbl::Account) + ": the file " + UpperAscii(tbl::Account) +
           ".DBF is not there, but the folder " + folder.string() +
           " holds the company's other tables" + (held.empty() ? "" : ", with " + held) +
           ".  Without the company record its password cannot be checked.\r\n\r\nDeleting the "
           "company removes those tables for good.  Unless you have a backup of it, please "
           "contact Tallyvane Support before you delete it.";
}

// Memos that point at no text are named, table and record, with the way
// back to them; the company opens all the same, those memos read blank
// and stay in the files as they are until a new text is typed.
void ReportUnreadableMemos(const fs::path& folder, std::string_view nnn, Prompter& prompter) {
    const std::vector<UnreadableMemo> memos = FindUnreadableMemos(folder);
    if (memos.empty()) return;
    constexpr std::size_t kListed = 10;
    std::string text =
        "Company " + std::string(nnn) + ": " +
        (memos.size() == 1 ? "one note cannot be read."
                           : std::to_string(memos.size()) + " notes cannot be read.");
    for (std::size_t i = 0; i < memos.size() && i < kListed; ++i) {
        const UnreadableMemo& m = memos[i];
        text += "\r\n\r\n" + m.table + " record " + std::to_string(m.record) + ", " + m.field +
                ": " + m.reason;
    }
    if (memos.size() > kListed)
        text += "\r\n\r\n... and " + std::to_string(memos.size() - kListed) + " more.";
    text +=
        "\r\n\r\nThese notes are shown blank and are left in the files as they are: saving a "
        "record does not overwrite them unless a new note is typed.  To get them back, restore "
        "the company from a backup made before the damage: select it in the company list and "
        "choose Restore.";
    prompter.warning(text, "Damaged Company Data");
}

// The audit line of a recovery, in the company the data path points at.
void AuditRecovery(CompanySession& session, const RestoreRecoveryResult& r) {
    if (r.outcome != RestoreRecovery::RolledBack && r.outcome != RestoreRecovery::Completed) return;
    const std::string archive = fs::path(r.archive).filename().string();
    CompanyAction action(session.PayrollData());
    if (r.outcome == RestoreRecovery::RolledBack)
        action.audit("Util", "Restore interrupted - files put back", archive, "G");
    else
        action.audit("Util", "Data Restored " + r.companyName, archive + " (completed on recovery)",
                     "G");
    action.commit();
}

// One audit row of the opening that stands alone, in an action of its own.
void AuditOpeningStep(CompanySession& session, std::string_view audAction, std::string_view det1,
                      std::string_view det2) {
    CompanyAction action(session.PayrollData());
    action.audit(audAction, det1, det2, "G");
    action.commit();
}

}  // namespace

// ---------------------------------------------------------------------------
// Folders and names

std::string CompanyNumberText(int companyNo) {
    return ZeroPadInt(companyNo, 3);
}

fs::path CompanyFolder(int companyNo) {
    return YearFolder() / CompanyNumberText(companyNo);
}

fs::path CompanyFolder(std::string_view companyNo) {
    return YearFolder() / std::string(companyNo);
}

fs::path TemplateCompanyFolder() {
    return YearFolder() / std::string(kTemplateCompanyFolder);
}

bool CompanyHasAccount(const fs::path& folder) {
    return FindFileIgnoringCase(folder, kAccountFileName).has_value();
}

bool HoldsCompanyTables(const fs::path& folder) {
    const std::vector<std::string> files = CatalogueFilesPresent(folder);
    return std::any_of(files.begin(), files.end(),
                       [](const std::string& n) { return !UpperAscii(n).ends_with(".CDX"); });
}

bool OpenCompanyMarkerPresent(const fs::path& folder) {
    return FindFileIgnoringCase(folder, kOpenCompanyMarkerName).has_value();
}

std::string ReadCompanyName(CompanySession& session, const fs::path& folder) {
    const auto account = FindFileIgnoringCase(folder, kAccountFileName);
    if (!account)
        return std::string(HoldsCompanyTables(folder) ? kCompanyAccountMissingName
                                                      : kCompanyNotInUse);
    std::string name;
    try {
        name = ReadAccountOfFolder(session, folder, [](xbase::Cursor& acc, bool hasRow) {
            return hasRow ? TrimBlanks(acc.getString(fld::CONAME)) : std::string();
        });
    } catch (const std::runtime_error&) {
        const std::optional<std::string> raw = ReadFirstRecordField(*account, fld::CONAME);
        if (!raw)
            return CompanyLockHeldElsewhere(folder) ? "(Company In Use)"
                                                    : std::string(kCompanyUnreadable);
        name = TrimBlanks(*raw);
    }
    // The company this process has open holds its own lock: not "in use".
    std::error_code ec;
    const fs::path open = session.DataPath();
    const bool ours = !open.empty() && fs::equivalent(folder, open, ec);
    if (!ours && CompanyLockHeldElsewhere(folder)) name += " " + std::string(kCompanyInUseMark);
    return name;
}

bool DataVersionIsLater(std::string_view version) {
    return DataVersionIsLaterThan(version, kDataVersion);
}

bool StructureUpdateDue(const xbase::Database& payrollData, std::string_view version) {
    return TrimBlanks(version) != kDataVersion || !CompanyTablesMatchCatalogue(payrollData);
}

// ---------------------------------------------------------------------------
// Passwords

std::string SupportPassword(Date today) {
    std::int64_t key =
        AppSettings().integer(kSupportPasswordKeySetting, kDefaultSupportPasswordKey);
    if (key <= 0) key = kDefaultSupportPasswordKey;
    key %= 1000003;
    const std::int64_t day = today.isBlank() ? 0 : today.serial();
    std::int64_t v = (day * key + key * 37) % 899900;
    if (v < 0) v += 899900;
    return std::to_string(100 + v);  // three to six digits
}

std::string SupportPassword() {
    return SupportPassword(ClockToday());
}

bool CompanyPasswordAccepted(std::string_view typed, std::string_view expected,
                             std::string_view support) {
    auto first8 = [](std::string_view s) {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().left(8);
    };
    const QString entry = first8(typed);
    if (entry == first8(TrimBlanks(expected))) return true;
    return !support.empty() && entry == first8(support);
}

std::string GetStoredCompanyPassword(CompanySession& session, std::string_view companyNo) {
    const fs::path folder = CompanyFolder(companyNo);
    if (!CompanyHasAccount(folder)) return {};
    return ReadStoredPassword(session, folder).value_or(std::string());
}

SafetyBackup SilentCompanyBackup(CompanySession& session, std::string_view companyNo,
                                 Prompter& prompter) {
    DataModuleBackupServices services(session.Data(), prompter);
    BackupController controller(services, BackupAction::Backup, CompanyArchiveBaseName(companyNo),
                                false, prompter);
    if (!controller.silentBackupArchive()) return {std::nullopt, controller.lastError};
    return {controller.archivePath, {}};
}

// ---------------------------------------------------------------------------
// Opening

namespace {

// The checks of an opening before anything of the company is read, with
// the company's lock taken: an interrupted restore put back, the tables
// whole, the password, the options file writable; memos that cannot be
// read named.  The lock passes to the session; nullopt (the lock
// released) when the opening is refused.
std::optional<RestoreRecoveryResult> LockCompanyForOpening(CompanySession& session,
                                                           const fs::path& folder,
                                                           const std::string& nnn,
                                                           const CompanyOpenHooks& hooks,
                                                           Prompter& prompt) {
    HeldLock lock(OpenCompanyLockFile(true, folder));
    if (!lock.held()) {
        ReportLockFailure(prompt, folder, "Another user has exclusive use of this company");
        return std::nullopt;
    }
    // A folder that takes no new file cannot be opened (every opening
    // writes); say so before anything else fails on it.
    if (const std::string why = FolderWriteProblem(folder); !why.empty()) {
        prompt.error(NoWriteAccessText(folder, why));
        return std::nullopt;
    }
    const std::optional<RestoreRecoveryResult> recovered = RecoverCompanyFiles(folder, nnn, prompt);
    if (!recovered || !TablesAreWhole(folder, nnn, prompt)) {
        lock.release();
        return std::nullopt;
    }
    const std::optional<std::string> stored = ReadStoredPassword(session, folder);
    if (!stored) {
        lock.release();
        ReportUnreadableCompany(prompt, folder);
        return std::nullopt;
    }
    if (!hooks.askPassword || !hooks.askPassword(1, nnn, *stored)) {
        lock.release();
        return std::nullopt;
    }
    // Opening writes the options file (after a reindex, and for the
    // revenue settings): one that cannot be written is reported before
    // anything changes, not after the reindex has run.
    if (const std::string problem = OptSettingsWriteProblem(folder); !problem.empty()) {
        lock.release();
        prompt.error(
            "Company " + nnn + " cannot be opened: its options file cannot be written.\r\n\r\n" +
                problem +
                "\r\n\r\nNothing in the company has been changed.  Make sure you may write to "
                "the folder " +
                folder.string() + " and its file OptSettings.ini, then open the company again.",
            kProgramTitle);
        return std::nullopt;
    }
    ReportUnreadableMemos(folder, nnn, prompt);
    TellUntoldConvertedValues(folder, prompt);
    session.ReleaseLock();
    session.SetLockHandle(lock.take());
    return recovered;
}

// The open company's data are of this tax year and of no later edition;
// false after the message.
bool OpenedDataFits(CompanySession& session, const std::string& version, Prompter& prompt) {
    const int calendarYear = FirstTaxCalendarYear(session);
    if (calendarYear != kTaxYear) {
        prompt.message("Tax Calendar Year is " + std::to_string(calendarYear) + " - " +
                           std::to_string(kTaxYear) + " expected.",
                       "Tax Calendar Year", PromptIcon::Warning, {PromptButton::Ok});
        return false;
    }
    if (DataVersionIsLater(version)) {
        prompt.warning(
            "This company was last opened in a later version of Tallyvane Payroll.\r\nIt "
            "cannot be opened in this version as it would cause a loss of data.");
        return false;
    }
    return true;
}

// The tables the opening needs and the company lacks: any table but those
// its data version did not have yet, and the bank list, which the opening
// copies from the template when it updates or rebuilds the company.
std::vector<std::string> TablesMissingForOpening(CompanySession& session, const fs::path& folder,
                                                 const std::string& version, bool markerPresent) {
    std::vector<std::string> missing = RequiredTablesMissing(folder, version);
    const bool banksFromTemplate =
        (markerPresent || StructureUpdateDue(session.PayrollData(), version)) &&
        FindFileIgnoringCase(TemplateCompanyFolder(), std::string(tbl::Banks) + ".dbf");
    if (banksFromTemplate)
        std::erase_if(missing,
                      [](const std::string& t) { return SameNameIgnoringCase(t, tbl::Banks); });
    return missing;
}

// The tables whose records file has memo fields while the folder lacks
// their memo file: their texts cannot be read, and an update would make
// the file anew, empty.  A table of an earlier build without a memo field
// needs none.
std::vector<std::string> MemoFilesMissing(CompanySession& session, const fs::path& folder) {
    std::vector<std::string> missing;
    for (const CatalogueTable& table : CompanyCatalogue()) {
        const std::string name(table.name);
        if (!FindFileIgnoringCase(folder, name + ".DBF") ||
            FindFileIgnoringCase(folder, name + ".FPT"))
            continue;
        std::vector<xbase::FieldDef> fields;
        try {
            fields = session.PayrollData().readStructure(table.name);
        } catch (const std::runtime_error&) {
            continue;  // a damaged header is reported where the table is read
        }
        if (std::any_of(fields.begin(), fields.end(),
                        [](const xbase::FieldDef& f) { return f.type == 'M'; }))
            missing.push_back(name);
    }
    return missing;
}

// The safety backup of an outdated company; nullopt after the message
// when it failed.
std::optional<fs::path> TakeSafetyBackup(CompanySession& session, const std::string& nnn,
                                         const CompanyOpenHooks& hooks, Prompter& prompt) {
    CloseFilesKeepPath(session);
    const SafetyBackup safety = hooks.silentBackup ? hooks.silentBackup(nnn) : SafetyBackup{};
    if (safety.archive) return safety.archive;
    std::string text =
        "Data structure update required.\r\nTo protect your data a backup is "
        "required before this company can be updated.\r\nPlease make a Backup and "
        "try to open again.";
    if (!safety.problem.empty()) text += "\r\n\r\n" + safety.problem;
    prompt.message(text, "Data Structure Update - Backup Failed", PromptIcon::Warning,
                   {PromptButton::Ok});
    return std::nullopt;
}

// The structure update of an outdated company, after its safety backup;
// false after the message.
bool UpdateOutdatedCompany(CompanySession& session, const std::string& version,
                           const fs::path& safety, Prompter& prompt) {
    CloseFilesKeepPath(session);
    // Noted before the update can give the payments their fields, so that
    // however it ends the next opening still records them.
    NoteOlderPaymentSettingsDue(session.PayrollData(), session.DataPath());
    // The update stamps the new version only when every table is in the
    // new structure; a partial update must not be opened as if it were
    // complete.
    if (!UpdateSystemFiles(session.Data(), kStructureUpdate, prompt)) {
        ReportFailedStructureUpdate(prompt);
        return false;
    }
    // The line names the safety backup: the company as it was, which
    // Restore takes back in its older version.
    CompanyAction action(session.PayrollData());
    action.audit(
        "Gen", "Data Structure Update",
        version + " to " + std::string(kDataVersion) + ", backup " + safety.filename().string(),
        "G");
    EditOpenAccount(action, session, [](xbase::Cursor& account) {
        account.setString(fld::VERSION, kDataVersion);
        account.setString(fld::EMPREGNO, UpperAscii(account.getString(fld::EMPREGNO)));
    });
    action.commit();
    return true;
}

// A company of an older data version, or one not closed properly when
// last used, is brought up to date (structure update) or reindexed and
// rebuilt before the user gets in; false after the message.
bool BringCompanyUpToDate(CompanySession& session, const fs::path& folder, const std::string& nnn,
                          const std::string& version, bool markerPresent,
                          const CompanyOpenHooks& hooks, Prompter& prompt) {
    const bool outdated = StructureUpdateDue(session.PayrollData(), version);
    if (markerPresent)
        prompt.warning(
            "This company was not closed properly when last used. Data may be lost.\r\nA "
            "reindex and rebuild will run before opening the company.\r\nPlease check that "
            "the data entered in the last session has been saved.");
    // The bank list goes into the safety backup with the company's tables;
    // an opening refused for want of that backup takes it out again and
    // writes nothing else.
    std::vector<fs::path> banks;
    if (outdated || markerPresent) banks = CopyBanksFromTemplate(folder);
    std::optional<fs::path> safety;
    if (outdated && !(safety = TakeSafetyBackup(session, nnn, hooks, prompt))) {
        for (const fs::path& file : banks) {
            std::error_code ec;
            fs::remove(file, ec);
        }
        return false;
    }
    if (markerPresent)
        AuditOpeningStep(session, "Uti", "Company not closed properly", "when last used");
    if (outdated && !UpdateOutdatedCompany(session, version, *safety, prompt)) return false;
    if (markerPresent) {
        CloseFilesKeepPath(session);
        UpdateSystemFiles(session.Data(), kReindexTables, prompt);
        AuditOpeningStep(session, "Gen", "Reindex Data Files", version);
        WriteOptSetting(session.DataPath(), "Reindex21", kRosSection, 1);
    }
    // Also when an update stopped before it: the older payments get their
    // settings before the company is open to any change of the flags they
    // would otherwise be read from.
    RecordOlderPaymentSettings(session.PayrollData(), session.DataPath());
    if (markerPresent && !CumulativesMatchPayments(session.PayrollData()))
        RebuildCumulativesSilent(session.PayrollData(), prompt);
    return true;
}

// The last steps of an opening: rate codes, the data checks, the
// company's settings, the audit line and the open-company marker.
void FinishOpening(CompanySession& session, const fs::path& folder, const std::string& version,
                   Prompter& prompt) {
    if (AssignRateCodes(session.PayrollData(), true, prompt))
        AssignRateCodes(session.PayrollData(), false, prompt);
    if (CheckCompanyDataOnOpen(session.Data(), version))
        prompt.error(
            "Error 2001\r\nThere is a serious problem with your data.\r\nPlease "
            "contact Tallyvane Support - " +
                std::string(kSupportTelephone),
            kProgramTitle);
    ApplyAccountSettings(session, prompt);
    {
        CompanyAction action(session.PayrollData());
        RaiseNextEmployeeNumber(action);
        action.audit("Gen", "Open Company", "", "G");
        action.commit();
    }
    CreateMarker(folder);
    session.Data().CloseDatasets();
}

}  // namespace

OpenOutcome OpenCompany(CompanySession& session, int companyNo, const CompanyOpenHooks& hooks,
                        Prompter& prompt) {
    const std::string nnn = CompanyNumberText(companyNo);
    const fs::path folder = CompanyFolder(nnn);
    const bool markerPresent = OpenCompanyMarkerPresent(folder);
    session.SetDemoCompany(nnn == kDemoCompanyNumber);

    if (IsCompanyInVirtualStore(nnn)) {
        prompt.error(
            "Error No: 2002\r\n\r\nWindows has moved some of your data to the Virtual "
            "Store.\r\nPlease contact Tallyvane Support\r\n" +
                std::string(kSupportTelephone) + "\r\n" + std::string(kSupportEmailAddress) +
                "\r\n\r\nEmail with your user number and phone number and we will call "
                "you back",
            kProgramTitle);
        return OpenOutcome::Stay;
    }
    if (!CompanyHasAccount(folder)) {
        if (RefuseCompanyWithoutAccount(folder, nnn, prompt)) return OpenOutcome::Stay;
        if (!CompanyHasAccount(folder)) return CreateCompany(session, companyNo, hooks, prompt);
    }

    const std::optional<RestoreRecoveryResult> recovered =
        LockCompanyForOpening(session, folder, nnn, hooks, prompt);
    if (!recovered) return OpenOutcome::Stay;

    try {
        session.SetDataPath(folder);
        session.SetActive(true, companyNo);
        AuditRecovery(session, *recovered);
        const std::string version = ReadOpenVersion(session);
        // Data of a later edition is refused as such below.
        if (!DataVersionIsLater(version) &&
            !RequiredTablesPresent(TablesMissingForOpening(session, folder, version, markerPresent),
                                   MemoFilesMissing(session, folder), nnn, prompt)) {
            RefuseOpening(session);
            return OpenOutcome::Stay;
        }
        if (!OpenedDataFits(session, version, prompt) ||
            !BringCompanyUpToDate(session, folder, nnn, version, markerPresent, hooks, prompt)) {
            RefuseOpening(session);
            return OpenOutcome::Stay;
        }
        FinishOpening(session, folder, version, prompt);
        return OpenOutcome::Opened;
    } catch (const std::runtime_error& e) {
        prompt.error("Company " + nnn + " could not be opened.\r\n\r\n" + e.what(), kProgramTitle);
        RefuseOpening(session);
        return OpenOutcome::Stay;
    }
}

// ---------------------------------------------------------------------------
// Creating

OpenOutcome CreateCompany(CompanySession& session, int companyNo, const CompanyOpenHooks& /*hooks*/,
                          Prompter& prompt) {
    const std::string nnn = CompanyNumberText(companyNo);
    const fs::path folder = CompanyFolder(nnn);
    if (nnn == kDemoCompanyNumber) {
        prompt.information("Reserved for Demonstration Company - creation not allowed");
        return OpenOutcome::Stay;
    }
    if (!AskConfirm(prompt, "Create new company?", false)) return OpenOutcome::Stay;

    // The lock is taken before anything in the folder changes: a folder
    // somebody else is using must not be emptied under them, and nobody may
    // open the company while the template is copied into it.
    std::error_code ec;
    const bool existed = fs::is_directory(folder, ec);
    if (!existed && (!fs::create_directory(folder, ec) || ec)) {
        prompt.error("Unable to create " + folder.string() + "!\r\n\r\n" +
                     NoWriteAccessText(folder.parent_path(), ec.message()));
        return OpenOutcome::Stay;
    }
    HeldLock lock(OpenCompanyLockFile(true, folder));
    if (!lock.held()) {
        ReportLockFailure(prompt, folder, "Problem using this company");
        return OpenOutcome::Stay;
    }
    if (!CreateCompanyFolder(nnn, prompt)) return OpenOutcome::Stay;
    session.ReleaseLock();
    session.SetLockHandle(lock.take());

    try {
        session.SetActive(true, companyNo);
        session.SetDataPath(folder);
        CloseFilesKeepPath(session);
        if (ReadOpenVersion(session) != kDataVersion) {
            if (!UpdateSystemFiles(session.Data(), kStructureUpdate, prompt)) {
                ReportFailedStructureUpdate(prompt);
                RefuseOpening(session);
                return OpenOutcome::Stay;
            }
            CompanyAction action(session.PayrollData());
            EditOpenAccount(action, session, [](xbase::Cursor& account) {
                account.setString(fld::VERSION, kDataVersion);
            });
            action.commit();
            CloseFilesKeepPath(session);
        }
        UpdateSystemFiles(session.Data(), kReindexTables, prompt);
        CompanyAction action(session.PayrollData());
        EditOpenAccount(action, session, [](xbase::Cursor& account) {
            account.setString(fld::CONAME, "New Company");
            account.setString(fld::USE_SEPA, "Y");
            account.setString(fld::PAYS_OPT, "2");
            account.setDate(fld::RPN_LDate, Date::fromYmd(2024, 11, 1));
            account.setInt(fld::PAYINTER, 1);
            account.setDate(fld::Sub_LDate, Date::fromYmd(2024, 11, 1));
        });
        action.commit();
        WriteOptSetting(session.DataPath(), "ChkRPN_Lpt", kRosSection, 2);
        session.Data().CloseDatasets();
        return OpenOutcome::Created;
    } catch (const std::runtime_error& e) {
        prompt.error("Company " + nnn + " could not be created.\r\n\r\n" + e.what(), kProgramTitle);
        RefuseOpening(session);
        return OpenOutcome::Stay;
    }
}

bool CreateCompanyFolder(std::string_view companyNo, Prompter& prompt) {
    const fs::path target = CompanyFolder(companyNo);
    const fs::path templ = TemplateCompanyFolder();
    if (!IsPlainFolderName(companyNo)) return false;
    std::error_code ec;
    if (!fs::is_directory(templ, ec) || !CompanyHasAccount(templ)) {
        prompt.error("The template company " + templ.string() +
                     " is missing.\r\nA new company cannot be created without it.");
        return false;
    }
    // A folder holding nothing but its lock file (the creation has just
    // made and locked it) is empty for this purpose.
    if (fs::exists(target, ec) && !HoldsOnlyLockFile(target)) {
        if (!AskConfirm(prompt, target.string() + " Already exists - Continue with create?", false))
            return false;
        if (DeleteFolderFiles(target, true, true) > 0) {
            prompt.information("Some pre-existing files could not be erased");
            return false;
        }
    } else if (!fs::exists(target, ec) && (!fs::create_directory(target, ec) || ec)) {
        prompt.error("Unable to create " + target.string() + "!");
        return false;
    }

    BusyScope wait;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(templ, ec)) {
        std::error_code st;
        if (!entry.is_regular_file(st)) continue;
        if (StartsWithDot(entry.path()) || IsLockFile(entry.path()) || IsMarkerFile(entry.path()))
            continue;
        files.push_back(entry.path());
    }
    for (const fs::path& file : files) {
        std::error_code cp;
        fs::copy_file(file, target / file.filename(), fs::copy_options::overwrite_existing, cp);
        if (cp) {
            prompt.error("Unable to copy " + file.string() + " to " + target.string() + "\r\n\r\n" +
                         cp.message());
            return false;
        }
    }
    return true;
}

bool CopyCompanyFolder(std::string_view fromCompanyNo, std::string_view toCompanyNo,
                       Prompter& prompt) {
    if (!IsPlainFolderName(fromCompanyNo) || !IsPlainFolderName(toCompanyNo)) return false;
    const fs::path source = YearFolder() / std::string(fromCompanyNo);
    const fs::path target = YearFolder() / std::string(toCompanyNo);
    std::error_code ec;
    // A target that has a lock file is held for the whole copy, and its
    // lock file is never deleted.
    HeldLock held;
    if (FindFileIgnoringCase(target, kCompanyLockFileName)) {
        held.fd = OpenCompanyLockFile(true, target);
        if (!held.held()) {
            prompt.warning("Problem using this company");
            return false;
        }
    }
    if (fs::exists(target, ec)) {
        if (!fs::is_empty(target, ec) && !HoldsOnlyLockFile(target)) {
            if (!AskConfirm(prompt, target.string() + " Already exists - overwrite?", false))
                return false;
            if (DeleteFolderFiles(target, true, true) > 0) {
                prompt.information("Some pre-existing files could not be erased");
                return false;
            }
        }
    } else if (!fs::create_directory(target, ec) || ec) {
        prompt.error("Unable to create " + target.string() + "!");
        return false;
    }

    CurrentStatusDisplay().showMessage("Copying company...");
    int copied = 0;
    for (const auto& entry : fs::directory_iterator(source, ec)) {
        std::error_code st;
        if (!entry.is_regular_file(st) || StartsWithDot(entry.path())) continue;
        const std::string name = entry.path().filename().string();
        const std::string ext = name.size() >= 3 ? UpperAscii(name.substr(name.size() - 3)) : "";
        if (ext != "CDX" && ext != "DBF" && ext != "FPT") continue;
        std::error_code cp;
        fs::copy_file(entry.path(), target / name, fs::copy_options::overwrite_existing, cp);
        if (!cp) ++copied;
    }
    CurrentStatusDisplay().showMessage("");
    if (copied >= kMinimumCompanyFiles) return true;
    ClearCompanyFolder(target, prompt);
    return false;
}

bool ClearCompanyFolder(const fs::path& folder, Prompter& prompter) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return true;
    if (DeleteFolderFiles(folder, true, false) > 0) {
        prompter.warning("Some files in " + folder.string() + " could not be erased");
        return false;
    }
    // A lock file stays, and with it the folder: deleting a lock file that
    // someone holds would let a second user in.
    if (FindFileIgnoringCase(folder, kCompanyLockFileName)) return true;
    fs::remove(folder, ec);
    return !fs::exists(folder, ec);
}

// ---------------------------------------------------------------------------
// Deleting

bool IsCompanyFolderTarget(const fs::path& folder) {
    if (!folder.is_absolute()) return false;
    const fs::path p = folder.lexically_normal();
    fs::path name = p.filename();
    fs::path parent = p.parent_path();
    if (name.empty()) {  // a trailing separator
        name = parent.filename();
        parent = parent.parent_path();
    }
    const std::string n = name.string();
    if (n.size() != 3 ||
        !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (n == "000") return false;
    if (parent != YearFolder().lexically_normal()) return false;
    std::error_code ec;
    const auto st = fs::symlink_status(p, ec);
    return !ec && fs::is_directory(st);
}

FolderRemoval DeleteCompanyFolder(const fs::path& folder, Prompter& prompter,
                                  std::string_view goneText) {
    std::error_code ec;
    if (!IsCompanyFolderTarget(folder)) {
        const bool missing = !fs::exists(fs::symlink_status(folder, ec));
        prompter.warning("Cannot remove directory " + folder.string() + "\r\n" +
                         (missing ? "The folder does not exist."
                                  : "It is not a company folder of this program."));
        return FolderRemoval::Kept;
    }
    return DeleteFolderTree(folder.lexically_normal().string(), prompter, goneText);
}

DeleteOutcome DeleteCompany(CompanySession& session, int companyNo, std::string_view companyName,
                            const CompanyOpenHooks& hooks, Prompter& prompt) {
    const std::string nnn = CompanyNumberText(companyNo);
    const fs::path folder = CompanyFolder(nnn);
    if (nnn == kDemoCompanyNumber) {
        prompt.information("Demonstration Company - Delete not allowed");
        return DeleteOutcome::Refused;
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        prompt.warning("Cannot remove directory " + folder.string() +
                       "\r\nThe folder does not exist.");
        return DeleteOutcome::Refused;
    }

    // Nothing of the company may stay open while it goes.
    CloseCompanyFiles(session);
    HeldLock lock(OpenCompanyLockFile(true, folder));
    if (!lock.held()) {
        ReportLockFailure(prompt, folder, "Cannot Delete - Company in Use!");
        return DeleteOutcome::Refused;
    }
    std::string stored;
    if (CompanyHasAccount(folder)) {
        const std::optional<std::string> read = ReadStoredPassword(session, folder);
        if (read) {
            stored = *read;
        } else {
            // A damaged company must still be removable: without a
            // readable password its other checks (the question and the
            // typed YES) remain.
            prompt.warning("The company details in " + folder.string() +
                               " cannot be read, so its password cannot be checked.\r\n\r\n"
                               "The company can still be deleted.",
                           "Delete Company");
        }
    } else if (HoldsCompanyTables(folder)) {
        // Not a free number: the company's data, whose password went with
        // its ACCOUNT table.  The user learns what would go before the
        // question and the typed YES.
        prompt.warning(DamagedCompanyDeletionText(folder, nnn), "Delete Company");
    }
    const bool confirmed = hooks.askPassword && hooks.askPassword(1, nnn, stored) &&
                           AskConfirm(prompt, "Delete " + std::string(companyName) + "?", true) &&
                           hooks.confirmDelete && hooks.confirmDelete(companyName);
    if (!confirmed) {
        lock.release();
        return DeleteOutcome::Refused;
    }
    // The lock is held through the move aside, so nobody opens the company
    // between the typed YES and the move, and on until the folder is gone,
    // so that the leftover clearing of another copy of the program keeps
    // off it meanwhile.
    // One message for the one action: a company gone from its place with
    // part of it left aside is said to be deleted in the warning itself.
    const FolderRemoval removal = DeleteCompanyFolder(folder, prompt, "Company Deleted");
    lock.release();
    if (removal == FolderRemoval::Kept) return DeleteOutcome::Failed;
    if (removal == FolderRemoval::Removed) prompt.information("Company Deleted");
    return DeleteOutcome::Deleted;
}

// ---------------------------------------------------------------------------
// Backup, Restore and Rebuild of the chooser

bool OpenSelectedForMaintenance(CompanySession& session, int companyNo,
                                const CompanyOpenHooks& hooks, Prompter& prompter) {
    const std::string nnn = CompanyNumberText(companyNo);
    const fs::path folder = CompanyFolder(nnn);
    if (!CompanyHasAccount(folder)) return false;
    HeldLock lock(OpenCompanyLockFile(true, folder));
    if (!lock.held()) {
        ReportLockFailure(prompter, folder, "Another user has exclusive use of this company");
        return false;
    }
    const std::optional<RestoreRecoveryResult> recovered =
        RecoverCompanyFiles(folder, nnn, prompter);
    if (!recovered) {
        lock.release();
        return false;
    }
    const std::optional<std::string> stored = ReadStoredPassword(session, folder);
    if (!stored) {
        lock.release();
        ReportUnreadableCompany(prompter, folder);
        return false;
    }
    if (!hooks.askPassword || !hooks.askPassword(1, nnn, *stored)) {
        lock.release();
        return false;
    }
    TellUntoldConvertedValues(folder, prompter);
    session.ReleaseLock();
    session.SetLockHandle(lock.take());
    session.SetDataPath(folder);
    session.SetActive(true, companyNo);
    try {
        AuditRecovery(session, *recovered);
    } catch (const std::exception& e) {
        prompter.warning(std::string("The audit trail could not be written.\r\n\r\n") + e.what());
    }
    return true;
}

bool SelectedCompanyTablesAreWhole(CompanySession& session, Prompter& prompter) {
    fs::path folder = session.DataPath();
    if (folder.empty()) return true;
    if (!folder.has_filename()) folder = folder.parent_path();
    return TablesAreWhole(folder, folder.filename().string(), prompter);
}

void RecoverInterruptedRestores(CompanySession& session, Prompter& prompter) {
    std::error_code ec;
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(YearFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (IsCompanyFolderTarget(it->path()) && RestoreNeedsRecovery(it->path()))
            folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        // A company in use elsewhere is recovered when it is next opened.
        HeldLock lock(OpenCompanyLockFile(true, folder));
        if (!lock.held()) continue;
        const std::string nnn = folder.filename().string();
        const std::optional<RestoreRecoveryResult> recovered =
            RecoverCompanyFiles(folder, nnn, prompter);
        if (recovered && recovered->outcome != RestoreRecovery::Nothing) {
            try {
                session.SetDataPath(folder);
                AuditRecovery(session, *recovered);
            } catch (const std::exception&) {
                // The message has been shown; the audit line is not essential.
            }
            try {
                CloseCompanyFiles(session);
            } catch (const std::exception&) {
            }
        }
        lock.release();
    }
}

void ReleaseSelected(CompanySession& session) {
    try {
        CloseCompanyFiles(session);
    } catch (const std::exception&) {
    }
    session.ReleaseLock();
    session.SetActive(false);
}

void RebuildSelectedCompany(CompanySession& session, Prompter& prompter) {
    std::string version;
    try {
        version = ReadOpenVersion(session);
    } catch (const std::runtime_error& e) {
        prompter.error(std::string("The company data could not be read.\r\n\r\n") + e.what(),
                       "Rebuild Data Files");
        return;
    }
    if (DataVersionIsLater(version)) {
        prompter.message(
            "This company was last opened in a later version of Tallyvane Payroll.\r\nA Rebuild is "
            "not possible in this version as it would cause a loss of data.",
            "Rebuild Data Files", PromptIcon::Warning, {PromptButton::Ok});
        return;
    }
    CloseFilesKeepPath(session);
    const bool ok = UpdateSystemFiles(session.Data(), kRebuildTables, prompter);
    prompter.information(TableWorkDoneText(kRebuildTables, ok), TableWorkCaption(kRebuildTables));
}

// ---------------------------------------------------------------------------
// Closing

bool RemoveOpenCompanyMarker(const fs::path& folder, Prompter& prompter) {
    if (folder.empty()) return true;
    bool failed = false;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!IsMarkerFile(entry.path())) continue;
        std::error_code rm;
        if (!fs::remove(entry.path(), rm) || rm) failed = true;
    }
    if (failed) prompter.warning("Company Open Flag File not Removed!");
    return !failed;
}

void CloseCompanyFiles(CompanySession& session) {
    // The next company (or this one opened again) asks for its certificate
    // password afresh.
    ForgetCertCredentials();
    TMainDataModule& dm = session.Data();
    dm.CloseFiles();
    dm.SetDataPath({});
}

// ---------------------------------------------------------------------------
// The main window's services

std::optional<CompanyAccount> ReadOpenCompanyAccount(CompanySession& session) {
    if (session.DataPath().empty()) return std::nullopt;
    TableDataset& ds = session.Data().Dataset("tblAccount");
    try {
        xbase::Cursor& account = ds.Open();
        std::optional<CompanyAccount> result;
        if (account.first()) {
            CompanyAccount a;
            a.coName = account.getString(fld::CONAME);
            a.empRegNo = TrimBlanks(account.getString(fld::EMPREGNO));
            a.useSepa = TrimBlanks(account.getString(fld::USE_SEPA));
            a.payInter = static_cast<int>(account.getInt(fld::PAYINTER));
            a.version = TrimBlanks(account.getString(fld::VERSION));
            result = a;
        }
        ds.Close();
        return result;
    } catch (const std::runtime_error&) {
        ds.Close();
        return std::nullopt;
    }
}

bool RestoredCompanyMustClose(CompanySession& session) {
    if (session.DataPath().empty()) return false;
    try {
        return StructureUpdateDue(session.PayrollData(), ReadOpenVersion(session));
    } catch (const std::exception&) {
        // Tables that cannot be read are not fit to work on either; the
        // next opening names what is wrong with them.
        return true;
    }
}

// ---------------------------------------------------------------------------
// Support data fixes

int InitSubmitDetails(CompanySession& session) {
    CompanyAction action(session.Data().PayrollData());
    int changed = 0;
    xbase::Cursor employees = action.cursor(tbl::Employee);
    xbase::Cursor lines = action.cursor(tbl::PrsLines);
    lines.setTag(tag::PrsLinesByEmployeeWeek);
    for (bool ok = employees.first(); ok; ok = employees.next()) {
        const TagKey lineKey = key::PrsLinesByEmployeeWeek(employees.getInt(fld::EMPNO));
        const std::string worksNo = employees.getString(fld::WORKS_NO);
        lines.setScope(lineKey.key, lineKey.key);
        bool flag = false;
        for (bool more = lines.first(); more; more = lines.next()) {
            const std::string cfm = TrimBlanks(lines.getString(fld::SubmitCfm));
            if (cfm != "Y" && cfm != "P") continue;
            const bool noPpsn = IsBlankText(lines.getString(fld::PPSNUM));
            if (lines.getString(fld::WORKS_NO) == worksNo && noPpsn)
                flag = true;
            else if (!noPpsn && cfm == "Y")
                flag = false;
        }
        if (flag != employees.getBool(fld::SubDets)) {
            employees.edit();
            employees.setBool(fld::SubDets, flag);
            employees.post();
            ++changed;
        }
    }
    action.commit();
    return changed;
}

int InitMultiPay(CompanySession& session) {
    TMainDataModule& dm = session.Data();
    TableDataset& update = dm.Dataset("tblUpdate");
    CompanyAction action(dm.PayrollData());
    int changed = 0;
    for (std::string_view table : {tbl::Weekly, tbl::Payment, tbl::Gross, tbl::PayDed,
                                   tbl::PrsLines, tbl::PrsLHold, tbl::OldEmpP45}) {
        update.SetAlias(table);
        xbase::Cursor& rows = update.Open();
        try {
            for (bool ok = rows.first(); ok; ok = rows.next()) {
                if (!IsBlankText(rows.getString(fld::PayNdx))) continue;
                rows.edit();
                rows.setString(fld::PayNdx, "01");
                rows.post();
                ++changed;
            }
        } catch (...) {
            update.Close();
            throw;
        }
        update.Close();
    }
    action.commit();
    return changed;
}

}  // namespace tv
