// The volume serial number of a Paypath file, on the wizard's bank details
// page: one that "Finish" cannot take (all zeros, or short of six
// characters) is said once as the box is left, brought in from the company
// or typed, and not again until it is typed anew; "Cancel" still leaves
// without a word.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "common/box_refusal.h"
#include "common/layout_check.h"
#include "common/windowed_prompter.h"
#include "output/payslip_run_fixture.h"
#include "platform/prompts.h"
#include "ui/output/bank_payment_form.h"

namespace paypath_volume_test {
namespace {

constexpr const char* kZeros = "Volumne Serial No. must not be all zeros";
constexpr const char* kSpaces = "Volume Serial No. cannot contain spaces";

class PaypathVolume : public ::testing::Test {
protected:
    // The wizard on its bank details page, active, with the company's
    // volume serial `companyVolume`.
    std::unique_ptr<tv::TfrmPayPath> bankPage(const std::string& companyVolume) {
        tvtest::InAction([&] {
            auto acc = week_.demo.db().cursor("ACCOUNT");
            acc.first();
            acc.edit();
            acc.setString("VOLNO", companyVolume);
            acc.post();
        });
        tv::BankPeriodChoice choice;
        choice.payWeek = choice.payFortnight = choice.payMonth = 1;
        auto c = std::make_unique<tv::BankPaymentController>(
            week_.demo.db(), windowed_, week_.demo.folder(), tv::BankFileFormat::Paypath, choice,
            [] {
                return tv::DateTime{tv::Date::fromYmd(2025, 1, 3), 14 * 3600 + 32 * 60};
            });
        c->load();
        c->details().paypathLocation = out_.path().string();
        auto form = std::make_unique<tv::TfrmPayPath>(std::move(c));
        form->edtLocation->setText(QString::fromStdString(out_.path().string()));
        form->edtNarrative->setText("WAGES");
        form->nextClick();
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->edtVolNo->setFocus();
        QApplication::processEvents();
        return form;
    }
    std::vector<std::string> said(const std::function<void()>& act) {
        return windowed_.saidBy(act);
    }

    tvtest::ProcessedWeek week_;
    tvtest::WindowedPrompter windowed_{[](const std::string&) {}};  // counted, not thrown
    tv::ScopedPrompter scope_{windowed_};
    tvtest::TempDir out_;
};

TEST_F(PaypathVolume, AVolumeFinishCannotTakeIsSaidOnceAsItIsLeft) {
    auto form = bankPage("000000");
    ASSERT_EQ(form->edtVolNo->text(), "000000");
    EXPECT_FALSE(form->btnFinish->isEnabled());
    // Brought in from the company and never typed in: Tab says why once and
    // keeps the focus; Tab again lets it go.
    EXPECT_EQ(said([&] { QTest::keyClick(form->edtVolNo, Qt::Key_Tab); }),
              std::vector<std::string>{kZeros});
    EXPECT_EQ(QApplication::focusWidget(), form->edtVolNo);
    tvtest::SaveCheckedPng(*form, TV_OUTPUT_UI_PNG_DIR, "paypath_volume_zeros.png");
    EXPECT_TRUE(said([&] { QTest::keyClick(form->edtVolNo, Qt::Key_Tab); }).empty());
    EXPECT_NE(QApplication::focusWidget(), form->edtVolNo);
    EXPECT_EQ(form->edtVolNo->text(), "000000");
    EXPECT_FALSE(form->btnFinish->isEnabled());

    // Typed: every way of leaving says it once, keeps the text and writes
    // nothing.
    const auto nothingWritten = [&] {
        return tvtest::FilesBelow(out_.path()).empty() && form->isVisible()
                   ? std::string()
                   : std::string("written or closed");
    };
    for (const auto& [typed, message] :
         std::vector<std::pair<const char*, const char*>>{{"000000", kZeros}, {"VOL01", kSpaces}})
        EXPECT_THAT(tvtest::RefusalFaults(form.get(), {"edtVolNo", typed, message}, windowed_,
                                          form->btnCheck, nothingWritten),
                    ::testing::IsEmpty())
            << typed;
    EXPECT_EQ(windowed_.mostAtOnce(), 1);

    // A good one is left without a word, and "Finish" takes it.
    form->edtVolNo->setFocus();
    form->edtVolNo->selectAll();
    QTest::keyClicks(form->edtVolNo, "VOL001");
    EXPECT_TRUE(said([&] { QTest::keyClick(form->edtVolNo, Qt::Key_Tab); }).empty());
    EXPECT_NE(QApplication::focusWidget(), form->edtVolNo);
    EXPECT_TRUE(form->btnFinish->isEnabled());
    form->reject();
}

TEST_F(PaypathVolume, CancelAndEscLeaveWithoutAWord) {
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Cancel");
        auto form = bankPage("000000");
        ASSERT_EQ(QApplication::focusWidget(), form->edtVolNo);
        EXPECT_TRUE(said([&] {
                        if (esc)
                            QTest::keyClick(form->edtVolNo, Qt::Key_Escape);
                        else
                            QTest::mouseClick(form->btnCancel, Qt::LeftButton);
                    }).empty());
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
}

}  // namespace
}  // namespace paypath_volume_test
