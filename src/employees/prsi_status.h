#pragma once
// The employee's PRSI status (EMPLOYEE.PRSI_Stat) and the PRSI flags the
// pay run reads, which follow from it: class J, director, minor, retired,
// community-employment scheme, contract, and exemption from PRSI in
// Ireland (EXT_PRSI "Y"/"N").  Also the choices of the status and of the
// exemption reason as the form offers them.

#include <array>
#include <string_view>

namespace tv {

struct PrsiFlags {
    bool classJ = false;     // CLASSJ
    bool director = false;   // DIRECTOR
    bool minor = false;      // MINOR
    bool retired = false;    // RETIRED
    bool fasScheme = false;  // FASSCHEM
    bool contract = false;   // CONTRACT
    bool exempt = false;     // EXT_PRSI "Y"
    bool operator==(const PrsiFlags&) const = default;
};

// Every flag cleared, then the status's own: 1 class J, 2 director,
// 3 minor, 4 scheme, 5 contract, 6 exempt; 0 (and any other) none.
// RETIRED is only ever cleared here.
PrsiFlags PrsiFlagsForStatus(int status);

// Status 6 (exempt from PRSI in Ireland) is the only one with a reason.
bool PrsiStatusNeedsReason(int status);

struct CodeChoice {
    std::string_view text;
    std::string_view code;
};
// "A - Standard PRSI" 0 ... "Exempt from PRSI in Ireland" 6.
extern const std::array<std::string_view, 7> PrsiStatusChoices;
// The exemption reasons (PRSIEX_RS) with their stored codes.
extern const std::array<CodeChoice, 6> PrsiExemptionReasons;

// The notice of an employee on State Pension Contributory whose status
// still is one with employee PRSI (0, 2 or 4).
bool NeedsStatePensionNotice(bool rpnSpc, int status);
inline constexpr std::string_view kStatePensionNotice =
    "Employee is in receipt of State Pension\r\nContributory and should be moved to Class J or M";

}  // namespace tv
