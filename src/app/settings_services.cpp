/*
 * Wires the actions the settings form borrows on one company. The connectivity check comes from
 * CompanyConnectivityCheck. The IBAN and timesheet actions are lambdas holding a pointer to the
 * session, and they reach its payroll data and name only when invoked. The IBAN log viewer is a
 * free function so the IBAN generation can call it as its report.
 */
#include "app/settings_services.h"

#include "app/connectivity_check.h"
#include "ui/employees/employee_dialogs.h"
#include "ui/employees/iban_generation_form.h"
#include "ui/output/log_viewer_form.h"
#include "ui/payrun/timesheet_import_setup_form.h"

namespace tv {

void ShowIbanLog(const std::filesystem::path& outputFolder, Date day, QWidget* parent) {
    ShowLogViewer("I", outputFolder, day, parent);
}

SettingsFormServices CompanySettingsServices(CompanySession& session, RosService service) {
    CompanySession* company = &session;
    // The service is moved into the check, the only use of it here.
    SettingsFormServices services(CompanyConnectivityCheck(session, std::move(service)));
    services.selectBic = [](QWidget* parent, std::string& bic, std::string& bankName) {
        return SelectBicAndBank(bic, bankName, parent);
    };
    services.generateIbans = [company](QWidget* parent) {
        return ShowGenerateIBANs(company->PayrollData(), company->CompanyName(), parent,
                                 ShowIbanLog);
    };
    services.setupTimeSheetImport = [company](QWidget* parent) {
        ShowTimeSheetImportSetup(company->PayrollData(), parent);
    };
    services.viewSepaLetters = [](QWidget* parent) { ShowLogViewer("C", parent); };
    return services;
}

}  // namespace tv
