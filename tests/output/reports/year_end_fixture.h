#pragma once
// The demonstration company paid through part of 2025 by the processing
// itself: its weekly employees (1 and 4) every week, its fortnightly ones
// (3 and 6) every second week and its monthly ones (2 and 5) on the 28th
// of each month whose 28th has been reached.  Employee 5 is a contract
// employee.  The test sums the PAYMENT rows itself.
//
// Plain (the other reports' company): besides basic pay only the contract
// flag and the PRSA rows of employee 1 with an employer contribution
// under two providers (changed in week 5), written beside the payments
// after processing.
//
// EveryKind (the year-end statements' and summaries' company) is entered
// in the order a clerk would enter it, before the pay runs that use it,
// so that every column of the year-end reports has a figure:
// - RPNs through the revenue reply: employee 1 with LPT of 260 (5.00 a
//   week), employee 2 with LPT of 240 (20.00 a month), employee 4 with the
//   pay and tax of a previous employment (10,500.00 pay, 1,200.40 tax,
//   10,500.00 USC pay, 210.10 USC);
// - pay elements made on the settings form (its controller) and put on
//   the time sheets: employee 1 a van, a benefit in kind of 20.00 a week;
//   employee 2 a travel allowance of 100.00 a month, paid in gross but
//   free of tax, USC and PRSI;
// - on the employee form (its controller, saved as the clerk saves it):
//   employee 1 a PRSA (39.00 a week relieved from tax, employer 20.00),
//   employee 2 ASC of 50.00 a month, employee 3 a pension of 75.00 a
//   fortnight relieved from tax and an exclusion order, employee 4 a start
//   on 31/03/2025 (paid from week 14), employee 5 the contract flag,
//   employee 6 eight weeks of opening figures (class AL) from another
//   payroll (paid here from week 10);
// - with 52 weeks, employee 4 is also paid in week 53 (31/12/2025) and the
//   monthly employees' December pay falls on 31/12/2025 (week 53 too);
// - after the last run a second previous employment of employee 4 is
//   entered and not yet processed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "data/company_action.h"
#include "employees/employee_controller.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/values/text.h"
#include "revenue/rpn/rpn_apply.h"
#include "revenue/rpn/rpn_reply.h"
#include "settings/settings_controller.h"

namespace tvtest {

class YearCompany {
public:
    enum class Fill { Plain, EveryKind };

    explicit YearCompany(int weeks, Fill fill = Fill::Plain) {
        const bool every = fill == Fill::EveryKind;
        if (every) enterBeforeTheYear();
        for (int w = 1; w <= weeks; ++w) {
            const tv::Date payDate = tv::Date::fromYmd(2025, 1, 3).addDays(7 * (w - 1));
            int weekly = 1;
            if (every)
                demo.addSheet(w, 1, "01", {{"Basic Pay", "1", "780"}, {"Van BIK", "1", "20"}});
            else
                demo.addSheet(w, 1, "01", {{"Basic Pay", "1", "780"}});
            if (!every || w >= 14) {
                demo.addSheet(w, 4, "01", {{"Basic Pay", "1", w % 3 ? "620.55" : "1234.56"}});
                ++weekly;
            }
            EXPECT_EQ(run(tv::PayRun{0, w, payDate.month(), payDate}), weekly) << w;
            if (w % 2 == 0) {
                int fortnightly = 1;
                demo.addSheet(w, 3, "01", {{"Basic Pay", "1", "1500"}});
                if (!every || w >= 10) {
                    demo.addSheet(w, 6, "01", {{"Basic Pay", "1", "1810.20"}});
                    ++fortnightly;
                }
                EXPECT_EQ(run(tv::PayRun{1, w, payDate.month(), payDate}), fortnightly) << w;
            }
            const tv::Date next = payDate.addDays(7);
            const tv::Date monthPay =
                tv::Date::fromYmd(2025, payDate.month(), every && payDate.month() == 12 ? 31 : 28);
            if (payDate <= monthPay && next > monthPay) {
                const int week = (monthPay.dayOfYear() - 1) / 7 + 1;
                if (every)
                    demo.addSheet(week, 2, "01",
                                  {{"Basic Pay", "1", "3950"}, {"Travel Allow", "1", "100"}});
                else
                    demo.addSheet(week, 2, "01", {{"Basic Pay", "1", "3950"}});
                demo.addSheet(week, 5, "01", {{"Basic Pay", "1", "4200"}});
                EXPECT_EQ(run(tv::PayRun{2, week, payDate.month(), monthPay}), 2) << w;
            }
        }
        if (every && weeks >= 52) {
            demo.addSheet(53, 4, "01", {{"Basic Pay", "1", "620.55"}});
            EXPECT_EQ(run(tv::PayRun{0, 53, 12, tv::Date::fromYmd(2025, 12, 31)}), 1);
        }
        if (every) {
            enterAfterTheYear();
        } else {
            InAction([&] {
                auto e = demo.employee(5);
                e.edit();
                e.setBool("CONTRACT", true);
                e.post();
            });
            writePrsaRowsBesideThePayments(weeks);
        }
    }

    // The sum of a PAYMENT field over the rows that `keep` takes.
    template <typename Keep>
    tv::Money sum(const char* field, Keep keep) {
        tv::Money total;
        auto p = demo.db().cursor("PAYMENT");
        for (bool more = p.first(); more; more = p.next())
            if (keep(p)) total += p.getMoney(field);
        return total;
    }
    tv::Money sumFor(const char* field, int empNo) {
        return sum(field,
                   [empNo](const tv::xbase::Cursor& p) { return p.getInt("EMPNO") == empNo; });
    }

    DemoPayRun demo;

private:
    int run(const tv::PayRun& r) { return tv::ProcessPayPeriod(demo.db(), r).processedCount(); }

    // The employee's RPN as the revenue service sends it: the credits and
    // cut-offs the employee has, the bands of 2025 and `extra` members.
    std::string rpnOf(int empNo, int number, const std::string& extra) {
        auto e = demo.employee(empNo);
        const std::string ppsn = tv::TrimBlanks(e.getString("RSINO"));
        const std::string id = tv::TrimBlanks(e.getString("EMPL_ID"));
        return "{\"rpnNumber\": \"" + std::to_string(number) +
               "\", \"employeeID\": {\"employeePpsn\": \"" + ppsn + "\", \"employmentID\": \"" +
               id + "\"}, \"rpnIssueDate\": \"2024-12-20\", \"name\": {\"firstName\": \"" +
               tv::TrimBlanks(e.getString("FNAME")) + "\", \"familyName\": \"" +
               tv::TrimBlanks(e.getString("LNAME")) +
               "\"}, \"effectiveDate\": \"2025-01-01\", \"endDate\": \"2025-12-31\", "
               "\"incomeTaxCalculationBasis\": \"CUMULATIVE\", \"yearlyTaxCredits\": " +
               e.getMoney("ATAXCREDIT").toString(2) +
               ", \"taxRates\": [{\"index\": 1, \"taxRatePercent\": 20, "
               "\"yearlyRateCutOff\": " +
               e.getMoney("ACUTOFF1").toString(2) +
               "}, {\"index\": 2, \"taxRatePercent\": 40}], \"uscStatus\": \"ORDINARY\", "
               "\"uscRates\": [{\"index\": 1, \"uscRatePercent\": 0.5, "
               "\"yearlyUSCRateCutOff\": 12012.00}, {\"index\": 2, \"uscRatePercent\": 2, "
               "\"yearlyUSCRateCutOff\": 27382.00}, {\"index\": 3, \"uscRatePercent\": 3, "
               "\"yearlyUSCRateCutOff\": 70044.00}, {\"index\": 4, \"uscRatePercent\": 8}]" +
               extra + "}";
    }

    void enterBeforeTheYear() {
        setUpThePayElementsAndPrsaProvider();
        // The RPNs of the year, read and applied as a look-up applies them.
        const std::string json =
            "{\"employerName\": \"TV Demo Bakery Ltd\", \"employerRegistrationNumber\": "
            "\"8123456CH\", \"taxYear\": 2025, \"totalRPNCount\": 3, "
            "\"dateTimeEffective\": \"2024-12-20T09:00:00.000+0000\", \"rpns\": [" +
            rpnOf(1, 1,
                  ", \"payForIncomeTaxToDate\": 0, \"incomeTaxDeductedToDate\": 0, "
                  "\"payForUSCToDate\": 0, \"uscDeductedToDate\": 0, "
                  "\"lptToDeduct\": 260.00") +
            ", " +
            rpnOf(2, 1,
                  ", \"payForIncomeTaxToDate\": 0, \"incomeTaxDeductedToDate\": 0, "
                  "\"payForUSCToDate\": 0, \"uscDeductedToDate\": 0, "
                  "\"lptToDeduct\": 240.00") +
            ", " +
            rpnOf(4, 2,
                  ", \"payForIncomeTaxToDate\": 10500.00, "
                  "\"incomeTaxDeductedToDate\": 1200.40, \"payForUSCToDate\": 10500.00, "
                  "\"uscDeductedToDate\": 210.10") +
            "]}";
        auto reply = tv::ParseRpnReply(json);
        ASSERT_TRUE(reply.has_value());
        tv::CompanyAction action(demo.db());
        tv::WriteRpnReplyHeader(action, *reply);
        const tv::RpnApplyResult applied =
            tv::ApplyRetrievedRPNs(action, reply->rpns, [](const std::string&) { return false; });
        action.commit();
        EXPECT_EQ(applied.updated, 3);

        // What the clerk types on the employee form.
        onTheEmployeeForm(1, [](tv::EmployeeController& form) {
            form.employee().set("PROVID", "P1");
            form.employee().set("PRSASCHEME", "SCH-A");
            form.employee().set("PRSACERTTP", "1");
            form.employee().setNumber("ANNSALARY", Euro("41600"));
            form.deduction().setFlag("PRSA_ACTIV", true);
            form.deduction().setNumber("PRSAEE", Euro("39.00"));
            form.deduction().setNumber("PRSAER", Euro("20.00"));
        });
        onTheEmployeeForm(2, [](tv::EmployeeController& form) {
            form.deduction().setFlag("PRDACTIVE", true);
            form.deduction().setNumber("PRD_AMT", Euro("50.00"));
        });
        onTheEmployeeForm(3, [](tv::EmployeeController& form) {
            form.employee().set("EXL_ORD", "Y");
            form.deduction().setFlag("PENACTIVE", true);
            form.deduction().setFlag("PENNOTAX", true);
            form.deduction().set("PENDESC", "Pension");
            form.deduction().setNumber("PENSION", Euro("75.00"));
        });
        onTheEmployeeForm(
            5, [](tv::EmployeeController& form) { form.employee().setFlag("CONTRACT", true); });
        onTheEmployeeForm(4, [](tv::EmployeeController& form) {
            form.employee().setDate("STARTDATE", tv::Date::fromYmd(2025, 3, 31));
        });
        // Eight weeks at 500.00 in the earlier payroll, a pension of 20.00 a
        // week relieved from tax.
        onTheEmployeeForm(6, [](tv::EmployeeController& form) {
            EXPECT_TRUE(form.midYearFiguresEditable());
            tv::RecordBuffer& h = form.history();
            h.setNumber("MYS_GRSPAY", Euro("4000"));
            h.setNumber("THISEMPPAY", Euro("3840"));
            h.setNumber("THISEMPTAX", Euro("152.56"));
            h.setNumber("MYS_USCPD", Euro("52.32"));
            h.setNumber("GROSS_LEVY", Euro("4000"));
            h.setNumber("MYS_PGROSS", Euro("4000"));
            h.setNumber("MYS_LPT", Euro("12.00"));
            h.setNumber("TOTALEE", Euro("164"));
            h.setNumber("TOTALER", Euro("356"));
            h.set("PRSICLASS1", "AL");
            h.setInt("INSWEEKS1", 8);
        });
    }

    // On the settings form's pay elements page: a van, a taxable benefit in
    // kind, and a travel allowance free of tax, USC and PRSI; on its PRSA
    // page the provider and scheme employee 1 pays into.
    void setUpThePayElementsAndPrsaProvider() {
        using tv::RateFlag;
        tv::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
        tv::SettingsController settings(demo.db(), demo.folder().parent_path(), true,
                                        Session().Switches(), prompter);
        settings.load();
        prompter.answer(tv::PromptButton::Yes);  // "Add a new pay rate ?"
        const int van = settings.addPayRate();
        ASSERT_GE(van, 0);
        settings.rates[static_cast<std::size_t>(van)].desc = "Van BIK";
        settings.setRateFlag(van, RateFlag::Taxable, true);
        settings.setRateFlag(van, RateFlag::Bik, true);
        prompter.answer(tv::PromptButton::Yes);
        const int travel = settings.addPayRate();
        ASSERT_GE(travel, 0);
        settings.rates[static_cast<std::size_t>(travel)].desc = "Travel Allow";
        settings.setRateFlag(travel, RateFlag::Taxable, false);
        settings.setRateFlag(travel, RateFlag::UscExempt, true);
        settings.setRateFlag(travel, RateFlag::PrsiExempt, true);
        ASSERT_GE(settings.storeProvider(-1, {"P1", "Acme Pensions"}), 0);
        ASSERT_TRUE(settings.addScheme("P1", "SCH-A"));
        EXPECT_TRUE(settings.save());
        EXPECT_EQ(prompter.pending(), 0u);
    }

    // Loads the employee on the employee form of a company that started
    // mid-year, lets `type` edit it and saves it; any message fails.
    void onTheEmployeeForm(int empNo, const std::function<void(tv::EmployeeController&)>& type) {
        tv::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
        tv::EmployeeController form(demo.db(), true, prompter);
        form.load(empNo);
        ASSERT_EQ(form.empNo(), empNo);
        type(form);
        EXPECT_TRUE(form.save()) << empNo;
    }

    void enterAfterTheYear() {
        InAction([&] {
            auto p45 = demo.db().cursor("OLDEMPP45");
            p45.append();
            p45.setInt("EMPNO", 4);
            p45.setMoney("P45PAY", Euro("999.00"));
            p45.setBool("PROCESSED", false);
            p45.post();
        });
    }

    void writePrsaRowsBesideThePayments(int weeks) {
        InAction([&] {
            auto prsa = demo.db().cursor("PRSAINFO");
            for (int w = 1; w <= std::min(weeks, 8); ++w) {
                prsa.append();
                prsa.setInt("EMPNO", 1);
                prsa.setInt("WEEKNO", w);
                prsa.setDate("PRDATE", tv::Date::fromYmd(2025, 1, 3).addDays(7 * (w - 1)));
                prsa.setString("PROVID", w < 5 ? "P1" : "P2");
                prsa.setString("SCHEMEREF", w < 5 ? "SCH-A" : "SCH-B");
                prsa.setMoney("PRSAEE", Euro("39.00"));
                prsa.setMoney("PRSAER", Euro("20.00"));
                prsa.setMoney("PRSAALLOW", Euro("35.00"));
                prsa.setString("PayNdx", "01");
                prsa.post();
            }
        });
    }
};

}  // namespace tvtest
