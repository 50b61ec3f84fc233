/*
 * Checks that ScramblerKey gives each password kind its own default, and that the integer setting
 * named by ScramblerKeySetting replaces that default only when it holds a usable number.
 */
#include "data/scrambler_keys.h"

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "platform/app_settings.h"

namespace {

class ScramblerKeys : public ::testing::Test {
protected:
    tvtest::TempDir dir_;
    // Declared after dir_, so the redirect is built after the temporary directory and destroyed
    // before it.
    tv::AppSettingsRedirect redirect_{dir_ / "settings.ini"};
};

TEST_F(ScramblerKeys, KeySettingOverridesTheDefaultOnlyWithAUsableValue) {
    using tv::ScrambledPassword;
    tv::AppSettings settings;
    const auto name = tv::ScramblerKeySetting(ScrambledPassword::Smtp);
    EXPECT_EQ(tv::ScramblerKey(ScrambledPassword::Smtp), 40213);
    ASSERT_TRUE(settings.setInteger(name, 1234));
    EXPECT_EQ(tv::ScramblerKey(ScrambledPassword::Smtp), 1234);
    // Changing the Smtp key's setting leaves the Company key at its own default.
    EXPECT_EQ(tv::ScramblerKey(ScrambledPassword::Company), 46501);  // each kind apart
    // A value too large, a negative one and one that is not a number each fall back to the
    // default.
    for (const char* bad : {"70000", "-1", "abc"}) {
        ASSERT_TRUE(settings.setText(name, bad));
        EXPECT_EQ(tv::ScramblerKey(ScrambledPassword::Smtp), 40213) << bad;
    }
}

}  // namespace
