#include "ui/company/company_services.h"

#include <functional>
#include <stdexcept>
#include <string>

#include "company/backup.h"
#include "company/company_backup_services.h"
#include "company/identifier_tables.h"
#include "company/pay_periods_tables.h"
#include "company/submission_state.h"
#include "data/company_action.h"
#include "data/company_lock.h"
#include "data/company_options.h"
#include "platform/prompts.h"
#include "rules/edition.h"
#include "rules/identifiers.h"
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

CompanyOpenHooks DefaultCompanyOpenHooks(CompanySession& session) {
    CompanyOpenHooks h;
    h.askPassword = [](int kind, std::string_view companyNo, std::string_view stored) {
        return GetCompanyPassword(kind, companyNo, stored);
    };
    h.silentBackup = [&session](std::string_view companyNo) {
        return SilentCompanyBackup(session, companyNo);
    };
    h.confirmDelete = [](std::string_view companyName) {
        return ConfirmCompanyDeletion(companyName);
    };
    return h;
}

void InstallCoreCompanyServices(MainFormServices& s, CompanySession& session) {
    CompanySession* company = &session;
    s.selectCompany = [company] { return SelectCompany(*company); };
    s.readCompanyAccount = [company] { return ReadOpenCompanyAccount(*company); };
    s.readRosOption = [company](std::string_view key) {
        try {
            return ReadOptSetting(company->DataPath(), key, kRosSection);
        } catch (const std::runtime_error&) {
            return 0;  // an unreadable options file counts as no options
        }
    };
    s.writeRosOption = [company](std::string_view key, int value) {
        try {
            WriteOptSetting(company->DataPath(), key, kRosSection, value);
        } catch (const std::runtime_error& e) {
            CurrentPrompter().warning("The company option " + std::string(key) +
                                      " could not be saved.\r\n" + e.what());
        }
    };
    s.isTestRegNo = [](std::string_view regNo) { return IsHRegNo(regNo); };
    s.rearmEmergencyBasisCheck = [company] {
        try {
            AllEmployeesOnEmergencyBasis(*company, "Y");
        } catch (const std::runtime_error&) {
            // The test is re-armed by the next company opened.
        }
    };
    s.hasEmployees = Guarded([company] { return HasEmployees(*company, "N"); }, false);
    s.anyPPSNHasSuffix =
        Guarded([company] { return AnyPPSNHasSuffix(company->PayrollData()); }, false);
    s.pendingRollbackCount =
        Guarded([company] { return PendingRollbacks(company->PayrollData(), "N"); }, 0);
    s.countOverduePayments =
        Guarded([company] { return CountOverduePayments(company->PayrollData()); }, 0);
    s.countOverdueExpenses =
        Guarded([company] { return CountOverdueExpenses(company->PayrollData(), false); }, 0);
    s.countOrphanSubmissionLines =
        Guarded([company] { return CountOrphanSubmissionLines(company->PayrollData()); }, 0);
    s.pendingWork = Guarded(
        [company] {
            xbase::Database& db = company->PayrollData();
            PendingWork w;
            w.unsubmittedPayments = CountOf(CountUnsubmittedPayments(db));
            w.pendingDeletions = CountOf(CountPendingDeletions(db));
            w.pendingRollbacks = CountOf(PendingRollbacks(db, "N"));
            w.unsubmittedExpenses = CountOf(CountUnsubmittedExpenses(db, false));
            w.pendingExpenseDeletions = CountOf(CountPendingExpenseDeletions(db, false));
            return w;
        },
        PendingWork{});
    s.writeAudit = [company](std::string_view section, std::string_view what,
                             std::string_view detail, std::string_view type) {
        try {
            CompanyAction action(company->PayrollData());
            action.audit(section, what, detail, type);
            action.commit();
        } catch (const std::runtime_error& e) {
            CurrentPrompter().warning(std::string("The audit trail could not be written.\r\n\r\n") +
                                      e.what());
        }
    };
    s.closeCompanyFiles = [company] { CloseCompanyFiles(*company); };
    // The support pop-up asks the support password of the day; the stored
    // text only makes the dialog appear.
    s.askSupportPassword = [company] {
        return GetCompanyPassword(7, CompanyNumberOfPath(company->DataPath().string()), "xxx");
    };
}

MainFormServices CoreCompanyServices(CompanySession& session) {
    MainFormServices s;
    InstallCoreCompanyServices(s, session);
    return s;
}

}  // namespace tv
