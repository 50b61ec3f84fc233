#pragma once
// The main window: tool bar, menus and status bar, the steps of its first
// show and first activation, loading an opened company into the window
// (caption, test-environment detection, menu state, warnings about pending
// work), closing a company and closing the program.
//
// Commands are QActions known by their handler names ("cmdEmployeeClick",
// "Open1Click", ...).  A command stays disabled until something wires a
// handler to it with setCommandHandler, so the menus never offer a command
// that cannot run yet.  The window's own steps reach code of later layers
// through three interfaces it is given: the open company (CompanyServices),
// the revenue exchange (RevenueServices) and the program around it
// (ProgramServices).  A window created without them uses the session's
// company and skips the steps of the other two.  Where a step leads to one
// of the window's own commands (the PPSN suffix check after opening;
// "Submit Payrun" and "Submit Expenses & Benefits" when a close is
// declined with work pending) it runs that command's handler, if a
// feature has wired one.

#include <QDialog>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "company/company_open.h"
#include "company/company_services.h"
#include "company/revenue_services.h"
#include "data/company_session.h"
#include "data/program_switches.h"
#include "platform/values/date.h"
#include "ui/shell/program_services.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QToolBar;

namespace tv {

class LinkLabel;

// ---------------------------------------------------------------------------
// Process-wide values of the window

// The first day of the edition's tax year, 1 January 2025.
Date TaxYearStartDate();
// The help file: "TVP2025.chm" in the year folder.
std::filesystem::path HelpFilePath();

// ---------------------------------------------------------------------------
// Rules of the window that need no widget

// Applies the command-line switches to `switches`: "GE" in any case
// switches on bilingual payslips (for every company opened), exactly
// "QUARTZ" the developer mode; anything else is ignored.  `args` excludes
// the program's own name.
void ApplyCommandLineSwitches(ProgramSwitches& switches, const std::vector<std::string>& args);

// The revenue service's test environments, as two "ROS" options of the
// company: PIT3Data (the ordinary test environment) and PITData (the
// next-version test environment).  Production when neither is 1.
struct TestEnvironmentOptions {
    int pitData = 0;
    int pit3Data = 0;
    bool operator==(const TestEnvironmentOptions&) const = default;
};

struct TestEnvironmentDetection {
    bool pitCompany = false;         // the company works against a test environment
    TestEnvironmentOptions options;  // the options in force afterwards
    bool writeOptions = false;       // `options` must be written to the company
};

// With either option 1 the company is a test company and nothing changes.
// Otherwise a test registration number (`isTestRegNo`, see IsHRegNo) makes
// it one: a number beginning "9" or "X" selects the next-version
// environment, "8" the ordinary one, and the options are to be written.
TestEnvironmentDetection DetectTestEnvironment(TestEnvironmentOptions stored,
                                               std::string_view empRegNo, bool isTestRegNo);

// "Tallyvane Payroll 2025 - <name> [NNN] [25.00.00]", then
// " Demonstration Company Only" for the demonstration company, then
// "** PIT3 Company" when the ordinary test environment is in use, else
// "** PIT4 Company" when the next-version one is.  `companyName` is used as
// given (the caller cuts it to 30 characters).
std::string CompanyCaption(std::string_view companyName, int companyNo, bool demoCompany,
                           TestEnvironmentOptions options);

// The question asked before a company closes, and whether No is its
// default: the list of pending work and "Close company with tasks
// pending?" (No), else "Close the current company?" (Yes).
struct CloseQuestion {
    std::string text;
    bool defaultNo = false;
};
CloseQuestion CloseCompanyQuestion(const PendingWork& work);

// The "Outstanding Submissions" text for overdue payments and overdue
// expense/benefit rows; empty when both are 0.
std::string OverdueSubmissionsText(int overduePayments, int overdueExpenses);

// True from 1 December 2025 00:00 (exclusive) up to 31 March 2026 00:00
// (inclusive): the time to offer next year's program.
bool IsNextYearOfferPeriod(const DateTime& now);

// Windows may redirect a process's file writes to a private store; there
// is no such thing here, so this is always false.
bool IsUacVirtualized();

// ---------------------------------------------------------------------------
// The main window

class TMainForm25 : public QMainWindow {
    Q_OBJECT
public:
    // Window creation: help file, command-line switches, initial state.
    // `args` excludes the program's own name.  `session` is the open
    // company the window shows; it and the services outlive the window.
    TMainForm25(CompanySession& session, const std::vector<std::string>& args,
                CompanyServices& company, RevenueServices& revenue, ProgramServices& program,
                QWidget* parent = nullptr);
    // Without services: the session's company, no revenue checks, no
    // chooser or start-up steps, links opened by the desktop.
    explicit TMainForm25(CompanySession& session, const std::vector<std::string>& args = {},
                         QWidget* parent = nullptr);
    ~TMainForm25() override;

    CompanySession& session() { return session_; }

    // ---- Commands
    // The actions of a command (menu item and tool-bar button may share a
    // handler); empty for an unknown handler name.
    std::vector<QAction*> commandActions(std::string_view handler) const;
    // The first action of a command; nullptr when unknown.
    QAction* command(std::string_view handler) const;
    // Connects the handler to every action of the command and enables them
    // (as far as the window's state allows).  Returns false for an unknown
    // handler name.
    bool setCommandHandler(std::string_view handler, std::function<void()> fn);
    bool hasCommandHandler(std::string_view handler) const;
    // Every handler name the window knows.
    std::vector<std::string> commandNames() const;
    // A menu item by its captions, e.g. "Utilities > Maintenance > Rebuild
    // Data Files" (mnemonic "&" ignored); also "Support > ..." for the
    // support pop-up menu.  nullptr when there is none.
    QAction* menuItem(std::string_view path) const;

    // ---- Company state
    bool CompanyActive() const { return session_.Active(); }
    int LastActiveCompanyNo() const { return session_.LastActiveCompanyNo(); }
    bool lPITCompany = false;
    bool lUseSepa = false;
    bool lUpdatesChecked = false;
    std::string cDefaultStatMsg;

    // ---- Steps
    // File > Open Company: closes the open company, then the chooser.
    void Open1Click();
    // File > Close Company; true when no company is open afterwards.
    bool Close1Click();
    // The closing sequence without the question: every step runs even when
    // one fails, the lock is released and the window shows no company; a
    // failure is shown and leaves the marker for the next opening.
    void CloseCompany();
    // Runs a command: an exception is shown (captioned with `caption`)
    // instead of leaving the Qt slot, after the window's company state has
    // been brought back in line with what is really open
    // (ReconcileCompanyState).  Every command of the window runs behind
    // this guard.
    void RunGuarded(std::string_view caption, const std::function<void()>& fn);
    // After a command that may have failed half-way: a company counts as
    // open only while its lock is held and the data path points at it;
    // otherwise what is still held is released and the window shows no
    // company.
    void ReconcileCompanyState();
    // Re-reads the company record and rebuilds caption and menu state.
    void RefreshCompanyDisplay();
    // The window's part of it, from the ACCOUNT values and detected options.
    void ApplyCompanyDisplay(const CompanyAccount& account, TestEnvironmentOptions options);
    // What happens after the chooser opened a company.
    void LoadOpenedCompany();
    void ShowCompanyMenus();
    void HideCompanyMenus();
    void CloseAllForms();
    // Another start of the program asked for this window.
    void RaiseFromOtherInstance();
    // The first show's steps (run by the first showEvent) and the
    // activation's (run on every activation; the first one does more).
    void FormShow();
    void FormActivate();
    // Help > About.
    void About1Click();
    // Utilities > Support > Other...: the support pop-up menu.  Nothing
    // while no company is open; at once for a test company or with the
    // company option "ShowOptions" on; otherwise only after the support
    // password.  True when it opened.
    bool Other1Click();

    // ---- Parts of the window
    QMdiArea* mdiArea() const { return mdiArea_; }
    QToolBar* ToolBarPanel() const { return toolBar_; }
    QMenu* SupportMenu() const { return supportMenu_; }
    // Status panels 0 to 3.
    QLabel* statusPanel(int index) const;
    // Text shown for a tool-bar button's hint; empty when it has none.
    static std::string_view ToolButtonHint(std::string_view button);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Overridable so the virtualised-store branch can be exercised.
    virtual bool virtualStoreActive() const { return IsUacVirtualized(); }

private:
    struct OwnServices;
    // What both constructors do once the services are in place.
    void build(const std::vector<std::string>& args);

    CompanySession& session_;
    // The services the window made itself when it was given none; declared
    // before the references that may point into them.
    std::unique_ptr<OwnServices> own_;
    CompanyServices& company_;
    RevenueServices& revenue_;
    ProgramServices& program_;
    // Open Company runs the chooser at once only when the window was given
    // the program's services; otherwise the company feature wires it.
    const bool chooserGiven_;
    struct Command {
        std::vector<QAction*> actions;
        std::function<void()> handler;
    };

    void buildMenus();
    void buildFileMenu(QMenuBar* bar);
    void buildPayrollMenu(QMenuBar* bar);
    void buildReportsMenu(QMenuBar* bar);
    void buildRosMenu(QMenuBar* bar);
    void buildUtilitiesMenu(QMenuBar* bar);
    void buildHelpMenu(QMenuBar* bar);
    void buildSupportMenu();
    QAction* menuItem(QMenu* m, const char* caption, std::string_view handler,
                      const QKeySequence& key = QKeySequence(), bool hidden = false,
                      const char* objectName = nullptr);
    static QMenu* submenu(QMenu* parent, const char* caption, const char* objectName);
    void buildToolBar();
    void buildStatusBar();
    void wireOwnCommands();
    QAction* addMenuItem(QMenu* menu, const QString& caption, std::string_view handler,
                         const QString& objectName, const QKeySequence& shortcut, bool hidden);
    void registerAction(std::string_view handler, QAction* action);
    // A command the state disables says why (`why`) in its tooltip and
    // the status bar.
    void setStateEnabled(QAction* action, bool enabled, const QString& why = {});
    void updateEnabled(QAction* action);
    // A submenu is usable while one of its items is.
    void updateSubmenus(QAction* action);
    void updateSharedShortcut();
    void applyNoCompanyMenus();
    void openUrl(const std::string& url);
    // Runs the handler wired to a command, if any, without its guard.
    void runCommandHandler(std::string_view handler);
    void ShowCommandError(std::string_view caption, std::string_view text);
    void setHintText(const std::string& text);

    std::map<std::string, Command, std::less<>> commands_;
    QMdiArea* mdiArea_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* supportMenu_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* payrollMenu_ = nullptr;
    QMenu* reportsMenu_ = nullptr;
    QMenu* rosMenu_ = nullptr;
    QMenu* utilitiesMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* fileCompanySeparator_ = nullptr;
    QAction* utilitiesSeparator_ = nullptr;
    std::vector<QLabel*> statusPanels_;
    bool firstActivation_ = true;
    bool firstShowDone_ = false;
    bool closing_ = false;
};

// The About box.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(std::function<bool(const std::string&)> openUrl = {},
                       QWidget* parent = nullptr);
    // All texts shown, top to bottom (for tests and screen readers).
    QStringList texts() const;
    // The link that writes to the maker (a click, Return or Space).
    LinkLabel* EmailLink = nullptr;
    // The mailto link it opens.
    static std::string EmailUrl();

private:
    std::function<bool(const std::string&)> openUrl_;
    std::vector<QLabel*> labels_;
};

}  // namespace tv
