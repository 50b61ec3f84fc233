#pragma once
// What backup and restore need of the open company, answered by the data
// module: its folders, its ACCOUNT record, closing its table files, reading
// a staged copy of an archive, the audit trail, the options file and the
// structure update after a restore.
//
//   DataModuleBackupServices services(dm, prompter);  // the open company
//   ShowBackup(services, "B", "TVP001.zip", BackupAction::Backup);
//
// The object keeps no state of the company: every call reads the data
// module afresh, so one object serves any number of commands.

#include <filesystem>
#include <functional>
#include <string_view>

#include "company/backup.h"
#include "platform/prompts.h"

namespace tv {

class CompanySession;
class TMainDataModule;

// Which open company may be backed up, for every way to a backup (File >
// Backup and the offer before processing): any but the demonstration
// company.  The reason a refusal gives.
bool CompanyMayBeBackedUp(const CompanySession& session);
inline constexpr std::string_view kDemoCompanyNotBackedUp =
    "The demonstration company cannot be backed up";

class DataModuleBackupServices : public CompanyBackupServices {
public:
    // `yearFolder` empty: the data root's year folder (data_root.h).
    // Problems with the company's files are reported through `prompter`.
    DataModuleBackupServices(TMainDataModule& dataModule, Prompter& prompter,
                             std::filesystem::path yearFolder = {});

    // The open company's folder (the data path, without its trailing
    // separator); empty when no company is open.
    std::filesystem::path companyFolder() override;
    std::filesystem::path anonymisedFolder() override;
    std::filesystem::path yearFolder() override;
    // The first ACCOUNT row; blank fields when the company has none.  The
    // ACCOUNT table is closed again afterwards.
    BackupAccountInfo readAccount() override;
    DateTime lastLiveSubmissionDate() override;
    void closeCompanyFiles() override;
    void closeAnonymisedFiles() override;
    // Points the company database at `folder` for the reading and back at
    // the company afterwards (also when the reading fails); the data path
    // and "OptSettings.ini" are never touched.  A copy without PRSLines or
    // PRSHead has made no live submission.
    StagedCompanyInfo readStagedCompany(const std::filesystem::path& folder) override;
    void writeAudit(std::string_view type, std::string_view description, std::string_view detail,
                    std::string_view kind) override;
    // Deletes "OptSettings.ini" of the company folder (any case of its
    // name); a failed deletion is not reported.
    void deleteRosOptions() override;
    // First drops an engine journal left in the company folder by the
    // tables that were replaced, so it can never be replayed over the
    // restored ones.  Then the data checks of an opening, whose result is
    // not used.  Restored data of an older version or an earlier build
    // keeps it: the next opening updates it after its own safety backup.
    // True then (StructureUpdateDue), and when the data cannot be read.
    bool fixRestoredVersion() override;

private:
    TMainDataModule& dm_;
    Prompter& prompter_;
    std::filesystem::path yearFolder_;
};

// Deletes the table engine's journal (xbase::kJournalFileName, any case)
// from `folder`; true when one was there and is gone.  Only for a folder
// whose tables have been replaced as a whole: the journal belongs to the
// old tables.
bool DiscardEngineJournal(const std::filesystem::path& folder);

}  // namespace tv
