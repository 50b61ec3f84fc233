/*
 * Makes, checks and restores the company's zip backups. The free functions build and parse archive
 * names, find the newest backup of a company, list the table files a folder holds against the
 * company catalogue, resolve the backup folder, write the backup log and classify a backup's data
 * version. BackupController::prepare reads the company account and sets captions and folders.
 * startBackup then archives pay_Path through writeArchive, which reads the archive back to count
 * its entries and find missing files, before auditing, mailing or logging. startRestore opens and
 * checks the archive, unpacks it into a staging folder under the company's Temp, reads the staged
 * company, and runs checkStagedRestore and then askAboutRestore before moveRestoreIntoPlace
 * replaces the company's files. Each step leaves infoLine, lastError and lAbort for the caller to
 * read.
 */
#include "company/backup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include "company/restore_journal.h"
#include "data/catalogue.h"
#include "data/scrambler_keys.h"
#include "data/table_files.h"
#include "data/table_names.h"
#include "data/table_update.h"
#include "platform/desktop_handlers.h"
#include "platform/prompts.h"
#include "platform/status_display.h"
#include "platform/system_names.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "platform/zip_archive.h"
#include "rules/edition.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

// The year written into the archive comment, which ArchiveCompanyName skips, and into the status
// lines of the backup log.
constexpr std::string_view kYear = "2025";

// Lowers ASCII A to Z only; bytes above 127 pass unchanged, so every comparison built on this
// ignores ASCII case alone.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Two digits from the last two of n, with a leading zero: a year of 2025 gives "25", and 7 gives
// "07".
std::string Two(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n % 100);
    return buf;
}

// Matches records, memo and index files. The length above four refuses a bare ".dbf" with no stem,
// while "a.dbf" (five characters) passes.
bool HasTableExtension(std::string_view name) {
    const std::string low = Lower(name);
    return low.size() > 4 &&
           (low.ends_with(".dbf") || low.ends_with(".fpt") || low.ends_with(".cdx"));
}

// "*" and "?" matched without regard to ASCII case.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
    // Greedy matching with one backtrack point: star holds the last '*' seen and mark the text
    // position it was tried at, and on a mismatch the star swallows one more character. Pattern
    // "a*c" against "abbc": 'a' matches, the star is taken at ti=1, 'c' fails on 'b' twice so mark
    // moves to 2 and then 3, and 'c' matches.
    const std::string p = Lower(pattern), t = Lower(text);
    std::size_t pi = 0, ti = 0, star = std::string::npos, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ti;
        } else if (star != std::string::npos) {
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

// Comma-separated names for messages and the log; an empty vector gives an empty string.
std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

// Adds a trailing '/' so the log and audit lines show a folder as a folder; an empty path stays
// empty.
std::string WithSeparator(const fs::path& folder) {
    std::string s = folder.string();
    if (!s.empty() && s.back() != '/') s.push_back('/');
    return s;
}

// Day-month-year date, then the time, as the log and the e-mail log show it.
std::string DateTimeText(const DateTime& dt) {
    return dt.date.toDmy() + " " + dt.timeText();
}

// The file of `folder` (not a sub-folder) whose name equals `name`
// ignoring case.
std::optional<fs::path> FindNoCase(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    const std::string want = Lower(name);
    // An error opening or stepping through the folder ends the search as if nothing matched. An
    // entry whose kind cannot be read counts as a file.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (Lower(it->path().filename().string()) == want && !it->is_directory(e2))
            return it->path();
    }
    return std::nullopt;
}

// Errors are ignored: used for cleanup, where a failed removal leaves nothing for the caller to
// do.
void RemoveTree(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
}

}  // namespace

// ---- Archive names ----------------------------------------------------------

std::string BackupStamp(const DateTime& now) {
    // Year digits of the edition, then yymmdd and hhmmss: 3 May 2025 at 14:05:09 gives
    // "<digits>_250503_140509".
    return std::string(kBackupYearDigits) + "_" + Two(now.date.year()) + Two(now.date.month()) +
           Two(now.date.day()) + "_" + Two(now.hour()) + Two(now.minute()) + Two(now.second());
}

// "TVP" plus the company number; BackupArchiveFileName keeps only the first six characters, so
// "001" gives the prefix "TVP001".
std::string CompanyArchiveBaseName(std::string_view companyNo) {
    return "TVP" + std::string(companyNo) + ".zip";
}

// Same layout as the company archive with "Ann" in front; BackupFileCompanyNumber accepts either
// prefix after upper-casing it.
std::string AnonymisedArchiveBaseName(std::string_view companyNo) {
    return "Ann" + std::string(companyNo) + ".zip";
}

// Prefix and company number, the stamp, and "_upd" for the silent backup: "TVP001.zip" gives
// "TVP001_<stamp>.zip" or "TVP001_<stamp>_upd.zip". IsSafetyBackupName recognises the second by
// that ending.
std::string BackupArchiveFileName(std::string_view baseName, const DateTime& now, bool silent) {
    return std::string(baseName.substr(0, 6)) + "_" + BackupStamp(now) + (silent ? "_upd" : "") +
           ".zip";
}

// Reads the date back out of a name made by BackupArchiveFileName. The four characters from index
// 6 must equal "_", the year digits and "_", and the six after them must be digits, read as
// 20yymmdd, so "TVP001_<digits>_250503_..." gives 3 May 2025. A name that does not fit, or a date
// that does not parse or is blank, gives today.
Date BackupFileDate(std::string_view fileName, Date today) {
    if (fileName.size() < 16 || fileName.substr(6, 4) != "_" + std::string(kBackupYearDigits) + "_")
        return today;
    const std::string_view digits = fileName.substr(10, 6);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return today;
    const auto d = Date::fromDtos("20" + std::string(digits));
    return d && !d->isBlank() ? *d : today;
}

std::string RestoreFilePattern(std::string_view baseName) {
    // "TVP001_<digits>_*.zip" matches both the ordinary and the "_upd" backups of one company, and
    // no other company's.
    return std::string(baseName.substr(0, 6)) + "_" + std::string(kBackupYearDigits) + "_*.zip";
}

// Characters 3 to 5 of the base name: "TVP001.zip" gives "001"; a name shorter than six gives
// empty.
std::string ArchiveCompanyNumber(std::string_view baseName) {
    return baseName.size() >= 6 ? std::string(baseName.substr(3, 3)) : std::string();
}

std::string RestoreChooserFilter(std::string_view baseName) {
    // Three chooser filters separated by ";;": this company's backups, any anonymised backup, then
    // any zip.
    return "Backup Files for Company " + ArchiveCompanyNumber(baseName) + " (" +
           RestoreFilePattern(baseName) +
           ");;Anonymized Backups (Ann*.zip);;All backup files (*.zip)";
}

// The newest of this company's backups by modification time; no match, or an unreadable folder,
// gives nullopt.
std::optional<fs::path> NewestCompanyBackup(const fs::path& folder, std::string_view baseName) {
    const std::string pattern = RestoreFilePattern(baseName);
    std::optional<std::pair<fs::file_time_type, std::string>> best;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code e2;
        if (!it->is_regular_file(e2) || !WildcardMatch(pattern, name)) continue;
        // Whole seconds, as the file time key always had.
        auto t = fs::last_write_time(it->path(), e2);
        if (e2) continue;
        t = std::chrono::floor<std::chrono::seconds>(t);
        // Pairs compare time first and then name, so of two archives written in the same second
        // the one with the greater name wins.
        const auto key = std::make_pair(t, name);
        if (!best || *best < key) best = key;
    }
    if (!best) return std::nullopt;
    return folder / best->second;
}

std::string ArchiveCompanyName(std::string_view comment) {
    // SubStr would answer a start past the end with the last character.
    if (Utf8ToChars(comment).size() < 5) return {};
    // The comment is written as the year, a space and the company name; SubStr from 5 skips the
    // year part, at most 50 characters are taken, and TrimBlanks drops blanks at either end.
    return TrimBlanks(SubStr(comment, 5, 50));
}

// ---- Archive contents -------------------------------------------------------

std::vector<std::string> BackupContentNames(const fs::path& folder) {
    // Only regular files with a table extension, not links or sub-folders, and sorted, so an
    // archive's contents do not depend on the order the folder lists them in.
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
        const std::string name = it->path().filename().string();
        if (HasTableExtension(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// The files of a catalogue table: its records file, a memo file when it
// has memo fields, an index file when it has tags.
std::vector<std::string> TableFileExtensions(const CatalogueTable& t) {
    // 'M' is the catalogue's memo field type; a table with any memo field also has a memo file.
    const bool memo = std::any_of(t.fields.begin(), t.fields.end(),
                                  [](const CatalogueField& f) { return f.type == 'M'; });
    std::vector<std::string> exts{".dbf"};
    if (memo) exts.push_back(".fpt");
    if (!t.tags.empty()) exts.push_back(".cdx");
    return exts;
}

// Whether a table's records file on disk has memo fields, by its first
// byte (0xF5 for a FoxPro table with memos, 0x03 without; dBASE's memo
// forms also set the high bit).  A table of an earlier build that had no
// memo field yet has no memo file to back up; the update gives it one.
bool RecordsFileHasMemos(const fs::path& dbf) {
    std::ifstream in(dbf, std::ios::binary);
    char version = 0;
    // A file that cannot be opened or is empty answers true, so its memo file is still expected
    // rather than passed over.
    return !in.get(version) || (static_cast<unsigned char>(version) & 0x80) != 0;
}

// A memo file (by its name) that the records file beside it in `folder`
// has no memo field for, by the fields its header lists.  A header that
// cannot be read may need it.
bool MemoFileUnneeded(const fs::path& folder, const std::string& memoName) {
    const fs::path memo(memoName);
    // Only memo files can be unneeded; a records or index file name always answers false.
    if (Lower(memo.extension().string()) != ".fpt") return false;
    const std::string table = memo.stem().string();
    // With no records file beside it, the memo file stays among the lacking ones.
    if (!FindNoCase(folder, table + ".dbf")) return false;
    try {
        // Reads the field list from the header of the staged records file; any failure to read it
        // counts as needing the memo.
        const std::vector<xbase::FieldDef> fields = xbase::Database(folder).readStructure(table);
        return std::none_of(fields.begin(), fields.end(),
                            [](const xbase::FieldDef& f) { return f.type == 'M'; });
    } catch (const std::exception&) {
        return false;
    }
}

std::map<std::string, std::string> TableFilesOnDisk(const fs::path& folder) {
    // Keyed by lower-case name so that catalogue names find the files whatever case they have on
    // disk.
    std::map<std::string, std::string> onDisk;  // lower-case name -> name
    for (const std::string& n : BackupContentNames(folder)) onDisk.emplace(Lower(n), n);
    return onDisk;
}

}  // namespace

// For each catalogue table in catalogue order, its expected files that exist in folder, named as
// on disk. Files of tables outside the catalogue are not listed.
std::vector<std::string> CatalogueFilesPresent(const fs::path& folder) {
    const std::map<std::string, std::string> onDisk = TableFilesOnDisk(folder);
    std::vector<std::string> present;
    for (const CatalogueTable& t : CompanyCatalogue())
        for (const std::string& ext : TableFileExtensions(t)) {
            const auto it = onDisk.find(Lower(t.name) + ext);
            if (it != onDisk.end()) present.push_back(it->second);
        }
    return present;
}

// Two kinds of gap. A catalogue file on disk that the archive does not hold is named as on disk; a
// catalogue file absent from disk is named in upper case. An absent index is never reported, an
// absent memo file only where the records file has memo fields, and an absent file of a table in
// mayBeAbsent not at all.
std::vector<std::string> MissingFromBackup(const fs::path& folder,
                                           const std::vector<std::string>& written,
                                           const std::vector<std::string_view>& mayBeAbsent) {
    std::set<std::string> have;
    for (const std::string& n : written) have.insert(Lower(n));
    const std::map<std::string, std::string> onDisk = TableFilesOnDisk(folder);
    std::vector<std::string> missing;
    for (const CatalogueTable& t : CompanyCatalogue())
        for (const std::string& ext : TableFileExtensions(t)) {
            const auto it = onDisk.find(Lower(t.name) + ext);
            if (it != onDisk.end()) {
                // it->first is already lower-case, as are the names in have, so a case difference
                // between archive entry and disk is not a gap.
                if (!have.count(it->first)) missing.push_back(it->second);
                continue;
            }
            // An index is rebuilt from the catalogue; records and memo
            // texts are the company's data, memo texts only where the
            // records file on disk has memo fields.
            if (ext == ".fpt") {
                const auto dbf = onDisk.find(Lower(t.name) + ".dbf");
                // The records file lacks memo fields, so no memo file is expected; when the
                // records file itself is absent the memo file is still reported.
                if (dbf != onDisk.end() && !RecordsFileHasMemos(folder / dbf->second)) continue;
            }
            // Tables that an older data version did not yet have, matched by name ignoring case.
            const bool absentByVersion =
                std::any_of(mayBeAbsent.begin(), mayBeAbsent.end(),
                            [&](std::string_view n) { return SameNameIgnoringCase(n, t.name); });
            if (ext != ".cdx" && !absentByVersion)
                missing.push_back(UpperAscii(std::string(t.name) + ext));
        }
    return missing;
}

bool IsPlainTableFileName(std::string_view name) {
    // A name the zip layer finds nothing wrong with and that has a table extension;
    // OpenCompanyArchive refuses an archive holding any other entry.
    ZipEntryInfo e;
    e.name = std::string(name);
    return UnsafeZipEntryReason(e).empty() && HasTableExtension(name);
}

ZipExtractLimits RestoreExtractLimits() {
    // Caps on the total unpacked size and on the expansion ratio, with free disk space checked
    // through FreeDiskSpace.
    ZipExtractLimits limits;
    limits.maxTotal = kRestoreMaxUnpackedBytes;
    limits.maxExpansion = kRestoreMaxExpansion;
    limits.freeSpace = FreeDiskSpace;
    return limits;
}

// ---- Folders and the backup log -------------------------------------------------------

bool BackupLocationRefused(std::string_view bkupLoc) {
    // A letter and colon, such as "D:" or "c:\x", or any backslash, marks a Windows path. A blank
    // location is not refused: it means the default folder.
    const std::string loc = TrimBlanks(bkupLoc);
    if (loc.empty()) return false;
    const bool drive = loc.size() >= 2 && loc[1] == ':' &&
                       ((loc[0] >= 'A' && loc[0] <= 'Z') || (loc[0] >= 'a' && loc[0] <= 'z'));
    return drive || loc.find('\\') != std::string::npos;
}

std::optional<fs::path> ResolveBackupLocation(std::string_view bkupLoc,
                                              const fs::path& yearFolder) {
    const std::string loc = TrimBlanks(bkupLoc);
    // Blank or refused locations give nullopt, and the caller falls back to the year folder's
    // Backups.
    if (loc.empty() || BackupLocationRefused(loc)) return std::nullopt;
    const fs::path p(loc);
    if (p.is_absolute()) return p.lexically_normal();
    // A relative location starts from the folder above the year folder: "backups" with year folder
    // /data/2025 gives /data/backups.
    return (yearFolder.parent_path() / p).lexically_normal();
}

fs::path BackupFolder(std::string_view bkupLoc, const fs::path& yearFolder) {
    const fs::path folder =
        ResolveBackupLocation(bkupLoc, yearFolder).value_or(yearFolder / "Backups");
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

fs::path SilentBackupFolder(std::string_view bkupLoc, const fs::path& yearFolder) {
    // Silent backups go into an UpdateBackups sub-folder of the backup folder, or into the year
    // folder's Backups when the backup folder could not be made.
    const fs::path folder = BackupFolder(bkupLoc, yearFolder);
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        const fs::path upd = folder / "UpdateBackups";
        fs::create_directories(upd, ec);
        return upd;
    }
    const fs::path fallback = yearFolder / "Backups";
    fs::create_directories(fallback, ec);
    return fallback;
}

std::string BackupLogFileName(Date today) {
    // One log per day, so each backup of that day appends to the same file.
    return "BackupLog_" + today.format("dd_mm_yyyy") + ".txt";
}

std::vector<std::string> BackupStatusLines(const DateTime& now, std::string_view coName,
                                           const fs::path& location) {
    // The empty first line leaves a blank line between runs appended to the day's log.
    return {"", "Backup Created: " + DateTimeText(now),
            "Company: " + std::string(coName) + "; " + std::string(kYear),
            "Location: " + WithSeparator(location)};
}

fs::path WriteBackupLog(const fs::path& folder, const std::vector<std::string>& lines,
                        const std::vector<std::string>& missing, Date today) {
    const fs::path log = folder / BackupLogFileName(today);
    // Appends with CRLF line endings. The stream state is checked after close, so a file that
    // could not be opened or written throws.
    std::ofstream out(log, std::ios::binary | std::ios::app);
    for (const std::string& l : lines) out << l << "\r\n";
    if (!missing.empty()) out << "Missing: " << JoinNames(missing) << "\r\n";
    out.close();
    if (!out) throw std::runtime_error("Cannot write the backup log " + log.string());
    return log;
}

// ---- Restore checks -------------------------------------------------------------------

bool IsBackupVersionValid(std::string_view version) {
    // The first two characters must be this edition's year digits, and the version must not be
    // later than this program's.
    return version.substr(0, 2) == kBackupYearDigits &&
           !DataVersionIsLaterThan(version, kDataVersion);
}

bool DataVersionIsLaterThan(std::string_view version, std::string_view than) {
    // Versions are compared as text right-aligned in seven characters, so a shorter one sorts
    // lower: "9.1" becomes "    9.1" and "10.0.0" becomes " 10.0.0", and the space before '1'
    // makes 9.1 the older. A version longer than seven is compared as it stands.
    auto rightAligned = [](std::string_view v) {
        std::string s = TrimBlanks(v);
        if (s.size() < 7) s.insert(0, 7 - s.size(), ' ');
        return s;
    };
    return rightAligned(version) > rightAligned(than);
}

bool IsSafetyBackupName(std::string_view fileName) {
    // The ending BackupArchiveFileName gives the silent backup, in any case.
    return Lower(fileName).ends_with("_upd.zip");
}

BackupVersion ClassifyBackupVersion(std::string_view version, bool safetyBackup) {
    // Checked in this order so that a later version of this year is reported as Later and not
    // rejected as not this year.
    if (TrimBlanks(version) == kDataVersion) return BackupVersion::ThisVersion;
    if (DataVersionIsLaterThan(version, kDataVersion)) return BackupVersion::Later;
    if (IsBackupVersionValid(version)) return BackupVersion::Older;
    // The program's own backup before a structure update is the company as
    // it was, in its older version: it is restored as such.
    if (safetyBackup && !IsBlankText(version)) return BackupVersion::Older;
    return BackupVersion::NotThisYear;
}

std::vector<std::string> CatalogueFilesMissingFrom(const fs::path& company,
                                                   const std::vector<std::string>& names) {
    std::set<std::string> have;
    for (const std::string& n : names) have.insert(Lower(n));
    std::vector<std::string> missing;
    for (const std::string& n : CatalogueFilesPresent(company))
        if (!have.count(Lower(n))) missing.push_back(n);
    return missing;
}

bool RegNoQuestionNeeded(std::string_view companyRegNo, std::string_view backupRegNo) {
    const std::string company = TrimBlanks(companyRegNo);
    // Asked only when the company has a registered number that differs from the backup's; a blank
    // company number never asks.
    return company != TrimBlanks(backupRegNo) && !IsBlankText(company);
}

bool LiveSubmissionRefuses(const DateTime& backupLastLive, const DateTime& companyLastLive) {
    // A backup whose last live submission is earlier than the company's is refused; equal times
    // pass.
    return backupLastLive < companyLastLive;
}

std::string RegNoQuestionText(std::string_view companyRegNo, std::string_view backupRegNo) {
    return "Existing Employer Registered Number: " + std::string(companyRegNo) + "\r\n\r\n" +
           "Backup Employer Registered Number: " + std::string(backupRegNo) + "\r\n\r\n" +
           "Backup file Employer Number is different." + "\r\n\r\n" +
           "Are you sure you wish to continue?";
}

std::string BackupFileCompanyNumber(std::string_view fileName) {
    // "TVP001_..." or "ann001..." gives "001"; any other prefix, or a non-digit among the three
    // characters, gives empty.
    if (fileName.size() < 6) return "";
    const std::string prefix = UpperAscii(std::string(fileName.substr(0, 3)));
    if (prefix != "TVP" && prefix != "ANN") return "";
    const std::string_view no = fileName.substr(3, 3);
    for (const char ch : no)
        if (ch < '0' || ch > '9') return "";
    return std::string(no);
}

bool RestoreQuestionNeeded(std::string_view companyRegNo, std::string_view backupRegNo,
                           bool replacesOpenCompany, bool companyHasEmployees) {
    // Asked when the registered numbers differ, when the restore replaces the open company, or
    // when the company has employees.
    return RegNoQuestionNeeded(companyRegNo, backupRegNo) || replacesOpenCompany ||
           companyHasEmployees;
}

namespace {
std::string DescribeRestoreCompany(const RestoreCompanyId& id) {
    // Blank parts are shown as placeholder words, so the question never shows an empty field.
    const std::string number = TrimBlanks(id.number);
    const std::string name = TrimBlanks(id.name);
    const std::string regNo = TrimBlanks(id.regNo);
    std::string text = "Company " + (number.empty() ? std::string("(number not known)") : number);
    text += ": " + (name.empty() ? std::string("(no name)") : name);
    text += "\r\n" + std::string("Employer Registered Number: ") +
            (regNo.empty() ? std::string("(blank)") : regNo);
    return text;
}
}  // namespace

std::string RestoreQuestionText(const RestoreCompanyId& company, const RestoreCompanyId& backup) {
    std::string text = "The restore will replace all data of\r\n" +
                       DescribeRestoreCompany(company) + "\r\n\r\n" + "with the backup of\r\n" +
                       DescribeRestoreCompany(backup) + "\r\n\r\n";
    // A differing registered number ends the question with that comparison; otherwise it warns
    // that the current data cannot be recovered.
    if (RegNoQuestionNeeded(company.regNo, backup.regNo))
        return text + RegNoQuestionText(TrimBlanks(company.regNo), TrimBlanks(backup.regNo));
    return text + "The company's current data cannot be recovered after the restore." + "\r\n\r\n" +
           "Are you sure you wish to continue?";
}

std::string FormatSubmissionDate(const DateTime& dt) {
    // A blank date gives empty text, so the refusal shows nothing after its label.
    if (dt.date.isBlank()) return "";
    return dt.date.format("dd mmm yyyy") + " " + Two(dt.hour()) + ":" + Two(dt.minute());
}

std::string LiveSubmissionRefusalText(const DateTime& companyLastLive,
                                      const DateTime& backupLastLive, Date backupFileDate) {
    return "Last Live Submission on File  : " + FormatSubmissionDate(companyLastLive) + "\r\n\r\n" +
           "Last Live Submission on Backup: " + FormatSubmissionDate(backupLastLive) + "\r\n\r\n" +
           "Backup File Date: " + backupFileDate.format("dd mmm yyyy") + "\r\n\r\n" +
           "Restoring this would overwrite active submissions on ROS" + "\r\n\r\n" +
           "Restore not allowed";
}

// ---- E-mail ----------------------------------------------------------------------------

BackupMailer BackupMailer::Standard() {
    // Binds the three mailer slots to the SMTP sender, the SMTP connection check and the hand-off
    // to the desktop mail program.
    BackupMailer m;
    m.send = [](const SmtpSettings& s, const MailMessage& msg) { return SendSmtpMail(s, msg); };
    m.verify = [](const SmtpSettings& s, bool login) { return VerifySmtpConnection(s, login); };
    m.startProgram = [](const MailProgramCall& c, std::string* e) {
        // A computer with no mail program set up is told so before
        // anything is handed on.
        if (const std::string why = DesktopHandlerProblem("mailto"); !why.empty()) {
            if (e) *e = why;
            return false;
        }
        return HandToMailProgram(c, e);
    };
    return m;
}

// ---- The controller -----------------------------------------------------------------

BackupController::BackupController(CompanyBackupServices& services, BackupAction action,
                                   std::string archiveBaseName, bool emailIt, Prompter& prompter)
    : Action_Type(action),
      Arch_Name(std::move(archiveBaseName)),
      lEmail(emailIt),
      services_(services),
      prompter_(prompter) {
    // pay_Path is the folder whose files go into the archive: the anonymised copy for an
    // anonymised backup, the company folder otherwise; prepare sets it again.
    pay_Path = Action_Type == BackupAction::AnonymisedBackup ? services_.anonymisedFolder()
                                                             : services_.companyFolder();
}

void BackupController::prepare() {
    // The body of a mailed backup starts with the operating system's name.
    if (lEmail) email.body = "OS: " + GetWindowsProductName();
    dLastLiveSubDate = services_.lastLiveSubmissionDate();
    const BackupAccountInfo acc = services_.readAccount();
    cCompNameExisting = acc.coName;
    email.subject = "Backup of " + TrimBlanks(acc.coName);
    email.to = std::string(kSupportEmailAddress);
    cEmailOpt = acc.emailOpt;
    cEmpRegNoComp = TrimBlanks(acc.empRegNo);
    companyAnonymised = acc.anonymised;
    companyHasEmployees = acc.hasEmployees;
    // A submission date held in the account replaces the one from services_, at time 0.
    if (acc.subLDate) dLastLiveSubDate = DateTime{*acc.subLDate, 0};

    // SMTP details are read only when mailing with option "S"; any other option hands the mail to
    // the desktop mail program.
    showSmtpGroup = lEmail && cEmailOpt == "S";
    if (showSmtpGroup) {
        email.server = TrimBlanks(acc.smtpServer);
        email.port = TrimBlanks(acc.smtpPort);
        email.userName = TrimBlanks(acc.smtpUserName);
        // A scrambled password is used when present; the plain field only when the scrambled one
        // is blank.
        email.password =
            IsBlankText(acc.smtpScrambledPassword)
                ? TrimBlanks(acc.smtpPassword)
                : UnscrambleText(acc.smtpScrambledPassword, ScramblerKey(ScrambledPassword::Smtp));
    }

    // Company files are closed before any work on the folders.
    services_.closeCompanyFiles();
    const fs::path year = services_.yearFolder();
    if (BackupLocationRefused(acc.bkupLoc))
        prompter_.warning(
            "The backup folder set for this company, \"" + TrimBlanks(acc.bkupLoc) +
                "\", is a Windows path, which names no folder on this computer.  It is "
                "not used: the backups go to " +
                (year / "Backups").string() +
                ".\r\n\r\nSet the backup folder in the company settings to a folder "
                "of this computer (a path relative to the data folder will do).",
            "Backup Folder");
    // A refused location has already been warned about above and falls back to the year folder's
    // Backups inside BackupFolder.
    backupFolder = BackupFolder(acc.bkupLoc, year);
    std::error_code ec;
    // If the folder could not be created, the year folder's Backups is used instead.
    if (!fs::is_directory(backupFolder, ec)) backupFolder = year / "Backups";

    if (Action_Type == BackupAction::Restore) {
        caption = "Restore";
        msgProcess = "Restoring... ";
        locationLabel = "Choose File to Restore";
        restoreFilter = RestoreChooserFilter(Arch_Name);
        // Restore starts from the newest of this company's backups in the backup folder, or from
        // the folder itself when none matches.
        restoreFolder = fs::is_directory(backupFolder, ec) ? backupFolder : year;
        const auto newest = NewestCompanyBackup(restoreFolder, Arch_Name);
        restoreFile = newest ? *newest : restoreFolder;
    } else {
        caption = std::string("Backup ") + (Action_Type == BackupAction::AnonymisedBackup
                                                ? "Anonymized Company Data"
                                                : "Company Data");
        msgProcess = "Backing up... ";
        locationLabel = "Choose Backup Location";
    }
    // Set again here so that pay_Path follows Action_Type for each run of prepare.
    pay_Path = Action_Type == BackupAction::AnonymisedBackup ? services_.anonymisedFolder()
                                                             : services_.companyFolder();
}

void BackupController::progress() {
    // Without a listener progress does nothing; the archive and extract callbacks call it once per
    // item.
    if (onProgress) onProgress(msgProcess);
}

void RemoveUnfinishedArchives(const fs::path& folder, std::string_view baseName) {
    // The zip library writes "<archive>.XXXXXX" and renames it when done;
    // an empty archive is written as "<archive>.partial".  Only this
    // company's own (its lock is held) are removed.
    const std::string prefix =
        Lower(std::string(baseName.substr(0, 6)) + "_" + std::string(kBackupYearDigits) + "_");
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = Lower(it->path().filename().string());
        std::error_code e2;
        if (!name.starts_with(prefix) || !it->is_regular_file(e2) || it->is_symlink(e2)) continue;
        // The last ".zip." splits the name, and a tail of six characters is taken as the library's
        // temporary ending: "tvp001_<digits>_250503_140509.zip.a1b2c3" is removed, while a
        // finished ".zip" has no tail and stays.
        const std::size_t zip = name.rfind(".zip.");
        if (zip == std::string::npos) continue;
        const std::string tail = name.substr(zip + 5);
        if (tail.size() == 6 || tail == "partial") leftovers.push_back(it->path());
    }
    // Removal errors are ignored: a leftover that cannot go does not stop the backup.
    for (const fs::path& p : leftovers) fs::remove(p, ec);
}

void BackupController::writeArchive(const fs::path& path, const std::string& password,
                                    const std::string& coName,
                                    const std::vector<std::string_view>& mayBeAbsent) {
    // Leftovers of an earlier interrupted run are removed before a new archive is written beside
    // them.
    RemoveUnfinishedArchives(path.parent_path(), Arch_Name);
    ZipCreateOptions options;
    options.password = password;
    // Year, space and company name; ArchiveCompanyName reads the name back from this comment on
    // restore.
    options.comment = std::string(kYear) + " " + coName;
    // Returning true lets the archive go on after each item.
    options.onItem = [this](std::string_view) {
        progress();
        return true;
    };
    CreateZipArchive(path, pay_Path, BackupContentNames(pay_Path), options);
    archivePath = path;
    // What counts is what the archive holds, read back from the disk.
    std::vector<std::string> written;
    // The archive is read back from disk, so filesWritten and missingFiles reflect what it
    // actually holds.
    const ZipReader reader(path);
    for (const ZipEntryInfo& e : reader.entries()) written.push_back(e.name);
    filesWritten = static_cast<int>(written.size());
    missingFiles = MissingFromBackup(pay_Path, written, mayBeAbsent);
}

BackupOutcome BackupController::startBackup(const fs::path& folder, bool passwordProtect) {
    std::string password;
    // No password is asked for unless protection is chosen and an asker is set.
    if (passwordProtect && askNewPassword) password = askNewPassword();
    infoLine.clear();
    lastError.clear();
    const DateTime now = clock();

    // For an anonymised backup the company's files are not closed here; the anonymised copy's
    // files are closed instead, after the company name is read.
    if (Action_Type != BackupAction::AnonymisedBackup) services_.closeCompanyFiles();
    const std::string coName = TrimBlanks(services_.readAccount().coName);
    if (Action_Type == BackupAction::AnonymisedBackup) services_.closeAnonymisedFiles();

    const std::string name = BackupArchiveFileName(Arch_Name, now, false);
    const fs::path path = folder / name;
    std::error_code ec;
    // An existing archive of the same name is kept unless the user answers OK.
    if (fs::exists(path, ec)) {
        const PromptButton answer = prompter_.message(
            "Backup file " + path.string() + " exists on this disk! " + "\r\n" +
                "Choose OK to overwrite the backup " + "\r\n" + "or cancel  to cancel the backup",
            "", PromptIcon::Question, {PromptButton::Ok, PromptButton::Cancel}, PromptButton::Ok);
        // The old archive is replaced only once the new one is complete.
        if (answer != PromptButton::Ok) return BackupOutcome::Cancelled;
    }

    try {
        // create_directories throws on failure, which is reported like an archive failure.
        fs::create_directories(folder);
        writeArchive(path, password, coName, {});
    } catch (const std::exception& e) {
        lastError = e.what();
        infoLine = "Backup Failed! ";
        prompter_.error("Backup Failed! " + lastError);
        return BackupOutcome::Failed;
    }
    const std::vector<std::string> lines = BackupStatusLines(now, coName, pay_Path);

    // Every catalogue file is in the archive: audit, then either mail the archive or tell the
    // user.
    if (missingFiles.empty()) {
        infoLine = "Backup Successful! " + std::to_string(filesWritten) + " files backed up";
        services_.writeAudit("Util", "Backup File Created " + coName,
                             name + " " + WithSeparator(folder), "G");
        if (lEmail)
            emailBackupArchive(path);
        else
            prompter_.information("Backup Complete.\r\n\r\n" + std::to_string(filesWritten) +
                                  " files backed up");
        return BackupOutcome::Complete;
    }

    prompter_.warning(
        "Data files missing from the Backup.\r\n\r\nPlease contact Tallyvane Support\r\n\r\n"
        "Missing: " +
        JoinNames(missingFiles));
    std::string logName;
    // A log that cannot be written leaves its error in lastError, but the outcome stays
    // Incomplete.
    try {
        logName = WriteBackupLog(pay_Path, lines, missingFiles, now.date).string();
    } catch (const std::exception& e) {
        lastError = e.what();
    }
    // The audit names the log file, which is empty text when it could not be written.
    services_.writeAudit("Util", "Files missing from Backup", "Log file: " + logName, "G");
    infoLine = "Backup Failed..." + std::to_string(filesWritten) + " backed up. ";
    return BackupOutcome::Incomplete;
}

bool BackupController::silentBackupArchive() {
    // Runs without prompts before a structure update; a false result leaves its reason in
    // lastError.
    lastError.clear();
    const BackupAccountInfo acc = services_.readAccount();
    const std::string coName = TrimBlanks(acc.coName);
    services_.closeCompanyFiles();
    // pay_Path is reset to the company folder, since the controller may have been made for an
    // anonymised backup.
    pay_Path = services_.companyFolder();
    const fs::path folder = SilentBackupFolder(acc.bkupLoc, services_.yearFolder());
    const DateTime now = clock();
    const std::string name = BackupArchiveFileName(Arch_Name, now, true);
    try {
        // Taken before the structure update, which creates the tables this
        // edition added: those may be absent from a company of an older
        // version; any other table absent is missing from the backup.
        writeArchive(folder / name, "", coName, TablesNewerThan(acc.version));
    } catch (const std::exception& e) {
        lastError = e.what();
        return false;
    }
    if (missingFiles.empty()) {
        services_.writeAudit("Backup", "Silent Backup Created " + coName,
                             name + " " + WithSeparator(folder), "G");
        return true;
    }
    // The opening that asked for it is refused and changes nothing in the
    // company: no log, no audit line.  The incomplete archive goes too: it
    // is no copy of the company to go back to.
    std::error_code ec;
    // The archive path set by writeArchive; removal errors are ignored.
    fs::remove(archivePath, ec);
    lastError = "Data files missing from the Backup: " + JoinNames(missingFiles);
    return false;
}

CheckedArchive OpenCompanyArchive(const fs::path& file,
                                  const std::function<std::string()>& askPassword) {
    CheckedArchive archive;
    // Records why and moves the archive out, so a refused result carries the reader and detail
    // with it.
    auto refuse = [&](ArchiveRefusal why, std::string detail) {
        archive.refusal = why;
        archive.detail = std::move(detail);
        return std::move(archive);
    };
    try {
        // A file that is not a readable zip is refused as Unreadable with the reader's message.
        archive.reader = std::make_unique<ZipReader>(file);
    } catch (const std::exception& e) {
        return refuse(ArchiveRefusal::Unreadable, e.what());
    }
    // Only plain table files are ever unpacked.
    for (const ZipEntryInfo& e : archive.reader->entries())
        if (!IsPlainTableFileName(e.name)) return refuse(ArchiveRefusal::ForeignEntry, e.name);
    // No password needed: the archive is returned with an empty password.
    if (!archive.reader->needsPassword()) return archive;
    // Without an asker the empty password is tried, which a protected archive refuses as
    // WrongPassword.
    if (askPassword) archive.password = askPassword();
    bool right = false;
    try {
        // An error while checking is told apart from a password that is simply wrong.
        right = archive.reader->checkPassword(archive.password);
    } catch (const std::exception& e) {
        return refuse(ArchiveRefusal::PasswordError, e.what());
    }
    if (!right) return refuse(ArchiveRefusal::WrongPassword, {});
    return archive;
}

std::string UnpackedTableProblem(const fs::path& folder, const std::vector<std::string>& names) {
    // Only records files are checked, and the first problem found is returned; empty text means
    // none.
    for (const std::string& n : names) {
        if (!UpperAscii(n).ends_with(".DBF")) continue;
        std::string problem = TableFileLongerThanHeader(folder / n);
        if (!problem.empty()) return problem;
    }
    return {};
}

namespace {
const std::string kRestoreFailedText = "Restore Failed! ";
}  // namespace

RestoreOutcome BackupController::restoreFailed(const std::string& why) {
    // Sets infoLine and lastError and shows the reason; unlike the refusals it leaves lAbort as it
    // is.
    lastError = why;
    infoLine = kRestoreFailedText;
    prompter_.error(kRestoreFailedText + "\r\n\r\n" + why);
    return RestoreOutcome::Failed;
}

RestoreOutcome BackupController::restoreArchiveRefused(const CheckedArchive& archive) {
    // A foreign entry names the offending entry; a wrong password also sets lAbort; unreadable
    // archives and password errors show the reader's message.
    switch (archive.refusal) {
        case ArchiveRefusal::ForeignEntry:
            return restoreFailed("The backup file holds \"" + archive.detail +
                                 "\", which is not a company table file. Nothing was restored.");
        case ArchiveRefusal::WrongPassword:
            lAbort = true;
            lastError = "The password does not open the backup file";
            infoLine = kRestoreFailedText;
            prompter_.error(lastError + " (Password?)" + "\n" + "\r" + "Restore Cancelled");
            return RestoreOutcome::Failed;
        default:
            return restoreFailed(archive.detail);
    }
}

// nullopt means the staging now holds the unpacked tables; any outcome ends the restore, with
// nothing written to the company.
std::optional<RestoreOutcome> BackupController::unpackForRestore(
    const CheckedArchive& archive, const fs::path& staging, std::vector<std::string>& extracted) {
    try {
        extracted = archive.reader->extractAll(
            staging, archive.password,
            [this](std::string_view) {
                progress();
                return true;
            },
            extractLimits);
    } catch (const ZipError& e) {
        // Too large for the limits or the disk: not a question of the
        // password, and nothing was written to the company.
        if (e.kind() == ZipErrorKind::TooLarge || e.kind() == ZipErrorKind::NoSpace)
            return restoreFailed(std::string(e.what()) + "\r\n\r\nNothing was restored.");
        // Any other zip error is treated as trouble with the password or the file and cancels the
        // restore with lAbort set.
        lAbort = true;
        lastError = e.what();
        infoLine = "Problems encountered restoring data ";
        prompter_.error(std::string(e.what()) + " (Password?)" + "\n" + "\r" + "Restore Cancelled");
        return RestoreOutcome::Failed;
    }
    // A table far longer than its header says would be opened with its
    // count and the rest lost, or be what an archive that unpacks to more
    // than it should left behind.
    if (const std::string problem = UnpackedTableProblem(staging, extracted); !problem.empty())
        return restoreFailed("The backup file is damaged: " + problem +
                             "\r\n\r\nNothing was restored.");
    return std::nullopt;
}

std::optional<RestoreOutcome> BackupController::restoreRefused(const std::string& why,
                                                               const std::string& boxCaption) {
    // Refusals are shown as warnings rather than errors and set lAbort.
    infoLine = kRestoreFailedText;
    lAbort = true;
    lastError = why;
    prompter_.warning(why, boxCaption);
    return RestoreOutcome::Refused;
}

std::optional<RestoreOutcome> BackupController::checkStagedRestore(
    const StagedRestore& r, const fs::path& staging, const std::vector<std::string>& extracted,
    std::vector<std::string>& dropped) {
    // An anonymised backup over a real company with employees is refused before anything else is
    // checked.
    if (AnonymisedRestoreRefused(r.staged.anonymised, companyAnonymised, companyHasEmployees))
        return restoreRefused(std::string(kAnonymisedRestoreRefusal), r.boxCaption);
    if (r.version == BackupVersion::Later)
        return restoreRefused(
            "Restore cancelled - this backup was made by a later version of Tallyvane Payroll "
            "(data "
            "version " +
                TrimBlanks(r.staged.version) +
                ").\r\nRestoring it in this version would cause a loss of data.",
            r.boxCaption);
    // The company's tables that the archive lacks.  A backup of this
    // version must hold every one: restoring it would mix the backup's
    // tables with the company's.  An older version may lack tables that
    // came later; they go, and the next opening creates them.  A memo file
    // the backup's own table has no use for (a table of an earlier build,
    // before its memo field) is not lacking: the company's goes with the
    // restore, so that the folder holds the backup's tables as they were.
    std::vector<std::string> lacking = CatalogueFilesMissingFrom(r.company, extracted);
    std::vector<std::string> unneeded;
    // A memo file the staged records file has no memo field for moves from lacking to unneeded.
    std::erase_if(lacking, [&](const std::string& name) {
        if (!MemoFileUnneeded(staging, name)) return false;
        unneeded.push_back(name);
        return true;
    });
    // This version must lack nothing; for example a backup missing one table of the company is
    // refused here.
    if (r.version == BackupVersion::ThisVersion && !lacking.empty())
        return restoreRefused(
            "Restore cancelled - the backup file lacks tables this company has:\r\n" +
                JoinNames(lacking) +
                "\r\n\r\nRestoring it would mix tables of the backup with the company's current "
                "ones.  Nothing was restored.",
            r.boxCaption);
    // An older version may lack tables, but one with fewer files than kSilentBackupMinimumFiles is
    // refused as no whole company.
    if (r.version == BackupVersion::Older) {
        if (static_cast<int>(extracted.size()) < kSilentBackupMinimumFiles)
            return restoreRefused(
                "Restore cancelled - the backup file holds only " +
                    std::to_string(extracted.size()) +
                    " table files, too few for a whole company.  Nothing was restored.",
                r.boxCaption);
        dropped = lacking;
    }
    // Unneeded memo files are dropped in every version, so the company's memo file does not stay
    // beside a restored table that has no memo field.
    dropped.insert(dropped.end(), unneeded.begin(), unneeded.end());
    return std::nullopt;
}

std::optional<RestoreOutcome> BackupController::askAboutRestore(const StagedRestore& r,
                                                                const fs::path& file) {
    // Only this version or an older one of this year can be restored; any other classification
    // reaches the refusal below without being asked about.
    const bool valid = r.version == BackupVersion::ThisVersion || r.version == BackupVersion::Older;
    if (valid && RestoreQuestionNeeded(cEmpRegNoComp, cEmpRegNoBackup, replacesOpenCompany,
                                       companyHasEmployees)) {
        // The target's number is the name of the company folder.
        const RestoreCompanyId target{r.company.filename().string(), cCompNameExisting,
                                      cEmpRegNoComp};
        // The backup's company name is taken from its account when present, otherwise from the
        // archive comment.
        const RestoreCompanyId source{BackupFileCompanyNumber(file.filename().string()),
                                      r.staged.coName.empty() ? r.archiveName : r.staged.coName,
                                      cEmpRegNoBackup};
        // Enter answers No: replacing a company in use is never the
        // accidental choice.
        const PromptButton answer = prompter_.message(
            RestoreQuestionText(target, source), r.boxCaption, PromptIcon::Warning,
            {PromptButton::Yes, PromptButton::No}, PromptButton::No);
        if (answer != PromptButton::Yes) {
            lAbort = true;
            return RestoreOutcome::Refused;
        }
    }
    // Asked after the replace question, so a user who said Yes can still be refused over live
    // submissions.
    if (valid && LiveSubmissionRefuses(r.staged.lastLiveSubmission, dLastLiveSubDate)) {
        prompter_.message(
            LiveSubmissionRefusalText(dLastLiveSubDate, r.staged.lastLiveSubmission, r.fileDate),
            r.boxCaption, PromptIcon::Warning, {PromptButton::Ok}, PromptButton::Ok);
        lAbort = true;
        lastError = "Restore not allowed";
        return RestoreOutcome::Refused;
    }
    if (!valid) {
        infoLine = kRestoreFailedText;
        lastError = "Restore cancelled - this data is not valid for 2025";
        prompter_.warning(lastError);
        return RestoreOutcome::Refused;
    }
    return std::nullopt;
}

RestoreOutcome BackupController::startRestore(const fs::path& file) {
    lAbort = false;
    lastError.clear();
    StagedRestore r;
    // The date in the file name, or today when the name carries none.
    r.fileDate = BackupFileDate(file.filename().string(), clock().date);

    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        prompter_.error("Backup File " + file.string() + " cannot be found");
        return RestoreOutcome::FileMissing;
    }

    // The company's files are closed before the archive is opened and anything is unpacked.
    services_.closeCompanyFiles();
    r.company = services_.companyFolder();
    const CheckedArchive archive = OpenCompanyArchive(file, askPassword);
    if (archive.refusal != ArchiveRefusal::None) return restoreArchiveRefused(archive);
    r.archiveName = ArchiveCompanyName(archive.reader->comment());
    r.boxCaption = "Restore Backup of " + r.archiveName;

    fs::path staging;
    try {
        // Staging lies inside the company's own Temp folder, so the later move stays on one
        // volume.
        staging = CreateStagingFolder(r.company / "Temp", kRestoreStagingPrefix);
    } catch (const std::exception& e) {
        return restoreFailed(e.what());
    }
    // Removes the staging on every return, refusals and a finished restore alike.
    struct Cleanup {
        fs::path p;
        ~Cleanup() { RemoveTree(p); }
    } cleanup{staging};

    std::vector<std::string> extracted;
    if (const auto outcome = unpackForRestore(archive, staging, extracted)) return *outcome;

    // Without an Account table nothing is read from the staging, and the version below becomes
    // NotThisYear, which askAboutRestore refuses.
    const bool hasAccountFile = FindNoCase(staging, "Account.dbf").has_value();
    if (hasAccountFile) {
        try {
            r.staged = services_.readStagedCompany(staging);
        } catch (const std::exception& e) {
            return restoreFailed(e.what());
        }
    }
    r.version =
        hasAccountFile && r.staged.hasAccount
            ? ClassifyBackupVersion(r.staged.version, IsSafetyBackupName(file.filename().string()))
            : BackupVersion::NotThisYear;
    // Held for askAboutRestore, which compares it with the company's registered number.
    cEmpRegNoBackup = TrimBlanks(r.staged.empRegNo);

    std::vector<std::string> dropped;
    // The archive checks come first, then the questions, and only then does the company change.
    if (const auto outcome = checkStagedRestore(r, staging, extracted, dropped)) return *outcome;
    if (const auto outcome = askAboutRestore(r, file)) return *outcome;
    return moveRestoreIntoPlace(r, file, staging, extracted, dropped);
}

RestoreOutcome BackupController::moveRestoreIntoPlace(const StagedRestore& r, const fs::path& file,
                                                      const fs::path& staging,
                                                      const std::vector<std::string>& extracted,
                                                      const std::vector<std::string>& dropped) {
    // From here on the restore goes ahead: the company's files are replaced
    // as one, and the restored data starts with fresh options.
    try {
        // The company's ROS options are deleted as part of the move, so the restored data starts
        // with fresh ones.
        MoveRestoredFilesIntoPlace(
            r.company, staging, extracted, dropped, file.string(), r.archiveName,
            [this] { services_.deleteRosOptions(); }, onRestoreStep);
    } catch (const std::exception& e) {
        infoLine = "Problems encountered restoring data ";
        lastError = e.what();
        prompter_.error("Problems encountered restoring data \r\n\r\n" + lastError);
        return RestoreOutcome::Failed;
    }
    // Recorded for restoreDoneText.
    restoredVersion = TrimBlanks(r.staged.version);
    restoredOlderVersion = r.version == BackupVersion::Older;
    infoLine = "Restore Successful: " + std::to_string(extracted.size()) + " files restored";
    services_.writeAudit("Util", "Data Restored " + r.archiveName,
                         file.filename().string() + " " + file.string(), "G");
    // fixRestoredVersion answers whether an update is due; for a backup of this version that means
    // an earlier build of it.
    const bool updateDue = services_.fixRestoredVersion();
    restoredEarlierBuild = updateDue && !restoredOlderVersion;
    return RestoreOutcome::Restored;
}

bool AnonymisedRestoreRefused(bool backupAnonymised, bool companyAnonymised,
                              bool companyHasEmployees) {
    // Refused only when the backup is anonymised, the company is not, and it has employees:
    // anonymised data may go over an empty or an anonymised company.
    return backupAnonymised && !companyAnonymised && companyHasEmployees;
}

std::string BackupController::restoreDoneText() const {
    std::string text = infoLine + ".";
    // An older version takes precedence over an earlier build; the notice says when the update
    // will run.
    if (restoredOlderVersion)
        text +=
            "\r\n\r\nThe backup holds the company as it was in data version " + restoredVersion +
            ".  It is brought up to date, after a safety backup, when the company is next opened.";
    else if (restoredEarlierBuild)
        text +=
            "\r\n\r\nThe backup holds the company's tables as an earlier release of data "
            "version " +
            restoredVersion +
            " wrote them.  They are brought up to date, after a safety backup, when the company "
            "is next opened.";
    return text;
}

bool BackupController::emailBackupArchive(const fs::path& archive) {
    std::error_code ec;
    // An archive that is not a regular file is reported only through infoLine, with no prompt.
    if (!fs::is_regular_file(archive, ec)) {
        infoLine = archive.string() + "\r\n" + "\r\n" + "Backup file not found.";
        return false;
    }

    MailMessage msg;
    msg.subject = email.subject;
    msg.body = email.body;
    msg.attachments = {archive};

    // Any option but "S" hands the message to the desktop mail program; the SMTP settings are not
    // used.
    if (cEmailOpt != "S") {
        // Each address of the support list becomes its own recipient with no display name.
        for (const std::string& a : SplitAddressList(email.to)) msg.to.push_back({a, ""});
        // What failed, and what the user can do instead.
        auto failed = [&](const std::string& why) {
            lastError = why;
            prompter_.error(
                "The backup was made but could not be handed to your mail program.\r\n\r\n" + why +
                "\r\n\r\nSet up an e-mail program as your default mail program and try again, or "
                "send the backup file yourself to " +
                TrimBlanks(email.to) + ":\r\n" + archive.string());
            return false;
        };
        try {
            std::string error;
            // A refusal from the mail program and a thrown error are both reported through failed,
            // which names the archive so it can be sent by hand.
            if (!mailer.startProgram(MailProgramCommand(msg), &error)) return failed(error);
        } catch (const std::exception& e) {
            return failed(e.what());
        }
        return true;
    }

    // These log lines go into statusMemo, which is copied to the clipboard below.
    log("Server: " + email.server);
    log("Port: " + email.port);
    log(DateTimeText(clock()));
    SmtpSettings settings;
    settings.host = email.server;
    settings.userName = email.userName;
    settings.password = email.password;
    // A port that is not a number gives whatever ValInt makes of it.
    settings.port = static_cast<int>(ValInt(email.port));
    msg.from = {email.userName, ""};
    msg.to = {{TrimBlanks(email.to), "Tallyvane"}};

    // Encrypted only: implicit TLS first when logging in, then STARTTLS.
    // There is no attempt without encryption.
    const bool withLogin = !email.userName.empty() && !email.password.empty();
    std::vector<SmtpSecurity> attempts;
    if (withLogin) {
        attempts = {SmtpSecurity::ImplicitTls, SmtpSecurity::StartTls};
        log("SSL Authentication On");
    } else {
        attempts = {SmtpSecurity::StartTls};
        log("TLS Authentication On");
    }
    // The status line names the archive and the attempt while the server
    // is waited for.
    const std::string step = "Emailing : " + archive.filename().string();
    const StatusLineScope statusLine;
    SmtpResult result;
    // Attempts run in order and stop at the first success; each failure's error is logged before
    // the next.
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        if (i > 0) {
            log("SSL Authentication Off");
            log("TLS Authentication On");
            log("Retry");
        }
        settings.security = attempts[i];
        CurrentStatusDisplay().showMessage(
            SmtpAttemptStatus(step, static_cast<int>(i) + 1, settings.security));
        result = mailer.send(settings, msg);
        if (result.ok) break;
        log(result.error);
    }
    // After every attempt has failed, the connection is checked, and the login only if the
    // connection works, so the log tells which step fails.
    if (!result.ok) {
        log("Not retried without encryption");
        CurrentStatusDisplay().showMessage(SmtpCheckStatus(step));
        const SmtpResult connect = mailer.verify(settings, false);
        log("SMTP Status: " + SmtpStatusText(connect));
        if (connect.ok) {
            const SmtpResult login = mailer.verify(settings, true);
            log("SMTP Login Status: " + SmtpStatusText(login));
            if (!login.ok) log(login.error);
        } else {
            log(connect.error);
        }
    }
    // The status lines go to the clipboard whether or not the mail was sent.
    if (copyToClipboard) {
        std::string memo;
        for (const std::string& line : statusMemo) memo += line + "\n";
        copyToClipboard(memo);
    }
    // The failure message says the backup itself was made; only the sending failed.
    if (!result.ok) {
        lastError = result.error;
        prompter_.error(
            "The backup was made but could not be e-mailed.\r\n\r\n" + result.error +
            (copyToClipboard ? "\r\n\r\nThe details have been copied to the clipboard." : ""));
        return false;
    }
    return true;
}

}  // namespace tv
