/*
 * Registers the Time Sheets, Rollback and Net to Gross commands on the main window, each run
 * inside the window's RunGuarded wrapper. Time Sheets goes through the data check, the RPN-lookup
 * reminder and the run settings with the rollback guard, then opens the time sheets for the chosen
 * period. Rollback purges the holding tables, then either opens the rollback dialog or offers the
 * Check Pay Run command. The handlers keep raw pointers to the window and session, so both must
 * outlive every registered command.
 */
#include "ui/payrun/payrun_commands.h"

#include <QAction>

#include "company/company_open.h"
#include "company/pay_periods_tables.h"
#include "company/rebuild_cumulatives.h"
#include "company/submission_state.h"
#include "data/company_session.h"
#include "payrun/run_guards.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "platform/xbase/xbase.h"
#include "ui/company/company_commands.h"
#include "ui/kit/modal_runner.h"
#include "ui/payrun/net_to_gross_form.h"
#include "ui/payrun/pay_run_form.h"
#include "ui/payrun/payrun_dialogs.h"
#include "ui/payrun/rollback_form.h"
#include "ui/shell/main_form.h"

namespace tv {

std::optional<RunChoice> AskRunSettings(CompanySession& session, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    // The company's default pay interval (PAYINTER, 1 to 3; 0 none).
    const std::optional<CompanyAccount> account = ReadOpenCompanyAccount(session);
    // With no open company account, 0 is passed as the default interval.
    TfrmRunSetting settings(db, session, account ? account->payInter : 0, parent);
    if (RunModal(settings) != QDialog::Accepted) return std::nullopt;
    // The choice is copied out while the dialog still exists; `settings` is destroyed when this
    // function returns.
    const RunChoice run{settings.PayInt(), settings.PayWeek(), settings.PayMonth(),
                        settings.PayDate()};
    // Rollbacks of kind "W" still pending are weighed against the chosen tax week; a returned
    // message is the refusal, shown to the user before the run is dropped.
    if (const auto refused = RollbackGuardMessage(run.taxWeek, PendingRollbacks(db, "W"))) {
        CurrentPrompter().information(*refused, kRollbackGuardCaption);
        return std::nullopt;
    }
    return run;
}

void RunTimesheetsCommand(CompanySession& session, TMainForm25* window,
                          const EmployeeRpnLookup& rpnLookup,
                          const EmployeePayslipsCommand& printPayslips) {
    // A data-check stop ends the command before any dialog opens.
    if (DataCheckStopsCommand(session, "Cancel Payslip entry")) return;
    // The reminder only informs; the command goes on to the run settings either way.
    if (const auto reminder =
            RpnLookupReminder(LastRPNLookupDate(session.PayrollData()), ClockNow()))
        CurrentPrompter().information(*reminder, "RPN Lookup Required");
    const std::optional<RunChoice> run = AskRunSettings(session, window);
    if (!run) return;
    ShowTimeSheets(session, PayRunSpec{run->interval, run->taxWeek, run->taxMonth, run->payDate},
                   window, rpnLookup, printPayslips);
}

void RunRollbackCommand(CompanySession& session, TMainForm25* window) {
    xbase::Database& db = session.PayrollData();
    // The held-run reference is read only after the purge, so it sees what is left in the holding
    // tables once the purge has run.
    PurgeHoldingTables(db);
    if (GetHeldRunRef(db).empty()) {
        // Cumulatives are rebuilt only when the rollback dialog reports that a rollback was made.
        if (ShowRollback(db, window)) RebuildCumulativesSilent(db, CurrentPrompter());
        return;
    }
    // Whatever the answer, no rollback is made while a run is held; Yes only hands over to the
    // Check Pay Run command, when the window has one.
    const bool check =
        CurrentPrompter().message(kHeldBeforeRollback, "Incomplete Payment Submission",
                                  PromptIcon::Warning,
                                  {PromptButton::Yes, PromptButton::No}) == PromptButton::Yes;
    // The check of a held run is a command of the revenue exchange.
    if (check && window && window->hasCommandHandler("mnuCheckPayRunClick"))
        window->command("mnuCheckPayRunClick")->trigger();
}

void RegisterPayRunCommands(TMainForm25& window, CompanySession& session,
                            EmployeeRpnLookup rpnLookup, EmployeePayslipsCommand printPayslips) {
    TMainForm25* w = &window;
    CompanySession* s = &session;
    // Each handler keeps its own copies of the two callbacks; the guarded body refers to those
    // copies.
    window.setCommandHandler("cmdTimeClick", [w, s, rpnLookup, printPayslips] {
        w->RunGuarded("Time Sheets", [w, s, &rpnLookup, &printPayslips] {
            RunTimesheetsCommand(*s, w, rpnLookup, printPayslips);
        });
    });
    window.setCommandHandler("mnuRollBackClick", [w, s] {
        w->RunGuarded("Rollback", [w, s] { RunRollbackCommand(*s, w); });
    });
    window.setCommandHandler("mnuNetToGrossClick", [w, s] {
        w->RunGuarded("Net to Gross Calculation", [w, s] { ShowNetToGross(*s, w); });
    });
}

}  // namespace tv
