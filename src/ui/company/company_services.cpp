/*
 * Builds the hooks the company-opening work calls, each handing on to a screen dialog. The silent
 * backup captures `session` by reference, so the session must outlive the hooks returned.
 */
#include "ui/company/company_services.h"

#include "company/backup.h"
#include "platform/prompts.h"
#include "ui/company/backup_forms.h"
#include "ui/company/company_select.h"

namespace tv {

CompanyOpenHooks DefaultCompanyOpenHooks(CompanySession& session) {
    CompanyOpenHooks h;
    h.askPassword = [](int kind, std::string_view companyNo, std::string_view stored) {
        return GetCompanyPassword(kind, companyNo, stored);
    };
    h.silentBackup = [&session](std::string_view companyNo) {
        return SilentCompanyBackup(session, companyNo, CurrentPrompter());
    };
    h.confirmDelete = [](std::string_view companyName) {
        return ConfirmCompanyDeletion(companyName);
    };
    return h;
}

}  // namespace tv
