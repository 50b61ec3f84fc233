/*
 * Registers the ROS menu's three expense and benefit handlers on the main window. Each handler
 * builds a new submission exchange for the session's company when it runs. The two check handlers
 * differ only in mode, "S" for one submission and "R" for a run reference.
 */
#include "ui/revenue/expense_check_commands.h"

#include "platform/values/clock.h"
#include "ui/revenue/expense_check_form.h"
#include "ui/revenue/expense_monthly_report_form.h"
#include "ui/revenue/rpn_commands.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterExpenseCheckCommands(TMainForm25& window, CompanySession& session, RosService service,
                                  ReplyFileWriter writeFile) {
    // The handlers keep these raw pointers, so the window and the session must outlive every
    // handler registered here.
    TMainForm25* w = &window;
    CompanySession* s = &session;
    const std::function<void()> openStatusPage = RosStatusPageOpener(window);
    const auto exchange = [s, service] { return CompanySubmissionExchange(*s, service, false); };
    // check(mode) returns a handler that opens the check dialog in that mode, taking the mode's
    // string by copy.
    const auto check = [=](const char* mode) {
        return [=] {
            ShowCheckExpBenefitSubmission(*s, exchange(), writeFile, mode, openStatusPage, w);
        };
    };
    window.setCommandHandler("CheckExpenseBenefitSubmission1Click", check("S"));
    window.setCommandHandler("CheckExpenseBenefitRunRef1Click", check("R"));
    window.setCommandHandler("MonthlyExpenseBenefitReport1Click", [=] {
        ShowExpBenefitMonthlyReport(*s, exchange(), writeFile, ClockToday(), w);
    });
}

}  // namespace tv
