#pragma once
// Switches the program sets at start and as each company opens: bilingual
// payslips, developer mode, the preselected pay interval, mid-year start-up
// entries and the form font size.  None is saved.

#include <string_view>

namespace tv {

// Bilingual (English and Irish) payslips.  A non-blank argument sets the
// setting: true for "Y", false for anything else; a blank one only reads.
bool IrishPayslips(std::string_view set = {});
// Developer mode: "Y" switches it on (it is never switched off); anything
// else only reads.
bool DeveloperMode(std::string_view set = {});
// Preselected pay interval: 1 weekly, 2 fortnightly, 3 monthly, 0 none.
// A non-zero argument sets it; 0 only reads.
int DefaultPayInterval(int set = 0);
// Whether the open company allows mid-year start-up entries: 1 sets true,
// any other non-zero value sets false, 0 only reads.
bool MidYearStartup(int set = 0);
// Font size of the main window and main forms; a non-zero argument sets
// it, 0 only reads.
int FormFontSize(int set = 0);

}  // namespace tv
