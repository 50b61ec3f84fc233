// A box checked on leaving: a refusal is said once for the key or click
// that left the box, whose rest goes nowhere (the default button is not
// pressed, the button clicked does nothing), and the box gets the focus
// back; text that is taken lets the key or click go on as before.
#include "ui/kit/box_leaving.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "common/box_refusal.h"
#include "common/widget_typing.h"
#include "common/windowed_prompter.h"
#include "platform/prompts.h"

namespace tv {
namespace {

constexpr const char* kRefused = "Only letters, numbers, dash (-) or underscore (_) allowed";

// A reference box whose text may not hold "/", a second box, and "OK",
// the default button, which checks the reference again before it takes
// it, as the program's submit and save buttons do.
class ReferenceForm : public QDialog {
public:
    ReferenceForm() {
        auto* layout = new QVBoxLayout(this);
        reference = new QLineEdit;
        reference->setObjectName("edtRef");
        other = new QLineEdit;
        other->setObjectName("edtOther");
        ok = new QPushButton("OK");
        ok->setObjectName("btnOk");
        ok->setDefault(true);
        layout->addWidget(reference);
        layout->addWidget(other);
        layout->addWidget(ok);
        ConnectBoxLeft(reference, this, [this] { return referenceLeft(); });
        connect(ok, &QPushButton::clicked, this, [this] {
            if (!checkReference()) return;
            ++taken;
        });
    }
    bool referenceLeft() {
        ++checks;
        const bool good = checkReference();
        if (!good && sendFocusToOther) other->setFocus();
        return good;
    }
    bool checkReference() {
        if (!reference->text().contains('/')) return true;
        CurrentPrompter().information(kRefused, "Reference");
        return false;
    }

    QLineEdit* reference = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* ok = nullptr;
    int checks = 0;
    int taken = 0;  // presses of OK that went through
    bool sendFocusToOther = false;
};

class BoxLeavingTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // The messages come up in a window of their own, as on a screen; one
    // nobody expected is counted, not thrown.
    tvtest::WindowedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope{prompter};
    ReferenceForm form;
};

TEST_F(BoxLeavingTest, ARefusalIsSaidOnceAndOkIsNotPressedByWhatLeftTheBox) {
    const auto faults = tvtest::RefusalFaults(
        &form, {"edtRef", "Jan/2025", kRefused}, prompter, form.ok,
        [&] { return form.taken ? std::string("OK went through") : std::string(); });
    EXPECT_THAT(faults, ::testing::IsEmpty());
    EXPECT_EQ(prompter.mostAtOnce(), 1);
}

TEST_F(BoxLeavingTest, TakenTextLetsReturnAndTheClickGoOn) {
    form.reference->setFocus();
    tvtest::typeText(form.reference, "Jan2025");
    QTest::keyClick(form.reference, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form.taken, 1);  // Return pressed the default button
    EXPECT_EQ(form.checks, 1);
    form.reference->setFocus();
    tvtest::typeText(form.reference, "_01");
    QTest::mouseClick(form.ok, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(form.taken, 2);
    EXPECT_EQ(form.checks, 2);
    EXPECT_TRUE(prompter.shown().empty());
}

// Left again with the refused text unchanged the box is not checked again
// on leaving: OK's own check says it, once.
TEST_F(BoxLeavingTest, OkSaysItOnceForARefusedTextLeftUnchanged) {
    form.reference->setFocus();
    tvtest::typeText(form.reference, "Jan/2025");
    QTest::keyClick(form.reference, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(prompter.shown().size(), 1u);
    ASSERT_TRUE(form.reference->hasFocus());
    QTest::mouseClick(form.ok, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(prompter.shownTexts(), (std::vector<std::string>{kRefused, kRefused}));
    EXPECT_EQ(form.taken, 0);
}

// A check that sends the focus to another control (the one it refused)
// keeps it there.
TEST_F(BoxLeavingTest, TheFocusGoesWhereTheCheckSendsIt) {
    form.sendFocusToOther = true;
    form.reference->setFocus();
    tvtest::typeText(form.reference, "Jan/2025");
    QTest::keyClick(form.reference, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), form.other);
    EXPECT_EQ(form.taken, 0);
    EXPECT_EQ(prompter.shown().size(), 1u);
}

}  // namespace
}  // namespace tv
