// The company commands of the main window: which commands are wired, the
// commands run from their menu actions with scripted prompts, the data
// check before time sheets, processing and submission, and failures shown
// rather than thrown.
#include "ui/company/company_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <fstream>
#include <memory>
#include <string>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "company/company_backup_services.h"
#include "company/company_staging.h"
#include "company/first_start.h"
#include "data/company_lock.h"
#include "data/company_options.h"
#include "data/data_module.h"
#include "data/data_path.h"
#include "platform/prompts.h"
#include "ui/company/backup_forms.h"
#include "ui/shell/main_form.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// The test builds a fresh window, registers the company commands and shows the company menus, then
// checks each listed name. Every name must be a registered handler whose action exists and is
// enabled. The ASSERT_NE ends the test on a missing action before the enabled check dereferences
// it.
TEST(CompanyCommands, WiresItsCommandsAndLeavesTheOthersDisabled) {
    TMainForm25 form{tvtest::Session()};
    RegisterCompanyCommands(form, tvtest::Session());
    form.ShowCompanyMenus();
    for (const char* handler : {"Backup1Click",
                                "CreateAnonymizedBackup1Click",
                                "mnuPRSAReportChkClick",
                                "mnuCopySetupClick",
                                "Restore1Click",
                                "BackupandSendCompanyData1Click",
                                "ReindexDataFiles1Click",
                                "RebuildDataFiles1Click",
                                "mnuPackFilesClick",
                                "InitializeNulls1Click",
                                "mnuInitalizeNulls1Click",
                                "RebuildCumulatives1Click",
                                "mnuUpdAllFrmRPNClick",
                                "mnuUpdAllRPNsClick",
                                "mnuRPN_NumfieldClick",
                                "mnuRPNnumsClick",
                                "mnuClearRPNsClick",
                                "mnuReEnableNotifyNewClick",
                                "mnuInit_SubmitDetailsClick",
                                "UpdateRateCodes1Click"}) {
        EXPECT_TRUE(form.hasCommandHandler(handler)) << handler;
        ASSERT_NE(form.command(handler), nullptr) << handler;
        EXPECT_TRUE(form.command(handler)->isEnabled()) << handler;
    }
    // A hidden item (never enabled while hidden) that is still wired.
    EXPECT_TRUE(form.hasCommandHandler("mnuInitMultiPayClick"));
    // Commands of dialogs that later parts of the program bring.
    for (const char* handler :
         {"cmdTimeClick", "cmdProcessClick", "mnuRollBackClick", "mnuGenIBANsClick"}) {
        // These names must have no handler. Their actions are still dereferenced without a null
        // check, so command() must return an action for each of them, and that action must be
        // disabled.
        EXPECT_FALSE(form.hasCommandHandler(handler)) << handler;
        EXPECT_FALSE(form.command(handler)->isEnabled()) << handler;
    }
}

// The number is the last component of the data path, and a trailing separator is ignored. For
// example, "/data/2025/012/" gives "012", and an empty path gives an empty string.
TEST(CompanyCommands, OpenCompanyNumberComesFromTheDataPath) {
    tvtest::Session().SetDataPath("/data/2025/007");
    EXPECT_EQ(OpenCompanyNumber(tvtest::Session()), "007");
    tvtest::Session().SetDataPath("/data/2025/012/");
    EXPECT_EQ(OpenCompanyNumber(tvtest::Session()), "012");
    // Clearing the path checks the empty case and also leaves the shared session with no data path
    // for the tests that follow.
    tvtest::Session().SetDataPath({});
    EXPECT_EQ(OpenCompanyNumber(tvtest::Session()), "");
}

// A company of the test's own with the window's commands wired.
class CommandsOnCompany : public ::testing::Test {
protected:
    // Members are built in declaration order: the company, the prompter, the scope that installs
    // the prompter, then the window. The constructor body therefore registers commands on a fully
    // built window, and every prompt they show is answered from the script and recorded.
    CommandsOnCompany() { RegisterCompanyCommands(form, tvtest::Session()); }
    // This assumes the handler has an action. An unknown name gives no guarded failure.
    void trigger(const char* handler) { form.command(handler)->trigger(); }

    tvtest::CompanyFixture company;
    ScriptedPrompter prompter;
    ScopedPrompter scoped{prompter};
    TMainForm25 form{tvtest::Session()};
};

TEST_F(CommandsOnCompany, CompressAndReindexAsksFirstWithNoAsTheDefault) {
    // Two rows are added and the first is then deleted. The count still reports 2 after the
    // delete, so deleting only marks the row until the compress removes it.
    tvtest::InAction([&] {
        auto lookup = company.db().cursor("LOOKUP");
        for (const char* text : {"Pension", "Health"}) {
            lookup.append();
            lookup.setString("DESC", text);
            lookup.setString("TYPE", "P");
            lookup.post();
        }
        ASSERT_TRUE(lookup.first());
        lookup.deleteRecord();
    });
    // Tables are closed after each use. Each command run and each count then opens them afresh,
    // which is why records() closes again after counting.
    company.db().closeAll();
    auto records = [this] {
        const std::uint32_t n = company.db().cursor("LOOKUP").recordCount();
        company.db().closeAll();
        return n;
    };

    // A single No answer means exactly one question is shown, with No as its default. Nothing is
    // removed, so the count stays 2.
    prompter.answer(PromptButton::No);
    trigger("mnuPackFilesClick");
    ASSERT_EQ(prompter.shown().size(), 1u);
    const Prompt& question = prompter.shown()[0];
    EXPECT_EQ(question.text,
              "This utility will physically remove any records marked for deletion.\r\n\r\nAre you "
              "sure you wish "
              "to continue:");
    EXPECT_EQ(question.caption, "Compress and Reindex Data Files");
    EXPECT_EQ(question.defaultButton, PromptButton::No);
    EXPECT_EQ(records(), 2u);

    // This answers Yes and then Ok for the closing report. shown() keeps the first run's question,
    // so 1 plus 2 gives 3 prompts in total, and the marked row is gone.
    prompter.answer(PromptButton::Yes).answer(PromptButton::Ok);
    trigger("mnuPackFilesClick");
    ASSERT_EQ(prompter.shown().size(), 3u);
    EXPECT_EQ(records(), 1u);
    // It says what was done.
    EXPECT_EQ(prompter.shown()[2].text,
              "The records marked for deletion have been removed from the company's 37 tables and "
              "their indexes rebuilt.");
    EXPECT_EQ(prompter.shown()[2].caption, "Compress and Reindex Data Files");
}

// Every company number taken: Copy Company Setup says so as information
// (it was shown as an error) and closes nothing.
TEST_F(CommandsOnCompany, CopySetupWithEveryCompanySlotTakenInforms) {
    // Every number from 2 to kCompanySlotCount gets a folder holding a one-byte ACCOUNT.DBF. The
    // expectations below require the command to count each of those numbers as taken.
    tvtest::TempDir home;
    // The variable points at the temp folder only for this scope. The folders made under 2025 are
    // therefore the ones the command looks at.
    const tvtest::ScopedEnv root("TALLYVANE_HOME", home.path().string());
    for (int n = 2; n <= kCompanySlotCount; ++n) {
        const fs::path folder = home.path() / "2025" / ThreeDigitNumber(n);
        fs::create_directories(folder);
        std::ofstream(folder / "ACCOUNT.DBF").put(0x03);
    }
    // The open path is saved so the test can prove the command closed nothing and switched to no
    // other company.
    const fs::path open = tvtest::Session().DataPath();
    prompter.answer(PromptButton::Ok);
    trigger("mnuCopySetupClick");
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, "No company slot available to copy to");
    EXPECT_EQ(prompter.shown()[0].caption, "Copy Company Setup");
    EXPECT_EQ(prompter.shown()[0].icon, PromptIcon::Information);
    EXPECT_EQ(tvtest::Session().DataPath(), open);
}

TEST_F(CommandsOnCompany, InitializeNullsZeroesTheRowsAndSaysSo) {
    // The PAYMENT row sets only EMPNO. GROSS_PAY stays blank until the initialize routine fills
    // it.
    tvtest::InAction([&] {
        auto pay = company.db().cursor("PAYMENT");
        pay.append();
        pay.setInt("EMPNO", 4);
        pay.post();
    });
    company.db().closeAll();
    // It asks before it changes data; No changes nothing.
    prompter.answerDefault();
    trigger("InitializeNulls1Click");
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].defaultButton, PromptButton::No);
    EXPECT_TRUE(prompter.shown()[0].text.ends_with("\r\n\r\nContinue?"));
    EXPECT_EQ(ReadOptSetting(tvtest::Session().DataPath(), "Null2", "Data"), 0);
    // Assigning a fresh ScriptedPrompter clears both the script and the record of shown prompts.
    // The object installed by scoped is still the same one, so it stays in use.
    prompter = ScriptedPrompter();
    // Both menu items must give the same result: a Warning report after Yes, Null2 set to 1, and
    // GROSS_PAY no longer blank.
    for (const char* handler : {"InitializeNulls1Click", "mnuInitalizeNulls1Click"}) {
        SCOPED_TRACE(handler);
        prompter.answer(PromptButton::Yes).answer(PromptButton::Ok);
        trigger(handler);
        ASSERT_EQ(prompter.shown().size(), 2u);
        EXPECT_EQ(prompter.shown()[1].text, "All null values initialized");
        EXPECT_EQ(prompter.shown()[1].caption, "Support Utility - Initialize Nulls");
        EXPECT_EQ(prompter.shown()[1].icon, PromptIcon::Warning);
        EXPECT_EQ(ReadOptSetting(tvtest::Session().DataPath(), "Null2", "Data"), 1);
        auto pay = company.db().cursor("PAYMENT");
        ASSERT_TRUE(pay.first());
        EXPECT_FALSE(pay.isBlank("GROSS_PAY"));
        company.db().closeAll();
        prompter = ScriptedPrompter();
    }
}

TEST_F(CommandsOnCompany, AFailingCommandShowsItsErrorInsteadOfThrowing) {
    // With LOOKUP dropped, the routine fails after the Yes answer. The second prompt must carry
    // the error with an Error icon and name the table. Null2 staying 0 shows a failed run is not
    // recorded as done.
    company.db().dropTable("LOOKUP");
    prompter.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_NO_THROW(trigger("InitializeNulls1Click"));
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown()[1].icon, PromptIcon::Error);
    EXPECT_EQ(prompter.shown()[1].caption, "Support Utility - Initialize Nulls");
    EXPECT_NE(prompter.shown()[1].text.find("LOOKUP"), std::string::npos)
        << prompter.shown()[1].text;
    EXPECT_EQ(ReadOptSetting(tvtest::Session().DataPath(), "Null2", "Data"), 0);
}

// Reindex, Rebuild Data Files, the RPN updates and Update Rate Codes ended
// with no visible result; each now says what it did.  Update Rate Codes
// stayed disabled although its routine is built.
TEST_F(CommandsOnCompany, MaintenanceCommandsSayWhatTheyDid) {
    // Showing the menus enables the actions. Each case resets the prompter and expects exactly one
    // Information prompt, with no question before it.
    form.ShowCompanyMenus();
    struct Case {
        const char* handler;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {"ReindexDataFiles1Click", "Reindex Data Files",
         "The indexes of the company's 37 tables have been rebuilt."},
        {"RebuildDataFiles1Click", "Rebuild Data Files",
         "The company's 37 tables have been checked against the table catalogue, brought to its "
         "structure "
         "where they differed, and their indexes rebuilt."},
        {"mnuUpdAllFrmRPNClick", "Update all from RPNs", "Employees updated from their RPNs: 0"},
        {"mnuRPN_NumfieldClick", "RPN Number Update", "RPN numbers repaired: 0"},
        {"UpdateRateCodes1Click", "Update Rate Codes",
         "Every pay element without a rate code has been given one."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        ASSERT_TRUE(form.command(c.handler)->isEnabled());
        prompter = ScriptedPrompter();
        prompter.answer(PromptButton::Ok);
        trigger(c.handler);
        // On a failure, every text shown is printed. This makes an extra or missing prompt easy to
        // see.
        ASSERT_EQ(prompter.shown().size(), 1u) << ::testing::PrintToString(prompter.shownTexts());
        EXPECT_EQ(prompter.shown()[0].caption, c.caption);
        EXPECT_EQ(prompter.shown()[0].text, c.text);
        EXPECT_EQ(prompter.shown()[0].icon, PromptIcon::Information);
    }
}

// The data fixes of the support pop-up menu, run from their menu items.
TEST_F(CommandsOnCompany, SupportDataFixesRunFromTheSupportMenu) {
    // Employee 1 gets a PRSLines row that is confirmed but has no PPSN and no sheet number. The No
    // PPSN fix should flag the employee, and the multi-pay fix should number the line.
    tvtest::InAction([&] {
        auto emp = company.db().cursor("EMPLOYEE");
        emp.append();
        emp.setInt("EMPNO", 1);
        emp.setString("WORKS_NO", "W1");
        emp.post();
        auto lines = company.db().cursor("PRSLines");
        lines.append();  // confirmed without a PPSN: the employee gets flagged
        lines.setInt("EMPNO", 1);
        lines.setInt("WEEKNO", 3);
        lines.setString("WORKS_NO", "W1");
        lines.setString("SubmitCfm", "Y");
        lines.post();  // its sheet number is blank: the multi-pay fix gives it "01"
    });
    company.db().closeAll();
    const std::string caption = "Check / Update Settings for no PPSN submission";
    // The item is looked up by its menu path. A null result means no menu item exists under that
    // path.
    QAction* noPpsn = form.menuItem("Support > Data Integrity > No PPSN Submit Settings");
    ASSERT_NE(noPpsn, nullptr);

    // Answering No shows only the Question prompt and changes nothing, so SubDets stays false.
    prompter.answer(PromptButton::No);
    noPpsn->trigger();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].caption, caption);
    EXPECT_EQ(prompter.shown()[0].icon, PromptIcon::Question);
    EXPECT_EQ(prompter.shown()[0].text.rfind(
                  "Check employees for Payments submitted without a PPSN; if no subsequent "
                  "Confirmed \r\nPayment Submission with a PPSN - flag employee",
                  0),
              0u);
    EXPECT_TRUE(prompter.shown()[0].text.ends_with("\r\n\r\nContinue?"));
    auto subDets = [this] {
        auto emp = company.db().cursor("EMPLOYEE");
        const bool flag = emp.first() && emp.getBool("SubDets");
        company.db().closeAll();
        return flag;
    };
    EXPECT_FALSE(subDets());

    // The prompter is not reset here, so back() reads each run's report. The first run flags one
    // employee. The second run finds the flag already set and reports 0, and the flag remains
    // true.
    for (const char* expected : {"Employee records updated: 1", "Employee records updated: 0"}) {
        prompter.answer(PromptButton::Yes).answer(PromptButton::Ok);
        noPpsn->trigger();
        ASSERT_FALSE(prompter.shown().empty());
        EXPECT_EQ(prompter.shown().back().text, expected);
        EXPECT_EQ(prompter.shown().back().caption, caption);
        EXPECT_EQ(prompter.shown().back().icon, PromptIcon::Information);
        EXPECT_TRUE(subDets());
    }

    // Initialize for MultiPayments is hidden and silent.
    const std::size_t shown = prompter.shown().size();
    QAction* multiPay = form.menuItem("Support > Data Integrity > Initialize for MultiPayments");
    ASSERT_NE(multiPay, nullptr);
    EXPECT_FALSE(multiPay->isVisible());
    multiPay->trigger();
    EXPECT_EQ(prompter.shown().size(), shown);
    auto lines = company.db().cursor("PRSLines");
    ASSERT_TRUE(lines.first());
    EXPECT_EQ(lines.getString("PayNdx"), "01");
    company.db().closeAll();
}

TEST_F(CommandsOnCompany, ClearRPNsReportsUnderItsOwnCaption) {
    // Answering Yes and then Ok gives a question and a report under the same caption. The
    // fixture's company has no RPNs, so the report says none were found.
    prompter.answer(PromptButton::Yes).answer(PromptButton::Ok);
    form.menuItem("Support > Clear RPNs")->trigger();
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown()[0].caption, "Clear All RPNs");
    EXPECT_EQ(prompter.shown()[1].text, "No RPNs found, all employee data reset");
    EXPECT_EQ(prompter.shown()[1].caption, "Clear All RPNs");
    EXPECT_EQ(prompter.shown()[1].icon, PromptIcon::Information);
}

// ---- The data check ----------------------------------------------------------------

void AddEmployee(tvtest::CompanyFixture& company, int empNo) {
    // The employee is added inside an action, and the tables are closed afterwards. This leaves
    // them closed for the check that runs next.
    tvtest::InAction([&] {
        auto emp = company.db().cursor("EMPLOYEE");
        emp.append();
        emp.setInt("EMPNO", empNo);
        emp.post();
    });
    company.db().closeAll();
}

// Employee number 0 makes the check fail. Employee 1 is added so the failure comes from number 0
// and not from an empty table.
TEST_F(CommandsOnCompany, DataCheckFindsEmployeeNumberZeroUntilItHasPassed) {
    AddEmployee(company, 0);
    AddEmployee(company, 1);

    // Error 2001, then the command's own question: Yes stops it, No lets it
    // go on.  The check keeps failing while the employee is there.
    for (PromptButton answer : {PromptButton::Yes, PromptButton::No}) {
        // Ok answers the Error 2001 prompt. The second answer goes to the Confirmation, whose text
        // is the string passed in and whose default is Yes. The call returns true only when the
        // answer is Yes.
        prompter.answer(PromptButton::Ok).answer(answer);
        EXPECT_EQ(DataCheckStopsCommand(tvtest::Session(), "Cancel Payslip entry"),
                  answer == PromptButton::Yes);
        ASSERT_EQ(prompter.shown().size(), 2u);
        const Prompt& error = prompter.shown()[0];
        EXPECT_EQ(error.icon, PromptIcon::Error);
        EXPECT_EQ(error.caption, "Tallyvane Payroll");
        EXPECT_EQ(error.text.rfind(
                      "Error 2001\r\nThere is a serious problem with your data.\r\nPlease contact "
                      "Tallyvane Support - ",
                      0),
                  0u);
        EXPECT_EQ(prompter.shown()[1].kind, PromptKind::Confirmation);
        EXPECT_EQ(prompter.shown()[1].text, "Cancel Payslip entry");
        EXPECT_EQ(prompter.shown()[1].defaultButton, PromptButton::Yes);
        EXPECT_EQ(ReadOptSetting(tvtest::Session().DataPath(), "ZeroCheck", "Data"), 0);
        prompter = ScriptedPrompter();
    }

    // Once recorded as passed, the check is skipped.
    WriteOptSetting(tvtest::Session().DataPath(), "ZeroCheck", "Data", 1);
    EXPECT_FALSE(FailsDataCheck(tvtest::Session()));
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(CommandsOnCompany, DataCheckPassesAndIsRecordedWithoutEmployeeZero) {
    // Without employee 0, the check passes silently and records ZeroCheck as 1, so later calls
    // skip it.
    AddEmployee(company, 1);
    EXPECT_FALSE(DataCheckStopsCommand(tvtest::Session(), "Cancel Payslip Processing"));
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_EQ(ReadOptSetting(tvtest::Session().DataPath(), "ZeroCheck", "Data"), 1);
}

// ---- The backup command -------------------------------------------------------------

TEST(CompanyCommands, BackupCommandBacksUpTheOpenCompanyUnderItsNumber) {
    // This test builds its own prompter and window with backup services tied to the data module
    // and the year folder. Archives therefore land under year/Backups.
    tvtest::TempDir home;
    const fs::path year = home.path() / "2025";
    ASSERT_TRUE(EnsureYearFolder(year).ok());
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    TMainForm25 form{tvtest::Session()};
    RegisterCompanyCommands(form, tvtest::Session(),
                            std::make_shared<DataModuleBackupServices>(
                                tvtest::Session().Data(), tv::CurrentPrompter(), year));
    form.ShowCompanyMenus();
    // The data path ends in 001, and the archive name is taken from that: TVP001.zip.
    tvtest::Session().Data().SetDataPath(year / "001");

    // The modal form is driven from the event loop it runs.
    std::string caption, archiveName;
    // trigger() blocks while the modal backup form runs its own event loop. This zero-delay timer
    // fires inside that loop. It finds the visible TfrmBackup, records its title and archive name,
    // scripts Ok for the completion message and clicks Backup. If the form is still open, it
    // rejects it so that trigger() can return.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* backup = qobject_cast<TfrmBackup*>(w);
            if (!backup || !backup->isVisible()) continue;
            caption = backup->windowTitle().toStdString();
            archiveName = backup->controller().Arch_Name;
            prompter.answer(PromptButton::Ok);  // "Backup Complete."
            backup->btnBackupClick();
            if (backup->isVisible()) backup->reject();
        }
    });
    form.command("Backup1Click")->trigger();
    // Closing the files and clearing the path leaves the shared session with no company for other
    // tests.
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath({});

    EXPECT_EQ(caption, "Backup Company Data");
    EXPECT_EQ(archiveName, "TVP001.zip");
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text.rfind("Backup Complete.", 0), 0u);
    // Exactly one file with the TVP001_25_ prefix must exist, which shows one run made one
    // archive.
    int archives = 0;
    for (const auto& e : fs::directory_iterator(year / "Backups"))
        archives += e.path().filename().string().starts_with("TVP001_25_");
    EXPECT_EQ(archives, 1);
}

}  // namespace
}  // namespace tv
