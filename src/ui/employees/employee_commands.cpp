#include "ui/employees/employee_commands.h"

#include <QAction>
#include <QMenu>

#include "company/pay_periods_tables.h"
#include "platform/prompts.h"
#include "ui/employees/employee_form.h"
#include "ui/employees/employment_ids_form.h"
#include "ui/employees/iban_generation_form.h"
#include "ui/employees/lpt_tools_form.h"
#include "ui/employees/ppsn_suffix_form.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterEmployeeCommands(TMainForm25& form, CompanySession& session,
                              EmployeeRpnLookup rpnLookup, std::function<void()> createFromRpn,
                              EmployeePayslipsCommand printPayslips, IbanLogViewer showIbanLog) {
    TMainForm25* window = &form;
    CompanySession* company = &session;
    window->setCommandHandler(
        "cmdEmployeeClick", [window, company, rpnLookup, createFromRpn, printPayslips] {
            // Employees already registered with the revenue service can be
            // taken from their RPNs, but only into a company that has none.
            if (createFromRpn && !HasEmployees(*company, "N") &&
                CurrentPrompter().yesNo(kCreateFromRpnQuestion, "Create Employee Records"))
                createFromRpn();
            else
                ShowEmployee(*company, 0, window, rpnLookup, printPayslips);
            const bool employees = HasEmployees(*company, "N");
            for (QAction* a : window->commandActions("mnuCreateFrmRPNClick"))
                a->setVisible(!employees);
            if (auto* import = window->findChild<QMenu*>(QStringLiteral("ImportLstYear")))
                import->menuAction()->setVisible(!employees);
        });
    // The employee tools of the Utilities menu.
    window->setCommandHandler("mnuEmplIDsClick", [window, company] {
        ShowEmploymentIDs(company->PayrollData(), company->DataPath(), window);
    });
    window->setCommandHandler("mnuCheckPPSNClick", [window, company] {
        ShowPPSNSuffixCheck(company->PayrollData(), window);
    });
    window->setCommandHandler("mnuGenIBANsClick", [window, company, showIbanLog] {
        ShowGenerateIBANs(company->PayrollData(), company->CompanyName(), window, showIbanLog);
    });
    window->setCommandHandler("mnuLPTNominalClick", [window, company] {
        ShowLPTNominalUpdate(company->PayrollData(), window);
    });
    window->setCommandHandler("mnuPaymentDupCheckClick", [window, company] {
        CheckDeductionDuplicates(company->PayrollData(), window);
    });
}

}  // namespace tv
