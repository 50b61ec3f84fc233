// The program the restore kill tests start and kill: it opens a company
// for maintenance as the chooser's Restore does, restores it from an
// archive through the data module, and sends itself SIGKILL before the
// given step of the move into place (restore_journal.h).
//
//   tv_restore_kill_child <company number> <archive> <kill step>
//
// The data root comes from TALLYVANE_HOME.  Kill step 0 never kills: the
// program then prints "steps N", the number of steps the restore took, and
// ends with 0.  Every other end (a refusal, an error) ends with 2.
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "company/backup.h"
#include "company/company_backup_services.h"
#include "company/company_open.h"
#include "data/company_session.h"
#include "platform/prompts.h"

namespace {

// Answers Yes to the restore's question before it replaces the company,
// every other question with its default and every chooser with Cancel.
class DefaultAnswers : public tv::Prompter {
protected:
    tv::PromptButton showMessage(const tv::Prompt& p) override {
        std::fprintf(stderr, "prompt: %s\n", p.text.c_str());
        if (p.caption.starts_with("Restore Backup of ") && p.hasButton(tv::PromptButton::Yes))
            return tv::PromptButton::Yes;
        if (p.defaultButton != tv::PromptButton::None) return p.defaultButton;
        return p.buttons.empty() ? tv::PromptButton::Ok : p.buttons.front();
    }
    std::optional<std::filesystem::path> showChooser(const tv::Prompt&) override {
        return std::nullopt;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <company number> <archive> <kill step>\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    DefaultAnswers answers;
    tv::ScopedPrompter installed(answers);

    const int companyNo = std::atoi(argv[1]);
    const std::filesystem::path archive = argv[2];
    const long killStep = std::atol(argv[3]);

    tv::CompanyOpenHooks hooks;
    hooks.askPassword = [](int, std::string_view, std::string_view) { return true; };
    tv::CompanySession session;
    if (!tv::OpenSelectedForMaintenance(session, companyNo, hooks, tv::CurrentPrompter())) return 2;

    tv::DataModuleBackupServices services(session.Data(), tv::CurrentPrompter());
    tv::BackupController restore(services, tv::BackupAction::Restore,
                                 tv::CompanyArchiveBaseName(tv::CompanyNumberText(companyNo)),
                                 false, tv::CurrentPrompter());
    restore.prepare();
    long steps = 0;
    restore.onRestoreStep = [&] {
        if (++steps == killStep) std::raise(SIGKILL);
    };
    const tv::RestoreOutcome outcome = restore.startRestore(archive);
    tv::ReleaseSelected(session);
    if (outcome != tv::RestoreOutcome::Restored) {
        std::fprintf(stderr, "restore failed: %s\n", restore.lastError.c_str());
        return 2;
    }
    std::printf("steps %ld\n", steps);
    return 0;
}
