// The program as a user meets it, from the program block down to the
// files: a first start on a fresh machine, the demonstration company
// opened through the chooser, closed and opened again, refused to a second
// copy of the program while it is open; a company created, backed up with
// and without a password, deleted and restored from each archive; hostile
// archives refused; the support pop-up menu reached from the Utilities menu.
//
// Every message goes to a scripted prompter.  Dialogs shown through the
// chooser's modal runner are driven by the runner; dialogs that run their
// own event loop (the backup form and its password dialogs) are driven from
// inside that loop by a poll of the active modal window.  No dialog is ever
// left waiting for a user.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "common/company_fixture.h"
#include "common/quiet_settings.h"
#include "common/test_support.h"
#include "common/widget_typing.h"
#include "company/company_open.h"
#include "data/catalogue.h"
#include "data/company_action.h"
#include "data/company_lock.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "data/null_init.h"
#include "platform/app_settings.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "rules/identifiers.h"
#include "ui/company/backup_forms.h"
#include "ui/company/company_select.h"
#include "ui/employees/employee_commands.h"
#include "ui/employees/employee_form.h"
#include "ui/employees/new_employee_form.h"
#include "ui/output/payslip_forms.h"
#include "ui/payrun/pay_run_form.h"
#include "ui/payrun/payrun_dialogs.h"
#include "ui/payrun/process_form.h"
#include "ui/revenue/create_emp_rpn_form.h"
#include "ui/shell/main_form.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using tvtest::LockIsFree;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

using tvtest::ReadBytes;

// A stored field as the value it holds: a blank number is 0 and a blank
// logical false, as every reader takes them (a restore runs the null
// initialisation, which writes them so).
std::string FieldValue(char type, std::string raw) {
    if (type == 'L') return raw == "T" || raw == "t" || raw == "Y" || raw == "y" ? "T" : "F";
    if (type != 'N') return raw;
    raw.erase(0, raw.find_first_not_of(' '));
    if (raw.empty()) return "0";
    if (raw.find('.') != std::string::npos) {
        raw.erase(raw.find_last_not_of('0') + 1);
        if (raw.back() == '.') raw.pop_back();
    }
    return raw == "-0" ? "0" : raw;
}

// Every record of every catalogue table of a company folder: deleted flag,
// field values and memo texts, in record order.
using TableDump = std::map<std::string, std::vector<std::string>>;
TableDump DumpCompany(const fs::path& folder) {
    TableDump dump;
    xbase::Database db(folder);
    for (const CatalogueTable& t : CompanyCatalogue()) {
        auto c = db.cursor(t.name);
        c.setShowDeleted(true);
        std::vector<std::string>& rows = dump[std::string(t.name)];
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) {
            std::string row = c.deleted() ? "*" : " ";
            const auto& fields = c.table().fields();
            for (std::size_t i = 0; i < fields.size(); ++i)
                row += "|" + fields[i].name + "=" +
                       (fields[i].type == 'M' ? c.getMemo(int(i))
                                              : FieldValue(fields[i].type, c.getRaw(int(i))));
            rows.push_back(row);
        }
    }
    db.closeAll();
    return dump;
}

// The audit trail of a closed company as "action|first detail" lines.
std::vector<std::string> AuditActions(const fs::path& folder) {
    std::vector<std::string> lines;
    xbase::Database db(folder);
    auto c = db.cursor("TRANSLOG");
    for (bool ok = c.first(); ok; ok = c.next())
        lines.push_back(c.getString("AudAction") + "|" + c.getString("AudDet1"));
    db.closeAll();
    return lines;
}

// Every message shown so far, for failure output.
std::string Shown(const ScriptedPrompter& p) {
    std::string out;
    for (const Prompt& prompt : p.shown()) out += "\n  " + DescribePrompt(prompt);
    return out;
}

// True when a new opening could take the company's lock now.
// Opens company `companyNo` the way the chooser does, in a second process
// of its own (a second copy of the program); returns "stay" or "opened"
// followed by the texts of the messages it was shown, one per line.
std::string OpenInAnotherProcess(int companyNo) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        ScriptedPrompter prompter([](const std::string&) {});
        prompter.answer(PromptButton::Ok);
        ScopedPrompter installed(prompter);
        CompanyOpenHooks hooks;
        hooks.askPassword = [](int, std::string_view, std::string_view) { return true; };
        CompanySession session;
        const OpenOutcome outcome = OpenCompany(session, companyNo, hooks, tv::CurrentPrompter());
        std::string out = outcome == OpenOutcome::Stay ? "stay" : "opened";
        for (const std::string& text : prompter.shownTexts()) out += "\n" + text;
        const ssize_t written = write(fds[1], out.data(), out.size());
        _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

// An archive holding a real ACCOUNT table and one entry of the given name.
void MakeHostileArchive(const fs::path& zipPath, const std::string& account,
                        const std::string& hostileName) {
    int err = 0;
    zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    const std::string payload = "overwritten";
    zip_source_t* a = zip_source_buffer(za, account.data(), account.size(), 0);
    ASSERT_GE(zip_file_add(za, "ACCOUNT.DBF", a, ZIP_FL_ENC_RAW), 0);
    zip_source_t* h = zip_source_buffer(za, payload.data(), payload.size(), 0);
    ASSERT_GE(zip_file_add(za, hostileName.c_str(), h, ZIP_FL_ENC_RAW), 0) << hostileName;
    const std::string comment = "2025 Hostile Ltd";
    zip_set_archive_comment(za, comment.c_str(), static_cast<zip_uint16_t>(comment.size()));
    ASSERT_EQ(zip_close(za), 0);
}

// Hands every dialog that runs its own event loop (QDialog::exec) to the
// handler, once, from inside that loop.  The next poll is always queued
// before the handler runs, so a dialog opened by the handler (a password
// asked by the backup form) is driven as well.
class ExecDriver {
public:
    explicit ExecDriver(std::function<void(QDialog&)> handler)
        : handler_(std::move(handler)), alive_(std::make_shared<bool>(true)) {
        schedule();
    }
    ~ExecDriver() { *alive_ = false; }
    ExecDriver(const ExecDriver&) = delete;
    ExecDriver& operator=(const ExecDriver&) = delete;

private:
    void schedule() {
        QTimer::singleShot(10, [this, alive = alive_] {
            if (*alive) poll();
        });
    }
    void poll() {
        schedule();
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        for (const QPointer<QWidget>& s : seen_)
            if (s == w) return;
        seen_.emplace_back(w);
        if (auto* d = qobject_cast<QDialog*>(w)) handler_(*d);
    }

    std::function<void(QDialog&)> handler_;
    std::shared_ptr<bool> alive_;
    std::vector<QPointer<QWidget>> seen_;
};

// A fresh machine: the data root is the test's own folder, the program-wide
// settings a file of its own, every message scripted.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { homeEnv_.emplace("TALLYVANE_HOME", (dir_ / "data").string()); }
    void TearDown() override {
        if (program_) CloseCompanyFiles(program_->session());
        program_.reset();
        homeEnv_.reset();
    }

    fs::path year() const { return dir_.path() / "data" / "2025"; }

    // Starts the program; its first activation opens the chooser, which
    // runs the first queued chooser step.
    TMainForm25& start() {
        program_ = std::make_unique<ProgramBlock>(Q((dir_ / "instance").string()));
        EXPECT_TRUE(program_->Start({}));
        TMainForm25* form = program_->mainForm();
        for (int i = 0; i < 100 && !chooserSteps_.empty(); ++i) QTest::qWait(20);
        if (!chooserSteps_.empty()) form->FormActivate();
        QApplication::processEvents();
        EXPECT_TRUE(chooserSteps_.empty()) << "the first activation did not open the chooser";
        return *form;
    }

    void trigger(TMainForm25& form, const char* menuPath) {
        QAction* a = form.menuItem(menuPath);
        ASSERT_NE(a, nullptr) << menuPath;
        ASSERT_TRUE(a->isEnabled()) << menuPath;
        a->trigger();
        QApplication::processEvents();
    }

    // Clicks a chooser button on a company's line.
    static void click(TCompanySelectionForm& chooser, int companyNo, QPushButton* button) {
        chooser.lstCompanies->setCurrentRow(companyNo - 1);
        button->click();
    }

    // The chooser and the dialogs shown through the modal runner.
    int runModal(QDialog& d) {
        d.show();
        if (auto* chooser = qobject_cast<TCompanySelectionForm*>(&d)) {
            if (chooserSteps_.empty()) {
                ADD_FAILURE() << "the chooser was not expected";
            } else {
                auto step = std::move(chooserSteps_.front());
                chooserSteps_.pop_front();
                step(*chooser);
            }
        } else if (auto* del = qobject_cast<TConfirmDelete*>(&d)) {
            dialogs_.push_back("delete: " + del->windowTitle().toStdString());
            tvtest::typeText(del->edtConfirm, QStringLiteral("yes"));  // the edit upper-cases
            del->btnOK->click();
        } else if (auto* pw = qobject_cast<TfrmPasswordDlg*>(&d)) {
            dialogs_.push_back("password: " + pw->windowTitle().toStdString());
            tvtest::typeText(pw->Password, Q(typedPassword_));
            pw->OKBtn->click();
        } else if (std::optional<int> result = moreDialogs_ ? moreDialogs_(d) : std::nullopt) {
            return *result;
        } else {
            ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
        }
        if (d.isVisible()) d.reject();
        return d.result();
    }

    // What the backup form is to do when it next opens.
    struct BackupPlan {
        fs::path folder;       // backup: where to
        std::string password;  // backup: set, restore: typed; "" none
        fs::path restoreFile;  // restore: from
    };

    // The dialogs that run their own event loop.
    void driveExec(QDialog& d) {
        if (auto* form = qobject_cast<TfrmBackup*>(&d)) {
            dialogs_.push_back("backup form: " + form->windowTitle().toStdString());
            if (form->controller().Action_Type == BackupAction::Restore) {
                form->editRestFile->setText(Q(plan_.restoreFile.string()));
                form->btnRestore->click();
            } else {
                form->sLoc->setText(Q(plan_.folder.string()));
                form->chkPassword->setChecked(!plan_.password.empty());
                form->btnBackup->click();
                lastArchive_ = form->controller().archivePath;
            }
            lastInfo_ = form->lblinfo->text().toStdString();
        } else if (auto* set = qobject_cast<TSetPasswordDlg*>(&d)) {
            dialogs_.push_back("set password: " + set->windowTitle().toStdString());
            tvtest::typeText(set->edtPassword, Q(plan_.password));
            tvtest::typeText(set->edtPassword2, Q(plan_.password));
            set->OKBtn->click();
        } else if (auto* ask = qobject_cast<TPasswordDlg*>(&d)) {
            dialogs_.push_back("archive password: " + ask->windowTitle().toStdString());
            tvtest::typeText(ask->Password, Q(plan_.password));
            ask->OKBtn->click();
        } else if (auto* staff = dynamic_cast<TfrmEmployee*>(&d)) {
            dialogs_.push_back("employee form: " + std::to_string(staff->controller().empNo()));
            if (employeeForm_) employeeForm_(*staff);
        } else if (auto* fromRpn = dynamic_cast<TCreateEmpRPNForm*>(&d)) {
            dialogs_.push_back("from RPN: " + fromRpn->windowTitle().toStdString());
        } else if (auto* add = dynamic_cast<TfrmNewEmployee*>(&d)) {
            dialogs_.push_back("new employee: " + add->windowTitle().toStdString());
            if (newEmployee_.empty()) {
                add->btnCancel->click();
            } else {
                tvtest::typeText(add->edtFirstName, Q(newEmployee_));
                tvtest::typeText(add->edtLastName, QStringLiteral("Byrne"));
                tvtest::typeText(add->edtPpsn, Q(PPSNFromNumber(7654321)));
                emit add->edtPpsn->editingFinished();
                add->btnCreate->click();
            }
        } else {
            return;  // shown through the modal runner, driven there
        }
        if (d.isVisible()) d.reject();
    }

    tvtest::TempDir dir_;
    tvtest::QuietSettings settings_{dir_.path()};
    ScriptedPrompter script_{[](const std::string& m) { ADD_FAILURE() << m; }};
    ScopedPrompter installed_{script_};
    std::deque<std::function<void(TCompanySelectionForm&)>> chooserSteps_;
    std::vector<std::string> dialogs_;
    std::string typedPassword_;
    BackupPlan plan_;
    std::string newEmployee_;  // first name typed in the new-employee dialog; "" cancels it
    std::function<void(TfrmEmployee&)> employeeForm_;  // what is done on the employee form
    // A test's own dialogs shown through the modal runner: the dialog's
    // result, or nothing for a dialog it does not drive.
    std::function<std::optional<int>(QDialog&)> moreDialogs_;
    fs::path lastArchive_;
    std::string lastInfo_;
    ScopedModalRunner runner_{[this](QDialog& d) { return runModal(d); }};
    ExecDriver exec_{[this](QDialog& d) { driveExec(d); }};
    std::unique_ptr<ProgramBlock> program_;

private:
    std::optional<tvtest::ScopedEnv> homeEnv_;
};

// ---------------------------------------------------------------------------
// A new user on a fresh machine

TEST_F(EndToEnd, NewUserOpensTheDemonstrationCompanyClosesItAndOpensItAgain) {
    std::vector<std::string> lines;
    chooserSteps_.push_back([&lines](TCompanySelectionForm& c) {
        lines = {c.Line(1), c.Line(2)};
        click(c, 1, c.btnOpen);
    });
    TMainForm25& form = start();

    // The first start made the year folder with everything a user needs.
    for (const char* folder : {"Import", "Backups", "Output", "TVYPay", "001"})
        EXPECT_TRUE(fs::is_directory(year() / folder)) << folder;
    EXPECT_TRUE(CompanyHasAccount(year() / "TVYPay"));
    EXPECT_EQ(lines, (std::vector<std::string>{"001\t-\tTallyvane Demo Bakery Ltd",
                                               "002\t-\t(Company Not In Use)"}));

    // The demonstration company is open, under its caption, with its staff.
    ASSERT_TRUE(form.CompanyActive());
    EXPECT_TRUE(script_.shown().empty()) << Shown(script_);
    EXPECT_EQ(form.windowTitle().toStdString(),
              "Tallyvane Payroll 2025 - Tallyvane Demo Bakery Ltd [001] [25.00.00] "
              "Demonstration Company Only** PIT3 Company");
    EXPECT_TRUE(form.ToolBarPanel()->isVisibleTo(&form));
    EXPECT_FALSE(form.menuItem("File > Backup")->isEnabled());
    {
        xbase::Database& db = program_->session().Data().PayrollData();
        CompanyAction action(db);
        auto account = db.cursor("ACCOUNT");
        ASSERT_TRUE(account.first());
        auto employees = db.cursor("EMPLOYEE");
        std::set<std::int64_t> numbers;
        for (bool ok = employees.first(); ok; ok = employees.next()) {
            numbers.insert(employees.getInt("EMPNO"));
            EXPECT_FALSE(employees.getString("LNAME").empty());
            EXPECT_TRUE(IsValidPPSN(employees.getString("RSINO"))) << employees.getString("RSINO");
        }
        EXPECT_GE(numbers.size(), 3u);
        // Numbered 1..n, and the next number handed out follows them.
        EXPECT_EQ(*numbers.begin(), 1);
        EXPECT_EQ(*numbers.rbegin(), std::int64_t(numbers.size()));
        EXPECT_EQ(account.getInt("NEXTEMP"), std::int64_t(numbers.size()) + 1);
        db.closeAll();
    }
    EXPECT_FALSE(form.menuItem("Utilities > Create Employees from RPN")->isVisible());

    // While it is open the marker is there and a second copy of the
    // program is refused.
    const fs::path demo = year() / "001";
    EXPECT_TRUE(fs::exists(demo / "Reindex.txt"));
    EXPECT_EQ(OpenInAnotherProcess(1), "stay\nAnother user has exclusive use of this company");

    // File > Close Company.
    script_.answerDefault();
    trigger(form, "File > Close Company");
    EXPECT_EQ(script_.shownTexts(), (std::vector<std::string>{"Close the current company?"}));
    EXPECT_FALSE(form.CompanyActive());
    EXPECT_EQ(form.windowTitle(), "Tallyvane Payroll 2025");
    EXPECT_FALSE(form.ToolBarPanel()->isVisibleTo(&form));
    EXPECT_FALSE(fs::exists(demo / "Reindex.txt"));
    EXPECT_EQ(program_->session().LockHandle(), -1);
    EXPECT_TRUE(LockIsFree(demo));

    // File > Open Company: a properly closed company opens without a word.
    chooserSteps_.push_back([](TCompanySelectionForm& c) {
        EXPECT_EQ(c.SelectedCompanyNo(), 1);  // the last company opened
        c.btnOpen->click();
    });
    trigger(form, "File > Open Company");
    ASSERT_TRUE(form.CompanyActive());
    EXPECT_EQ(script_.shown().size(), 1u) << Shown(script_);
    EXPECT_TRUE(fs::exists(demo / "Reindex.txt"));
    EXPECT_EQ(OpenInAnotherProcess(1), "stay\nAnother user has exclusive use of this company");

    // Exit: both questions, then nothing is left behind.
    script_.answerDefault().answerDefault();
    EXPECT_TRUE(form.close());
    EXPECT_EQ(script_.shownTexts(),
              (std::vector<std::string>{"Close the current company?", "Close the current company?",
                                        "Close Tallyvane Payroll?"}));
    EXPECT_FALSE(fs::exists(demo / "Reindex.txt"));
    EXPECT_TRUE(LockIsFree(demo));

    std::vector<std::string> audit = AuditActions(demo);
    ASSERT_GE(audit.size(), 4u);
    audit.erase(audit.begin(), audit.end() - 4);
    EXPECT_EQ(audit, (std::vector<std::string>{"Gen|Open Company", "Gen|Close Company",
                                               "Gen|Open Company", "Gen|Close Company"}));
}

// The quick start of the README, step by step: the demonstration company
// opened, week 1's time sheets added from the weekly employees' pay rates,
// processed, and their payslips written as one PDF.
TEST_F(EndToEnd, QuickStartProcessesWeekOneOfTheDemonstrationCompanyAndWritesItsPayslips) {
    ScopedClock clock(DateTime{Date::fromYmd(2025, 1, 6), 9 * 3600});
    chooserSteps_.push_back([](TCompanySelectionForm& c) { click(c, 1, c.btnOpen); });
    TMainForm25& form = start();
    ASSERT_TRUE(form.CompanyActive());
    // The main window as the README shows it.
    const fs::path png = fs::path(TV_APP_PNG_DIR);
    fs::create_directories(png);
    EXPECT_TRUE(form.grab().save(Q((png / "main_window_demo.png").string())));

    const fs::path payslips = dir_.path() / "Payslips";
    std::vector<std::string> steps;
    moreDialogs_ = [&](QDialog& d) -> std::optional<int> {
        if (auto* run = dynamic_cast<TfrmRunSetting*>(&d)) {
            // Today lies in week 1, so the run date is today.
            steps.push_back("run settings: week " + std::to_string(run->PayWeek()));
            run->btnOKClick();
            return run->result();
        }
        if (auto* sheets = dynamic_cast<TfrmPayRun*>(&d)) {
            steps.push_back("time sheets");
            sheets->btnAutoPay->click();
            sheets->btnClose->click();
            return sheets->result();
        }
        if (auto* process = dynamic_cast<Tfrmprocess*>(&d)) {
            steps.push_back("processing");
            script_.answer(PromptButton::Yes);  // "Timesheets cannot be changed ..."
            process->btnCalcPay->click();
            steps.push_back(process->lblOutcome->text().toStdString());
            return int(QDialog::Accepted);
        }
        if (auto* print = dynamic_cast<TfrmPayOpt*>(&d)) {
            steps.push_back("print payslips: " + print->lblCount->text().toStdString());
            script_.answer(PromptButton::Ok);  // "n payslips output to ..."
            print->btnPDFs->click();
            return int(QDialog::Accepted);
        }
        if (auto* options = dynamic_cast<TfrmPDF_PayslipOpts*>(&d)) {
            options->edtFolder->setText(Q(payslips.string()));
            options->edtFileName->setText(QStringLiteral("Week 1"));
            options->SavePdfOptions();
            return options->result();
        }
        return std::nullopt;
    };

    script_.answerDefault();  // the RPN reminder: nothing looked up yet
    trigger(form, "Payroll > Timesheets...");
    // No RPN look-up; the demonstration company is offered no backup.
    script_.answer(PromptButton::No);
    trigger(form, "Payroll > Process...");
    form.command("cmdReportsClick")->trigger();
    QApplication::processEvents();

    EXPECT_EQ(steps, (std::vector<std::string>{
                         "run settings: week 1", "time sheets", "run settings: week 1",
                         "processing", "2 time sheets processed.", "print payslips: 2 selected"}))
        << Shown(script_);
    EXPECT_EQ(script_.pending(), 0u) << Shown(script_);
    // The two weekly employees' payslips, merged into one file.
    EXPECT_EQ(ReadBytes(payslips / "Week 1.pdf").substr(0, 5), "%PDF-") << Shown(script_);
    EXPECT_EQ(script_.shown().back().text,
              "2 payslips output to \r\n" + (payslips / "Week 1.pdf").string());
}

// A monthly employee of the demonstration company made weekly on the
// employee form, with a week's hours as her hours factor: Auto Add then
// gives her a sheet of that week's hours with the other weekly staff.
TEST_F(EndToEnd, AnEmployeeMadeWeeklyOnTheFormIsAddedByAutoAddWithAWeeksHours) {
    ScopedClock clock(DateTime{Date::fromYmd(2025, 1, 6), 9 * 3600});
    chooserSteps_.push_back([](TCompanySelectionForm& c) { click(c, 1, c.btnOpen); });
    TMainForm25& form = start();
    ASSERT_TRUE(form.CompanyActive());

    employeeForm_ = [](TfrmEmployee& staff) {
        staff.btnNext->click();
        ASSERT_EQ(staff.controller().empNo(), 2);
        auto* period = staff.findChild<QComboBox*>(QStringLiteral("PAYPERIOD"));
        auto* factor = staff.findChild<QLineEdit*>(QStringLiteral("HRSFACT"));
        ASSERT_TRUE(period && factor);
        ASSERT_EQ(period->currentText(), "Monthly");
        period->setFocus();
        QTest::keyClick(period, Qt::Key_W);
        factor->setFocus();
        factor->selectAll();
        tvtest::typeText(factor, QStringLiteral("39"));
        staff.btnSave->click();
    };
    trigger(form, "Payroll > Employees...");
    EXPECT_TRUE(script_.shown().empty()) << Shown(script_);

    std::vector<std::string> steps;
    moreDialogs_ = [&](QDialog& d) -> std::optional<int> {
        if (auto* run = dynamic_cast<TfrmRunSetting*>(&d)) {
            run->btnOKClick();
            return run->result();
        }
        if (auto* sheets = dynamic_cast<TfrmPayRun*>(&d)) {
            sheets->btnAutoPay->click();
            steps.push_back("time sheets");
            sheets->btnClose->click();
            return sheets->result();
        }
        return std::nullopt;
    };
    script_.answerDefault();  // the RPN reminder: nothing looked up yet
    trigger(form, "Payroll > Timesheets...");
    EXPECT_EQ(steps, std::vector<std::string>{"time sheets"});
    EXPECT_EQ(script_.pending(), 0u);
    for (const Prompt& p : script_.shown()) EXPECT_NE(p.caption, "Too Many Hours") << p.text;

    // Her sheet of week 1 holds one line of basic pay for 39 hours.
    xbase::Database& db = program_->session().Data().PayrollData();
    std::vector<std::string> lines;
    auto gross = db.cursor("GROSS");
    for (bool ok = gross.first(); ok && !gross.eof(); ok = gross.next())
        if (gross.getInt("EMPNO") == 2)
            lines.push_back(std::to_string(gross.getInt("WEEKNO")) + " " +
                            TrimBlanks(gross.getString("DESC")) + " " +
                            gross.getMoney("HOURS").toString(2));
    EXPECT_EQ(lines, std::vector<std::string>{"1 Basic Pay 39.00"});
}

// ---------------------------------------------------------------------------
// A company's whole life: created, given an employee, backed up, deleted,
// restored

TEST_F(EndToEnd, ACompanyBackedUpDeletedAndRestoredComesBackRecordForRecord) {
    const fs::path company = year() / "002";
    const std::string password = "Gr\xC3\xA1inne 7";

    // A free line of the chooser creates a company from the template.
    chooserSteps_.push_back([](TCompanySelectionForm& c) { click(c, 2, c.btnOpen); });
    script_.answer(PromptButton::Yes);  // "Create new company?"
    TMainForm25& form = start();
    ASSERT_TRUE(form.CompanyActive());
    EXPECT_EQ(script_.shownTexts(), (std::vector<std::string>{"Create new company?"}));
    EXPECT_EQ(form.windowTitle(), "Tallyvane Payroll 2025 - New Company [002] [25.00.00]");
    EXPECT_TRUE(form.menuItem("File > Backup")->isEnabled());

    // The user names the company and takes on an employee.
    {
        xbase::Database& db = program_->session().Data().PayrollData();
        CompanyAction action(db);
        auto account = db.cursor("ACCOUNT");
        ASSERT_TRUE(account.first());
        account.edit();
        account.setString("CONAME", "Murphy Bakery");
        account.post();
        auto emp = db.cursor("EMPLOYEE");
        emp.append();
        emp.setInt("EMPNO", 1);
        emp.setString("FNAME", "Se\xC3\xA1n");
        emp.setString("LNAME", "\xC3\x93 S\xC3\xBAilleabh\xC3\xA1in");
        emp.setString("RSINO", "1234567T");
        emp.setString("TAXBASIS", "E");
        emp.setDate("STARTDATE", Date::fromYmd(2025, 3, 3));
        emp.setMoney("CUMPAY", Money::fromEuros(1234) + Money::fromCents(56));
        emp.setMemo("NOTES", "Night shift.\r\nKeys returned.");
        emp.setString("EXL_ORD", "N");
        emp.setString("EXT_PRSI", "N");
        ZeroNullFields(emp);  // as every append does; posts the row
        action.commit();
        db.closeAll();
    }
    form.RefreshCompanyDisplay();
    EXPECT_EQ(form.windowTitle(), "Tallyvane Payroll 2025 - Murphy Bakery [002] [25.00.00]");
    script_.answerDefault();
    trigger(form, "File > Close Company");
    ASSERT_FALSE(form.CompanyActive());

    // In the chooser: Backup without and with a password, then Delete, then
    // Open on the freed line makes a new, empty company.
    TableDump atPlainBackup, atLockedBackup;
    fs::path plainArchive, lockedArchive;
    std::vector<std::string> linesAfterDelete;
    bool folderGone = false;
    chooserSteps_.push_back([&](TCompanySelectionForm& c) {
        atPlainBackup = DumpCompany(company);
        plan_ = {dir_ / "plain", "", {}};
        script_.answer(PromptButton::Yes)
            .answer(PromptButton::Ok);  // "Backup ...", "Backup Complete."
        click(c, 2, c.btnBackup);
        plainArchive = lastArchive_;

        atLockedBackup = DumpCompany(company);
        plan_ = {dir_ / "locked", password, {}};
        script_.answer(PromptButton::Yes).answer(PromptButton::Ok);
        click(c, 2, c.btnBackup);
        lockedArchive = lastArchive_;

        script_.answer(PromptButton::Yes)
            .answer(PromptButton::Ok);  // "Delete ...?", "Company Deleted"
        click(c, 2, c.btnDelete);
        folderGone = !fs::exists(company);
        linesAfterDelete = {c.Line(2)};

        script_.answer(PromptButton::Yes);  // "Create new company?"
        click(c, 2, c.btnOpen);
    });
    const std::size_t before = script_.shown().size();
    fs::create_directories(dir_ / "plain");
    fs::create_directories(dir_ / "locked");
    trigger(form, "File > Open Company");

    std::vector<std::string> texts = script_.shownTexts();
    texts.erase(texts.begin(), texts.begin() + long(before));
    ASSERT_EQ(texts.size(), 7u);
    for (std::size_t i : {1u, 3u}) {
        EXPECT_EQ(texts[i].rfind("Backup Complete.\r\n\r\n", 0), 0u) << texts[i];
        texts[i] = "Backup Complete.";
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Backup Murphy Bakery", "Backup Complete.",
                                               "Backup Murphy Bakery", "Backup Complete.",
                                               "Delete Murphy Bakery?", "Company Deleted",
                                               "Create new company?"}));
    EXPECT_EQ(dialogs_, (std::vector<std::string>{
                            "backup form: Backup Company Data",
                            "backup form: Backup Company Data",
                            "set password: Set a password for the Backup File",
                            "delete: Murphy Bakery",
                        }));
    EXPECT_TRUE(folderGone);
    EXPECT_EQ(linesAfterDelete, (std::vector<std::string>{"002\t-\t(Company Not In Use)"}));
    ASSERT_TRUE(fs::is_regular_file(plainArchive));
    ASSERT_TRUE(fs::is_regular_file(lockedArchive));
    EXPECT_EQ(plainArchive.parent_path(), dir_ / "plain");
    EXPECT_EQ(lockedArchive.parent_path(), dir_ / "locked");
    ASSERT_TRUE(form.CompanyActive());
    EXPECT_EQ(form.windowTitle(), "Tallyvane Payroll 2025 - New Company [002] [25.00.00]");

    // The restored company is the one backed up, table by table and record
    // by record; its audit trail adds the restore and what came after.
    auto expectRestored = [&company](const TableDump& expected,
                                     const std::vector<std::string>& addedAudit) {
        TableDump restored = DumpCompany(company);
        for (const auto& [table, rows] : expected) {
            if (table == "TRANSLOG") continue;
            EXPECT_EQ(restored[table], rows) << table;
        }
        const std::vector<std::string>& auditBefore = expected.at("TRANSLOG");
        std::vector<std::string> audit = restored["TRANSLOG"];
        ASSERT_EQ(audit.size(), auditBefore.size() + addedAudit.size());
        EXPECT_TRUE(std::equal(auditBefore.begin(), auditBefore.end(), audit.begin()));
        const std::vector<std::string> all = AuditActions(company);
        EXPECT_EQ(std::vector<std::string>(all.end() - long(addedAudit.size()), all.end()),
                  addedAudit);
    };

    // File > Restore from the archive with a password, into the new company.
    plan_ = {{}, password, lockedArchive};
    // Replace the open company?  Then what the restore did.
    script_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    const std::size_t beforeRestore = script_.shown().size();
    trigger(form, "File > Restore");
    ASSERT_EQ(script_.shown().size(), beforeRestore + 2);
    {
        const std::string& q = script_.shown()[beforeRestore].text;
        const std::size_t open = q.find("Company 002: New Company\r\n");
        const std::size_t backup = q.find("Company 002: Murphy Bakery\r\n");
        EXPECT_NE(open, std::string::npos) << q;
        EXPECT_NE(backup, std::string::npos) << q;
        EXPECT_LT(open, backup) << q;
    }
    EXPECT_EQ(lastInfo_.rfind("Restore Successful: ", 0), 0u) << lastInfo_;
    EXPECT_EQ(script_.shown().back().text, lastInfo_ + ".");
    EXPECT_EQ(dialogs_.back(), "archive password: Backup File Password");
    EXPECT_EQ(form.windowTitle(), "Tallyvane Payroll 2025 - Murphy Bakery [002] [25.00.00]");
    script_.answerDefault();
    trigger(form, "File > Close Company");
    expectRestored(atLockedBackup, {"Util|Data Restored Murphy Bakery", "Gen|Close Company"});

    // The chooser's Restore, from the archive without a password, into the
    // closed company.
    std::string lineAfterRestore;
    chooserSteps_.push_back([&](TCompanySelectionForm& c) {
        plan_ = {{}, "", plainArchive};
        // Replace the company, which holds an employee?  Then what the
        // restore did.
        script_.answer(PromptButton::Yes).answer(PromptButton::Ok);
        const std::size_t beforeChooserRestore = script_.shown().size();
        click(c, 2, c.btnRestore);
        EXPECT_NE(script_.shown().at(beforeChooserRestore).text.find("Company 002: Murphy Bakery"),
                  std::string::npos);
        lineAfterRestore = c.Line(2);
        c.btnClose->click();
    });
    trigger(form, "File > Open Company");
    EXPECT_FALSE(form.CompanyActive());
    EXPECT_EQ(lastInfo_.rfind("Restore Successful: ", 0), 0u) << lastInfo_;
    EXPECT_EQ(lineAfterRestore, "002\t-\tMurphy Bakery");
    expectRestored(atPlainBackup, {"Util|Data Restored Murphy Bakery"});
    EXPECT_TRUE(LockIsFree(company));
    EXPECT_FALSE(fs::exists(company / "Reindex.txt"));
}

// An archive with an entry outside the company folder, or in a folder of
// its own, is refused before anything is written anywhere.
TEST_F(EndToEnd, HostileArchivesAreRefusedAndChangeNothing) {
    chooserSteps_.push_back([](TCompanySelectionForm& c) { click(c, 2, c.btnOpen); });
    script_.answer(PromptButton::Yes);  // "Create new company?"
    TMainForm25& form = start();
    ASSERT_TRUE(form.CompanyActive());
    script_.answerDefault();
    trigger(form, "File > Close Company");

    const fs::path company = year() / "002";
    const std::string account = ReadBytes(company / "ACCOUNT.DBF");
    ASSERT_FALSE(fs::exists("/etc/x"));
    std::vector<std::string> refusals;
    chooserSteps_.push_back([&](TCompanySelectionForm& c) {
        for (const char* hostile : {"../x.dbf", "/etc/x", "sub/ACCOUNT.DBF"}) {
            SCOPED_TRACE(hostile);
            const fs::path archive = dir_ / "TVP002_25_250412_134501.zip";
            MakeHostileArchive(archive, account, hostile);
            const auto dataBefore = tvtest::FilesBelow(dir_ / "data");
            plan_ = {{}, "", archive};
            const std::size_t shown = script_.shown().size();
            script_.answer(PromptButton::Ok);  // the refusal
            click(c, 2, c.btnRestore);

            ASSERT_EQ(script_.shown().size(), shown + 1);
            const Prompt& refusal = script_.shown().back();
            EXPECT_EQ(refusal.icon, PromptIcon::Error);
            EXPECT_NE(refusal.text.find(hostile), std::string::npos) << refusal.text;
            refusals.push_back(lastInfo_);
            EXPECT_TRUE(tvtest::FilesBelow(dir_ / "data") == dataBefore);
            EXPECT_FALSE(fs::exists(dir_ / "x.dbf"));
            EXPECT_FALSE(fs::exists(year() / "x.dbf"));
            EXPECT_FALSE(fs::exists("/etc/x"));
            EXPECT_EQ(c.Line(2), "002\t-\tNew Company");
        }
        c.btnClose->click();
    });
    trigger(form, "File > Open Company");
    EXPECT_EQ(refusals, std::vector<std::string>(3, "Restore Failed! "));
    EXPECT_TRUE(LockIsFree(company));
}

// ---------------------------------------------------------------------------
// The support pop-up menu

// ---------------------------------------------------------------------------
// The Employees command

// Whether the entries offered only to a company without employees show.
bool OffersRpnCreation(TMainForm25& form) {
    QAction* fromRpn = form.menuItem("Utilities > Create Employees from RPN");
    auto* importMenu = form.findChild<QMenu*>(QStringLiteral("ImportLstYear"));
    EXPECT_NE(fromRpn, nullptr);
    EXPECT_NE(importMenu, nullptr);
    if (!fromRpn || !importMenu) return false;
    EXPECT_EQ(fromRpn->isVisible(), importMenu->menuAction()->isVisible());
    return fromRpn->isVisible();
}

TEST_F(EndToEnd, EmployeesOpensTheFormOnTheFirstEmployeeOfTheDemonstrationCompany) {
    chooserSteps_.push_back([](TCompanySelectionForm& c) { click(c, 1, c.btnOpen); });
    TMainForm25& form = start();
    ASSERT_TRUE(form.CompanyActive());
    const std::size_t shownBefore = script_.shown().size();
    EXPECT_FALSE(OffersRpnCreation(form));

    trigger(form, "Payroll > Employees...");
    // No question and no new-employee dialog: the form opens at once.
    EXPECT_EQ(dialogs_, (std::vector<std::string>{"employee form: 1"}));
    EXPECT_EQ(script_.shown().size(), shownBefore) << Shown(script_);
    EXPECT_FALSE(OffersRpnCreation(form));

    // The tool-bar button and the menu item run the same command.
    const std::vector<QAction*> actions = form.commandActions("cmdEmployeeClick");
    ASSERT_EQ(actions.size(), 2u);
    for (QAction* a : actions) {
        dialogs_.clear();
        a->trigger();
        EXPECT_EQ(dialogs_, (std::vector<std::string>{"employee form: 1"}));
    }

    // Without an open company the command is not offered.
    script_.answerDefault();
    trigger(form, "File > Close Company");
    ASSERT_FALSE(form.CompanyActive());
    EXPECT_FALSE(form.menuItem("Payroll")->isVisible());
    EXPECT_FALSE(form.findChild<QToolBar*>()->isVisible());
}

TEST_F(EndToEnd, EmployeesOnACompanyWithoutEmployeesStartsWithANewEmployee) {
    chooserSteps_.push_back([](TCompanySelectionForm& c) { click(c, 2, c.btnOpen); });
    script_.answer(PromptButton::Yes);  // "Create new company?"
    TMainForm25& form = start();
    ASSERT_TRUE(form.CompanyActive());
    EXPECT_TRUE(OffersRpnCreation(form));

    // Offered the RPN file first: Yes opens "Create Employees from RPN";
    // closed unused, still no employees, so the entries stay.
    script_.answer(PromptButton::Yes);  // "Create employee records from an RPN file?"
    trigger(form, "Payroll > Employees...");
    EXPECT_EQ(script_.shown().back().text, kCreateFromRpnQuestion);
    EXPECT_EQ(dialogs_, (std::vector<std::string>{"from RPN: Create Employees from RPN"}));
    EXPECT_TRUE(OffersRpnCreation(form));

    // No: the employee form.  Cancelled: still no employees.
    dialogs_.clear();
    script_.answer(PromptButton::No).answer(PromptButton::Yes);  // "Close without adding employee"
    trigger(form, "Payroll > Employees...");
    EXPECT_EQ(dialogs_,
              (std::vector<std::string>{"new employee: Add New Employee", "employee form: 0"}));
    EXPECT_EQ(script_.shown().back().text, "Close without adding employee");
    EXPECT_TRUE(OffersRpnCreation(form));

    // One employee created: the form shows it and the entries go.
    dialogs_.clear();
    newEmployee_ = "Aoife";
    // No to the offer; created; "Add another Employee"
    script_.answer(PromptButton::No).answer(PromptButton::Ok).answer(PromptButton::No);
    trigger(form, "Payroll > Employees...");
    EXPECT_EQ(dialogs_,
              (std::vector<std::string>{"new employee: Add New Employee", "employee form: 1"}));
    EXPECT_EQ(script_.shown().back().text, "Add another Employee");
    EXPECT_FALSE(OffersRpnCreation(form));

    // Employees now open the form at once.
    dialogs_.clear();
    trigger(form, "Payroll > Employees...");
    EXPECT_EQ(dialogs_, (std::vector<std::string>{"employee form: 1"}));
    script_.answerDefault();
    trigger(form, "File > Close Company");
}

TEST_F(EndToEnd, SupportMenuOpensForATestCompanyAndAfterTheSupportPassword) {
    // The demonstration company works against the test environment: the
    // pop-up opens at once, and its data fixes run on the open company.
    chooserSteps_.push_back([](TCompanySelectionForm& c) { click(c, 1, c.btnOpen); });
    TMainForm25& form = start();
    ASSERT_TRUE(form.CompanyActive());
    trigger(form, "Utilities > Support > Other...");
    EXPECT_TRUE(form.SupportMenu()->isVisible());
    EXPECT_TRUE(dialogs_.empty());

    script_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    trigger(form, "Support > Clear RPNs");
    ASSERT_EQ(script_.shown().size(), 2u);
    EXPECT_EQ(script_.shown()[0].caption, "Clear All RPNs");
    EXPECT_EQ(script_.shown()[1].caption, "Clear All RPNs");
    {
        xbase::Database& db = program_->session().Data().PayrollData();
        EXPECT_EQ(db.cursor("RPN").count(), 0u);
        auto emp = db.cursor("EMPLOYEE");
        int employees = 0;
        for (bool ok = emp.first(); ok; ok = emp.next(), ++employees)
            EXPECT_EQ(emp.getString("TAXBASIS"), "E") << emp.getInt("EMPNO");
        EXPECT_GT(employees, 0);
        db.closeAll();
    }

    script_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    trigger(form, "Support > Data Integrity > No PPSN Submit Settings");
    ASSERT_EQ(script_.shown().size(), 4u);
    EXPECT_EQ(script_.shown()[3].text, "Employee records updated: 0");
    EXPECT_EQ(script_.shown()[3].caption, "Check / Update Settings for no PPSN submission");
    form.SupportMenu()->hide();

    // An ordinary company: only the support password of the day opens it.
    chooserSteps_.push_back([](TCompanySelectionForm& c) { click(c, 2, c.btnOpen); });
    script_.answerDefault().answer(PromptButton::Yes);  // close 001, create 002
    trigger(form, "File > Open Company");
    ASSERT_TRUE(form.CompanyActive());
    ASSERT_EQ(form.LastActiveCompanyNo(), 2);

    typedPassword_ = "000";               // never a support password (they have no leading 0)
    script_.answer(PromptButton::Retry);  // "Wrong Password"
    trigger(form, "Utilities > Support > Other...");
    EXPECT_FALSE(form.SupportMenu()->isVisible());
    EXPECT_EQ(script_.shown().back().text, "Wrong Password");

    typedPassword_ = SupportPassword();
    trigger(form, "Utilities > Support > Other...");
    EXPECT_TRUE(form.SupportMenu()->isVisible());
    EXPECT_EQ(dialogs_, (std::vector<std::string>{"password: Support Password",
                                                  "password: Support Password"}));
    form.SupportMenu()->hide();

    script_.answerDefault().answerDefault();
    EXPECT_TRUE(form.close());
}

}  // namespace
}  // namespace tv
