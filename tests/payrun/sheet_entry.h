#pragma once
// A pay period's time sheets entered as a new user would: the run settings
// filled in, then "Auto Add Time Sheets" on the time-sheet controller.  In
// a unit of its own because the time-sheet headers and the processing
// headers name different things alike and cannot meet in one unit.

#include "data/company_session.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tvtest {

struct EnteredRun {
    int interval = 0;
    int taxWeek = 0;
    int taxMonth = 0;
    tv::Date payDate;
};

// The run settings with the interval and pay date chosen and OK pressed
// (fails the test when OK is refused).
EnteredRun RunSettingsAsUser(tv::CompanySession& session, int interval, tv::Date payDate);
// "Auto Add Time Sheets" for the run; the number of sheets made.
int AutoAddSheets(tv::xbase::Database& db, const EnteredRun& run);

}  // namespace tvtest
