/*
 * Carries the session's company services out on the open session's data: the company account,
 * "ROS" options in the options file, employee and pending-work checks, audit rows and closing the
 * files. Reads that could fail in a main-window handler go through Guarded, which shows the table
 * layer's error and returns a fixed fallback (false, 0 or an empty PendingWork). Writes show a
 * warning instead, and re-arming the emergency-basis check ignores a failure.
 */
#include "company/session_company_services.h"

#include <stdexcept>
#include <string>

#include "company/pay_periods_tables.h"
#include "company/submission_state.h"
#include "data/company_action.h"
#include "data/company_options.h"
#include "platform/prompts.h"
#include "rules/edition.h"

namespace tv {

namespace {

constexpr std::string_view kRosSection = "ROS";

// Clamps a count below zero to zero, so CountOf(-1) is 0 and CountOf(3) is 3.
int CountOf(int value) {
    return value > 0 ? value : 0;
}

// Runs a check of the main window and reports a table failure instead of
// letting it leave the window's event handler.
template <typename R, typename Fn>
R Guarded(Prompter& prompter, Fn fn, R fallback) {
    // Only std::runtime_error is caught; any other exception still leaves through the caller.
    try {
        return fn();
    } catch (const std::runtime_error& e) {
        prompter.error(std::string("The company data could not be read.\r\n\r\n") + e.what(),
                       kProgramTitle);
        return fallback;
    }
}

}  // namespace

std::optional<CompanyAccount> SessionCompanyServices::readCompanyAccount() {
    return ReadOpenCompanyAccount(session_);
}

int SessionCompanyServices::readRosOption(std::string_view key) {
    try {
        // Every ROS option lives under one section of the options file in the company's data path.
        return ReadOptSetting(session_.DataPath(), key, kRosSection);
    } catch (const std::runtime_error&) {
        return 0;  // an unreadable options file counts as no options
    }
}

void SessionCompanyServices::writeRosOption(std::string_view key, int value) {
    try {
        WriteOptSetting(session_.DataPath(), key, kRosSection, value);
    } catch (const std::runtime_error& e) {
        prompter_.warning("The company option " + std::string(key) + " could not be saved.\r\n" +
                          e.what());
    }
}

void SessionCompanyServices::rearmEmergencyBasisCheck() {
    try {
        AllEmployeesOnEmergencyBasis(session_, "Y");
    } catch (const std::runtime_error&) {
        // The test is re-armed by the next company opened.
    }
}

bool SessionCompanyServices::hasEmployees() {
    return Guarded(
        prompter_, [this] { return HasEmployees(session_, "N"); }, false);
}

int SessionCompanyServices::pendingRollbackCount() {
    return Guarded(
        prompter_, [this] { return PendingRollbacks(session_.PayrollData(), "N"); }, 0);
}

PendingWork SessionCompanyServices::pendingWork() {
    // Any count that throws makes the whole result the all-zero PendingWork{}, even when earlier
    // counts had been read.
    return Guarded(
        prompter_,
        [this] {
            xbase::Database& db = session_.PayrollData();
            PendingWork w;
            // Each count is clamped, so no field of PendingWork is ever negative.
            w.unsubmittedPayments = CountOf(CountUnsubmittedPayments(db));
            w.pendingDeletions = CountOf(CountPendingDeletions(db));
            w.pendingRollbacks = CountOf(PendingRollbacks(db, "N"));
            w.unsubmittedExpenses = CountOf(CountUnsubmittedExpenses(db, false));
            w.pendingExpenseDeletions = CountOf(CountPendingExpenseDeletions(db, false));
            return w;
        },
        PendingWork{});
}

void SessionCompanyServices::writeAudit(std::string_view section, std::string_view action,
                                        std::string_view detail, std::string_view type) {
    try {
        // The audit row goes in an action of its own and counts only once commit returns; a throw
        // before that leaves nothing written and shows a warning.
        CompanyAction audit(session_.PayrollData());
        audit.audit(section, action, detail, type);
        audit.commit();
    } catch (const std::runtime_error& e) {
        // The action has rolled back by now; the user may be told.
        prompter_.warning(std::string("The audit trail could not be written.\r\n\r\n") + e.what());
    }
}

void SessionCompanyServices::closeCompanyFiles() {
    CloseCompanyFiles(session_);
}

}  // namespace tv
