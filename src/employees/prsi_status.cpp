#include "employees/prsi_status.h"

namespace tv {

const std::array<std::string_view, 7> PrsiStatusChoices = {
    "A - Standard PRSI",           "J - 70+ or SPC",
    "S - Proprietory Director",    "M - Minor / Retired / Pension",
    "A8/A9 - CE Scheme",           "Contract (No PRSI / Inc Tax / USC",
    "Exempt from PRSI in Ireland",
};

const std::array<CodeChoice, 6> PrsiExemptionReasons = {{
    {"A1 Portable Document", "A_1_PORTABLE_DOCUMENT"},
    {"Certificate - Bilateral Agreement", "CERTIFICATE_OF_COVERAGE"},
    {"Posted Worker - Other Notification", "POSTED_WORKER_OTHER_NOTIFICATION"},
    {"Family member", "FAMILY_MEMBER"},
    {"Social Welfare Scheme", "SOCIAL_WELFARE_SCHEME"},
    {"Other Reason", "OTHER"},
}};

PrsiFlags PrsiFlagsForStatus(int status) {
    PrsiFlags f;
    switch (status) {
        case 1:
            f.classJ = true;
            break;
        case 2:
            f.director = true;
            break;
        case 3:
            f.minor = true;
            break;
        case 4:
            f.fasScheme = true;
            break;
        case 5:
            f.contract = true;
            break;
        case 6:
            f.exempt = true;
            break;
        default:
            break;
    }
    return f;
}

bool PrsiStatusNeedsReason(int status) {
    return status == 6;
}

bool NeedsStatePensionNotice(bool rpnSpc, int status) {
    return rpnSpc && (status == 0 || status == 2 || status == 4);
}

}  // namespace tv
