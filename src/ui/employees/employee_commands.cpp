#include "ui/employees/employee_commands.h"

#include <QAction>
#include <QMenu>

#include "company/pay_periods_tables.h"
#include "ui/employees/employee_form.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterEmployeeCommands(TMainForm25& form, CompanySession& session,
                              EmployeeRpnLookup rpnLookup,
                              std::function<void(int, const std::string&)> printPayslips) {
    TMainForm25* window = &form;
    CompanySession* company = &session;
    window->setCommandHandler("cmdEmployeeClick", [window, company, rpnLookup, printPayslips] {
        // Creating employees from an RPN file comes with the revenue
        // exchange; until then the form opens straight away.
        ShowEmployee(*company, 0, window, rpnLookup, printPayslips);
        const bool employees = HasEmployees(*company, "N");
        for (QAction* a : window->commandActions("mnuCreateFrmRPNClick")) a->setVisible(!employees);
        if (auto* import = window->findChild<QMenu*>(QStringLiteral("ImportLstYear")))
            import->menuAction()->setVisible(!employees);
    });
}

}  // namespace tv
