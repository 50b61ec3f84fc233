#include "ui/revenue/expense_check_commands.h"

#include <QAction>

#include "rules/program_today.h"
#include "ui/revenue/expense_check_form.h"
#include "ui/revenue/expense_monthly_report_form.h"
#include "ui/revenue/rpn_commands.h"
#include "ui/shell/main_form.h"

namespace tv {

namespace {

// The company's signer, environment flags and saved-copies choice.
SubmissionExchange ExpenseExchange(CompanySession& session, const RosService& service) {
    const RpnExchange rpn = CompanyRpnExchange(session, service);
    SubmissionExchange ex;
    ex.service = rpn.service;
    ex.sign = rpn.sign;
    ex.flags = rpn.flags;
    return ex;
}

}  // namespace

void RegisterExpenseCheckCommands(TMainForm25& window, CompanySession& session, RosService service,
                                  ReplyFileWriter writeFile) {
    TMainForm25* w = &window;
    CompanySession* s = &session;
    // "ROS Status" opens the page of the main window's own command.
    const auto openStatusPage = [w] {
        if (QAction* status = w->command("mnuROSStatusClick")) status->trigger();
    };
    const auto check = [=](const char* mode) {
        return [=] {
            ShowCheckExpBenefitSubmission(*s, ExpenseExchange(*s, service), writeFile, mode,
                                          openStatusPage, w);
        };
    };
    window.setCommandHandler("CheckExpenseBenefitSubmission1Click", check("S"));
    window.setCommandHandler("CheckExpenseBenefitRunRef1Click", check("R"));
    window.setCommandHandler("MonthlyExpenseBenefitReport1Click", [=] {
        ShowExpBenefitMonthlyReport(*s, ExpenseExchange(*s, service), writeFile, TaxYearToday(), w);
    });
}

}  // namespace tv
