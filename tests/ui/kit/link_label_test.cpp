// A link on a form: one stop of Tab and Shift+Tab between the controls
// around it, opened once by Return, Enter, Space, a click or a double
// click, its focus drawn; Esc still leaves the form.  A web link opens
// through the program's one opener, and one that cannot be opened is said
// once with its address.
#include "ui/kit/link_label.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "common/tab_round.h"
#include "platform/prompts.h"
#include "ui/kit/link_opener.h"

namespace tv {
namespace {

// A box, the link under it and a button, in that order on screen.
class LinkForm : public QDialog {
public:
    explicit LinkForm(std::function<LinkLabel*(QWidget*)> makeLink) {
        auto* layout = new QVBoxLayout(this);
        box = new QLineEdit(this);
        box->setObjectName("edtBox");
        link = makeLink(this);
        link->setObjectName("lblLink");
        ok = new QPushButton("OK", this);
        ok->setObjectName("btnOK");
        layout->addWidget(box);
        layout->addWidget(link);
        layout->addWidget(ok);
    }
    QLineEdit* box = nullptr;
    LinkLabel* link = nullptr;
    QPushButton* ok = nullptr;
};

class LinkLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    int opened = 0;
    LinkForm form{[this](QWidget* parent) {
        return new LinkLabel(
            "ROS Status", [this] { ++opened; }, parent);
    }};
};

TEST_F(LinkLabelTest, TabAndShiftTabStopOnTheLinkOnceBetweenItsNeighbours) {
    EXPECT_THAT(tvtest::TabRoundFaults(form.box), ::testing::IsEmpty());
    EXPECT_EQ(tvtest::FocusNames(tvtest::TabRound(form.box, true)),
              (std::vector<std::string>{"lblLink", "btnOK"}));
    EXPECT_THAT(tvtest::VisualOrderFaults(&form, form.box), ::testing::IsEmpty());
    EXPECT_EQ(opened, 0);
}

TEST_F(LinkLabelTest, ReturnEnterSpaceAndAClickOpenItOnceEach) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int opens;
    };
    for (const Key& k :
         {Key{Qt::Key_Return, Qt::NoModifier, 1}, Key{Qt::Key_Enter, Qt::KeypadModifier, 1},
          Key{Qt::Key_Space, Qt::NoModifier, 1}, Key{Qt::Key_Return, Qt::ControlModifier, 0},
          Key{Qt::Key_A, {}, 0}}) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        form.link->setFocus();
        opened = 0;
        QTest::keyClick(form.link, k.key, k.modifiers);
        EXPECT_EQ(opened, k.opens);
        EXPECT_TRUE(form.isVisible());
    }
    opened = 0;
    form.box->setFocus();
    QTest::mouseClick(form.link, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(QApplication::focusWidget(), form.link);
    // A double click as the desktop sends it: a click, then the second
    // press as a double click and its release.
    QTest::mouseClick(form.link, Qt::LeftButton);
    QTest::mouseDClick(form.link, Qt::LeftButton);
    QTest::mouseRelease(form.link, Qt::LeftButton);
    EXPECT_EQ(opened, 2) << "a double click opens it once";
    QTest::mouseClick(form.link, Qt::RightButton);
    EXPECT_EQ(opened, 2);
}

TEST_F(LinkLabelTest, EscOnTheLinkLeavesTheForm) {
    form.link->setFocus();
    QTest::keyClick(form.link, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(opened, 0);
}

// Reached by the keyboard, the link shows that it has the focus.
TEST_F(LinkLabelTest, TheFocusIsDrawn) {
    form.ok->setFocus();
    QApplication::processEvents();
    const QImage without = form.link->grab().toImage();
    form.box->setFocus();
    QTest::keyClick(form.box, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.link);
    QApplication::processEvents();
    const QImage with = form.link->grab().toImage();
    EXPECT_NE(without, with);
}

TEST(LinkLabel, ALinkWithNothingToOpenIsNotShown) {
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* link = new LinkLabel("ROS Status", std::function<void()>(), &form);
    layout->addWidget(link);
    form.show();
    EXPECT_FALSE(link->isVisible());
    EXPECT_EQ(link->caption(), "ROS Status");
}

// A web address goes to the opener in use; when that cannot open it the
// user is told once, with the address and what to do.
TEST(LinkLabel, AWebLinkOpensThroughTheProgramsOpenerAndAFailureIsSaidOnce) {
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope(prompter);
    const std::string page = "https://www.example.ie/a?b=1&c=2";
    std::vector<std::string> asked;
    std::string why;
    ScopedLinkOpener opener([&](const std::string& url) {
        asked.push_back(url);
        return why;
    });
    LinkForm form([&](QWidget* parent) { return new LinkLabel("Look up", page, parent); });
    form.show();
    form.link->setFocus();
    QTest::keyClick(form.link, Qt::Key_Space);
    EXPECT_EQ(asked, std::vector<std::string>{page});
    EXPECT_TRUE(prompter.shown().empty());

    why = "No web browser is set up on this computer.";
    QTest::keyClick(form.link, Qt::Key_Return);
    EXPECT_EQ(asked.size(), 2u);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_THAT(prompter.shown()[0].text, ::testing::HasSubstr(why));
    EXPECT_THAT(prompter.shown()[0].text, ::testing::HasSubstr(page));
}

}  // namespace
}  // namespace tv
