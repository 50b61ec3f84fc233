// The main window: its rules (caption, test environment, close question,
// overdue text, offer period, switches), its menu tree and tool bar, the
// command-enable API, and the flows of opening, closing and first show.
#include "ui/shell/main_form.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <QUrl>
#include <QUrlQuery>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "common/layout_check.h"
#include "common/tab_round.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "data/current_period.h"
#include "data/data_path.h"
#include "data/program_switches.h"
#include "platform/prompts.h"
#include "rules/program_today.h"
#include "ui/kit/link_label.h"

namespace tv {
namespace {

// ---------------------------------------------------------------------------
// Rules without a window

TEST(MainFormRules, CompanyCaption) {
    // Each row gives CompanyCaption a name, a company number, the demonstration flag and the two
    // test-environment options, plus the full caption expected. The number is padded to three
    // digits in brackets, so 2 shows as [002] and 112 as [112].
    struct Case {
        const char* name;
        int number;
        bool demo;
        TestEnvironmentOptions options;
        const char* expected;
    };
    // Reading the rows: the demonstration text follows the version bracket. A set option appends
    // its own text straight after the closing bracket, with no space. The first option member
    // alone gives the PIT4 text and the second the PIT3 text. The demonstration text and an option
    // text can appear together.
    const Case cases[] = {
        {"Murphy Bakery",
         2,
         false,
         {0, 0},
         "Tallyvane Payroll 2025 - Murphy Bakery [002] [25.00.00]"},
        {"Demo Company Ltd",
         1,
         true,
         {0, 0},
         "Tallyvane Payroll 2025 - Demo Company Ltd [001] [25.00.00] Demonstration Company Only"},
        {"Test Co",
         12,
         false,
         {0, 1},
         "Tallyvane Payroll 2025 - Test Co [012] [25.00.00]** PIT3 Company"},
        {"Test Co",
         112,
         false,
         {1, 0},
         "Tallyvane Payroll 2025 - Test Co [112] [25.00.00]** PIT4 Company"},
        // Both switched on: the ordinary test environment wins.
        {"Test Co",
         3,
         false,
         {1, 1},
         "Tallyvane Payroll 2025 - Test Co [003] [25.00.00]** PIT3 Company"},
        {"Demo",
         1,
         true,
         {0, 1},
         "Tallyvane Payroll 2025 - Demo [001] [25.00.00] Demonstration Company Only** PIT3 "
         "Company"},
    };
    // The caption is compared whole, so any change to spacing or bracket order fails every row.
    for (const Case& c : cases)
        EXPECT_EQ(CompanyCaption(c.name, c.number, c.demo, c.options), c.expected);
}

// DetectTestEnvironment decides three things from the stored options and the registration number:
// whether the company is a test company, which options it should then hold, and whether those
// options must be written back.
TEST(MainFormRules, TestEnvironmentDetection) {
    // stored is what the company already holds and isTestRegNo is what the revenue check said
    // about regNo. after and write are the options and write flag expected back.
    struct Case {
        TestEnvironmentOptions stored;
        const char* regNo;
        bool isTestRegNo;
        bool pitCompany;
        TestEnvironmentOptions after;
        bool write;
    };
    // A test number with nothing stored gets one option set, chosen by its first character ('8'
    // sets the second member, '9' or 'X' the first), and asks for a write. A production number
    // with nothing stored changes nothing. A stored value of 1 marks a test company and is kept
    // without a write, whatever the number. A stored 2 counts as not set.
    const Case cases[] = {
        {{0, 0}, "8123456TH", true, true, {0, 1}, true},  // ordinary test environment
        {{0, 0}, "9123456TH", true, true, {1, 0}, true},  // next-version test environment
        {{0, 0}, "X123456TH", true, true, {1, 0}, true},
        {{0, 0}, "8123456T", false, false, {0, 0}, false},  // eight characters: production
        {{0, 0}, "1234567T", false, false, {0, 0}, false},
        {{0, 1}, "1234567T", false, true, {0, 1}, false},  // set options are kept as they are
        {{1, 0}, "8123456TH", true, true, {1, 0}, false},
        {{2, 0}, "1234567T", false, false, {2, 0}, false},  // only the value 1 counts
    };
    // The registration number is streamed into each failure message so a failing row can be told
    // apart.
    for (const Case& c : cases) {
        const TestEnvironmentDetection d = DetectTestEnvironment(c.stored, c.regNo, c.isTestRegNo);
        EXPECT_EQ(d.pitCompany, c.pitCompany) << c.regNo;
        EXPECT_EQ(d.options, c.after) << c.regNo;
        EXPECT_EQ(d.writeOptions, c.write) << c.regNo;
    }
}

// CloseCompanyQuestion builds the text and the default button of the question asked before a
// company is closed, from the counts of work still pending.
TEST(MainFormRules, CloseCompanyQuestion) {
    // With an empty PendingWork the plain question is asked and Yes stays the default.
    const CloseQuestion none = CloseCompanyQuestion({});
    EXPECT_EQ(none.text, "Close the current company?");
    EXPECT_FALSE(none.defaultNo);

    // All five counts are non-zero here so that the order of the lines is pinned: rollbacks,
    // payments, expenses, payroll deletes, then expense deletes. Each line is followed by a blank
    // line, and the question comes last.
    PendingWork all;
    all.unsubmittedPayments = 3;
    all.pendingDeletions = 4;
    all.pendingRollbacks = 1;
    all.unsubmittedExpenses = 2;
    all.pendingExpenseDeletions = 5;
    const CloseQuestion q = CloseCompanyQuestion(all);
    // Any pending work turns the default answer to No.
    EXPECT_TRUE(q.defaultNo);
    EXPECT_EQ(q.text,
              "Rollback / Replacement awaiting\r\nPayment re-entry and Processing: 1\r\n\r\n"
              "Payments awaiting submission: 3\r\n\r\n"
              "Expenses/Benefits awaiting submission: 2\r\n\r\n"
              "Payroll submission deletes awaiting submission: 4\r\n\r\n"
              "Expense submission deletes awaiting submission: 5\r\n\r\n"
              "Close company with tasks pending?");

    // With one non-zero count, only its own line and the question appear; the lines for the four
    // zero counts are left out.
    PendingWork onlyExpenseDeletes;
    onlyExpenseDeletes.pendingExpenseDeletions = 1;
    EXPECT_EQ(CloseCompanyQuestion(onlyExpenseDeletes).text,
              "Expense submission deletes awaiting submission: 1\r\n\r\n"
              "Close company with tasks pending?");
}

// OverdueSubmissionsText joins up to two lines with a blank line between them. It gives an empty
// string when both counts are zero.
TEST(MainFormRules, OverdueSubmissionsText) {
    EXPECT_EQ(OverdueSubmissionsText(0, 0), "");
    EXPECT_EQ(OverdueSubmissionsText(1, 0), "Payments pending submission which are overdue : 1");
    EXPECT_EQ(OverdueSubmissionsText(0, 2),
              "Expenses/Benefits pending submission which are overdue : 2");
    EXPECT_EQ(OverdueSubmissionsText(1, 2),
              "Payments pending submission which are overdue : 1\r\n\r\n"
              "Expenses/Benefits pending submission which are overdue : 2");
}

TEST(MainFormRules, NextYearOfferPeriod) {
    // Builds a DateTime from a date and a time of day held as seconds since midnight; 23:59
    // becomes 23*3600 + 59*60 = 86340.
    auto at = [](int y, int m, int d, int h, int min) {
        return DateTime{Date::fromYmd(y, m, d), h * 3600 + min * 60};
    };
    // The checks bracket both ends of the period. It opens one minute after midnight on the first
    // of December, so midnight itself is still outside. It still includes midnight at the start of
    // the last day of March, but not nine o'clock that morning.
    EXPECT_FALSE(IsNextYearOfferPeriod(at(2025, 11, 30, 23, 59)));
    EXPECT_FALSE(IsNextYearOfferPeriod(at(2025, 12, 1, 0, 0)));
    EXPECT_TRUE(IsNextYearOfferPeriod(at(2025, 12, 1, 0, 1)));
    EXPECT_TRUE(IsNextYearOfferPeriod(at(2026, 1, 15, 12, 0)));
    EXPECT_TRUE(IsNextYearOfferPeriod(at(2026, 3, 30, 23, 59)));
    EXPECT_TRUE(IsNextYearOfferPeriod(at(2026, 3, 31, 0, 0)));
    EXPECT_FALSE(IsNextYearOfferPeriod(at(2026, 3, 31, 9, 0)));
}

// Only the exact words count; each test works on switches of its own.
TEST(MainFormRules, CommandLineSwitches) {
    // One switches object is shared by the first checks and the developer-mode ones, so the later
    // checks also show that the ignored words left nothing set.
    ProgramSwitches switches;
    // None of these words is a switch. The developer word counts only in capitals, and the payslip
    // word only as exactly two letters, so "GEE" and "-x" are ignored.
    ApplyCommandLineSwitches(switches, {"quartz", "Quartz", "-x", "GEE"});
    EXPECT_FALSE(switches.DeveloperMode());
    EXPECT_FALSE(switches.IrishPayslips());
    EXPECT_FALSE(switches.BilingualCommandLine());

    // The two-letter word is matched in any case and sets both the payslip switch and the
    // bilingual flag. A fresh object per spelling keeps one spelling's result from hiding
    // another's.
    for (const char* ge : {"GE", "ge", "gE", "Ge"}) {
        ProgramSwitches fresh;
        ApplyCommandLineSwitches(fresh, {"other", ge});
        EXPECT_TRUE(fresh.IrishPayslips()) << ge;
        EXPECT_TRUE(fresh.BilingualCommandLine()) << ge;
    }
    // The word works as the only entry in the list, so the first entry is read as a switch like
    // the others and is not skipped as a program name.
    ApplyCommandLineSwitches(switches, {"QUARTZ"});
    EXPECT_TRUE(switches.DeveloperMode());
    // Developer mode, once on, stays on.
    ApplyCommandLineSwitches(switches, {"other"});
    EXPECT_TRUE(switches.DeveloperMode());

    // The window applies the switches it is created with to its session.
    CompanySession session;
    // The second constructor argument is the list of words; the window applies it to the session
    // it was given, which the checks then read.
    TMainForm25 form(session, {"ge"});
    EXPECT_TRUE(session.Switches().IrishPayslips());
    EXPECT_TRUE(session.Switches().BilingualCommandLine());
}

// ---------------------------------------------------------------------------
// A company behind the window, with everything the window asks recorded.

bool TestRegNo(std::string_view r) {
    // A test number has nine characters, starts with '8', '9' or 'X' and ends in 'H'. "8123456TH"
    // passes, while the eight-character "8123456T" fails on length alone.
    return r.size() == 9 && (r[0] == '8' || r[0] == '9' || r[0] == 'X') && r[8] == 'H';
}

// Stands in for the company, the revenue exchange and the program around
// the window.
class FakeCompany : public CompanyServices, public RevenueServices, public ProgramServices {
public:
    // The default registration number fails TestRegNo, so the company opens as a production
    // company unless a test sets empRegNo. With the default SEPA flag, the standard paypath item
    // is the one shown.
    CompanyAccount account{"Murphy Bakery", "1234567T", "N", 1};
    // The company number that selectCompany puts into the session when the chooser opens; a test
    // that wants another number sets it before opening.
    int number = 2;
    bool demo = false;
    // true leads to the warnings checked after opening; false leaves the ways of starting a
    // company offered in the menus.
    bool employees = false;
    bool ppsnSuffix = false;
    // Counts behind the warnings and checks that follow opening, returned exactly as set.
    int rollbacks = 0;
    int overduePayments = 0;
    int overdueExpenses = 0;
    int orphans = 0;
    // The work reported to the close question; each non-zero count adds a line and makes No the
    // default.
    PendingWork pending;
    std::string pendingFailure;  // thrown by pendingWork() when set
    std::string auditFailure;    // thrown by writeAudit() when set
    // When false, selectCompany still counts the call but returns false without opening anything.
    bool chooserOpens = true;
    int chooserCalls = 0;
    // Called through askSupportPassword. The default refuses; tests replace it to count the asks
    // and choose the answer.
    std::function<bool()> supportPassword = [] { return false; };
    // Empty unless a test sets it, so by default autoCheckEnabled reports no stored choice.
    std::optional<bool> autoCheck;
    int updateChecks = 0;
    bool linksOpen = true;
    // std::less<> is a transparent comparator, so find() can take a string_view without building a
    // std::string. A key never written reads as 0.
    std::map<std::string, int, std::less<>> ros;
    // Every call that changes something is appended here in order. Tests compare the whole
    // sequence, so both missing and extra calls show up.
    std::vector<std::string> calls;
    // The addresses openUrl was asked to open, recorded only when links open.
    std::vector<std::string> urls;

    // The window's own commands that the checks of opening and closing
    // lead to, recorded.
    void wireCommands(TMainForm25& form) {
        // Each handler only records that the command ran. The handlers must be installed through
        // setCommandHandler, because a command without one stays disabled.
        form.setCommandHandler("mnuCheckPPSNClick", [this] { calls.push_back("ppsn check"); });
        form.setCommandHandler("mnuSubmitPayrunClick",
                               [this] { calls.push_back("submit payroll"); });
        form.setCommandHandler("mnuSubmitExpBenefitsClick",
                               [this] { calls.push_back("submit expenses"); });
    }

    // CompanyServices
    std::optional<CompanyAccount> readCompanyAccount() override { return account; }
    int readRosOption(std::string_view key) override {
        // Heterogeneous lookup through the transparent comparator. operator[] has no such
        // overload, which is why writeRosOption converts the key first.
        auto it = ros.find(key);
        return it == ros.end() ? 0 : it->second;
    }
    void writeRosOption(std::string_view key, int v) override {
        // Stores the value and also logs "write key=value", so tests can check both the final
        // value and that a write took place.
        ros[std::string(key)] = v;
        calls.push_back("write " + std::string(key) + "=" + std::to_string(v));
    }
    void rearmEmergencyBasisCheck() override { calls.push_back("rearm"); }
    bool hasEmployees() override { return employees; }
    int pendingRollbackCount() override { return rollbacks; }
    PendingWork pendingWork() override {
        // Throwing here lets a test make the close question impossible to build.
        if (!pendingFailure.empty()) throw std::runtime_error(pendingFailure);
        return pending;
    }
    void writeAudit(std::string_view sec, std::string_view action, std::string_view,
                    std::string_view type) override {
        // Throws before recording, so a failing audit leaves no audit entry in calls.
        if (!auditFailure.empty()) throw std::runtime_error(auditFailure);
        // Only the section, action and type go into the entry; the third argument is ignored. This
        // gives entries such as "audit Gen Close Company G".
        calls.push_back("audit " + std::string(sec) + " " + std::string(action) + " " +
                        std::string(type));
    }
    void closeCompanyFiles() override { calls.push_back("close files"); }

    // RevenueServices
    bool isTestRegNo(std::string_view r) override { return TestRegNo(r); }
    bool anyPPSNHasSuffix() override { return ppsnSuffix; }
    int countOverduePayments() override { return overduePayments; }
    int countOverdueExpenses() override { return overdueExpenses; }
    int countOrphanSubmissionLines() override { return orphans; }
    void clearCertificateCache() override { calls.push_back("clear certificate"); }

    // ProgramServices
    bool selectCompany() override {
        // Counted before chooserOpens is checked, so a refused chooser still shows as a call.
        ++chooserCalls;
        if (!chooserOpens) return false;
        // Opening marks the shared session active under the chosen number and sets its
        // demonstration flag; this is how the window learns which company is open.
        tvtest::Session().SetActive(true, number);
        tvtest::Session().SetDemoCompany(demo);
        return true;
    }
    bool askSupportPassword() override { return supportPassword(); }
    std::string openUrl(const std::string& url) override {
        // A non-empty return is the error text, and an empty string means the link opened. The
        // address is recorded only on success.
        if (!linksOpen) return "The link could not be opened.";
        urls.push_back(url);
        return {};
    }
    std::optional<bool> autoCheckEnabled() override { return autoCheck; }
    void autoCheckForUpdate() override { ++updateChecks; }
    void offerNextYearProgram() override {}
    void checkForLastYear() override {}
    void showContactSupport(std::string_view issue, std::string_view) override {
        calls.push_back("contact support: " + std::string(issue));
    }
};

// Each window test gets its own data root and a prompter that fails on
// anything not scripted.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the home variable at this test's own temporary folder, so every folder the window
        // creates lands there and goes away with it.
        homeEnv_.emplace("TALLYVANE_HOME", dir_.path().string());
        // The session from tvtest::Session() keeps its state from test to test, so the data path
        // and demonstration flag are reset before each one.
        tvtest::Session().SetDataPath({});
        tvtest::Session().SetDemoCompany(false);
    }
    void TearDown() override {
        // Undoes what a test may have left in the shared session, including a lock it still holds,
        // before the home variable is restored.
        tvtest::Session().SetDataPath({});
        tvtest::Session().SetDemoCompany(false);
        tvtest::Session().ReleaseLock();
        homeEnv_.reset();
    }

    // Gives the home variable its folder in SetUp; the folder is removed with the fixture.
    tvtest::TempDir dir_;
    // Records every prompt it is shown, in order; tests read them back through shown() and
    // shownTexts().
    ScriptedPrompter script_;
    // Declared after script_, so it is built once script_ exists. Members are destroyed in reverse
    // order, so it is removed before script_ goes away.
    ScopedPrompter installed_{script_};
    // One fake serves as all three services. Tests that need a clean one build a local FakeCompany
    // instead.
    FakeCompany company_;

private:
    // Held in an optional so it can be set in SetUp, once dir_ has a path, and reset in TearDown.
    std::optional<tvtest::ScopedEnv> homeEnv_;
};

// The menu tree as text: caption, shortcut, and "[hidden]" where not visible.
void Dump(const QList<QAction*>& actions, int depth, std::string& out) {
    // Walks the actions depth-first, so a submenu's items follow directly under their parent line,
    // two spaces deeper per level.
    for (QAction* a : actions) {
        std::string line(static_cast<std::size_t>(depth) * 2, ' ');
        line += a->isSeparator() ? std::string("---") : a->text().toStdString();
        if (!a->shortcut().isEmpty())
            line += " (" + a->shortcut().toString(QKeySequence::PortableText).toStdString() + ")";
        // isVisible() reports the action's own flag, so hidden items still appear in the dump,
        // with the marker.
        if (!a->isVisible()) line += " [hidden]";
        out += line + "\n";
        // An action that carries a menu is recursed into; this is how "Deductions Report" gets its
        // indented children.
        if (a->menu()) Dump(a->menu()->actions(), depth + 1, out);
    }
}

TEST_F(MainFormTest, MenuTreeWithACompanyOpen) {
    // Built with the session alone, with no company, revenue or program services behind it.
    TMainForm25 form(tvtest::Session());
    // Company 002 was the last one opened.
    tvtest::Session().SetActive(true, 2);
    tvtest::Session().SetActive(false);
    // ApplyCompanyDisplay shows the company menus for the given account without going through the
    // chooser. With the default account, the standard paypath item shows and the SEPA one is
    // hidden.
    form.ApplyCompanyDisplay(company_.account, {});
    std::string tree;
    Dump(form.menuBar()->actions(), 0, tree);
    // The whole tree is compared at once, so adding, moving or renaming any item, or changing a
    // shortcut, means updating this text. "&&" is how a literal ampersand appears in an action's
    // text.
    EXPECT_EQ(tree,
              "File\n"
              "  Open Company\n"
              "  Close Company\n"
              "  ---\n"
              "  Printer Setup [hidden]\n"
              "  Backup\n"
              "  Restore\n"
              "  Import from Last Year [hidden]\n"
              "  ---\n"
              "  E&xit (Ctrl+X)\n"
              "Payroll\n"
              "  &Employees... (Ctrl+E)\n"
              "  &Timesheets... (Ctrl+T)\n"
              "  &Process... (Ctrl+P)\n"
              "  Expenses && &Benefits (Ctrl+B)\n"
              "Reports\n"
              "  Period Summary\n"
              "  YTD Summary\n"
              "  Summary by Date Range\n"
              "  &Weekly Tax Summary\n"
              "  Weekly Dept Analysis [hidden]\n"
              "  &Tax Deduction Cards\n"
              "  Payroll Information\n"
              "  Gross to Net\n"
              "  Deductions [hidden]\n"
              "  Pay Type Analysis\n"
              "  Deductions Report\n"
              "    Employee\n"
              "    Analysis\n"
              "  Payment Enquiry\n"
              "  Employee Enquiry\n"
              "  Payroll Submission Enquiry\n"
              "  Expense/Benefit Submission Enquiry\n"
              "  HR Reports\n"
              "    Department Report\n"
              "    Holidays\n"
              "  PRSA Reports\n"
              "    Providers Detail\n"
              "    Providers Summary\n"
              "    PRSA Statements\n"
              "    PRSA Summary\n"
              "  Create PayPath File (Std 18)\n"
              "  Create SEPA Paypath File [hidden]\n"
              "  Cash Analysis Report\n"
              "  CSO  EHECS\n"
              "  Employee Statements\n"
              "ROS\n"
              "  Submit Payrun\n"
              "  Submit Expenses && Benefits\n"
              "  Check Payslips Submission\n"
              "  Check Payslips Run Ref\n"
              "  Check Payslips Period Returns\n"
              "  ROS Payslips Re-submit\n"
              "  Payslips Pending Replacements\n"
              "  Check Expense && Benefit Submission\n"
              "  Check Expense && Benefit Run Ref\n"
              "  Monthly Expense/Benefit Report\n"
              "Utilities\n"
              "  Reindex Data Files\n"
              "  Rollback\n"
              "  &Settings... (Ctrl+S)\n"
              "  T&ax Calendar... (Ctrl+A)\n"
              "  &Net to Gross Calculation... (Ctrl+N)\n"
              "  USC Submission Integrity [hidden]\n"
              "  Audit Trail\n"
              "    All Activities\n"
              "    General\n"
              "    Employees\n"
              "    Pay Details\n"
              "  Maintenance\n"
              "    Rebuild Cumulatives\n"
              "    Rebuild Data Files\n"
              "    Compress and Reindex Data Files\n"
              "    Data Updates\n"
              "      Generate IBANs\n"
              "      CSO Analysis Update\n"
              "      Update LPT Nominal\n"
              "      Update all from RPNs\n"
              "      RPN Number Update\n"
              "      Initialize Nulls\n"
              "      Update Rate Codes\n"
              "    Integrity Checks\n"
              "      Check Timesheets\n"
              "      PRSA Duplicate Check\n"
              "      Payment Duplicates Check\n"
              "      Check PPSN suffix\n"
              "    View SMTP Log\n"
              "    Employment IDs\n"
              "  Import 2024 Data\n"
              "    This PC\n"
              "    Backup File\n"
              "  Support\n"
              "    Backup Anonymized Data\n"
              "    Backup and Send Company Data\n"
              "    Other...\n"
              "  ---\n"
              "  Create Employees from RPN\n"
              "  Copy Company Setup\n"
              "Help\n"
              "  Help File (F1)\n"
              "  What's New\n"
              "  Remote Support\n"
              "  E-mail Support\n"
              "  ROS Status\n"
              "  Tallyvane Support website\n"
              "  Check for updates...\n"
              "    Check for Update\n"
              "    Check for Beta Update\n"
              "    Switch off automatic check\n"
              "  Employer's Guide - Revenue website\n"
              "  Renewing ROS Cert\n"
              "  Revenue Online Service (ROS)\n"
              "  Dept of Social Protection website\n"
              "  &About (Ctrl+A)\n");

    // The support pop-up exists as soon as the window is built, although it is only shown through
    // Utilities > Support > Other...; it is dumped the same way.
    std::string support;
    Dump(form.SupportMenu()->actions(), 0, support);
    EXPECT_EQ(support,
              "Development Settings\n"
              "Import Test Employees (PIT)\n"
              "Clear RPNs\n"
              "Get RPNs [hidden]\n"
              "ROS Corrections\n"
              "Missing Submissions\n"
              "Adjustment Submissions\n"
              "Orphan Submissions\n"
              "Data Integrity\n"
              "  Initialize for MultiPayments [hidden]\n"
              "  No PPSN Submit Settings\n"
              "  Update all from RPN\n"
              "  Check RPN Numbers\n"
              "  Initalize Nulls\n"
              "Re-enable Notify New\n"
              "Recall Deleted Payments\n");
}

TEST_F(MainFormTest, WithoutACompanyOnlyFileAndHelpShow) {
    TMainForm25 form(tvtest::Session());
    // Before any company has been opened, the caption has no year; after a company is opened and
    // closed again, the year appears.
    EXPECT_EQ(form.windowTitle(), "Tallyvane Payroll");
    std::vector<std::string> visible;
    for (QAction* a : form.menuBar()->actions())
        if (a->isVisible()) visible.push_back(a->text().toStdString());
    EXPECT_EQ(visible, (std::vector<std::string>{"File", "Help"}));
    // isVisibleTo checks against the window itself, so the result does not depend on the window
    // having been shown.
    EXPECT_FALSE(form.ToolBarPanel()->isVisibleTo(&form));
    EXPECT_FALSE(form.menuItem("File > Backup")->isVisible());
    EXPECT_FALSE(form.menuItem("File > Restore")->isVisible());
    EXPECT_FALSE(form.menuItem("File > Close Company")->isEnabled());
    EXPECT_TRUE(form.menuItem("File > Exit")->isEnabled());
    EXPECT_TRUE(form.menuItem("Help > About")->isEnabled());
    // With no company open, the session's company name is a single space, not an empty string.
    EXPECT_EQ(tvtest::Session().CompanyName(), " ");

    // Open, then close again: back to the same state, with the year in the caption.
    form.ApplyCompanyDisplay(company_.account, {});
    EXPECT_TRUE(form.ToolBarPanel()->isVisibleTo(&form));
    EXPECT_TRUE(form.menuItem("File > Backup")->isVisible());
    // HideCompanyMenus is the way back to the no-company state: company menus and tool bar hidden,
    // Close Company disabled again.
    form.HideCompanyMenus();
    EXPECT_EQ(form.windowTitle(), "Tallyvane Payroll 2025");
    EXPECT_FALSE(form.ToolBarPanel()->isVisibleTo(&form));
    EXPECT_FALSE(form.menuItem("Payroll")->isVisible());
    EXPECT_FALSE(form.menuItem("Utilities")->isVisible());
    EXPECT_FALSE(form.menuItem("File > Backup")->isVisible());
    EXPECT_FALSE(form.menuItem("File > Close Company")->isEnabled());
    // The last-year import item stays hidden through the whole open-and-close cycle.
    EXPECT_EQ(form.menuItem("File > Import from Last Year")->isVisible(), false);
}

TEST_F(MainFormTest, ToolBarButtonsAndHints) {
    // Each tool-bar button is an action that shares its handler name with a menu item, so wiring
    // one wires both.
    TMainForm25 form(tvtest::Session());
    struct Button {
        const char* name;
        const char* caption;
        const char* handler;
    };
    const Button buttons[] = {
        {"cmdEmployee", "Employees", "cmdEmployeeClick"},
        {"btnLookupRPN", "RPN Lookup", "btnLookupRPNClick"},
        {"cmdTime", "Timesheets", "cmdTimeClick"},
        {"cmdProcess", "Process", "cmdProcessClick"},
        {"btnSubmitPayroll", "Submit Payrun", "btnSubmitPayrollClick"},
        {"cmdReports", "Print Payslips", "cmdReportsClick"},
        {"cmdEmailPayslips", "Email Payslips", "cmdEmailPayslipsClick"},
        {"cmdSettings", "Settings", "cmdSettingsClick"},
        {"cmdClose", "Exit", "cmdCloseClick"},
    };
    // The bar holds exactly these nine actions in this order; a button that is added or moved must
    // be added here too.
    const QList<QAction*> actions = form.ToolBarPanel()->actions();
    ASSERT_EQ(actions.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(actions[i]->objectName().toStdString(), buttons[i].name);
        EXPECT_EQ(actions[i]->text().toStdString(), buttons[i].caption);
        // commandActions returns every action that runs the named handler, and the button must be
        // among them.
        const auto same = form.commandActions(buttons[i].handler);
        EXPECT_NE(std::find(same.begin(), same.end(), actions[i]), same.end()) << buttons[i].name;
    }
    // The tool-bar button and its menu twin are one command.
    EXPECT_EQ(form.commandActions("cmdEmployeeClick").size(), 2u);
    EXPECT_EQ(form.commandActions("cmdCloseClick").size(), 2u);

    const std::string employees =
        "This Section stores and displays all the information about each employee such as "
        "name and address, holidays and bank details";
    const std::string timesheets =
        "The Time sheets section is used to enter information about hours, and other payments "
        "for each employee";
    const std::string settings =
        "The Settings section is used to enter information Pay rates, departments, passwords etc.";
    const std::pair<const char*, std::string> hints[] = {
        {"cmdEmployee", employees},
        {"btnLookupRPN", timesheets},
        {"cmdTime", timesheets},
        {"cmdProcess",
         "The Process section is used to perform the pay calculations. WARNING - Make sure you "
         "have a valid backup!!"},
        {"btnSubmitPayroll", ""},
        {"cmdReports",
         "The Payslips section is used to print payslips. Payslips can be printer as a group or "
         "individually"},
        {"cmdEmailPayslips", settings},
        {"cmdSettings", settings},
        {"cmdClose",
         "Exit the program. After each payroll run,   make sure you have a valid backup!!"},
    };
    // The text the status panel returns to when the pointer moves onto the bar itself.
    form.cDefaultStatMsg = "default";
    for (const auto& [name, hint] : hints) {
        // Reset before each Enter, so the check can tell a hint that was written from one left
        // over from the previous button.
        form.statusPanel(3)->setText("before");
        QWidget* button = form.ToolBarPanel()->findChild<QWidget*>(name);
        ASSERT_NE(button, nullptr) << name;
        // Hovering is simulated by sending Enter straight to the button widget, found by the
        // action's object name.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(button, &enter);
        // A button without a hint leaves the panel as it was.
        EXPECT_EQ(form.statusPanel(3)->text().toStdString(), hint.empty() ? "before" : hint)
            << name;
    }
    // A mouse move delivered to the bar itself puts the default message back.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form.ToolBarPanel(), &move);
    EXPECT_EQ(form.statusPanel(3)->text(), "default");
}

TEST_F(MainFormTest, CommandsStayDisabledUntilWired) {
    // Every command starts disabled. It is enabled only once it has a handler and the window's
    // state allows it.
    TMainForm25 form(tvtest::Session());
    form.ApplyCompanyDisplay(company_.account, {});

    // Work of later layers: present in the menus, not offered yet.
    for (const char* h :
         {"cmdEmployeeClick", "cmdTimeClick", "cmdProcessClick", "btnSubmitPayrollClick",
          "cmdSettingsClick", "Backup1Click", "mnuPackFilesClick", "Open1Click", "Contents1Click",
          "mnuShowDevClick", "SwitchAutoCheckClick"}) {
        // Each name must still reach at least one action, so the loop cannot pass merely because a
        // name disappeared.
        ASSERT_FALSE(form.commandActions(h).empty()) << h;
        for (QAction* a : form.commandActions(h)) EXPECT_FALSE(a->isEnabled()) << h;
    }
    // Unknown names are refused with false rather than created, and command() then finds nothing.
    EXPECT_FALSE(form.setCommandHandler("NoSuchCommandClick", [] {}));
    EXPECT_EQ(form.command("NoSuchCommandClick"), nullptr);

    int runs = 0;
    // Setting a handler enables both of the command's actions at once. Triggering each runs the
    // same handler, hence two runs.
    ASSERT_TRUE(form.setCommandHandler("cmdEmployeeClick", [&runs] { ++runs; }));
    EXPECT_TRUE(form.hasCommandHandler("cmdEmployeeClick"));
    for (QAction* a : form.commandActions("cmdEmployeeClick")) {
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
    }
    EXPECT_EQ(runs, 2);

    // A wired command still follows the window's state: Backup is not
    // offered for the demonstration company, nor Close without a company.
    form.setCommandHandler("Backup1Click", [] {});
    EXPECT_TRUE(form.command("Backup1Click")->isEnabled());
    tvtest::Session().SetDemoCompany(true);
    form.ShowCompanyMenus();
    // ShowCompanyMenus re-reads the session's demonstration flag, which is how the refusal appears
    // without building a new window.
    EXPECT_FALSE(form.command("Backup1Click")->isEnabled());
    // ... and says why, in its tooltip and the status bar.
    EXPECT_EQ(form.command("Backup1Click")->toolTip(),
              "The demonstration company cannot be backed up");
    EXPECT_EQ(form.command("Backup1Click")->statusTip(),
              "The demonstration company cannot be backed up");
    // A submenu whose items are all refused is refused itself.
    QAction* importMenu = form.menuItem("Utilities > Import 2024 Data");
    ASSERT_NE(importMenu, nullptr);
    // Wiring an item of the submenu is not enough while the demonstration company refuses it.
    form.setCommandHandler("ImportLstYearClick", [] {});
    EXPECT_FALSE(importMenu->isEnabled());
    form.HideCompanyMenus();
    // With no company open, Close is refused, and the tooltip and status tip both carry the
    // reason.
    EXPECT_FALSE(form.command("Close1Click")->isEnabled());
    EXPECT_EQ(form.command("Close1Click")->toolTip(), "No company is open");
    EXPECT_EQ(form.command("Close1Click")->statusTip(), "No company is open");
    tvtest::Session().SetDemoCompany(false);
    form.ShowCompanyMenus();
    EXPECT_TRUE(form.command("Backup1Click")->isEnabled());
    EXPECT_TRUE(form.command("Close1Click")->isEnabled());
    // Once a command is allowed again, the status tip is cleared and the tooltip returns to the
    // plain caption.
    EXPECT_EQ(form.command("Close1Click")->statusTip(), "");
    EXPECT_EQ(form.command("Backup1Click")->toolTip(), "Backup");
    // One usable item makes the submenu usable again.
    EXPECT_TRUE(importMenu->isEnabled());

    // Open Company comes with a company chooser.
    TMainForm25 withChooser(tvtest::Session(), {}, company_, company_, company_);
    EXPECT_TRUE(withChooser.command("Open1Click")->isEnabled());
}

// Help > Help File is offered with its reason: no help file ships.
TEST_F(MainFormTest, HelpFileSaysThatNoHelpFileShips) {
    TMainForm25 form(tvtest::Session());
    // Checked both before and after a company opens, so the refusal is shown not to depend on
    // company state.
    for (bool open : {false, true}) {
        if (open) form.ApplyCompanyDisplay(company_.account, {});
        QAction* help = form.command("Contents1Click");
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_FALSE(help->isEnabled()) << open;
        // Only the start of the tooltip is fixed, which leaves the rest of the reason free to
        // change.
        EXPECT_TRUE(help->toolTip().startsWith("No help file comes with this program"))
            << help->toolTip().toStdString();
        EXPECT_EQ(help->statusTip(), help->toolTip());
    }
}

// The "why" of a disabled command shows when the pointer rests on it in
// its menu, not only in the status bar.
TEST_F(MainFormTest, MenusShowWhyACommandIsDisabled) {
    TMainForm25 form(tvtest::Session());
    // Backup is wired and the demonstration company is open, which gives a disabled item with a
    // reason to show.
    form.setCommandHandler("Backup1Click", [] {});
    tvtest::Session().SetDemoCompany(true);
    form.ShowCompanyMenus();
    int menus = 0;
    // Every menu with at least one item must have tooltips switched on; otherwise a Qt menu shows
    // no tooltips for its actions.
    for (QMenu* m : form.findChildren<QMenu*>()) {
        if (m->actions().isEmpty()) continue;
        ++menus;
        EXPECT_TRUE(m->toolTipsVisible()) << m->objectName().toStdString();
    }
    // Guards against the loop passing because no menus were found at all.
    EXPECT_GT(menus, 5);
    QAction* backup = form.command("Backup1Click");
    QMenu* menu = nullptr;
    // The menu is found through the action's associated objects, so the test does not depend on
    // the menu's name.
    for (QObject* o : backup->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) menu = m;
    ASSERT_NE(menu, nullptr);
    // The menu must be popped up and laid out before actionGeometry can give the item's place.
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    const QPoint at = menu->actionGeometry(backup).center();
    // A tooltip request is sent at the item's centre, the event Qt sends when the pointer rests
    // there.
    QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
    QApplication::sendEvent(menu, &help);
    EXPECT_EQ(QToolTip::text(), "The demonstration company cannot be backed up");
    // Hides the tooltip and closes the menu so nothing stays open afterwards.
    QToolTip::hideText();
    menu->close();
}

// Tax Calendar and About share Ctrl+A: the key belongs to Tax Calendar
// while it can run, else to About.
TEST_F(MainFormTest, SharedCtrlA) {
    // Only About is wired at first, so Ctrl+A has just one command it can reach.
    TMainForm25 form(tvtest::Session());
    int about = 0;
    int calendar = 0;
    form.setCommandHandler("About1Click", [&] { ++about; });
    form.show();
    form.activateWindow();
    // Key presses need a shown and active window; the test stops if activation never comes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // With no company open and Tax Calendar unwired, the key goes to About.
    QTest::keyClick(&form, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(about, 1);

    // A wired Tax Calendar with an open company can run, so it takes the key from About.
    form.setCommandHandler("TaxCalendar1Click", [&] { ++calendar; });
    form.ApplyCompanyDisplay(company_.account, {});
    QTest::keyClick(&form, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(calendar, 1);
    EXPECT_EQ(about, 1);
    // Only Tax Calendar names the key in the menus.
    EXPECT_EQ(form.command("About1Click")->text(), "&About");
    EXPECT_TRUE(form.command("About1Click")->shortcut().isEmpty());
    EXPECT_EQ(form.command("TaxCalendar1Click")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));

    // Closing the company makes Tax Calendar unusable again, and the key returns to About together
    // with its shortcut.
    form.HideCompanyMenus();
    QTest::keyClick(&form, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(about, 2);
    EXPECT_EQ(calendar, 1);
    EXPECT_EQ(form.command("About1Click")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    form.hide();
}

TEST_F(MainFormTest, HelpLinksOpenTheirPages) {
    // The fake serves as all three services, so the links go through openUrl and are recorded.
    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    const std::pair<const char*, const char*> links[] = {
        {"Help > What's New", "https://www.tallyvane.ie/payroll-updates-2025/"},
        {"Help > ROS Status", "https://www.tallyvane.ie/payroll-support/ros-status/"},
        {"Help > Tallyvane Support website", "https://www.tallyvane.ie/payroll-support"},
        {"Help > Employer's Guide - Revenue website",
         "https://www.revenue.ie/en/tax-professionals/ebrief/2018/no-2102018.aspx"},
        {"Help > Renewing ROS Cert",
         "https://www.tallyvane.ie/payroll-support/ros-password-update-digital-cert/"},
        {"Help > Revenue Online Service (ROS)", "https://www.ros.ie/"},
        {"Help > Dept of Social Protection website",
         "https://www.gov.ie/en/organisation/department-of-social-protection/"},
    };
    // Each item must be enabled without setCommandHandler and must open exactly one address. The
    // list is cleared first so one item's address cannot satisfy another item's check.
    for (const auto& [path, url] : links) {
        QAction* a = form.menuItem(path);
        ASSERT_NE(a, nullptr) << path;
        ASSERT_TRUE(a->isEnabled()) << path;
        company_.urls.clear();
        a->trigger();
        ASSERT_EQ(company_.urls.size(), 1u) << path;
        EXPECT_EQ(company_.urls[0], url);
    }

    company_.urls.clear();
    form.menuItem("Help > E-mail Support")->trigger();
    ASSERT_EQ(company_.urls.size(), 1u);
    // The mail link is parsed as a URL so that scheme, path and query are checked separately, with
    // the query values fully decoded.
    const QUrl mail(QString::fromStdString(company_.urls[0]));
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), "support@tallyvane.ie");
    const QUrlQuery q(mail);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), "TVY Payroll 2025");
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), "\r\nMy query:");
}

TEST_F(MainFormTest, AboutBox) {
    std::vector<std::string> opened;
    // The box takes the function that opens addresses; this one records each address and reports
    // success.
    TAboutBox box([&opened](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    EXPECT_EQ(box.windowTitle(), "About");
    // Each expected string must be present as a whole entry of the box's texts.
    const QStringList texts = box.texts();
    for (const char* expected : {"Tallyvane Payroll", "Version", "25.00.00", "Operating System:"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;
    // The entry after the operating-system label holds the system's description, which must not be
    // blank.
    const int os = static_cast<int>(texts.indexOf("Operating System:"));
    ASSERT_GE(os, 0);
    EXPECT_FALSE(texts.value(os + 1).trimmed().isEmpty());

    EXPECT_TRUE(texts.contains("info@tallyvane.ie"));

    // The e-mail link is a stop of the keyboard's round, before OK, which
    // has the focus (Return closes the box); Return, Space, a click and a
    // double click each write one e-mail, and Esc leaves the box.
    box.show();
    // The box is activated directly so the focus checks have a real active window.
    QApplication::setActiveWindow(&box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    QWidget* ok = box.findChild<QPushButton*>("btnOK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), ok);
    // Going round from OK, the keyboard reaches only the e-mail link, and the visual-order check
    // finds nothing out of place.
    EXPECT_EQ(tvtest::TabRound(ok, true), std::vector<QWidget*>{box.EmailLink});
    EXPECT_THAT(tvtest::VisualOrderFaults(&box, ok), ::testing::IsEmpty());
    // Shift+Tab from OK moves focus back to the link, which is then drawn focused in the saved
    // picture.
    QTest::keyClick(ok, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), box.EmailLink);
    QApplication::processEvents();
    // The folder is made first so that save() cannot fail on a missing path.
    std::filesystem::create_directories(TV_FORMS_PNG_DIR);
    ASSERT_TRUE(box.grab().save(QString(TV_FORMS_PNG_DIR) + "/about_box_link_focused.png"));
    QTest::keyClick(box.EmailLink, Qt::Key_Return);
    QTest::keyClick(box.EmailLink, Qt::Key_Space);
    QTest::mouseClick(box.EmailLink, Qt::LeftButton);
    QTest::mouseClick(box.EmailLink, Qt::LeftButton);
    QTest::mouseDClick(box.EmailLink, Qt::LeftButton);
    QTest::mouseRelease(box.EmailLink, Qt::LeftButton);
    // All the key presses and mouse actions together must write exactly four e-mails, all to the
    // same address.
    ASSERT_EQ(opened.size(), 4u);
    for (const std::string& url : opened) EXPECT_EQ(url, opened[0]);
    const QUrl mail(QString::fromStdString(opened[0]));
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), "info@tallyvane.ie");
    EXPECT_TRUE(QUrlQuery(mail).queryItemValue("subject").contains("Tallyvane Payroll"));
    // Escape closes the box and writes nothing more.
    QTest::keyClick(box.EmailLink, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(opened.size(), 4u);
}

// ---------------------------------------------------------------------------
// Opening a company

TEST_F(MainFormTest, OpeningAProductionCompany) {
    // The name is 44 characters long. The session keeps only its first 30, and the caption uses
    // that shortened form.
    company_.account.coName = "Murphy Bakery and Confectionery Supplies Ltd";  // 44 characters
    company_.account.useSepa = "Y";
    // Becomes the session's default pay interval once the company opens.
    company_.account.payInter = 3;
    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    // A submenu is offered while one of its commands can run.
    form.setCommandHandler("ImportFromBackupFile1Click", [] {});
    // Set before opening to show that loading replaces it.
    tvtest::Session().SetRunInterval(1);
    {
        // The run date is reset to today.
        tv::ScopedTodayClock clock(Date::fromYmd(2026, 3, 2));
        // Today is fixed only for the opening, which resets the run date to that day.
        form.Open1Click();
    }

    EXPECT_TRUE(form.CompanyActive());
    EXPECT_FALSE(form.lPITCompany);
    EXPECT_TRUE(form.lUseSepa);
    EXPECT_EQ(tvtest::Session().CompanyName(), "Murphy Bakery and Confectioner");
    EXPECT_EQ(form.windowTitle(),
              "Tallyvane Payroll 2025 - Murphy Bakery and Confectioner [002] [25.00.00]");
    EXPECT_EQ(tvtest::Session().Switches().DefaultPayInterval(), 3);
    // -1 is what loading leaves in place of the 1 set above.
    EXPECT_EQ(tvtest::Session().RunInterval(), -1);
    // Loading resets the run settings; a pay run then starts from the
    // company's current period, here its first (nothing processed), never
    // from the year's last day.
    EXPECT_EQ(tvtest::Session().RunDate(), Date::fromYmd(2026, 3, 2));
    {
        tv::ScopedTodayClock clock(Date::fromYmd(2026, 3, 2));
        // With nothing processed, the tax-year date falls back to the start of the tax year, not
        // to a date taken from today.
        EXPECT_EQ(tv::RunTaxYearDate(tvtest::Session()), Date::fromYmd(2025, 1, 1));
    }
    EXPECT_TRUE(form.ToolBarPanel()->isVisibleTo(&form));
    EXPECT_TRUE(form.menuItem("Reports > Create SEPA Paypath File")->isVisible());
    // A SEPA company gets the SEPA paypath item in place of the standard one.
    EXPECT_FALSE(form.menuItem("Reports > Create PayPath File (Std 18)")->isVisible());
    EXPECT_TRUE(form.menuItem("File > Close Company")->isEnabled());
    // No employees: no warnings, and the ways to start are offered.
    EXPECT_TRUE(script_.shown().empty());
    EXPECT_TRUE(form.menuItem("Utilities > Create Employees from RPN")->isVisible());
    EXPECT_TRUE(form.menuItem("Utilities > Import 2024 Data")->isVisible());
    EXPECT_TRUE(form.menuItem("Utilities > Import 2024 Data")->isEnabled());
    // Opening starts by closing (nothing was open); a production company
    // has its testing options switched off.
    EXPECT_EQ(company_.calls,
              (std::vector<std::string>{"clear certificate", "close files", "write ShowOptions=0",
                                        "write SaveJson=0", "rearm"}));
}

TEST_F(MainFormTest, OpeningATestCompanyRecordsItsEnvironment) {
    // suffix is how the caption must end; the two numbers are the values the opening must write to
    // the "PITData" and "PIT3Data" options.
    struct Case {
        const char* regNo;
        const char* suffix;
        int pitData;
        int pit3Data;
    };
    const Case cases[] = {
        {"8123456TH", "]** PIT3 Company", 0, 1},
        {"9123456TH", "]** PIT4 Company", 1, 0},
        {"X123456TH", "]** PIT4 Company", 1, 0},
    };
    for (const Case& c : cases) {
        // A fresh fake per row, so options written for one number cannot carry into the next row.
        FakeCompany company;
        company.account.empRegNo = c.regNo;
        TMainForm25 form(tvtest::Session(), {}, company, company, company);
        form.Open1Click();
        EXPECT_TRUE(form.lPITCompany) << c.regNo;
        EXPECT_TRUE(form.windowTitle().endsWith(c.suffix)) << form.windowTitle().toStdString();
        // operator[] inserts 0 for a missing key, so a 0 here may also mean the option was never
        // written; the count check below is what proves ShowOptions was left alone.
        EXPECT_EQ(company.ros["PITData"], c.pitData) << c.regNo;
        EXPECT_EQ(company.ros["PIT3Data"], c.pit3Data) << c.regNo;
        // The testing options of a test company are left alone.
        EXPECT_EQ(company.ros.count("ShowOptions"), 0u) << c.regNo;
        // Deactivates the shared session so the next row opens from no company.
        tvtest::Session().SetActive(false);
    }
}

TEST_F(MainFormTest, OpeningTheDemonstrationCompany) {
    // Company 1 with the demonstration flag is what selectCompany will put into the session.
    company_.number = 1;
    company_.demo = true;
    company_.account.coName = "Demonstration Company";
    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    // Both are wired, so their being disabled comes from the demonstration company and not from a
    // missing handler.
    form.setCommandHandler("Backup1Click", [] {});
    form.setCommandHandler("Restore1Click", [] {});
    form.Open1Click();
    EXPECT_TRUE(form.windowTitle().endsWith("[001] [25.00.00] Demonstration Company Only"));
    EXPECT_TRUE(form.menuItem("File > Backup")->isVisible());
    EXPECT_FALSE(form.menuItem("File > Backup")->isEnabled());
    EXPECT_FALSE(form.menuItem("File > Restore")->isEnabled());
    EXPECT_FALSE(form.menuItem("Utilities > Import 2024 Data")->isEnabled());
}

// Utilities > Support > Other... opens the support pop-up only for a
// company that is open, and then without a password only for a test
// company or with "ShowOptions" on.
TEST_F(MainFormTest, SupportPopupGuard) {
    // what labels the row through SCOPED_TRACE; the other fields set up the window's state and
    // give the expected outcome.
    struct Case {
        const char* what;
        bool open;
        const char* regNo;
        int showOptions;  // set after the opening (which clears it)
        bool passwordRight;
        bool expectPopup;
        int expectPasswordAsks;
    };
    const Case cases[] = {
        {"no company", false, "1234567T", 1, true, false, 0},
        {"production, wrong password", true, "1234567T", 0, false, false, 1},
        {"production, support password", true, "1234567T", 0, true, true, 1},
        {"production, ShowOptions on", true, "1234567T", 1, false, true, 0},
        {"test company", true, "8123456TH", 0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCompany company;
        company.account.empRegNo = c.regNo;
        int asks = 0;
        // Counts each ask and gives the answer the row specifies.
        company.supportPassword = [&asks, &c] {
            ++asks;
            return c.passwordRight;
        };
        TMainForm25 form(tvtest::Session(), {}, company, company, company);
        // Rows without an open company never call Open1Click.
        if (c.open) form.Open1Click();
        // Set after opening, because opening a production company writes ShowOptions as 0.
        company.ros["ShowOptions"] = c.showOptions;

        QAction* other = form.menuItem("Utilities > Support > Other...");
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(other->isEnabled());  // wired; the guard decides
        // Triggering the item runs the guard; the pop-up's visibility and the number of password
        // asks show which way it went.
        other->trigger();
        EXPECT_EQ(form.SupportMenu()->isVisible(), c.expectPopup);
        EXPECT_EQ(asks, c.expectPasswordAsks);
        form.SupportMenu()->hide();
        // Other1Click runs the same guard directly and returns whether the pop-up opened.
        EXPECT_EQ(form.Other1Click(), c.expectPopup);
        EXPECT_EQ(form.SupportMenu()->isVisible(), c.expectPopup);
        form.SupportMenu()->hide();
        // Leaves the shared session without a company for the next row.
        tvtest::Session().SetActive(false);
    }
}

TEST_F(MainFormTest, WarningsAfterOpeningACompanyWithEmployees) {
    company_.employees = true;
    company_.ppsnSuffix = true;
    company_.rollbacks = 2;
    company_.overduePayments = 1;
    company_.overdueExpenses = 2;
    // Turns the orphan check on. With three orphans found, the result goes to contact support
    // rather than to a prompt.
    company_.ros["OrphanCheck"] = 1;
    company_.orphans = 3;
    // Three prompts are expected, each answered Ok.
    script_.answer(PromptButton::Ok).answer(PromptButton::Ok).answer(PromptButton::Ok);
    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    // Wired so that the follow-up commands run and are recorded in calls.
    company_.wireCommands(form);
    form.Open1Click();

    // The prompts come in this order: the PPSN warning, the rollback notice, then the overdue
    // submissions.
    const auto& shown = script_.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "PPSNs with X, T or Z suffix");
    EXPECT_EQ(shown[0].icon, PromptIcon::Warning);
    EXPECT_EQ(shown[0].text,
              "PPSNs with dual employment X, T or Z suffix have been found.\r\nThese PPSNs must be "
              "updated before looking up RPNs\r\nor submitting payments.\r\n\r\nThese PPSNs are no "
              "longer used by Revenue.");
    EXPECT_EQ(shown[1].caption, "Rollback / Replacement not completed");
    EXPECT_EQ(shown[1].icon, PromptIcon::Information);
    // The rollback notice uses the same line as the close question for its count, including the
    // trailing blank line.
    EXPECT_EQ(shown[1].text,
              "Rollback / Replacement awaiting Payment re-entry and Processing: 2\r\n\r\n");
    EXPECT_EQ(shown[2].caption, "Outstanding Submissions");
    EXPECT_EQ(shown[2].text, OverdueSubmissionsText(1, 2));

    EXPECT_FALSE(form.menuItem("Utilities > Create Employees from RPN")->isVisible());
    EXPECT_FALSE(form.menuItem("Utilities > Import 2024 Data")->isVisible());
    // After the usual opening steps, the PPSN check command runs, and the orphan finding is passed
    // to contact support under its issue name.
    EXPECT_EQ(company_.calls,
              (std::vector<std::string>{"clear certificate", "close files", "write ShowOptions=0",
                                        "write SaveJson=0", "rearm", "ppsn check",
                                        "contact support: Orphan Submission Records"}));
}

TEST_F(MainFormTest, OrphanCheckSwitchesItselfOffWhenNothingIsFound) {
    // With the check on and nothing found, opening switches the check off again and shows nothing.
    company_.ros["OrphanCheck"] = 1;
    company_.orphans = 0;
    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    form.Open1Click();
    EXPECT_EQ(company_.ros["OrphanCheck"], 0);
    EXPECT_TRUE(script_.shown().empty());
}

// ---------------------------------------------------------------------------
// Closing a company and the program

TEST_F(MainFormTest, DecliningTheCloseOffersThePendingSubmissions) {
    // Two payments and one expense make No the default and lead to both submit commands.
    company_.pending.unsubmittedPayments = 2;
    company_.pending.unsubmittedExpenses = 1;
    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    company_.wireCommands(form);
    form.Open1Click();
    // Cleared so that only the calls made by the close are compared.
    company_.calls.clear();

    // answerDefault takes whatever default the prompt offers, here No.
    script_.answerDefault();  // No is the default with work pending
    EXPECT_FALSE(form.Close1Click());
    ASSERT_EQ(script_.shown().size(), 1u);
    EXPECT_EQ(script_.shown()[0].kind, PromptKind::Confirmation);
    EXPECT_EQ(script_.shown()[0].defaultButton, PromptButton::No);
    EXPECT_EQ(script_.shown()[0].text, CloseCompanyQuestion(company_.pending).text);
    // Declining the close runs the submit command for each kind of pending work, payroll first and
    // then expenses.
    EXPECT_EQ(company_.calls, (std::vector<std::string>{"submit payroll", "submit expenses"}));
    EXPECT_TRUE(form.CompanyActive());
    EXPECT_TRUE(form.ToolBarPanel()->isVisibleTo(&form));

    // Open Company starts with the same close; declined, the chooser stays shut.
    const int chooser = company_.chooserCalls;
    script_.answer(PromptButton::No);
    form.Open1Click();
    EXPECT_EQ(company_.chooserCalls, chooser);
    EXPECT_TRUE(form.CompanyActive());
}

TEST_F(MainFormTest, ExitWithACompanyOpenClosesItProperly) {
    // The data folder for company 002 of the year, with the reindex marker file in it.
    const auto folder = dir_ / "2025" / "002";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Reindex.txt").close();
    tvtest::Session().SetDataPath(folder);
    // A real file descriptor is handed to the session as its lock, so the test can see it being
    // closed.
    const int lock = ::open((folder / "TVYLock.txt").c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(lock, 0);

    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    form.Open1Click();
    tvtest::Session().SetLockHandle(lock);
    company_.calls.clear();

    // Two default answers: Yes to closing the company, then Yes to closing the program.
    script_.answerDefault().answerDefault();
    // close() goes through the window's close event and returns whether the window actually
    // closed.
    EXPECT_TRUE(form.close());
    EXPECT_EQ(script_.shownTexts(),
              (std::vector<std::string>{"Close the current company?", "Close Tallyvane Payroll?"}));
    EXPECT_EQ(script_.shown()[1].defaultButton, PromptButton::Yes);
    EXPECT_FALSE(form.CompanyActive());
    // A clean close deletes the marker.
    EXPECT_FALSE(std::filesystem::exists(folder / "Reindex.txt"));
    EXPECT_EQ(tvtest::Session().LockHandle(), -1);
    // fcntl on a closed descriptor fails and returns -1.
    EXPECT_EQ(::fcntl(lock, F_GETFD), -1);  // the handle is closed
    // The close runs in this order: the certificate is cleared, the close is audited, then the
    // files are closed.
    EXPECT_EQ(company_.calls,
              (std::vector<std::string>{"clear certificate", "audit Gen Close Company G",
                                        "close files"}));
    EXPECT_EQ(form.windowTitle(), "Tallyvane Payroll 2025");
    EXPECT_FALSE(form.ToolBarPanel()->isVisibleTo(&form));
}

TEST_F(MainFormTest, ExitCanBeDeclinedAndAStuckMarkerIsReported) {
    const auto folder = dir_ / "2025" / "003";
    // A marker that cannot be deleted (here: a folder with something in it).
    std::filesystem::create_directories(folder / "REINDEX.TXT" / "inside");
    tvtest::Session().SetDataPath(folder);
    company_.number = 3;
    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    form.Open1Click();

    // Yes to closing the company, Ok to the warning, then No to closing the program.
    script_.answer(PromptButton::Yes).answer(PromptButton::Ok).answer(PromptButton::No);
    // The program close is declined, so the window stays open and close() reports false.
    EXPECT_FALSE(form.close());
    const auto& shown = script_.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, "Company Open Flag File not Removed!");
    EXPECT_EQ(shown[1].icon, PromptIcon::Warning);
    EXPECT_EQ(shown[2].text, "Close Tallyvane Payroll?");
    // The company is closed although the program keeps running.
    EXPECT_FALSE(form.CompanyActive());

    // Without a company, Exit asks only whether to close the program.
    script_.answer(PromptButton::Yes);
    // Only one more prompt appears; with nothing open, no company question is asked.
    EXPECT_TRUE(form.close());
    EXPECT_EQ(script_.shown().back().text, "Close Tallyvane Payroll?");
    EXPECT_EQ(script_.shown().size(), 4u);
}

// ---------------------------------------------------------------------------
// First show and first activation

TEST_F(MainFormTest, FirstShowAndFirstActivation) {
    // The chooser refuses, so the automatic opening on first activation leaves no company open.
    company_.chooserOpens = false;
    company_.autoCheck = false;
    // A reference, so the checks read the counter as it stands at each point.
    const int& updateChecks = company_.updateChecks;
    // The status bar shows the clock's date, after the tax year too.
    tv::ScopedTodayClock clock(Date::fromYmd(2026, 12, 14));
    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    form.show();
    form.activateWindow();
    // When the platform gives no activation, FormActivate is called directly so that the
    // first-activation work still runs.
    if (!QTest::qWaitForWindowActive(&form)) form.FormActivate();

    // The first show creates these three folders under the year folder of the data root.
    for (const char* name : {"Import", "Backups", "Output"})
        EXPECT_TRUE(std::filesystem::is_directory(dir_ / "2025" / name)) << name;
    // Day/month/year order, taken from the fixed clock even though that day lies past the tax
    // year.
    EXPECT_EQ(form.statusPanel(2)->text().toStdString(), "14/12/2026");
    EXPECT_EQ(TaxYearStartDate(), Date::fromYmd(2025, 1, 1));
    // The help file path is built under the year folder; the file itself is not required to exist.
    EXPECT_EQ(HelpFilePath(), dir_ / "2025" / "TVP2025.chm");
    EXPECT_TRUE(form.lUpdatesChecked);
    // One update check ran, and the menu item offers to switch automatic checking on.
    EXPECT_EQ(updateChecks, 1);
    EXPECT_EQ(form.command("SwitchAutoCheckClick")->text(), "Switch On Auto Check");
    // The first activation opens the chooser by itself, once.
    EXPECT_EQ(company_.chooserCalls, 1);
    EXPECT_TRUE(form.isMaximized());
    // A further activation and a hide/show cycle neither reopen the chooser nor repeat the update
    // check.
    form.FormActivate();
    form.hide();
    form.show();
    EXPECT_EQ(company_.chooserCalls, 1);
    EXPECT_EQ(updateChecks, 1);
    form.hide();
}

// Used to reach the virtual-store error on first show.
class VirtualisedMainForm : public TMainForm25 {
public:
    using TMainForm25::TMainForm25;

protected:
    // Every instance of this class reports the virtual store as active.
    bool virtualStoreActive() const override { return true; }
};

TEST_F(MainFormTest, VirtualStoreIsReportedAndTheUserMayStay) {
    // Ok to the error, then No to the offer to close the program.
    script_.answer(PromptButton::Ok).answer(PromptButton::No);
    VirtualisedMainForm form(tvtest::Session());
    form.show();
    // Gives the event loop time to run the first-show work and its prompts.
    QTest::qWait(50);
    const auto& shown = script_.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Windows Virtual Store Active");
    EXPECT_EQ(shown[0].icon, PromptIcon::Error);
    EXPECT_EQ(shown[0].text,
              "Windows Virtual Store enabled.\r\n\r\nPlease ensure Tallyvane Payroll is run in "
              "Administrator Mode to avoid Windows placing data in Virtual Store");
    EXPECT_EQ(shown[1].text, "Close Tallyvane Payroll?");
    // Answering No keeps the window open.
    EXPECT_TRUE(form.isVisible());
    // The rest of the first show ran regardless.
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "2025" / "Output"));
    form.hide();
}

TEST_F(MainFormTest, RaiseFromOtherInstanceRestoresAMinimisedWindow) {
    TMainForm25 form(tvtest::Session());
    form.show();
    form.activateWindow();
    (void)QTest::qWaitForWindowActive(&form);  // the first activation maximises
    form.showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(form.isMinimized());
    // Called as it would be when another instance starts; it brings the window back from
    // minimised.
    form.RaiseFromOtherInstance();
    QApplication::processEvents();
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(form.isVisible());
    form.hide();
}

// With no browser or mail program the Help links showed nothing.
TEST_F(MainFormTest, AHelpLinkThatCannotBeOpenedSaysSoAndWhatToDo) {
    // Every openUrl call now returns an error text.
    company_.linksOpen = false;
    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    // One Ok for the warning shown when the link fails.
    script_.answer(PromptButton::Ok);
    form.menuItem("Help > ROS Status")->trigger();
    ASSERT_EQ(script_.shown().size(), 1u);
    EXPECT_EQ(script_.shown()[0].icon, PromptIcon::Warning);
    // The warning carries the address so the user can open it by hand.
    EXPECT_NE(script_.shown()[0].text.find("https://www.tallyvane.ie/payroll-support/ros-status/"),
              std::string::npos);
    EXPECT_NE(script_.shown()[0].text.find("open the address in a browser yourself"),
              std::string::npos);

    script_.answer(PromptButton::Ok);
    form.menuItem("Help > E-mail Support")->trigger();
    // For the mail link, the warning gives the address to write to instead.
    EXPECT_NE(script_.shown().back().text.find("write to support@tallyvane.ie"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Errors inside commands

// Closing a company let an exception leave the Qt slot: the lock stayed
// held and the window thought a company was open.  Now every step of the
// close runs, the lock is released, the window shows no company, the
// error is shown, and the marker stays for the next opening to reindex.
TEST_F(MainFormTest, AFailingCloseStillReleasesTheCompanyAndSaysWhatFailed) {
    const auto folder = dir_ / "2025" / "004";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Reindex.txt").close();
    tvtest::Session().SetDataPath(folder);
    const int lock = ::open((folder / "TVYLock.txt").c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(lock, 0);
    // The audit step of the close will throw with this text.
    company_.auditFailure = "the audit trail is full";
    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    form.Open1Click();
    tvtest::Session().SetLockHandle(lock);
    company_.calls.clear();

    // The default (Yes) to the close question, then Ok to the error prompt.
    script_.answerDefault().answer(PromptButton::Ok);
    // Triggered through the action, the path a menu click takes, so nothing may escape from it.
    EXPECT_NO_THROW(form.command("Close1Click")->trigger());
    EXPECT_FALSE(form.CompanyActive());
    EXPECT_EQ(tvtest::Session().LockHandle(), -1);
    EXPECT_EQ(::fcntl(lock, F_GETFD), -1);
    EXPECT_FALSE(form.ToolBarPanel()->isVisibleTo(&form));
    // The marker stays in place so the next opening reindexes.
    EXPECT_TRUE(std::filesystem::exists(folder / "Reindex.txt"));
    ASSERT_EQ(script_.shown().size(), 2u);
    EXPECT_EQ(script_.shown()[1].caption, "Close Company");
    EXPECT_EQ(script_.shown()[1].icon, PromptIcon::Error);
    EXPECT_NE(script_.shown()[1].text.find("the audit trail is full"), std::string::npos);
    // The audit threw before its entry was recorded, and the remaining steps still ran.
    EXPECT_EQ(company_.calls, (std::vector<std::string>{"clear certificate", "close files"}));
}

// The same from the window's close button (closeEvent), and a command that
// fails before it has changed anything keeps the company open, as it is.
TEST_F(MainFormTest, ExitAndOtherCommandsShowTheirErrorsInsteadOfThrowing) {
    const auto folder = dir_ / "2025" / "005";
    std::filesystem::create_directories(folder);
    tvtest::Session().SetDataPath(folder);
    const int lock = ::open((folder / "TVYLock.txt").c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(lock, 0);
    // pendingWork() throws, so the close question cannot be built.
    company_.pendingFailure = "the submissions cannot be read";
    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    form.Open1Click();
    tvtest::Session().SetLockHandle(lock);

    // The close question cannot be asked: nothing is closed.
    script_.answer(PromptButton::Ok);
    // The close is refused and the error shown; close() returns false without throwing.
    EXPECT_NO_THROW(EXPECT_FALSE(form.close()));
    EXPECT_NE(script_.shown().back().text.find("the submissions cannot be read"),
              std::string::npos);
    EXPECT_TRUE(form.CompanyActive());
    // The lock is untouched: the session still holds the same descriptor.
    EXPECT_EQ(tvtest::Session().LockHandle(), lock);

    // Any other command that throws.
    form.setCommandHandler("About1Click", [] { throw std::runtime_error("no about box today"); });
    script_.answer(PromptButton::Ok);
    // The error prompt is captioned with the command's own name.
    EXPECT_NO_THROW(form.command("About1Click")->trigger());
    EXPECT_NE(script_.shown().back().text.find("no about box today"), std::string::npos);
    EXPECT_EQ(script_.shown().back().caption, "About");

    // A command that fails after it gave up the lock: the window follows.
    form.setCommandHandler("About1Click", [] {
        tvtest::Session().ReleaseLock();
        throw std::runtime_error("half done");
    });
    script_.answer(PromptButton::Ok);
    EXPECT_NO_THROW(form.command("About1Click")->trigger());
    EXPECT_FALSE(form.CompanyActive());
    EXPECT_FALSE(form.ToolBarPanel()->isVisibleTo(&form));
    // Cleared before the window goes out of scope, so pendingWork() no longer throws from here on.
    company_.pendingFailure.clear();
}

// A picture of the window with a company open, for a person to look at.
// Set TV_SAVE_SCREENSHOT to a file name to keep a copy.
TEST_F(MainFormTest, Screenshot) {
    company_.account.coName = "Murphy Bakery";
    TMainForm25 form(tvtest::Session(), {}, company_, company_, company_);
    form.show();
    form.activateWindow();
    // The first activation opens the company through the chooser.
    if (!QTest::qWaitForWindowActive(&form) || !form.CompanyActive()) form.Open1Click();
    ASSERT_TRUE(form.CompanyActive());
    // showNormal undoes the maximising from the first activation so that the resize takes effect.
    form.showNormal();
    form.resize(1100, 620);
    QApplication::processEvents();
    // LayoutFaults inspects the window as laid out at this size and must find nothing.
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
    const QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), form.width());
    const auto file = dir_ / "mainwindow.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string())));
    // The size check guards against an empty or near-empty image file.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    // The extra copy is made only when the variable names a file, and its result is not checked.
    if (const char* keep = std::getenv("TV_SAVE_SCREENSHOT")) shot.save(QString::fromUtf8(keep));
    // Leaves the shared session with no company for later tests.
    tvtest::Session().SetActive(false);
    form.hide();
}

}  // namespace
}  // namespace tv
