// A company the previous build processed, from before payments kept the
// exclusion order and contract flag they were processed under, opened in
// this build and then worked on as the clerk does: "Clear RPNs" ends the
// order, the contract box is cleared, the cumulatives are rebuilt.  The
// weeks processed before must stay as processed: the opening records on
// each older payment what it was processed under, the same record this
// build's processing writes, and nothing later reads today's flags for
// them.
//
// The year: employee 1, weekly, under the exclusion order of RPN 1;
// employee 4, weekly, a contract worker; four weeks processed.  Made
// older: PAYMENT without EXL_ORD and CONTRACT, the audit trail without
// PAYROWS, as the previous build of this data version wrote them; with
// the one-time pass over empty fields done already, or still to run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_open_fixture.h"
#include "common/earlier_build.h"
#include "company/rebuild_cumulatives.h"
#include "employees/employee_controller.h"
#include "employees/employee_rpn.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/rollback_snapshot.h"
#include "revenue/rpn/rpn_maintenance.h"

namespace tv {
namespace {

using tvtest::Euro;

constexpr int kOrdered = 1;   // RPN 1 carries an exclusion order
constexpr int kContract = 4;  // CONTRACT ticked
constexpr int kOlderCompany = 3;
constexpr int kNeverOlder = 4;  // the same company, never made older

const char* const kTables[] = {"PAYMENT", "EMPLOYEE", "CLASSHIST"};

// An RPN with an exclusion order as the exchange stores it, applied to the
// employee the way the employee form applies it.
void ApplyOrderRpn(tvtest::DemoPayRun& demo, int empNo) {
    std::uint32_t recNo = 0;
    tvtest::InAction([&] {
        auto e = demo.employee(empNo);
        auto rpn = demo.db().cursor("RPN");
        rpn.append();
        rpn.setInt("EMPNO", empNo);
        rpn.setInt("RPN_No", 1);
        rpn.setString("RPN_Num", "  1");
        rpn.setDate("RPN_ISSUE", Date::fromYmd(2025, 1, 1));
        rpn.setString("TAXBASIS", "C");
        rpn.setString("EXL_ORD", "Y");
        rpn.setString("EXTFMUSC", "N");
        rpn.setMoney("ATAXCREDIT", Euro("4000"));
        rpn.setMoney("ACUTOFF1", Euro("44000"));
        rpn.setMoney("STD_RATE", Euro("20"));
        rpn.setMoney("HI_RATE", Euro("40"));
        for (const char* f : {"USCRATE1", "USCRATE2", "USCRATE3", "USCRATE4", "AUCUTOF1",
                              "AUCUTOF2", "AUCUTOF3", "AUCUTOF4"})
            rpn.setMoney(f, e.getMoney(f));
        rpn.post();
        recNo = rpn.recNo();
    });
    ASSERT_TRUE(UpdateEmployeeFromRpn(demo.db(), empNo, recNo));
}

// The contract box of the employee form, set and saved.
void SetContract(xbase::Database& db, int empNo, bool on) {
    ScriptedPrompter quiet([](const std::string&) {});
    EmployeeController form(db, false, quiet);
    form.load(empNo);
    form.employee().setFlag("CONTRACT", on);
    ASSERT_TRUE(form.save()) << testing::PrintToString(quiet.shownTexts());
}

class PreviousBuildCompany : public CompanyOpenTest, public ::testing::WithParamInterface<bool> {
protected:
    // Processes the year in this build and leaves it as company 3, made
    // older, and as company 4, as processed.
    void SetUp() override {
        CompanyOpenTest::SetUp();
        tvtest::DemoPayRun demo;
        ASSERT_NO_FATAL_FAILURE(ApplyOrderRpn(demo, kOrdered));
        ASSERT_NO_FATAL_FAILURE(SetContract(demo.db(), kContract, true));
        for (int week = 1; week <= 4; ++week) {
            demo.addSheet(week, kOrdered, "01", {{"Basic Pay", "1", "1800"}});
            demo.addSheet(week, kContract, "01",
                          {{"Basic Pay", "1", week % 2 ? "620.55" : "980.10"}});
            const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
            ASSERT_EQ(ProcessPayPeriod(demo.db(), PayRun{0, week, 1, payDate}).processedCount(), 2);
        }
        ASSERT_TRUE(demo.employee(kOrdered).getMoney("CUMTAX").isZero());
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        for (int no : {kOlderCompany, kNeverOlder}) {
            fs::create_directories(CompanyFolder(no));
            fs::copy(demo.folder(), CompanyFolder(no), fs::copy_options::recursive);
        }
        const fs::path older = CompanyFolder(kOlderCompany);
        tvtest::RewriteAsEarlierBuild(older, "PAYMENT", "PHI_AMT");
        tvtest::RewriteAsEarlierBuild(older, "TRANSLOG", "NetTxlPayTD");
        const bool nullPassDone = GetParam();
        for (int no : {kOlderCompany, kNeverOlder})
            WriteOptSetting(CompanyFolder(no), "Null2", "Data", nullPassDone ? 1 : 0);
    }

    void open(int no) {
        ASSERT_EQ(OpenCompany(tvtest::Session(), no, hooks(), CurrentPrompter()),
                  OpenOutcome::Opened)
            << testing::PrintToString(script_.shownTexts());
    }
    xbase::Database& db() { return tvtest::Session().PayrollData(); }

    // The three tables: their live rows, to tell what differs, and their
    // files as stored, deleted records included.
    struct Tables {
        tvtest::TableSnapshot rows;
        std::vector<std::string> files;
    };
    Tables tables() {
        Tables out;
        const tvtest::TableSnapshot all = tvtest::TakeSnapshot(db(), tvtest::Session().DataPath());
        for (const char* t : kTables) {
            out.rows[t] = all.at(t);
            out.files.push_back(tvtest::TableFileBytes(tvtest::Session().DataPath(), t));
        }
        return out;
    }
    static void ExpectSame(const Tables& before, const Tables& after, const std::string& what,
                           bool employeeToo = true) {
        for (std::size_t t = 0; t < std::size(kTables); ++t) {
            const std::string name = kTables[t];
            if (!employeeToo && name == "EMPLOYEE") continue;
            const tvtest::TableSnapshot was{{name, before.rows.at(name)}},
                now{{name, after.rows.at(name)}};
            for (const std::string& d : tvtest::SnapshotDifferences(was, now))
                ADD_FAILURE() << what << ": " << d;
            EXPECT_TRUE(before.files[t] == after.files[t]) << what << ": " << name << " file";
        }
    }
};

TEST_P(PreviousBuildCompany, ClearingTheOrderAndTheContractFlagChangesNoProcessedWeek) {
    ASSERT_NO_FATAL_FAILURE(open(kOlderCompany));
    const Tables opened = tables();
    RebuildCumulatives(db());
    ExpectSame(opened, tables(), "rebuilt right after opening");

    ASSERT_TRUE(ClearAllRPNs(tvtest::Session()));
    ASSERT_NO_FATAL_FAILURE(SetContract(db(), kContract, false));
    const Tables cleared = tables();
    RebuildCumulatives(db());
    const Tables rebuilt = tables();
    ExpectSame(cleared, rebuilt, "rebuilt after the clears");
    ExpectSame(opened, rebuilt, "against the opening", false);
    EndSession();

    // The record each older payment was given is the one processing writes.
    ASSERT_NO_FATAL_FAILURE(open(kNeverOlder));
    const Tables processed = tables();
    EndSession();
    ASSERT_EQ(opened.rows.at("PAYMENT").rows.size(), 8u);
    const tvtest::TableSnapshot was{{"PAYMENT", processed.rows.at("PAYMENT")}},
        now{{"PAYMENT", opened.rows.at("PAYMENT")}};
    for (const std::string& d : tvtest::SnapshotDifferences(was, now))
        ADD_FAILURE() << "processed | opened older: " << d;
}

INSTANTIATE_TEST_SUITE_P(NullPass, PreviousBuildCompany, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& done) {
                             return done.param ? "AlreadyDone" : "StillToRun";
                         });

}  // namespace
}  // namespace tv
