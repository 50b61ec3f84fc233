#include "app/connectivity_check.h"

#include "data/cert_credentials.h"
#include "data/data_module.h"
#include "data/data_path.h"
#include "platform/text.h"
#include "revenue/ros_utils.h"
#include "ui/revenue/cert_password_form.h"
#include "ui/revenue/connection_check_form.h"

namespace tv {

ConnectivityCheck CompanyConnectivityCheck(RosService service) {
    return [service](const std::string& regNo, const std::string& agentTain, bool saveReport) {
        ConnectionCheckSetup setup;
        setup.service = service;
        const std::string certField = MainDataModule().GetCertFileName();
        setup.certFile = TrimBlanks(RemoveQuotes(certField));
        const int pitData = ReadRosOption("PITData");
        const int showOptions = ReadRosOption("ShowOptions");
        setup.askPassword = [certField, pitData, showOptions] {
            return AskCertPassword(certField, pitData, showOptions);
        };
        setup.companyFolder = CurrentDataPath();
        setup.flags = ReadRosTestFlags();
        ConnectionResult result;
        result.ok = CheckRosConnection("S", regNo, agentTain, saveReport, setup);
        result.certExpiry = CachedCertExpiry();
        return result;
    };
}

}  // namespace tv
