#pragma once
// The payroll report commands of the main window: "&Weekly Tax Summary"
// and "Payroll Information" (after the period picker), "&Tax Deduction
// Cards" and the deductions report by employee (after the employee picker,
// "Print Tax Deduction Cards" or "Deductions Report": every employee, or
// the one chosen when "one employee" is ticked), each previewed in "Print
// Preview"; a cancelled picker runs nothing.  Utilities, "T&ax
// Calendar...".

#include <optional>

#include "output/reports/report_period_choice.h"

class QWidget;

namespace tv {

class CompanySession;
class TMainForm25;

void RegisterPayrollReportCommands(TMainForm25& window, CompanySession& session);

// The entries behind the commands; the printing date is the program's today.
void ShowTaxSummaryPreview(CompanySession& session, const ReportPeriodChoice& choice,
                           QWidget* parent);
void ShowPayrollInformation(CompanySession& session, const ReportPeriodChoice& choice,
                            QWidget* parent);
// One employee's card or deductions when `onlyEmpNo` is given, else all.
void ShowTaxCards(CompanySession& session, std::optional<int> onlyEmpNo, QWidget* parent);
void ShowDeductionsReport(CompanySession& session, std::optional<int> onlyEmpNo, QWidget* parent);

}  // namespace tv
