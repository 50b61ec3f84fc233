#include "ui/revenue/submission_commands.h"

#include <QAction>

#include "platform/prompts.h"
#include "ui/revenue/adjustment_entry_form.h"
#include "ui/revenue/rpn_commands.h"
#include "ui/revenue/submit_payroll_form.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterSubmissionCommands(TMainForm25& window, CompanySession& session, RosService service) {
    TMainForm25* w = &window;
    CompanySession* s = &session;
    auto submit = [w, s, service] {
        const RpnExchange rpn = CompanyRpnExchange(*s, service);
        SubmissionExchange ex;
        ex.service = rpn.service;
        ex.sign = rpn.sign;
        ex.flags = rpn.flags;
        ex.saveJson = rpn.saveJson;
        const DateTime now = ex.now();
        // "ROS Status" opens the page of the main window's own command.
        const auto openStatusPage = [w] {
            if (QAction* status = w->command("mnuROSStatusClick")) status->trigger();
        };
        if (!ShowSubmitPayroll(*s, ex, now.date, openStatusPage, w)) return;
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
}

}  // namespace tv
