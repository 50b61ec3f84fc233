/*
 * Tests the copy-company-setup form by building it over a fresh year folder, clicking Copy and
 * checking three things: which prompts appeared, what copiedNumber() reports and whether slot 002
 * got an ACCOUNT table. The form is given the source slot, name and registration number, and it
 * fills the new name, the registration number and the proposed slot from them. Each test installs
 * a prompter only for its own scope, queuing one Ok answer for each prompt it expects the click to
 * raise.
 */
#include "ui/company/copy_setup_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "common/box_refusal.h"
#include "common/layout_check.h"
#include "common/test_support.h"
#include "common/windowed_prompter.h"
#include "company/first_start.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

namespace fs = std::filesystem;

namespace {

using tv::PromptButton;

TEST(CopySetupForm, RefusesAResetWithoutANewNumberThenCopiesUnderTheTypedName) {
    tvtest::TempDir dir;
    const fs::path year = dir / "2025";
    // The year folder must exist before the form is built, since the form and the later copy both
    // work inside it.
    ASSERT_TRUE(tv::EnsureYearFolder(year).ok());
    tv::ScriptedPrompter prompts;
    // Routes the form's prompts to the scripted prompter, whose answer() queues replies and whose
    // shown() records what was asked.
    tv::ScopedPrompter scope(prompts);

    tv::TfrmCopyCompanySetup form(year, "001", "Rathmore Bakes Ltd", "1234567t");
    // The registration number is passed in with a small "t" and shown as "T", so it is upper-cased
    // on entry.
    EXPECT_EQ(form.edtFromRegNo->text(), "1234567T");
    EXPECT_EQ(form.edtCompanyName->text(), "Copy of Rathmore Bakes Ltd");
    ASSERT_GT(form.cboSlot->count(), 0);
    // With 001 as the source, the first slot offered is 002.
    EXPECT_EQ(form.cboSlot->currentText(), "002");
    form.show();
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
    const fs::path png = TV_COMPANY_UI_PNG_DIR;
    // The PNG folder is created first because grab().save() fails when the folder does not exist.
    fs::create_directories(png);
    ASSERT_TRUE(form.grab().save(QString::fromStdString((png / "copy_setup_form.png").string())));

    // Resetting the number with no new number entered must be refused: the Ok answers the refusal,
    // the tick is cleared and nothing reaches slot 002.
    form.chkResetROS->setChecked(true);
    prompts.answer(PromptButton::Ok);
    form.btnCopy->click();
    EXPECT_FALSE(form.chkResetROS->isChecked());
    EXPECT_EQ(form.copiedNumber(), 0);
    EXPECT_FALSE(fs::exists(year / "002" / "ACCOUNT.DBF"));

    form.edtCompanyName->setText("Sister Bakery Ltd");
    // A single Ok is enough here because this copy raises only the completion prompt, which is
    // checked against kCopySetupDone.
    prompts.answer(PromptButton::Ok);
    form.btnCopy->click();
    // copiedNumber() reports the slot written as a number, so 2 means 002.
    EXPECT_EQ(form.copiedNumber(), 2);
    EXPECT_EQ(prompts.shown().back().text, tv::kCopySetupDone);
    // The copied ACCOUNT table is reopened to confirm that CONAME holds the name typed, not the
    // proposed one.
    tv::xbase::Database db(year / "002");
    auto acc = db.cursor("ACCOUNT");
    ASSERT_TRUE(acc.first());
    EXPECT_EQ(acc.getString("CONAME"), "Sister Bakery Ltd");
    db.closeAll();
}

// The proposed "Copy of " + name of the demonstration company is 33
// characters: the box takes only the 30 the company name field holds, so
// the name copied is the one shown.  A name typed with letters the tables
// lack is written in its Latin form once told; one without a written form
// is refused and nothing is copied.
TEST(CopySetupForm, TheNameBoxTakesWhatTheFieldHoldsInTheTablesLetters) {
    tvtest::TempDir dir;
    const fs::path year = dir / "2025";
    ASSERT_TRUE(tv::EnsureYearFolder(year).ok());
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);

    tv::TfrmCopyCompanySetup form(year, "001", "Tallyvane Demo Bakery Ltd", "1234567T");
    EXPECT_EQ(form.edtCompanyName->maxLength(), 30);
    // "Copy of " is 8 characters, so only 22 of the 25 in the source name fit under the limit of
    // 30, which leaves a trailing space after "Bakery".
    EXPECT_EQ(form.edtCompanyName->text(), "Copy of Tallyvane Demo Bakery ");
    form.show();
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
    const fs::path png = TV_COMPANY_UI_PNG_DIR;
    fs::create_directories(png);
    ASSERT_TRUE(
        form.grab().save(QString::fromStdString((png / "copy_setup_form_demo_name.png").string())));

    // The final character has no Latin form, so one Ok answers the refusal and no copy is made.
    form.edtCompanyName->setText("Piekarnia 王");
    prompts.answer(PromptButton::Ok);
    form.btnCopy->click();
    EXPECT_EQ(prompts.shown().back().caption, "Letters That Cannot Be Stored");
    EXPECT_EQ(form.copiedNumber(), 0);
    EXPECT_FALSE(fs::exists(year / "002" / "ACCOUNT.DBF"));

    form.edtCompanyName->setText("Piekarnia Łódź Sp. z o.o.");
    // Two answers are queued: the first for the notice that letters were changed, the second for
    // the prompt that follows it.
    prompts.answer(PromptButton::Ok).answer(PromptButton::Ok);
    form.btnCopy->click();
    ASSERT_EQ(form.copiedNumber(), 2);
    const auto& shown = prompts.shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].caption, "Letters Changed to Fit the Tables");
    // The box itself is rewritten to the stored form, with the stroked L and the accented z
    // replaced and ó kept.
    EXPECT_EQ(form.edtCompanyName->text(), "Piekarnia Lódz Sp. z o.o.");
    tv::xbase::Database db(year / "002");
    auto acc = db.cursor("ACCOUNT");
    ASSERT_TRUE(acc.first());
    EXPECT_EQ(acc.getString("CONAME"), "Piekarnia Lódz Sp. z o.o.");
    db.closeAll();
}

// A new registration number refused when its box is left says so once,
// whether the box is left by Return, Enter, Tab or a click on "Copy
// Setup", and nothing is copied.
TEST(CopySetupForm, ARefusedRegistrationNumberIsSaidOnceAndNothingIsCopied) {
    tvtest::TempDir dir;
    const fs::path year = dir / "2025";
    ASSERT_TRUE(tv::EnsureYearFolder(year).ok());
    // The callback ignores the message text, so refusals are counted by the prompter rather than
    // thrown.
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(windowed);
    tv::TfrmCopyCompanySetup form(year, "001", "Rathmore Bakes Ltd", "1234567T");
    form.show();
    // "12345T" has five digits where seven are required, so every way of leaving the box must
    // produce exactly this message. The lambda reports "copied" if slot 002 was written.
    EXPECT_THAT(tvtest::RefusalFaults(&form,
                                      {"edtNewRegNo", "12345T",
                                       "Invalid Employer Registered Number.\r\nFormat is 7 "
                                       "numbers and 1 or 2 letters.\r\nPlease re-enter."},
                                      windowed, form.btnCopy,
                                      [&] {
                                          return form.copiedNumber() == 0 &&
                                                         !fs::exists(year / "002" / "ACCOUNT.DBF")
                                                     ? std::string()
                                                     : std::string("copied");
                                      }),
                ::testing::IsEmpty());
    // mostAtOnce() of 1 means no way of leaving the box raised a second prompt while the first was
    // still open.
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

}  // namespace
