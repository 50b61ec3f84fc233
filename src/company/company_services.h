#pragma once
// What the main window needs of the open company: its ACCOUNT row and its
// "ROS" options, the checks after opening (employees, the "every employee
// on emergency basis" test, rollbacks still waiting), the work still
// waiting when it closes, the audit line of the close and closing its
// files.  SessionCompanyServices answers from the session's company; tests
// of the window put their own in its place.

#include <optional>
#include <string_view>

#include "company/company_open.h"

namespace tv {

// Work that is still waiting when a company is closed.
struct PendingWork {
    int unsubmittedPayments = 0;      // payments not yet submitted, employee exists
    int pendingDeletions = 0;         // payroll-submission deletions awaiting submission
    int pendingRollbacks = 0;         // rollbacks and replacements awaiting re-entry
    int unsubmittedExpenses = 0;      // expense/benefit rows not yet submitted
    int pendingExpenseDeletions = 0;  // expense-submission deletions awaiting submission
    bool payrollPending() const {
        return unsubmittedPayments + pendingDeletions + pendingRollbacks > 0;
    }
    bool expensesPending() const { return unsubmittedExpenses + pendingExpenseDeletions > 0; }
};

class CompanyServices {
public:
    virtual ~CompanyServices() = default;

    // The open company's ACCOUNT values; nullopt when none can be read.
    virtual std::optional<CompanyAccount> readCompanyAccount() = 0;
    // A "ROS" option of the open company (0 when unset or unreadable), and
    // writing one (a failure is shown, not thrown).
    virtual int readRosOption(std::string_view key) = 0;
    virtual void writeRosOption(std::string_view key, int value) = 0;
    // Re-arms the test "every employee is on emergency basis".
    virtual void rearmEmergencyBasisCheck() = 0;
    // The checks after opening.
    virtual bool hasEmployees() = 0;
    virtual int pendingRollbackCount() = 0;
    // Closing: the work still waiting, the audit line, closing the files.
    virtual PendingWork pendingWork() = 0;
    virtual void writeAudit(std::string_view section, std::string_view action,
                            std::string_view detail, std::string_view type) = 0;
    virtual void closeCompanyFiles() = 0;
};

}  // namespace tv
