#pragma once
// Backup and restore of a company: zip archives of the company's table
// files, the silent backup taken before a structure update, the restore
// with its checks, and e-mailing a fresh backup.
//
// Everything here works without a window; the form TfrmBackup
// (core/backup_forms.h) binds its controls to a BackupController.  What
// needs the open company (its ACCOUNT record, closing its tables, the
// audit trail, the structure update after a restore) comes in through
// CompanyBackupServices, which the data module implements.
//
// Archives: "TVP001_25_250412_134501.zip" (company 001 on 12 April 2025 at
// 13:45:01), "Ann001_..." for an anonymised copy, "..._upd.zip" for a
// silent backup.  The comment is "2025 " + the company name.  Contents:
// every "*.dbf", "*.fpt" and "*.cdx" directly in the folder, matched
// without regard to case; no sub-folders, no "OptSettings.ini", no lock
// file.
//
// A restore never writes into the company folder until the whole archive
// has been extracted into a staging folder and passed its checks; a
// refused restore leaves every company file, "OptSettings.ini" included,
// as it was.  The move into place is journalled (restore_journal.h): a
// process killed half-way leaves a company that the next start or opening
// puts back whole, old or restored.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mail.h"
#include "platform/prompts.h"
#include "platform/values/date.h"
#include "platform/zip_archive.h"

namespace tv {

// ---- Archive names ----------------------------------------------------------

// The two digits of the tax year inside every archive name.
inline constexpr std::string_view kBackupYearDigits = "25";

// "25_" + the time as yymmdd_hhmmss: "25_250412_134501".
std::string BackupStamp(const DateTime& now);
// "TVP" / "Ann" + the three-digit company number + ".zip".
std::string CompanyArchiveBaseName(std::string_view companyNo);
std::string AnonymisedArchiveBaseName(std::string_view companyNo);
// The base name's first six characters + "_" + stamp (+ "_upd") + ".zip".
std::string BackupArchiveFileName(std::string_view baseName, const DateTime& now, bool silent);
// The date in a backup's file name: characters 7-10 "_25_" and 11-16 the
// date as yymmdd (read as 20yymmdd).  Any other name, or an impossible
// date, gives `today`.
Date BackupFileDate(std::string_view fileName, Date today);
// "TVP001_25_*.zip" for the base name "TVP001.zip".
std::string RestoreFilePattern(std::string_view baseName);
// Characters 4-6 of the base name: the company number.
std::string ArchiveCompanyNumber(std::string_view baseName);
// The restore chooser's filter in the prompt service's form: the company's
// own backups, anonymised backups, all backups.
std::string RestoreChooserFilter(std::string_view baseName);
// The newest file of `folder` matching the restore pattern (case-
// insensitive), by modification time, ties by name; nullopt when none.
std::optional<std::filesystem::path> NewestCompanyBackup(const std::filesystem::path& folder,
                                                         std::string_view baseName);
// The company name in an archive comment: from its 5th character, at most
// 50 characters, trimmed of blanks.
std::string ArchiveCompanyName(std::string_view comment);

// ---- Archive contents -------------------------------------------------------

// Names of the regular files directly in `folder` whose extension is .dbf,
// .fpt or .cdx in any case, sorted.  Links and folders are left out.
std::vector<std::string> BackupContentNames(const std::filesystem::path& folder);
// The catalogue's table files (.dbf, .fpt of tables with memo fields, .cdx
// of tables with tags) that are present in `folder`, under their names on
// disk, in catalogue order.
std::vector<std::string> CatalogueFilesPresent(const std::filesystem::path& folder);
// What a backup of `folder` lacks, in catalogue order: the catalogue
// files present in the folder that `written` (archive entry names) lacks,
// compared without regard to case, and the tables the folder lacks as a
// whole, named by the files the program makes for them ("EMPLOYEE.DBF",
// "EMPLOYEE.FPT"; an index file is rebuilt from the catalogue and not
// counted, nor a memo file beside a records file that has no memo field,
// as a table of an earlier build may).  The tables in `mayBeAbsent` (TablesNewerThan: those a
// company of an older data version did not have yet) are not missing when
// the folder lacks them.
std::vector<std::string> MissingFromBackup(const std::filesystem::path& folder,
                                           const std::vector<std::string>& written,
                                           const std::vector<std::string_view>& mayBeAbsent = {});
// A name a restore accepts: a plain file name (no folders, "..", drive or
// absolute path) ending in .dbf, .fpt or .cdx.
bool IsPlainTableFileName(std::string_view name);

// ---- Folders and the backup log -------------------------------------------------------

// The folder BKUPLOC names: an absolute path as it is, a relative one from
// the data root (the year folder's parent), never from the process's
// current folder.  A Windows path (a drive letter "C:", backslashes, a
// "\\server" share) names no folder here: nullopt.  Blank: nullopt too.
std::optional<std::filesystem::path> ResolveBackupLocation(std::string_view bkupLoc,
                                                           const std::filesystem::path& yearFolder);
// True when BKUPLOC is set but names no folder here (ResolveBackupLocation
// gives nothing): it is not used, and the user is told.
bool BackupLocationRefused(std::string_view bkupLoc);

// The folder `bkupLoc` resolves to when it is not blank and can be
// resolved, else the year folder's "Backups"; created when missing (a
// failure is not reported: the caller finds the folder missing).
std::filesystem::path BackupFolder(std::string_view bkupLoc,
                                   const std::filesystem::path& yearFolder);
// The silent backup's folder: the backup folder's "UpdateBackups" (created
// when missing) when the backup folder exists, else the year folder's
// "Backups".
std::filesystem::path SilentBackupFolder(std::string_view bkupLoc,
                                         const std::filesystem::path& yearFolder);

// Removes the unfinished archives a stopped backup of the company left in
// `folder` ("TVP001_25_...zip.XXXXXX", "...zip.partial"); other files,
// other companies' included, are left alone.  Every backup runs it first.
void RemoveUnfinishedArchives(const std::filesystem::path& folder, std::string_view baseName);

// "BackupLog_" + dd_mm_yyyy + ".txt".
std::string BackupLogFileName(Date today);
// The status lines of a backup: "", "Backup Created: dd/mm/yyyy hh:mm:ss",
// "Company: " + name + "; 2025", "Location: " + folder.
std::vector<std::string> BackupStatusLines(const DateTime& now, std::string_view coName,
                                           const std::filesystem::path& location);
// Appends the status lines and, when files are missing, a line naming
// them, to the day's log in `folder`; returns the log's path.  Throws
// std::runtime_error when the log cannot be written.
std::filesystem::path WriteBackupLog(const std::filesystem::path& folder,
                                     const std::vector<std::string>& lines,
                                     const std::vector<std::string>& missing, Date today);

// ---- Restore checks -------------------------------------------------------------------

// A backup's data version is of this edition: its first two characters are
// "25" and it is not later than "25.0000".
bool IsBackupVersionValid(std::string_view version);
// True when the data version, and `than`, both right-aligned in seven
// characters, compare as text with the version the greater.
bool DataVersionIsLaterThan(std::string_view version, std::string_view than);
// The name of the program's own backup before a structure update
// ("..._upd.zip", any case).
bool IsSafetyBackupName(std::string_view fileName);

// What a restore makes of a backup's data version.
enum class BackupVersion {
    ThisVersion,  // "25.0000": restored as it is
    Older,        // an older version of 2025, or the safety backup of an older
                  // company: restored as it is, brought up to date at the next opening
    Later,        // written by a later release: refused
    NotThisYear,  // refused ("not valid for 2025")
};
BackupVersion ClassifyBackupVersion(std::string_view version, bool safetyBackup);

// The catalogue's table files present in `company` that `names` (the
// archive's) lack, compared without regard to case.
std::vector<std::string> CatalogueFilesMissingFrom(const std::filesystem::path& company,
                                                   const std::vector<std::string>& names);

// What a restore unpacks at most: a company's tables are far smaller
// than the fixed limit, and its table files never shrink in an archive
// to less than a five-hundredth (zeros do, about a thousandth, which is
// how a small archive unpacks to gigabytes).  The free space of the
// company's disk is checked as well, before anything is written.
inline constexpr std::uint64_t kRestoreMaxUnpackedBytes = std::uint64_t(4) << 30;
inline constexpr std::uint64_t kRestoreMaxExpansion = 500;
ZipExtractLimits RestoreExtractLimits();

// A silent backup is complete with this many files; an archive
// of an older version must hold at least as many to be restored.
inline constexpr int kSilentBackupMinimumFiles = 34;
// ---- Opening a company archive --------------------------------------------------------

// Why a company archive is refused before anything is unpacked.
enum class ArchiveRefusal {
    None,
    Unreadable,     // the archive cannot be read
    ForeignEntry,   // an entry is not a plain table file name (IsPlainTableFileName)
    PasswordError,  // the password check itself failed
    WrongPassword,  // the password given does not open the archive
};

// A company archive opened and checked before anything is unpacked: every
// entry a plain table file name and, when the archive needs a password,
// the one `askPassword` gives ("" without the hook) opens it.  `detail` is
// the reader's error text, or the name of the foreign entry.  Restore and
// the import of last year's backup share it and word the refusals each
// their own way.
struct CheckedArchive {
    std::unique_ptr<ZipReader> reader;
    std::string password;
    ArchiveRefusal refusal = ArchiveRefusal::None;
    std::string detail;
};
CheckedArchive OpenCompanyArchive(const std::filesystem::path& file,
                                  const std::function<std::string()>& askPassword);

// The first of the unpacked `names` in `folder` that is a table file far
// longer than its header says (TableFileLongerThanHeader, data/table_files.h):
// its problem, or "" when there is none.
std::string UnpackedTableProblem(const std::filesystem::path& folder,
                                 const std::vector<std::string>& names);

// Ask before restoring another employer's data: the backup is valid, the
// two registration numbers differ and the company's is not blank.
bool RegNoQuestionNeeded(std::string_view companyRegNo, std::string_view backupRegNo);
// A restore that would take the company back before its last live
// submission is refused; equal dates are allowed.
bool LiveSubmissionRefuses(const DateTime& backupLastLive, const DateTime& companyLastLive);
std::string RegNoQuestionText(std::string_view companyRegNo, std::string_view backupRegNo);

// One side of the restore question: a company's number, name and
// registration number as read from its files.
struct RestoreCompanyId {
    std::string number;  // "001"; blank when not known
    std::string name;    // CONAME
    std::string regNo;   // EMPREGNO
};
// The company number of a backup file: characters 4-6 of "TVPnnn_..." or
// "Annnnn_..." (any case) when they are digits; blank otherwise.
std::string BackupFileCompanyNumber(std::string_view fileName);
// The restore is asked about when it would replace another employer's data
// (RegNoQuestionNeeded), the company open in the main window, or a company
// that holds employees: a restore over such data cannot be undone.
bool RestoreQuestionNeeded(std::string_view companyRegNo, std::string_view backupRegNo,
                           bool replacesOpenCompany, bool companyHasEmployees);
// The question names both companies, the one replaced first; when the
// registration numbers differ it goes on with RegNoQuestionText.
std::string RestoreQuestionText(const RestoreCompanyId& company, const RestoreCompanyId& backup);
std::string LiveSubmissionRefusalText(const DateTime& companyLastLive,
                                      const DateTime& backupLastLive, Date backupFileDate);
// "dd mmm yyyy hh:mm".
std::string FormatSubmissionDate(const DateTime& dt);

// ---- What backup and restore need of the company ------------------------------

// The ACCOUNT fields backup and restore read.
struct BackupAccountInfo {
    std::string bkupLoc;   // BKUPLOC
    std::string coName;    // CONAME
    std::string emailOpt;  // EMAILOPT
    std::string empRegNo;  // EMPREGNO
    std::string version;   // VERSION
    // Sub_LDate when the field exists in the company's ACCOUNT.
    std::optional<Date> subLDate;
    std::string smtpServer;             // SMTP_SRVR
    std::string smtpPort;               // SMTP_PORT
    std::string smtpUserName;           // SMTP_USRN
    std::string smtpPassword;           // SMTP_PW (plain, older data)
    std::string smtpScrambledPassword;  // SMTP_EPW
    // ANONDATA "Y": the company is itself an anonymised copy.
    bool anonymised = false;
    // The company has at least one employee record: its data are in use.
    bool hasEmployees = false;
};

// What a restore reads from the staged copy of an archive.
struct StagedCompanyInfo {
    bool hasAccount = false;      // the copy has an ACCOUNT table with a record
    std::string version;          // its VERSION
    std::string empRegNo;         // its EMPREGNO
    std::string coName;           // its CONAME
    DateTime lastLiveSubmission;  // LastLiveSubmissionDate over the copy
    bool anonymised = false;      // its ANONDATA is "Y"
};

// An anonymised backup holds placeholders in place of every person's
// details: restored over a company in use it would replace the real
// records with them.  It is restored only into a company without
// employees or into another anonymised copy.
bool AnonymisedRestoreRefused(bool backupAnonymised, bool companyAnonymised,
                              bool companyHasEmployees);
inline constexpr std::string_view kAnonymisedRestoreRefusal =
    "Restore cancelled - this is an anonymized backup made for Tallyvane support.  Its names, "
    "PPSNs, addresses and bank details are placeholders, so it cannot be restored over a "
    "company that holds employees.\r\n\r\nRestore it into a new, empty company instead.  "
    "Nothing was restored.";

// Implemented by the data module for the open company.
class CompanyBackupServices {
public:
    virtual ~CompanyBackupServices() = default;
    // The company folder (the company database's data path) and the folder
    // of the anonymised copy.
    virtual std::filesystem::path companyFolder() = 0;
    virtual std::filesystem::path anonymisedFolder() = 0;
    // The year folder "2025" under the data root.
    virtual std::filesystem::path yearFolder() = 0;
    virtual BackupAccountInfo readAccount() = 0;
    // LastLiveSubmissionDate of the open company.
    virtual DateTime lastLiveSubmissionDate() = 0;
    // Closes every table file of the company database / the anonymised one.
    virtual void closeCompanyFiles() = 0;
    virtual void closeAnonymisedFiles() = 0;
    // Reads ACCOUNT and the live submission date of the tables in `folder`
    // and closes them again; the open company stays as it was.
    virtual StagedCompanyInfo readStagedCompany(const std::filesystem::path& folder) = 0;
    // One audit row, written in an action of its own.
    virtual void writeAudit(std::string_view type, std::string_view description,
                            std::string_view detail, std::string_view kind) = 0;
    // Deletes the company's "OptSettings.ini" (DeleteRosOptions).
    virtual void deleteRosOptions() = 0;
    // After a restore: runs the data checks of an opening on the restored
    // data (FixRestoredVersion); true when they need the structure update
    // of the next opening (an older data version, or tables of an earlier
    // build), or cannot be read.
    virtual bool fixRestoredVersion() = 0;
};

// ---- E-mail ----------------------------------------------------------------------------

// How a backup reaches the mail server or the mail program; tests replace
// these.
struct BackupMailer {
    std::function<SmtpResult(const SmtpSettings&, const MailMessage&)> send;
    std::function<SmtpResult(const SmtpSettings&, bool login)> verify;
    std::function<bool(const MailProgramCall&, std::string* error)> startProgram;
    // The real ones: SendSmtpMail, VerifySmtpConnection, HandToMailProgram.
    static BackupMailer Standard();
};

// The e-mail panel's fields.
struct BackupEmailFields {
    std::string subject;
    std::string to;
    std::string body;
    std::string server;
    std::string port;
    std::string userName;
    std::string password;  // secret: shown masked, never logged
};

// ---- The backup form's work ------------------------------------------------------

enum class BackupAction { Backup = 1, Restore = 2, AnonymisedBackup = 3 };

// The outcome of "Start Backup".
enum class BackupOutcome { Complete, Incomplete, Cancelled, Failed };
// The outcome of "Start Restore".
enum class RestoreOutcome { Restored, FileMissing, Refused, Failed };

class BackupController {
public:
    // Every message and question of the controller goes through `prompter`.
    BackupController(CompanyBackupServices& services, BackupAction action,
                     std::string archiveBaseName, bool email, Prompter& prompter);

    // FormShow: reads the company's details, closes its files, prepares the
    // folders, captions and the e-mail fields.
    void prepare();

    // Form state.
    BackupAction Action_Type;
    std::string Arch_Name;
    bool lEmail;
    std::string cEmailOpt;
    std::filesystem::path pay_Path;
    std::string msgProcess;
    std::string cCompNameExisting;
    std::string cEmpRegNoComp;
    std::string cEmpRegNoBackup;
    bool companyAnonymised = false;
    bool companyHasEmployees = false;
    // The company restored into is the one open in the main window (set by
    // the main window's Restore command): the restore always asks first.
    bool replacesOpenCompany = false;
    DateTime dLastLiveSubDate;
    bool lAbort = false;

    // Set by prepare().
    std::string caption;
    std::string locationLabel;            // "Choose Backup Location" / "Choose File to Restore"
    std::filesystem::path backupFolder;   // the backup folder chooser's initial folder and text
    std::filesystem::path restoreFolder;  // the restore chooser's initial folder
    std::filesystem::path restoreFile;    // the preselected file, or the folder
    std::string restoreFilter;
    BackupEmailFields email;
    bool showSmtpGroup = false;

    // What the form shows: the information line, the status memo.
    std::string infoLine;
    std::vector<std::string> statusMemo;
    std::string lastError;  // why a backup or restore failed

    // Hooks.  The form asks for passwords with its dialogs; "" is Cancel.
    std::function<std::string()> askNewPassword;
    std::function<std::string()> askPassword;
    // Called before each archive item with the progress text.
    std::function<void(std::string_view)> onProgress;
    // What the restore's extraction may take (RestoreExtractLimits); tests
    // replace the free-space query.
    ZipExtractLimits extractLimits = RestoreExtractLimits();
    // Called before each step of a restore's move into place that changes
    // the disk (restore_journal.h), so that tests can stop the process.
    std::function<void()> onRestoreStep;
    std::function<DateTime()> clock = [] { return DateTime::now(); };
    // Receives the status memo of an SMTP send (the form puts it on the
    // clipboard).
    std::function<void(const std::string&)> copyToClipboard;
    BackupMailer mailer = BackupMailer::Standard();

    // "Start Backup" into `folder`, with password protection when asked.
    BackupOutcome startBackup(const std::filesystem::path& folder, bool passwordProtect);
    // The backup taken before a structure update: no questions, no
    // messages; true when it is complete.  An incomplete one is removed
    // and leaves nothing in the company (its opening is refused): the
    // files missing are in lastError.
    bool silentBackupArchive();
    // "Start Restore" from `file`.
    RestoreOutcome startRestore(const std::filesystem::path& file);
    // Sends the archive (EmailBackupArchive); true when it went out or was
    // handed to the mail program.
    bool emailBackupArchive(const std::filesystem::path& archive);

    // The data version of the last restored backup, and whether it is
    // older than this edition's (the next opening brings it up to date).
    std::string restoredVersion;
    bool restoredOlderVersion = false;
    // The restored tables are of an earlier build of this data version
    // (they lack fields the catalogue has): brought up to date at the next
    // opening as an older version is.
    bool restoredEarlierBuild = false;
    // What the user is told once a restore has finished.
    std::string restoreDoneText() const;

    // The path of the last archive written, its entry count and the
    // catalogue files missing from it (MissingFromBackup): a backup made
    // with "Start Backup" expects every table of the catalogue.
    std::filesystem::path archivePath;
    int filesWritten = 0;
    std::vector<std::string> missingFiles;

private:
    // What a restore has found out about the archive and its staged copy.
    struct StagedRestore {
        std::filesystem::path company;  // the company folder restored into
        Date fileDate;                  // the date in the archive's file name
        std::string archiveName;        // the company name in the archive's comment
        std::string boxCaption;         // "Restore Backup of " + archiveName
        StagedCompanyInfo staged;
        BackupVersion version = BackupVersion::NotThisYear;
    };
    // The steps of startRestore; each returns the outcome when it ends the
    // restore (after its message).
    RestoreOutcome restoreFailed(const std::string& why);
    RestoreOutcome restoreArchiveRefused(const CheckedArchive& archive);
    std::optional<RestoreOutcome> restoreRefused(const std::string& why,
                                                 const std::string& boxCaption);
    std::optional<RestoreOutcome> unpackForRestore(const CheckedArchive& archive,
                                                   const std::filesystem::path& staging,
                                                   std::vector<std::string>& extracted);
    std::optional<RestoreOutcome> checkStagedRestore(const StagedRestore& r,
                                                     const std::filesystem::path& staging,
                                                     const std::vector<std::string>& extracted,
                                                     std::vector<std::string>& dropped);
    std::optional<RestoreOutcome> askAboutRestore(const StagedRestore& r,
                                                  const std::filesystem::path& file);
    RestoreOutcome moveRestoreIntoPlace(const StagedRestore& r, const std::filesystem::path& file,
                                        const std::filesystem::path& staging,
                                        const std::vector<std::string>& extracted,
                                        const std::vector<std::string>& dropped);

    void progress();
    void log(std::string line) { statusMemo.push_back(std::move(line)); }
    // Writes the archive of pay_Path; fills archivePath, filesWritten and
    // missingFiles (every catalogue table expected but those in
    // `mayBeAbsent`).  Throws on failure.
    void writeArchive(const std::filesystem::path& path, const std::string& password,
                      const std::string& coName, const std::vector<std::string_view>& mayBeAbsent);

    CompanyBackupServices& services_;
    Prompter& prompter_;
};

}  // namespace tv
