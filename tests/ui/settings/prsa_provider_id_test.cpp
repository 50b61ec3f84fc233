// The ID of a PRSA provider being added, left blank: every way of leaving
// the box for another control of the dialog says once that it is needed and
// keeps the focus there, while "Cancel", Esc and the window's close button
// still leave the dialog without a word and store nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "common/box_refusal.h"
#include "common/company_fixture.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "common/windowed_prompter.h"
#include "company/first_start.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "platform/xbase/xbase.h"
#include "ui/settings/demo_company_fixture.h"
#include "ui/settings/prsa_provider_forms.h"
#include "ui/settings/settings_form.h"

namespace fs = std::filesystem;

namespace prsa_provider_id_test {
namespace {

constexpr const char* kBlankId = "PRSA Provider ID cannot be left blank !";

class BlankProviderId : public settings_tests::DemoCompanyTest {
protected:
    void SetUp() override {
        DemoCompanyTest::SetUp();
        if (HasFatalFailure()) return;
        form_ = showSettingsForm();
    }
    void TearDown() override {
        form_.reset();
        DemoCompanyTest::TearDown();
    }
    // The dialog of a provider being added, active, the focus in its ID.
    std::unique_ptr<tv::TfrmProvDet> addDialog() {
        auto prov = std::make_unique<tv::TfrmProvDet>(form_->controller(), 'A', -1, form_.get());
        prov->show();
        QApplication::setActiveWindow(prov.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(prov.get()));
        EXPECT_EQ(QApplication::focusWidget(), prov->edtID);
        return prov;
    }
    std::map<std::string, std::string> files() const {
        return tvtest::FilesBelow(tv::YearFolder() / "001");
    }

    tvtest::WindowedPrompter windowed_{[](const std::string&) {}};  // counted, not thrown
    tv::ScopedPrompter scope_{windowed_};
    std::unique_ptr<tv::TSettingsForm> form_;
};

TEST_F(BlankProviderId, LeavingItForAnotherControlSaysSoOnceAndKeepsTheFocus) {
    const auto before = files();
    auto prov = addDialog();
    const auto unsaved = [&] {
        return files() == before && prov->isVisible() ? std::string() : "saved or closed";
    };
    // Return, Enter, Tab and a click on "Save".
    EXPECT_THAT(tvtest::RefusalFaults(prov.get(), {"edtID", "", kBlankId}, windowed_, prov->btnSave,
                                      unsaved),
                ::testing::IsEmpty());
    // A click into the next box.
    prov->edtID->setFocus();
    EXPECT_EQ(windowed_.saidBy([&] { QTest::mouseClick(prov->edtName, Qt::LeftButton); }),
              std::vector<std::string>{kBlankId});
    EXPECT_EQ(QApplication::focusWidget(), prov->edtID);
    EXPECT_EQ(windowed_.mostAtOnce(), 1);
    // An ID typed: Tab goes on without a word.
    QTest::keyClicks(prov->edtID, "np01");
    EXPECT_TRUE(windowed_.saidBy([&] { QTest::keyClick(prov->edtID, Qt::Key_Tab); }).empty());
    EXPECT_EQ(QApplication::focusWidget(), prov->edtName);
    EXPECT_EQ(prov->edtID->text(), "NP01");
    prov->reject();
}

TEST_F(BlankProviderId, CancelEscAndTheCloseButtonLeaveWithoutAWord) {
    const auto before = files();
    enum class Way { Cancel, Esc, CloseButton };
    for (Way way : {Way::Cancel, Way::Esc, Way::CloseButton}) {
        SCOPED_TRACE(static_cast<int>(way));
        auto prov = addDialog();
        const std::vector<std::string> said = windowed_.saidBy([&] {
            switch (way) {
                case Way::Cancel:
                    QTest::mouseClick(prov->btnCancel, Qt::LeftButton);
                    break;
                case Way::Esc:
                    QTest::keyClick(prov->edtID, Qt::Key_Escape);
                    break;
                case Way::CloseButton:
                    prov->close();
                    break;
            }
        });
        EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
        EXPECT_FALSE(prov->isVisible());
        EXPECT_EQ(prov->result(), QDialog::Rejected);
    }
    EXPECT_EQ(files(), before);
}

}  // namespace
}  // namespace prsa_provider_id_test
