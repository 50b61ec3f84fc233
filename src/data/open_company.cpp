#include "data/open_company.h"

#include "data/company_session.h"

namespace tv {

const std::string& CurrentCompanyName() {
    return CurrentSession().CompanyName();
}
void SetCurrentCompanyName(std::string_view name) {
    CurrentSession().SetCompanyName(name);
}
bool DemoCompanyOpen() {
    return CurrentSession().DemoCompany();
}
void SetDemoCompanyOpen(bool open) {
    CurrentSession().SetDemoCompany(open);
}
int CompanyLockHandle() {
    return CurrentSession().LockHandle();
}
void SetCompanyLockHandle(int handle) {
    CurrentSession().SetLockHandle(handle);
}
void ReleaseCompanyLock() {
    CurrentSession().ReleaseLock();
}
Date CurrentRunDate() {
    return CurrentSession().RunDate();
}
void SetCurrentRunDate(Date date) {
    CurrentSession().SetRunDate(date);
}
int CurrentRunInterval() {
    return CurrentSession().RunInterval();
}
void SetCurrentRunInterval(int interval) {
    CurrentSession().SetRunInterval(interval);
}

}  // namespace tv
