#pragma once
// Which of the revenue service's three environments a request goes to, and
// where each one is.  The common rule: a test company's flags choose the
// ordinary test environment ("PIT3") before the next-version one ("PIT4").
// Some exchanges choose otherwise: the expense and benefit submission (and
// the status asked right after it, so both reach the same host) lets PIT4
// win when both are set, and the monthly expense and benefit report and
// the period return check let their form's box choose between the two
// test hosts.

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
// The expense and benefit submission and its status: production unless the
// form's box (pit3) or PIT4 is set; then PIT4 when it is set, else PIT3.
RosEnvironment ExpenseSubmissionEnvironment(const RosTestFlags& flags);
// The monthly expense and benefit report and the period return check: with
// a test environment set for the company (`company` pit3 or pit4) the
// form's box chooses PIT3 when ticked, else PIT4; without one, production,
// whatever the box.  A test company never reaches production.
RosEnvironment TestBoxEnvironment(const RosTestFlags& company, bool pit3Box);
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
