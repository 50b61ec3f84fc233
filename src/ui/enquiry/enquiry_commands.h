#pragma once
// The enquiry commands of the main window: Reports > "Payment Enquiry",
// "Employee Enquiry", "Payroll Submission Enquiry" and "Expense/Benefit
// Submission Enquiry", and Utilities > Audit Trail > "All Activities",
// "General", "Employees" and "Pay Details", each opening its enquiry book
// on the session's company.

namespace tv {

class CompanySession;
class TMainForm25;

// The book each command opens, by command name; 0 for none.
int EnquiryBookOfCommand(const char* command);

void RegisterEnquiryCommands(TMainForm25& window, CompanySession& session);

}  // namespace tv
