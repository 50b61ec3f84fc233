/*
 * Registers the handler behind the main window's expense and benefit submission command. Each run
 * builds a company exchange for the given service and shows the submission form. When at least one
 * submission was accepted, it offers a backup by triggering the window's "Backup1Click" command.
 */
#include "ui/revenue/expense_submission_commands.h"

#include <QAction>

#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "revenue/submission/submission_exchange.h"
#include "ui/revenue/expense_submission_form.h"
#include "ui/revenue/rpn_commands.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterExpenseSubmissionCommands(TMainForm25& window, CompanySession& session,
                                       RosService service) {
    TMainForm25* w = &window;
    CompanySession* s = &session;
    window.setCommandHandler(
        "mnuSubmitExpBenefitsClick", [w, s, service, openStatusPage = RosStatusPageOpener(window)] {
            const SubmissionExchange ex = CompanySubmissionExchange(*s, service, true);
            // ShowSubmitExpBenefits returns false when nothing was accepted, including when
            // preparation stops before the form opens. In that case no backup is offered.
            if (!ShowSubmitExpBenefits(*s, ex, ClockToday(), openStatusPage, w)) return;
            // The default answer is false, so dismissing the prompt skips the backup. The backup
            // runs only if the window has a command registered under that name.
            if (CurrentPrompter().confirm("It is important that you backup your data after making "
                                          "Submissions.\r\n\r\nDo you wish to Backup now?",
                                          "Backup", false))
                if (QAction* backup = w->command("Backup1Click")) backup->trigger();
        });
}

}  // namespace tv
