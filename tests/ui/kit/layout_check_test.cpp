// The layout check itself, on small fixture dialogs: a dialog laid out with
// room for everything passes; each way a form goes wrong on a small screen
// is found and named.
#include "common/layout_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <cctype>
#include <functional>
#include <memory>

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// A dialog laid out the way forms are, with room for everything.
std::unique_ptr<QDialog> SoundDialog() {
    auto d = std::make_unique<QDialog>();
    d->setWindowTitle("Backup");
    auto* layout = new QVBoxLayout(d.get());
    auto* label = new QLabel("New Employees Added");
    label->setObjectName("lblAdded");
    layout->addWidget(label);
    auto* note = new QLabel("A long note that wraps over several lines when the dialog is narrow.");
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* group = new QGroupBox("Employer nominal codes");
    auto* inGroup = new QHBoxLayout(group);
    inGroup->addWidget(new QPushButton("Select All non-email"));
    layout->addWidget(group);
    // A tool bar's button with its icon above the text needs only the
    // text's width.
    auto* tool = new QToolButton;
    tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tool->setIcon(d->style()->standardIcon(QStyle::SP_FileIcon));
    tool->setIconSize(QSize(32, 32));
    tool->setText("Employees");
    tool->setFixedWidth(tool->fontMetrics().horizontalAdvance("Employees") + 12);
    layout->addWidget(tool);
    auto* table = new QTableView;
    table->setObjectName("grid");
    auto* model = new QStandardItemModel(2, 2, table);
    model->setHorizontalHeaderLabels({"Actual Pay", "PRSI Exmp"});
    table->setModel(model);
    layout->addWidget(table);
    // Content larger than its scroll area is what scrolling is for.
    auto* scroll = new QScrollArea;
    auto* big = new QWidget;
    big->setFixedSize(2000, 2000);
    scroll->setWidget(big);
    layout->addWidget(scroll);
    d->resize(420, 500);
    return d;
}

TEST(LayoutCheck, ADialogWithRoomForEverythingPasses) {
    auto d = SoundDialog();
    EXPECT_THAT(tvtest::LayoutFaults(*d), IsEmpty());
}

// The "&" of a label that names its box's shortcut is not drawn, so it
// takes no room; the label is still cut when narrower than its text.
TEST(LayoutCheck, AShortcutMarkOfABuddyLabelTakesNoRoom) {
    auto d = SoundDialog();
    auto* label = new QLabel("&Search:");
    auto* box = new QLineEdit;
    label->setBuddy(box);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(box, 1);
    static_cast<QVBoxLayout*>(d->layout())->addLayout(row);
    label->setFixedWidth(label->fontMetrics().horizontalAdvance("Search:") + 1);
    EXPECT_THAT(tvtest::LayoutFaults(*d), IsEmpty());
    label->setFixedWidth(label->fontMetrics().horizontalAdvance("Sea"));
    EXPECT_THAT(tvtest::LayoutFaults(*d), SizeIs(1));
}

struct Breakage {
    const char* what;
    std::function<void(QDialog&)> breakIt;
    const char* fault;  // a piece of the one fault expected
};

class LayoutCheckFinds : public ::testing::TestWithParam<Breakage> {};

TEST_P(LayoutCheckFinds, TheFaultAndNamesIt) {
    auto d = SoundDialog();
    GetParam().breakIt(*d);
    const auto faults = tvtest::LayoutFaults(*d);
    ASSERT_THAT(faults, SizeIs(1)) << ::testing::PrintToString(faults);
    EXPECT_THAT(faults[0], HasSubstr(GetParam().fault));
}

INSTANTIATE_TEST_SUITE_P(
    Breakages, LayoutCheckFinds,
    ::testing::Values(
        Breakage{"cut label",
                 [](QDialog& d) { d.findChild<QLabel*>("lblAdded")->setFixedWidth(60); },
                 "QLabel 'lblAdded' \"New Employees Added\" needs"},
        Breakage{"cut button", [](QDialog& d) { d.findChild<QPushButton*>()->setFixedWidth(50); },
                 "\"Select All non-email\" needs"},
        Breakage{"cut column title",
                 [](QDialog& d) { d.findChild<QTableView*>("grid")->setColumnWidth(1, 30); },
                 "column \"PRSI Exmp\" needs"},
        Breakage{"cut tool button text",
                 [](QDialog& d) { d.findChild<QToolButton*>()->setFixedWidth(30); },
                 "\"Employees\" needs"},
        Breakage{"cut window title",
                 [](QDialog& d) {
                     d.setWindowTitle("Create Employees from Revenue Payroll Notifications");
                 },
                 "window title"},
        Breakage{"window larger than the screen", [](QDialog& d) { d.resize(1430, 896); },
                 "larger than the 1366x768 screen"},
        Breakage{"child outside its parent",
                 [](QDialog& d) {
                     auto* stray = new QLabel("x", &d);
                     stray->setGeometry(400, 10, 40, 20);
                 },
                 "lies outside"},
        Breakage{"wrapped label without the height it needs",
                 [](QDialog& d) {
                     auto* note =
                         new QLabel("A note that needs three lines in this width and has one.", &d);
                     note->setWordWrap(true);
                     note->setGeometry(10, 10, 120, 16);
                 },
                 "of height"}),
    [](const ::testing::TestParamInfo<Breakage>& param) {
        std::string name;
        for (const char* c = param.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

}  // namespace
