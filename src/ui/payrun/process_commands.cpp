/*
 * Runs the Process command as a chain of gates, and any of them can end it: the data check, the
 * RPN-lookup reminder, the backup offer, the warning that everyone is on emergency tax, and the
 * run settings. The processing form for the chosen period opens only when every gate has passed.
 * Registration binds the two command names to handlers, and each handler runs its body inside the
 * main window's guard under a caption.
 */
#include "ui/payrun/process_commands.h"

#include <QCoreApplication>

#include "company/company_backup_services.h"
#include "company/pay_periods_tables.h"
#include "data/company_session.h"
#include "payrun/run_guards.h"
#include "platform/prompts.h"
#include "ui/company/company_commands.h"
#include "ui/kit/confirmation_form.h"
#include "ui/payrun/integ_check_form.h"
#include "ui/payrun/payrun_commands.h"
#include "ui/payrun/process_form.h"
#include "ui/shell/main_form.h"

namespace tv {

void RunProcessCommand(CompanySession& session, TMainForm25* window,
                       const std::function<void()>& checkNewRpns, DateTime now) {
    if (DataCheckStopsCommand(session, "Cancel Payslip Processing")) return;
    // The reminder is due only when RpnLookupReminder returns text for the last lookup date
    // measured against `now`. A Yes runs the lookup only when checkNewRpns was given.
    if (const auto reminder = RpnLookupReminder(LastRPNLookupDate(session.PayrollData()), now)) {
        if (CurrentPrompter().yesNo(*reminder + "\r\n\r\nLookup RPNs now?",
                                    "RPN Lookup Required") &&
            checkNewRpns)
            checkNewRpns();
    }
    // Offered only where File > Backup would take it.
    if (CompanyMayBeBackedUp(session) && AskConfirm(kBackupBeforeProcessing, false)) {
        DataModuleBackupServices services(session.Data(), CurrentPrompter());
        RunBackup(session, services);
        // Lets pending events be handled once the backup is done, before the next question
        // appears.
        QCoreApplication::processEvents();
    }
    if (AllEmployeesOnEmergencyBasis(session, "") &&
        CurrentPrompter().message(kAllOnEmergencyTax, {}, PromptIcon::Information,
                                  {PromptButton::Ok, PromptButton::Cancel}) == PromptButton::Cancel)
        return;
    const std::optional<RunChoice> run = AskRunSettings(session, window);
    // No choice (the settings dialog gave no run) ends the command without processing.
    if (!run) return;
    ShowPayrollProcessing(session, PayRun{run->interval, run->taxWeek, run->taxMonth, run->payDate},
                          window);
}

void RegisterProcessCommands(TMainForm25& window, CompanySession& session,
                             std::function<void()> checkNewRpns) {
    TMainForm25* w = &window;
    CompanySession* s = &session;
    window.setCommandHandler("cmdProcessClick", [w, s, checkNewRpns] {
        // `&checkNewRpns` refers to the outer handler's own captured copy, which lives as long as
        // that handler does.
        w->RunGuarded("Payroll Processing",
                      [w, s, &checkNewRpns] { RunProcessCommand(*s, w, checkNewRpns); });
    });
    window.setCommandHandler("CheckTimesheets1Click", [w, s] {
        w->RunGuarded("Integrity Check", [w, s] { ShowIntegrityCheck(s->PayrollData(), "D", w); });
    });
}

}  // namespace tv
