/*
 * Implements the main window's whole-company commands and binds them to handler names. Most
 * command bodies are plain functions on the CompanySession, so they can run without the window.
 * RegisterCompanyCommands captures the window, the session and the shared backup services in
 * lambdas and runs each body given to wire inside Guarded, so a std::exception becomes an error
 * prompt under the command's caption. Backup, restore and the e-mailed backup all derive the
 * archive base name from the open company's number, and do nothing when no company is open. Table
 * passes, null initialisation and the RPN fixes run under a BusyScope and then report through the
 * current prompter.
 */
#include "ui/company/company_commands.h"

#include <QApplication>
#include <QWidget>
#include <exception>
#include <functional>
#include <string>

#include "company/backup.h"
#include "company/company_backup_services.h"
#include "company/company_open.h"
#include "company/copy_setup.h"
#include "company/rate_code_tables.h"
#include "company/rebuild_cumulatives.h"
#include "data/company_lock.h"
#include "data/company_options.h"
#include "data/company_session.h"
#include "data/null_init.h"
#include "data/table_update.h"
#include "platform/prompts.h"
#include "platform/status_display.h"
#include "revenue/rpn/rpn_maintenance.h"
#include "rules/edition.h"
#include "ui/company/anon_data_form.h"
#include "ui/company/backup_forms.h"
#include "ui/company/company_services.h"
#include "ui/company/copy_setup_form.h"
#include "ui/company/prsa_check_form.h"
#include "ui/company/rebuild_form.h"
#include "ui/kit/confirmation_form.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

// Runs a command body; a failure is shown, never thrown into the event
// loop.
void Guarded(std::string_view caption, const std::function<void()>& body) {
    // Only std::exception and its subclasses are caught; the prompt shows what() under the
    // command's caption and the handler returns normally.
    try {
        body();
    } catch (const std::exception& e) {
        CurrentPrompter().error(e.what(), caption);
    }
}

// Built from OpenCompanyNumber, so the commands below check for an empty number before asking for
// it.
std::string ArchiveBaseName(const CompanySession& session) {
    return CompanyArchiveBaseName(OpenCompanyNumber(session));
}

}  // namespace

std::string OpenCompanyNumber(const CompanySession& session) {
    fs::path folder = session.DataPath();
    if (folder.empty()) return {};
    // A data path ending in a separator, such as ".../2025/001/", has no filename; parent_path
    // drops the trailing separator so the folder name "001" is found.
    if (!folder.has_filename()) folder = folder.parent_path();
    const std::string name = folder.filename().string();
    // Longer folder names keep their last three characters ("CO001" gives "001"); a name of three
    // characters or fewer is returned whole.
    return name.size() > 3 ? name.substr(name.size() - 3) : name;
}

bool FailsDataCheck(CompanySession& session) {
    // A stored ZeroCheck of 1 skips the employee table entirely, so the check costs one settings
    // read once it has passed.
    if (ReadOptSetting(session.DataPath(), "ZeroCheck", "Data") == 1) return false;
    // HasEmployeeNumberZero records ZeroCheck = 1 when it finds none.
    if (!HasEmployeeNumberZero(session.Data())) return false;
    // Shown on every call while an employee 0 remains, since ZeroCheck is recorded only when none
    // is found.
    CurrentPrompter().error(
        "Error 2001\r\nThere is a serious problem with your data.\r\nPlease contact Tallyvane "
        "Support - " +
            std::string(kSupportTelephone),
        kProgramTitle);
    return true;
}

bool DataCheckStopsCommand(CompanySession& session, std::string_view cancelQuestion) {
    if (!FailsDataCheck(session)) return false;
    // The question is asked only after a failed check: Yes stops the command, No lets it continue
    // despite the failure.
    return AskConfirm(cancelQuestion, false);
}

void RunBackup(CompanySession& session, CompanyBackupServices& services) {
    // No company open means no archive name, so the command quietly does nothing.
    if (OpenCompanyNumber(session).empty()) return;
    ShowBackup(services, "B", ArchiveBaseName(session), BackupAction::Backup);
}

void RunRestore(CompanySession& session, CompanyBackupServices& services) {
    if (OpenCompanyNumber(session).empty()) return;
    // Only the restore passes replacesOpenCompany, because it is the one that writes over the
    // company open in the main window.
    ShowBackup(services, "R", ArchiveBaseName(session), BackupAction::Restore,
               /*replacesOpenCompany=*/true);
}

void RunBackupAndSend(CompanySession& session, CompanyBackupServices& services) {
    if (OpenCompanyNumber(session).empty()) return;
    // Mode "E" makes ShowBackup e-mail the archive; the action itself is still a backup.
    ShowBackup(services, "E", ArchiveBaseName(session), BackupAction::Backup);
}

namespace {

// Runs a table pass and says what was done.
void RunTableWork(CompanySession& session, int mode) {
    // The same UpdateSystemFiles pass serves reindex and rebuild; the mode chooses the work and
    // also the caption and the result text shown afterwards.
    const bool ok = UpdateSystemFiles(session.Data(), mode, CurrentPrompter());
    CurrentPrompter().information(TableWorkDoneText(mode, ok), TableWorkCaption(mode));
}

}  // namespace

void RunReindexDataFiles(CompanySession& session) {
    RunTableWork(session, kReindexTables);
}

void RunRebuildDataFiles(CompanySession& session) {
    RunTableWork(session, kRebuildTables);
}

bool RunCompressAndReindex(CompanySession& session) {
    const bool yes = CurrentPrompter().yesNo(
        "This utility will physically remove any records marked for deletion.\r\n\r\nAre you sure "
        "you wish to "
        "continue:",
        "Compress and Reindex Data Files", true);
    if (!yes) return false;
    // Both passes run even when packing fails; the single report counts as a success only when
    // both returned true, and it uses the pack mode's caption and text.
    const bool packed = UpdateSystemFiles(session.Data(), kPackTables, CurrentPrompter());
    const bool indexed = UpdateSystemFiles(session.Data(), kReindexTables, CurrentPrompter());
    CurrentPrompter().information(TableWorkDoneText(kPackTables, packed && indexed),
                                  TableWorkCaption(kPackTables));
    // True means the user agreed, not that the passes succeeded.
    return true;
}

void RunInitializeNulls(CompanySession& session) {
    // It changes data in every table: the user agrees first.
    if (!CurrentPrompter().yesNo(
            "This utility sets every empty number of the company's tables to zero, every empty "
            "date to no date and every empty logical field to false.\r\n\r\nContinue?",
            "Support Utility - Initialize Nulls", true))
        return;
    {
        // The BusyScope ends with the inner block, so the busy indication is gone before the
        // completion message appears.
        BusyScope wait;
        InitializeNullsAllTables(session.Data());
    }
    CurrentPrompter().message("All null values initialized", "Support Utility - Initialize Nulls",
                              PromptIcon::Warning, {PromptButton::Ok}, PromptButton::Ok);
}

void RunApplyRPNsToEmployees(CompanySession& session) {
    int updated = 0;
    {
        BusyScope wait;
        // The count returned by ApplyRPNsToEmployees is kept outside the busy block so it can be
        // reported after the busy indication ends.
        updated = ApplyRPNsToEmployees(session, CurrentPrompter());
    }
    CurrentPrompter().information("Employees updated from their RPNs: " + std::to_string(updated),
                                  "Update all from RPNs");
}

void RunFixRPNNumbers(CompanySession& session) {
    int repaired = 0;
    {
        BusyScope wait;
        repaired = FixRPNNumbers(session);
    }
    CurrentPrompter().information("RPN numbers repaired: " + std::to_string(repaired),
                                  "RPN Number Update");
}

void RunUpdateRateCodes(CompanySession& session) {
    {
        BusyScope wait;
        // Passing false runs AssignRateCodes for real rather than as a test.
        AssignRateCodes(session.PayrollData(), false, CurrentPrompter());
    }
    CurrentPrompter().information("Every pay element without a rate code has been given one.",
                                  "Update Rate Codes");
}

bool RunInitSubmitDetails(CompanySession& session) {
    constexpr std::string_view caption = "Check / Update Settings for no PPSN submission";
    Prompter& prompt = CurrentPrompter();
    if (!prompt.yesNo(
            "Check employees for Payments submitted without a PPSN; if no subsequent Confirmed "
            "\r\nPayment Submission with a PPSN - flag employee to disable changes to name and "
            "External ID.\r\n\r\nThis setting will be cleared when a Payment Submission with a "
            "PPSN is made and Confirmed\r\nin ROS by Check Payrun Ref.\r\n\r\nContinue?",
            caption))
        return false;
    // Declared outside the busy block so the count survives it for the report.
    int changed = 0;
    {
        BusyScope wait;
        changed = InitSubmitDetails(session);
    }
    prompt.information("Employee records updated: " + std::to_string(changed), caption);
    // True only when the user agreed; the reported count is whatever InitSubmitDetails returned.
    return true;
}

void RegisterCompanyCommands(TMainForm25& form, CompanySession& session) {
    // Builds the default services on the session's data module and the current prompter, then
    // defers to the overload below.
    RegisterCompanyCommands(
        form, session,
        std::make_shared<DataModuleBackupServices>(session.Data(), CurrentPrompter()));
}

void RegisterCompanyCommands(TMainForm25& form, CompanySession& session,
                             std::shared_ptr<CompanyBackupServices> services) {
    // Raw pointers are captured by the handlers, so the window and the session must outlive every
    // registered handler.
    TMainForm25* window = &form;
    CompanySession* company = &session;
    // The chooser is this feature's: File > Open Company runs once it is there.
    form.setCommandHandler("Open1Click", [window] { window->Open1Click(); });
    // The caption is copied into a std::string because the handler runs long after the
    // string_view's source may be gone; the body is moved into the handler.
    auto wire = [window](std::string_view handler, std::string_view caption,
                         std::function<void()> body) {
        const std::string title(caption);
        window->setCommandHandler(handler,
                                  [title, body = std::move(body)] { Guarded(title, body); });
    };

    wire("Backup1Click", "Backup", [company, services] { RunBackup(*company, *services); });
    wire("Restore1Click", "Restore", [company, services, window] {
        RunRestore(*company, *services);
        // Restored tables that need the structure update must not be
        // worked on: the next opening brings them up to date after its
        // safety backup.
        if (RestoredCompanyMustClose(*company)) {
            window->CloseCompany();
            return;
        }
        // Otherwise the window redisplays the company, whose data may now be the restored copy.
        window->RefreshCompanyDisplay();
    });
    wire("BackupandSendCompanyData1Click", "Backup",
         [company, services] { RunBackupAndSend(*company, *services); });

    wire("CreateAnonymizedBackup1Click", "Backup Anonymized Data", [company, services, window] {
        ShowAnonymisedBackup(*company, *services, OpenCompanyNumber(*company), window);
        window->RefreshCompanyDisplay();
    });

    wire("mnuPRSAReportChkClick", "PRSA Duplicate Check",
         [company, window] { ShowPRSADuplicateCheck(company->PayrollData(), window); });
    wire("mnuCopySetupClick", "Copy Company Setup", [company, services, window] {
        const std::string from = OpenCompanyNumber(*company);
        if (from.empty()) return;
        const fs::path year = services->yearFolder();
        // Checked before anything changes, so with no free slot the open company stays open and
        // untouched.
        if (FreeCompanyNumbers(year, kCompanySlotCount).empty()) {
            CurrentPrompter().information("No company slot available to copy to",
                                          "Copy Company Setup");
            return;
        }
        // The account is read while the source company is still open, since Close1Click closes it
        // next; a false from Close1Click abandons the copy.
        const BackupAccountInfo account = services->readAccount();
        if (!window->Close1Click()) return;
        const int to = ShowCopyCompanySetup(year, from, account.coName, account.empRegNo, window);
        // 0 means no copy was made, and nothing is reopened.
        if (to == 0) return;
        // The new copy is opened with the default hooks; the window loads it unless OpenCompany
        // returns Stay.
        if (OpenCompany(*company, to, DefaultCompanyOpenHooks(*company), CurrentPrompter()) !=
            OpenOutcome::Stay)
            window->LoadOpenedCompany();
    });
    wire("ReindexDataFiles1Click", "Reindex Data Files",
         [company] { RunReindexDataFiles(*company); });
    wire("RebuildDataFiles1Click", "Rebuild Data Files",
         [company] { RunRebuildDataFiles(*company); });
    wire("mnuPackFilesClick", "Compress and Reindex Data Files",
         [company] { RunCompressAndReindex(*company); });
    // Two menu items share one body; each handler name is wired on its own.
    for (std::string_view handler : {"InitializeNulls1Click", "mnuInitalizeNulls1Click"})
        wire(handler, "Support Utility - Initialize Nulls",
             [company] { RunInitializeNulls(*company); });
    wire("RebuildCumulatives1Click", "Rebuild Cumulative Totals",
         [company, window] { ShowRebuildCumulatives(company->PayrollData(), window); });

    for (std::string_view handler : {"mnuUpdAllFrmRPNClick", "mnuUpdAllRPNsClick"})
        wire(handler, "Update all from RPNs", [company] { RunApplyRPNsToEmployees(*company); });
    for (std::string_view handler : {"mnuRPN_NumfieldClick", "mnuRPNnumsClick"})
        wire(handler, "RPN Number Update", [company] { RunFixRPNNumbers(*company); });
    wire("mnuClearRPNsClick", "Clear All RPNs",
         [company] { ClearAllRPNsCommand(*company, CurrentPrompter()); });
    wire("mnuReEnableNotifyNewClick", "Re-enable Notify New",
         [company] { ReenableNotifyNewCommand(*company, CurrentPrompter()); });
    wire("mnuInit_SubmitDetailsClick", "Check / Update Settings for no PPSN submission",
         [company] { RunInitSubmitDetails(*company); });
    wire("UpdateRateCodes1Click", "Update Rate Codes", [company] { RunUpdateRateCodes(*company); });
    wire("mnuInitMultiPayClick", "Initialize for MultiPayments", [company] {
        // The busy scope covers InitMultiPay alone; no report follows, and an exception still
        // reaches the guard that wire adds.
        BusyScope wait;
        InitMultiPay(*company);
    });
}

}  // namespace tv
