// The expense and benefit submission form: the tabs and captions before a
// press, an invalid item that keeps the button disabled with its reason
// shown, the identifier boxes, and a press against the revenue stand-in
// with its results; rendered to PNG before and after a press.
#include "ui/revenue/expense_submission_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <map>
#include <memory>

#include "common/box_refusal.h"
#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/revenue_standin.h"
#include "common/tab_round.h"
#include "common/test_certificate.h"
#include "common/test_support.h"
#include "common/windowed_prompter.h"
#include "data/cert_credentials.h"
#include "data/client_dataset.h"
#include "platform/prompts.h"
#include "revenue/request_signature.h"
#include "revenue/ros_utils.h"
#include "revenue/standin_exchange.h"
#include "ui/kit/caption_tabs.h"
#include "ui/kit/grid_keys.h"

namespace {

using namespace tv;
namespace fs = std::filesystem;
using tvtest::AddRow;
using ExpensePage = TfrmSubmitExpBenefit::Page;

// Every item below is paid on 07/03/2025, three days before this.
const Date kExpenseSubmitDay = Date::fromYmd(2025, 3, 10);

// Each test gets a company with an employer account and two employees, each with one unsubmitted
// item. Only Caitlin has an address and date of birth stored, and no PPSN.
class ExpenseSubmissionFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        png_ = fs::path(TV_REVENUE_PNG_DIR);
        fs::create_directories(png_);
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "TV1"}, {"VERSION", "25.0000"}});
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Cathal"},
                            {"LNAME", "Blogs"},
                            {"RSINO", "1175228T"},
                            {"EMPL_ID", "1"}});
        AddRow("EMPLOYEE", {{"EMPNO", 2},
                            {"FNAME", "Caitlin"},
                            {"LNAME", "Doe"},
                            {"WORKS_NO", "D2"},
                            {"ADDR1", "2 Quay Street"},
                            {"DOB", Date::fromYmd(1990, 2, 3)}});
        // 12550 cents is 125.50. Caitlin's item is 9.60 for 3 days.
        addItem(1, "0101", 12550);
        addItem(2, "0200", 960, 3);
    }
    // State N leaves the item waiting for submission. The rate code repeats the expense code.
    void addItem(int empNo, const char* code, int cents, int days = 0) {
        AddRow("EXPBENEFIT", {{"EMPNO", empNo},
                              {"EXPCODE", code},
                              {"EXPAYDATE", Date::fromYmd(2025, 3, 7)},
                              {"AMOUNT", Money::fromCents(cents)},
                              {"NUMDAYS", days},
                              {"SubmitCfm", "N"},
                              {"RateCode", code}});
    }
    // Points the form at the fixture's company folder, where WriteRosOption also writes.
    SubmitFormOptions options() const {
        SubmitFormOptions o;
        o.companyFolder = company_.path();
        return o;
    }
    void grab(QWidget& w, const std::string& name) {
        w.show();
        QApplication::processEvents();
        EXPECT_THAT(tvtest::LayoutFaults(w), ::testing::IsEmpty()) << name;
        ASSERT_TRUE(w.grab().save(QString::fromStdString((png_ / (name + ".png")).string())));
    }
    // Captions carry their row counts, as in "Expense/Benefits (2)".
    static std::vector<std::string> visibleTabs(const TfrmSubmitExpBenefit& form) {
        std::vector<std::string> captions;
        for (int i = 0; i < form.tabs()->count(); ++i)
            if (form.tabs()->isTabVisible(i))
                captions.push_back(form.tabs()->tabText(i).toStdString());
        return captions;
    }
    // Finds the column by field name in the page's list, so a test does not depend on column
    // positions.
    static std::string cell(const TfrmSubmitExpBenefit& form, ExpensePage p, int row,
                            const char* f) {
        QAbstractItemModel* model = form.grid(p)->model();
        return model->index(row, form.list(p).fieldIndex(f)).data().toString().toStdString();
    }

    fs::path png_;
    tvtest::CompanyFixture company_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_F(ExpenseSubmissionFormTest, ListsTheItemsWithTheProposedIdentifiers) {
    // {} gives the controller an empty exchange. These tests prepare but never send.
    expenses::ExpenseSubmissionController controller(tvtest::Session(), {}, prompter_);
    ASSERT_TRUE(controller.prepare(kExpenseSubmitDay));
    TfrmSubmitExpBenefit form(controller, options());
    EXPECT_EQ(form.windowTitle().toStdString(),
              "ROS Submit Expenses & Benefits for Enhanced Reporting");
    // Only the page holding rows is shown.
    EXPECT_EQ(visibleTabs(form), std::vector<std::string>{"Expense/Benefits (2)"});
    EXPECT_EQ(form.runRefBox()->text().toStdString(), "Mar2025");
    EXPECT_EQ(form.subIdBox()->text().toStdString(), "ExpMar_01");
    EXPECT_TRUE(form.submitButton()->isEnabled());
    // Address and date of birth show only for the employee they go out for.
    EXPECT_EQ(cell(form, ExpensePage::NewItems, 0, "LName"), "Blogs");
    EXPECT_EQ(cell(form, ExpensePage::NewItems, 0, "Addr1"), "");
    EXPECT_EQ(cell(form, ExpensePage::NewItems, 1, "Addr1"), "2 Quay Street");
    // InvalidReason is hidden while every item is valid.
    EXPECT_TRUE(form.grid(ExpensePage::NewItems)
                    ->isColumnHidden(form.list(ExpensePage::NewItems).fieldIndex("InvalidReason")));
    grab(form, "expense_submission");
}

TEST_F(ExpenseSubmissionFormTest, AnInvalidItemDisablesSubmittingAndShowsWhy) {
    // Employee 9 does not exist, so this item is listed but marked invalid.
    addItem(9, "0108", 100);  // no such employee, no such code
    expenses::ExpenseSubmissionController controller(tvtest::Session(), {}, prompter_);
    ASSERT_TRUE(controller.prepare(kExpenseSubmitDay));
    // prepare still succeeds, with a warning.
    EXPECT_EQ(prompter_.shown().back().text,
              "Data missing or incorrect for some employees, please correct to enable "
              "submission");
    TfrmSubmitExpBenefit form(controller, options());
    EXPECT_FALSE(form.submitButton()->isEnabled());
    const int reason = form.list(ExpensePage::NewItems).fieldIndex("InvalidReason");
    EXPECT_FALSE(form.grid(ExpensePage::NewItems)->isColumnHidden(reason));
    int invalid = 0;
    // Three rows: the two fixture items and this one, of which exactly one gives the reason.
    for (int r = 0; r < 3; ++r)
        invalid +=
            cell(form, ExpensePage::NewItems, r, "InvalidReason") == "Employee record not found";
    EXPECT_EQ(invalid, 1);
    grab(form, "expense_submission_invalid");
}

TEST_F(ExpenseSubmissionFormTest, IdentifierBoxesLoseBlanksAndRefuseOtherCharacters) {
    expenses::ExpenseSubmissionController controller(tvtest::Session(), {}, prompter_);
    ASSERT_TRUE(controller.prepare(kExpenseSubmitDay));
    TfrmSubmitExpBenefit form(controller, options());
    // The blank is dropped, leaving "Mar2025", and the box may be left.
    form.runRefBox()->setText("Mar 2025");
    EXPECT_TRUE(form.leaveIdBox(form.runRefBox(), "Ecpense/Benefit Run Reference"));
    EXPECT_EQ(form.runRefBox()->text().toStdString(), "Mar2025");
    // The full stop is refused outright, not dropped, and the box keeps the focus.
    form.subIdBox()->setText("Exp.Mar");
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(form.leaveIdBox(form.subIdBox(), "Submission ID"));
    EXPECT_EQ(prompter_.shown().back().text,
              "Only letters, numbers, dash (-) or underscore (_) allowed");
}

// "ROS Status" is one stop of the keyboard's round each way, reached in
// the order the eye reads the form, with and without the testing group.
TEST_F(ExpenseSubmissionFormTest, TabGoesRoundInTheOrderTheFormReads) {
    GridKeys keys;  // as the program has for its lifetime
    for (const int testing : {0, 1}) {
        SCOPED_TRACE(testing ? "with testing" : "without testing");
        // ShowOptions 1 shows the testing group, so the round is checked with and without it.
        WriteRosOption(company_.path(), "ShowOptions", testing);
        expenses::ExpenseSubmissionController controller(tvtest::Session(), {}, prompter_);
        ASSERT_TRUE(controller.prepare(kExpenseSubmitDay));
        int opened = 0;
        SubmitFormOptions o = options();
        // Counts how often the status link opens its page. Return on the link must open it once.
        o.openStatusPage = [&opened] { ++opened; };
        TfrmSubmitExpBenefit form(controller, o);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QWidget* start = form.submitButton();
        EXPECT_THAT(tvtest::TabRoundFaults(start), ::testing::IsEmpty());
        EXPECT_THAT(tvtest::VisualOrderFaults(&form, start), ::testing::IsEmpty());
        auto* link = form.findChild<QLabel*>("lblROSStatus");
        const std::vector<QWidget*> round = tvtest::TabRound(start, true);
        EXPECT_EQ(std::count(round.begin(), round.end(), link), 1)
            << ::testing::PrintToString(tvtest::FocusNames(round));
        QTest::keyClick(link, Qt::Key_Return);
        EXPECT_EQ(opened, 1);
    }
}

// Presses against the stand-in of the revenue service.
class ExpenseSubmissionPressTest : public ExpenseSubmissionFormTest {
protected:
    void SetUp() override {
        ExpenseSubmissionFormTest::SetUp();
        // Starts the exchange in a temporary folder with its clock at 10:00 on the submit day. If
        // it cannot start, the test is skipped with the reason.
        if (const std::string why = net_.start(dir_.path(), DateTime{kExpenseSubmitDay, 10 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
        standin_ = net_.standin.get();
    }
    SubmissionExchange exchange() { return net_.ex; }

    tvtest::TempDir dir_;
    tvtest::StandinExchange net_;
    tvtest::RevenueStandin* standin_ = nullptr;
};

// A refused run reference or submission ID is said once, whether the box
// is left by Return or Enter (which would press the submit button, the
// default), by Tab or by a click on the submit button; nothing is sent.
TEST_F(ExpenseSubmissionPressTest, ARefusedIdBoxIsSaidOnceAndNothingIsSent) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    expenses::ExpenseSubmissionController controller(tvtest::Session(), exchange(), windowed);
    ASSERT_TRUE(controller.prepare(kExpenseSubmitDay));
    TfrmSubmitExpBenefit form(controller, options());
    form.show();
    const std::string refused = "Only letters, numbers, dash (-) or underscore (_) allowed";
    const struct {
        tvtest::RefusedBox box;
        const char* caption;
    } cases[] = {{{"edtExpRunRef", "EB/Mar2025", refused}, "Ecpense/Benefit Run Reference"},
                 {{"edtSubID", "EB:01", refused}, "Submission ID"}};
    // Empty when neither the exchange received a request nor the controller marked anything
    // submitted.
    const auto sent = [&] {
        return standin_->received().empty() && !controller.anySubmitted()
                   ? std::string()
                   : std::string("something was sent");
    };
    for (const auto& c : cases) {
        const std::size_t before = windowed.shown().size();
        EXPECT_THAT(tvtest::RefusalFaults(&form, c.box, windowed, form.submitButton(), sent),
                    ::testing::IsEmpty());
        // Every prompt raised for a box carries that box's caption.
        for (std::size_t i = before; i < windowed.shown().size(); ++i)
            EXPECT_EQ(windowed.shown()[i].caption, c.caption) << c.box.name;
        // A valid value, so the next case's refusal comes only from its own box.
        form.findChild<QLineEdit*>(c.box.name)->setText("EB_02");
    }
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

TEST_F(ExpenseSubmissionPressTest, APressShowsTheSubmittedItemsAndTheStatus) {
    expenses::ExpenseSubmissionController controller(tvtest::Session(), exchange(), prompter_);
    ASSERT_TRUE(controller.prepare(kExpenseSubmitDay));
    TfrmSubmitExpBenefit form(controller, options());
    // Answers the question asked before sending.
    prompter_.answer(PromptButton::Yes);
    form.submitPressed();
    EXPECT_TRUE(controller.anySubmitted());
    // After the press only the submitted page is shown, with both items, and the button stays
    // disabled.
    EXPECT_EQ(visibleTabs(form), std::vector<std::string>{"Submitted Items (2)"});
    EXPECT_FALSE(form.submitButton()->isEnabled());
    EXPECT_EQ(cell(form, ExpensePage::SubmittedItems, 0, "ROSStatus"), "Submitted Expense/Benefit");
    grab(form, "expense_submission_sent");
}

// The errors page had four columns of its own and lost which submission
// an error came back for.  It has every field of ROSErrors under the
// shared captions, each validation error of the acknowledgement under the
// submission's ID with type "2"; those of the status reply are stored,
// not listed.
TEST_F(ExpenseSubmissionPressTest, ErrorsHaveTheStoredFieldsUnderTheirSubmission) {
    expenses::ExpenseSubmissionController controller(tvtest::Session(), exchange(), prompter_);
    ASSERT_TRUE(controller.prepare(kExpenseSubmitDay));
    TfrmSubmitExpBenefit form(controller, options());
    const std::string subId = controller.proposedSubId();
    ASSERT_FALSE(subId.empty());
    auto body = [](const QJsonObject& o) {
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    };
    auto error = [](const char* code, const char* path, const char* description) {
        return QJsonObject{{"code", code}, {"path", path}, {"description", description}};
    };
    // Two replies in turn. The acknowledgement carries two validation errors; the status reply
    // carries one of its own.
    standin_->script(QJsonArray{
        QJsonObject{
            {"status", 200},
            {"body",
             body({{"acknowledgementStatus", "ACKNOWLEDGED"},
                   {"acknowledgementID", "ACK-7"},
                   {"validationErrors",
                    QJsonArray{error("1100", "submissionID", "Received late"),
                               error("1300", "expenses[1].amount", "Amount looks high")}}})}},
        QJsonObject{
            {"status", 200},
            {"body", body({{"submissionID", QString::fromStdString(subId)},
                           {"status", "COMPLETED"},
                           {"validationErrors", QJsonArray{error("1400", "x", "Status only")}}})}},
    });
    prompter_.answer(PromptButton::Yes);
    form.submitPressed();
    ASSERT_TRUE(controller.anySubmitted());

    const ClientDataSet& errors = form.list(ExpensePage::Errors);
    std::vector<std::string> fields;
    for (const ClientFieldDef& f : errors.fields()) fields.push_back(f.name);
    EXPECT_EQ(fields, (std::vector<std::string>{"RPN_Ref", "MsgType", "EmpNo", "Code", "Path",
                                                "Desc", "Msg_Ref", "LineItemID", "PR_RunRef",
                                                "PR_SubID", "EB_RunRef", "EB_SubID"}));
    QAbstractItemModel* model = form.grid(ExpensePage::Errors)->model();
    EXPECT_EQ(model->headerData(errors.fieldIndex("Path"), Qt::Horizontal).toString(), "Data");
    EXPECT_EQ(model->headerData(errors.fieldIndex("Msg_Ref"), Qt::Horizontal).toString(),
              "Message Ref");
    EXPECT_TRUE(form.tabs()->isTabVisible(ExpensePage::Errors));
    // Two rows: the acknowledgement's errors. The status reply's 1400 is not listed.
    ASSERT_EQ(errors.rowCount(), 2);
    std::map<std::string, std::vector<std::string>> byCode;
    // Keyed by code, since the test does not rely on the order of the rows.
    for (int r = 0; r < 2; ++r)
        byCode[cell(form, ExpensePage::Errors, r, "Code")] = {
            cell(form, ExpensePage::Errors, r, "Msg_Ref"),
            cell(form, ExpensePage::Errors, r, "MsgType"),
            cell(form, ExpensePage::Errors, r, "Path"), cell(form, ExpensePage::Errors, r, "Desc")};
    EXPECT_EQ(byCode["1100"],
              (std::vector<std::string>{subId, "2", "submissionID", "Received late"}));
    EXPECT_EQ(byCode["1300"],
              (std::vector<std::string>{subId, "2", "expenses[1].amount", "Amount looks high"}));
    // The errors page is brought forward so the PNG shows it.
    form.tabs()->setCurrentIndex(ExpensePage::Errors);
    grab(form, "expense_submission_errors");
}

}  // namespace
