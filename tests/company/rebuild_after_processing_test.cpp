// A whole year processed through the program, then the rebuild of
// cumulatives: the rebuild recomputes what processing stored, so right
// after processing it must leave every byte of PAYMENT, EMPLOYEE and
// CLASSHIST as processing wrote it.
//
// The year (the demonstration company, set up before its first run):
// - employee 1, weekly, cumulative: supplementary sheets, a holiday
//   advance of two weeks, week 53, an earlier employment taken by week 1
//   and a second one, brought by an RPN, taken by week 30;
// - employee 4, weekly, on the emergency basis until week 8 (with a
//   supplementary sheet and a holiday advance), cumulative from week 9
//   (its RPN), and week 53;
// - employee 3, fortnightly, cumulative, exempt from PRSI, with a holiday
//   advance;
// - employee 6, fortnightly, on week 1 basis, starting in week 10 with
//   figures from an earlier employment, a part-period fortnight and a
//   holiday advance;
// - employee 2, monthly, cumulative, with a supplementary sheet, a holiday
//   advance and December paid on 31/12 (week 53);
// - employee 5, monthly, a contract employee.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "company/rebuild_cumulatives.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/rollback_snapshot.h"

namespace {

using tvtest::Euro;

class ProcessedYear {
public:
    ProcessedYear() {
        setUp();
        for (int w = 1; w <= 52; ++w) {
            const tv::Date payDate = tv::Date::fromYmd(2025, 1, 3).addDays(7 * (w - 1));
            weekly(w, payDate);
            if (w % 2 == 0) fortnightly(w, payDate);
            const tv::Date next = payDate.addDays(7);
            const int month = payDate.month();
            const tv::Date monthPay = tv::Date::fromYmd(2025, month, month == 12 ? 31 : 28);
            if (payDate <= monthPay && next > monthPay)
                monthly((monthPay.dayOfYear() - 1) / 7 + 1, month, monthPay);
        }
        sheet(53, 1, "01", "810.40");
        sheet(53, 4, "01", "640.00");
        run(tv::PayRun{0, 53, 12, tv::Date::fromYmd(2025, 12, 31)});
    }

    tv::xbase::Database& db() { return demo.db(); }

    tvtest::TableSnapshot figures() {
        tvtest::TableSnapshot all = tvtest::TakeSnapshot(db(), demo.folder());
        tvtest::TableSnapshot kept;
        for (const char* table : {"PAYMENT", "EMPLOYEE", "CLASSHIST"}) kept[table] = all.at(table);
        return kept;
    }

    // The files as stored, deleted records included.
    std::vector<std::string> files() {
        std::vector<std::string> out;
        for (const char* table : {"PAYMENT", "EMPLOYEE", "CLASSHIST"})
            out.push_back(tvtest::TableFileBytes(demo.folder(), table));
        return out;
    }

    tvtest::DemoPayRun demo;

private:
    void setUp() {
        tvtest::InAction([&] {
            auto e4 = demo.employee(4);
            e4.edit();
            e4.setString("TAXBASIS", "E");
            e4.post();
            auto e3 = demo.employee(3);
            e3.edit();
            e3.setString("EXT_PRSI", "Y");
            e3.post();
            auto e6 = demo.employee(6);
            e6.edit();
            e6.setString("TAXBASIS", "W");
            e6.post();
            auto e5 = demo.employee(5);
            e5.edit();
            e5.setBool("CONTRACT", true);
            e5.post();
            previousEmployment(1, "6000", "700", "120");
            auto h = db().cursor("EMPHIST");
            for (bool ok = h.first(); ok; ok = h.next()) {
                if (h.getInt("EMPNO") != 6) continue;
                h.edit();
                h.setMoney("MYS_GRSPAY", Euro("4000"));
                h.setMoney("THISEMPPAY", Euro("3840"));
                h.setMoney("THISEMPTAX", Euro("152.56"));
                h.setMoney("MYS_USCPD", Euro("52.32"));
                h.setMoney("GROSS_LEVY", Euro("4000"));
                h.setMoney("MYS_LPT", Euro("12.00"));
                h.setMoney("TOTALEE", Euro("164"));
                h.setMoney("TOTALER", Euro("356"));
                h.setString("PRSICLASS1", "AL");
                h.setInt("INSWEEKS1", 8);
                h.post();
            }
        });
    }

    void weekly(int w, tv::Date payDate) {
        if (w == 30) {
            // An RPN brings a second earlier employment of employee 1.
            tvtest::InAction([&] { previousEmployment(1, "500", "60", "12"); });
        }
        if (w != 21 && w != 22) sheet(w, 1, "01", w % 3 ? "780" : "1234.56", w == 20 ? 2 : 0);
        if (w == 5 || w == 19 || w == 40) sheet(w, 1, "02", "150.25");
        if (w == 9) {
            // The RPN of employee 4 arrives: cumulative from now on.
            tvtest::InAction([&] {
                auto e = demo.employee(4);
                e.edit();
                e.setString("TAXBASIS", "C");
                e.post();
            });
        }
        if (w != 7) sheet(w, 4, "01", w % 4 ? "620.55" : "980.10", w == 6 ? 1 : 0);
        if (w == 3 || w == 30) sheet(w, 4, "02", "75.00");
        run(tv::PayRun{0, w, payDate.month(), payDate});
    }

    void fortnightly(int w, tv::Date payDate) {
        if (w != 32) sheet(w, 3, "01", w % 6 ? "1500" : "2210.30", w == 30 ? 1 : 0);
        if (w >= 10 && w != 42) {
            sheet(w, 6, "01", "1810.20", w == 40 ? 1 : 0);
            if (w == 16) partPeriod(w, 6);
        }
        run(tv::PayRun{1, w, payDate.month(), payDate});
    }

    void monthly(int week, int month, tv::Date payDate) {
        if (month != 8) sheet(week, 2, "01", month % 4 ? "3950" : "5125.75", month == 7 ? 1 : 0);
        if (month == 3) sheet(week, 2, "02", "400");
        sheet(week, 5, "01", "4200");
        run(tv::PayRun{2, week, month, payDate});
    }

    // An earlier employment's figures, not yet taken by a payment.
    void previousEmployment(int empNo, const char* pay, const char* tax, const char* usc) {
        auto p45 = db().cursor("OLDEMPP45");
        p45.append();
        p45.setInt("EMPNO", empNo);
        p45.setMoney("P45PAY", Euro(pay));
        p45.setMoney("P45TAX", Euro(tax));
        p45.setMoney("P45_USCGRS", Euro(pay));
        p45.setMoney("P45_USCPD", Euro(usc));
        p45.setBool("PROCESSED", false);
        p45.post();
    }

    void sheet(int week, int empNo, const char* payNdx, const char* pay, int holidays = 0) {
        demo.addSheet(week, empNo, payNdx, {{"Basic Pay", "1", pay}}, holidays);
        ++pending_;
    }

    // One insurable week in the fortnight.
    void partPeriod(int week, int empNo) {
        tvtest::InAction([&] {
            auto s = demo.row("WEEKLY", "TAG1", tvtest::Key(week, empNo, "01"));
            s.edit();
            s.setInt("SpInsWks", 1);
            s.post();
        });
    }

    // The period processed as often as it has sheets left: one sheet of an
    // employee at a time, the main sheet first.
    void run(const tv::PayRun& r) {
        int processed = 0;
        for (int again = 0; again < 3; ++again) {
            const tv::PeriodOutcome done = tv::ProcessPayPeriod(db(), r);
            for (const tv::SheetOutcome& s : done.sheets)
                EXPECT_TRUE(s.processed)
                    << "week " << r.taxWeek << " employee " << s.empNo << ": " << s.error;
            processed += done.processedCount();
        }
        EXPECT_EQ(processed, pending_) << "week " << r.taxWeek;
        pending_ = 0;
    }

    int pending_ = 0;
};

TEST(RebuildAfterProcessing, AYearOfEveryKindOfSheetIsLeftByteForByte) {
    ProcessedYear year;
    const tvtest::TableSnapshot processed = year.figures();
    const std::vector<std::string> processedFiles = year.files();

    // The year holds what it is meant to hold.
    std::set<std::string> kinds;
    auto p = year.db().cursor("PAYMENT");
    for (bool ok = p.first(); ok; ok = p.next()) {
        const int empNo = static_cast<int>(p.getInt("EMPNO"));
        if (p.getRaw("PayNdx") == "02") kinds.insert("supplementary " + std::to_string(empNo));
        kinds.insert("basis " + p.getString("TAXBASIS") + " " + std::to_string(empNo));
        if (p.getInt("WEEKNO") == 53) kinds.insert("week 53 " + std::to_string(empNo));
        if (p.getInt("INSWEEKS") == 0) kinds.insert("no insurable weeks " + std::to_string(empNo));
        if (p.getString("PAYTYPE") == "F" && p.getInt("INSWEEKS") == 1)
            kinds.insert("part-period " + std::to_string(empNo));
    }
    auto sheets = year.db().cursor("WEEKLY");
    for (bool ok = sheets.first(); ok; ok = sheets.next())
        if (sheets.getBool("INCLHOLS") && sheets.getBool("PROCESSED"))
            kinds.insert("holidays " + std::to_string(sheets.getInt("EMPNO")));
    auto start = year.db().cursor("EMPHIST");
    for (bool ok = start.first(); ok; ok = start.next())
        if (start.getBool("PROCESSED"))
            kinds.insert("start figures " + std::to_string(start.getInt("EMPNO")));
    auto previous = year.db().cursor("OLDEMPP45");
    for (bool ok = previous.first(); ok; ok = previous.next())
        if (previous.getBool("PROCESSED"))
            kinds.insert("previous employment " + std::to_string(previous.getInt("EMPNO")) +
                         " taken in week " + std::to_string(previous.getInt("WEEKNO")) + " sheet " +
                         previous.getRaw("PayNdx"));
    for (const char* kind : {"supplementary 1",
                             "supplementary 2",
                             "supplementary 4",
                             "basis E 4",
                             "basis C 4",
                             "basis W 6",
                             "basis C 5",
                             "week 53 1",
                             "week 53 2",
                             "week 53 4",
                             "no insurable weeks 3",
                             "no insurable weeks 1",
                             "part-period 6",
                             "holidays 1",
                             "holidays 2",
                             "holidays 3",
                             "holidays 4",
                             "holidays 6",
                             "start figures 6",
                             "previous employment 1 taken in week 1 sheet 01",
                             "previous employment 1 taken in week 30 sheet 01"})
        EXPECT_TRUE(kinds.count(kind)) << kind;
    EXPECT_EQ(year.demo.count("PAYMENT"), processed.at("PAYMENT").rows.size());

    tv::RebuildCumulatives(year.db());
    for (const std::string& d : tvtest::SnapshotDifferences(processed, year.figures()))
        ADD_FAILURE() << d;
    // Deleted records too: a rebuild adds none.
    const std::vector<std::string> rebuiltFiles = year.files();
    const char* names[] = {"PAYMENT", "EMPLOYEE", "CLASSHIST"};
    for (std::size_t i = 0; i < rebuiltFiles.size(); ++i)
        EXPECT_TRUE(rebuiltFiles[i] == processedFiles[i])
            << names[i] << ".DBF: " << rebuiltFiles[i].size() << " bytes, was "
            << processedFiles[i].size();
}

// ---- A setting of the employee changed during the year --------------------
//
// Processing reads the employee's settings as they stand on the day; the
// rebuild, run after every roll-back and recall, takes each payment under
// the settings it was processed with, so a setting changed since changes
// nothing.  Employee 1 is paid 1,800.00 a week, with a PRSA of employee
// contributions only; the setting is changed after week 2, as the
// employee form saves it.
struct SettingChange {
    const char* label;
    const char* table;  // EMPLOYEE or DEDUCTION
    const char* field;
    const char* before;
    const char* after;
};

const SettingChange kSettingChanges[] = {
    {"made a contract worker", "EMPLOYEE", "CONTRACT", "F", "T"},
    {"no longer a contract worker", "EMPLOYEE", "CONTRACT", "T", "F"},
    {"an exclusion order ticked", "EMPLOYEE", "EXL_ORD", "N", "Y"},
    {"an exclusion order cleared", "EMPLOYEE", "EXL_ORD", "Y", "N"},
    {"the PRSA nominal code changed", "DEDUCTION", "NOMPRSA", "PR1", "PR9"},
    {"the PRSA employer nominal code changed", "DEDUCTION", "NOMPRSAER", "PE1", "PE9"},
};

TEST(RebuildAfterProcessing, ASettingChangedDuringTheYearChangesNoByte) {
    for (const SettingChange& c : kSettingChanges) {
        SCOPED_TRACE(c.label);
        tvtest::DemoPayRun demo;
        const auto set = [&](const char* value) {
            tvtest::InAction([&] {
                auto row = demo.db().cursor(c.table);
                row.setTag("TAG1");
                ASSERT_TRUE(row.seek(1.0));
                row.edit();
                row.setString(c.field, value);
                row.post();
            });
        };
        tvtest::InAction([&] {
            auto e = demo.employee(1);
            e.edit();
            e.setString("TAXBASIS", "C");
            e.setBool("CONTRACT", false);
            e.setString("EXL_ORD", "N");
            e.post();
            auto d = demo.db().cursor("DEDUCTION");
            d.setTag("TAG1");
            if (d.seek(1.0)) {
                d.edit();
            } else {
                d.append();
                d.setInt("EMPNO", 1);
            }
            d.setBool("PRSA_ACTIV", true);
            d.setMoney("PRSAEE", Euro("50"));
            d.setMoney("PRSAER", tv::Money());
            d.setString("NOMPRSA", "PR1");
            d.setString("NOMPRSAER", "PE1");
            d.post();
        });
        set(c.before);
        for (int week = 1; week <= 4; ++week) {
            if (week == 3) set(c.after);
            demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "1800"}});
            const tv::Date payDate = tv::Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
            ASSERT_EQ(
                tv::ProcessPayPeriod(demo.db(), tv::PayRun{0, week, 1, payDate}).processedCount(),
                1)
                << "week " << week;
        }
        const auto figures = [&] {
            tvtest::TableSnapshot all = tvtest::TakeSnapshot(demo.db(), demo.folder());
            tvtest::TableSnapshot kept;
            for (const char* table : {"PAYMENT", "EMPLOYEE", "CLASSHIST", "PAYDED"})
                kept[table] = all.at(table);
            return kept;
        };
        const tvtest::TableSnapshot processed = figures();
        tv::RebuildCumulatives(demo.db());
        for (const std::string& d : tvtest::SnapshotDifferences(processed, figures()))
            ADD_FAILURE() << d;
    }
}

}  // namespace
