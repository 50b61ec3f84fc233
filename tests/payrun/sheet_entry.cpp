/*
 * Drives a pay run as a user would: the run settings take an interval and pay date and are
 * confirmed, and the tax week, month and pay date they settle on feed a time-sheet controller,
 * which loads its employees and auto-adds sheets.
 */
#include "payrun/sheet_entry.h"

#include <gtest/gtest.h>

#include "payrun/run_period.h"
#include "payrun/timesheet_controller.h"
#include "platform/prompts.h"

namespace tvtest {

EnteredRun RunSettingsAsUser(tv::CompanySession& session, int interval, tv::Date payDate) {
    tv::RunSettingsController settings(session.PayrollData(), session, 0, tv::CurrentPrompter());
    settings.setInterval(interval);
    settings.setPayDate(payDate);
    // A refused OK fails the test but still returns whatever the settings then hold.
    EXPECT_TRUE(settings.confirm());
    return {settings.interval(), settings.period().taxWeek, settings.period().taxMonth,
            settings.payDate()};
}

int AutoAddSheets(tv::xbase::Database& db, const EnteredRun& run) {
    tv::TimeSheetController sheets(db, {run.interval, run.taxWeek, run.taxMonth, run.payDate},
                                   tv::CurrentPrompter());
    sheets.loadEmployeeList();
    return sheets.autoAddTimeSheets();
}

}  // namespace tvtest
