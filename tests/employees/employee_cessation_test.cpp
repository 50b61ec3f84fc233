#include "employees/employee_cessation.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "common/write_denied.h"
#include "company/first_start.h"
#include "data/data_module.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "rules/identifiers.h"

namespace {

using tv::Date;
using tv::EmployeeCessation;
using tv::EmployeeController;
using tv::PromptButton;
using tv::xbase::Cursor;
using tvtest::AddRow;

// A Tuesday of tax week 23.
const Date kToday = Date::fromYmd(2025, 6, 10);

class Cessation : public ::testing::Test {
public:
    void SetUp() override {
        company_.addAccountRow();
        tvtest::InAction([&] {
            Cursor account = db().cursor("ACCOUNT");
            account.first();
            account.edit();
            account.setInt("NEXTEMP", 13);
            account.setString("COMP_ID", "TV");
            account.post();
        });
        // Ordered by last name: Agnew (12), Byrne (1), Cole (3).
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Aoife"},
                            {"LNAME", "Byrne"},
                            {"RSINO", pps1_.c_str()},
                            {"EMPL_ID", "TV01"},
                            {"PAYPERIOD", "W"},
                            {"TAXBASIS", "C"},
                            {"RPNNum", "4"}});
        AddRow("EMPLOYEE", {{"EMPNO", 3}, {"FNAME", "Ciara"}, {"LNAME", "Cole"}});
        AddRow("EMPLOYEE", {{"EMPNO", 12},
                            {"FNAME", "Brian"},
                            {"LNAME", "Agnew"},
                            {"RSINO", pps2_.c_str()},
                            {"EMPL_ID", "TV01"},
                            {"ADDR1", "3 Quay Street"},
                            {"IBAN", "IE29AIBK93115212345678"},
                            {"BIC", "AIBKIE2D"},
                            {"PAYPERIOD", "M"},
                            {"TAXBASIS", "C"},
                            {"RPNNum", "7"},
                            {"RPN_ISSUE", Date::fromYmd(2025, 1, 3)},
                            {"STARTDATE", Date::fromYmd(2019, 4, 1)},
                            {"CEASED", true},
                            {"FINISHDATE", Date::fromYmd(2025, 5, 30)},
                            {"WORKS_NO", "W12"},
                            {"USCRATE1", tv::Money::fromEuros(2)}});
    }
    tv::xbase::Database& db() { return company_.db(); }
    // The controllers of the form on employee `empNo`.
    EmployeeCessation& on(int empNo, tv::EmployeeRpnLookup lookup = {}) {
        employees_ = std::make_unique<EmployeeController>(db(), false, tv::CurrentPrompter());
        employees_->load(empNo);
        cessation_ = std::make_unique<EmployeeCessation>(*employees_, kToday, std::move(lookup));
        cessation_->refresh();
        return *cessation_;
    }
    std::string field(std::string_view table, int empNo, std::string_view name) {
        Cursor c = db().cursor(table);
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            if (c.getInt("EMPNO") == empNo) return c.getString(name);
        return "<none>";
    }
    // Every row of a table of the employee, each as the named fields.
    std::vector<std::string> rows(std::string_view table, int empNo,
                                  std::initializer_list<const char*> names) {
        std::vector<std::string> out;
        Cursor c = db().cursor(table);
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) {
            if (c.getInt("EMPNO") != empNo) continue;
            std::string row;
            bool firstField = true;
            for (const char* n : names) {
                row += (firstField ? "" : "|") + tv::TrimBlanks(c.getString(n));
                firstField = false;
            }
            out.push_back(row);
        }
        return out;
    }
    std::vector<std::string> audit() {
        std::vector<std::string> out;
        Cursor c = db().cursor("TRANSLOG");
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            out.push_back(c.getString("AUDACTION") + "|" + c.getString("AUDDET1") + "|" +
                          c.getString("AUDDET2") + "|" + c.getString("AUDTYPE"));
        return out;
    }
    std::map<std::string, std::string> files() { return tvtest::FilesBelow(company_.path()); }
    void setField(int empNo, const char* name, std::variant<bool, Date, const char*> value) {
        tvtest::InAction([&] {
            Cursor c = db().cursor("EMPLOYEE");
            c.setTag("Tag1");
            ASSERT_TRUE(c.seek(static_cast<double>(empNo)));
            c.edit();
            if (auto* b = std::get_if<bool>(&value)) c.setBool(name, *b);
            if (auto* d = std::get_if<Date>(&value)) {
                if (d->isBlank())
                    c.clear(name);
                else
                    c.setDate(name, *d);
            }
            if (auto* t = std::get_if<const char*>(&value)) c.setString(name, *t);
            c.post();
        });
    }
    void clear(std::string_view table) {
        tvtest::InAction([&] {
            Cursor t = db().cursor(table);
            std::vector<std::uint32_t> all;
            for (bool ok = t.first(); ok && !t.eof(); ok = t.next()) all.push_back(t.recNo());
            for (std::uint32_t r : all)
                if (t.go(r)) t.deleteRecord();
        });
    }
    void addSheet(int empNo, int week, const char* payNdx) {
        AddRow("WEEKLY", {{"EMPNO", empNo}, {"WEEKNO", week}, {"PayNdx", payNdx}});
    }
    void addCessationLine(int empNo, int week, const char* item, const char* submitCfm,
                          std::optional<Date> finish) {
        AddRow("PRSLines", {{"EMPNO", empNo},
                            {"WEEKNO", week},
                            {"LineItemID", item},
                            {"SubmitCfm", submitCfm},
                            {"CeaseNt", "Y"},
                            {"PayNdx", "01"}});
        if (finish) {
            tvtest::InAction([&] {
                Cursor c = db().cursor("PRSLines");
                c.last();
                c.edit();
                c.setDate("FINISHDATE", *finish);
                c.post();
            });
        }
    }
    void addPayment(int empNo, int week, const char* item, const char* submitCfm) {
        AddRow("PAYMENT", {{"EMPNO", empNo},
                           {"WEEKNO", week},
                           {"PayNdx", "01"},
                           {"LineItemID", item},
                           {"SubmitCfm", submitCfm}});
    }
    void addRpn(int empNo, int rpnNo, std::optional<Date> cessDate, const char* basis = "C") {
        AddRow("RPN", {{"EMPNO", empNo}, {"RPN_No", rpnNo}, {"TAXBASIS", basis}});
        if (cessDate) {
            tvtest::InAction([&] {
                Cursor c = db().cursor("RPN");
                c.last();
                c.edit();
                c.setDate("CessDate", *cessDate);
                c.post();
            });
        }
    }

    tvtest::CompanyFixture company_;
    tv::ScriptedPrompter prompter_;
    tv::ScopedPrompter scope_{prompter_};
    const std::string pps1_ = tv::PPSNFromNumber(1234567);
    const std::string pps2_ = tv::PPSNFromNumber(7654321);
    std::unique_ptr<EmployeeController> employees_;
    std::unique_ptr<EmployeeCessation> cessation_;
};

TEST_F(Cessation, CeasingStoresTheFinishDateWithAnAuditCopyAndNoStopsIt) {
    struct Case {
        const char* label;
        std::optional<Date> finish;
        Date stored;
    };
    const Case cases[] = {
        {"blank finish date takes today", std::nullopt, kToday},
        {"a finish date of 2024 takes today", Date::fromYmd(2024, 12, 20), kToday},
        {"a finish date of 2025 stays", Date::fromYmd(2025, 3, 7), Date::fromYmd(2025, 3, 7)},
    };
    int audits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            tv::CompanyAction setUp(db());
            Cursor e = db().cursor("EMPLOYEE");
            e.setTag("Tag1");
            ASSERT_TRUE(e.seek(1.0));
            e.edit();
            e.setBool("CEASED", false);
            if (c.finish)
                e.setDate("FINISHDATE", *c.finish);
            else
                e.clear("FINISHDATE");
            e.post();
            setUp.commit();
        }
        EmployeeCessation& cease = on(1);
        EXPECT_EQ(cease.currentStatusText(), "Active");
        EXPECT_EQ(cease.ceaseCaption(), "Cease Employment");
        EXPECT_FALSE(cease.ceasedNoticeVisible());

        // No: nothing is written.
        const auto before = files();
        prompter_.answer(PromptButton::No);
        EXPECT_FALSE(cease.toggleCease());
        EXPECT_EQ(files(), before);

        prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
        ASSERT_TRUE(cease.toggleCease());
        const auto& shown = prompter_.shown();
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[shown.size() - 2].text, "Cease this employment?");
        EXPECT_EQ(shown[shown.size() - 2].caption, "Cease this employment");
        EXPECT_EQ(shown.back().text,
                  "Revenue will be notified of Cessation of this employment when the next "
                  "Payslip is submitted");
        EXPECT_EQ(field("EMPLOYEE", 1, "CEASED"), "T");
        EXPECT_EQ(field("EMPLOYEE", 1, "FINISHDATE"), c.stored.toDtos());
        EXPECT_EQ(cease.currentStatusText(), "Ceased");
        EXPECT_EQ(cease.ceaseCaption(), "Un-cease Employment");
        EXPECT_TRUE(cease.ceasedNoticeVisible());
        EXPECT_EQ(cease.ceasedNoticeText(), "Employment Ceased :  " + c.stored.toDmy());
        // The audit row holds the record as ceased.
        Cursor log = db().cursor("TRANSLOG");
        log.last();
        EXPECT_EQ(log.getString("AUDACTION") + "|" + log.getString("AUDDET1") + "|" +
                      log.getString("AUDDET2"),
                  "Edit|Employee Details|Aoife Byrne");
        EXPECT_TRUE(log.getBool("CEASED"));
        EXPECT_EQ(log.getDate("FINISHDATE"), c.stored);
        EXPECT_EQ(static_cast<int>(audit().size()), ++audits);
    }
}

// On a clock past the tax year, ceasing stores the year's last day, and
// "Notify Cessation to ROS" takes that finish date and makes the payment.
TEST_F(Cessation, CeasingOnAClockAfterTheYearStoresADateTheNoticeAccepts) {
    employees_ = std::make_unique<EmployeeController>(db(), false, tv::CurrentPrompter());
    employees_->load(1);
    EmployeeCessation cease(*employees_, Date::fromYmd(2026, 2, 10));
    cease.refresh();
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    ASSERT_TRUE(cease.toggleCease());
    EXPECT_EQ(field("EMPLOYEE", 1, "FINISHDATE"), "20251231");

    prompter_.answer(PromptButton::Ok);
    ASSERT_TRUE(cease.notifyCessation());
    EXPECT_EQ(prompter_.shown().back().text,
              "Cease Date will be reported in your next submission to Revenue");
    EXPECT_EQ(rows("PAYMENT", 1, {"WEEKNO", "PayNdx", "PAYDATE", "SubmitCfm"}),
              std::vector<std::string>{"53|02|20251231|N"});
}

// Un-ceasing takes back the cessation payment that was not sent yet, with
// its time sheet, in the un-cease's own write; the employee's other unsent
// payments stay, even an empty one of a first sheet.
TEST_F(Cessation, UnceasingTakesBackTheUnsentCessationPayment) {
    addSheet(1, 9, "01");
    addPayment(1, 9, "", "N");
    EmployeeCessation& cease = on(1);
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    ASSERT_TRUE(cease.toggleCease());
    prompter_.answer(PromptButton::Ok);
    ASSERT_TRUE(cease.createCessationPayment());
    ASSERT_EQ(rows("PAYMENT", 1, {"WEEKNO", "PayNdx"}),
              (std::vector<std::string>{"9|01", "23|02"}));
    ASSERT_EQ(rows("WEEKLY", 1, {"WEEKNO", "PayNdx"}), (std::vector<std::string>{"9|01", "23|02"}));
    const auto audits = audit().size();

    prompter_.answer(PromptButton::Yes);
    ASSERT_TRUE(cease.toggleCease());
    EXPECT_EQ(rows("PAYMENT", 1, {"WEEKNO", "PayNdx"}), std::vector<std::string>{"9|01"});
    EXPECT_EQ(rows("WEEKLY", 1, {"WEEKNO", "PayNdx"}), std::vector<std::string>{"9|01"});
    EXPECT_EQ(field("EMPLOYEE", 1, "CEASED"), "F");
    EXPECT_EQ(audit().size(), audits + 1);  // one write: the record's own audit row
}

TEST_F(Cessation, ARecordThatFailsItsChecksIsNotCeasedAndKeepsWhatWasTyped) {
    EmployeeCessation& cease = on(1);
    employees_->employee().set("RSINO", "1234567A");  // not a PPS number
    const auto before = files();
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_FALSE(cease.toggleCease());
    EXPECT_EQ(files(), before);
    EXPECT_FALSE(employees_->employee().flag("CEASED"));
    EXPECT_EQ(employees_->employee().get("RSINO"), "1234567A");
}

TEST_F(Cessation, UnceasingQueuesTheSubmittedLinesForReplacement) {
    const std::string plural =
        "The Finish Date for this employment has already been notified to ROS.\r\nTo complete "
        "the uncease process, the 2 submissions  shown in the Cease Notifications to ROS panel "
        "will now be reset for resubmission.\r\nDo you wish to continue?";
    // Employee 12 has two submitted lines (weeks 5 and 8) and a latest line
    // not yet submitted, so the revenue service does not hold it as ceased.
    addCessationLine(12, 5, "L5", "Y", Date::fromYmd(2025, 1, 31));
    addCessationLine(12, 8, "L8", "P", Date::fromYmd(2025, 2, 21));
    addCessationLine(12, 10, "L10", "N", std::nullopt);
    addCessationLine(1, 9, "X9", "Y", Date::fromYmd(2025, 2, 28));  // another employee's
    addPayment(12, 5, "L5", "Y");
    addPayment(12, 8, "L8", "P");
    addPayment(1, 9, "X9", "Y");
    EmployeeCessation& cease = on(12);
    EXPECT_EQ(cease.rosStatus(), "Unknown");
    EXPECT_EQ(cease.notifiedCount(), 2);
    ASSERT_EQ(cease.lines().size(), 3u);
    EXPECT_EQ(cease.lines()[0].weekNo, 10);
    EXPECT_EQ(cease.lines()[2].lineItemId, "L5");

    prompter_.answer(PromptButton::Yes);
    ASSERT_TRUE(cease.toggleCease());
    EXPECT_EQ(prompter_.shown().back().text, plural);
    EXPECT_EQ(prompter_.shown().back().caption, "Un-cease this employment");
    EXPECT_EQ(rows("PAYMENT", 12, {"LineItemID", "SubmitCfm"}),
              (std::vector<std::string>{"L5|N", "L8|N"}));
    EXPECT_EQ(rows("PRSLines", 12, {"LineItemID", "ROSAction", "ROSDone"}),
              (std::vector<std::string>{"L5|R|F", "L8|R|F", "L10||"}));
    EXPECT_EQ(rows("PAYMENT", 1, {"SubmitCfm"}), std::vector<std::string>{"Y"});
    EXPECT_EQ(rows("PRSLines", 1, {"ROSAction"}), std::vector<std::string>{""});
    EXPECT_EQ(field("EMPLOYEE", 12, "CEASED"), "F");
    EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", 12, "FINISHDATE")), "");
    EXPECT_TRUE(cease.submissionPending());
    EXPECT_EQ(cease.currentStatusText(), "Active");
    EXPECT_FALSE(cease.ceasedNoticeVisible());
    EXPECT_EQ(audit(), std::vector<std::string>{"Edit|Employee Details|Brian Agnew|E"});
}

TEST_F(Cessation, AnUnceaseThatCannotBeWrittenStoresNothingAndKeepsTheRecordCeased) {
    addCessationLine(12, 5, "L5", "Y", Date::fromYmd(2025, 1, 31));
    addCessationLine(12, 8, "L8", "P", Date::fromYmd(2025, 2, 21));
    addCessationLine(12, 10, "L10", "N", std::nullopt);
    addPayment(12, 5, "L5", "Y");
    addPayment(12, 8, "L8", "P");
    EmployeeCessation& cease = on(12);
    db().closeAll();
    const auto before = files();
    {
        tvtest::ScopedWriteDenied denied({company_.path()});
        if (!denied.available()) GTEST_SKIP() << "skipped: write permissions cannot be dropped";
        prompter_.answer(PromptButton::Yes);
        EXPECT_ANY_THROW(cease.toggleCease());
    }
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(employees_->employee().flag("CEASED"));
    EXPECT_EQ(employees_->employee().get("FINISHDATE"), "20250530");
    EXPECT_FALSE(employees_->changed());
    // Once the folder can be written again the same un-cease goes through.
    prompter_.answer(PromptButton::Yes);
    ASSERT_TRUE(cease.toggleCease());
    EXPECT_EQ(rows("PAYMENT", 12, {"SubmitCfm"}), (std::vector<std::string>{"N", "N"}));
}

TEST_F(Cessation, TheUnceaseQuestionNamesOneLineOrNoneAndNoLeavesTheLines) {
    addCessationLine(12, 8, "L8", "Y", Date::fromYmd(2025, 2, 21));
    addPayment(12, 8, "L8", "Y");
    EmployeeCessation& cease = on(12);
    // A submitted line with a finish date: the revenue service has it ceased.
    EXPECT_EQ(cease.rosStatus(), "Ceased");
    const auto before = files();
    prompter_.answer(PromptButton::No);
    EXPECT_FALSE(cease.toggleCease());
    EXPECT_EQ(prompter_.shown().back().text,
              "The Finish Date for this employment has already been notified to ROS.\r\nTo "
              "complete the uncease process, the  submission  shown in the Cease Notifications "
              "to ROS panel will now be reset for resubmission.\r\nDo you wish to continue?");
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(employees_->employee().flag("CEASED"));

    EmployeeCessation& plain = on(3);
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    ASSERT_TRUE(plain.toggleCease());  // cease first
    prompter_.answer(PromptButton::Yes);
    ASSERT_TRUE(plain.toggleCease());
    EXPECT_EQ(prompter_.shown().back().text, "Un-cease this employment?");
    EXPECT_FALSE(plain.submissionPending());
}

TEST_F(Cessation, RosStatusComesFromTheLinesAndThenTheLatestRpn) {
    struct Case {
        const char* label;
        std::function<void(Cessation&)> arrange;
        const char* status;
        const char* date;
    };
    const Case cases[] = {
        {"nothing known", [](Cessation&) {}, "Unknown", ""},
        {"registered", [](Cessation& t) { t.setField(1, "ROSReg", true); }, "Current", ""},
        {"submitted line without finish date",
         [](Cessation& t) { t.addCessationLine(1, 4, "A", "Y", std::nullopt); }, "Current", ""},
        {"unsubmitted latest line",
         [](Cessation& t) {
             t.addCessationLine(1, 4, "A", "Y", Date::fromYmd(2025, 1, 24));
             t.addCessationLine(1, 6, "B", "N", Date::fromYmd(2025, 2, 7));
         },
         "Unknown", ""},
        {"an RPN with a cessation date wins over the lines",
         [](Cessation& t) {
             t.addCessationLine(1, 4, "A", "Y", std::nullopt);
             t.addRpn(1, 1, std::nullopt);
             t.addRpn(1, 2, Date::fromYmd(2025, 4, 4));
         },
         "Ceased", "04/04/2025"},
        {"another employee's RPN does not count",
         [](Cessation& t) { t.addRpn(3, 1, Date::fromYmd(2025, 4, 4)); }, "Unknown", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clear("PRSLines");
        clear("RPN");
        setField(1, "ROSReg", false);
        c.arrange(*this);
        EmployeeCessation& cease = on(1);
        EXPECT_EQ(cease.rosStatus(), c.status);
        EXPECT_EQ(cease.rosCessationDate(), c.date);
    }
}

TEST_F(Cessation, NotifyIsOfferedOnlyWithAnRpnNothingWaitingAndNoCessationAtRevenue) {
    struct Case {
        const char* label;
        int empNo;
        std::function<void(Cessation&)> arrange;
        bool enabled;
    };
    const Case cases[] = {
        {"RPN and nothing waiting", 1, [](Cessation&) {}, true},
        {"no RPN number", 3, [](Cessation&) {}, false},
        {"a payment not yet submitted", 1, [](Cessation& t) { t.addPayment(1, 20, "", "N"); },
         false},
        {"a submitted payment", 1, [](Cessation& t) { t.addPayment(1, 20, "I20", "Y"); }, true},
        {"ceased at the revenue service", 1,
         [](Cessation& t) { t.addRpn(1, 1, Date::fromYmd(2025, 5, 2)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clear("PAYMENT");
        clear("RPN");
        c.arrange(*this);
        EXPECT_EQ(on(c.empNo).notifyEnabled(), c.enabled);
    }
    // The finish-date notice needs notify, a finish date and the cessation.
    EmployeeCessation& ceased = on(12);
    EXPECT_TRUE(ceased.notifyEnabled());
    EXPECT_TRUE(ceased.finishNoticeVisible());
    EXPECT_TRUE(ceased.ceaseVisible());
}

TEST_F(Cessation, TheCeaseButtonHidesOnceTheRevenueServiceHasTheEmploymentCeased) {
    addRpn(12, 1, Date::fromYmd(2025, 6, 9));  // before today
    EXPECT_FALSE(on(12).ceaseVisible());
    setField(12, "CEASED", false);
    EXPECT_TRUE(on(12).ceaseVisible());  // not ceased here: it may be ceased
    setField(12, "CEASED", true);
    tvtest::InAction([&] {
        Cursor r = db().cursor("RPN");
        r.first();
        r.edit();
        r.setDate("CessDate", kToday);
        r.post();
    });
    EXPECT_TRUE(on(12).ceaseVisible());  // not before today
}

TEST_F(Cessation, TheCessationPaymentTakesTheNextSheetOfItsWeek) {
    struct Case {
        const char* label;
        std::function<void(Cessation&)> sheets;
        int week;
        const char* sheet;
        Date payDate;
    };
    const Case cases[] = {
        {"no sheets: sheet 02 of today's week", [](Cessation&) {}, 23, "02", kToday},
        {"sheets 01 and 02 in today's week",
         [](Cessation& t) {
             t.addSheet(1, 23, "01");
             t.addSheet(1, 23, "02");
         },
         23, "03", kToday},
        {"an earlier week's sheets", [](Cessation& t) { t.addSheet(1, 20, "01"); }, 23, "02",
         kToday},
        {"a later sheet moves it to that week's seventh day",
         [](Cessation& t) {
             t.addSheet(1, 30, "01");
             t.addSheet(1, 30, "04");
         },
         30, "05", Date::fromYmd(2025, 7, 29)},
        {"a week-53 sheet keeps the payment in 2025", [](Cessation& t) { t.addSheet(1, 53, "01"); },
         53, "02", Date::fromYmd(2025, 12, 31)},
    };
    int psn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clear("WEEKLY");
        clear("PAYMENT");
        c.sheets(*this);
        setField(1, "FINISHDATE", Date::fromYmd(2025, 6, 6));
        EmployeeCessation& cease = on(1);
        ASSERT_TRUE(cease.notifyEnabled());
        prompter_.answer(PromptButton::Ok);
        ASSERT_TRUE(cease.notifyCessation());
        EXPECT_EQ(prompter_.shown().back().text,
                  "Cease Date will be reported in your next submission to Revenue");
        EXPECT_EQ(prompter_.shown().back().caption, "Cessation Notification");
        ++psn;
        const std::string week = std::to_string(c.week);
        const std::string month = std::to_string(c.payDate.month());
        EXPECT_EQ(
            rows("PAYMENT", 1,
                 {"WEEKNO", "PAYDATE", "MONTHNO", "PayNdx", "RPNNum", "PAYTYPE", "TAXBASIS",
                  "PSeqNum", "USC_W53", "PRSICLASS", "INSWEEKS", "SubmitCfm", "GROSS_PAY"}),
            std::vector<std::string>{week + "|" + c.payDate.toDtos() + "|" + month + "|" + c.sheet +
                                     "|4|W|C|" + std::to_string(psn) + "|N|M|0|N|0.00"});
        const auto sheets = rows("WEEKLY", 1, {"WEEKNO", "PayNdx", "PROCESSED"});
        EXPECT_EQ(sheets.back(), week + "|" + c.sheet + "|T");
        EXPECT_EQ(field("EMPLOYEE", 1, "LastPSN"), std::to_string(psn));
        EXPECT_TRUE(cease.submissionPending());
        EXPECT_FALSE(cease.notifyEnabled());
        // The waiting payment keeps the button off on the next refresh.
        EXPECT_FALSE(on(1).notifyEnabled());
    }
}

TEST_F(Cessation, AHundredthSheetIsRefusedAndNothingIsWritten) {
    addSheet(1, 23, "01");
    addSheet(1, 23, "99");
    setField(1, "FINISHDATE", Date::fromYmd(2025, 6, 6));
    EmployeeCessation& cease = on(1);
    const auto before = files();
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(cease.notifyCessation());
    EXPECT_EQ(prompter_.shown().back().text,
              "Employee 1 already has 99 time sheets in week 23.\r\nNo further sheet can be "
              "added for the cessation; nothing was written.");
    EXPECT_EQ(prompter_.shown().back().caption, "Create a Cessation Notification");
    EXPECT_EQ(files(), before);
    EXPECT_EQ(employees_->employee().integer("LastPSN"), 0);
}

TEST_F(Cessation, NotifyWantsAFinishDateOf2025) {
    struct Case {
        const char* label;
        std::optional<Date> finish;
        const char* warning;
    };
    const Case cases[] = {
        {"blank", std::nullopt, "A Finish Date is required to notify cessation to ROS.\r\n"},
        {"2026", Date::fromYmd(2026, 1, 2), "Finish Date cannot be post 2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.finish)
            setField(1, "FINISHDATE", *c.finish);
        else
            setField(1, "FINISHDATE", Date());
        EmployeeCessation& cease = on(1);
        const auto before = files();
        prompter_.answer(PromptButton::Ok);
        bool focus = false;
        EXPECT_FALSE(cease.notifyCessation(&focus));
        EXPECT_TRUE(focus);
        EXPECT_EQ(prompter_.shown().back().text, c.warning);
        EXPECT_EQ(prompter_.shown().back().caption, "Notify Cessation to ROS");
        EXPECT_FALSE(cease.notifyEnabled());  // until the next refresh
        EXPECT_EQ(files(), before);
    }
}

TEST_F(Cessation, NotifyAsksTheRevenueServiceFirstAndStopsWhenItHasTheEmploymentCeased) {
    setField(1, "FINISHDATE", Date::fromYmd(2025, 6, 6));
    std::vector<int> asked;
    // The lookup applies an RPN with a cessation date, as the revenue
    // service's answer would.
    auto lookup = [&](int empNo) {
        asked.push_back(empNo);
        addRpn(empNo, 3, Date::fromYmd(2025, 6, 6), "W");
        return 2;
    };
    EmployeeCessation& cease = on(1, lookup);
    employees_->employee().set("ADDR1", "Typed before");
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(cease.notifyCessation());
    EXPECT_EQ(asked, std::vector<int>{1});
    EXPECT_EQ(prompter_.shownTexts(), std::vector<std::string>{"ROS Status changed to Ceased"});
    EXPECT_EQ(prompter_.shown().back().caption, "Check ROS Status");
    EXPECT_EQ(cease.rosStatus(), "Ceased");
    EXPECT_EQ(cease.rosCessationDate(), "06/06/2025");
    EXPECT_EQ(cease.rpnTaxBasis(), "W");
    EXPECT_TRUE(rows("PAYMENT", 1, {"WEEKNO"}).empty());
    // What was typed was stored before the lookup.
    EXPECT_EQ(field("EMPLOYEE", 1, "ADDR1"), "Typed before");

    // An RPN without a cessation date: the employment is current and the
    // cessation payment is made.
    clear("RPN");
    auto current = [&](int empNo) {
        addRpn(empNo, 4, std::nullopt);
        return 2;
    };
    EmployeeCessation& again = on(1, current);
    prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok);
    EXPECT_TRUE(again.notifyCessation());
    EXPECT_EQ(prompter_.shownTexts().at(prompter_.shownTexts().size() - 2),
              "ROS Status changed to Current");
    EXPECT_EQ(rows("PAYMENT", 1, {"PayNdx"}).size(), 1u);

    // Any other answer leaves the status as it was and still notifies.
    for (int answer : {1, 0, 255}) {
        SCOPED_TRACE(answer);
        clear("PAYMENT");
        EmployeeCessation& other = on(1, [answer](int) { return answer; });
        const std::string before = other.rosStatus();
        const auto shownBefore = prompter_.shown().size();
        prompter_.answer(PromptButton::Ok);
        EXPECT_TRUE(other.notifyCessation());
        EXPECT_EQ(other.rosStatus(), before);
        EXPECT_EQ(prompter_.shown().size(), shownBefore + 1);  // only the payment's message
    }
}

TEST_F(Cessation, CheckRosStatusSaysWhatTheRevenueServiceAnswered) {
    const std::string who = "PPSN: " + pps1_ + "\r\nEmployment ID: TV01";
    struct Case {
        int result;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {2, "No change to ROS Status"},
        {1, who + "\r\n\r\nNo RPN available"},
        {0, who + "\r\n\r\nEmployment not found on ROS"},
        {255, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        EmployeeCessation& cease = on(1, [&c](int) { return c.result; });
        const auto shownBefore = prompter_.shown().size();
        if (c.message) prompter_.answer(PromptButton::Ok);
        cease.checkRosStatus();
        if (c.message) {
            EXPECT_EQ(prompter_.shown().back().text, *c.message);
            EXPECT_EQ(prompter_.shown().back().caption, "Check ROS Status");
        } else {
            EXPECT_EQ(prompter_.shown().size(), shownBefore);
        }
    }
    EmployeeCessation& ceased = on(1, [this](int empNo) {
        addRpn(empNo, 9, Date::fromYmd(2025, 5, 1));
        return 2;
    });
    prompter_.answer(PromptButton::Ok);
    ceased.checkRosStatus();
    EXPECT_EQ(prompter_.shown().back().text, "ROS Status changed to Ceased");
    EXPECT_EQ(ceased.rosCessationDate(), "01/05/2025");
}

TEST_F(Cessation, RestartCreatesANewEmploymentOfThePerson) {
    EmployeeCessation& cease = on(12);
    ASSERT_TRUE(cease.ceasedNoticeVisible());
    // Without a lookup no status is asked and nothing is said about it.
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    const std::optional<int> created = cease.restart();
    ASSERT_EQ(created, 13);
    EXPECT_EQ(prompter_.shownTexts(),
              (std::vector<std::string>{
                  "Create a new employee record for Brian Agnew ?",
                  "Restart record created, please ensure all details are correct."}));
    EXPECT_EQ(prompter_.shown().back().caption, "Restart Employee");
    EXPECT_EQ(audit(), std::vector<std::string>{"Add|Employee Details|Restart 12|E"});
    EXPECT_EQ(rows("EMPLOYEE", 13,
                   {"FNAME", "LNAME", "RSINO", "ADDR1", "IBAN", "BIC", "PAYPERIOD", "EMPL_ID",
                    "STARTDATE", "TAXBASIS", "RPNNum", "RPN_ISSUE", "CEASED", "FINISHDATE",
                    "WORKS_NO", "EXTFMUSC", "EXT_PRSI", "EXL_ORD", "USC_W53"}),
              std::vector<std::string>{"Brian|Agnew|" + pps2_ +
                                       "|3 Quay Street|IE29AIBK93115212345678|AIBKIE2D|M|TV02|" +
                                       kToday.toDtos() + "|E|||F|||N|N|N|N"});
    // The ceased record stays as it was.
    EXPECT_EQ(rows("EMPLOYEE", 12, {"CEASED", "EMPL_ID", "RPNNum"}),
              std::vector<std::string>{"T|TV01|7"});
    Cursor account = db().cursor("ACCOUNT");
    account.first();
    EXPECT_EQ(account.getInt("NEXTEMP"), 14);
    // The form now shows the new employee.
    EXPECT_EQ(employees_->empNo(), 13);
    EXPECT_EQ(cease.currentStatusText(), "Active");
    EXPECT_FALSE(cease.ceasedNoticeVisible());
}

// The number found taken is said once the restart's write group has been
// rolled back: nothing of the new record, its audit row or NEXTEMP stays.
TEST_F(Cessation, RestartRefusesANumberThatIsTakenAndSaysSoAfterWritingNothing) {
    tvtest::InAction([&] {
        Cursor account = db().cursor("ACCOUNT");
        account.first();
        account.edit();
        account.setInt("NEXTEMP", 3);  // Cole has it
        account.post();
    });
    EmployeeCessation& cease = on(12);
    const auto before = files();
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_EQ(cease.restart(), std::nullopt);
    EXPECT_EQ(prompter_.shownTexts(),
              (std::vector<std::string>{
                  "Create a new employee record for Brian Agnew ?",
                  "Employee number 3 is already in use.\r\nNo employee was created."}));
    EXPECT_EQ(prompter_.shown().back().caption, "Restart Employee");
    EXPECT_EQ(prompter_.shown().back().icon, tv::PromptIcon::Error);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(employees_->empNo(), 12);
    EXPECT_TRUE(cease.ceased());
}

TEST_F(Cessation, RestartEditsTheNewRecordWhateverTheOrderAndKeepsThePrsiStatus) {
    struct Case {
        int status;
        const char* flags;  // CLASSJ|DIRECTOR|CONTRACT|EXT_PRSI|PRSIEX_RS
    };
    const Case cases[] = {
        {2, "F|T|F|N|"},
        {6, "F|F|F|Y|04"},
        {1, "T|F|F|N|"},
    };
    int number = 13;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        {
            tv::CompanyAction setUp(db());
            Cursor e = db().cursor("EMPLOYEE");
            e.setTag("Tag1");
            ASSERT_TRUE(e.seek(12.0));
            e.edit();
            e.setInt("PRSI_Stat", c.status);
            e.setString("PRSIEX_RS", c.status == 6 ? "04" : "");
            e.setString("EXT_PRSI", "N");  // stale: the status decides
            e.post();
            setUp.commit();
        }
        const auto cole = rows("EMPLOYEE", 3, {"EMPL_ID", "STARTDATE", "FNAME"});
        employees_ = std::make_unique<EmployeeController>(db(), false, tv::CurrentPrompter());
        employees_->load(12);
        employees_->setOrder(tv::EmployeeOrder::LastName);  // Cole is last
        cessation_ = std::make_unique<EmployeeCessation>(*employees_, kToday);
        cessation_->refresh();
        // From the second restart on, the person has a current employment.
        if (number > 13) prompter_.answer(PromptButton::Yes);
        prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
        ASSERT_EQ(cessation_->restart(), number);
        EXPECT_EQ(rows("EMPLOYEE", 3, {"EMPL_ID", "STARTDATE", "FNAME"}), cole);
        EXPECT_EQ(rows("EMPLOYEE", number,
                       {"PRSI_Stat", "CLASSJ", "DIRECTOR", "CONTRACT", "EXT_PRSI", "PRSIEX_RS"}),
                  std::vector<std::string>{std::to_string(c.status) + "|" + c.flags});
        EXPECT_EQ(field("EMPLOYEE", number, "STARTDATE"), kToday.toDtos());
        EXPECT_FALSE(tv::TrimBlanks(field("EMPLOYEE", number, "EMPL_ID")).empty());
        EXPECT_EQ(employees_->empNo(), number);
        ++number;
    }
}

TEST_F(Cessation, RestartWarnsOfACurrentEmploymentBeforeAsking) {
    struct Case {
        const char* label;
        tv::EmployeeRpnLookup lookup;
        bool otherCurrent;
        std::string warning;
    };
    const std::string ask = "Are you sure you wish to create a new employment?";
    const Case cases[] = {
        {"current at the revenue service",
         [this](int empNo) {
             addRpn(empNo, 2, std::nullopt);
             return 2;
         },
         false, "This employment is NOT Ceased on ROS\r\n\r\n" + ask},
        {"another current employment of the PPSN",
         {},
         true,
         "There is already a current employment for " + pps2_ + "\r\n\r\n" + ask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        setField(3, "RSINO", c.otherCurrent ? pps2_.c_str() : "");
        EmployeeCessation& cease = on(12, c.lookup);
        const auto before = files();
        if (c.lookup) prompter_.answer(PromptButton::Ok);  // "ROS Status changed to Current"
        prompter_.answerDefault();
        EXPECT_EQ(cease.restart(), std::nullopt);
        const tv::Prompt& p = prompter_.shown().back();
        EXPECT_EQ(p.text, c.warning);
        EXPECT_EQ(p.caption, "Create new employment record");
        EXPECT_EQ(p.icon, tv::PromptIcon::Warning);
        EXPECT_EQ(p.defaultButton, PromptButton::No);
        if (!c.lookup) {
            EXPECT_EQ(files(), before);
        }
        EXPECT_EQ(field("EMPLOYEE", 13, "EMPNO"), "<none>");
    }
}

}  // namespace

namespace {

// A copy of the demonstration company made by a first start in a folder of
// the test's own.
class DemoCessation : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(tv::EnsureYearFolder(home_.path() / "2025").ok());
        tvtest::Session().Data().SetDataPath(home_.path() / "2025" / "001");
    }
    void TearDown() override {
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
    }
    tv::xbase::Database& db() { return tvtest::Session().Data().PayrollData(); }
    std::vector<std::string> audit() {
        std::vector<std::string> out;
        Cursor c = db().cursor("TRANSLOG");
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            if (c.getString("AUDTYPE") == "E")
                out.push_back(c.getString("AUDACTION") + "|" + c.getString("AUDDET1") + "|" +
                              c.getString("AUDDET2") + "|" + (c.getBool("CEASED") ? "T" : "F") +
                              "|" + c.getDate("FINISHDATE").toDmy());
        return out;
    }
    std::string employeeField(int empNo, std::string_view name) {
        Cursor c = db().cursor("EMPLOYEE");
        c.setTag("Tag1");
        return c.seek(static_cast<double>(empNo)) ? tv::TrimBlanks(c.getString(name)) : "<none>";
    }

    tvtest::TempDir home_;
    tv::ScriptedPrompter prompter_;
    tv::ScopedPrompter scope_{prompter_};
};

TEST_F(DemoCessation, CeaseUnceaseCeaseAgainAndRestartInTheDemonstrationCompany) {
    EmployeeController employees(db(), false, tv::CurrentPrompter());
    employees.load(2);
    EmployeeCessation cessation(employees, kToday);
    cessation.refresh();
    const std::string name = employees.fullName();
    ASSERT_EQ(name, "Aoife Ní Bhriain");

    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    ASSERT_TRUE(cessation.toggleCease());
    EXPECT_EQ(employeeField(2, "CEASED"), "T");
    EXPECT_EQ(employeeField(2, "FINISHDATE"), kToday.toDtos());

    prompter_.answer(PromptButton::Yes);
    ASSERT_TRUE(cessation.toggleCease());
    EXPECT_EQ(prompter_.shown().back().text, "Un-cease this employment?");
    EXPECT_EQ(employeeField(2, "CEASED"), "F");
    EXPECT_EQ(employeeField(2, "FINISHDATE"), "");

    employees.employee().setDate("FINISHDATE", Date::fromYmd(2025, 5, 30));
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    ASSERT_TRUE(cessation.toggleCease());
    EXPECT_EQ(employeeField(2, "FINISHDATE"), "20250530");  // a finish date of 2025 stays
    // The empty payment that carries the finish date to the revenue service.
    prompter_.answer(PromptButton::Ok);
    ASSERT_TRUE(cessation.createCessationPayment());
    Cursor pay = db().cursor("PAYMENT");
    pay.setTag("Tag5");
    ASSERT_TRUE(pay.seek(tv::StrKey(2, 5)));
    EXPECT_EQ(pay.getInt("WEEKNO"), 26);  // the last week of June: Aoife is paid monthly
    EXPECT_EQ(pay.getString("PayNdx"), "02");
    EXPECT_EQ(pay.getString("PAYTYPE"), "M");
    EXPECT_EQ(pay.getString("TAXBASIS"), "C");
    EXPECT_EQ(pay.getMoney("GROSS_PAY"), tv::Money());

    cessation.refresh();
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    ASSERT_EQ(cessation.restart(), 7);
    EXPECT_EQ(employeeField(7, "FNAME") + " " + employeeField(7, "LNAME"), name);
    EXPECT_EQ(employeeField(7, "EMPL_ID"), "TV02");
    EXPECT_EQ(employeeField(7, "TAXBASIS"), "E");
    EXPECT_EQ(employeeField(7, "CEASED"), "F");
    EXPECT_EQ(employeeField(2, "CEASED"), "T");

    const std::string finish = kToday.toDmy();
    EXPECT_EQ(audit(), (std::vector<std::string>{
                           "Edit|Employee Details|" + name + "|T|" + finish,
                           "Edit|Employee Details|" + name + "|F|",
                           "Edit|Employee Details|" + name + "|T|30/05/2025",
                           "Edit|Employee Details|" + name + "|T|30/05/2025",
                           "Add|Employee Details|Restart 2|F|",
                       }));
}

}  // namespace
