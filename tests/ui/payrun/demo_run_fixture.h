#pragma once
// The ground the time-sheet and processing forms' tests stand on: the
// demonstration company of a data root of the test's own, opened, with the
// dialogs shown through the modal runner handed to the test's handlers.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "data/company_session.h"
#include "data/data_root.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "ui/kit/modal_runner.h"
#include "ui/payrun/pay_item_form.h"

namespace payrun_form_tests {

class DemoCompanyTest : public ::testing::Test {
protected:
    void SetUp() override {
        homeEnv_.emplace("TALLYVANE_HOME", (home_.path() / "data").string());
        ASSERT_TRUE(tv::EnsureDataRoot(tv::CurrentPrompter()));
        session().SetDataPath(tv::YearFolder() / "001");
    }
    void TearDown() override {
        session().Data().CloseDatasets();
        session().Data().CloseFiles();
        session().SetDataPath({});
    }
    tv::CompanySession& session() { return tvtest::Session(); }
    tv::xbase::Database& db() { return session().PayrollData(); }
    // The weekly run of Friday 7 March 2025, tax week 10.
    void setWeekTenRun() {
        session().SetRunDate(tv::Date::fromYmd(2025, 3, 7));
        session().SetRunInterval(-1);
    }
    const std::filesystem::path& homeDir() const { return home_.path(); }
    // A rate of 1.00 a unit paid outside gross pay (an allowance or an
    // expense), free of USC and PRSI too where `levyAndPrsiExempt`.
    void AddRateOutsideGross(int ref, const char* desc, const char* expCode, const char* rateCode,
                             bool levyAndPrsiExempt) {
        tvtest::InAction([&] {
            auto r = db().cursor("RATES1");
            r.append();
            r.setInt("RATEREF", ref);
            r.setString("DESC", desc);
            r.setMoney("RATE", tv::Money::fromEuros(1));
            r.setString("RATETYPE", "A");
            r.setString("ExpCode", expCode);
            r.setString("RateCode", rateCode);
            r.setBool("ExFmGP", true);
            if (levyAndPrsiExempt) {
                r.setBool("IncLevEx", true);
                r.setBool("PRSIEx", true);
            }
            r.post();
        });
    }

    // Dialogs shown through the modal runner are handed to the handler of
    // their object name; the runner returns what the handler returns, and
    // `shown_` lists the dialogs in the order they came.
    std::map<QString, std::function<int(QDialog&)>> handlers_;
    std::vector<QString> shown_;
    tv::ScopedModalRunner runner_{[this](QDialog& d) {
        shown_.push_back(d.objectName());
        auto it = handlers_.find(d.objectName());
        return it == handlers_.end() ? int(QDialog::Rejected) : it->second(d);
    }};

private:
    tvtest::TempDir home_;
    std::optional<tvtest::ScopedEnv> homeEnv_;
};

// The pay-item dialog: choose "Basic Pay", 1 unit of 39 hours, Save, no
// other item.
inline int AddBasicPay(QDialog& d, tv::ScriptedPrompter& prompts) {
    auto& form = static_cast<tv::TfrmTS_PayItem&>(d);
    form.cboDescription->setCurrentIndex(form.cboDescription->findText("Basic Pay"));
    form.cboDescriptionChosen(form.cboDescription->currentIndex());
    form.edtUnits->setText("1");
    form.edtHours->setText("39");
    prompts.answer(tv::PromptButton::No);  // "Add another pay item?"
    form.btnSaveClick();
    return form.result();
}

}  // namespace payrun_form_tests
