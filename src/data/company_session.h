#pragma once
// The open company: its databases and shared datasets (the data module),
// the folder it lives in, and what the program knows of it while it is
// open: whether a company is open and which, its name, whether it is the
// demonstration company, the handle of its lock file and the pay date and
// interval last confirmed in the run settings, the program's switches and
// whether a payslip run is under way.  None of the state is saved.
//
// The composition root creates one session and hands it to the main window
// and to every feature's command registration; code that reads or writes
// the company takes the session (or one of its databases) as a parameter.

#include <filesystem>
#include <string>
#include <string_view>

#include "data/data_module.h"
#include "data/program_switches.h"
#include "platform/values/date.h"
#include "rules/tax_year_date.h"

namespace tv {

class CompanySession {
public:
    CompanySession() = default;
    CompanySession(const CompanySession&) = delete;
    CompanySession& operator=(const CompanySession&) = delete;
    ~CompanySession();

    // The databases and shared datasets of the company.
    TMainDataModule& Data() { return data_; }
    xbase::Database& PayrollData() { return data_.PayrollData(); }

    // The company's folder, absolute and ending with a separator
    // ("/data/2025/001/"); empty when no company is open.
    const std::filesystem::path& DataPath() const { return data_.DataPath(); }
    // Points the company database at a folder (closing its datasets and
    // open tables); an empty path means that no company is open.
    void SetDataPath(const std::filesystem::path& folder) { data_.SetDataPath(folder); }

    // A company is loaded and its number.  The number stays after the
    // company closes, so that the chooser starts on it next time.
    bool Active() const { return active_; }
    int LastActiveCompanyNo() const { return lastActiveCompanyNo_; }
    void SetActive(bool active, int companyNo = 0);

    // First 30 characters of the company's name; one blank when none.
    const std::string& CompanyName() const { return companyName_; }
    void SetCompanyName(std::string_view name) { companyName_ = std::string(name); }
    // The company chosen is the demonstration company "001".
    bool DemoCompany() const { return demoCompany_; }
    void SetDemoCompany(bool demo) { demoCompany_ = demo; }

    // Handle of the company's lock file; -1 when none.
    int LockHandle() const { return lockHandle_; }
    void SetLockHandle(int handle) { lockHandle_ = handle; }
    // Closes the lock handle when valid, which releases the company lock.
    void ReleaseLock();

    // Pay date and interval index (-1 none) last confirmed in the run
    // settings; reset to today and -1 whenever a company is loaded.
    Date RunDate() const { return runDate_; }
    void SetRunDate(Date date) { runDate_ = date; }
    int RunInterval() const { return runInterval_; }
    void SetRunInterval(int interval) { runInterval_ = interval; }

    // Two answers the pay-run checks remember while the program runs: that
    // the company has employees (a true answer only), and whether the
    // "every employee is on emergency basis" test is still armed.
    bool EmployeesKnown() const { return employeesKnown_; }
    void SetEmployeesKnown(bool known) { employeesKnown_ = known; }
    bool EmergencyBasisTestOn() const { return emergencyBasisTestOn_; }
    void SetEmergencyBasisTestOn(bool on) { emergencyBasisTestOn_ = on; }

    // The program's switches (bilingual payslips, font size, ...).
    ProgramSwitches& Switches() { return switches_; }
    const ProgramSwitches& Switches() const { return switches_; }

    // A payslip run is under way; a second one is refused meanwhile.
    bool PayslipRunActive() const { return payslipRunActive_; }
    void SetPayslipRunActive(bool active) { payslipRunActive_ = active; }

private:
    TMainDataModule data_;
    ProgramSwitches switches_;
    bool payslipRunActive_ = false;
    bool active_ = false;
    int lastActiveCompanyNo_ = 0;
    std::string companyName_ = " ";
    bool demoCompany_ = false;
    int lockHandle_ = -1;
    // No company yet, so no current period: today while it lies in the
    // tax year, else the year's first period.
    Date runDate_ = TaxYearDate(Date());
    int runInterval_ = -1;
    bool employeesKnown_ = false;
    bool emergencyBasisTestOn_ = true;
};

}  // namespace tv
