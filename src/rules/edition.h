#pragma once
// This edition of the program: its name, the tax year it computes, its
// release and data version, and the names of the folders it keeps.  Each
// is defined here once; everything else refers to these.

#include <string_view>

namespace tv {

inline constexpr std::string_view kProgramTitle = "Tallyvane Payroll";
// The tax year this edition computes.
inline constexpr int kTaxYear = 2025;
// The release shown in the title, written to the audit trail and sent to
// the revenue service.
inline constexpr std::string_view kRelease = "25.00.00";
// The data version of this edition's company tables: older data is brought
// up to this structure, newer data is refused.
inline constexpr std::string_view kDataVersion = "25.0000";

// The year folder under the data root, the template company every new
// company is copied from, and the demonstration company.
inline constexpr std::string_view kYearFolderName = "2025";
inline constexpr std::string_view kTemplateCompanyFolder = "TVYPay";
inline constexpr std::string_view kDemoCompanyNumber = "001";

// The class name another start of the program looks for.
inline constexpr std::string_view kMainWindowClass = "TMainForm25";
// The maker's support contacts, quoted in the messages that ask the user to
// call or write.
inline constexpr std::string_view kSupportTelephone = "+353 1 555 0142";
inline constexpr std::string_view kSupportEmailAddress = "support@tallyvane.ie";

}  // namespace tv
