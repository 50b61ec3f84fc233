#include "data/program_switches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

TEST(ProgramSwitches, ReadOrSetRules) {
    tv::IrishPayslips("N");
    EXPECT_FALSE(tv::IrishPayslips());
    EXPECT_TRUE(tv::IrishPayslips("Y"));
    EXPECT_TRUE(tv::IrishPayslips("   "));  // blank only reads
    EXPECT_TRUE(tv::IrishPayslips());
    EXPECT_FALSE(tv::IrishPayslips("y"));  // anything but "Y" switches off
    EXPECT_FALSE(tv::IrishPayslips());

    EXPECT_TRUE(tv::DeveloperMode("Y"));
    EXPECT_TRUE(tv::DeveloperMode("N"));  // never switched off
    EXPECT_TRUE(tv::DeveloperMode());

    EXPECT_EQ(tv::DefaultPayInterval(3), 3);
    EXPECT_EQ(tv::DefaultPayInterval(0), 3);
    EXPECT_EQ(tv::DefaultPayInterval(1), 1);

    EXPECT_EQ(tv::FormFontSize(10), 10);
    EXPECT_EQ(tv::FormFontSize(), 10);

    EXPECT_TRUE(tv::MidYearStartup(1));
    EXPECT_TRUE(tv::MidYearStartup(0));
    EXPECT_FALSE(tv::MidYearStartup(2));  // any other non-zero value is "no"
    EXPECT_FALSE(tv::MidYearStartup(0));
}
