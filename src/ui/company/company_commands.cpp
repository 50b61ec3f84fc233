#include "ui/company/company_commands.h"

#include <QApplication>
#include <QWidget>
#include <exception>
#include <functional>
#include <string>

#include "company/backup.h"
#include "company/company_backup_services.h"
#include "company/company_open.h"
#include "company/rate_code_tables.h"
#include "company/rebuild_cumulatives.h"
#include "data/company_options.h"
#include "data/data_path.h"
#include "data/null_init.h"
#include "data/table_update.h"
#include "platform/prompts.h"
#include "platform/status_display.h"
#include "revenue/rpn_maintenance.h"
#include "rules/edition.h"
#include "ui/company/backup_forms.h"
#include "ui/company/rebuild_form.h"
#include "ui/kit/confirmation_form.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

// Runs a command body; a failure is shown, never thrown into the event
// loop.
void Guarded(std::string_view caption, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        CurrentPrompter().error(e.what(), caption);
    }
}

std::string ArchiveBaseName() {
    return CompanyArchiveBaseName(OpenCompanyNumber());
}

}  // namespace

std::string OpenCompanyNumber() {
    fs::path folder = CurrentDataPath();
    if (folder.empty()) return {};
    if (!folder.has_filename()) folder = folder.parent_path();
    const std::string name = folder.filename().string();
    return name.size() > 3 ? name.substr(name.size() - 3) : name;
}

bool FailsDataCheck() {
    if (ReadOptSetting("ZeroCheck", "Data") == 1) return false;
    // HasEmployeeNumberZero records ZeroCheck = 1 when it finds none.
    if (!HasEmployeeNumberZero()) return false;
    CurrentPrompter().error(
        "Error 2001\r\nThere is a serious problem with your data.\r\nPlease contact Tallyvane "
        "Support - " +
            std::string(kSupportTelephone),
        kProgramTitle);
    return true;
}

bool DataCheckStopsCommand(std::string_view cancelQuestion) {
    if (!FailsDataCheck()) return false;
    return AskConfirm(cancelQuestion, false);
}

void RunBackup(CompanyBackupServices& services) {
    if (OpenCompanyNumber().empty()) return;
    ShowBackup(services, "B", ArchiveBaseName(), BackupAction::Backup);
}

void RunRestore(CompanyBackupServices& services) {
    if (OpenCompanyNumber().empty()) return;
    ShowBackup(services, "R", ArchiveBaseName(), BackupAction::Restore);
}

void RunBackupAndSend(CompanyBackupServices& services) {
    if (OpenCompanyNumber().empty()) return;
    ShowBackup(services, "E", ArchiveBaseName(), BackupAction::Backup);
}

namespace {

// Runs a table pass and says what was done.
void RunTableWork(int mode) {
    const bool ok = UpdateSystemFiles(mode);
    CurrentPrompter().information(TableWorkDoneText(mode, ok), TableWorkCaption(mode));
}

}  // namespace

void RunReindexDataFiles() {
    RunTableWork(kReindexTables);
}

void RunRebuildDataFiles() {
    RunTableWork(kRebuildTables);
}

bool RunCompressAndReindex() {
    const bool yes = CurrentPrompter().yesNo(
        "This utility will physically remove any records marked for deletion.\r\n\r\nAre you sure "
        "you wish to "
        "continue:",
        "Compress and Reindex Data Files", true);
    if (!yes) return false;
    const bool packed = UpdateSystemFiles(kPackTables);
    const bool indexed = UpdateSystemFiles(kReindexTables);
    CurrentPrompter().information(TableWorkDoneText(kPackTables, packed && indexed),
                                  TableWorkCaption(kPackTables));
    return true;
}

void RunInitializeNulls() {
    // It changes data in every table: the user agrees first.
    if (!CurrentPrompter().yesNo(
            "This utility sets every empty number of the company's tables to zero, every empty "
            "date to no date and every empty logical field to false.\r\n\r\nContinue?",
            "Support Utility - Initialize Nulls", true))
        return;
    {
        BusyScope wait;
        InitializeNullsAllTables();
    }
    CurrentPrompter().message("All null values initialized", "Support Utility - Initialize Nulls",
                              PromptIcon::Warning, {PromptButton::Ok}, PromptButton::Ok);
}

void RunApplyRPNsToEmployees() {
    int updated = 0;
    {
        BusyScope wait;
        updated = ApplyRPNsToEmployees();
    }
    CurrentPrompter().information("Employees updated from their RPNs: " + std::to_string(updated),
                                  "Update all from RPNs");
}

void RunFixRPNNumbers() {
    int repaired = 0;
    {
        BusyScope wait;
        repaired = FixRPNNumbers();
    }
    CurrentPrompter().information("RPN numbers repaired: " + std::to_string(repaired),
                                  "RPN Number Update");
}

void RunUpdateRateCodes() {
    {
        BusyScope wait;
        AssignRateCodes(false);
    }
    CurrentPrompter().information("Every pay element without a rate code has been given one.",
                                  "Update Rate Codes");
}

bool RunInitSubmitDetails() {
    constexpr std::string_view caption = "Check / Update Settings for no PPSN submission";
    Prompter& prompt = CurrentPrompter();
    if (!prompt.yesNo(
            "Check employees for Payments submitted without a PPSN; if no subsequent Confirmed "
            "\r\nPayment Submission with a PPSN - flag employee to disable changes to name and "
            "External ID.\r\n\r\nThis setting will be cleared when a Payment Submission with a "
            "PPSN is made and Confirmed\r\nin ROS by Check Payrun Ref.\r\n\r\nContinue?",
            caption))
        return false;
    int changed = 0;
    {
        BusyScope wait;
        changed = InitSubmitDetails();
    }
    prompt.information("Employee records updated: " + std::to_string(changed), caption);
    return true;
}

void RegisterCompanyCommands(TMainForm25& form) {
    RegisterCompanyCommands(form, std::make_shared<DataModuleBackupServices>());
}

void RegisterCompanyCommands(TMainForm25& form, std::shared_ptr<CompanyBackupServices> services) {
    TMainForm25* window = &form;
    auto wire = [window](std::string_view handler, std::string_view caption,
                         std::function<void()> body) {
        const std::string title(caption);
        window->setCommandHandler(handler,
                                  [title, body = std::move(body)] { Guarded(title, body); });
    };

    wire("Backup1Click", "Backup", [services] { RunBackup(*services); });
    wire("Restore1Click", "Restore", [services, window] {
        RunRestore(*services);
        // Restored data of an older version must not stay open: the next
        // opening brings it up to date after its safety backup.
        const std::optional<CompanyAccount> account = ReadOpenCompanyAccount();
        if (account && account->version != kDataVersion) {
            window->CloseCompany();
            return;
        }
        window->RefreshCompanyDisplay();
    });
    wire("BackupandSendCompanyData1Click", "Backup", [services] { RunBackupAndSend(*services); });

    wire("ReindexDataFiles1Click", "Reindex Data Files", [] { RunReindexDataFiles(); });
    wire("RebuildDataFiles1Click", "Rebuild Data Files", [] { RunRebuildDataFiles(); });
    wire("mnuPackFilesClick", "Compress and Reindex Data Files", [] { RunCompressAndReindex(); });
    for (std::string_view handler : {"InitializeNulls1Click", "mnuInitalizeNulls1Click"})
        wire(handler, "Support Utility - Initialize Nulls", [] { RunInitializeNulls(); });
    wire("RebuildCumulatives1Click", "Rebuild Cumulative Totals",
         [window] { ShowRebuildCumulatives(window); });

    for (std::string_view handler : {"mnuUpdAllFrmRPNClick", "mnuUpdAllRPNsClick"})
        wire(handler, "Update all from RPNs", [] { RunApplyRPNsToEmployees(); });
    for (std::string_view handler : {"mnuRPN_NumfieldClick", "mnuRPNnumsClick"})
        wire(handler, "RPN Number Update", [] { RunFixRPNNumbers(); });
    wire("mnuClearRPNsClick", "Clear All RPNs", [] { ClearAllRPNsCommand(); });
    wire("mnuReEnableNotifyNewClick", "Re-enable Notify New", [] { ReenableNotifyNewCommand(); });
    wire("mnuInit_SubmitDetailsClick", "Check / Update Settings for no PPSN submission",
         [] { RunInitSubmitDetails(); });
    wire("UpdateRateCodes1Click", "Update Rate Codes", [] { RunUpdateRateCodes(); });
    wire("mnuInitMultiPayClick", "Initialize for MultiPayments", [] {
        BusyScope wait;
        InitMultiPay();
    });
}

}  // namespace tv
