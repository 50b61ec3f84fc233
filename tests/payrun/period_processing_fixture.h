#pragma once
// A copy of the demonstration company of the test's own, with time sheets
// written the way the time-sheet form writes them: one WEEKLY row per sheet
// keyed by week, employee and sheet number, and its pay lines in GROSS
// carrying the line's description, units, total and flags copied from the
// pay rate.
//
//   DemoPayRun demo;
//   demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
//   tv::ProcessPayPeriod(demo.db(), tv::PayRun{0, 1, 1, payDate});

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "calc/sheet_input.h"
#include "common/company_fixture.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "platform/xbase/xbase.h"
#include "rules/tax_calendar.h"

namespace tvtest {

inline tv::Money Euro(const char* text) {
    return tv::Money::parseOrThrow(text);
}

struct PayLine {
    std::string desc;
    std::string units;
    std::string total;
};

class DemoPayRun {
public:
    DemoPayRun() {
        const auto year = dir_.path() / "2025";
        const tv::FirstStartResult made = tv::EnsureYearFolder(year);
        if (!made.ok()) ADD_FAILURE() << made.problems.front();
        Session().Data().SetDataPath(year / "001");
    }
    ~DemoPayRun() {
        try {
            Session().Data().CloseDatasets();
            Session().Data().CloseFiles();
            Session().Data().SetDataPath({});
        } catch (...) {
        }
    }
    DemoPayRun(const DemoPayRun&) = delete;
    DemoPayRun& operator=(const DemoPayRun&) = delete;

    tv::xbase::Database& db() { return Session().PayrollData(); }
    std::filesystem::path folder() const { return dir_.path() / "2025" / "001"; }

    // A time sheet with its pay lines; each line takes its flags from the
    // pay rate of that description, as the form copies them.
    void addSheet(int week, int empNo, const char* payNdx, const std::vector<PayLine>& lines,
                  int holPers = 0) {
        tvtest::InAction([&] {
            auto weekly = db().cursor("WEEKLY");
            weekly.append();
            weekly.setInt("WEEKNO", week);
            weekly.setInt("EMPNO", empNo);
            weekly.setString("PayNdx", payNdx);
            weekly.setBool("PROCESSED", false);
            weekly.setBool("INCLHOLS", holPers > 0);
            weekly.setInt("HOLPERS", holPers);
            weekly.setBool("NETTOGROSS", false);
            tv::Money total;
            for (const PayLine& l : lines) total += Euro(l.total.c_str());
            // What the form last showed; processing adds the lines up again.
            weekly.setMoney("GROSSPAY", total);
            weekly.setMoney("TAXABLE", total);
            weekly.post();

            auto gross = db().cursor("GROSS");
            auto rates = db().cursor("RATES1");
            rates.setTag("TAG2");
            int ref = 1;
            for (const PayLine& l : lines) {
                std::string desc = l.desc;
                desc.resize(15, ' ');
                const bool found = rates.seek(desc);
                EXPECT_TRUE(found) << l.desc;
                gross.append();
                gross.setInt("WEEKNO", week);
                gross.setInt("EMPNO", empNo);
                gross.setString("PayNdx", payNdx);
                gross.setInt("REFERENCE", ref++);
                gross.setString("DESC", l.desc);
                gross.setMoney("UNITS", Euro(l.units.c_str()));
                gross.setMoney("TOTAL", Euro(l.total.c_str()));
                for (const char* flag : {"TAXABLE", "BIK", "MEDINS", "IncLevEx", "PRSIEx",
                                         "SBR_BIK", "LumpSum", "ExFmGP"})
                    gross.setBool(flag, found && rates.getBool(flag));
                gross.setBool("PHI_BIK", found && rates.getBool("PHI"));
                gross.setString("ExpCode", found ? rates.getString("ExpCode") : "");
                gross.setString("RateCode", found ? rates.getString("RateCode") : "");
                gross.setString("ItemType", found ? rates.getString("RATETYPE") : "");
                gross.post();
            }
        });
    }

    // A pay rate for expenses paid outside gross (not taxable, free of USC
    // and PRSI), with its expense code.
    void addExpenseRate(const char* desc, const char* rateCode, const char* expCode) {
        tvtest::InAction([&] {
            auto rates = db().cursor("RATES1");
            rates.append();
            rates.setInt("RATEREF", 90);
            rates.setString("DESC", desc);
            rates.setString("RATETYPE", "E");
            rates.setString("RateCode", rateCode);
            rates.setString("ExpCode", expCode);
            rates.setBool("TAXABLE", false);
            rates.setBool("IncLevEx", true);
            rates.setBool("PRSIEx", true);
            rates.setBool("ExFmGP", true);
            rates.post();
        });
    }

    // A cursor on one row, found by tag and key (fails the test when missing).
    tv::xbase::Cursor row(const char* table, const char* tag, const std::string& key) {
        auto c = db().cursor(table);
        c.setTag(tag);
        EXPECT_TRUE(c.seek(key)) << table << " '" << key << "'";
        return c;
    }
    tv::xbase::Cursor employee(int empNo) {
        auto c = db().cursor("EMPLOYEE");
        c.setTag("TAG1");
        EXPECT_TRUE(c.seek(double(empNo)));
        return c;
    }
    int count(const char* table) { return static_cast<int>(db().cursor(table).count()); }

private:
    TempDir dir_;
};

inline std::string Key(int week, int empNo, const char* payNdx) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2d%5d", week, empNo);
    return std::string(buf) + payNdx;
}

// The Friday of a tax week.
inline tv::Date PayDateOfWeek(int week) {
    return tv::Date::fromYmd(2024, 12, 27).addDays(7 * week);
}

// The run of the period of the interval (0 weekly, 1 fortnightly, 2
// monthly) ending in `week`: for a monthly run the month whose last tax
// week it is.
inline tv::PayRun RunOf(int interval, int week) {
    const tv::Date payDate = PayDateOfWeek(week);
    int month = payDate.month();
    if (interval == 2)
        for (int m = 1; m <= 12; ++m)
            if (tv::LastWeekOfMonth(m) == week) month = m;
    return tv::PayRun{interval, week, month, payDate};
}

}  // namespace tvtest
