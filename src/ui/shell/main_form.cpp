/*
 * Builds and runs the program's main window: the menus, the tool bar, a four-panel status bar, a
 * registry of commands keyed by handler name, the opening and closing of a company, and the About
 * box. Each menu or tool action is registered under its handler name in `commands_`, and a handler
 * is attached later through `setCommandHandler`. An action is enabled only when its command has a
 * handler and its own state flag is on, and a nested submenu is enabled only while it holds a
 * usable entry. Opening a company first runs `Close1Click`, then the chooser of the program
 * services, then `LoadOpenedCompany`, which reads the account and shows the company menus. Closing
 * runs every step even after a failure, hides those menus and releases the session's lock. Free
 * functions hold the rules for command-line switches, test-environment detection, the caption, the
 * close question and the overdue text.
 */
#include "ui/shell/main_form.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QSysInfo>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <system_error>

#include "company/backup.h"
#include "company/company_backup_services.h"
#include "company/company_open.h"
#include "company/session_company_services.h"
#include "data/company_session.h"
#include "data/data_path.h"
#include "data/data_root.h"
#include "platform/desktop_handlers.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"
#include "rules/edition.h"
#include "ui/kit/confirmation_form.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/link_label.h"
#include "ui/kit/link_opener.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

// ---------------------------------------------------------------------------
// Process-wide values

namespace {

// Addresses of the maker and of public bodies the Help menu points to.
constexpr const char* kMakerSite = "https://www.tallyvane.ie";
constexpr const char* kInfoEmail = "info@tallyvane.ie";
constexpr const char* kRevenueSite = "https://www.revenue.ie";
constexpr const char* kRosSite = "https://www.ros.ie";
constexpr const char* kGovernmentSite = "https://www.gov.ie";

}  // namespace

// The tax year is taken to begin on the first of January of `kTaxYear`.
Date TaxYearStartDate() {
    return Date::fromYmd(kTaxYear, 1, 1);
}
// The help file sits in the year folder and is named "TVP", then `kYearFolderName`, then ".chm"; a
// folder name "X" would give "TVPX.chm".
std::filesystem::path HelpFilePath() {
    return YearFolder() / ("TVP" + std::string(kYearFolderName) + ".chm");
}

// ---------------------------------------------------------------------------
// Rules

void ApplyCommandLineSwitches(ProgramSwitches& switches, const std::vector<std::string>& args) {
    // Collected across all arguments and written once after the loop, so the bilingual flag is set
    // to false on every call that has no "GE" argument.
    bool bilingual = false;
    for (const std::string& arg : args) {
        // Matched case-insensitively through `UpperAscii`, so "ge" and "Ge" count as well. The
        // Irish-payslip switch is only ever turned on here, never off.
        if (UpperAscii(arg) == "GE") {
            switches.SetIrishPayslips(true);
            bilingual = true;
        }
        // Unlike "GE", this is an exact, case-sensitive match, so "quartz" does not turn on
        // developer mode.
        if (arg == "QUARTZ") switches.SwitchOnDeveloperMode();
    }
    switches.SetBilingualCommandLine(bilingual);
}

// Stored options win. If either stored flag equals 1, the company is a PIT company and the options
// are returned unchanged, with nothing to write. Otherwise the registration number decides: for a
// test number whose first character is '9' or 'X' the options become {1, 0}, and for '8' they
// become {0, 1}. In both of those cases `writeOptions` is set so the caller stores them. Example:
// stored {0, 0}, "9123" and a test number give a PIT company, options {1, 0}, to be written.
TestEnvironmentDetection DetectTestEnvironment(TestEnvironmentOptions stored,
                                               std::string_view empRegNo, bool isTestRegNo) {
    TestEnvironmentDetection d;
    d.options = stored;
    // Only the value 1 counts; any other non-zero stored value is treated like 0.
    d.pitCompany = stored.pitData == 1 || stored.pit3Data == 1;
    if (d.pitCompany) return d;
    d.pitCompany = isTestRegNo;
    // A test number that is empty still marks the company as PIT, but no options can be derived
    // from it, so the stored ones stay.
    if (!isTestRegNo || empRegNo.empty()) return d;
    const char first = empRegNo.front();
    if (first == '9' || first == 'X') {
        d.options = {1, 0};
        d.writeOptions = true;
    } else if (first == '8') {
        d.options = {0, 1};
        d.writeOptions = true;
    }
    return d;
}

std::string CompanyCaption(std::string_view companyName, int companyNo, bool demoCompany,
                           TestEnvironmentOptions options) {
    // Example: the number 7 is shown as "[007]", because `ZeroPadInt` pads it to three digits.
    std::string caption = std::string(kProgramTitle) + " " + std::string(kYearFolderName) + " - " +
                          std::string(companyName) + " [" + ZeroPadInt(companyNo, 3) + "] [" +
                          std::string(kRelease) + "]";
    if (demoCompany) caption += " Demonstration Company Only";
    // PIT3 takes precedence: when both flags are 1, only the PIT3 suffix is added. Both suffixes
    // follow the text with no space before "**".
    if (options.pit3Data == 1)
        caption += "** PIT3 Company";
    else if (options.pitData == 1)
        caption += "** PIT4 Company";
    return caption;
}

CloseQuestion CloseCompanyQuestion(const PendingWork& w) {
    // With nothing pending, a plain question is asked with `defaultNo` false. Otherwise the
    // default answer is No.
    if (!w.payrollPending() && !w.expensesPending()) return {"Close the current company?", false};
    std::string text;
    // Counts of zero or less add no line. Example: 2 unsubmitted payments add "Payments awaiting
    // submission: 2" followed by a blank line. When the pending flags are set but every count is
    // zero, only the final question is left.
    auto part = [&text](int count, std::string_view label) {
        if (count > 0) text += std::string(label) + std::to_string(count) + "\r\n\r\n";
    };
    part(w.pendingRollbacks,
         "Rollback / Replacement awaiting\r\nPayment re-entry and Processing: ");
    part(w.unsubmittedPayments, "Payments awaiting submission: ");
    part(w.unsubmittedExpenses, "Expenses/Benefits awaiting submission: ");
    part(w.pendingDeletions, "Payroll submission deletes awaiting submission: ");
    part(w.pendingExpenseDeletions, "Expense submission deletes awaiting submission: ");
    text += "Close company with tasks pending?";
    return {text, true};
}

// Returns an empty string when neither count is positive, and the caller uses that to skip the
// prompt. Example: (0, 3) gives only the expenses line, with no blank line before it.
std::string OverdueSubmissionsText(int overduePayments, int overdueExpenses) {
    std::string text;
    if (overduePayments > 0)
        text = "Payments pending submission which are overdue : " + std::to_string(overduePayments);
    if (overdueExpenses > 0) {
        // The separating blank line is added only when the payments line came first.
        if (!text.empty()) text += "\r\n\r\n";
        text += "Expenses/Benefits pending submission which are overdue : " +
                std::to_string(overdueExpenses);
    }
    return text;
}

bool IsNextYearOfferPeriod(const DateTime& now) {
    const DateTime from{Date::fromYmd(2025, 12, 1), 0};
    const DateTime to{Date::fromYmd(2026, 3, 31), 0};
    // The start is exclusive and the end inclusive: a `now` equal to `from` is outside the window,
    // and one equal to `to` is inside it.
    return now > from && now <= to;
}

bool IsUacVirtualized() {
    return false;
}

// ---------------------------------------------------------------------------
// The client area: the MDI area with the program's background

namespace {

// The client area paints a diagonal gradient, with the program title in translucent text at its
// bottom-right corner.
class BackgroundArea : public QMdiArea {
public:
    explicit BackgroundArea(QWidget* parent) : QMdiArea(parent) {
        QLinearGradient g(0, 0, 1, 1);
        // Stretch mode maps the 0..1 coordinates onto the whole widget, so the gradient runs
        // corner to corner at any window size.
        g.setCoordinateMode(QGradient::StretchToDeviceMode);
        g.setColorAt(0.0, QColor(0x1f, 0x4e, 0x79));
        g.setColorAt(1.0, QColor(0x9d, 0xc3, 0xe6));
        setBackground(QBrush(g));
    }

protected:
    // The base class paints the background first, so the title text drawn here lies over it.
    void paintEvent(QPaintEvent* event) override {
        QMdiArea::paintEvent(event);
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        QFont f = font();
        // The text size follows the viewport height, with 18 points as the floor. A 540-pixel-high
        // viewport gives 30 points; a 300-pixel one gives 16, which is raised to 18.
        f.setPointSize(std::max(18, viewport()->height() / 18));
        f.setBold(true);
        p.setFont(f);
        // An alpha of 70 out of 255 keeps the title faint over the gradient.
        p.setPen(QColor(255, 255, 255, 70));
        // Leaves a margin of 24 pixels on the right and 16 at the bottom.
        const QRect r = viewport()->rect().adjusted(0, 0, -24, -16);
        p.drawText(r, Qt::AlignRight | Qt::AlignBottom,
                   Q(kProgramTitle) + QStringLiteral(" ") + Q(kYearFolderName));
    }
};

// The captions of a menu path, without mnemonics.
QString PlainCaption(QString s) {
    // Anything from a tab onward is shortcut text, and it is dropped before the caption is
    // compared.
    const int tab = s.indexOf(QChar('\t'));
    if (tab >= 0) s.truncate(tab);
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        // A single '&' marks a mnemonic and is removed, while "&&" stands for a literal '&'.
        // Example: "Expenses && &Benefits" becomes "Expenses & Benefits". A '&' at the very end is
        // dropped.
        if (s[i] == QChar('&')) {
            if (i + 1 < s.size() && s[i + 1] == QChar('&')) {
                out += QChar('&');
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// One tool-bar button. Its handler name puts it into the same command entry as any menu item with
// that name, so the button and the item share one handler and one enabled state.
struct ToolButtonDef {
    const char* name;
    const char* caption;
    const char* handler;
    QStyle::StandardPixmap icon;
};

// Each handler here is also registered by a menu item except "btnLookupRPNClick" and
// "btnSubmitPayrollClick", which only the tool bar registers.
constexpr ToolButtonDef kToolButtons[] = {
    {"cmdEmployee", "Employees", "cmdEmployeeClick", QStyle::SP_DirHomeIcon},
    {"btnLookupRPN", "RPN Lookup", "btnLookupRPNClick", QStyle::SP_FileDialogContentsView},
    {"cmdTime", "Timesheets", "cmdTimeClick", QStyle::SP_FileDialogDetailedView},
    {"cmdProcess", "Process", "cmdProcessClick", QStyle::SP_MediaPlay},
    {"btnSubmitPayroll", "Submit Payrun", "btnSubmitPayrollClick", QStyle::SP_ArrowUp},
    {"cmdReports", "Print Payslips", "cmdReportsClick", QStyle::SP_FileIcon},
    {"cmdEmailPayslips", "Email Payslips", "cmdEmailPayslipsClick", QStyle::SP_DialogSaveButton},
    {"cmdSettings", "Settings", "cmdSettingsClick", QStyle::SP_FileDialogInfoView},
    {"cmdClose", "Exit", "cmdCloseClick", QStyle::SP_DialogCloseButton},
};

// Names of the dynamic properties kept on each QAction: its own state flag, its handler name and
// the reason shown while it is off. `updateEnabled` combines them.
constexpr const char* kStateEnabled = "tvStateEnabled";
constexpr const char* kHandlerName = "tvHandler";
constexpr const char* kStateWhy = "tvStateWhy";

}  // namespace

// Looked up by the button's object name. An unknown name, such as "btnSubmitPayroll", gives an
// empty hint, and `eventFilter` then leaves the status text as it is.
std::string_view TMainForm25::ToolButtonHint(std::string_view button) {
    if (button == "cmdEmployee")
        return "This Section stores and displays all the information about each employee"
               " such as name and address, holidays and bank details";
    if (button == "cmdTime" || button == "btnLookupRPN")
        return "The Time sheets section is used to enter information"
               " about hours, and other payments for each employee";
    if (button == "cmdSettings" || button == "cmdEmailPayslips")
        return "The Settings section is used to enter information"
               " Pay rates, departments, passwords etc.";
    if (button == "cmdProcess")
        return "The Process section is used to perform the pay calculations."
               " WARNING - Make sure you have a valid backup!!";
    if (button == "cmdReports")
        return "The Payslips section is used to print payslips."
               " Payslips can be printer as a group or individually";
    if (button == "cmdClose")
        return "Exit the program. After each payroll run,  "
               " make sure you have a valid backup!!";
    return {};
}

// ---------------------------------------------------------------------------
// Window creation

namespace {

// A window given no revenue services checks nothing of the exchange.
class NoRevenueServices : public RevenueServices {
public:
    // With `isTestRegNo` false, `DetectTestEnvironment` goes by the stored flags alone. The zero
    // counts mean none of the opening prompts are shown.
    bool isTestRegNo(std::string_view) override { return false; }
    bool anyPPSNHasSuffix() override { return false; }
    int countOverduePayments() override { return 0; }
    int countOverdueExpenses() override { return 0; }
    int countOrphanSubmissionLines() override { return 0; }
    void clearCertificateCache() override {}
};

// A window given no program services has no chooser, no support password
// and no start-up steps; links open with the desktop's programs.
class DesktopOnlyProgramServices : public ProgramServices {
public:
    // The constructor that uses these services also leaves "Open1Click" without a handler, so the
    // chooser is never offered through the menu.
    bool selectCompany() override { return false; }
    bool askSupportPassword() override { return false; }
    // A non-empty return is taken by `openUrl` as the reason the link failed, and it is shown as a
    // warning.
    std::string openUrl(const std::string& url) override { return OpenWithDesktop(url); }
    // `nullopt` leaves the caption of the auto-check menu item as built.
    std::optional<bool> autoCheckEnabled() override { return std::nullopt; }
    void autoCheckForUpdate() override {}
    void offerNextYearProgram() override {}
    void checkForLastYear() override {}
    void showContactSupport(std::string_view, std::string_view) override {}
};

}  // namespace

// The services a window makes for itself when none are handed in. It is owned through `own_` and
// lives as long as the window.
struct TMainForm25::OwnServices {
    explicit OwnServices(CompanySession& session) : company(session, CurrentPrompter()) {}
    SessionCompanyServices company;
    NoRevenueServices revenue;
    DesktopOnlyProgramServices program;
};

// The caller's services are used by reference and must outlive the window. `chooserGiven_` lets
// `wireOwnCommands` give "Open Company" its handler.
TMainForm25::TMainForm25(CompanySession& session, const std::vector<std::string>& args,
                         CompanyServices& company, RevenueServices& revenue,
                         ProgramServices& program, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      company_(company),
      revenue_(revenue),
      program_(program),
      chooserGiven_(true) {
    build(args);
}

// The three references bind to members of `own_`. Members are initialised in declaration order,
// not list order, so `own_` must be declared before them.
TMainForm25::TMainForm25(CompanySession& session, const std::vector<std::string>& args,
                         QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      own_(std::make_unique<OwnServices>(session)),
      company_(own_->company),
      revenue_(own_->revenue),
      program_(own_->program),
      chooserGiven_(false) {
    build(args);
}

// The order matters. Menus and tool bar must exist before `wireOwnCommands`, because
// `setCommandHandler` returns false for a handler no action has registered. `applyNoCompanyMenus`
// needs the menus, the tool bar and the separators already built.
void TMainForm25::build(const std::vector<std::string>& args) {
    // A handler of any window that fails gives back what it left half-open
    // before its message is shown.
    SetHandlerRecovery([this] { ReconcileCompanyState(); });
    setObjectName(Q(kMainWindowClass));
    setContextMenuPolicy(Qt::NoContextMenu);  // the tool bar is not the user's to hide

    mdiArea_ = new BackgroundArea(this);
    mdiArea_->setObjectName(QStringLiteral("imgBackground"));
    // Mouse tracking makes MouseMove arrive without a pressed button, so `eventFilter` can put
    // back the default status text when the pointer is over the background.
    mdiArea_->viewport()->setMouseTracking(true);
    mdiArea_->viewport()->installEventFilter(this);
    setCentralWidget(mdiArea_);

    buildMenus();
    buildToolBar();
    buildStatusBar();
    wireOwnCommands();

    // Lets `FormActivate` run the start-up sequence on the first activation only.
    firstActivation_ = true;
    ApplyCommandLineSwitches(session_.Switches(), args);

    // The window starts with no company, whatever state the session had.
    session_.SetActive(false);
    setWindowTitle(Q(kProgramTitle));
    cDefaultStatMsg.clear();
    applyNoCompanyMenus();
    resize(1024, 700);
}

TMainForm25::~TMainForm25() {
    // Cleared so that a later handler failure does not call `ReconcileCompanyState` on a destroyed
    // window.
    SetHandlerRecovery({});
}

QAction* TMainForm25::addMenuItem(QMenu* menu, const QString& caption, std::string_view handler,
                                  const QString& objectName, const QKeySequence& shortcut,
                                  bool hidden) {
    QAction* a = menu->addAction(caption);
    // A disabled command's tooltip says why; a menu shows tooltips only
    // when asked to.
    menu->setToolTipsVisible(true);
    // An empty name leaves the action's object name unset.
    if (!objectName.isEmpty()) a->setObjectName(objectName);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    // A hidden action is still registered, so it shares its command's handler and state with any
    // visible action of the same name.
    if (hidden) a->setVisible(false);
    registerAction(handler, a);
    return a;
}

void TMainForm25::registerAction(std::string_view handler, QAction* action) {
    // The state flag starts on, so until `setStateEnabled` says otherwise, only a missing handler
    // keeps the action disabled.
    action->setProperty(kStateEnabled, true);
    action->setProperty(kHandlerName, Q(handler));
    // An empty handler makes no command entry and no connection. `updateEnabled` then finds it
    // unwired, and the action stays disabled for good, like "Weekly Dept Analysis".
    if (!handler.empty()) {
        auto it = commands_.find(handler);
        // Creates the entry only if it is missing, so a second action with the same handler joins
        // the first. Examples are the Payroll menu item and the tool button sharing
        // "cmdEmployeeClick".
        if (it == commands_.end()) it = commands_.emplace(std::string(handler), Command{}).first;
        it->second.actions.push_back(action);
        const std::string name(handler);
        // The handler is looked up when the action fires, not when it is connected. A handler set
        // or replaced later takes effect without reconnecting, and a missing one makes the trigger
        // do nothing.
        GuardedConnect(action, &QAction::triggered, this, [this, name, action] {
            auto c = commands_.find(name);
            if (c == commands_.end() || !c->second.handler) return;
            // No exception may leave a Qt slot: every command runs behind
            // the one guard.
            const std::function<void()> fn = c->second.handler;
            // The plain caption names the command in the guard's error message.
            RunGuarded(PlainCaption(action->text()).toStdString(), fn);
        });
    }
    updateEnabled(action);
}

// One command of a menu.  The object name is `objectName` when given, else
// the handler's name without its "Click".
QAction* TMainForm25::menuItem(QMenu* m, const char* caption, std::string_view handler,
                               const QKeySequence& key, bool hidden, const char* objectName) {
    // An explicit name wins. Otherwise a trailing "Click" is cut off, so "Open1Click" gives
    // "Open1". A handler that is empty, or no longer than "Click", leaves the name empty.
    QString obj;
    if (objectName)
        obj = QString::fromLatin1(objectName);
    else if (handler.size() > 5 && handler.ends_with("Click"))
        obj = Q(handler.substr(0, handler.size() - 5));
    return addMenuItem(m, QString::fromUtf8(caption), handler, obj, key, hidden);
}

QMenu* TMainForm25::submenu(QMenu* parent, const char* caption, const char* objectName) {
    // The name is set on both the QMenu and its menu action, so `findChild<QMenu*>` can find the
    // menu by it, as `ShowCompanyMenus` does for "ImportLstYear".
    QMenu* m = parent->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromLatin1(objectName));
    m->menuAction()->setObjectName(QString::fromLatin1(objectName));
    return m;
}

void TMainForm25::buildMenus() {
    // The menus appear on the bar in the order they are built. The support pop-up is built last
    // and never goes on the bar.
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    buildFileMenu(bar);
    buildPayrollMenu(bar);
    buildReportsMenu(bar);
    buildRosMenu(bar);
    buildUtilitiesMenu(bar);
    buildHelpMenu(bar);
    buildSupportMenu();
}

// The File menu.
void TMainForm25::buildFileMenu(QMenuBar* bar) {
    fileMenu_ = bar->addMenu(QStringLiteral("File"));
    fileMenu_->setObjectName(QStringLiteral("File1"));
    // Registered in every window, but it gets a handler only when a chooser was handed in;
    // otherwise it stays disabled.
    menuItem(fileMenu_, "Open Company", "Open1Click");
    menuItem(fileMenu_, "Close Company", "Close1Click");
    // Kept so it can be hidden together with Backup and Restore while no company is open.
    fileCompanySeparator_ = fileMenu_->addSeparator();
    menuItem(fileMenu_, "Printer Setup", "mnuPrinterSetupClick", {}, true);
    menuItem(fileMenu_, "Backup", "Backup1Click");
    menuItem(fileMenu_, "Restore", "Restore1Click");
    menuItem(fileMenu_, "Import from Last Year", "mnuBatchImportLastYearClick", {}, true);
    fileMenu_->addSeparator();
    // Shares "cmdCloseClick" with the tool bar's Exit button; both end in `close()` and so in
    // `closeEvent`.
    menuItem(fileMenu_, "E&xit", "cmdCloseClick", QKeySequence(Qt::CTRL | Qt::Key_X), false,
             "Exit1");
}

// The Payroll menu.
void TMainForm25::buildPayrollMenu(QMenuBar* bar) {
    payrollMenu_ = bar->addMenu(QStringLiteral("Payroll"));
    payrollMenu_->setObjectName(QStringLiteral("mnuActions"));
    menuItem(payrollMenu_, "&Employees...", "cmdEmployeeClick", QKeySequence(Qt::CTRL | Qt::Key_E),
             false, "Employees1");
    menuItem(payrollMenu_, "&Timesheets...", "cmdTimeClick", QKeySequence(Qt::CTRL | Qt::Key_T),
             false, "Timesheets1");
    menuItem(payrollMenu_, "&Process...", "cmdProcessClick", QKeySequence(Qt::CTRL | Qt::Key_P),
             false, "Process1");
    // "&&" shows a literal '&'; "&B" makes B the mnemonic.
    menuItem(payrollMenu_, "Expenses && &Benefits", "ExpensesBenefits1Click",
             QKeySequence(Qt::CTRL | Qt::Key_B));
}

// The Reports menu.
void TMainForm25::buildReportsMenu(QMenuBar* bar) {
    reportsMenu_ = bar->addMenu(QStringLiteral("Reports"));
    reportsMenu_->setObjectName(QStringLiteral("Reports2"));
    menuItem(reportsMenu_, "Period Summary", "mnuPeriodSummaryClick");
    menuItem(reportsMenu_, "YTD Summary", "mnuYTDSummaryClick");
    menuItem(reportsMenu_, "Summary by Date Range", "mnuSummbyDtRangeClick");
    menuItem(reportsMenu_, "&Weekly Tax Summary", "WeeklyTaxSummary1Click");
    // An empty handler, so this item can never be enabled.
    menuItem(reportsMenu_, "Weekly Dept Analysis", "", {}, true, "WeeklyDeptAnalysis1");
    menuItem(reportsMenu_, "&Tax Deduction Cards", "TaxDeductionCards1Click");
    menuItem(reportsMenu_, "Payroll Information", "PayrollInformation1Click");
    menuItem(reportsMenu_, "Gross to Net", "GrosstoNet1Click");
    // This hidden item and the "Employee" entry of the submenu below register the same handler, so
    // they share one handler and one enabled state.
    menuItem(reportsMenu_, "Deductions", "DeductionsReport1Click", {}, true, "Deductions1");
    menuItem(reportsMenu_, "Pay Type Analysis", "PayTypeAnalysis1Click");
    QMenu* deductions = submenu(reportsMenu_, "Deductions Report", "DeductionsReport2");
    menuItem(deductions, "Employee", "DeductionsReport1Click", {}, false, "DeductionsReport1");
    menuItem(deductions, "Analysis", "DedsSummaryClick");
    menuItem(reportsMenu_, "Payment Enquiry", "mnuPaymentEnquiryClick");
    menuItem(reportsMenu_, "Employee Enquiry", "mnuEmployeeEnquiryClick");
    menuItem(reportsMenu_, "Payroll Submission Enquiry", "PayrollSubmitQueryClick");
    menuItem(reportsMenu_, "Expense/Benefit Submission Enquiry",
             "ExpenseBenefitSubmissionEnquiry1Click");
    QMenu* hr = submenu(reportsMenu_, "HR Reports", "HRReports1");
    menuItem(hr, "Department Report", "DeptReport1Click");
    menuItem(hr, "Holidays", "mnuHolsClick");
    QMenu* prsa = submenu(reportsMenu_, "PRSA Reports", "PRSAReports1");
    menuItem(prsa, "Providers Detail", "ProvidersDetail1Click");
    menuItem(prsa, "Providers Summary", "ProvidersReport1Click");
    menuItem(prsa, "PRSA Statements", "PRSAStatements1Click");
    menuItem(prsa, "PRSA Summary", "PRSASummary1Click");
    menuItem(reportsMenu_, "Create PayPath File (Std 18)", "mnuPayPathClick");
    menuItem(reportsMenu_, "Create SEPA Paypath File", "mnuSEPAFileClick");
    menuItem(reportsMenu_, "Cash Analysis Report", "CashAnalysisReport1Click");
    menuItem(reportsMenu_, "CSO  EHECS", "CSOEHCES1Click");
    menuItem(reportsMenu_, "Employee Statements", "mnuEmpStatementsClick");
}

// The ROS menu.
void TMainForm25::buildRosMenu(QMenuBar* bar) {
    rosMenu_ = bar->addMenu(QStringLiteral("ROS"));
    rosMenu_->setObjectName(QStringLiteral("mnuROS"));
    menuItem(rosMenu_, "Submit Payrun", "mnuSubmitPayrunClick");
    menuItem(rosMenu_, "Submit Expenses && Benefits", "mnuSubmitExpBenefitsClick");
    menuItem(rosMenu_, "Check Payslips Submission", "mnuCheckPayrollClick");
    menuItem(rosMenu_, "Check Payslips Run Ref", "mnuCheckPayRunClick");
    menuItem(rosMenu_, "Check Payslips Period Returns", "mnuChkPeriodClick");
    menuItem(rosMenu_, "ROS Payslips Re-submit", "mnuROS_ResubmitClick");
    menuItem(rosMenu_, "Payslips Pending Replacements", "mnuOS_ReplacementsClick");
    menuItem(rosMenu_, "Check Expense && Benefit Submission",
             "CheckExpenseBenefitSubmission1Click");
    menuItem(rosMenu_, "Check Expense && Benefit Run Ref", "CheckExpenseBenefitRunRef1Click");
    menuItem(rosMenu_, "Monthly Expense/Benefit Report", "MonthlyExpenseBenefitReport1Click");
}

// The Utilities menu.
void TMainForm25::buildUtilitiesMenu(QMenuBar* bar) {
    utilitiesMenu_ = bar->addMenu(QStringLiteral("Utilities"));
    utilitiesMenu_->setObjectName(QStringLiteral("Utilities1"));
    menuItem(utilitiesMenu_, "Reindex Data Files", "ReindexDataFiles1Click");
    menuItem(utilitiesMenu_, "Rollback", "mnuRollBackClick");
    menuItem(utilitiesMenu_, "&Settings...", "cmdSettingsClick", QKeySequence(Qt::CTRL | Qt::Key_S),
             false, "Settings1");
    // Ctrl+A is also About's key. `updateSharedShortcut` decides which of the two actually holds
    // it.
    menuItem(utilitiesMenu_, "T&ax Calendar...", "TaxCalendar1Click",
             QKeySequence(Qt::CTRL | Qt::Key_A));
    menuItem(utilitiesMenu_, "&Net to Gross Calculation...", "mnuNetToGrossClick",
             QKeySequence(Qt::CTRL | Qt::Key_N));
    menuItem(utilitiesMenu_, "USC Submission Integrity", "USCSubmissionIntegrity1Click", {}, true);
    QMenu* audit = submenu(utilitiesMenu_, "Audit Trail", "AuditTrail1");
    menuItem(audit, "All Activities", "AllActivities1Click");
    menuItem(audit, "General", "General1Click");
    menuItem(audit, "Employees", "Employees2Click");
    menuItem(audit, "Pay Details", "PayDetails1Click");
    QMenu* maintenance = submenu(utilitiesMenu_, "Maintenance", "Maintenance1");
    menuItem(maintenance, "Rebuild Cumulatives", "RebuildCumulatives1Click");
    menuItem(maintenance, "Rebuild Data Files", "RebuildDataFiles1Click");
    menuItem(maintenance, "Compress and Reindex Data Files", "mnuPackFilesClick");
    QMenu* updates = submenu(maintenance, "Data Updates", "DataUpdates1");
    menuItem(updates, "Generate IBANs", "mnuGenIBANsClick");
    menuItem(updates, "CSO Analysis Update", "mnuCSOUpdateClick");
    menuItem(updates, "Update LPT Nominal", "mnuLPTNominalClick");
    menuItem(updates, "Update all from RPNs", "mnuUpdAllFrmRPNClick");
    menuItem(updates, "RPN Number Update", "mnuRPN_NumfieldClick");
    menuItem(updates, "Initialize Nulls", "InitializeNulls1Click");
    menuItem(updates, "Update Rate Codes", "UpdateRateCodes1Click");
    QMenu* checks = submenu(maintenance, "Integrity Checks", "IntegrityChecks1");
    menuItem(checks, "Check Timesheets", "CheckTimesheets1Click");
    menuItem(checks, "PRSA Duplicate Check", "mnuPRSAReportChkClick");
    menuItem(checks, "Payment Duplicates Check", "mnuPaymentDupCheckClick");
    menuItem(checks, "Check PPSN suffix", "mnuCheckPPSNClick");
    menuItem(maintenance, "View SMTP Log", "mnuViewSMTPLogClick");
    menuItem(maintenance, "Employment IDs", "mnuEmplIDsClick");
    QMenu* importLastYear = submenu(utilitiesMenu_, "Import Last Years Data", "ImportLstYear");
    menuItem(importLastYear, "This PC", "ImportLstYearClick", {}, false, "ImportThisPC1");
    menuItem(importLastYear, "Backup File", "ImportFromBackupFile1Click");
    QMenu* support = submenu(utilitiesMenu_, "Support", "Support1");
    menuItem(support, "Backup Anonymized Data", "CreateAnonymizedBackup1Click");
    menuItem(support, "Backup and Send Company Data", "BackupandSendCompanyData1Click");
    menuItem(support, "Other...", "Other1Click");
    utilitiesSeparator_ = utilitiesMenu_->addSeparator();
    menuItem(utilitiesMenu_, "Create Employees from RPN", "mnuCreateFrmRPNClick");
    menuItem(utilitiesMenu_, "Copy Company Setup", "mnuCopySetupClick");
}

// The Help menu.
void TMainForm25::buildHelpMenu(QMenuBar* bar) {
    helpMenu_ = bar->addMenu(QStringLiteral("Help"));
    helpMenu_->setObjectName(QStringLiteral("Help1"));
    menuItem(helpMenu_, "Help File", "Contents1Click", QKeySequence(Qt::Key_F1));
    // No help file ships with the program: the command stays, and says so.
    for (QAction* a : commandActions("Contents1Click"))
        setStateEnabled(a, false,
                        QStringLiteral("No help file comes with this program: the "
                                       "Tallyvane Support website has the guides"));
    // The remaining Help items that open pages or mail get their handlers in `wireOwnCommands`.
    menuItem(helpMenu_, "What's New", "mnuOnlineWhatsNewClick");
    menuItem(helpMenu_, "Remote Support", "mnuRemoteSupportClick");
    menuItem(helpMenu_, "E-mail Support", "EmailSupport1Click");
    menuItem(helpMenu_, "ROS Status", "mnuROSStatusClick");
    menuItem(helpMenu_, "Tallyvane Support website", "TallyvaneSupportwebsite1Click");
    QMenu* updatesMenu = submenu(helpMenu_, "Check for updates...", "Checkforupdates1");
    menuItem(updatesMenu, "Check for Update", "mnuChkforUpdates2Click");
    menuItem(updatesMenu, "Check for Beta Update", "mnuChkBetaUpdateClick");
    menuItem(updatesMenu, "Switch off automatic check", "SwitchAutoCheckClick");
    menuItem(helpMenu_, "Employer's Guide - Revenue website", "Revenuewebsite1Click");
    menuItem(helpMenu_, "Renewing ROS Cert", "mnuRenewROSCertClick");
    menuItem(helpMenu_, "Revenue Online Service (ROS)", "RevenueOnlineServiceROS1Click");
    menuItem(helpMenu_, "Dept of Social Protection website", "DeptofSocialWelfare1Click");
    // Declared with Ctrl+A, but `updateSharedShortcut` may move the key to Tax Calendar.
    menuItem(helpMenu_, "&About", "About1Click", QKeySequence(Qt::CTRL | Qt::Key_A));
}

// The support pop-up, opened only by Utilities > Support > Other...
void TMainForm25::buildSupportMenu() {
    // Parented to the window but never placed on the menu bar. It is reached only through
    // `Other1Click`, or by paths starting with "Support" in the path lookup.
    supportMenu_ = new QMenu(this);
    supportMenu_->setObjectName(QStringLiteral("SupportMenu"));
    menuItem(supportMenu_, "Development Settings", "mnuShowDevClick");
    menuItem(supportMenu_, "Import Test Employees (PIT)", "mnuImportPITEmployeesClick");
    menuItem(supportMenu_, "Clear RPNs", "mnuClearRPNsClick");
    menuItem(supportMenu_, "Get RPNs", "mnuGetRPNDevClick", {}, true);
    menuItem(supportMenu_, "ROS Corrections", "mnuModCorrectionsClick");
    menuItem(supportMenu_, "Missing Submissions", "mnuIntegSubmitsClick");
    menuItem(supportMenu_, "Adjustment Submissions", "mnuAdjSubmissionsClick");
    menuItem(supportMenu_, "Orphan Submissions", "mnuSubmitOrphansClick");
    QMenu* integrity = submenu(supportMenu_, "Data Integrity", "DataIntegrity1");
    menuItem(integrity, "Initialize for MultiPayments", "mnuInitMultiPayClick", {}, true);
    menuItem(integrity, "No PPSN Submit Settings", "mnuInit_SubmitDetailsClick");
    menuItem(integrity, "Update all from RPN", "mnuUpdAllRPNsClick");
    menuItem(integrity, "Check RPN Numbers", "mnuRPNnumsClick");
    menuItem(integrity, "Initalize Nulls", "mnuInitalizeNulls1Click");
    menuItem(supportMenu_, "Re-enable Notify New", "mnuReEnableNotifyNewClick");
    menuItem(supportMenu_, "Recall Deleted Payments", "RecallDeletedPayments1Click");
}

void TMainForm25::buildToolBar() {
    toolBar_ = new QToolBar(QStringLiteral("Tool bar"), this);
    toolBar_->setObjectName(QStringLiteral("ToolBarPanel"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar_->setIconSize(QSize(32, 32));
    // Together with the window's context-menu policy, this removes every way for the user to hide
    // the tool bar.
    toolBar_->toggleViewAction()->setVisible(false);
    toolBar_->setMouseTracking(true);
    // The filter on the bar itself catches mouse moves over its empty parts and puts back the
    // default hint.
    toolBar_->installEventFilter(this);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    for (const ToolButtonDef& def : kToolButtons) {
        QAction* a =
            toolBar_->addAction(style()->standardIcon(def.icon), QString::fromUtf8(def.caption));
        a->setObjectName(QString::fromLatin1(def.name));
        registerAction(def.handler, a);
        // The button widget takes the action's object name, so `ToolButtonHint` can be looked up
        // by it. Its own filter catches Enter and Hover.
        if (QWidget* w = toolBar_->widgetForAction(a)) {
            w->setObjectName(QString::fromLatin1(def.name));
            w->setMinimumWidth(84);
            w->installEventFilter(this);
        }
    }
    // Hidden until `ShowCompanyMenus` shows it.
    toolBar_->setVisible(false);  // shown while a company is open
}

void TMainForm25::buildStatusBar() {
    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(false);
    // A width of 0 gives the last panel stretch factor 1, so it takes the remaining space. Panel 2
    // shows the date and panel 3 the hints.
    const int widths[] = {60, 140, 110, 0};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(sb);
        panel->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        if (widths[i] > 0) panel->setMinimumWidth(widths[i]);
        sb->addPermanentWidget(panel, widths[i] > 0 ? 0 : 1);
        statusPanels_.push_back(panel);
    }
}

QLabel* TMainForm25::statusPanel(int index) const {
    // An out-of-range index gives nullptr, and every caller here checks for it.
    if (index < 0 || index >= static_cast<int>(statusPanels_.size())) return nullptr;
    return statusPanels_[static_cast<std::size_t>(index)];
}

void TMainForm25::setHintText(const std::string& text) {
    if (QLabel* p = statusPanel(3)) p->setText(Q(text));
}

// ---------------------------------------------------------------------------
// Commands

std::vector<QAction*> TMainForm25::commandActions(std::string_view handler) const {
    // Returns a copy of the list. An unknown handler gives an empty list, so loops over it do
    // nothing.
    auto it = commands_.find(handler);
    if (it == commands_.end()) return {};
    return it->second.actions;
}

QAction* TMainForm25::command(std::string_view handler) const {
    auto it = commands_.find(handler);
    // The first registered action: for menu commands, the menu item.
    if (it == commands_.end() || it->second.actions.empty()) return nullptr;
    return it->second.actions.front();
}

bool TMainForm25::setCommandHandler(std::string_view handler, std::function<void()> fn) {
    auto it = commands_.find(handler);
    // Returns false for a name no action registered; nothing is stored then.
    if (it == commands_.end()) return false;
    it->second.handler = std::move(fn);
    // Setting or clearing a handler changes whether every action of the command is wired, so each
    // one is re-evaluated.
    for (QAction* a : it->second.actions) updateEnabled(a);
    // A new handler can change whether Tax Calendar is enabled, which moves Ctrl+A.
    updateSharedShortcut();
    return true;
}

bool TMainForm25::hasCommandHandler(std::string_view handler) const {
    auto it = commands_.find(handler);
    return it != commands_.end() && static_cast<bool>(it->second.handler);
}

std::vector<std::string> TMainForm25::commandNames() const {
    std::vector<std::string> names;
    for (const auto& [name, cmd] : commands_) names.push_back(name);
    return names;
}

// Finds an action from a path such as "Reports > HR Reports > Holidays". Each part is matched
// against captions with mnemonics and shortcut text removed. The first match on each level wins,
// and hidden actions are found too.
QAction* TMainForm25::menuItem(std::string_view path) const {
    QStringList parts = Q(path).split(QStringLiteral(" > "));
    for (QString& p : parts) p = p.trimmed();
    if (parts.isEmpty()) return nullptr;
    QList<QAction*> level;
    // A leading "Support" selects the pop-up, which no bar title leads to.
    if (parts.front() == QStringLiteral("Support")) {
        level = supportMenu_->actions();
        parts.removeFirst();
    } else {
        level = menuBar()->actions();
    }
    QAction* found = nullptr;
    for (int i = 0; i < parts.size(); ++i) {
        found = nullptr;
        for (QAction* a : level) {
            if (a->isSeparator()) continue;
            if (PlainCaption(a->text()) == parts[i]) {
                found = a;
                break;
            }
        }
        if (!found) return nullptr;
        if (i + 1 < parts.size()) {
            // Every part but the last must name a submenu; otherwise there is no match.
            if (!found->menu()) return nullptr;
            level = found->menu()->actions();
        }
    }
    return found;
}

void TMainForm25::setStateEnabled(QAction* action, bool enabled, const QString& why) {
    // A null action is ignored.
    if (!action) return;
    action->setProperty(kStateEnabled, enabled);
    // The reason is cleared on enabling, so a stale one cannot come back later.
    action->setProperty(kStateWhy, enabled ? QString() : why);
    updateEnabled(action);
}

void TMainForm25::updateEnabled(QAction* action) {
    const QString handler = action->property(kHandlerName).toString();
    // An action with no handler name, or with a name whose command has no handler, is unwired.
    const bool wired = !handler.isEmpty() && hasCommandHandler(handler.toStdString());
    const bool stateOn = action->property(kStateEnabled).toBool();
    // Example: "Close1Click" while no company is open is wired but its state is off, so it is
    // disabled and its tooltip reads "No company is open".
    action->setEnabled(wired && stateOn);
    // A blank tooltip falls back to the caption.
    const QString why = stateOn ? QString() : action->property(kStateWhy).toString();
    action->setToolTip(why);
    action->setStatusTip(why);
    // An action's change can flip a submenu whose last usable entry it was.
    updateSubmenus(action);
}

void TMainForm25::updateSubmenus(QAction* action) {
    for (QObject* owner : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(owner);
        if (!menu) continue;
        QAction* entry = menu->menuAction();
        // Only menus inside menus: the menu bar's own titles stay usable.
        bool nested = false;
        // A submenu's entry is associated with a QMenu only when the submenu sits inside another
        // menu. Titles on the menu bar are associated with the bar alone and are skipped.
        for (QObject* o : entry->associatedObjects()) nested = nested || qobject_cast<QMenu*>(o);
        if (!nested) continue;
        bool any = false;
        // A submenu counts as usable while it has at least one visible, enabled item that is not a
        // separator.
        for (QAction* a : menu->actions())
            any = any || (!a->isSeparator() && a->isVisible() && a->isEnabled());
        // The walk upward stops at the first entry that does not change. When it does change, the
        // parent menus holding it are checked in turn. Example: disabling every item of "Data
        // Updates" disables that entry, and then "Maintenance" if it has nothing else usable.
        if (entry->isEnabled() == any) continue;
        entry->setEnabled(any);
        updateSubmenus(entry);
    }
}

// About and Tax Calendar share Ctrl+A; the key goes to Tax Calendar while
// that command can run, else to About, and only the command it runs shows
// it in the menu.
void TMainForm25::updateSharedShortcut() {
    QAction* about = command("About1Click");
    QAction* taxCalendar = command("TaxCalendar1Click");
    if (!about || !taxCalendar) return;
    // With no company open the Utilities menu is hidden, so Ctrl+A goes to About even if Tax
    // Calendar has a handler.
    const bool calendarUsable =
        taxCalendar->isEnabled() && utilitiesMenu_->menuAction()->isVisible();
    const QKeySequence key(Qt::CTRL | Qt::Key_A);
    if (calendarUsable) {
        // The menu names the key beside the one command it runs.
        about->setShortcut(QKeySequence());
        about->setText(QStringLiteral("&About"));
        taxCalendar->setShortcut(key);
    } else {
        about->setText(QStringLiteral("&About"));
        about->setShortcut(key);
    }
}

void TMainForm25::openUrl(const std::string& url) {
    // A non-empty result is the reason the link could not be opened.
    const std::string why = program_.openUrl(url);
    if (!why.empty()) CurrentPrompter().warning(LinkFailureText(url, why), kProgramTitle);
}

// Runs a command by name from code, as the PPSN and submit steps do. A name without a handler is
// silently skipped.
void TMainForm25::runCommandHandler(std::string_view handler) {
    auto it = commands_.find(handler);
    if (it == commands_.end() || !it->second.handler) return;
    // Copied for the same reason as in `registerAction`: the handler may replace its own entry.
    const std::function<void()> fn = it->second.handler;
    fn();
}

void TMainForm25::wireOwnCommands() {
    // Goes through `closeEvent`, so Exit asks the same questions as closing the window.
    setCommandHandler("cmdCloseClick", [this] { close(); });
    setCommandHandler("Close1Click", [this] { Close1Click(); });
    // Without a chooser there is nothing to open with, so "Open Company" stays disabled.
    if (chooserGiven_) setCommandHandler("Open1Click", [this] { Open1Click(); });
    setCommandHandler("About1Click", [this] { About1Click(); });
    setCommandHandler("Other1Click", [this] { Other1Click(); });

    const std::string maker = kMakerSite;
    const std::pair<const char*, std::string> pages[] = {
        {"mnuOnlineWhatsNewClick", maker + "/payroll-updates-2025/"},
        {"mnuROSStatusClick", maker + "/payroll-support/ros-status/"},
        {"TallyvaneSupportwebsite1Click", maker + "/payroll-support"},
        // The remote-support page, never the client program itself: nothing
        // downloaded is started from here.
        {"mnuRemoteSupportClick", maker + "/payroll-support/remote-support/"},
        {"Revenuewebsite1Click",
         std::string(kRevenueSite) + "/en/tax-professionals/ebrief/2018/no-2102018.aspx"},
        {"mnuRenewROSCertClick", maker + "/payroll-support/ros-password-update-digital-cert/"},
        {"RevenueOnlineServiceROS1Click", std::string(kRosSite) + "/"},
        {"DeptofSocialWelfare1Click",
         std::string(kGovernmentSite) + "/en/organisation/department-of-social-protection/"},
    };
    // Each handler captures its own copy of the address, so it outlives the `pages` array.
    for (const auto& [handler, url] : pages) {
        const std::string target = url;
        setCommandHandler(handler, [this, target] { openUrl(target); });
    }

    setCommandHandler("EmailSupport1Click", [this] {
        // Subject and body go in as query items, so `FullyEncoded` percent-encodes the spaces and
        // line breaks.
        QUrl mail(QStringLiteral("mailto:") +
                  QString::fromLatin1(kSupportEmailAddress.data(),
                                      static_cast<qsizetype>(kSupportEmailAddress.size())));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("subject"), QStringLiteral("TVY Payroll 2025"));
        query.addQueryItem(QStringLiteral("body"), QStringLiteral("\r\nMy query:"));
        mail.setQuery(query);
        openUrl(mail.toString(QUrl::FullyEncoded).toStdString());
    });
}

// ---------------------------------------------------------------------------
// Menu state

void TMainForm25::applyNoCompanyMenus() {
    // A single space, not an empty name, marks that no company is open.
    session_.SetCompanyName(" ");
    payrollMenu_->menuAction()->setVisible(false);
    reportsMenu_->menuAction()->setVisible(false);
    rosMenu_->menuAction()->setVisible(false);
    utilitiesMenu_->menuAction()->setVisible(false);
    toolBar_->setVisible(false);
    // Backup and Restore are hidden, not just disabled, while no company is open.
    for (const char* h : {"Backup1Click", "Restore1Click"})
        for (QAction* a : commandActions(h)) a->setVisible(false);
    fileCompanySeparator_->setVisible(false);
    for (QAction* a : commandActions("Close1Click"))
        setStateEnabled(a, false, QStringLiteral("No company is open"));
    // Utilities is hidden now, so this gives Ctrl+A to About.
    updateSharedShortcut();
}

void TMainForm25::HideCompanyMenus() {
    // With no company the caption shows the program title and the year folder's name.
    setWindowTitle(Q(kProgramTitle) + QStringLiteral(" ") + Q(kYearFolderName));
    applyNoCompanyMenus();
}

void TMainForm25::ShowCompanyMenus() {
    for (const char* h : {"mnuPaymentEnquiryClick", "mnuEmployeeEnquiryClick"})
        for (QAction* a : commandActions(h)) a->setVisible(true);
    rosMenu_->menuAction()->setVisible(true);
    payrollMenu_->menuAction()->setVisible(true);
    reportsMenu_->menuAction()->setVisible(true);
    toolBar_->setVisible(true);
    fileCompanySeparator_->setVisible(true);
    for (const char* h : {"Backup1Click", "Restore1Click"})
        for (QAction* a : commandActions(h)) a->setVisible(true);
    utilitiesMenu_->menuAction()->setVisible(true);
    utilitiesSeparator_->setVisible(true);
    // `lUseSepa` has just been set by `ApplyCompanyDisplay`, so only the file command that matches
    // the company's payment format is shown.
    for (QAction* a : commandActions("mnuPayPathClick")) a->setVisible(!lUseSepa);
    for (QAction* a : commandActions("mnuSEPAFileClick")) a->setVisible(lUseSepa);
    for (QAction* a : commandActions("Close1Click")) setStateEnabled(a, true);
    QMenu* importMenu = utilitiesMenu_->findChild<QMenu*>(QStringLiteral("ImportLstYear"));
    importMenu->setTitle(QStringLiteral("Import 2024 Data"));
    // The demonstration company may not be restored over or import last year's data. Backing up
    // follows `CompanyMayBeBackedUp`.
    const bool allowed = !session_.DemoCompany();
    for (QAction* a : commandActions("Backup1Click"))
        setStateEnabled(a, CompanyMayBeBackedUp(session_),
                        QString::fromUtf8(kDemoCompanyNotBackedUp.data(),
                                          static_cast<qsizetype>(kDemoCompanyNotBackedUp.size())));
    for (QAction* a : commandActions("Restore1Click"))
        setStateEnabled(a, allowed,
                        QStringLiteral("The demonstration company cannot be restored over"));
    // Disabling every item of the import submenu also disables the submenu's entry, through
    // `updateSubmenus`.
    for (QAction* a : importMenu->actions())
        setStateEnabled(a, allowed,
                        QStringLiteral("The demonstration company cannot import last year's data"));
    // Utilities is visible again, so Ctrl+A goes to Tax Calendar if it has a handler.
    updateSharedShortcut();
}

void TMainForm25::CloseAllForms() {
    mdiArea_->closeAllSubWindows();
}

// ---------------------------------------------------------------------------
// Opening and closing a company

void TMainForm25::Open1Click() {
    // A false result means the user chose to keep the open company, so no other company is
    // offered.
    if (!Close1Click()) return;  // the user kept the open company
    // The chooser's true is not enough: the session must also be active before the company is
    // loaded.
    if (program_.selectCompany() && session_.Active()) LoadOpenedCompany();
}

void TMainForm25::RefreshCompanyDisplay() {
    // A size of 0 or less keeps the current font.
    if (const int size = session_.Switches().FormFontSize(); size > 0) {
        QFont f = font();
        f.setPointSize(size);
        setFont(f);
    }
    CompanyAccount account;
    // If the account cannot be read, a default-constructed account is used.
    if (auto read = company_.readCompanyAccount()) account = *read;

    TestEnvironmentOptions stored;
    stored.pitData = company_.readRosOption("PITData");
    stored.pit3Data = company_.readRosOption("PIT3Data");
    const bool testNumber = revenue_.isTestRegNo(account.empRegNo);
    const TestEnvironmentDetection d = DetectTestEnvironment(stored, account.empRegNo, testNumber);
    lPITCompany = d.pitCompany;
    // Options derived from the registration number are stored, so the next opening finds them as
    // stored flags.
    if (d.writeOptions) {
        company_.writeRosOption("PITData", d.options.pitData);
        company_.writeRosOption("PIT3Data", d.options.pit3Data);
    }
    ApplyCompanyDisplay(account, d.options);
}

void TMainForm25::ApplyCompanyDisplay(const CompanyAccount& account,
                                      TestEnvironmentOptions options) {
    // The name is cut to its first 30 characters before going into the session and the caption.
    session_.SetCompanyName(LeftChars(account.coName, 30));
    // Only an exact "Y" turns on SEPA files.
    lUseSepa = account.useSepa == "Y";
    setWindowTitle(Q(CompanyCaption(session_.CompanyName(), session_.LastActiveCompanyNo(),
                                    session_.DemoCompany(), options)));
    // A pay interval of 0 leaves the program's default interval as it was.
    if (account.payInter != 0) session_.Switches().SetDefaultPayInterval(account.payInter);
    session_.SetRunDate(ClockToday());
    session_.SetRunInterval(-1);
    // Must come after `lUseSepa` is set, because `ShowCompanyMenus` uses it to pick the file
    // command.
    ShowCompanyMenus();
}

void TMainForm25::LoadOpenedCompany() {
    RefreshCompanyDisplay();
    // Outside PIT companies these options are reset to 0 on every opening. Since "ShowOptions" is
    // one of the ways into the support pop-up, that way is closed again.
    if (!lPITCompany) {
        company_.writeRosOption("ShowOptions", 0);
        company_.writeRosOption("SaveJson", 0);
    }
    company_.rearmEmergencyBasisCheck();

    const bool employees = company_.hasEmployees();
    // Creating employees from RPNs and importing last year's data are offered only to a company
    // that has no employees yet.
    for (QAction* a : commandActions("mnuCreateFrmRPNClick")) {
        a->setVisible(!employees);
        setStateEnabled(a, !employees);
    }
    if (QMenu* importMenu = utilitiesMenu_->findChild<QMenu*>(QStringLiteral("ImportLstYear")))
        importMenu->menuAction()->setVisible(!employees);

    Prompter& prompt = CurrentPrompter();
    if (employees) {
        if (revenue_.anyPPSNHasSuffix()) {
            prompt.warning(
                "PPSNs with dual employment X, T or Z suffix have been found.\r\n"
                "These PPSNs must be updated before looking up RPNs\r\nor submitting payments."
                "\r\n\r\nThese PPSNs are no longer used by Revenue.",
                "PPSNs with X, T or Z suffix");
            // Runs the PPSN check if a handler is wired; otherwise only the warning is shown.
            runCommandHandler("mnuCheckPPSNClick");
        }
        const int rollbacks = company_.pendingRollbackCount();
        if (rollbacks > 0)
            prompt.information("Rollback / Replacement awaiting Payment re-entry and Processing: " +
                                   std::to_string(rollbacks) + "\r\n\r\n",
                               "Rollback / Replacement not completed");
        const int payments = revenue_.countOverduePayments();
        const int expenses = revenue_.countOverdueExpenses();
        const std::string overdue = OverdueSubmissionsText(payments, expenses);
        if (!overdue.empty()) prompt.information(overdue, "Outstanding Submissions");
    }

    // While the flag is 1, the check runs at every opening. Once no orphan lines are found, the
    // flag is cleared and the check stops.
    if (company_.readRosOption("OrphanCheck") == 1) {
        const int orphans = revenue_.countOrphanSubmissionLines();
        if (orphans <= 0) {
            company_.writeRosOption("OrphanCheck", 0);
        } else {
            program_.showContactSupport(
                "Orphan Submission Records",
                "Submission records with no matching payment records have been found.\r\n"
                "This indicates that you may have a Duplicate Submission in ROS.\r\n\r\n");
        }
    }
}

// Returns true once the company is closed, or when none was open; `CloseCompany` runs in both
// cases. If the user declines, the matching submit command is run for any pending payroll or
// expense work, and the open company is kept.
bool TMainForm25::Close1Click() {
    PendingWork work;
    if (session_.Active()) {
        work = company_.pendingWork();
        const CloseQuestion q = CloseCompanyQuestion(work);
        // `q.defaultNo` makes No the default answer when work is pending.
        if (!AskConfirm(q.text, q.defaultNo)) {
            if (work.payrollPending()) runCommandHandler("mnuSubmitPayrunClick");
            if (work.expensesPending()) runCommandHandler("mnuSubmitExpBenefitsClick");
            return false;
        }
    }
    CloseCompany();
    return true;
}

void TMainForm25::CloseCompany() {
    // Every step runs even when one before it fails, so that in the end the
    // lock is released and the window shows no company; the first failure
    // is shown afterwards.
    std::string failure;
    // Only std::exception is caught. Each step reports whether it succeeded, and only the first
    // message is kept.
    auto step = [&failure](const std::function<void()>& fn) {
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            if (failure.empty()) failure = e.what();
        }
        return false;
    };
    step([this] { CloseAllForms(); });
    step([this] { revenue_.clearCertificateCache(); });
    // Pending events are handled after the forms close and before the company's files are closed.
    QCoreApplication::processEvents();

    // The marker goes last, once the audit line is written and every table
    // file is closed: a close that stops half-way leaves it in place, so
    // the next opening reindexes and rebuilds.
    const bool wasActive = session_.Active();
    const std::filesystem::path folder = session_.DataPath();
    bool clean = true;
    // The audit line is written only if a company was open.
    if (wasActive) clean = step([this] { company_.writeAudit("Gen", "Close Company", "", "G"); });
    // The step comes first in the `&&`, so the files are closed even when the audit line failed.
    // Otherwise short-circuiting would skip closing them.
    clean = step([this] { company_.closeCompanyFiles(); }) && clean;
    // The marker is removed only when both the audit line and the file close succeeded.
    if (wasActive && clean) step([&folder] { RemoveOpenCompanyMarker(folder, CurrentPrompter()); });
    // These three run whatever failed before them, so the window always ends with no company and
    // the lock released.
    HideCompanyMenus();
    session_.SetActive(false);
    session_.ReleaseLock();
    if (!failure.empty())
        ShowCommandError("Close Company", "The company has been closed, but not cleanly:\r\n\r\n" +
                                              failure +
                                              "\r\n\r\nIt will be checked and reindexed when it is "
                                              "next opened.");
}

void TMainForm25::ShowCommandError(std::string_view caption, std::string_view text) {
    // Errors thrown by the prompt itself are swallowed, because the close has already completed.
    try {
        CurrentPrompter().error(text, caption);
    } catch (const std::exception&) {
        // Nothing more can be said; the window's state is right regardless.
    }
}

void TMainForm25::RunGuarded(std::string_view caption, const std::function<void()>& fn) {
    RunGuardedHandler(caption, fn);
}

void TMainForm25::ReconcileCompanyState() {
    const bool active = session_.Active();
    const bool held = session_.LockHandle() >= 0;
    const bool pathSet = !session_.DataPath().empty();
    // All three set (a company fully open) or none set (fully closed) are consistent, and nothing
    // is done.
    if (active && held && pathSet) return;
    if (!active && !held && !pathSet) return;
    // A command that failed half-way: whatever it still holds is given back
    // and the window shows no company.
    try {
        // Any other mix is a command that stopped half-way. Its files are closed, with failures
        // ignored, and the lock is released. Example: active with the lock already released still
        // closes the files and hides the menus.
        company_.closeCompanyFiles();
    } catch (const std::exception&) {
    }
    session_.ReleaseLock();
    // Menus are hidden only if the session was active; an inactive session that still held the
    // lock just loses it.
    if (active) {
        session_.SetActive(false);
        HideCompanyMenus();
    }
}

// ---------------------------------------------------------------------------
// Window events

void TMainForm25::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The start-up checks run on the first show only, not each time the window is shown again.
    if (!firstShowDone_) {
        firstShowDone_ = true;
        FormShow();
    }
}

void TMainForm25::FormShow() {
    if (virtualStoreActive()) {
        CurrentPrompter().error(
            "Windows Virtual Store enabled.\r\n\r\nPlease ensure Tallyvane Payroll is run in "
            "Administrator Mode to avoid Windows placing data in Virtual Store",
            "Windows Virtual Store Active");
        // Closing runs the ordinary close sequence with its question; ask
        // once the show itself has finished.
        QTimer::singleShot(0, this, [this] { close(); });
    }
    if (const int size = session_.Switches().FormFontSize(); size > 0) {
        QFont f = font();
        f.setPointSize(size);
        setFont(f);
    }
    setHintText(cDefaultStatMsg);
    // The date goes in panel 2; panel 3 holds the hint text.
    if (QLabel* p = statusPanel(2)) p->setText(Q(ClockToday().toDmy()));
    CreateWorkingFolders(YearFolder());

    // The caption of the auto-check item follows the services' setting. `nullopt` leaves it as
    // built.
    if (const std::optional<bool> autoCheck = program_.autoCheckEnabled())
        for (QAction* a : commandActions("SwitchAutoCheckClick"))
            a->setText(*autoCheck ? QStringLiteral("Switch Off Auto Check")
                                  : QStringLiteral("Switch On Auto Check"));
    // The automatic update check runs once, even if the window is shown again.
    if (!lUpdatesChecked) {
        program_.autoCheckForUpdate();
        lUpdatesChecked = true;
    }
    if (IsNextYearOfferPeriod(ClockNow())) program_.offerNextYearProgram();
}

void TMainForm25::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Runs on gaining activation only, not on losing it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TMainForm25::FormActivate() {
    if (!session_.Active()) {
        if (QLayout* l = layout()) l->activate();
    }
    // Everything after this point runs only on the first activation.
    if (!firstActivation_) return;
    firstActivation_ = false;
    showMaximized();
    program_.checkForLastYear();
    // Called directly rather than as a command, so the chooser is attempted even when "Open
    // Company" has no handler. With no company open, `Close1Click` just clears the state and
    // returns true.
    Open1Click();
}

void TMainForm25::closeEvent(QCloseEvent* event) {
    // A close request that arrives while this one's questions are still open is refused, so the
    // questions are not asked twice.
    if (closing_) {  // a second close request while the questions are open
        event->ignore();
        return;
    }
    closing_ = true;
    bool accept = false;
    // Two questions in turn: close the company, then quit. An exception inside the guard leaves
    // `accept` false, and the window stays open.
    RunGuarded("Exit", [this, &accept] {
        accept = Close1Click();
        if (accept) accept = AskConfirm("Close Tallyvane Payroll?", false);
    });
    closing_ = false;
    if (accept)
        event->accept();
    else
        event->ignore();
}

bool TMainForm25::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    // Enter and Hover on a tool button show its hint. A mouse move over the bar or the background
    // puts back the default text. Mouse moves over a button are ignored, so its hint stays while
    // the pointer is on it.
    if (t == QEvent::Enter || t == QEvent::MouseMove || t == QEvent::HoverEnter) {
        if (watched == toolBar_ || watched == mdiArea_->viewport()) {
            if (t == QEvent::MouseMove) setHintText(cDefaultStatMsg);
        } else if (auto* w = qobject_cast<QWidget*>(watched);
                   w && w->parentWidget() == toolBar_ && t != QEvent::MouseMove) {
            const std::string_view hint = ToolButtonHint(w->objectName().toStdString());
            if (!hint.empty()) setHintText(std::string(hint));
        }
    }
    // The event is always passed on, so this filter never consumes one.
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm25::RaiseFromOtherInstance() {
    // Only the minimised flag is cleared; other state flags such as maximised are kept.
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

bool TMainForm25::Other1Click() {
    // The support pop-up needs an open company.
    if (!session_.Active()) return false;
    const bool allowed =
        company_.readRosOption("ShowOptions") == 1 || lPITCompany || program_.askSupportPassword();
    if (!allowed) return false;
    // Opened at a fixed offset from the window's position.
    supportMenu_->popup(pos() + QPoint(400, 200));
    return true;
}

void TMainForm25::About1Click() {
    TAboutBox box(
        [this](const std::string& url) {
            openUrl(url);
            return true;
        },
        this);
    box.exec();
}

// ---------------------------------------------------------------------------
// About box

TAboutBox::TAboutBox(std::function<bool(const std::string&)> openUrl, QWidget* parent)
    : QDialog(parent), openUrl_(std::move(openUrl)) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 12);
    grid->setHorizontalSpacing(12);

    // Every text label is kept in `labels_`, in creation order, for `texts()`. Plain-text format
    // stops any label text from being read as markup.
    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setTextFormat(Qt::PlainText);
        labels_.push_back(l);
        return l;
    };
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    // The icon spans the title row and the version row.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);

    QLabel* product = label(Q(kProgramTitle));
    QFont big = product->font();
    // The product name is six points larger than the label's default, and bold.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    grid->addWidget(product, 0, 1, 1, 2);

    grid->addWidget(label(QStringLiteral("Version")), 1, 1);
    grid->addWidget(label(Q(kRelease)), 1, 2);
    grid->addWidget(label(QStringLiteral("Operating System:")), 2, 1);
    grid->addWidget(label(QSysInfo::prettyProductName()), 2, 2);

    QLabel* banner = label(QStringLiteral("Payroll software for employers in Ireland"));
    banner->setWordWrap(true);
    grid->addWidget(banner, 3, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("Tallyvane Software")), 4, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("www.tallyvane.ie")), 5, 1, 1, 2);

    EmailLink = new LinkLabel(
        QString::fromLatin1(kInfoEmail),
        [this] {
            // Uses the callback given to the box if there is one, otherwise the kit's `OpenLink`.
            if (openUrl_)
                openUrl_(EmailUrl());
            else
                OpenLink(EmailUrl());
        },
        this);
    EmailLink->setObjectName(QStringLiteral("EmailLink"));
    EmailLink->setToolTip(QStringLiteral("Write to us"));
    grid->addWidget(EmailLink, 6, 1, 1, 2);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    // OK simply accepts the dialog; nothing else depends on the result.
    GuardedConnect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, 7, 2, Qt::AlignRight);
    // Return closes the box, as before the link took the focus.
    ok->setFocus();
}

QStringList TAboutBox::texts() const {
    QStringList out;
    for (const QLabel* l : labels_) out << l->text();
    // The link's caption comes last, after all the plain labels.
    out << EmailLink->caption();
    return out;
}

std::string TAboutBox::EmailUrl() {
    QUrl mail(QStringLiteral("mailto:") + QString::fromLatin1(kInfoEmail));
    QUrlQuery query;
    // Only a subject is added here; the body is left empty.
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Tallyvane Payroll 2025"));
    mail.setQuery(query);
    return mail.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace tv
