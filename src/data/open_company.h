#pragma once
// What the process knows of the company that is open: its name, whether it
// is the demonstration company, the handle of its lock file and the pay
// date and interval last confirmed in the run settings.  None is saved.

#include <string>
#include <string_view>

#include "platform/values/date.h"

namespace tv {

// First 30 characters of the open company's name; one blank when none.
const std::string& CurrentCompanyName();
void SetCurrentCompanyName(std::string_view name);
// The company chosen is the demonstration company "001".
bool DemoCompanyOpen();
void SetDemoCompanyOpen(bool open);
// Handle of the open company's lock file; -1 when none.
int CompanyLockHandle();
void SetCompanyLockHandle(int handle);
// Closes the lock handle when valid (which releases the company lock).
void ReleaseCompanyLock();
// Pay date and interval index (-1 none) last confirmed in the run settings;
// reset to today and -1 whenever a company is loaded into the window.
Date CurrentRunDate();
void SetCurrentRunDate(Date date);
int CurrentRunInterval();
void SetCurrentRunInterval(int interval);

}  // namespace tv
