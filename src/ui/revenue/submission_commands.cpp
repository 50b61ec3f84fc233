/*
 * Connects the main window's payroll commands to their dialogs by command name: submitting a
 * payrun, adjustment submissions, the four correction modes, re-submission and the repair of
 * submissions. Each handler holds raw pointers to the window and the session, so both must outlive
 * the registered handlers. Every submission exchange is made when its command runs, not at
 * registration.
 */
#include "ui/revenue/submission_commands.h"

#include <QAction>

#include "company/rebuild_cumulatives.h"
#include "platform/prompts.h"
#include "revenue/submission/submission_check.h"
#include "revenue/submission/submission_exchange.h"
#include "ui/revenue/adjustment_entry_form.h"
#include "ui/revenue/correct_utils_form.h"
#include "ui/revenue/resubmit_to_correct_form.h"
#include "ui/revenue/rpn_commands.h"
#include "ui/revenue/submit_payroll_form.h"
#include "ui/revenue/submit_repair_form.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterSubmissionCommands(TMainForm25& window, CompanySession& session, RosService service) {
    TMainForm25* w = &window;
    CompanySession* s = &session;
    // Runs the payroll submission dialog with a new exchange. ShowSubmitPayroll answers true only
    // when something was submitted, so the backup question follows a submission only. The
    // status-page opener is made once, when the commands are registered.
    auto submit = [w, s, service, openStatusPage = RosStatusPageOpener(window)] {
        const SubmissionExchange ex = CompanySubmissionExchange(*s, service, true);
        const DateTime now = ex.now();
        if (!ShowSubmitPayroll(*s, ex, now.date, openStatusPage, w)) return;
        // The question defaults to No. The backup runs through the window's "Backup1Click"
        // command, and nothing happens when the window has no such command.
        if (CurrentPrompter().confirm("It is important that you backup your data after "
                                      "submitting Payments or Corrections.\r\n\r\nDo you wish "
                                      "to Backup now?",
                                      "Backup", false))
            if (QAction* backup = w->command("Backup1Click")) backup->trigger();
    };
    window.setCommandHandler("btnSubmitPayrollClick", submit);
    window.setCommandHandler("mnuSubmitPayrunClick", submit);
    window.setCommandHandler("mnuAdjSubmissionsClick",
                             [w, s] { ShowAdjustmentSubmissions(*s, w); });

    // Makes one handler per correction mode. Only a recall of deleted payments that
    // ShowSubmissionCorrections reports as done rebuilds the cumulatives.
    const auto corrections = [w, s](CorrectionMode mode) {
        return [w, s, mode] {
            // Recalled payments change the employees' totals.
            if (ShowSubmissionCorrections(*s, mode, w) && mode == CorrectionMode::RolledBack)
                RebuildCumulativesSilent(s->PayrollData(), CurrentPrompter());
        };
    };
    window.setCommandHandler("mnuModCorrectionsClick", corrections(CorrectionMode::Corrections));
    window.setCommandHandler("mnuSubmitOrphansClick", corrections(CorrectionMode::Orphans));
    window.setCommandHandler("mnuOS_ReplacementsClick", corrections(CorrectionMode::Replacements));
    window.setCommandHandler("RecallDeletedPayments1Click",
                             corrections(CorrectionMode::RolledBack));
    window.setCommandHandler("mnuROS_ResubmitClick", [w, s] { ShowResubmitPayments(*s, w); });
    // The exchange is made when the command runs and copied into the check, which the repair form
    // calls with each run reference it needs checked.
    window.setCommandHandler("mnuIntegSubmitsClick", [w, s, service] {
        const SubmissionExchange ex = CompanySubmissionExchange(*s, service, false);
        ShowSubmissionRepair(
            *s,
            // The hidden run check: the payroll is brought up to date with
            // what the service holds before the repair reads the reply.
            [s, ex](const std::string& runRef) {
                return CheckPayRunSilent(*s, ex, {}, CurrentPrompter(), "R", runRef);
            },
            w);
    });
}

}  // namespace tv
