#include "rules/time_sheet_key.h"

#include <cstdio>

namespace tv {

std::string TimeSheetKey(int taxWeek, int empNo, std::string_view payNdx) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2d%5d", taxWeek, empNo);
    return std::string(buf) + std::string(payNdx);
}

}  // namespace tv
