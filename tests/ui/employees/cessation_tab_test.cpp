/*
 * Tests the employee form's Cessation page against the demonstration company in a temporary year
 * folder. SetUp points the session's data path into that folder, marks employee 3 ceased with an
 * RPN and appends two PRSLines rows for it; TearDown closes datasets, then files, and empties the
 * path so no later test reads this folder. Each test opens TfrmEmployee on one employee, presses
 * buttons on its CessationTab and checks the page's fields, the lines grid and the EMPLOYEE or
 * PAYMENT records. Prompt answers are queued on the fixture's ScriptedPrompter before the click
 * that asks, and some pages are checked for layout faults and saved as PNGs.
 */
#include "ui/employees/cessation_tab.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <filesystem>

#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "data/data_module.h"
#include "platform/prompts.h"
#include "ui/employees/employee_form.h"

namespace fs = std::filesystem;

namespace {

using tv::PromptButton;
using tv::xbase::Cursor;

// The demonstration company of a first start in a folder of the test's
// own, with employee 3 ceased and two cessation lines sent for it.
class CessationTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The year folder must exist before the data path is pointed at its "001" company folder;
        // the ASSERT ends SetUp if it cannot be made.
        ASSERT_TRUE(tv::EnsureYearFolder(home_.path() / "2025").ok());
        tvtest::Session().Data().SetDataPath(home_.path() / "2025" / "001");
        tvtest::InAction([&] {
            Cursor e = db().cursor("EMPLOYEE");
            e.setTag("Tag1");
            // Tag1 is searched with the employee number as a double; 3.0 finds employee 3.
            ASSERT_TRUE(e.seek(3.0));
            e.edit();
            e.setBool("CEASED", true);
            e.setDate("FINISHDATE", tv::Date::fromYmd(2025, 4, 11));
            e.setString("RPNNum", "5");
            e.setDate("RPN_ISSUE", tv::Date::fromYmd(2025, 1, 6));
            e.post();
            // Week 14 is a confirmed "Y" line with action "R", week 15 a "P" line with no action;
            // the grid is expected to list week 15 first.
            addLine(14, "A3-0014-01", "Y", "R", tv::Date::fromYmd(2025, 4, 4));
            addLine(15, "A3-0015-02", "P", "", tv::Date::fromYmd(2025, 4, 11));
        });
    }
    void TearDown() override {
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
    }
    // Every line gets employee 3, CeaseNt "Y", PayNdx "01" and status "Accepted"; only the week,
    // line item, confirmation, action and finish date vary.
    void addLine(int week, const char* item, const char* cfm, const char* action, tv::Date d) {
        Cursor l = db().cursor("PRSLines");
        l.append();
        l.setInt("EMPNO", 3);
        l.setInt("WEEKNO", week);
        l.setString("LineItemID", item);
        l.setString("SubmitCfm", cfm);
        l.setString("ROSAction", action);
        l.setString("CeaseNt", "Y");
        l.setString("PayNdx", "01");
        l.setString("ROSStatus", "Accepted");
        l.setDate("FINISHDATE", d);
        l.post();
    }
    tv::xbase::Database& db() { return tvtest::Session().Data().PayrollData(); }
    // Pending events are processed first so the grab shows the settled layout; the folder is
    // created if it is missing.
    void save(QWidget& w, const std::string& name) {
        const fs::path dir = TV_EMPLOYEES_PNG_DIR;
        fs::create_directories(dir);
        QApplication::processEvents();
        const fs::path shot = dir / (name + ".png");
        EXPECT_THAT(tvtest::LayoutFaults(w), ::testing::IsEmpty()) << name;
        ASSERT_TRUE(w.grab().save(QString::fromStdString(shot.string()))) << shot;
    }

    tvtest::TempDir home_;
    tv::ScriptedPrompter prompter_;
    // Members are built in declaration order, so scope_ installs prompter_ after it exists and is
    // destroyed before it.
    tv::ScopedPrompter scope_{prompter_};
};

TEST_F(CessationTabTest, TheCessationPageOfACeasedEmployeeIsRenderedToPng) {
    tv::TfrmEmployee form(db(), false);
    form.FormShow(3);
    form.resize(1100, 720);
    form.show();
    QTabWidget* pages = form.PageControl1;
    // The Cessation page is expected as the last tab.
    ASSERT_EQ(pages->tabText(pages->count() - 1), "Cessation");
    tv::CessationTab* tab = form.cessationTab();
    ASSERT_EQ(form.page("Cessation"), tab);

    // The Main page tells that the employment ended and offers Restart.
    save(form, "employee_main_ceased");
    EXPECT_TRUE(tab->lblCeasedNotice->isVisible());
    // FINISHDATE 2025-04-11 is shown as "11/04/2025", day first.
    EXPECT_EQ(tab->lblCeasedNotice->text(), "Employment Ceased :  11/04/2025");
    EXPECT_EQ(form.findChild<QLineEdit*>("FINISHDATE")->text(), "11/04/2025");
    EXPECT_TRUE(tab->btnRestart->isVisible());

    pages->setCurrentWidget(tab);
    save(form, "employee_cessation");
    EXPECT_EQ(tab->edtCurrentStatus->text(), "Ceased");
    EXPECT_EQ(tab->btnCease->text(), "Un-cease Employment");
    // The latest line was sent with a finish date: ceased at the revenue service.
    EXPECT_EQ(tab->edtRosStatus->text(), "Ceased");
    EXPECT_FALSE(tab->btnNotifyCessation->isEnabled());
    EXPECT_FALSE(tab->btnCheckRosStatus->isEnabled());  // no lookup handed in
    EXPECT_EQ(tab->edtFinishDate->text(), "11/04/2025");
    EXPECT_EQ(tab->edtRpnNum->text(), "5");
    EXPECT_EQ(tab->edtRpnIssued->text(), "06/01/2025");
    const QAbstractItemModel* lines = tab->grdCeaseLines->model();
    ASSERT_EQ(lines->rowCount(), 2);
    EXPECT_EQ(lines->headerData(0, Qt::Horizontal).toString(), "Cease Date");
    // Column 0 holds the cease date and column 8 the replaced line item; nine columns are at least
    // expected.
    EXPECT_EQ(lines->headerData(8, Qt::Horizontal).toString(), "Replaced Line Item");
    EXPECT_EQ(lines->index(0, 1).data().toString(), "A3-0015-02");  // latest week first
}

TEST_F(CessationTabTest, UnceasingFromThePageHidesTheMainNoticeAndRestart) {
    tv::TfrmEmployee form(db(), false);
    form.FormShow(3);
    form.show();
    tv::CessationTab* tab = form.cessationTab();
    form.PageControl1->setCurrentWidget(tab);
    // The Yes is queued before the click so the un-cease question finds its answer.
    prompter_.answer(PromptButton::Yes);
    tab->btnCease->click();
    // The latest line was sent with a finish date, so the revenue service
    // has the employment ceased and the plain question is asked.
    EXPECT_EQ(prompter_.shown().back().text, "Un-cease this employment?");
    EXPECT_EQ(prompter_.shown().back().caption, "Un-cease this employment");
    EXPECT_EQ(tab->edtCurrentStatus->text(), "Active");
    EXPECT_EQ(tab->btnCease->text(), "Cease Employment");
    EXPECT_FALSE(tab->btnRestart->isVisible());
    EXPECT_TRUE(tab->edtFinishDate->text().isEmpty());
    // The Main page's finish date follows.
    auto* mainFinish = form.findChild<QLineEdit*>("FINISHDATE");
    ASSERT_NE(mainFinish, nullptr);
    EXPECT_TRUE(mainFinish->text().isEmpty());
    // The record is read back to show that the un-cease was posted, not only shown on the page.
    Cursor e = db().cursor("EMPLOYEE");
    e.setTag("Tag1");
    ASSERT_TRUE(e.seek(3.0));
    EXPECT_FALSE(e.getBool("CEASED"));
    save(form, "employee_cessation_unceased");
}

TEST_F(CessationTabTest, ACessationNotYetSentOffersTheNotificationWithItsNotice) {
    tvtest::InAction([&] {
        Cursor e = db().cursor("EMPLOYEE");
        e.setTag("Tag1");
        // Employee 4 is ceased with a finish date but has no PRSLines row, so nothing has been
        // sent and the notification button is expected enabled.
        ASSERT_TRUE(e.seek(4.0));
        e.edit();
        e.setBool("CEASED", true);
        e.setDate("FINISHDATE", tv::Date::fromYmd(2025, 6, 6));
        e.setString("RPNNum", "2");
        e.post();
    });
    tv::TfrmEmployee form(db(), false);
    form.FormShow(4);
    form.resize(1100, 720);
    form.show();
    tv::CessationTab* tab = form.cessationTab();
    form.PageControl1->setCurrentWidget(tab);
    EXPECT_TRUE(tab->btnNotifyCessation->isEnabled());
    EXPECT_TRUE(tab->lblFinishNotice->isVisible());
    save(form, "employee_cessation_to_notify");

    prompter_.answer(PromptButton::Ok);
    tab->btnNotifyCessation->click();
    EXPECT_EQ(prompter_.shown().back().text,
              "Cease Date will be reported in your next submission to Revenue");
    EXPECT_FALSE(tab->btnNotifyCessation->isEnabled());
    Cursor pay = db().cursor("PAYMENT");
    pay.setTag("Tag3");
    ASSERT_TRUE(pay.seek(4.0));
    // The notification is expected to leave PAYMENT (Tag3, employee 4) unconfirmed with PayNdx
    // "02".
    EXPECT_EQ(pay.getString("SubmitCfm"), "N");
    EXPECT_EQ(pay.getString("PayNdx"), "02");
}

TEST_F(CessationTabTest, RestartFromTheMainPageShowsTheNewEmployee) {
    tv::TfrmEmployee form(db(), false);
    form.FormShow(3);
    form.show();
    tv::CessationTab* tab = form.cessationTab();
    // Another current employment of the PPSN is not there; the lookup
    // answers that the revenue service has no RPN.
    form.setRpnLookup([](int) { return 1; });
    // Two answers are chained: Yes for the restart question, then Ok for the closing message.
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    tab->btnRestart->click();
    // The restart record is expected as employee 7, and the form switches to it.
    EXPECT_EQ(form.controller().empNo(), 7);
    EXPECT_EQ(form.findChild<QLineEdit*>("EMPNO")->text(), "7");
    EXPECT_FALSE(tab->btnRestart->isVisible());
    EXPECT_EQ(prompter_.shown().back().text,
              "Restart record created, please ensure all details are correct.");
}

}  // namespace
