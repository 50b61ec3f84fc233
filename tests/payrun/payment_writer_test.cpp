// What processing a period leaves in the tables of a copy of the
// demonstration company, and that a sheet failing part-way leaves nothing.
//
// The demonstration company's weekly employees: 1 earns 780 a week with a
// single person's credit (4,000) and cut-off (44,000); 4 earns 620 with the
// single person child carer credit (5,900) and cut-off (48,000).  Week 1:
//   employee 1: tax 780 x 20% - 76.93 = 79.07; USC 1.155 + 5.9116 + 253.42
//     x 3% = 14.67; PRSI A1 4.1% = 31.98, employer 11.15% = 86.97; net
//     654.28.
//   employee 4: tax 620 x 20% - 113.47 = 10.53; USC 1.155 + 5.9116 + 93.42
//     x 3% = 9.87; PRSI 25.42, employer 69.13; net 574.18.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "common/write_denied.h"
#include "payrun/period_processing.h"
#include "period_processing_fixture.h"

namespace {

using tvtest::Euro;
using tvtest::Key;

// Weekly interval, tax week 1, month 1, paid on 3 January 2025; shared by the tests that process
// only week one.
const tv::PayRun kFirstWeekRun{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)};

// Walks the whole audit log and counts only rows of audit type "P". The tests expect one per
// processed sheet, so the count shows that no payment was audited twice or for a failed sheet.
int AuditPaymentLines(tvtest::DemoPayRun& demo) {
    auto log = demo.db().cursor("TRANSLOG");
    int n = 0;
    for (bool ok = log.first(); ok; ok = log.next())
        if (log.getString("AUDTYPE") == "P") ++n;
    return n;
}

TEST(PaymentWriter, WeekOneWritesPaymentsYearToDateMarksAndAudit) {
    tvtest::DemoPayRun demo;
    // One main sheet ("01") each for weekly employees 1 and 4, each holding a single Basic Pay
    // line at the pay given in the file's opening figures.
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
    demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});

    const tv::PeriodOutcome out = tv::ProcessPayPeriod(demo.db(), kFirstWeekRun);
    // On failure this prints the first sheet's error, or nothing if no sheet was returned.
    ASSERT_EQ(out.processedCount(), 2) << (out.sheets.empty() ? "" : out.sheets[0].error);
    EXPECT_EQ(out.failedCount(), 0);
    EXPECT_EQ(demo.count("PAYMENT"), 2);

    // The payment row is found through TAG4 by the sheet key of week, employee and pay index.
    auto p1 = demo.row("PAYMENT", "TAG4", Key(1, 1, "01"));
    EXPECT_EQ(p1.getMoney("GROSS_PAY"), Euro("780"));
    EXPECT_EQ(p1.getMoney("TAXPDPER"), Euro("79.07"));
    EXPECT_EQ(p1.getMoney("USCPAID"), Euro("14.67"));
    EXPECT_EQ(p1.getMoney("EE_RSI"), Euro("31.98"));
    EXPECT_EQ(p1.getMoney("ER_RSI"), Euro("86.97"));
    EXPECT_EQ(p1.getMoney("NETPAYPER"), Euro("654.28"));
    EXPECT_EQ(p1.getString("PRSICLASS"), "A1");
    EXPECT_EQ(p1.getInt("INSWEEKS"), 1);
    EXPECT_EQ(p1.getString("PAYTYPE"), "W");
    EXPECT_EQ(p1.getString("TAXBASIS"), "C");
    EXPECT_EQ(p1.getString("SubmitCfm"), "N");
    EXPECT_EQ(p1.getInt("PSeqNum"), 1);
    // The PRSI rates are stored as percentages, 4.1 and 11.15, not as fractions.
    EXPECT_EQ(p1.getMoney("EERSIRATE"), Euro("4.1"));
    EXPECT_EQ(p1.getMoney("ERRSIRATE"), Euro("11.15"));

    auto p4 = demo.row("PAYMENT", "TAG4", Key(1, 4, "01"));
    EXPECT_EQ(p4.getMoney("TAXPDPER"), Euro("10.53"));
    EXPECT_EQ(p4.getMoney("USCPAID"), Euro("9.87"));
    EXPECT_EQ(p4.getMoney("EE_RSI"), Euro("25.42"));
    EXPECT_EQ(p4.getMoney("NETPAYPER"), Euro("574.18"));

    auto e1 = demo.employee(1);
    EXPECT_EQ(e1.getMoney("CUMPAY"), Euro("780"));
    EXPECT_EQ(e1.getMoney("CUMTAX"), Euro("79.07"));
    EXPECT_EQ(e1.getMoney("CUMUSCPaid"), Euro("14.67"));
    EXPECT_EQ(e1.getMoney("CUMEERSI"), Euro("31.98"));
    // Combined PRSI to date: employee 31.98 plus employer 86.97 = 118.95.
    EXPECT_EQ(e1.getMoney("CUMRSI"), Euro("118.95"));
    EXPECT_EQ(e1.getMoney("CUMNETT"), Euro("654.28"));
    // One week's credit and cut-off are carried to date: 4,000 / 52 = 76.923, rounded up to 76.93,
    // and 44,000 / 52 = 846.1538, rounded up to 846.16.
    EXPECT_EQ(e1.getMoney("CUMTXCRD"), Euro("76.93"));
    EXPECT_EQ(e1.getMoney("CUMCUTOFF"), Euro("846.16"));
    EXPECT_EQ(e1.getInt("LASTPROC"), 1);
    EXPECT_EQ(e1.getInt("LastPSN"), 1);
    EXPECT_EQ(e1.getInt("INSWEEKS"), 1);

    // The sheet itself is marked processed and keeps the net pay that was calculated.
    auto w1 = demo.row("WEEKLY", "TAG1", Key(1, 1, "01"));
    EXPECT_TRUE(w1.getBool("PROCESSED"));
    EXPECT_EQ(w1.getMoney("CNETPAY"), Euro("654.28"));

    // The class-history row counts the insurable weeks of class A1, one so far.
    auto hist = demo.row("CLASSHIST", "TAG1", "A1    1");
    EXPECT_EQ(hist.getInt("NOWEEKS"), 1);

    // Only the tax week just processed is flagged as updated in the calendar; week 2 stays clear.
    auto cal = demo.db().cursor("TAXCAL");
    cal.setTag("TAG1");
    ASSERT_TRUE(cal.seek(1.0));
    EXPECT_TRUE(cal.getBool("WEEK_UPD"));
    ASSERT_TRUE(cal.seek(2.0));
    EXPECT_FALSE(cal.getBool("WEEK_UPD"));

    EXPECT_EQ(AuditPaymentLines(demo), 2);
}

// Weeks 2 and 3 continue from the figures week 1 left (tax 79.07 and USC
// 14.67 each week for employee 1 on the cumulative basis).
TEST(PaymentWriter, WeeksTwoAndThreeContinueTheYearToDate) {
    tvtest::DemoPayRun demo;
    // Each iteration adds and processes one week, with the pay date seven days on each time: 3, 10
    // and 17 January.
    for (int week = 1; week <= 3; ++week) {
        demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
        demo.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
        const tv::PayRun run{0, week, 1, tv::Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1))};
        const tv::PeriodOutcome out = tv::ProcessPayPeriod(demo.db(), run);
        ASSERT_EQ(out.processedCount(), 2) << "week " << week;
        auto p = demo.row("PAYMENT", "TAG4", Key(week, 1, "01"));
        EXPECT_EQ(p.getMoney("TAXPDPER"), Euro("79.07")) << week;
        EXPECT_EQ(p.getMoney("USCPAID"), Euro("14.67")) << week;
        // The payment sequence number goes up by one with each payment, so here it matches the
        // week.
        EXPECT_EQ(p.getInt("PSeqNum"), week);
    }
    auto e1 = demo.employee(1);
    // Pay is level, so each week's tax and USC are the same and the year to date is three times
    // week one: 3 × 79.07 = 237.21 and 3 × 14.67 = 44.01.
    EXPECT_EQ(e1.getMoney("CUMTAX"), Euro("237.21"));
    EXPECT_EQ(e1.getMoney("CUMUSCPaid"), Euro("44.01"));
    EXPECT_EQ(e1.getMoney("CUMPAY"), Euro("2340"));
    EXPECT_EQ(e1.getInt("LASTPROC"), 3);
    EXPECT_EQ(e1.getInt("INSWEEKS"), 3);
    EXPECT_EQ(demo.row("CLASSHIST", "TAG1", "A1    1").getInt("NOWEEKS"), 3);
    EXPECT_EQ(demo.count("PAYMENT"), 6);
    EXPECT_EQ(AuditPaymentLines(demo), 6);
    // Processing a week again finds nothing left to do.
    EXPECT_TRUE(tv::ProcessPayPeriod(demo.db(), tv::PayRun{0, 3, 1, tv::Date::fromYmd(2025, 1, 17)})
                    .sheets.empty());
}

// Standing deductions, a PRSA and an expense line: PAYDED lines in order,
// the PRSAINFO row, the EXPBENEFIT row with its days.
TEST(PaymentWriter, DeductionsPrsaAndExpensesAreRecorded) {
    tvtest::DemoPayRun demo;
    // Gives employee 1 a pension of 40 marked PENNOTAX and a PRSA of 25 from the employee and 10
    // from the employer. It then sets the PRSA certificate type, salary and scheme on the employee
    // row.
    tvtest::InAction([&] {
        auto ded = demo.db().cursor("DEDUCTION");
        ded.setTag("TAG1");
        ASSERT_TRUE(ded.seek(1.0));
        ded.edit();
        ded.setBool("PENACTIVE", true);
        ded.setBool("PENNOTAX", true);
        ded.setMoney("PENSION", Euro("40"));
        ded.setString("PENDESC", "Pension");
        ded.setBool("PRSA_ACTIV", true);
        ded.setMoney("PRSAEE", Euro("25"));
        ded.setMoney("PRSAER", Euro("10"));
        ded.post();
        auto emp = demo.employee(1);
        emp.edit();
        emp.setString("PRSACERTTP", "1");
        emp.setMoney("ANNSALARY", Euro("40560"));
        emp.setString("PRSASCHEME", "SCH1");
        emp.post();
    });
    // Arguments: the description, the rate code, then the expense code that the EXPBENEFIT row
    // carries.
    demo.addExpenseRate("Remote Work", "0009", "0200");
    // The remote line has 3 units and a total of 9.60 (3.20 a day), which the EXPBENEFIT row
    // records as 3 days.
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}, {"Remote Work", "3", "9.60"}});

    const tv::PeriodOutcome out = tv::ProcessPayPeriod(demo.db(), kFirstWeekRun);
    ASSERT_EQ(out.processedCount(), 1) << (out.sheets.empty() ? "" : out.sheets[0].error);

    auto lines = demo.db().cursor("PAYDED");
    lines.setTag("TAG1");
    std::vector<std::string> types;
    for (bool ok = lines.first(); ok; ok = lines.next()) types.push_back(lines.getString("TYPE"));
    // One PAYDED line each for the pension and the PRSA, in this order.
    EXPECT_EQ(types, (std::vector<std::string>{"P", "S"}));

    auto prsa = demo.row("PRSAINFO", "TAG2", "1");
    EXPECT_EQ(prsa.getMoney("PRSAEE"), Euro("25"));
    // The employee's full PRSA contribution of 25 is allowed.
    EXPECT_EQ(prsa.getMoney("PRSAALLOW"), Euro("25"));
    EXPECT_EQ(prsa.getString("SCHEMEREF"), "SCH1");

    auto exp = demo.db().cursor("EXPBENEFIT");
    ASSERT_EQ(exp.count(), 1u);
    exp.first();
    EXPECT_EQ(exp.getString("EXPCODE"), "0200");
    EXPECT_EQ(exp.getInt("NUMDAYS"), 3);
    EXPECT_EQ(exp.getMoney("AMOUNT"), Euro("9.60"));
    EXPECT_EQ(exp.getInt("PSeqNum"), 1);

    // The expense is paid outside gross: actual pay = net + 9.60 - 40 - 25.
    auto p = demo.row("PAYMENT", "TAG4", Key(1, 1, "01"));
    EXPECT_EQ(p.getMoney("GROSS_PAY"), Euro("780"));
    EXPECT_EQ(p.getMoney("NonGrPay"), Euro("9.60"));
    EXPECT_EQ(p.getMoney("ACTPAY"),
              p.getMoney("NETPAYPER") + Euro("9.60") - Euro("40") - Euro("25"));
    // Non-tax deductions are the pension's 40 plus the employee's PRSA 25.
    EXPECT_EQ(p.getMoney("NonTaxDeds"), Euro("65"));

    // The form had counted the expense as taxable; the sheet's totals were
    // recomputed through the shared line classifier before the calculation
    // and stored with it.
    auto w = demo.row("WEEKLY", "TAG1", Key(1, 1, "01"));
    // Taxable and gross pay stay at the basic 780; the 9.60 expense appears only as non-gross pay.
    EXPECT_EQ(w.getMoney("TAXABLE"), Euro("780"));
    EXPECT_EQ(w.getMoney("GROSSPAY"), Euro("780"));
    EXPECT_EQ(w.getMoney("NonGrPay"), Euro("9.60"));
}

// Reads the raw bytes of every table and memo file in the folder, with either case of extension,
// keyed by file name, so two snapshots compare byte for byte.
std::map<std::string, std::string> TableFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".DBF" && ext != ".FPT" && ext != ".dbf" && ext != ".fpt") continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Fails employee 1's sheet of week 1 after `failAt` of its records are
// posted (expense rows, class weeks, the employee, the payment ...).
tv::PostObserver FailFirstSheetAt(int failAt) {
    // Posts are counted per sheet. The throw fires only for employee 1's week-1 sheet, on exactly
    // its failAt'th post, and leaves every other sheet alone.
    return [failAt](std::string_view sheetKey, int posts) {
        if (sheetKey == Key(1, 1, "01") && posts == failAt) throw std::runtime_error("disk full");
    };
}

TEST(PaymentWriter, SheetFailingPartWayLeavesEveryTableAsItWas) {
    // Fails at the first, second and third post in turn, so the rollback is checked after each
    // amount of partial writing.
    for (int failAt : {1, 2, 3}) {
        SCOPED_TRACE(failAt);
        tvtest::DemoPayRun demo;
        demo.addExpenseRate("Remote Work", "0009", "0200");
        demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}, {"Remote Work", "2", "6.40"}});
        // Tables are closed before the snapshot and again before the comparison, so both reads see
        // the files on disk with no table open.
        demo.db().closeAll();
        const auto before = TableFiles(demo.folder());

        tv::ProcessOptions options;
        options.afterPost = FailFirstSheetAt(failAt);
        const tv::PeriodOutcome out = tv::ProcessPayPeriod(demo.db(), kFirstWeekRun, {}, options);
        ASSERT_EQ(out.sheets.size(), 1u);
        EXPECT_FALSE(out.sheets[0].processed);
        EXPECT_EQ(out.sheets[0].error, "disk full");
        demo.db().closeAll();
        // Byte-for-byte equal files mean every record posted before the throw was undone.
        EXPECT_TRUE(TableFiles(demo.folder()) == before);
    }
}

TEST(PaymentWriter, RunGoesOnAfterAFailedSheetAndReportsIt) {
    // Runs with one sheet per write group, then with both sheets in one group. Employee 1's
    // failure must not undo employee 4 in either case.
    for (int perGroup : {1, 10}) {
        SCOPED_TRACE(perGroup);
        tvtest::DemoPayRun demo;
        demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
        demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
        tv::ProcessOptions options;
        options.sheetsPerWriteGroup = perGroup;
        // The fourth post of employee 1's sheet throws.
        options.afterPost = FailFirstSheetAt(4);
        std::vector<int> progress;
        const tv::PeriodOutcome out = tv::ProcessPayPeriod(
            demo.db(), kFirstWeekRun,
            [&](int done, int total) { progress.push_back(done * 10 + total); }, options);
        ASSERT_EQ(out.sheets.size(), 2u);
        EXPECT_EQ(out.sheets[0].empNo, 1);
        EXPECT_FALSE(out.sheets[0].processed);
        EXPECT_EQ(out.sheets[0].error, "disk full");
        EXPECT_EQ(out.sheets[1].empNo, 4);
        EXPECT_TRUE(out.sheets[1].processed);
        EXPECT_EQ(progress, (std::vector<int>{12, 22}));

        // Employee 1 untouched, employee 4 paid, the week marked.
        auto e1 = demo.employee(1);
        // Employee 1 has no payment sequence, no processed week and no pay to date, as before the
        // run.
        EXPECT_EQ(e1.getInt("LastPSN"), 0);
        EXPECT_EQ(e1.getInt("LASTPROC"), 0);
        EXPECT_EQ(e1.getMoney("CUMPAY"), tv::Money());
        EXPECT_FALSE(demo.row("WEEKLY", "TAG1", Key(1, 1, "01")).getBool("PROCESSED"));
        auto pay = demo.db().cursor("PAYMENT");
        pay.setTag("TAG4");
        EXPECT_FALSE(pay.seek(Key(1, 1, "01")));
        EXPECT_TRUE(pay.seek(Key(1, 4, "01")));
        EXPECT_EQ(demo.employee(4).getInt("LASTPROC"), 1);
        // Only employee 4's payment reached the audit log.
        EXPECT_EQ(AuditPaymentLines(demo), 1);

        // The failed sheet is still there to be processed again.
        const tv::PeriodOutcome again = tv::ProcessPayPeriod(demo.db(), kFirstWeekRun);
        // A second run picks up only the sheet left unprocessed and pays it as the week-one test
        // does.
        ASSERT_EQ(again.sheets.size(), 1u);
        EXPECT_TRUE(again.sheets[0].processed);
        EXPECT_EQ(demo.row("PAYMENT", "TAG4", Key(1, 1, "01")).getMoney("TAXPDPER"), Euro("79.07"));
    }
}

// A company folder that refuses the write group's journal: every sheet
// fails with the reason, and the tables stay as they were.
TEST(PaymentWriter, UnwritableCompanyFolderFailsEverySheetAndWritesNothing) {
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
    demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
    demo.db().closeAll();
    const auto before = TableFiles(demo.folder());
    // Declared outside the block so the result outlives the denial; the checks and closeAll run
    // after the denial's scope has ended.
    tv::PeriodOutcome out;
    {
        tvtest::ScopedWriteDenied denied({demo.folder()});
        // Where the folder cannot be made unwritable, the test is skipped rather than failed.
        if (!denied.available()) GTEST_SKIP() << "cannot make the folder read-only here";
        out = tv::ProcessPayPeriod(demo.db(), kFirstWeekRun);
    }
    ASSERT_EQ(out.sheets.size(), 2u);
    for (const tv::SheetOutcome& s : out.sheets) {
        EXPECT_FALSE(s.processed);
        // Each sheet carries a non-empty reason for its failure.
        EXPECT_FALSE(s.error.empty());
    }
    demo.db().closeAll();
    // Nothing reached the tables, even though both sheets were tried.
    EXPECT_TRUE(TableFiles(demo.folder()) == before);
}

}  // namespace
