// An exclusion date still being typed into the List of Employees grid when
// the form is closed or its rows are put in another order: a date is taken
// into its row, nothing said; text that is no date is said once and the
// form stays, the cell keeping it.  Real keys into the grid's own editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/test_session.h"
#include "common/test_support.h"
#include "common/windowed_prompter.h"
#include "data/data_root.h"
#include "platform/prompts.h"
#include "ui/employees/list_of_employees_form.h"

namespace exclusion_date_leaving_test {

using namespace tv;

class ExclusionDateLeaving : public ::testing::Test {
protected:
    void SetUp() override {
        homeEnv_.emplace("TALLYVANE_HOME", (home_ / "data").string());
        ASSERT_TRUE(EnsureDataRoot(CurrentPrompter()));
        tvtest::Session().Data().SetDataPath(YearFolder() / "001");
    }
    void TearDown() override {
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
    }
    xbase::Database& db() { return tvtest::Session().Data().PayrollData(); }

    // The first row's exclusion start opened in its editor, `typed` typed
    // over it.
    static QLineEdit* typeStart(TfrmEmployeesList& form, const char* typed) {
        form.grdEmployees->setCurrentCell(0, 8);
        form.grdEmployees->setFocus();
        QTest::keyClick(form.grdEmployees, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        return editor;
    }

    tvtest::WindowedPrompter windowed_{[](const std::string&) {}};  // counted, not thrown
    ScopedPrompter scope_{windowed_};

private:
    tvtest::TempDir home_;
    std::optional<tvtest::ScopedEnv> homeEnv_;
};

struct Leaving {
    const char* name;
    std::function<void(TfrmEmployeesList&)> act;
    bool closes;
};

const Leaving kLeavings[] = {
    {"Close clicked", [](TfrmEmployeesList& f) { QTest::mouseClick(f.btnClose, Qt::LeftButton); },
     true},
    {"the window's close button", [](TfrmEmployeesList& f) { f.close(); }, true},
    {"a column title clicked",
     [](TfrmEmployeesList& f) {
         QHeaderView* titles = f.grdEmployees->horizontalHeader();
         QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                           QPoint(titles->sectionViewportPosition(0) + 5, titles->height() / 2));
     },
     false},
};

TEST_F(ExclusionDateLeaving, ADateStillBeingTypedIsTakenOrRefusedBeforeTheFormCloses) {
    for (const Leaving& way : kLeavings) {
        SCOPED_TRACE(way.name);
        TfrmEmployeesList form(db(), windowed_);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_GT(form.grdEmployees->rowCount(), 0);
        const int empNo = form.controller().rows().at(0).empNo;
        QLineEdit* editor = typeStart(form, "soon");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(windowed_.saidBy([&] { way.act(form); }),
                  std::vector<std::string>{"'soon' is not a valid date (DD/MM/YYYY)"});
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->text(), "soon");

        editor->selectAll();
        QTest::keyClicks(editor, "7.1.25");
        EXPECT_TRUE(windowed_.saidBy([&] { way.act(form); }).empty());
        EXPECT_EQ(form.isVisible(), !way.closes);
        // The row typed in keeps the date, wherever the order put it.
        bool found = false;
        for (const auto& row : form.controller().rows())
            if (row.empNo == empNo) {
                found = true;
                EXPECT_EQ(row.exclusionStart, Date::fromYmd(2025, 1, 7));
            }
        EXPECT_TRUE(found);
        if (!way.closes) form.reject();
    }
    EXPECT_EQ(windowed_.mostAtOnce(), 1);
}

}  // namespace exclusion_date_leaving_test
