/*
 * Imports last year's company into this year's folder. Its tables are laid over the target's (or
 * the template's) in a staging folder, where they are checked, brought to this year's structure,
 * reset for a new year, packed and reindexed, then moved into place. ImportLastYearCompany runs
 * those stages in order and throws on any refusal. LastYearImportController is the user-facing
 * side: it locks last year's folder (and a new target), asks the options through a callback,
 * unpacks a backup when one is chosen, and reports each outcome through the prompter and
 * lastError.
 */
#include "company/last_year_import.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

#include "company/company_backup_services.h"
#include "company/company_open.h"
#include "company/company_staging.h"
#include "company/copy_setup.h"
#include "company/pay_periods_tables.h"
#include "company/rate_code_tables.h"
#include "company/restore_journal.h"
#include "data/catalogue.h"
#include "data/catalogue_tables.h"
#include "data/company_action.h"
#include "data/company_lock.h"
#include "data/null_init.h"
#include "data/scrambler_keys.h"
#include "data/table_files.h"
#include "data/table_names.h"
#include "data/table_update.h"
#include "platform/app_settings.h"
#include "platform/file_names.h"
#include "platform/typed_texts.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "platform/zip_archive.h"
#include "rules/edition.h"
#include "rules/reference_lists.h"
#include "rules/scrambler.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

// The folder in the company's "Temp" a backup is unpacked into.
constexpr std::string_view kUnpackPrefix = "Import_";

// Errors are dropped, so a leftover folder never turns a result into a failure.
void RemoveQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
}

// Removes the tree at `p` when it goes out of scope, so each early return of importFromBackup
// clears the unpacked backup; an empty path removes nothing.
struct TreeCleanup {
    fs::path p;
    ~TreeCleanup() {
        if (!p.empty()) RemoveQuietly(p);
    }
};

// An exclusive hold on a company's lock file for as long as it lives.
class HeldLock {
public:
    explicit HeldLock(const fs::path& folder) : handle_(OpenCompanyLockFile(true, folder)) {}
    ~HeldLock() { CloseCompanyLockFile(handle_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    // A negative handle means the lock file could not be taken exclusively; the callers then
    // report the company as in use.
    bool held() const { return handle_ >= 0; }

private:
    int handle_;
};

// Whether a .dbf file's header describes a memo field (descriptors of 32
// bytes from byte 32, ended by 0x0D, the type at byte 11 of each): such a
// table keeps its notes in its .FPT file.
bool DescribesMemoField(const fs::path& dbf) {
    std::ifstream in(dbf, std::ios::binary);
    char field[32];
    if (!in.seekg(32)) return false;
    // Each pass reads one descriptor: its first byte is tested for the 0x0D terminator before the
    // other 31 are read; a file that ends part-way through a descriptor counts as having no memo
    // field.
    while (in.read(field, 1) && field[0] != '\x0D') {
        if (!in.read(field + 1, 31)) return false;
        if (field[11] == 'M' || field[11] == 'm') return true;
    }
    return false;
}

// The smallest memo file: its header.
constexpr std::uintmax_t kMemoHeaderBytes = 512;

// Last year's tables the import takes, copied into `into` and checked
// there as opening a company checks its tables: each one is present (the
// PRSA providers and schemes only when last year's company has them) and
// none is shorter or longer than its header says.  The records each
// holds (deleted ones aside), by table.  Last year's company itself is
// only read.
std::map<std::string, std::uint32_t> CopyWholeLastYearTables(const fs::path& from,
                                                             const fs::path& into,
                                                             const LastYearImportOptions& o,
                                                             const fs::path& shown) {
    // Every refusal throws and names `shown`, the folder or backup the clerk chose, rather than
    // the temporary copy.
    const auto refuse = [&](const std::string& why) {
        throw std::runtime_error("Last year's company in " + shown.string() +
                                 " cannot be imported: " + why);
    };
    std::error_code ec;
    // `into` is the checking folder inside the staging folder; the checks below run on the copies,
    // and last year's files are only read.
    fs::create_directories(into, ec);
    if (ec) throw std::runtime_error("Unable to create " + into.string() + "!");
    std::map<std::string, std::uint32_t> counts;
    for (const std::string& table : LastYearImportTables(o)) {
        const auto dbf = FindFileIgnoringCase(from, table + ".DBF");
        if (!dbf) {
            // Only the PRSA tables may be absent; a skipped table gets no count, so
            // CompareRecordCounts does not look for it either.
            if (table == tbl::PrsaProv || table == tbl::PrsaSchem) continue;
            refuse("its table " + table + " is missing.");
        }
        // These counts come from last year's own files, before any structure update, and are what
        // CompareRecordCounts expects later.
        const std::optional<std::uint32_t> live = LiveRecordCount(*dbf);
        if (!live) refuse("the file of its table " + table + " is shorter than its own header.");
        counts[table] = *live;
        // Without its memo file the table would take another's (the
        // template's or the target's) and lose its notes.
        const auto fpt = FindFileIgnoringCase(from, table + ".FPT");
        if (DescribesMemoField(*dbf)) {
            if (!fpt)
                refuse("the memo file " + table + ".FPT of its table " + table + " is missing.");
            std::error_code sizeEc;
            // A failed size query sets `sizeEc`, hence the second test; a memo file under 512
            // bytes cannot hold even its header.
            if (fs::file_size(*fpt, sizeEc) < kMemoHeaderBytes || sizeEc)
                refuse("the memo file " + fpt->filename().string() + " of its table " + table +
                       " is shorter than its own header.");
        }
        // The memo file is copied whenever it exists, even for a table whose header names no memo
        // field.
        for (const auto& f : {dbf, fpt})
            if (f) CopyFileOver(*f, into / f->filename());
    }
    std::vector<std::string> trimmed;
    // The first shortfall refuses the import; only the reason differs: an incomplete header, a
    // header problem, or fewer records in the file than the header counts.
    for (const TableShortfall& f : CheckTableFileLengths(into, &trimmed)) {
        if (f.headerIncomplete)
            refuse("the file of its table " + f.table + " is shorter than its own header.");
        if (!f.headerProblem.empty()) refuse("its table " + f.table + ": " + f.headerProblem);
        refuse("its table " + f.table + " is cut short: its header counts " +
               std::to_string(f.headerCount) + " records but the file holds only " +
               std::to_string(f.recordsInFile) + ".");
    }
    // An import takes no table that lost even a part of a record.
    if (!trimmed.empty()) refuse("its table " + trimmed.front() + " ends in a part of a record.");
    // Nor a note the memo file no longer holds in full.
    if (const std::vector<UnreadableMemo> memos = FindUnreadableMemos(into); !memos.empty()) {
        // Only the first unreadable note is named in the refusal.
        const UnreadableMemo& m = memos.front();
        refuse("the memo file of its table " + m.table + " is cut short: record " +
               std::to_string(m.record) + ", " + m.field + ": " + m.reason);
    }
    return counts;
}

// The staged tables hold every record last year's held (a structure
// update leaves deleted ones behind).
void CompareRecordCounts(const fs::path& staging,
                         const std::map<std::string, std::uint32_t>& counts) {
    // Opened on the staging folder after UpdateStagedStructure, so each count is taken from the
    // updated table.
    xbase::Database db(staging);
    for (const auto& [table, expected] : counts) {
        const auto got = static_cast<std::uint32_t>(db.cursor(table).count());
        db.closeTable(table);
        // A mismatch throws, which stops the import before any record is reset.
        if (got != expected)
            throw std::runtime_error("The table " + table + " of last year's company holds " +
                                     std::to_string(expected) + " records but " +
                                     std::to_string(got) + " were copied.");
    }
    db.closeAll();
}

// A field missing from an older structure reads as false rather than failing.
bool Flag(const xbase::Cursor& c, std::string_view field) {
    return c.hasField(field) && c.getBool(field);
}

// The days and hours of an employee's paid 2024 holidays, bank holidays
// ("B") left out.
struct TakenHolidays {
    Money days, hours;
};
// Walks the whole holiday table once for each employee. A company without that table gives zero
// days and hours. Only rows dated in kLastYear with PAID "Y" count.
TakenHolidays PaidHolidaysOf(CompanyAction& action, std::int64_t empNo) {
    TakenHolidays taken;
    if (!action.db().tableExists(tbl::Hols)) return taken;
    xbase::Cursor h = action.cursor(tbl::Hols);
    for (bool ok = h.first(); ok; ok = h.next()) {
        if (h.getInt(fld::EMPNO) != empNo) continue;
        const Date d = h.getDate(fld::DATE);
        if (d.isBlank() || d.year() != kLastYear) continue;
        if (TrimBlanks(h.getString(fld::PAID)) != "Y") continue;
        if (TrimBlanks(h.getString(fld::HOLTYPE)) == "B") continue;
        taken.days += h.getMoney(fld::DAYS);
        taken.hours += h.getMoney(fld::HOURS);
    }
    return taken;
}

// Every flag and the old tax basis are read before edit(), because the edit then overwrites
// TAXBASIS with "E" and sets the PRSI status those flags decide.
void ResetEmployee(CompanyAction& action, xbase::Cursor& emp, const LastYearImportOptions& o) {
    const std::int64_t no = emp.getInt(fld::EMPNO);
    ImportedPrsiFlags flags;
    flags.director = Flag(emp, fld::DIRECTOR);
    flags.fasschem = Flag(emp, fld::FASSCHEM);
    flags.minor = Flag(emp, fld::MINOR);
    flags.retired = Flag(emp, fld::RETIRED);
    flags.classJ = Flag(emp, fld::CLASSJ);
    flags.contract = Flag(emp, fld::CONTRACT);
    flags.extPrsi = emp.hasField(fld::EXT_PRSI) && TrimBlanks(emp.getString(fld::EXT_PRSI)) == "Y";
    const bool wasEmergency = TrimBlanks(emp.getString(fld::TAXBASIS)) == "E";
    TakenHolidays taken;
    if (o.holidaysBalance) taken = PaidHolidaysOf(action, no);

    emp.edit();
    for (std::string_view f : CumulativeFields) ZeroFieldIfPresent(emp, f);
    ZeroFieldIfPresent(emp, fld::LASTPROC);
    ZeroFieldIfPresent(emp, fld::INSWEEKS);
    emp.setString(fld::EXTFMUSC, "N");
    emp.setString(fld::USC_W53, "N");
    ZeroFieldIfPresent(emp, fld::LPT_AMT);
    // For example, a director on a contract gets 5, because ImportedPrsiStatus lets the later flag
    // win.
    emp.setInt(fld::PRSI_Stat, ImportedPrsiStatus(flags));
    // Weeks already spent on the emergency basis still count.
    if (!wasEmergency) ZeroFieldIfPresent(emp, fld::EMERGWK);
    // Every kept employee starts the new year on the emergency basis; the RPN number, its issue
    // date and the notification flags are cleared with it.
    emp.setString(fld::TAXBASIS, "E");
    // Last year's exclusion order ends with last year's RPN: the new year's
    // RPN brings one again where it still stands.
    if (emp.hasField(fld::EXL_ORD)) emp.setString(fld::EXL_ORD, "N");
    emp.setString(fld::RPNNum, "");
    emp.clear(fld::RPN_ISSUE);
    emp.setString(fld::NOT_FLAGS, "");
    ZeroFieldIfPresent(emp, fld::ATAXCREDIT);
    ZeroFieldIfPresent(emp, fld::ACUTOFF1);
    for (std::string_view f : kRpnUscFields) ZeroFieldIfPresent(emp, f);
    // Carries the balance forward: for example, 20 days allowed, 3 brought forward and 18 taken
    // gives 5 brought forward.
    if (o.holidaysBalance) {
        emp.setMoney(fld::BF_Days,
                     emp.getMoney(fld::AL_Days) + emp.getMoney(fld::BF_Days) - taken.days);
        emp.setMoney(fld::BF_Hours,
                     emp.getMoney(fld::AL_Hours) + emp.getMoney(fld::BF_Hours) - taken.hours);
    } else {
        for (std::string_view f : {fld::AL_Days, fld::AL_Hours, fld::BF_Days, fld::BF_Hours})
            ZeroFieldIfPresent(emp, f);
    }
    ZeroFieldIfPresent(emp, fld::TRS_AMT);
    emp.post();
    // When holiday records are not kept, the employee's holiday rows are removed after the record
    // is posted.
    if (!o.holidayRecords) DeleteEmployeeRows(action, tbl::Hols, no, true);
}

// Only trailing slashes of the stored path are dropped; otherwise the comparison is exact, so a
// different case or separator keeps the stored folder.
bool SameFolder(std::string_view stored, const fs::path& folder) {
    const std::string s = TrimBlanks(stored);
    if (s.empty()) return false;
    std::string a = s, b = folder.string();
    while (a.size() > 1 && (a.back() == '/' || a.back() == '\\')) a.pop_back();
    return a == b;
}

// Company record and employees (the first pass); returns the pay interval.
int ResetStagedCompany(xbase::Database& db, const LastYearImportOptions& o,
                       const fs::path& lastYearFolder) {
    // All changes of this pass go through one CompanyAction and are committed together at the end.
    CompanyAction action(db);
    RaiseNextEmployeeNumber(action);
    int interval = 0;
    xbase::Cursor acc = action.cursor(tbl::Account);
    if (!acc.first()) throw std::runtime_error("Last year's company has no company record.");
    // A PAYINTER of 0 is filled from the first employee visited below; PayIntervalOfPeriod always
    // yields 1, 2 or 3, so that employee decides it.
    interval = static_cast<int>(acc.getInt(fld::PAYINTER));
    acc.edit();
    acc.setString(fld::VERSION, kDataVersion);
    const Date nov1 = Date::fromYmd(2024, 11, 1);
    acc.setDate(fld::RPN_LDate, nov1);
    if (acc.hasField(fld::Sub_LDate)) acc.setDate(fld::Sub_LDate, nov1);
    const std::pair<std::string_view, std::string_view> defaults[] = {
        {fld::BKUPLOC, "Backups"}, {fld::ROSOUTLOC, "ROS"}, {fld::TS_DLoC, "Import"}};
    // A backup, ROS or import folder that pointed into last year's own working folders is blanked;
    // any other stored folder is kept.
    for (const auto& [field, name] : defaults)
        if (acc.hasField(field) && SameFolder(acc.getString(field), lastYearFolder / name))
            acc.setString(field, "");
    ZeroNullFields(acc);

    xbase::Cursor emp = action.cursor(tbl::Employee);
    std::vector<std::uint32_t> records;
    // Record numbers are gathered before any record changes, so the deletions and edits below
    // cannot disturb the walk over the table.
    for (bool ok = emp.first(); ok; ok = emp.next()) records.push_back(emp.recNo());
    for (std::uint32_t rec : records) {
        if (!emp.go(rec)) continue;
        if (interval == 0) interval = PayIntervalOfPeriod(emp.getString(fld::PAYPERIOD));
        // An employee is dropped when ceased, or when first name, last name and PPSN are all
        // blank. Their deductions always go with them; rows of the optional tables go only when
        // the options took those tables.
        const bool drop = emp.getBool(fld::CEASED) ||
                          (FieldIsBlank(emp, fld::FNAME) && FieldIsBlank(emp, fld::LNAME) &&
                           FieldIsBlank(emp, fld::RSINO));
        if (drop) {
            const std::int64_t no = emp.getInt(fld::EMPNO);
            emp.deleteRecord();
            DeleteEmployeeRows(action, tbl::Deduction, no, false);
            if (o.disciplinary) DeleteEmployeeRows(action, tbl::Discip, no, true);
            if (o.holidaysBalance) DeleteEmployeeRows(action, tbl::Hols, no, true);
            if (o.sickLeave) DeleteEmployeeRows(action, tbl::Leave, no, true);
            continue;
        }
        ResetEmployee(action, emp, o);
        ZeroNullFields(emp);
    }
    action.commit();
    return interval;
}

// The company record after pack and reindex.
void FinishCompanyRecord(xbase::Database& db, const LastYearImportOptions& o, int interval,
                         const fs::path& from) {
    // Runs on the packed tables after PackAndReindex. The pay interval found in the first pass is
    // written here.
    CompanyAction action(db);
    xbase::Cursor acc = action.cursor(tbl::Account);
    if (!acc.first()) throw std::runtime_error("The imported company has no company record.");
    acc.edit();
    acc.setInt(fld::PAYINTER, interval);
    acc.setBool(fld::ALLOW_MYS, false);
    // Older data kept the passwords plain: only the scrambled copy stays.
    const std::string smtp = TrimBlanks(acc.getString(fld::SMTP_PW));
    if (!smtp.empty()) {
        acc.setString(fld::SMTP_EPW, ScrambleText(smtp, ScramblerKey(ScrambledPassword::Smtp)));
        acc.setString(fld::SMTP_PW, "");
    }
    const std::string password = TrimBlanks(acc.getString(fld::PASSWORD));
    if (!password.empty()) {
        acc.setString(fld::COMP_EPW,
                      ScrambleText(password, ScramblerKey(ScrambledPassword::Company)));
        acc.setString(fld::PASSWORD, "");
    }
    // The company takes the name chosen in the options, already trimmed and checked by
    // SettleLastYearImportName.
    acc.setString(fld::CONAME, TrimBlanks(o.companyName));
    if (TrimBlanks(acc.getString(fld::LRateCode)).empty()) acc.setString(fld::LRateCode, "0000");
    acc.post();
    // The audit entry is committed together with the record change.
    action.audit("Util", "Last Year's Data Imported", "From " + from.string(), "G");
    action.commit();
}

void PackAndReindex(xbase::Database& db) {
    // Each catalogue table present is packed, which removes the records deleted in the first pass.
    // Its index is then rebuilt from the catalogue's tags, or dropped when the catalogue gives
    // none.
    for (const CatalogueTable& t : CompanyCatalogue()) {
        if (!db.tableExists(t.name)) continue;
        auto table = db.openTable(t.name, xbase::OpenMode::Exclusive);
        table->pack();
        const auto tags = CatalogueTagDefs(t);
        if (tags.empty())
            table->dropIndex();
        else
            table->reindex(tags);
        db.closeTable(t.name);
    }
}

// Any failure to read gives an empty name; ImportableLastYearCompanies then leaves that company
// out.
std::string ReadCompanyName(const fs::path& folder) {
    try {
        xbase::Database db(folder);
        if (!db.tableExists(tbl::Account)) return {};
        xbase::Cursor acc = db.cursor(tbl::Account, xbase::OpenMode::Shared);
        const std::string name = acc.first() ? TrimBlanks(acc.getString(fld::CONAME)) : "";
        db.closeAll();
        return name;
    } catch (const std::exception&) {
        return {};
    }
}

// Unlike ReadCompanyName, this lets errors through; importFromBackup turns them into its own
// failure message.
std::string ReadVersion(const fs::path& folder) {
    xbase::Database db(folder);
    if (!db.tableExists(tbl::Account)) return {};
    xbase::Cursor acc = db.cursor(tbl::Account, xbase::OpenMode::Shared);
    const std::string v = acc.first() ? TrimBlanks(acc.getString(fld::VERSION)) : "";
    db.closeAll();
    return v;
}

}  // namespace

// Last year's folder sits beside this year's under the same parent folder.
fs::path LastYearFolder(const fs::path& yearFolder) {
    return yearFolder.parent_path() / kLastYearFolderName;
}

std::vector<std::string> LastYearImportTables(const LastYearImportOptions& o) {
    return StagedCompanyTables(o.disciplinary, o.holidaysBalance, o.sickLeave);
}

// Later tests override earlier ones, so the order is a priority: EXT_PRSI 6, then contract 5,
// class J 1, minor or retired 3, the FAS scheme 4 and director 2; no flag gives 0.
int ImportedPrsiStatus(const ImportedPrsiFlags& f) {
    int code = 0;
    if (f.director) code = 2;
    if (f.fasschem) code = 4;
    if (f.minor || f.retired) code = 3;
    if (f.classJ) code = 1;
    if (f.contract) code = 5;
    if (f.extPrsi) code = 6;
    return code;
}

// Only the first letter of the trimmed, upper-cased period counts: "Fortnightly" gives 2,
// "monthly" gives 3, and anything else, blank included, gives 1.
int PayIntervalOfPeriod(std::string_view payPeriod) {
    const std::string p = UpperAscii(TrimBlanks(payPeriod));
    if (p.starts_with("F")) return 2;
    if (p.starts_with("M")) return 3;
    return 1;
}

// Reads the major number from one or two leading digits: "9.3" gives 9, while "24" and "24.1" give
// 24. A second character that is neither a digit nor "." refuses. The version is last year's when
// that number plus 2001 equals kTaxYear.
bool IsLastYearDataVersion(std::string_view version) {
    const std::string v = TrimBlanks(version);
    if (v.empty() || v[0] < '0' || v[0] > '9') return false;
    int n = v[0] - '0';
    if (v.size() > 1 && v[1] != '.') {
        if (v[1] < '0' || v[1] > '9') return false;
        n = n * 10 + (v[1] - '0');
    }
    return n + 2001 == kTaxYear;
}

void ImportLastYearCompany(const fs::path& fromFolder, const fs::path& target,
                           const fs::path& templateFolder, const fs::path& lastYearFolder,
                           const LastYearImportOptions& o, Prompter& prompter,
                           const std::function<void()>& step, const fs::path& shownSource) {
    // Where the clerk took the company from: an unpacked backup's
    // temporary folder is gone by the time a message is read.
    const fs::path& shown = shownSource.empty() ? fromFolder : shownSource;
    // Only ACCOUNT.DBF is tested here; the other tables are checked as they are copied.
    if (!FindFileIgnoringCase(fromFolder, "ACCOUNT.DBF"))
        throw std::runtime_error("No company was found in " + shown.string() + ".");
    // What an earlier import, copy or restore left half-way is settled
    // first.
    PrepareStagingTarget(target);
    // A target that holds company tables but no ACCOUNT.DBF is refused rather than overwritten.
    const bool newCompany = !FindFileIgnoringCase(target, "ACCOUNT.DBF");
    if (newCompany && HoldsCompanyTables(target))
        throw std::runtime_error(DamagedTargetText(target));
    // A new company starts from the template's tables and an existing one from its own, so the
    // tables the import does not bring keep the base's contents.
    const fs::path base = newCompany ? templateFolder : target;

    // The target's tables change only when MoveStagedTablesIntoPlace runs at the end; every stage
    // before it works in the staging folder.
    const StagingFolder staging(target);
    // `step` is called between stages and may be empty.
    const auto stage = [&] {
        if (step) step();
    };

    // The target's tables (a new company's are the template's), then last
    // year's files over them.
    stage();
    CopyCatalogueFiles(base, staging.path());
    stage();
    // Last year's tables are checked in a subfolder first, then laid over the base tables, and the
    // subfolder is removed.
    const fs::path checked = staging.path() / "LastYear";
    const std::map<std::string, std::uint32_t> counts =
        CopyWholeLastYearTables(fromFolder, checked, o, shown);
    for (const std::string& table : LastYearImportTables(o))
        CopyTableFilesOver(checked, staging.path(), table);
    RemoveQuietly(checked);
    stage();

    // The structure update runs before the counts are compared, so the comparison also covers
    // records the update might lose.
    UpdateStagedStructure(staging.path(),
                          " of last year's company could not be brought up to date.", prompter);
    CompareRecordCounts(staging.path(), counts);
    stage();
    xbase::EngineSettings settings;
    // The reset and finishing passes open the database with writesNeedGroup; the pack pass uses
    // the default settings.
    settings.writesNeedGroup = true;
    int interval = 0;
    {
        xbase::Database db(staging.path(), settings);
        interval = ResetStagedCompany(db, o, lastYearFolder);
        db.closeAll();
    }
    stage();
    {
        xbase::Database db(staging.path());
        PackAndReindex(db);
        db.closeAll();
    }
    stage();
    {
        xbase::Database db(staging.path(), settings);
        FinishCompanyRecord(db, o, interval, shown);
        // The second call runs only when the first returns true.
        if (AssignRateCodes(db, true, prompter)) AssignRateCodes(db, false, prompter);
        db.closeAll();
    }
    // The staged tables move in under the source's description and the new company name, and
    // `step` is passed on.
    MoveStagedTablesIntoPlace(target, staging.path(), "Last year's data " + shown.string(),
                              TrimBlanks(o.companyName), step);
    // The engine journal of the replaced tables must never be replayed
    // over the imported ones.
    DiscardEngineJournal(target);
    // The values the update cut in last year's tables are told as an
    // opening tells them, and listed in the company's folder.
    TellUntoldConvertedValues(target, prompter);
}

// Each slot from 1 to kCompanySlotCount whose folder has an ACCOUNT.DBF is listed, even when its
// name cannot be read.
std::vector<LastYearCompany> LastYearCompanies(const fs::path& lastYearFolder) {
    std::vector<LastYearCompany> out;
    std::error_code ec;
    if (!fs::is_directory(lastYearFolder, ec)) return out;
    for (int n = 1; n <= kCompanySlotCount; ++n) {
        const fs::path folder = lastYearFolder / ThreeDigitNumber(n);
        if (!fs::is_directory(folder, ec) || !FindFileIgnoringCase(folder, "ACCOUNT.DBF")) continue;
        out.push_back({ThreeDigitNumber(n), ReadCompanyName(folder)});
    }
    return out;
}

// Offers only slots that are free this year: a slot whose folder holds ACCOUNT.DBF or other
// company tables is skipped. So is a last year's company whose name reads blank.
std::vector<LastYearCompany> ImportableLastYearCompanies(const fs::path& yearFolder,
                                                         const fs::path& lastYearFolder,
                                                         int slotCount) {
    std::vector<LastYearCompany> out;
    std::error_code ec;
    if (!fs::is_directory(lastYearFolder, ec)) return out;
    for (int n = 1; n <= slotCount; ++n) {
        const std::string no = ThreeDigitNumber(n);
        if (fs::is_directory(yearFolder / no, ec) &&
            (FindFileIgnoringCase(yearFolder / no, "ACCOUNT.DBF") ||
             HoldsCompanyTables(yearFolder / no)))
            continue;
        const fs::path folder = lastYearFolder / no;
        if (!fs::is_directory(folder, ec) || !FindFileIgnoringCase(folder, "ACCOUNT.DBF")) continue;
        const std::string name = ReadCompanyName(folder);
        if (!name.empty()) out.push_back({no, name});
    }
    return out;
}

// The number, a tab, "-", a tab, then the name.
std::string LastYearListLine(const LastYearCompany& c) {
    return c.number + "\t-\t" + c.name;
}

// A blank value only reports the cached copy_. "G" seeds a missing key with "Y" and reads it back.
// Any other value is stored first. The import is offered for anything but "N".
bool OfferImportSetting::operator()(AppSettings& settings, std::string_view value) {
    if (!TrimBlanks(value).empty()) {
        if (!settings.contains(kOfferImportKey)) settings.setText(kOfferImportKey, "Y");
        if (value != "G") settings.setText(kOfferImportKey, value);
        copy_ = settings.text(kOfferImportKey, "Y");
    }
    return copy_ != "N";
}

// Uses a default-constructed AppSettings store.
bool OfferImportSetting::operator()(std::string_view value) {
    AppSettings settings;
    return (*this)(settings, value);
}

std::string LastYearInUseText(std::string_view companyName) {
    return std::string(companyName) + " is in use." + "\r\n" + "Please close in Payroll " +
           std::string(kLastYearFolderName) + " and retry";
}

// Returns true when the name can be stored in CONAME, within the copy setup's name width; the name
// in `options` is trimmed either way.
bool SettleLastYearImportName(LastYearImportOptions& options, Prompter& prompter) {
    options.companyName = TrimBlanks(options.companyName);
    TypedTexts typed;
    // The same CONAME a copied company's name goes to.
    typed.add(fld::CONAME, options.companyName, static_cast<std::size_t>(CopySetupNameWidth()),
              "Import Company");
    return !SettleTypedTexts(typed, prompter);
}

// ---- The controller --------------------------------------------------------------

LastYearImportController::LastYearImportController(CompanyBackupServices& company,
                                                   fs::path yearFolder, Prompter& prompter)
    : company_(company), yearFolder_(std::move(yearFolder)), prompter_(prompter) {}

std::vector<LastYearCompany> LastYearImportController::lastYearCompanies() const {
    return LastYearCompanies(LastYearFolder(yearFolder_));
}

// The import is refused while the open company already has employees.
bool LastYearImportController::guardPasses() {
    if (!company_.readAccount().hasEmployees) return true;
    prompter_.error(kImportGuardText);
    return false;
}

bool LastYearImportController::runImport(const fs::path& from, const fs::path& target,
                                         LastYearImportOptions options, const fs::path& shown) {
    // Whoever asked for the options, the name meets the tables' letters
    // before the first file is staged.
    if (!SettleLastYearImportName(options, prompter_)) {
        lastError = "The Import Company name holds letters the tables cannot store.";
        return false;
    }
    // Any exception from the stages is shown as a cancelled import; lastError keeps the message
    // for the caller.
    try {
        ImportLastYearCompany(from, target, yearFolder_ / kTemplateCompanyFolder,
                              LastYearFolder(yearFolder_), options, prompter_, onStep, shown);
    } catch (const std::exception& e) {
        lastError = e.what();
        prompter_.error("Import Cancelled - nothing was imported.\r\n\r\n" + lastError,
                        kImportDoneCaption);
        return false;
    }
    prompter_.information(kImportDoneText, kImportDoneCaption);
    return true;
}

bool LastYearImportController::importFromThisPC(const LastYearCompany& c,
                                                const AskOptions& askOptions) {
    const fs::path from = LastYearFolder(yearFolder_) / c.number;
    // Held until the import has ended: the 2024 edition must not change
    // the company while it is copied.
    HeldLock lock(from);
    if (!lock.held()) {
        lastError = LastYearInUseText(c.name);
        prompter_.warning(lastError, kInUseCaption);
        return false;
    }
    const std::optional<LastYearImportOptions> options = askOptions(c.name);
    if (!options) return false;
    // The open company's files are closed before the import replaces its tables.
    company_.closeCompanyFiles();
    const bool done = runImport(from, company_.companyFolder(), *options);
    // afterImport is called only after a successful import.
    if (done && afterImport) afterImport();
    return done;
}

// Last year's Backups folder when it exists, otherwise the folder that holds the year folders.
fs::path LastYearImportController::backupFolder() const {
    const fs::path backups = LastYearFolder(yearFolder_) / "Backups";
    std::error_code ec;
    return fs::is_directory(backups, ec) ? backups : yearFolder_.parent_path();
}

// Among TVP*.ZIP files, matched in any case, the one whose name sorts last byte-wise, in its own
// case, is chosen; an unreadable folder gives none.
std::optional<fs::path> LastYearImportController::preselectedBackup() const {
    const fs::path folder = backupFolder();
    std::optional<fs::path> best;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (!e.is_regular_file()) continue;
        const std::string n = e.path().filename().string();
        const std::string upper = UpperAscii(n);
        if (!upper.starts_with("TVP") || !upper.ends_with(".ZIP")) continue;
        if (!best || n > best->filename().string()) best = e.path();
    }
    return best;
}

bool LastYearImportController::importFromBackup(const fs::path& archive,
                                                const AskOptions& askOptions) {
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec)) {
        lastError = "Sorry! " + archive.string() + " cannot be found";
        prompter_.error(lastError);
        return false;
    }
    // The open company is closed before anything is unpacked into its Temp folder.
    company_.closeCompanyFiles();
    const fs::path company = company_.companyFolder();
    auto fail = [&](const std::string& why) {
        lastError = why;
        prompter_.error("Problems encountered restoring data \r\n\r\n" + why +
                        "\r\n\r\nNothing was imported.");
        return false;
    };

    // The same entries and password a restore takes (the extraction
    // itself refuses folders, links, absolute names and what unpacks beyond
    // the limits).
    const CheckedArchive checked = OpenCompanyArchive(archive, askPassword);
    switch (checked.refusal) {
        case ArchiveRefusal::None:
            break;
        case ArchiveRefusal::ForeignEntry:
            return fail("The backup file holds \"" + checked.detail +
                        "\", which is not a company table file.");
        case ArchiveRefusal::WrongPassword:
            return fail("The password does not open the backup file (Password?)");
        default:
            return fail(checked.detail);
    }

    // An unpacked copy an earlier import did not live to remove goes first.
    std::error_code ec2;
    for (const auto& e : fs::directory_iterator(company / "Temp", ec2))
        if (e.path().filename().string().starts_with(kUnpackPrefix)) RemoveQuietly(e.path());
    fs::path unpacked;
    try {
        unpacked = CreateStagingFolder(company / "Temp", kUnpackPrefix);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    // From here on, every return removes the unpacked folder.
    TreeCleanup cleanup{unpacked};
    std::vector<std::string> extracted;
    try {
        extracted = checked.reader->extractAll(unpacked, checked.password, {}, extractLimits);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (const std::string problem = UnpackedTableProblem(unpacked, extracted); !problem.empty())
        return fail("The backup file is damaged: " + problem);

    std::string version;
    try {
        version = ReadVersion(unpacked);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    // A backup of any other year is refused with a warning rather than an error.
    if (!IsLastYearDataVersion(version)) {
        lastError = std::string(kNotLastYearBackupText);
        prompter_.warning(kNotLastYearBackupText);
        return false;
    }
    // The name offered in the options is read from the unpacked tables; it is blank when it cannot
    // be read.
    const std::optional<LastYearImportOptions> options = askOptions(ReadCompanyName(unpacked));
    if (!options) return false;
    // The archive path is passed as the source that messages and the audit entry name.
    const bool done = runImport(unpacked, company, *options, archive);
    if (done && afterImport) afterImport();
    return done;
}

// Imports each offered row into the same-numbered slot of this year. A row that is in use,
// declined or cannot be locked is skipped. The numbers that were imported are returned.
std::vector<std::string> LastYearImportController::importOffered(
    const std::vector<LastYearCompany>& rows, const AskOptions& askOptions) {
    std::vector<std::string> done;
    for (const LastYearCompany& row : rows) {
        const fs::path from = LastYearFolder(yearFolder_) / row.number;
        // Both locks are released at the end of each row's pass.
        HeldLock lock(from);
        if (!lock.held()) {
            prompter_.warning(LastYearInUseText(row.name), kInUseCaption);
            continue;
        }
        const std::optional<LastYearImportOptions> options = askOptions(row.name);
        if (!options) continue;
        const fs::path target = yearFolder_ / row.number;
        std::error_code ec;
        // The slot folder must exist before its lock file can be taken.
        fs::create_directories(target, ec);
        // The new company is this import's alone until it is complete.
        HeldLock targetLock(target);
        if (!targetLock.held()) {
            prompter_.warning(LastYearInUseText(row.name), kInUseCaption);
            continue;
        }
        if (runImport(from, target, *options)) done.push_back(row.number);
    }
    return done;
}

}  // namespace tv
