#include "ui/company/company_services.h"

#include <functional>
#include <stdexcept>
#include <string>

#include "company/backup.h"
#include "company/company_backup_services.h"
#include "company/identifier_tables.h"
#include "company/pay_periods_tables.h"
#include "company/submission_state.h"
#include "data/audit_trail.h"
#include "data/company_lock.h"
#include "data/company_options.h"
#include "platform/prompts.h"
#include "rules/edition.h"
#include "ui/company/backup_forms.h"
#include "ui/company/company_select.h"

namespace tv {

namespace {

constexpr std::string_view kRosSection = "ROS";

int CountOf(int value) {
    return value > 0 ? value : 0;
}

// Runs a check of the main window and reports a table failure instead of
// letting it leave the window's event handler.
template <typename R, typename Fn>
std::function<R()> Guarded(Fn fn, R fallback) {
    return [fn, fallback]() -> R {
        try {
            return fn();
        } catch (const std::runtime_error& e) {
            CurrentPrompter().error(
                std::string("The company data could not be read.\r\n\r\n") + e.what(),
                kProgramTitle);
            return fallback;
        }
    };
}

}  // namespace

CompanyOpenHooks DefaultCompanyOpenHooks() {
    CompanyOpenHooks h;
    h.askPassword = [](int kind, std::string_view companyNo, std::string_view stored) {
        return GetCompanyPassword(kind, companyNo, stored);
    };
    h.silentBackup = SilentCompanyBackup;
    h.confirmDelete = [](std::string_view companyName) {
        return ConfirmCompanyDeletion(companyName);
    };
    return h;
}

MainFormServices CoreCompanyServices() {
    MainFormServices s;
    s.selectCompany = [] { return SelectCompany(); };
    s.readCompanyAccount = [] { return ReadOpenCompanyAccount(); };
    s.readRosOption = [](std::string_view key) {
        try {
            return ReadOptSetting(key, kRosSection);
        } catch (const std::runtime_error&) {
            return 0;
        }
    };
    s.writeRosOption = [](std::string_view key, int value) {
        try {
            WriteOptSetting(key, kRosSection, value);
        } catch (const std::runtime_error& e) {
            CurrentPrompter().warning("The company option " + std::string(key) +
                                      " could not be saved.\r\n" + e.what());
        }
    };
    s.rearmEmergencyBasisCheck = [] {
        try {
            AllEmployeesOnEmergencyBasis("Y");
        } catch (const std::runtime_error&) {
            // The test is re-armed by the next company opened.
        }
    };
    s.hasEmployees = Guarded([] { return HasEmployees("N"); }, false);
    s.anyPPSNHasSuffix = Guarded([] { return AnyPPSNHasSuffix(); }, false);
    s.pendingRollbackCount = Guarded([] { return PendingRollbacks("N"); }, 0);
    s.countOverduePayments = Guarded([] { return CountOverduePayments(); }, 0);
    s.countOverdueExpenses = Guarded([] { return CountOverdueExpenses(false); }, 0);
    s.countOrphanSubmissionLines = Guarded([] { return CountOrphanSubmissionLines(); }, 0);
    s.pendingWork = Guarded(
        [] {
            PendingWork w;
            w.unsubmittedPayments = CountOf(CountUnsubmittedPayments());
            w.pendingDeletions = CountOf(CountPendingDeletions());
            w.pendingRollbacks = CountOf(PendingRollbacks("N"));
            w.unsubmittedExpenses = CountOf(CountUnsubmittedExpenses(false));
            w.pendingExpenseDeletions = CountOf(CountPendingExpenseDeletions(false));
            return w;
        },
        PendingWork{});
    s.writeAudit = [](std::string_view section, std::string_view action, std::string_view detail,
                      std::string_view type) {
        try {
            WriteAuditEntry(section, action, detail, type);
        } catch (const std::runtime_error& e) {
            CurrentPrompter().warning(std::string("The audit trail could not be written.\r\n\r\n") +
                                      e.what());
        }
    };
    s.closeCompanyFiles = [] { CloseCompanyFiles(); };
    // The support pop-up asks the support password of the day; the stored
    // text only makes the dialog appear.
    s.askSupportPassword = [] { return GetCompanyPassword(7, CurrentCompanyNumber(), "xxx"); };
    return s;
}

}  // namespace tv
