// The program block: the windows of a first start, and a second start that
// only wakes the first.
#include "app/program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "common/test_support.h"
#include "core/status_form.h"
#include "platform/prompts.h"

namespace tv {
namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TALLYVANE_HOME");
        hadHome_ = old != nullptr;
        if (old) oldHome_ = old;
        setenv("TALLYVANE_HOME", (dir_ / "data").c_str(), 1);
    }
    void TearDown() override {
        if (hadHome_)
            setenv("TALLYVANE_HOME", oldHome_.c_str(), 1);
        else
            unsetenv("TALLYVANE_HOME");
    }
    QString socket() const { return QString::fromStdString((dir_ / "instance").string()); }

    tvtest::TempDir dir_;
    ScriptedPrompter script_;  // nothing may be asked at start
    ScopedPrompter installed_{script_};

private:
    bool hadHome_ = false;
    std::string oldHome_;
};

TEST_F(ProgramTest, FirstStartCreatesTheWindowsSecondStartRaisesThem) {
    ProgramBlock first(socket());
    ASSERT_TRUE(first.Start({}, {}));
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
        EXPECT_FALSE(second.Start({}, {}));
        EXPECT_EQ(second.mainForm(), nullptr);
    }
    for (int i = 0; i < 50 && first.mainForm()->isMinimized(); ++i) QTest::qWait(20);
    EXPECT_FALSE(first.mainForm()->isMinimized());
    EXPECT_TRUE(script_.shown().empty());
}

// The revenue-exchange helpers the window reaches: with no company open a
// failed option write is reported, never thrown through the window.
TEST_F(ProgramTest, ServicesReachTheRevenueHelpers) {
    const MainFormServices s = ProgramServices();
    EXPECT_TRUE(s.isTestRegNo("8123456TH"));
    EXPECT_FALSE(s.isTestRegNo("8123456T"));
    EXPECT_EQ(s.readRosOption("PITData"), 0);
    script_.answer(PromptButton::Ok);
    EXPECT_NO_THROW(s.writeRosOption("PITData", 1));
    ASSERT_EQ(script_.shown().size(), 1u);
    EXPECT_EQ(script_.shown()[0].icon, PromptIcon::Warning);
    EXPECT_NE(script_.shown()[0].text.find("PITData"), std::string::npos);
}

}  // namespace
}  // namespace tv
