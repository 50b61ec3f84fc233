// Read-only boxes as the keyboard meets them: an ordinary one is still a
// Tab stop (its text can be selected and copied); one that only echoes
// what the form works out is passed by.  Neither takes typing.
#include "ui/kit/read_only_box.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace tv {
namespace {

TEST(ReadOnlyBox, TabStopsAtAPlainBoxAndPassesAWorkedOutOne) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit;
    QLineEdit* plain = ReadOnlyBox("edtPlain");
    QLineEdit* workedOut =
        ReadOnlyBox("edtWorkedOut", {.rightAligned = true, .skippedByTab = true});
    auto* last = new QLineEdit;
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(plain),
                       static_cast<QWidget*>(workedOut), static_cast<QWidget*>(last)})
        layout->addWidget(w);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(plain->hasFocus());
    QTest::keyClick(plain, Qt::Key_Tab);
    EXPECT_TRUE(last->hasFocus()) << "the worked-out box is passed by";

    QTest::keyClicks(plain, "12");
    QTest::keyClicks(workedOut, "34");
    EXPECT_EQ(plain->text(), "");
    EXPECT_EQ(workedOut->text(), "");
    EXPECT_EQ(plain->objectName(), "edtPlain");
    EXPECT_TRUE(workedOut->alignment() & Qt::AlignRight);
    EXPECT_FALSE(plain->alignment() & Qt::AlignRight);
}

}  // namespace
}  // namespace tv
