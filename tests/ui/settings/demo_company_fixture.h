// The demonstration company of a data root of the test's own, opened, and
// the settings form shown on it: the ground the settings forms' tests stand on.

#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <optional>

#include "common/test_session.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "ui/settings/settings_form.h"

namespace settings_tests {

// The prompter a test scopes is a member of the test's own fixture, built
// before SetUp runs, so the data root is made under it.
class DemoCompanyTest : public ::testing::Test {
protected:
    void SetUp() override {
        homeEnv_.emplace("TALLYVANE_HOME", (home_ / "data").string());
        ASSERT_TRUE(tv::EnsureDataRoot(tv::CurrentPrompter()));
        tvtest::Session().Data().SetDataPath(tv::YearFolder() / "001");
        tvtest::Session().SetDemoCompany(true);
    }
    void TearDown() override {
        tvtest::Session().SetDemoCompany(false);
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
    }
    tv::xbase::Database& db() { return tvtest::Session().Data().PayrollData(); }
    // The settings form on the company, shown.
    std::unique_ptr<tv::TSettingsForm> showSettingsForm(tv::SettingsFormServices services = {}) {
        auto form = std::make_unique<tv::TSettingsForm>(
            db(), tv::YearFolder(), tvtest::Session().DemoCompany(), tvtest::Session().Switches(),
            nullptr, std::move(services));
        form->FormShow();
        form->show();
        QApplication::processEvents();
        return form;
    }

    tvtest::TempDir home_;
    std::optional<tvtest::ScopedEnv> homeEnv_;
};

}  // namespace settings_tests
