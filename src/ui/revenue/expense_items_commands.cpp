/*
 * Registers the main window's ExpensesBenefits1Click command, which opens the expense and benefit
 * form for the session's company.
 */
#include "ui/revenue/expense_items_commands.h"

#include "ui/revenue/expense_item_form.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterExpenseItemCommands(TMainForm25& window, CompanySession& session) {
    TMainForm25* w = &window;
    CompanySession* s = &session;
    window.setCommandHandler("ExpensesBenefits1Click", [w, s] { ShowExpensesBenefits(*s, w); });
}

}  // namespace tv
