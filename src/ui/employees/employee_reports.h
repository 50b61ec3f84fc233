#pragma once
// The employee form's reports: the current and ceased employee listings,
// the detailed report of current employees and the missing or duplicate
// PPS numbers, each previewed in the Print Preview with export to XLSX,
// CSV and HTML.  When there is nothing to report the user is told so
// ("No current employees on file" as a warning, "No ceased employees on
// file" and "No missing or Duplicate PPS Numbers to report" as
// information) and no preview opens.  The date printed is the program's
// today within the tax year.  Each returns whether a preview was shown.

#include <string>

#include "platform/xbase/xbase.h"

class QWidget;

namespace tv {

// "C" the current listing; any other letter the ceased listing.
bool ShowEmployeeListing(xbase::Database& db, char kind, QWidget* parent = nullptr);
bool ShowDetailedEmployeeReport(xbase::Database& db, QWidget* parent = nullptr);
bool ShowMissingDuplicatePPS(xbase::Database& db, const std::string& companyName,
                             QWidget* parent = nullptr);

}  // namespace tv
