/*
 * Connects the main window's payslip commands to the dialogs that serve them, and wraps the
 * single-employee payslips call in a function bound to the session. Every handler captures the
 * window and the session by reference, so both must outlive the registered commands and the
 * returned function.
 */
#include "ui/output/payslip_commands.h"

#include "ui/output/log_viewer_form.h"
#include "ui/output/payslip_email_form.h"
#include "ui/output/payslip_forms.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterPayslipCommands(TMainForm25& window, CompanySession& session) {
    window.setCommandHandler("cmdReportsClick",
                             [&window, &session] { ShowPrintPayslips(session, &window); });
    window.setCommandHandler("cmdEmailPayslipsClick",
                             [&window, &session] { ShowPayslipEmail(session, &window); });
    window.setCommandHandler("mnuViewSMTPLogClick", [&window] { ShowLogViewer("S", &window); });
}

std::function<void(int, const std::string&)> CompanyEmployeePayslips(CompanySession& session) {
    return [&session](int empNo, const std::string& name) {
        ShowEmployeePayslips(session, empNo, name);
    };
}

}  // namespace tv
