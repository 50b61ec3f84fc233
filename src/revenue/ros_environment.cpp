#include "revenue/ros_environment.h"

#include "revenue/ros_utils.h"

namespace tv {

RosEnvironment ResolveRosEnvironment(const RosTestFlags& flags) {
    if (flags.pit3 || flags.parallel) return RosEnvironment::Pit3;
    if (flags.pit4) return RosEnvironment::Pit4;
    return RosEnvironment::Production;
}

RosEnvironment ExpenseSubmissionEnvironment(const RosTestFlags& flags) {
    if (flags.pit4) return RosEnvironment::Pit4;
    if (flags.pit3) return RosEnvironment::Pit3;
    return RosEnvironment::Production;
}

RosEnvironment TestBoxEnvironment(const RosTestFlags& company, bool pit3Box) {
    if (!company.pit3 && !company.pit4) return RosEnvironment::Production;
    return pit3Box ? RosEnvironment::Pit3 : RosEnvironment::Pit4;
}

RosTestFlags ReadRosTestFlags(const std::filesystem::path& companyFolder) {
    return {ReadRosOption(companyFolder, "PIT3Data") == 1,
            ReadRosOption(companyFolder, "PITData") == 1,
            ReadRosOption(companyFolder, "Parallel") == 1};
}

RosServiceOrigins DefaultRosServiceOrigins() {
    return {"https://ros.ie", "https://softwaretest.ros.ie",
            "https://softwaretestnextversion.ros.ie"};
}

const std::string& RosOrigin(const RosServiceOrigins& origins, RosEnvironment env) {
    switch (env) {
        case RosEnvironment::Pit3:
            return origins.pit3;
        case RosEnvironment::Pit4:
            return origins.pit4;
        case RosEnvironment::Production:
            break;
    }
    return origins.production;
}

std::string RosHostOf(const std::string& origin) {
    const auto scheme = origin.find("://");
    return scheme == std::string::npos ? origin : origin.substr(scheme + 3);
}

}  // namespace tv
