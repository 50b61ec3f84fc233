/*
 * Assembles a company's ROS exchange settings (the certificate file, signing with a password
 * prompt, test flags, saving JSON copies) from its settings and ROS options, and registers the
 * main window's RPN commands. Each command builds a fresh exchange when it runs, so an option
 * changed since the last run is used.
 */
#include "ui/revenue/rpn_commands.h"

#include <QAction>

#include "data/data_root.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/request_signature.h"
#include "revenue/ros_utils.h"
#include "ui/employees/rpn_tab.h"
#include "ui/revenue/cert_password_form.h"
#include "ui/revenue/create_emp_rpn_form.h"
#include "ui/revenue/req_rpn_form.h"
#include "ui/revenue/rpn_lookup_form.h"
#include "ui/shell/main_form.h"

namespace tv {

// The option is stored as 1 or 0; a failure to write is warned about and not rethrown, so the
// caller goes on.
void SaveRosOptionOfBox(const std::filesystem::path& companyFolder, const char* key, bool on) {
    try {
        WriteRosOption(companyFolder, key, on ? 1 : 0);
    } catch (const std::exception& e) {
        CurrentPrompter().warning(
            std::string("The option could not be saved for the next time:\r\n") + e.what(),
            "ROS Options");
    }
}

namespace {

// The company's certificate file as its settings name it.
std::filesystem::path CompanyCertFile(const std::string& certField) {
    // Quotes are removed first, then surrounding blanks are trimmed.
    return TrimBlanks(RemoveQuotes(certField));
}

}  // namespace

RpnExchange CompanyRpnExchange(CompanySession& session, const RosService& service) {
    RpnExchange ex;
    ex.service = service;
    const std::string certField = session.Data().GetCertFileName();
    const std::filesystem::path certFile = CompanyCertFile(certField);
    // These options are read once here and copied into the signing function, so a later change
    // needs a new exchange.
    const int pitData = ReadRosOption(session.DataPath(), "PITData");
    const int showOptions = ReadRosOption(session.DataPath(), "ShowOptions");
    // The password form opens only if SignRosRequest calls the lambda it is given.
    ex.sign = [certField, certFile, pitData, showOptions](const SigningInputs& in) {
        return SignRosRequest(
            in, certFile, [&] { return AskCertPassword(certField, pitData, showOptions); },
            CurrentPrompter());
    };
    ex.flags = ReadRosTestFlags(session.DataPath());
    // JSON copies are saved only when the option is exactly 1.
    ex.saveJson = ReadRosOption(session.DataPath(), "SaveJson") == 1;
    ex.certFile = certFile;
    return ex;
}

SubmissionExchange CompanySubmissionExchange(CompanySession& session, const RosService& service,
                                             bool withSavedCopies) {
    // The submission exchange is copied from the RPN one; without withSavedCopies its saveJson
    // keeps SubmissionExchange's own default.
    const RpnExchange rpn = CompanyRpnExchange(session, service);
    SubmissionExchange ex;
    ex.service = rpn.service;
    ex.sign = rpn.sign;
    ex.flags = rpn.flags;
    if (withSavedCopies) ex.saveJson = rpn.saveJson;
    ex.certFile = rpn.certFile;
    return ex;
}

std::function<void()> RosStatusPageOpener(TMainForm25& window) {
    TMainForm25* w = &window;
    // The status command is looked up on every click, and nothing happens if the window has none.
    return [w] {
        if (QAction* status = w->command("mnuROSStatusClick")) status->trigger();
    };
}

std::function<void()> CreateEmployeesFromRpnCommand(CompanySession& session, RosService service,
                                                    QWidget* parent) {
    CompanySession* s = &session;
    // The session is held by pointer, so it must be alive whenever the returned function is
    // called.
    return [s, service, parent] {
        ShowCreateEmployeesFromRPN(
            *s, CompanyRpnExchange(*s, service), ReadRosOption(s->DataPath(), "ShowOptions") == 1,
            [] {
                return CurrentPrompter().openFileName("Open RPN File", YearFolder(),
                                                      "JSON File (*.json);;All Files (*.*)");
            },
            parent);
    };
}

void RegisterRpnCommands(TMainForm25& window, CompanySession& session, RosService service) {
    TMainForm25* w = &window;
    CompanySession* s = &session;
    window.setCommandHandler("btnLookupRPNClick", [w, s, service] {
        RpnLookupFormOptions options;
        // ShowOptions is read on each use, as 1 or not.
        options.showOptions = ReadRosOption(s->DataPath(), "ShowOptions") == 1;
        options.chooseFile = [] {
            return CurrentPrompter().openFileName("Select RPN json file", YearFolder(),
                                                  "json files (*.json);;All files (*.*)");
        };
        // "ROS Status" opens the page of the main window's own command.
        options.openStatusPage = [w] {
            if (QAction* status = w->command("mnuROSStatusClick")) status->trigger();
        };
        ShowRPNLookup(*s, CompanyRpnExchange(*s, service), options, w);
    });
    window.setCommandHandler("mnuCreateFrmRPNClick",
                             CreateEmployeesFromRpnCommand(session, service, w));
    // The RPN request form, a support tool (Support > "Get RPNs").
    window.setCommandHandler("mnuGetRPNDevClick", [w, s, service] {
        // The form's return value is ignored.
        ShowRequestRPNs(*s, CompanyRpnExchange(*s, service), w);
    });
}

EmployeeRpnLookup CompanyEmployeeRpnLookup(CompanySession& session, RosService service) {
    CompanySession* s = &session;
    // Each lookup builds a new exchange with the company's current options.
    return [s, service](int empNo) {
        return LookupEmployeeRPN(*s, empNo, CompanyRpnExchange(*s, service), CurrentPrompter());
    };
}

}  // namespace tv
