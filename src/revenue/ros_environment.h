#pragma once
// Which of the revenue service's three environments a request goes to, and
// where each one is.  One rule for every exchange: a test company's flags
// choose the ordinary test environment ("PIT3") before the next-version
// one ("PIT4"), so a company never sends some requests to one test host
// and the rest to the other.

#include <filesystem>
#include <string>

namespace tv {

enum class RosEnvironment { Production, Pit3, Pit4 };

// The "ROS" options of the company (PIT3Data, PITData, Parallel), or a
// form's own test box in place of pit3.
struct RosTestFlags {
    bool pit3 = false;
    bool pit4 = false;
    bool parallel = false;
};

RosEnvironment ResolveRosEnvironment(const RosTestFlags& flags);
// Reads PIT3Data, PITData and Parallel of the open company.
RosTestFlags ReadRosTestFlags(const std::filesystem::path& companyFolder);

// "https://host" (or "https://host:port") of each environment.  Tests
// point them at a local stand-in; the program uses the service's own.
struct RosServiceOrigins {
    std::string production;
    std::string pit3;
    std::string pit4;
};
RosServiceOrigins DefaultRosServiceOrigins();
const std::string& RosOrigin(const RosServiceOrigins& origins, RosEnvironment env);
// The Host header (and signed host) of an origin: what follows "https://".
std::string RosHostOf(const std::string& origin);

// The path of every endpoint starts with this.
inline constexpr const char* kRosRestPath = "/paye-employers/v1/rest/";

}  // namespace tv
