// The company chooser and its dialogs, driven offscreen: every modal
// dialog goes through a test runner that works its controls and returns.
#include "ui/company/company_select.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <cstdlib>
#include <functional>
#include <optional>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "common/widget_typing.h"
#include "company/company_backup_services.h"
#include "company/first_start.h"
#include "company/session_company_services.h"
#include "data/company_lock.h"
#include "data/data_module.h"
#include "data/data_path.h"
#include "data/data_root.h"
#include "data/scrambler_keys.h"
#include "data/table_update.h"
#include "platform/app_settings.h"
#include "platform/folder_tree.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "revenue/company_revenue_services.h"
#include "ui/company/company_services.h"
#include "ui/kit/modal_runner.h"
#include "ui/shell/main_form.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using tvtest::LockIsFree;

// A company copied from the template that the first start makes, with its
// own name and password.
void MakeCompany(int no, const std::string& name, const std::string& password = {}) {
    const fs::path folder = CompanyFolder(no);
    fs::create_directories(folder);
    for (const auto& e : fs::directory_iterator(TemplateCompanyFolder()))
        if (e.is_regular_file()) fs::copy_file(e.path(), folder / e.path().filename());
    xbase::Database db(folder, DataModuleEngineSettings());
    {
        CompanyAction action(db);
        auto account = action.cursor("ACCOUNT");
        ASSERT_TRUE(account.first());
        account.edit();
        account.setString("CONAME", name);
        if (!password.empty())
            account.setString("COMP_EPW",
                              ScrambleText(password, ScramblerKey(ScrambledPassword::Company)));
        account.post();
        action.commit();
    }
    db.closeAll();
}

class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        homeEnv_.emplace("TALLYVANE_HOME", (home_ / "data").string());
        ASSERT_TRUE(EnsureYearFolder(YearFolder()).ok());
        MakeCompany(2, "Murphy Bakery", "bread");
        MakeCompany(5, "O'Brien Murphy Motors");
    }
    void TearDown() override {
        CloseCompanyFiles(tvtest::Session());
        tvtest::Session().ReleaseLock();
        tvtest::Session().SetDemoCompany(false);
        homeEnv_.reset();
    }

    // The runner's answer for each kind of dialog; a dialog without one
    // fails the test and is cancelled.
    std::function<void(TCompanySelectionForm&)> onChooser;
    std::function<void(TfrmPasswordDlg&)> onPassword;
    std::function<void(TConfirmDelete&)> onConfirmDelete;
    std::vector<std::string> dialogs;

    int run(QDialog& d) {
        d.show();
        QApplication::processEvents();
        if (auto* c = qobject_cast<TCompanySelectionForm*>(&d)) {
            dialogs.push_back("chooser");
            if (onChooser) onChooser(*c);
        } else if (auto* p = qobject_cast<TfrmPasswordDlg*>(&d)) {
            dialogs.push_back("password " + p->windowTitle().toStdString());
            if (onPassword) onPassword(*p);
        } else if (auto* x = qobject_cast<TConfirmDelete*>(&d)) {
            dialogs.push_back("confirm delete " + x->windowTitle().toStdString());
            if (onConfirmDelete) onConfirmDelete(*x);
        } else {
            ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
        }
        if (d.isVisible()) d.reject();
        return d.result();
    }

    tvtest::TempDir home_;
    AppSettingsRedirect settings_{home_ / "settings.ini"};
    ScriptedPrompter script_;
    ScopedPrompter installed_{script_};
    ScopedModalRunner runner_{[this](QDialog& d) { return run(d); }};

private:
    std::optional<tvtest::ScopedEnv> homeEnv_;
};

// ---------------------------------------------------------------------------
// The chooser's list and search

TEST_F(ChooserTest, ListsEveryCompanySlotAndSearchSelectsTheFirstMatch) {
    TCompanySelectionForm form(tvtest::Session(), DefaultCompanyOpenHooks(tvtest::Session()), 5);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.height(), TCompanySelectionForm::kFormHeight);
    ASSERT_EQ(form.lstCompanies->count(), kCompanySlotCount);
    EXPECT_EQ(form.Line(1), "001\t-\tTallyvane Demo Bakery Ltd");
    EXPECT_EQ(form.Line(2), "002\t-\tMurphy Bakery");
    EXPECT_EQ(form.Line(3), "003\t-\t(Company Not In Use)");
    EXPECT_EQ(form.Line(999), "999\t-\t(Company Not In Use)");
    // The last company opened is selected; the listing opens no company.
    EXPECT_EQ(form.SelectedCompanyNo(), 5);
    EXPECT_EQ(form.CurrentDir, CompanyFolder(5) / "");
    EXPECT_TRUE(tvtest::Session().DataPath().empty());

    const fs::path shot = home_ / "chooser.png";
    ASSERT_TRUE(form.grab().save(QString::fromStdString(shot.string())));
    fs::copy_file(shot, "/tmp/tv-chooser.png", fs::copy_options::overwrite_existing);

    struct Step {
        const char* typed;
        int selected;
        const char* left;  // what the edit holds afterwards
    };
    const Step steps[] = {
        {"MURPHY", 2, "MURPHY"},  // any case; the first line from the top
        {"motors", 5, "motors"},
        {"zzz", 5, "zzz"},  // no match keeps the selection
        {"+", 5, ""},       // "+" and "-" only clear the edit
        {"-", 5, ""},
        {"003", 3, "003"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        form.edtSearch->clear();
        tvtest::typeText(form.edtSearch, QString::fromUtf8(s.typed));
        EXPECT_EQ(form.SelectedCompanyNo(), s.selected);
        EXPECT_EQ(form.edtSearch->text().toStdString(), s.left);
    }
    EXPECT_EQ(form.CurrentDir, CompanyFolder(3) / "");

    TCompanySelectionForm first(tvtest::Session(), DefaultCompanyOpenHooks(tvtest::Session()), 0);
    first.FormShow();
    EXPECT_EQ(first.SelectedCompanyNo(), 1);
    form.hide();
}

// ---------------------------------------------------------------------------
// The password dialog

TEST_F(ChooserTest, PasswordDialogAcceptsTheFirstEightCharactersOrTheSupportPassword) {
    EXPECT_TRUE(GetCompanyPassword(1, "002", "  "));  // no password: no dialog
    EXPECT_TRUE(dialogs.empty());

    std::vector<QString> entries;
    onPassword = [&](TfrmPasswordDlg& d) {
        EXPECT_EQ(d.Password->echoMode(), QLineEdit::Password);
        for (const QString& e : entries) {
            d.Password->clear();
            tvtest::typeText(d.Password, e);
            EXPECT_EQ(d.Password->text(), e.toUpper());
            d.OKBtn->click();
            if (d.result() == QDialog::Accepted) return;
            EXPECT_EQ(d.focusWidget(), d.Password);
        }
    };

    entries = {"wrong", "breadbinx"};  // a miss, then nine characters
    script_.answer(PromptButton::Retry);
    EXPECT_TRUE(GetCompanyPassword(1, "002", "breadbin"));
    ASSERT_EQ(script_.shown().size(), 1u);
    EXPECT_EQ(script_.shown()[0].text, "Wrong Password");
    EXPECT_EQ(script_.shown()[0].icon, PromptIcon::Error);
    EXPECT_TRUE(script_.shown()[0].hasButton(PromptButton::Retry));

    entries = {QString::fromStdString(SupportPassword())};
    EXPECT_TRUE(GetCompanyPassword(1, "002", "breadbin"));
    EXPECT_TRUE(GetCompanyPassword(7, "002", "xxx"));

    entries = {"bread"};  // Cancel after a wrong entry
    script_.answer(PromptButton::Retry);
    EXPECT_FALSE(GetCompanyPassword(1, "002", "breadbin"));

    EXPECT_EQ(dialogs, (std::vector<std::string>{"password Company", "password Company",
                                                 "password Support Password", "password Company"}));
}

// ---------------------------------------------------------------------------
// The deletion confirmation

TEST_F(ChooserTest, DeletionConfirmationWantsYesTyped) {
    TConfirmDelete d("Murphy Bakery");
    d.show();
    d.activateWindow();
    (void)QTest::qWaitForWindowActive(&d);
    EXPECT_EQ(d.windowTitle(), "Murphy Bakery");
    d.edtConfirm->setFocus();

    // Enter and Down move on; they never close the dialog.
    QTest::keyClick(d.edtConfirm, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.focusWidget(), d.edtConfirm);
    d.edtConfirm->setFocus();
    QTest::keyClick(d.edtConfirm, Qt::Key_Down);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.focusWidget(), d.edtConfirm);

    tvtest::typeText(d.edtConfirm, "no");
    script_.answer(PromptButton::Ok);
    d.btnOK->click();
    EXPECT_EQ(script_.shownTexts(), (std::vector<std::string>{"Enter YES to confirm deletion"}));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), d.edtConfirm);

    d.edtConfirm->clear();
    tvtest::typeText(d.edtConfirm, "yes");
    EXPECT_EQ(d.edtConfirm->text(), "YES");
    d.btnOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
}

// ---------------------------------------------------------------------------
// Open and Delete from the chooser

// The program's chooser and nothing else of the program.
class ChooserOnly : public ProgramServices {
public:
    bool selectCompany() override { return SelectCompany(tvtest::Session()); }
    bool askSupportPassword() override { return false; }
    std::string openUrl(const std::string&) override { return {}; }
    std::optional<bool> autoCheckEnabled() override { return std::nullopt; }
    void autoCheckForUpdate() override {}
    void offerNextYearProgram() override {}
    void checkForLastYear() override {}
    void showContactSupport(std::string_view, std::string_view) override {}
};

TEST_F(ChooserTest, OpenCompanyLoadsTheChosenCompanyIntoTheMainWindowAndExitClosesIt) {
    onChooser = [](TCompanySelectionForm& c) {
        c.lstCompanies->setCurrentRow(1);  // 002
        c.btnOpen->click();
    };
    onPassword = [](TfrmPasswordDlg& d) {
        tvtest::typeText(d.Password, "bread");
        d.OKBtn->click();
    };
    SessionCompanyServices company(tvtest::Session(), tv::CurrentPrompter());
    CompanyRevenueServices revenue(tvtest::Session(), CurrentPrompter());
    ChooserOnly program;
    TMainForm25 form(tvtest::Session(), {}, company, revenue, program);
    form.show();
    form.FormActivate();  // the first activation opens the chooser (once)
    QApplication::processEvents();
    EXPECT_EQ(dialogs, (std::vector<std::string>{"chooser", "password Company"}));
    ASSERT_TRUE(form.CompanyActive());
    EXPECT_TRUE(script_.shown().empty()) << DescribePrompt(script_.shown().front());
    EXPECT_EQ(form.LastActiveCompanyNo(), 2);
    EXPECT_EQ(form.windowTitle(), "Tallyvane Payroll 2025 - Murphy Bakery [002] [25.00.00]");
    EXPECT_TRUE(form.ToolBarPanel()->isVisibleTo(&form));
    const fs::path folder = CompanyFolder(2);
    EXPECT_TRUE(fs::exists(folder / "Reindex.txt"));
    EXPECT_FALSE(LockIsFree(folder));

    form.showNormal();
    form.resize(1100, 620);
    QApplication::processEvents();
    const fs::path shot = home_ / "main.png";
    ASSERT_TRUE(form.grab().save(QString::fromStdString(shot.string())));
    fs::copy_file(shot, "/tmp/tv-main-open.png", fs::copy_options::overwrite_existing);

    // Open Company again: the open company is closed first, then the
    // chooser starts on it.
    int startLine = 0;
    onChooser = [&startLine](TCompanySelectionForm& c) {
        startLine = c.SelectedCompanyNo();
        c.btnClose->click();
    };
    script_.answerDefault();  // "Close the current company?"
    form.Open1Click();
    EXPECT_EQ(startLine, 2);
    EXPECT_FALSE(form.CompanyActive());
    EXPECT_FALSE(fs::exists(folder / "Reindex.txt"));
    EXPECT_TRUE(LockIsFree(folder));

    // Exit with a company open: both questions, then everything is let go.
    onChooser = [](TCompanySelectionForm& c) {
        c.lstCompanies->setCurrentRow(4);  // 005, no password
        c.btnOpen->click();
    };
    form.Open1Click();
    ASSERT_TRUE(form.CompanyActive());
    script_.answerDefault().answerDefault();
    EXPECT_TRUE(form.close());
    EXPECT_EQ(script_.shownTexts(),
              (std::vector<std::string>{"Close the current company?", "Close the current company?",
                                        "Close Tallyvane Payroll?"}));
    EXPECT_FALSE(fs::exists(CompanyFolder(5) / "Reindex.txt"));
    EXPECT_TRUE(LockIsFree(CompanyFolder(5)));
    EXPECT_EQ(tvtest::Session().LockHandle(), -1);
}

TEST_F(ChooserTest, DeleteFromTheChooserEmptiesTheLine) {
    onConfirmDelete = [](TConfirmDelete& d) {
        tvtest::typeText(d.edtConfirm, "yes");
        d.btnOK->click();
    };
    TCompanySelectionForm form(tvtest::Session(), DefaultCompanyOpenHooks(tvtest::Session()), 5);
    form.FormShow();
    script_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    form.btnDeleteClick();
    EXPECT_EQ(script_.shownTexts(),
              (std::vector<std::string>{"Delete O'Brien Murphy Motors?", "Company Deleted"}));
    EXPECT_EQ(dialogs, (std::vector<std::string>{"confirm delete O'Brien Murphy Motors"}));
    EXPECT_EQ(form.Line(5), "005\t-\t(Company Not In Use)");
    EXPECT_FALSE(fs::exists(CompanyFolder(5)));
    EXPECT_TRUE(CompanyHasAccount(CompanyFolder(2)));

    // The demonstration company stays.
    form.lstCompanies->setCurrentRow(0);
    script_.answer(PromptButton::Ok);
    form.btnDeleteClick();
    EXPECT_EQ(script_.shown().back().text, "Demonstration Company - Delete not allowed");
    EXPECT_TRUE(CompanyHasAccount(CompanyFolder(1)));
}

// A Delete stopped part-way (the program killed) left the company's folder
// with some of its tables, listed as damaged.  Now the folder has left its
// place before anything in it goes: the number is free at once, what was
// moved aside is never a line of the chooser, and the next start clears it.
TEST_F(ChooserTest, ADeleteStoppedPartWayLeavesTheNumberFreeAndTheNextStartClearsTheRest) {
    onConfirmDelete = [](TConfirmDelete& d) {
        tvtest::typeText(d.edtConfirm, "yes");
        d.btnOK->click();
    };
    struct Stopped {};
    static int steps = 0;
    steps = 0;
    detail::g_folderTreeStepHook = [] {
        if (++steps == 5) throw Stopped{};
    };
    struct Reset {
        ~Reset() { detail::g_folderTreeStepHook = nullptr; }
    } reset;
    {
        TCompanySelectionForm form(tvtest::Session(), DefaultCompanyOpenHooks(tvtest::Session()),
                                   5);
        form.FormShow();
        script_.answer(PromptButton::Yes);
        EXPECT_THROW(form.btnDeleteClick(), Stopped);
    }
    detail::g_folderTreeStepHook = nullptr;

    TCompanySelectionForm form(tvtest::Session(), DefaultCompanyOpenHooks(tvtest::Session()), 5);
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(form.lstCompanies->count(), kCompanySlotCount);
    EXPECT_EQ(form.Line(5), "005\t-\t(Company Not In Use)");
    EXPECT_EQ(form.Line(2), "002\t-\tMurphy Bakery");
    EXPECT_FALSE(form.btnDelete->isEnabled());
    for (int row = 0; row < form.lstCompanies->count(); ++row) {
        const QString line = form.lstCompanies->item(row)->text();
        EXPECT_FALSE(line.contains("removing") || line.contains("O'Brien")) << row;
    }
    const fs::path png = TV_COMPANY_UI_PNG_DIR;
    fs::create_directories(png);
    ASSERT_TRUE(form.grab().save(
        QString::fromStdString((png / "chooser_after_stopped_delete.png").string())));
    form.hide();
    const std::vector<fs::path> leftovers = FolderTreeLeftovers(YearFolder());
    ASSERT_EQ(leftovers.size(), 1u);

    // The next start.
    EXPECT_TRUE(EnsureDataRoot(CurrentPrompter()));
    EXPECT_TRUE(FolderTreeLeftovers(YearFolder()).empty());
    EXPECT_FALSE(fs::exists(leftovers.front()));
    EXPECT_TRUE(CompanyHasAccount(CompanyFolder(2)));
    EXPECT_EQ(script_.shownTexts(), (std::vector<std::string>{"Delete O'Brien Murphy Motors?"}));
}

// A folder holding a company's tables without its ACCOUNT.DBF was listed
// as "(Company Not In Use)", and Delete took it for a free number.  It is
// listed as damaged, Open refuses it by name, and Delete warns before it
// asks; the line is free once the tables are gone.
TEST_F(ChooserTest, AFolderWithoutItsAccountTableIsListedAsDamagedAndDeletedOnlyAfterAWarning) {
    MakeCompany(6, "Lost Record Ltd");
    fs::remove(CompanyFolder(6) / "ACCOUNT.DBF");
    onConfirmDelete = [](TConfirmDelete& d) {
        tvtest::typeText(d.edtConfirm, "yes");
        d.btnOK->click();
    };
    TCompanySelectionForm form(tvtest::Session(), DefaultCompanyOpenHooks(tvtest::Session()), 6);
    form.show();
    QApplication::processEvents();
    const std::string damagedLine = "006\t-\t(Damaged: ACCOUNT.DBF Missing)";
    EXPECT_EQ(form.Line(6), damagedLine);
    EXPECT_EQ(form.Line(7), "007\t-\t(Company Not In Use)");
    EXPECT_TRUE(form.btnDelete->isEnabled());
    for (QPushButton* b : {form.btnBackup, form.btnRestore, form.btnRebuild})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    const fs::path png = TV_COMPANY_UI_PNG_DIR;
    fs::create_directories(png);
    ASSERT_TRUE(
        form.grab().save(QString::fromStdString((png / "chooser_damaged_company.png").string())));

    script_.answer(PromptButton::Ok);
    form.btnOpenClick();
    ASSERT_EQ(script_.shown().size(), 1u);
    EXPECT_EQ(script_.shown()[0].caption, "Damaged Company Data");
    EXPECT_EQ(form.Line(6), damagedLine);
    EXPECT_TRUE(form.isVisible());

    // The warning, then the question: Enter answers No.
    script_.answer(PromptButton::Ok).answerDefault();
    form.btnDeleteClick();
    ASSERT_EQ(script_.shown().size(), 3u);
    EXPECT_EQ(script_.shown()[1].caption, "Delete Company");
    EXPECT_NE(script_.shown()[1].text.find("the file ACCOUNT.DBF is not there"), std::string::npos);
    EXPECT_EQ(script_.shown()[2].text, "Delete (Damaged: ACCOUNT.DBF Missing)?");
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(form.Line(6), damagedLine);
    EXPECT_TRUE(fs::exists(CompanyFolder(6) / "EMPLOYEE.DBF"));

    script_.answer(PromptButton::Ok).answer(PromptButton::Yes).answer(PromptButton::Ok);
    form.btnDeleteClick();
    EXPECT_EQ(script_.shown().back().text, "Company Deleted");
    EXPECT_EQ(dialogs, (std::vector<std::string>{"confirm delete (Damaged: ACCOUNT.DBF Missing)"}));
    EXPECT_EQ(form.Line(6), "006\t-\t(Company Not In Use)");
    EXPECT_FALSE(fs::exists(CompanyFolder(6)));
    form.hide();
}

// ---------------------------------------------------------------------------
// What the chooser shows and offers

// Another program holds company 005 as an open company does: its lock file
// and its tables.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const fs::path& folder) {
        process_.start("/usr/bin/python3",
                       {"-c",
                        "import fcntl,sys\n"
                        "a=open(sys.argv[1],'r+b'); fcntl.lockf(a, fcntl.LOCK_EX)\n"
                        "l=open(sys.argv[2],'a'); fcntl.flock(l, fcntl.LOCK_EX)\n"
                        "print('ready', flush=True); sys.stdin.read()",
                        QString::fromStdString((folder / "ACCOUNT.DBF").string()),
                        QString::fromStdString((folder / "TVYLock.txt").string())});
        ready_ = process_.waitForReadyRead(10000) && process_.readAll().startsWith("ready");
    }
    ~HeldElsewhere() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    bool ready() const { return ready_; }

private:
    QProcess process_;
    bool ready_ = false;
};

// A company another process has open was listed as "(Company In Use)", so
// search could not find it.
TEST_F(ChooserTest, ACompanyInUseElsewhereIsListedByNameWithTheInUseMark) {
    HeldElsewhere other(CompanyFolder(5));
    if (!other.ready()) GTEST_SKIP() << "no python3 to hold the company";
    TCompanySelectionForm form(tvtest::Session(), DefaultCompanyOpenHooks(tvtest::Session()), 1);
    form.FormShow();
    EXPECT_EQ(form.Line(5), "005\t-\tO'Brien Murphy Motors (In Use)");
    EXPECT_EQ(form.Line(2), "002\t-\tMurphy Bakery");
    tvtest::typeText(form.edtSearch, "MOTORS");
    EXPECT_EQ(form.SelectedCompanyNo(), 5);
}

// Buttons on an unused number gave a raw "folder does not exist" or did
// nothing; a double-click on a line did nothing.
TEST_F(ChooserTest, ButtonsThatCannotActAreDisabledAndADoubleClickOpens) {
    TCompanySelectionForm form(tvtest::Session(), DefaultCompanyOpenHooks(tvtest::Session()),
                               3);  // 003: no folder
    form.FormShow();
    ASSERT_EQ(form.SelectedCompanyNo(), 3);
    EXPECT_TRUE(form.btnOpen->isEnabled());
    for (QPushButton* b : {form.btnDelete, form.btnBackup, form.btnRestore, form.btnRebuild})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    fs::create_directories(CompanyFolder(4));  // a folder without a company
    form.lstCompanies->setCurrentRow(3);
    EXPECT_TRUE(form.btnDelete->isEnabled());
    EXPECT_FALSE(form.btnBackup->isEnabled());
    form.lstCompanies->setCurrentRow(4);
    for (QPushButton* b :
         {form.btnOpen, form.btnDelete, form.btnBackup, form.btnRestore, form.btnRebuild})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    emit form.lstCompanies->itemDoubleClicked(form.lstCompanies->item(4));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(tvtest::Session().LockHandle() >= 0, true);
    EXPECT_EQ(tvtest::Session().DataPath(), CompanyFolder(5) / "");
}

// A long data-root path widened the chooser past the screen.  The path is
// elided (the whole path is its tool tip).
TEST_F(ChooserTest, ALongDataRootPathDoesNotWidenTheChooserPastTheScreen) {
    const fs::path deep = home_ / (std::string(60, 'a') + "/" + std::string(60, 'b') + "/" +
                                   std::string(60, 'c') + "/" + std::string(60, 'd') + "/" +
                                   std::string(60, 'e') + "/" + std::string(60, 'f'));
    tvtest::ScopedEnv root("TALLYVANE_HOME", deep.string());
    TCompanySelectionForm form(tvtest::Session(), DefaultCompanyOpenHooks(tvtest::Session()), 1);
    form.show();
    QApplication::processEvents();
    const QRect screen = form.screen()->availableGeometry();
    EXPECT_LE(form.frameGeometry().width(), screen.width());
    EXPECT_LE(form.minimumSizeHint().width(), screen.width());
    auto* label = form.findChild<QLabel*>("lblFolder");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->toolTip().toStdString(), (deep / "2025").string());
    EXPECT_NE(label->text().indexOf(QChar(0x2026)), -1);  // elided
    form.hide();
}

// ---------------------------------------------------------------------------
// Failures inside the chooser's buttons

// A table update window that fails as soon as it is shown.
struct FailingProgress : TableUpdateProgress {
    void BeginPass(int, int) override { throw std::runtime_error("the progress window failed"); }
};

// The chooser's Backup and Restore acted on the demonstration company,
// which File > Backup and File > Restore refuse.  They follow the same
// rule: refused with its reason before the password is asked or anything
// opened; another company goes on to its password.
TEST_F(ChooserTest, BackupAndRestoreRefuseTheDemonstrationCompanyAsTheFileMenuDoes) {
    CompanyOpenHooks hooks = DefaultCompanyOpenHooks(tvtest::Session());
    std::vector<std::string> asked;
    hooks.askPassword = [&](int, std::string_view companyNo, std::string_view) {
        asked.emplace_back(companyNo);
        return false;
    };
    TCompanySelectionForm demo(tvtest::Session(), hooks, 1);
    demo.FormShow();
    ASSERT_EQ(demo.SelectedCompanyNo(), 1);
    struct Case {
        QPushButton* button;
        std::string_view said, caption;
    };
    for (const Case& c : {Case{demo.btnBackup, kDemoCompanyNotBackedUp, "Backup"},
                          Case{demo.btnRestore, kDemoCompanyNotRestored, "Restore"}}) {
        script_.answer(PromptButton::Ok);
        c.button->click();
        ASSERT_FALSE(script_.shown().empty());
        EXPECT_EQ(script_.shown().back().text, c.said);
        EXPECT_EQ(script_.shown().back().caption, c.caption);
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(LockIsFree(CompanyFolder(1)));
    EXPECT_TRUE(tvtest::Session().DataPath().empty());

    TCompanySelectionForm other(tvtest::Session(), hooks, 5);
    other.FormShow();
    other.btnBackup->click();
    other.btnRestore->click();
    EXPECT_EQ(asked, (std::vector<std::string>{"005", "005"}));
    EXPECT_EQ(script_.shown().size(), 2u) << "no refusal for another company";
}

// Rebuild, Backup and Delete let exceptions leave their Qt slots: the lock
// stayed held and the window thought a company was open.  Each button now
// shows the error and gives back what it took.
TEST_F(ChooserTest, AButtonWhoseWorkFailsShowsTheErrorAndGivesBackTheCompany) {
    const fs::path folder = CompanyFolder(5);
    TMainForm25 window(tvtest::Session());
    {
        // Rebuild: the work fails once the company is open for it.
        SetTableUpdateWindowFactory([] { return std::make_unique<FailingProgress>(); });
        TCompanySelectionForm form(tvtest::Session(), DefaultCompanyOpenHooks(tvtest::Session()),
                                   5);
        form.FormShow();
        script_.answer(PromptButton::Ok);
        EXPECT_NO_THROW(form.btnRebuild->click());
        SetTableUpdateWindowFactory({});
        ASSERT_FALSE(script_.shown().empty());
        EXPECT_EQ(script_.shown().back().caption, "Rebuild Data Files");
        EXPECT_NE(script_.shown().back().text.find("the progress window failed"),
                  std::string::npos);
        EXPECT_TRUE(LockIsFree(folder));
        EXPECT_EQ(tvtest::Session().LockHandle(), -1);
        EXPECT_TRUE(tvtest::Session().DataPath().empty());
        EXPECT_FALSE(window.CompanyActive());
    }
    // Backup and Delete: the password dialog fails with the lock taken.
    CompanyOpenHooks failing = DefaultCompanyOpenHooks(tvtest::Session());
    failing.askPassword = [](int, std::string_view, std::string_view) -> bool {
        throw std::runtime_error("the password dialog failed");
    };
    for (const char* button : {"btnBackup", "btnDelete"}) {
        SCOPED_TRACE(button);
        TCompanySelectionForm form(tvtest::Session(), failing, 5);
        form.FormShow();
        script_.answer(PromptButton::Ok);
        EXPECT_NO_THROW(form.findChild<QPushButton*>(button)->click());
        EXPECT_NE(script_.shown().back().text.find("the password dialog failed"),
                  std::string::npos);
        EXPECT_TRUE(LockIsFree(folder));
        EXPECT_EQ(tvtest::Session().LockHandle(), -1);
        EXPECT_FALSE(window.CompanyActive());
        EXPECT_EQ(form.Line(5), "005\t-\tO'Brien Murphy Motors");
    }
    EXPECT_TRUE(CompanyHasAccount(folder));
}

}  // namespace
}  // namespace tv
