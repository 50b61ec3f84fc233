#pragma once
// The payslip lists of the Print Payslips dialog and of one employee's
// payslips: loading the payments into a selection list, the ticks and
// their count, and handing the ticked rows to the payslip run.  No widgets:
// the forms show the list and call these.

#include <string>

#include "data/client_dataset.h"
#include "output/payslips/payslip_run.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

// The ticks of a selection list (its "Process" field) and their count.
class PayslipTicks {
public:
    explicit PayslipTicks(ClientDataSet& list) : list_(list) {}
    int count() const;
    void setTick(int row, bool ticked);
    void selectAll();
    void unselectAll();
    // "Print", "Preview" and "PDFs" are usable exactly while rows are ticked.
    bool canRun() const { return count() > 0; }

private:
    ClientDataSet& list_;
};

// The Print Payslips dialog's period and list.  The list is filled in the
// one order of surnames (platform/values/surname_order.h) and ordered by
// last name until the user orders it otherwise.
class PrintPayslipsController {
public:
    PrintPayslipsController(xbase::Database& db, std::filesystem::path companyFolder);

    // The run date moved into 2025, and the interval: 0 weekly, 1
    // fortnightly, 2 monthly, -1 none.  An interval works out the period.
    void start(Date runDate, int interval);
    void setRunDate(Date date);
    void setInterval(int interval);

    Date runDate() const { return runDate_; }
    int interval() const { return interval_; }
    std::string payType() const;  // "W", "F", "M" or ""
    int taxWeek() const { return taxWeek_; }
    // "Tax Week" / "Tax Fortnight" / "Tax Month", and its number.
    std::string periodLabel() const;
    int periodNumber() const;
    // The last processed period of the interval; 0 when none.
    int lastRun() const { return lastRun_; }

    ClientDataSet& list() { return list_; }
    PayslipTicks& ticks() { return ticks_; }
    // Ticks the rows of employees who are not sent their payslips by
    // e-mail and unticks the others.
    void selectAllNonEmail();

    // Runs the ticked payslips in employee-number order (the list's own
    // order is put back afterwards).
    PayslipOutcome run(PayslipRunContext context, char mode, char output);

private:
    void workOutPeriod();
    void load();

    xbase::Database& db_;
    std::filesystem::path companyFolder_;
    ClientDataSet list_;
    PayslipTicks ticks_{list_};
    Date runDate_;
    int interval_ = -1;
    int taxWeek_ = 0, taxFortnight_ = 0, taxMonth_ = 0;
    int lastRun_ = 0;
};

// One employee's payslips of the year, in pay-date order, for reprinting.
class EmployeePayslipsController {
public:
    EmployeePayslipsController(xbase::Database& db, int empNo);
    void load();
    ClientDataSet& list() { return list_; }
    PayslipTicks& ticks() { return ticks_; }
    int empNo() const { return empNo_; }
    // Runs the ticked payslips in the list's order; each row carries its
    // own frequency and week, and its files are named by its pay date.
    PayslipOutcome run(PayslipRunContext context, int currentRow, char mode, char output);

private:
    xbase::Database& db_;
    int empNo_;
    ClientDataSet list_;
    PayslipTicks ticks_{list_};
};

}  // namespace tv
