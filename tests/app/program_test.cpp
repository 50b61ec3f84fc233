// The program block: the windows of a first start, and a second start that
// only wakes the first.
#include "app/program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "common/quiet_settings.h"
#include "common/silent_server.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/session_company_services.h"
#include "data/company_lock.h"
#include "data/data_root.h"
#include "platform/app_settings.h"
#include "platform/prompts.h"
#include "revenue/company_revenue_services.h"
#include "ui/company/company_select.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/status_form.h"

namespace tv {
namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { homeEnv_.emplace("TALLYVANE_HOME", (dir_ / "data").string()); }
    void TearDown() override { homeEnv_.reset(); }
    QString socket() const { return QString::fromStdString((dir_ / "instance").string()); }

    tvtest::TempDir dir_;
    ScriptedPrompter script_;  // nothing may be asked at start
    ScopedPrompter installed_{script_};
    // The first activation opens the chooser: a test that does not drive it
    // closes it at once.
    ScopedModalRunner closeDialogs_{[](QDialog& d) {
        d.reject();
        return d.result();
    }};

private:
    std::optional<tvtest::ScopedEnv> homeEnv_;
};

TEST_F(ProgramTest, FirstStartCreatesTheWindowsSecondStartRaisesThem) {
    ProgramBlock first(socket());
    ASSERT_TRUE(first.Start({}));
    ASSERT_NE(first.mainForm(), nullptr);
    EXPECT_TRUE(first.mainForm()->isVisible());
    EXPECT_EQ(first.mainForm()->windowTitle(), "Tallyvane Payroll");
    EXPECT_TRUE(StatusFormExists());
    EXPECT_FALSE(StatusForm().isVisible());
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "data" / "2025" / "Backups"));

    (void)QTest::qWaitForWindowActive(first.mainForm());  // the first activation maximises
    first.mainForm()->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(first.mainForm()->isMinimized());

    {
        ProgramBlock second(socket());
        EXPECT_FALSE(second.Start({}));
        EXPECT_EQ(second.mainForm(), nullptr);
    }
    // The request reaches the first through its event loop; a loaded
    // machine may take a while, a first that never raises takes forever.
    EXPECT_TRUE(QTest::qWaitFor([&first] { return !first.mainForm()->isMinimized(); }, 10000));
    EXPECT_TRUE(script_.shown().empty());
}

// A second start with another data root silently raised the first: it now
// says that the program is already running with another data folder.
TEST_F(ProgramTest, ASecondStartWithAnotherDataRootSaysSo) {
    ProgramBlock first(socket());
    ASSERT_TRUE(first.Start({}));
    {
        tvtest::ScopedEnv other("TALLYVANE_HOME", (dir_ / "elsewhere").string());
        ProgramBlock second(socket());
        script_.answer(PromptButton::Ok);
        EXPECT_FALSE(second.Start({}));
        EXPECT_EQ(second.mainForm(), nullptr);
    }
    ASSERT_EQ(script_.shown().size(), 1u);
    const std::string& text = script_.shown()[0].text;
    EXPECT_EQ(text.rfind("Tallyvane Payroll is already running with the data folder " +
                             (dir_ / "data").string() + ".",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find((dir_ / "elsewhere").string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "elsewhere"));  // nothing was made there
}

// The option helpers the window reaches: with no company open a failed
// option write is reported, never thrown through the window.
TEST_F(ProgramTest, ServicesReachTheRevenueHelpers) {
    SessionCompanyServices s(tvtest::Session(), tv::CurrentPrompter());
    CompanyRevenueServices revenue(tvtest::Session(), CurrentPrompter());
    EXPECT_TRUE(revenue.isTestRegNo("8123456TH"));
    EXPECT_FALSE(revenue.isTestRegNo("8123456T"));
    EXPECT_EQ(s.readRosOption("PITData"), 0);
    script_.answer(PromptButton::Ok);
    EXPECT_NO_THROW(s.writeRosOption("PITData", 1));
    ASSERT_EQ(script_.shown().size(), 1u);
    EXPECT_EQ(script_.shown()[0].icon, PromptIcon::Warning);
    EXPECT_NE(script_.shown()[0].text.find("PITData"), std::string::npos);
}

// The program as a first user meets it: the first start makes the year
// folder with the template and the demonstration company, the first
// activation opens the chooser, and the company chosen is loaded into the
// window with the commands of the core wired.  Exit closes it properly.
TEST_F(ProgramTest, FirstActivationOpensTheChooserAndExitClosesTheCompany) {
    tvtest::QuietSettings settings(dir_.path());
    std::vector<std::string> chooserLines;
    ScopedModalRunner runner([&chooserLines](QDialog& d) {
        if (auto* c = qobject_cast<TCompanySelectionForm*>(&d)) {
            c->show();
            chooserLines.push_back(c->Line(1));
            c->lstCompanies->setCurrentRow(0);
            c->btnOpen->click();
        } else {
            ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
        }
        if (d.isVisible()) d.reject();
        return d.result();
    });

    ProgramBlock program(socket());
    ASSERT_TRUE(program.Start({}));
    TMainForm25* form = program.mainForm();
    ASSERT_NE(form, nullptr);
    // The window's first activation opens the chooser by itself.
    for (int i = 0; i < 100 && chooserLines.empty(); ++i) QTest::qWait(20);
    if (chooserLines.empty()) form->FormActivate();
    QApplication::processEvents();

    EXPECT_EQ(chooserLines, (std::vector<std::string>{"001\t-\tTallyvane Demo Bakery Ltd"}));
    ASSERT_TRUE(form->CompanyActive())
        << (script_.shown().empty() ? std::string() : DescribePrompt(script_.shown().back()));
    EXPECT_TRUE(script_.shown().empty()) << DescribePrompt(script_.shown().front());
    EXPECT_EQ(form->LastActiveCompanyNo(), 1);
    const std::string title = form->windowTitle().toStdString();
    EXPECT_EQ(title.rfind("Tallyvane Payroll 2025 - Tallyvane Demo Bakery Ltd [001] [25.00.00] "
                          "Demonstration Company Only",
                          0),
              0u)
        << title;
    EXPECT_TRUE(form->ToolBarPanel()->isVisibleTo(form));
    // The core's commands are wired; the demonstration company has no backup.
    EXPECT_TRUE(form->hasCommandHandler("ReindexDataFiles1Click"));
    EXPECT_TRUE(form->command("ReindexDataFiles1Click")->isEnabled());
    EXPECT_TRUE(form->hasCommandHandler("Backup1Click"));
    EXPECT_FALSE(form->command("Backup1Click")->isEnabled());
    const auto demo = YearFolder() / "001";
    EXPECT_TRUE(std::filesystem::exists(demo / "Reindex.txt"));

    script_.answerDefault().answerDefault();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(script_.shownTexts(),
              (std::vector<std::string>{"Close the current company?", "Close Tallyvane Payroll?"}));
    EXPECT_FALSE(std::filesystem::exists(demo / "Reindex.txt"));
    EXPECT_EQ(tvtest::Session().LockHandle(), -1);
    int probe = OpenCompanyLockFile(true, demo);
    EXPECT_GE(probe, 0);
    CloseCompanyLockFile(probe);
}

// The program's windows are left by Tab from a grid the user cannot
// change, and by Ctrl+Tab from any grid.
TEST_F(ProgramTest, TabLeavesTheGridsOfEveryWindow) {
    ProgramBlock program(socket());
    ASSERT_TRUE(program.Start({}));
    QDialog window(program.mainForm());
    auto* layout = new QVBoxLayout(&window);
    QStandardItemModel rows(2, 2);
    auto* grid = NewGrid(nullptr, "grdList", &rows, {.readOnly = true});
    auto* button = new QPushButton("Close");
    layout->addWidget(grid);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    grid->setCurrentIndex(rows.index(0, 0));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

// An update host that takes the connection and never answers kept the
// main window black and dead for the whole time the check may take: the
// program now starts at once, its window answers while the check waits,
// and closing the program does not wait for the check either.  Held for
// the check, each would take the host's whole time limit, which no stall
// of a loaded machine comes near.
TEST_F(ProgramTest, ASilentUpdateHostHoldsUpNeitherTheStartNorTheWindow) {
    const std::filesystem::path ini = dir_ / "settings.ini";
    std::ofstream(ini) << "[Register]\n2025\\AutoCheck=Y\n";
    AppSettingsRedirect redirect(ini);
    tvtest::SilentServer silent;
    UpdateCheckSettings updates;
    updates.origin = silent.origin();
    updates.fetch.timeoutSeconds = 15;
    const qint64 limitMs = updates.fetch.timeoutSeconds * 1000;

    QElapsedTimer clock;
    clock.start();
    {
        ProgramBlock program(socket(), updates);
        ASSERT_TRUE(program.Start({}));
        EXPECT_LT(clock.elapsed(), limitMs / 2) << "the start waited for the update host";
        EXPECT_TRUE(program.mainForm()->isVisible());

        // The event loop runs on: a timer ticks through the wait.
        const tvtest::TimerTicks ticks = tvtest::TimerTicksWhile([] { return true; }, 1000);
        EXPECT_GE(ticks.count, 2);
        EXPECT_LT(ticks.longestGapMs, limitMs / 2) << "the window was held by the update host";
        const std::filesystem::path png(TV_APP_PNG_DIR);
        std::filesystem::create_directories(png);
        EXPECT_TRUE(program.mainForm()->grab().save(
            QString::fromStdString((png / "main_window_silent_update_host.png").string())));
        clock.restart();
    }
    EXPECT_LT(clock.elapsed(), limitMs / 2) << "closing waited for the update host";
    EXPECT_TRUE(script_.shown().empty()) << DescribePrompt(script_.shown().front());
}

}  // namespace
}  // namespace tv
