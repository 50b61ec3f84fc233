#include "data/open_company.h"

#include <unistd.h>

namespace tv {

namespace {

std::string g_currentCompanyName = " ";
bool g_demoCompanyOpen = false;
int g_companyLockHandle = -1;
Date g_currentRunDate = Date::today();
int g_currentRunInterval = -1;

}  // namespace

const std::string& CurrentCompanyName() {
    return g_currentCompanyName;
}
void SetCurrentCompanyName(std::string_view name) {
    g_currentCompanyName = std::string(name);
}
bool DemoCompanyOpen() {
    return g_demoCompanyOpen;
}
void SetDemoCompanyOpen(bool open) {
    g_demoCompanyOpen = open;
}
int CompanyLockHandle() {
    return g_companyLockHandle;
}
void SetCompanyLockHandle(int handle) {
    g_companyLockHandle = handle;
}
void ReleaseCompanyLock() {
    if (g_companyLockHandle >= 0) ::close(g_companyLockHandle);
    g_companyLockHandle = -1;
}
Date CurrentRunDate() {
    return g_currentRunDate;
}
void SetCurrentRunDate(Date date) {
    g_currentRunDate = date;
}
int CurrentRunInterval() {
    return g_currentRunInterval;
}
void SetCurrentRunInterval(int interval) {
    g_currentRunInterval = interval;
}

}  // namespace tv
