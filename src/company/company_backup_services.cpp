/*
 * Serves the backup and restore code's requests about the open company through the data module:
 * reading ACCOUNT, the live submission date and a staged copy, closing tables, writing audit rows,
 * deleting the options file and checking restored data. Each read opens the table it needs and
 * closes it again with CloseQuietly, so that no table of the company stays open while its files
 * are replaced. Most failures become a warning or error through the prompter instead of an
 * exception. The exception is readStagedCompany: it lets read errors through, but first points the
 * payroll database back at the company folder.
 */
#include "company/company_backup_services.h"

#include <exception>
#include <string>
#include <system_error>

#include "company/company_open.h"
#include "company/submission_state.h"
#include "data/company_action.h"
#include "data/company_options.h"
#include "data/company_session.h"
#include "data/data_module.h"
#include "data/data_path.h"
#include "data/data_root.h"
#include "data/null_init.h"
#include "data/table_files.h"
#include "data/table_names.h"
#include "data/table_update.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "rules/edition.h"

namespace fs = std::filesystem;

namespace tv {

// Only a demo company is refused a backup.
bool CompanyMayBeBackedUp(const CompanySession& session) {
    return !session.DemoCompany();
}

namespace {

// A folder given with a trailing separator has no file name: "/data/001/" becomes "/data/001", so
// later name matching and joining see the folder itself.
fs::path WithoutTrailingSeparator(fs::path p) {
    if (!p.empty() && !p.has_filename()) p = p.parent_path();
    return p;
}

// A field the table lacks reads as "", so ACCOUNT tables of older data without, for example,
// SMTP_EPW give blank values instead of failing.
std::string Text(const xbase::Cursor& c, std::string_view field) {
    return c.hasField(field) ? c.getString(field) : std::string();
}

// Closes one table of the company database when this object opened it for
// a single reading; tables left open would keep the old files of a restore
// in use.
void CloseQuietly(xbase::Database& db, std::string_view table) {
    try {
        db.closeTable(table);
    } catch (const std::exception&) {
    }
}

}  // namespace

// Finds the engine's journal in `folder` without regard to case. Returns true only when a journal
// was there and none is found after the removal. An empty folder, no journal or a failed removal
// each give false.
bool DiscardEngineJournal(const fs::path& folder) {
    if (folder.empty()) return false;
    const auto journal = FindFileIgnoringCase(folder, xbase::kJournalFileName);
    if (!journal) return false;
    std::error_code ec;
    fs::remove(*journal, ec);
    return !ec && !FindFileIgnoringCase(folder, xbase::kJournalFileName);
}

DataModuleBackupServices::DataModuleBackupServices(TMainDataModule& dataModule, Prompter& prompter,
                                                   fs::path yearFolder)
    : dm_(dataModule), prompter_(prompter), yearFolder_(std::move(yearFolder)) {}

fs::path DataModuleBackupServices::companyFolder() {
    return WithoutTrailingSeparator(dm_.DataPath());
}

fs::path DataModuleBackupServices::anonymisedFolder() {
    return dm_.AnonData().folder();
}

// The year folder given at construction wins; an empty one falls back to YearFolder().
fs::path DataModuleBackupServices::yearFolder() {
    return yearFolder_.empty() ? YearFolder() : yearFolder_;
}

// A read failure is only warned about: the fields already read are kept and the rest stay blank.
// Both the dataset and the ACCOUNT table are closed whether or not the read succeeded.
BackupAccountInfo DataModuleBackupServices::readAccount() {
    BackupAccountInfo info;
    TableDataset& ds = dm_.Dataset("tblAccount");
    try {
        xbase::Cursor& acc = ds.Open();
        if (acc.first()) {
            info.bkupLoc = Text(acc, fld::BKUPLOC);
            info.coName = Text(acc, fld::CONAME);
            info.emailOpt = Text(acc, fld::EMAILOPT);
            info.empRegNo = Text(acc, fld::EMPREGNO);
            info.version = TrimBlanks(Text(acc, fld::VERSION));
            // A blank or absent Sub_LDate leaves subLDate as nullopt, not an empty date.
            if (acc.hasField(fld::Sub_LDate) && !acc.isBlank(fld::Sub_LDate))
                info.subLDate = acc.getDate(fld::Sub_LDate);
            info.smtpServer = Text(acc, fld::SMTP_SRVR);
            info.smtpPort = Text(acc, fld::SMTP_PORT);
            info.smtpUserName = Text(acc, fld::SMTP_USRN);
            info.smtpPassword = Text(acc, fld::SMTP_PW);
            info.smtpScrambledPassword = Text(acc, fld::SMTP_EPW);
            info.anonymised = TrimBlanks(Text(acc, fld::ANONDATA)) == "Y";
        }
    } catch (const std::exception& e) {
        prompter_.warning(std::string("The company details could not be read.\r\n\r\n") + e.what());
    }
    ds.Close();
    CloseQuietly(dm_.PayrollData(), tbl::Account);
    // Read from the file itself: the employee table may be open in the
    // data module's datasets, which closing it under them would break.
    if (const auto dbf = FindFileIgnoringCase(companyFolder(), std::string(tbl::Employee) + ".DBF"))
        info.hasEmployees = ReadFirstRecordField(*dbf, fld::LNAME).has_value();
    return info;
}

// With either submission table absent, or on a read failure (warned), the result is
// NoLiveSubmissionDate at time 0. Both tables are closed afterwards.
DateTime DataModuleBackupServices::lastLiveSubmissionDate() {
    xbase::Database& db = dm_.PayrollData();
    Date date = NoLiveSubmissionDate();
    // A company without the submission tables has made no submission.
    if (db.tableExists(tbl::PrsLines) && db.tableExists(tbl::PrsHead)) {
        try {
            date = LastLiveSubmissionDate(db);
        } catch (const std::exception& e) {
            prompter_.warning(
                std::string("The payroll submissions of the company could not be read.\r\n\r\n") +
                e.what());
        }
        CloseQuietly(db, tbl::PrsLines);
        CloseQuietly(db, tbl::PrsHead);
    }
    return DateTime{date, 0};
}

// A close failure is warned about, not thrown, so the caller carries on.
void DataModuleBackupServices::closeCompanyFiles() {
    try {
        dm_.CloseFiles();
    } catch (const std::exception& e) {
        prompter_.warning(std::string("Some company files could not be closed.\r\n\r\n") +
                          e.what());
    }
}

void DataModuleBackupServices::closeAnonymisedFiles() {
    try {
        dm_.AnonData().closeAll();
    } catch (const std::exception& e) {
        prompter_.warning(
            std::string("Some files of the anonymised copy could not be closed.\r\n\r\n") +
            e.what());
    }
}

// Closes the company's files and points the payroll database at `folder`, so the staged tables are
// read through the same engine.
StagedCompanyInfo DataModuleBackupServices::readStagedCompany(const fs::path& folder) {
    xbase::Database& db = dm_.PayrollData();
    const fs::path company = db.folder();
    dm_.CloseFiles();
    // Back to the company whatever happens below.
    struct PointBack {
        TMainDataModule& dm;
        fs::path folder;
        ~PointBack() {
            try {
                dm.CloseDatasets();
                dm.PayrollData().setFolder(folder);
            } catch (...) {
            }
        }
    } pointBack{dm_, company};

    db.setFolder(folder);
    StagedCompanyInfo info;
    // Set before the tables are checked, so a copy without submission tables reads as having made
    // no live submission.
    info.lastLiveSubmission = DateTime{NoLiveSubmissionDate(), 0};
    if (db.tableExists(tbl::Account)) {
        xbase::Cursor acc = db.cursor(tbl::Account);
        if (acc.first()) {
            info.hasAccount = true;
            info.version = Text(acc, fld::VERSION);
            info.empRegNo = Text(acc, fld::EMPREGNO);
            info.coName = Text(acc, fld::CONAME);
            info.anonymised = TrimBlanks(Text(acc, fld::ANONDATA)) == "Y";
        }
    }
    if (db.tableExists(tbl::PrsLines) && db.tableExists(tbl::PrsHead))
        info.lastLiveSubmission = DateTime{LastLiveSubmissionDate(db), 0};
    // Closes every staged table before returning; otherwise the tables would still be held open
    // when the restore moves them into place.
    db.closeAll();
    return info;
}

// Each audit row is committed in its own CompanyAction. A failure is warned about and nothing is
// thrown, and TransLog is closed either way.
void DataModuleBackupServices::writeAudit(std::string_view type, std::string_view description,
                                          std::string_view detail, std::string_view kind) {
    try {
        CompanyAction action(dm_.PayrollData());
        action.audit(type, description, detail, kind);
        action.commit();
    } catch (const std::exception& e) {
        prompter_.warning(std::string("The audit trail could not be written.\r\n\r\n") + e.what());
    }
    CloseQuietly(dm_.PayrollData(), tbl::TransLog);
}

// A missing options file, or a removal that fails, is passed over without a word.
void DataModuleBackupServices::deleteRosOptions() {
    const fs::path folder = companyFolder();
    if (folder.empty()) return;
    if (const auto options = FindFileIgnoringCase(folder, "OptSettings.ini")) {
        std::error_code ec;
        fs::remove(*options, ec);
    }
}

// Closes the company's files and removes any engine journal from the company folder before the
// restored tables are opened.
bool DataModuleBackupServices::fixRestoredVersion() {
    try {
        dm_.CloseFiles();
        DiscardEngineJournal(companyFolder());

        std::string version;
        {
            TableDataset& ds = dm_.Dataset("ParamVersionCheck");
            xbase::Cursor& acc = ds.Open();
            if (acc.first()) version = Text(acc, fld::VERSION);
            ds.Close();
            CloseQuietly(dm_.PayrollData(), tbl::Account);
        }
        // Data of an older version or an earlier build stays as it is: the
        // next opening takes its safety backup and updates it, as for any
        // older company.
        const bool updateDue = StructureUpdateDue(dm_.PayrollData(), version);
        CheckCompanyDataOnOpen(dm_, version);
        dm_.CloseFiles();
        return updateDue;
    } catch (const std::exception& e) {
        prompter_.error(std::string("The restored data could not be checked.\r\n\r\n") + e.what());
        return true;
    }
}

}  // namespace tv
