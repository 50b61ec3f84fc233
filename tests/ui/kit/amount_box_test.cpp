// Amount and unit boxes: blank is 0, an amount is read as typed, and text
// that only looks like one is refused with a message and the focus kept,
// never read as 0 or as some other figure.
#include "ui/kit/amount_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/prompts.h"

namespace tv {
namespace {

TEST(AmountBox, ReadsAmountsAndRefusesWhatIsNotOne) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* box = new QLineEdit;
    auto* next = new QLineEdit;
    layout->addWidget(box);
    layout->addWidget(next);
    form.show();
    QApplication::setActiveWindow(&form);

    const std::pair<const char*, std::int64_t> good[] = {
        {"", 0}, {"  ", 0}, {"12.5", 125000}, {" 1,234.50 ", 12345000}, {"-3", -30000}};
    for (const auto& [text, units] : good) {
        box->setText(text);
        const auto m = ReadAmountBox(box);
        ASSERT_TRUE(m.has_value()) << text;
        EXPECT_EQ(m->units(), units) << text;
    }
    EXPECT_TRUE(prompter.shown().empty());

    for (const char* text : {"1e12", "NaN", "--5", "1,2,3", "12abc", "inf", "0x10"}) {
        next->setFocus();
        box->setText(text);
        prompter.answer(PromptButton::Ok);
        EXPECT_FALSE(ReadAmountBox(box).has_value()) << text;
        EXPECT_EQ(prompter.shownTexts().back(),
                  "'" + std::string(text) + "' is not a valid number");
        EXPECT_EQ(prompter.shown().back().icon, PromptIcon::Warning);
        QApplication::processEvents();
        EXPECT_TRUE(box->hasFocus()) << text;
        EXPECT_EQ(box->selectedText(), QString(text));
        EXPECT_EQ(box->text(), QString(text));  // what was typed stays to be put right
    }
}

}  // namespace
}  // namespace tv
