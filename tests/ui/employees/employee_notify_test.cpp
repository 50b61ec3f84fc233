// The employee form's notifications to the revenue service as a user meets
// them (typing, choosing, leaving a box), and the Employees command's offer
// to create employees from an RPN file.  The "Main" page with the
// notification boxes is rendered to a PNG under the build folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/test_support.h"
#include "common/widget_typing.h"
#include "company/first_start.h"
#include "data/company_options.h"
#include "data/data_root.h"
#include "platform/prompts.h"
#include "ui/employees/employee_commands.h"
#include "ui/employees/employee_form.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;

namespace {

using tv::PromptButton;
using tv::TfrmEmployee;

// The demonstration company of a data root of the test's own, with the
// support options on (they show the notification group).
class EmployeeNotifyForm : public ::testing::Test {
protected:
    void SetUp() override {
        homeEnv_.emplace("TALLYVANE_HOME", (home_ / "data").string());
        ASSERT_TRUE(tv::EnsureDataRoot(tv::CurrentPrompter()));
        tvtest::Session().Data().SetDataPath(tv::YearFolder() / "001");
        tv::WriteOptSetting(tv::YearFolder() / "001", "ShowOptions", "ROS", 1);
    }
    void TearDown() override {
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
    }
    tv::xbase::Database& db() { return tvtest::Session().Data().PayrollData(); }
    std::string stored(int empNo, const char* field) {
        auto c = db().cursor("EMPLOYEE");
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            if (c.getInt("EMPNO") == empNo) return c.getString(field);
        return "<none>";
    }

    tvtest::TempDir home_;
    std::optional<tvtest::ScopedEnv> homeEnv_;
    tv::ScriptedPrompter prompter_;
    tv::ScopedPrompter scope_{prompter_};
};

TEST_F(EmployeeNotifyForm, ChangesTypedAndChosenAreAskedAboutShownAndSaved) {
    auto form = std::make_unique<TfrmEmployee>(db(), false);
    form->FormShow(1);
    form->resize(1250, 760);
    form->show();
    QApplication::processEvents();
    ASSERT_TRUE(form->grpNotify->isVisible());
    EXPECT_FALSE(form->grpNotify->isEnabled());
    EXPECT_FALSE(form->cbNotifyStart->isChecked());

    // A new start date in the tax year, then another box: asked, Yes.
    prompter_.answer(PromptButton::Yes);
    tvtest::retypeText(form->findChild<QLineEdit*>("STARTDATE"), "07/04/2025");
    form->findChild<QLineEdit*>("ADDR3")->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].caption, "Notify Change of Start Date");
    EXPECT_TRUE(form->cbNotifyStart->isChecked());

    // A director type chosen, No; leaving the choice asks again, Yes.
    auto* dirType = form->findChild<QComboBox*>("DIR_TYPE");
    ASSERT_NE(dirType, nullptr);
    dirType->setFocus();
    prompter_.answer(PromptButton::No).answer(PromptButton::Yes);
    dirType->setCurrentIndex(dirType->findData("P"));
    dirType->activated(dirType->currentIndex());
    EXPECT_FALSE(form->cbNotifyDirector->isChecked());
    form->findChild<QLineEdit*>("ADDR3")->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(prompter_.shown().size(), 3u);
    EXPECT_EQ(prompter_.shown()[2].caption, "Notify Revenue of Director Type");
    EXPECT_TRUE(form->cbNotifyDirector->isChecked());

    // A pension tracing number in the wrong format is refused and not asked
    // about; mended, it is.  (Changing the page saves what is pending.)
    form->PageControl1->setCurrentWidget(form->page("Deductions"));
    QApplication::processEvents();
    EXPECT_EQ(stored(1, "NOT_FLAGS"), "110");
    QLineEdit* pentr = form->findChild<QLineEdit*>("PENTRNUM");
    QLineEdit* other = form->findChild<QLineEdit*>("NOM_LPT");
    prompter_.answer(PromptButton::Ok);
    tvtest::retypeText(pentr, "PB12");
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(prompter_.shown().size(), 4u);
    EXPECT_EQ(prompter_.shown()[3].caption, "Invalid Pension Tracing Number");
    prompter_.answer(PromptButton::Yes);
    tvtest::retypeText(pentr, "PB765432");
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(prompter_.shown().size(), 5u);
    EXPECT_EQ(prompter_.shown()[4].caption, "Notify Revenue of Pension Tracing Number");
    EXPECT_TRUE(form->cbNotifyPenTrNum->isChecked());

    form->PageControl1->setCurrentWidget(form->page("Main"));
    const fs::path dir = TV_EMPLOYEES_PNG_DIR;
    fs::create_directories(dir);
    EXPECT_THAT(tvtest::LayoutFaults(*form), ::testing::IsEmpty());
    ASSERT_TRUE(
        form->grab().save(QString::fromStdString((dir / "employee_main_notify.png").string())));

    ASSERT_TRUE(form->btnSaveClick());
    EXPECT_EQ(stored(1, "NOT_FLAGS"), "111");
    EXPECT_EQ(stored(1, "DIR_TYPE"), "P");
    EXPECT_EQ(stored(1, "STARTDATE"), "20250407");
    EXPECT_EQ(prompter_.pending(), 0u);
}

TEST_F(EmployeeNotifyForm, WithoutTheSupportOptionsTheGroupIsHidden) {
    tv::WriteOptSetting(tv::YearFolder() / "001", "ShowOptions", "ROS", 0);
    TfrmEmployee form(db(), false);
    form.FormShow(1);
    form.show();
    QApplication::processEvents();
    EXPECT_FALSE(form.grpNotify->isVisible());
    EXPECT_TRUE(form.findChild<QComboBox*>("DIR_TYPE")->isVisible());
}

// Closes every modal dialog the command opens, noting its name, so that
// no test blocks on one.
class ModalCloser {
public:
    ModalCloser() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown.push_back(d->objectName().toStdString());
                d->reject();
            }
        });
        timer_.start();
    }
    std::vector<std::string> shown;

private:
    QTimer timer_;
};

class EmployeesCommand : public ::testing::Test {
protected:
    void SetUp() override {
        company_.addAccountRow();
        tv::RegisterEmployeeCommands(window_, company_.session(), {}, [this] {
            ++created_;
            if (createAdds_) tvtest::AddRow("EMPLOYEE", {{"EMPNO", 1}, {"LNAME", "Byrne"}});
        });
        window_.ShowCompanyMenus();
    }
    void run() { window_.command("cmdEmployeeClick")->trigger(); }
    bool createMenuVisible() {
        const auto actions = window_.commandActions("mnuCreateFrmRPNClick");
        return !actions.empty() && actions.front()->isVisible();
    }

    tvtest::CompanyFixture company_;
    tv::ScriptedPrompter prompter_;
    tv::ScopedPrompter scope_{prompter_};
    tv::TMainForm25 window_{company_.session()};
    int created_ = 0;
    bool createAdds_ = true;
};

TEST_F(EmployeesCommand, ACompanyWithoutEmployeesIsOfferedTheRpnFileAndYesTakesIt) {
    ModalCloser modals;
    prompter_.answer(PromptButton::Yes);
    run();
    ASSERT_EQ(prompter_.shown().size(), 1u);
    const tv::Prompt& q = prompter_.shown()[0];
    EXPECT_EQ(q.text, tv::kCreateFromRpnQuestion);
    EXPECT_EQ(q.caption, "Create Employee Records");
    EXPECT_EQ(q.icon, tv::PromptIcon::Question);
    EXPECT_TRUE(q.hasButton(PromptButton::No));
    EXPECT_EQ(created_, 1);
    EXPECT_TRUE(modals.shown.empty()) << "the employee form is not opened";
    // The employees are counted afresh: the offer's menu entry goes.
    EXPECT_FALSE(createMenuVisible());
}

TEST_F(EmployeesCommand, NoOpensTheEmployeeFormAndTheOfferStaysWhileThereAreNone) {
    ModalCloser modals;
    // No to the offer; Yes to closing the new-employee dialog unused.
    prompter_.answer(PromptButton::No).answer(PromptButton::Yes);
    run();
    ASSERT_EQ(prompter_.shown().size(), 2u);
    EXPECT_EQ(prompter_.shown()[0].caption, "Create Employee Records");
    EXPECT_EQ(prompter_.shown()[1].text, "Close without adding employee");
    EXPECT_EQ(created_, 0);
    // The empty form opens the new-employee dialog first, then shows itself.
    EXPECT_EQ(modals.shown, (std::vector<std::string>{"TfrmNewEmployee", "TfrmEmployee"}));
    EXPECT_TRUE(createMenuVisible());
}

TEST_F(EmployeesCommand, ACompanyWithEmployeesIsAskedNothing) {
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 1}, {"LNAME", "Byrne"}});
    ModalCloser modals;
    run();
    EXPECT_TRUE(prompter_.shown().empty());
    EXPECT_EQ(created_, 0);
    EXPECT_EQ(modals.shown, (std::vector<std::string>{"TfrmEmployee"}));
    EXPECT_FALSE(createMenuVisible());
}

}  // namespace
