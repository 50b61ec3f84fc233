#include "data/program_switches.h"

#include <gtest/gtest.h>

#include "data/company_session.h"

// The switches belong to a session, not to the process: what one session
// sets is not seen by another, and a new session starts with all off.
TEST(ProgramSwitches, EachSessionHasItsOwnAndStartsWithAllOff) {
    tv::CompanySession first;
    tv::ProgramSwitches& set = first.Switches();
    set.SetIrishPayslips(true);
    set.SetBilingualCommandLine(true);
    set.SwitchOnDeveloperMode();
    set.SetDefaultPayInterval(3);
    set.SetMidYearStartup(true);
    set.SetFormFontSize(11);
    EXPECT_TRUE(first.Switches().IrishPayslips());
    EXPECT_EQ(first.Switches().DefaultPayInterval(), 3);
    EXPECT_EQ(first.Switches().FormFontSize(), 11);

    tv::CompanySession second;
    const tv::ProgramSwitches& fresh = second.Switches();
    EXPECT_FALSE(fresh.IrishPayslips());
    EXPECT_FALSE(fresh.BilingualCommandLine());
    EXPECT_FALSE(fresh.DeveloperMode());
    EXPECT_EQ(fresh.DefaultPayInterval(), 0);
    EXPECT_FALSE(fresh.MidYearStartup());
    EXPECT_EQ(fresh.FormFontSize(), 0);
    EXPECT_FALSE(second.PayslipRunActive());
}
