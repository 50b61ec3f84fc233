#pragma once
// The demonstration company paid through part of 2025 by the processing
// itself: its weekly employees (1 and 4) every week, its fortnightly ones
// (3 and 6) every second week and its monthly ones (2 and 5) on the 28th
// of each month whose 28th has been reached.  Employee 4 left a previous
// employment (a processed OLDEMPP45 row), employee 6 started the year in
// another payroll (processed EMPHIST opening figures), employee 1 pays a
// PRSA with an employer contribution under two providers (changed in
// week 5), and employee 5 is a contract employee.  The test sums the
// PAYMENT rows itself.

#include <gtest/gtest.h>

#include <algorithm>

#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"

namespace tvtest {

class YearCompany {
public:
    explicit YearCompany(int weeks) {
        for (int w = 1; w <= weeks; ++w) {
            const tv::Date payDate = tv::Date::fromYmd(2025, 1, 3).addDays(7 * (w - 1));
            demo.addSheet(w, 1, "01", {{"Basic Pay", "1", "780"}});
            demo.addSheet(w, 4, "01", {{"Basic Pay", "1", w % 3 ? "620.55" : "1234.56"}});
            EXPECT_EQ(run(tv::PayRun{0, w, payDate.month(), payDate}), 2) << w;
            if (w % 2 == 0) {
                demo.addSheet(w, 3, "01", {{"Basic Pay", "1", "1500"}});
                demo.addSheet(w, 6, "01", {{"Basic Pay", "1", "1810.20"}});
                EXPECT_EQ(run(tv::PayRun{1, w, payDate.month(), payDate}), 2) << w;
            }
            const tv::Date next = payDate.addDays(7);
            const tv::Date monthPay = tv::Date::fromYmd(2025, payDate.month(), 28);
            if (payDate <= monthPay && next > monthPay) {
                const int week = (monthPay.dayOfYear() - 1) / 7 + 1;
                demo.addSheet(week, 2, "01", {{"Basic Pay", "1", "3950"}});
                demo.addSheet(week, 5, "01", {{"Basic Pay", "1", "4200"}});
                EXPECT_EQ(run(tv::PayRun{2, week, payDate.month(), monthPay}), 2) << w;
            }
        }
        InAction([&] {
            auto e = demo.employee(5);
            e.edit();
            e.setBool("CONTRACT", true);
            e.post();
            auto p45 = demo.db().cursor("OLDEMPP45");
            p45.append();
            p45.setInt("EMPNO", 4);
            p45.setMoney("P45PAY", Euro("10500.00"));
            p45.setMoney("P45TAX", Euro("1200.40"));
            p45.setMoney("P45_USCGRS", Euro("10500.00"));
            p45.setMoney("P45_USCPD", Euro("210.10"));
            p45.setBool("PROCESSED", true);
            p45.post();
            // Not yet processed: counts nowhere.
            p45.append();
            p45.setInt("EMPNO", 4);
            p45.setMoney("P45PAY", Euro("999.00"));
            p45.setBool("PROCESSED", false);
            p45.post();
            auto hist = demo.db().cursor("EMPHIST");
            bool found = false;
            for (bool more = hist.first(); more && !found; more = !found && hist.next())
                found = hist.getInt("EMPNO") == 6;
            if (!found) {
                hist.append();
                hist.setInt("EMPNO", 6);
            } else {
                hist.edit();
            }
            hist.setBool("PROCESSED", true);
            hist.setMoney("MYS_GRSPAY", Euro("5000"));
            hist.setMoney("THISEMPPAY", Euro("4800"));
            hist.setMoney("THISEMPTAX", Euro("600.50"));
            hist.setMoney("MYS_USCPD", Euro("100.25"));
            hist.setMoney("GROSS_LEVY", Euro("5000"));
            hist.setMoney("MYS_PGROSS", Euro("5000"));
            hist.setMoney("MYS_LPT", Euro("12.00"));
            hist.setMoney("TOTALEE", Euro("200"));
            hist.setMoney("TOTALER", Euro("558.50"));
            hist.post();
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
};

}  // namespace tvtest
