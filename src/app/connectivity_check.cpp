/*
 * Builds the settings' connectivity check as a callable that holds a pointer to the company
 * session and the service location. Each call reads the company's certificate field, revenue
 * options, data folder and test flags at that moment, runs the connection check and returns its
 * outcome with the cached certificate expiry.
 */
#include "app/connectivity_check.h"

#include "data/cert_credentials.h"
#include "platform/values/text.h"
#include "revenue/ros_environment.h"
#include "revenue/ros_utils.h"
#include "ui/revenue/cert_password_form.h"
#include "ui/revenue/connection_check_form.h"

namespace tv {

ConnectivityCheck CompanyConnectivityCheck(CompanySession& session, RosService service) {
    CompanySession* company = &session;
    return [company, service](const std::string& regNo, const std::string& agentTain,
                              bool saveReport) {
        ConnectionCheckSetup setup;
        setup.service = service;
        const std::string certField = company->Data().GetCertFileName();
        // The setup gets the file name without quotes or blanks; the password prompt below keeps
        // the field as stored.
        setup.certFile = TrimBlanks(RemoveQuotes(certField));
        const int pitData = ReadRosOption(company->DataPath(), "PITData");
        const int showOptions = ReadRosOption(company->DataPath(), "ShowOptions");
        // Captured by copy, so the prompt uses the field and options read at this call whenever
        // the setup invokes it.
        setup.askPassword = [certField, pitData, showOptions] {
            return AskCertPassword(certField, pitData, showOptions);
        };
        setup.companyFolder = company->DataPath();
        setup.flags = ReadRosTestFlags(company->DataPath());
        ConnectionResult result;
        result.ok = CheckRosConnection("S", regNo, agentTain, saveReport, setup);
        // Read after the check has run, so it reflects the cache as the check left it.
        result.certExpiry = CachedCertExpiry();
        return result;
    };
}

}  // namespace tv
