#include "data/company_session.h"

#include <unistd.h>

namespace tv {

CompanySession::~CompanySession() {
    ReleaseLock();
}

void CompanySession::SetActive(bool active, int companyNo) {
    active_ = active;
    if (active) lastActiveCompanyNo_ = companyNo;
}

void CompanySession::ReleaseLock() {
    if (lockHandle_ >= 0) ::close(lockHandle_);
    lockHandle_ = -1;
}

}  // namespace tv
