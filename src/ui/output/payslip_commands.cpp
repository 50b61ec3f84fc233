#include "ui/output/payslip_commands.h"

#include "ui/output/payslip_forms.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterPayslipCommands(TMainForm25& window, CompanySession& session) {
    window.setCommandHandler("cmdReportsClick",
                             [&window, &session] { ShowPrintPayslips(session, &window); });
}

std::function<void(int, const std::string&)> CompanyEmployeePayslips(CompanySession& session) {
    return [&session](int empNo, const std::string& name) {
        ShowEmployeePayslips(session, empNo, name);
    };
}

}  // namespace tv
