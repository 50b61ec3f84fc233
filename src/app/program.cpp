/*
 * Sets up the one running copy of the program. The constructor only builds the members, and Start
 * does the work in a fixed order. It claims the single-instance identity on the data root and
 * stops if another copy holds it. Otherwise it prepares the data root, settles interrupted
 * restores and creates the main window, which becomes the program services' parent. Every feature
 * then registers its commands on the window and the shared session before the status form and the
 * main window are shown. The destructor removes the status form before the main window.
 */
#include "app/program.h"

#include <exception>
#include <string>
#include <vector>

#include "app/settings_services.h"
#include "company/company_open.h"
#include "company/first_start.h"
#include "data/company_session.h"
#include "data/data_root.h"
#include "output/report/atomic_file.h"
#include "platform/prompts.h"
#include "revenue/rpn/rpn_lookup.h"
#include "rules/edition.h"
#include "ui/company/company_commands.h"
#include "ui/company/last_year_import_form.h"
#include "ui/company/support_commands.h"
#include "ui/company/update_check_form.h"
#include "ui/ehecs/ehecs_commands.h"
#include "ui/employees/employee_commands.h"
#include "ui/enquiry/enquiry_commands.h"
#include "ui/kit/status_form.h"
#include "ui/output/bank_commands.h"
#include "ui/output/payslip_commands.h"
#include "ui/output/report_commands.h"
#include "ui/output/summary_commands.h"
#include "ui/payrun/payrun_commands.h"
#include "ui/payrun/process_commands.h"
#include "ui/revenue/check_submission_form.h"
#include "ui/revenue/expense_check_commands.h"
#include "ui/revenue/expense_items_commands.h"
#include "ui/revenue/expense_submission_commands.h"
#include "ui/revenue/rpn_commands.h"
#include "ui/revenue/submission_commands.h"
#include "ui/settings/settings_commands.h"

namespace tv {

ProgramBlock::ProgramBlock(const QString& instanceName, UpdateCheckSettings updates)
    : instance_(instanceName), updates_(updates), programServices_(session_, std::move(updates)) {}

ProgramBlock::~ProgramBlock() {
    // Both windows go while every member, including the session they use, still exists.
    DestroyStatusForm();
    mainForm_.reset();
}

bool ProgramBlock::Start(const QStringList& arguments) {
    const QString root = QString::fromStdString(DataRoot().string());
    // The identity is the data root path, so a second start can tell which folder the running copy
    // uses.
    instance_.setIdentity(root);
    if (!instance_.isFirstInstance()) {
        // The running copy shows itself; when it works on another data
        // folder the user is told, rather than left wondering where the
        // companies went.
        const QString other = instance_.runningIdentity();
        // An empty identity gives no warning, and neither does the same folder; the second start
        // still returns false.
        if (!other.isEmpty() && other != root)
            CurrentPrompter().warning(
                "Tallyvane Payroll is already running with the data folder " + other.toStdString() +
                    ".\r\n\r\nThis start asked for the data folder " + root.toStdString() +
                    ", but only one copy of the program runs at a time: the running one has been "
                    "brought to the front.  Close it first to work with " +
                    root.toStdString() + ".",
                kProgramTitle);
        return false;
    }

    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(arguments.size()));
    // The main window takes the arguments as standard strings.
    for (const QString& a : arguments) args.push_back(a.toStdString());

    // The year folder, the template company and the demonstration company
    // must be in place before the first activation opens the chooser.
    EnsureDataRoot(CurrentPrompter());
    // A restore killed half-way is finished or undone before anything can
    // read the company.
    RecoverInterruptedRestores(session_, CurrentPrompter());

    // Must exist before setParentWindow and the registrations, which all take the window.
    mainForm_ = std::make_unique<TMainForm25>(session_, args, companyServices_, revenueServices_,
                                              programServices_);
    programServices_.setParentWindow(mainForm_.get());
    // The employee form has the same commands wherever it is opened from.
    const EmployeeRpnLookup rpnLookup = CompanyEmployeeRpnLookup(session_, RosService{});
    const EmployeePayslipsCommand printPayslips = CompanyEmployeePayslips(session_);
    RegisterCompanyCommands(*mainForm_, session_);
    RegisterSupportCommands(*mainForm_, session_);
    RegisterLastYearImportCommands(*mainForm_, session_);
    RegisterSettingsCommands(*mainForm_, session_, CompanySettingsServices(session_, RosService{}));
    RegisterEmployeeCommands(*mainForm_, session_, rpnLookup,
                             CreateEmployeesFromRpnCommand(session_, RosService{}, mainForm_.get()),
                             printPayslips, ShowIbanLog);
    RegisterPayslipCommands(*mainForm_, session_);
    RegisterBankFileCommands(*mainForm_, session_);
    RegisterUpdateCheckCommands(*mainForm_, updates_);
    RegisterEhecsCommands(*mainForm_, session_);
    RegisterPayrollReportCommands(*mainForm_, session_);
    RegisterSummaryReportCommands(*mainForm_, session_);
    RegisterEnquiryCommands(*mainForm_, session_);
    // Gets the same lookup and payslip command built above for the employee commands.
    RegisterPayRunCommands(*mainForm_, session_, rpnLookup, printPayslips);
    // The command captures this, so the program block has to outlive the window holding it; the
    // destructor resets the window first.
    RegisterProcessCommands(*mainForm_, session_, [this] {
        CheckNewRPNs(session_, CompanyRpnExchange(session_, RosService{}), CurrentPrompter());
    });
    RegisterRpnCommands(*mainForm_, session_, RosService{});
    RegisterSubmissionCommands(*mainForm_, session_, RosService{});
    RegisterExpenseItemCommands(*mainForm_, session_);
    RegisterExpenseSubmissionCommands(*mainForm_, session_, RosService{});
    // The two check features receive the atomic writer through lambdas that pass the target, bytes
    // and problem text straight on.
    RegisterCheckCommands(*mainForm_, session_, RosService{},
                          [](auto& target, auto bytes, std::string* problem) {
                              return WriteFileAtomically(target, bytes, problem);
                          });
    RegisterExpenseCheckCommands(*mainForm_, session_, RosService{}, [](auto& t, auto b, auto* p) {
        return WriteFileAtomically(t, b, p);
    });
    // A raise request from a second start brings this window forward; it can only be connected
    // once the window exists.
    QObject::connect(&instance_, &SingleInstance::raiseRequested, mainForm_.get(),
                     &TMainForm25::RaiseFromOtherInstance);
    // The status form is created before the main window is shown and activated.
    StatusForm();
    mainForm_->show();
    mainForm_->activateWindow();
    return true;
}

}  // namespace tv
