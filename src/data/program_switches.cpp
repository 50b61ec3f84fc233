/*
 * Each function returns its switch after setting it from the argument; a blank text or a zero
 * leaves the switch as it was.
 */
#include "data/program_switches.h"

#include "platform/values/text.h"

namespace tv {

namespace {

bool gIrishPayslips = false;
bool gDeveloperMode = false;
int gDefaultPayInterval = 0;
bool gMidYearStartup = false;
int gFormFontSize = 0;

}  // namespace

bool IrishPayslips(std::string_view set) {
    if (!IsBlankText(set)) gIrishPayslips = set == "Y";
    return gIrishPayslips;
}

bool DeveloperMode(std::string_view set) {
    // Only "Y" changes it, so once on it stays on.
    if (set == "Y") gDeveloperMode = true;
    return gDeveloperMode;
}

int DefaultPayInterval(int set) {
    if (set != 0) gDefaultPayInterval = set;
    return gDefaultPayInterval;
}

bool MidYearStartup(int set) {
    // 1 turns it on, any other non-zero value off.
    if (set != 0) gMidYearStartup = set == 1;
    return gMidYearStartup;
}

int FormFontSize(int set) {
    if (set != 0) gFormFontSize = set;
    return gFormFontSize;
}

}  // namespace tv
