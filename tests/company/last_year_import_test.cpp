// Import of last year's data: a 2024 data root made from the
// demonstration company processed for two weeks, with holidays taken, is
// carried into 2025; the employees are reset, holidays carried forward,
// settings kept, and the new year processes its first week.  The 2024
// company stays locked for the whole import, a backup archive passes the
// restore's entry checks, and an import stopped part-way or killed at any
// step leaves the company as it was or complete.
#include "company/last_year_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "common/backup_test_util.h"
#include "common/child_process.h"
#include "common/company_fixture.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/company_open.h"
#include "company/first_start.h"
#include "company/restore_journal.h"
#include "data/catalogue.h"
#include "data/catalogue_tables.h"
#include "data/company_lock.h"
#include "data/scrambler_keys.h"
#include "data/table_names.h"
#include "data/table_update.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/app_settings.h"
#include "platform/file_names.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "platform/zip_archive.h"
#include "rules/edition.h"
#include "rules/scrambler.h"

namespace fs = std::filesystem;

namespace tv {
namespace {

using tvtest::Euro;

Date Day(int y, int m, int d) {
    return Date::fromYmd(y, m, d);
}

// The demonstration company processed for weeks 1 and 2 of a 2024-like
// year (the program's own processing), holidays taken and a few records
// made to show each rule, then moved to "2024"; "2025" is made afresh.
struct TwoYears {
    // demo.folder() is 001 inside the 2025 year folder, so two parent steps reach the data root
    // that will hold both years.
    tvtest::DemoPayRun demo;
    fs::path root = demo.folder().parent_path().parent_path();
    fs::path year = root / "2025";
    fs::path last = root / "2024";
    fs::path from = last / "001";

    TwoYears() {
        // Each week, employees 1 and 4 are paid 780 and 620. The date expression gives 3 January
        // for week 1 and 10 January for week 2, and both employees must be processed each week.
        for (int week = 1; week <= 2; ++week) {
            demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
            demo.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
            EXPECT_EQ(
                ProcessPayPeriod(demo.db(), PayRun{0, week, 1, Day(2025, 1, 3 + 7 * (week - 1))})
                    .processedCount(),
                2);
        }
        // All changes go in one action: account settings the import must keep, clear or scramble;
        // employees 1 and 4 with the flags the PRSI rules cover; and rows the import must drop.
        tvtest::InAction([&] {
            auto acc = demo.db().cursor(tbl::Account);
            EXPECT_TRUE(acc.first());
            acc.edit();
            // 24.0000 is a version that IsLastYearDataVersion accepts.
            acc.setString(fld::VERSION, "24.0000");
            acc.setString(fld::CONAME, "Demo Bakery 2024");
            // PAYINTER 0 leaves no interval stored, so the import must take it from the first
            // employee's pay period.
            acc.setInt(fld::PAYINTER, 0);
            acc.setString(fld::BKUPLOC, (last / "Backups").string());
            acc.setString(fld::ROSOUTLOC, "/srv/ros-files");
            // A plain company password and a plain SMTP password with a blank scrambled one. The
            // import is expected to blank the plain fields and store their scrambled forms in
            // COMP_EPW and SMTP_EPW.
            acc.setString(fld::PASSWORD, "secret");
            acc.setString(fld::SMTP_PW, "mailpw");
            acc.setString(fld::COMP_EPW, "");
            acc.post();

            auto e1 = demo.employee(1);
            e1.edit();
            // Employee 1 is on the cumulative basis with emergency week 3, a director on contract.
            // After the import: basis E, week 0, PRSI status 5.
            e1.setString(fld::TAXBASIS, "C");
            e1.setInt(fld::EMERGWK, 3);
            e1.setBool(fld::DIRECTOR, true);
            e1.setBool(fld::CONTRACT, true);
            // An allowance of 20 days and 160 hours plus 2 days and 16 hours brought forward. The
            // paid 2024 holidays below reduce these to the 7 days and 56 hours that are carried.
            e1.setMoney(fld::AL_Days, Euro("20"));
            e1.setMoney(fld::BF_Days, Euro("2"));
            e1.setMoney(fld::AL_Hours, Euro("160"));
            e1.setMoney(fld::BF_Hours, Euro("16"));
            e1.setMemo(fld::NOTES, "Prefers the early shift; keys to the side door");
            e1.post();
            auto e4 = demo.employee(4);
            e4.edit();
            // Employee 4 is already on basis E with week 7, so the week stays. Adding EXT_PRSI to
            // director and contract gives status 6, as in the rules table.
            e4.setString(fld::TAXBASIS, "E");
            e4.setInt(fld::EMERGWK, 7);
            e4.setBool(fld::DIRECTOR, true);
            e4.setBool(fld::CONTRACT, true);
            e4.setString(fld::EXT_PRSI, "Y");
            e4.setString(fld::EXL_ORD, "Y");  // last year's order
            e4.post();

            // A ceased employee and a blank one go, with their rows.
            auto emp = demo.db().cursor(tbl::Employee);
            // 90 is named and ceased; 91 has only a number. Both must be gone after the import,
            // along with 90's deduction and holiday rows.
            for (int no : {90, 91}) {
                emp.append();
                emp.setInt(fld::EMPNO, no);
                if (no == 90) {
                    emp.setString(fld::FNAME, "Gone");
                    emp.setString(fld::LNAME, "Away");
                    emp.setBool(fld::CEASED, true);
                }
                emp.post();
            }
            auto ded = demo.db().cursor(tbl::Deduction);
            ded.append();
            ded.setInt(fld::EMPNO, 90);
            ded.post();

            // Employee 1's holidays: 15 paid days of 2024 count; unpaid,
            // bank holiday and 2025 rows do not.
            struct Hol {
                Date date;
                const char *days, *hours, *paid, *type;
            };
            // Only the first two rows count: 10 + 5 = 15 days and 80 + 40 = 120 hours, the figures
            // subtracted from the allowance and brought-forward amounts.
            const Hol hols[] = {
                {Day(2024, 3, 4), "10", "80", "Y", "A"}, {Day(2024, 7, 1), "5", "40", "Y", ""},
                {Day(2024, 8, 5), "3", "24", "N", "A"},  {Day(2024, 12, 25), "1", "8", "Y", "B"},
                {Day(2025, 1, 2), "2", "16", "Y", "A"},
            };
            auto h = demo.db().cursor(tbl::Hols);
            int rec = 1;
            for (const Hol& x : hols) {
                h.append();
                // RECID is set by hand and numbers the rows 1 to 6 across both employees.
                h.setInt("RECID", rec++);
                h.setInt(fld::EMPNO, 1);
                h.setDate(fld::DATE, x.date);
                h.setMoney(fld::DAYS, Euro(x.days));
                h.setMoney(fld::HOURS, Euro(x.hours));
                h.setString(fld::PAID, x.paid);
                h.setString(fld::HOLTYPE, x.type);
                h.post();
            }
            // A holiday row for ceased employee 90, which must not survive the import.
            h.append();
            h.setInt("RECID", rec++);
            h.setInt(fld::EMPNO, 90);
            h.setDate(fld::DATE, Day(2024, 5, 5));
            h.post();
        });
        // The session's tables are closed and its path cleared before the folder is renamed. The
        // main import test later points the session at 2025/002.
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
        // The whole 2025 folder becomes 2024, and EnsureYearFolder then builds a fresh 2025 with
        // its template and demonstration company 001.
        fs::rename(year, last);
        EXPECT_TRUE(EnsureYearFolder(year).ok());
    }

    LastYearImportOptions options() const {
        LastYearImportOptions o;
        o.companyName = "Demo Bakery Ltd";
        return o;
    }
    // Always imports from 2024/001 into the named 2025 company. The optional step callback runs at
    // each step, so tests can count the steps or throw at one.
    void import(const std::string& to, const LastYearImportOptions& o,
                const std::function<void()>& step = {}) {
        ImportLastYearCompany(from, year / to, year / kTemplateCompanyFolder, last, o,
                              tv::CurrentPrompter(), step);
    }
    // An empty company of this year: the template's tables, a name.
    void makeEmptyCompany(const std::string& no) {
        // Copying the template's top-level files with overwrite resets a company left over from an
        // earlier case. The name Empty Ltd is what later checks use to tell a company left as it
        // was from a finished import.
        fs::create_directories(year / no);
        for (const auto& e : fs::directory_iterator(year / kTemplateCompanyFolder))
            if (e.is_regular_file())
                fs::copy_file(e.path(), year / no / e.path().filename(),
                              fs::copy_options::overwrite_existing);
        xbase::Database db(year / no);
        auto acc = db.cursor(tbl::Account);
        // Appends a record when the template's ACCOUNT is empty, and otherwise edits its first
        // record.
        if (!acc.first())
            acc.append();
        else
            acc.edit();
        acc.setString(fld::CONAME, "Empty Ltd");
        acc.setString(fld::VERSION, kDataVersion);
        acc.post();
        db.closeAll();
    }
};

// The fields that ReadImported reads from each employee row.
struct EmployeeState {
    std::string taxBasis, exlOrd;
    std::int64_t emergWk = -1, prsiStat = -1, lastProc = -1;
    Money cumPay, cumTax, bfDays, bfHours, alDays;
};

// One company as the checks see it: the account fields the import clears, keeps or scrambles;
// employees by number; and counts of holiday rows, rates, deductions of employee 90, and rows
// still marked deleted.
struct Imported {
    std::string name, version, bkupLoc, rosOutLoc, password, compEpw, smtpPw, smtpEpw;
    std::int64_t payInter = -1;
    bool allowMys = true;
    std::map<std::int64_t, EmployeeState> employees;
    int holsRows = 0, rates = 0, deductionsOf90 = 0, deletedRows = 0;
};

// Text fields are trimmed of padding blanks, except EXL_ORD. A folder without an ACCOUNT record
// leaves the account fields at their defaults.
Imported ReadImported(const fs::path& folder) {
    Imported r;
    xbase::Database db(folder);
    auto acc = db.cursor(tbl::Account);
    if (acc.first()) {
        r.name = TrimBlanks(acc.getString(fld::CONAME));
        r.version = TrimBlanks(acc.getString(fld::VERSION));
        r.bkupLoc = TrimBlanks(acc.getString(fld::BKUPLOC));
        r.rosOutLoc = TrimBlanks(acc.getString(fld::ROSOUTLOC));
        r.password = TrimBlanks(acc.getString(fld::PASSWORD));
        r.compEpw = TrimBlanks(acc.getString(fld::COMP_EPW));
        r.smtpPw = TrimBlanks(acc.getString(fld::SMTP_PW));
        r.smtpEpw = TrimBlanks(acc.getString(fld::SMTP_EPW));
        r.payInter = acc.getInt(fld::PAYINTER);
        r.allowMys = acc.getBool(fld::ALLOW_MYS);
    }
    auto emp = db.cursor(tbl::Employee);
    for (bool ok = emp.first(); ok; ok = emp.next()) {
        EmployeeState s;
        s.taxBasis = TrimBlanks(emp.getString(fld::TAXBASIS));
        s.exlOrd = emp.getString(fld::EXL_ORD);
        s.emergWk = emp.getInt(fld::EMERGWK);
        s.prsiStat = emp.getInt(fld::PRSI_Stat);
        s.lastProc = emp.getInt(fld::LASTPROC);
        s.cumPay = emp.getMoney("CUMPAY");
        s.cumTax = emp.getMoney("CUMTAX");
        s.bfDays = emp.getMoney(fld::BF_Days);
        s.bfHours = emp.getMoney(fld::BF_Hours);
        s.alDays = emp.getMoney(fld::AL_Days);
        r.employees[emp.getInt(fld::EMPNO)] = s;
    }
    auto hols = db.cursor(tbl::Hols);
    for (bool ok = hols.first(); ok; ok = hols.next()) ++r.holsRows;
    auto rates = db.cursor(tbl::Rates1);
    for (bool ok = rates.first(); ok; ok = rates.next()) ++r.rates;
    auto ded = db.cursor(tbl::Deduction);
    for (bool ok = ded.first(); ok; ok = ded.next())
        r.deductionsOf90 += ded.getInt(fld::EMPNO) == 90;
    // Pack leaves no deleted record behind.
    for (std::string_view t : {tbl::Employee, tbl::Hols, tbl::Deduction}) {
        // The open table's recordCount is added and each record the cursor visits is subtracted,
        // so what remains is the number of records the cursor skips. For example, 7 in the file
        // and 5 visited leave 2.
        auto table = db.openTable(t);
        r.deletedRows += static_cast<int>(table->recordCount());
        auto c = db.cursor(t);
        for (bool ok = c.first(); ok; ok = c.next()) --r.deletedRows;
    }
    db.closeAll();
    return r;
}

// ---- The rules on their own ------------------------------------------------------------

TEST(LastYearImportRules, PrsiStatusPayIntervalAndDataVersion) {
    struct Prsi {
        const char* label;
        ImportedPrsiFlags flags;
        int code;
    };
    // Each row pairs the flags set with the status expected. Where two flags would give different
    // codes, the pairs fix which one wins; for example, class J with minor gives 1, not 3.
    const Prsi prsi[] = {
        {"none", {}, 0},
        {"director", {.director = true}, 2},
        {"director and fasschem", {.director = true, .fasschem = true}, 4},
        {"retired over fasschem", {.fasschem = true, .retired = true}, 3},
        {"minor", {.minor = true}, 3},
        {"class J over minor", {.minor = true, .classJ = true}, 1},
        {"director and contract", {.director = true, .contract = true}, 5},
        {"director, contract, EXT_PRSI", {.director = true, .contract = true, .extPrsi = true}, 6},
    };
    for (const Prsi& c : prsi) EXPECT_EQ(ImportedPrsiStatus(c.flags), c.code) << c.label;

    // M in the demonstration data and Monthly both give 3. A blank period falls back to 1, the
    // weekly interval.
    EXPECT_EQ(PayIntervalOfPeriod("F"), 2);
    EXPECT_EQ(PayIntervalOfPeriod("Monthly"), 3);
    EXPECT_EQ(PayIntervalOfPeriod("W"), 1);
    EXPECT_EQ(PayIntervalOfPeriod(""), 1);

    // Only the number before the point decides: 24 counts with any decimals or none. 25, 23, a
    // single-digit 4, blank and letters do not.
    for (const char* v : {"24.0000", "24.0102", "24"}) EXPECT_TRUE(IsLastYearDataVersion(v)) << v;
    for (const char* v : {"25.0000", "23.0000", "4.0000", "", "ab.0000"})
        EXPECT_FALSE(IsLastYearDataVersion(v)) << v;
}

// Each call returns whether the import is offered. Once N is in the settings file, a fresh
// OfferImportSetting given G still returns false and leaves N in place.
TEST(LastYearImportRules, OfferImportSettingWritesOnlyWhatItIsGiven) {
    tvtest::TempDir dir;
    AppSettings settings(dir / "settings.ini");
    OfferImportSetting offer;
    EXPECT_TRUE(offer(settings, "G"));  // the key is made with "Y"
    EXPECT_EQ(settings.text(kOfferImportKey), "Y");
    EXPECT_FALSE(offer(settings, "N"));
    EXPECT_EQ(settings.text(kOfferImportKey), "N");
    EXPECT_FALSE(offer(settings, ""));  // the copy alone
    OfferImportSetting later;           // the next start reads "N"
    EXPECT_FALSE(later(settings, "G"));
    EXPECT_EQ(settings.text(kOfferImportKey), "N");
}

// ---- The import --------------------------------------------------------------------

TEST(LastYearImport, ResetsEmployeesCarriesHolidaysKeepsSettingsAndProcessesWeekOne) {
    TwoYears t;
    // Read before importing, so the removed employees can be counted and the nonzero cumulative
    // pay shows the source had figures to reset.
    const Imported before = ReadImported(t.from);
    ASSERT_GT(before.employees.at(1).cumPay, Money());
    t.import("002", t.options());
    const Imported got = ReadImported(t.year / "002");

    EXPECT_EQ(got.name, "Demo Bakery Ltd");
    EXPECT_EQ(got.version, kDataVersion);
    EXPECT_EQ(got.bkupLoc, "");                  // last year's default folder
    EXPECT_EQ(got.rosOutLoc, "/srv/ros-files");  // the user's own: kept
    EXPECT_EQ(got.password, "");
    // The plain passwords are blank and their scrambled forms, each under its own key, are stored
    // instead.
    EXPECT_EQ(got.compEpw, ScrambleText("secret", ScramblerKey(ScrambledPassword::Company)));
    EXPECT_EQ(got.smtpPw, "");
    EXPECT_EQ(got.smtpEpw, ScrambleText("mailpw", ScramblerKey(ScrambledPassword::Smtp)));
    EXPECT_EQ(got.payInter, 1);  // none stored: the first employee's weekly pay
    EXPECT_FALSE(got.allowMys);
    EXPECT_EQ(got.rates, before.rates);

    EXPECT_EQ(got.employees.count(90), 0u);
    EXPECT_EQ(got.employees.count(91), 0u);
    EXPECT_EQ(got.deductionsOf90, 0);
    EXPECT_EQ(got.deletedRows, 0);
    // Two fewer than before: ceased employee 90 and blank employee 91.
    EXPECT_EQ(got.employees.size(), before.employees.size() - 2);
    // Every imported employee starts the year on basis E, with no EXL order, no cumulative
    // figures, and no week processed.
    for (const auto& [no, e] : got.employees) {
        EXPECT_EQ(e.taxBasis, "E") << no;
        EXPECT_EQ(e.exlOrd, "N") << no;  // an order comes again with this year's RPN
        EXPECT_EQ(e.cumPay, Money()) << no;
        EXPECT_EQ(e.cumTax, Money()) << no;
        EXPECT_EQ(e.lastProc, 0) << no;
    }
    const EmployeeState& e1 = got.employees.at(1);
    EXPECT_EQ(e1.emergWk, 0);  // was on the cumulative basis
    EXPECT_EQ(e1.prsiStat, 5);
    EXPECT_EQ(e1.bfDays, Euro("7"));    // 20 + 2 - 15
    EXPECT_EQ(e1.bfHours, Euro("56"));  // 160 + 16 - 120
    EXPECT_EQ(e1.alDays, Euro("20"));
    const EmployeeState& e4 = got.employees.at(4);
    EXPECT_EQ(e4.emergWk, 7);  // already on the emergency basis
    EXPECT_EQ(e4.prsiStat, 6);
    EXPECT_EQ(got.holsRows, 5);  // employee 1's, kept; employee 90's gone

    // The new year pays its first week from nothing brought forward.
    tvtest::Session().Data().SetDataPath(t.year / "002");
    t.demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
    t.demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
    ASSERT_EQ(ProcessPayPeriod(t.demo.db(), PayRun{0, 1, 1, Day(2025, 1, 3)}).processedCount(), 2);
    // Cumulative pay equal to a single week's pay shows that nothing was brought forward.
    EXPECT_EQ(t.demo.employee(1).getMoney("CUMPAY"), Euro("780"));
    EXPECT_EQ(t.demo.employee(4).getMoney("CUMPAY"), Euro("620"));
}

// Last year's departments were written by an earlier build with a wider
// name; the staged update cut the name and listed it in the staging
// folder, which then went: the clerk was never told.  It is told as an
// opening tells it, and listed once in the company.
TEST(LastYearImport, AValueTheUpdateCutsIsToldAndListedInTheCompany) {
    TwoYears t;
    const std::string department = "Bakery and Confectionery";
    {
        // The catalogue's DEPTS fields with DEPARTMENT widened to 40. The 24-character name fits
        // in last year's table but is too long for the width the import restructures to.
        std::vector<xbase::FieldDef> fields = CatalogueFieldDefs(*FindCatalogueTable(tbl::Depts));
        for (auto& f : fields)
            if (f.name == "DEPARTMENT") f.length = 40;
        xbase::Database db(t.from);
        // The table is created again with the wider field and the catalogue's tags, then given one
        // record.
        db.dropTable(tbl::Depts);
        db.createTable(tbl::Depts, fields, CatalogueTagDefs(*FindCatalogueTable(tbl::Depts)));
        auto c = db.cursor(tbl::Depts);
        c.append();
        c.setInt("REF", 1);
        c.setString("DEPARTMENT", department);
        c.post();
        db.closeAll();
    }
    // Exactly one prompt is expected, and it is answered with Ok.
    ScriptedPrompter told;
    ScopedPrompter installed(told);
    told.answer(PromptButton::Ok);
    t.import("002", t.options());

    const fs::path company = t.year / "002";
    const fs::path list = company / std::string(kConvertedValuesFileName);
    ASSERT_EQ(told.shown().size(), 1u);
    EXPECT_EQ(told.shown()[0].icon, PromptIcon::Information);
    EXPECT_NE(told.shown()[0].text.find("1 value was too long"), std::string::npos)
        << told.shown()[0].text;
    EXPECT_NE(told.shown()[0].text.find(list.string()), std::string::npos);
    const std::string listed = tvtest::ReadBytes(list);
    // find and rfind agree only when the name appears exactly once in the list.
    EXPECT_EQ(listed.find(department), listed.rfind(department)) << "listed once: " << listed;
    // Each listed value is one tab-separated line: table, record, field, and the value in quotes.
    EXPECT_NE(listed.find("DEPTS\trecord 1\tDEPARTMENT\t\"" + department), std::string::npos)
        << listed;
    EXPECT_FALSE(FindFileIgnoringCase(company, kUntoldValuesFileName));
    // Told once: the next opening has nothing more to tell.
    EXPECT_FALSE(TellUntoldConvertedValues(company, tv::CurrentPrompter()));
}

// A number whose folder holds a company's tables without ACCOUNT.DBF was
// offered at start-up as free, and the import replaced those tables.
TEST(LastYearImport, AFolderHoldingTablesWithoutTheCompanyRecordIsNeverImportedOver) {
    TwoYears t;
    const fs::path damaged = t.year / "001";
    // Only ACCOUNT is removed, found without regard to case; every other table of 001 remains.
    fs::remove(*FindFileIgnoringCase(damaged, "ACCOUNT.DBF"));
    const auto before = tvtest::FilesBelow(damaged);

    // The start-up list, up to number 3, must leave 001 out, and an import into it must throw with
    // every file below it unchanged.
    for (const LastYearCompany& c : ImportableLastYearCompanies(t.year, t.last, 3))
        EXPECT_NE(c.number, "001");
    EXPECT_THROW(t.import("001", t.options()), std::runtime_error);
    EXPECT_TRUE(tvtest::FilesBelow(damaged) == before);
}

TEST(LastYearImport, UntickedBoxesLeaveHolidaysOutAndZeroTheFigures) {
    TwoYears t;
    LastYearImportOptions o = t.options();
    // With holidaysBalance off, no holiday row comes over and every brought-forward and allowance
    // figure is zero.
    o.holidaysBalance = false;
    t.import("002", o);
    const Imported got = ReadImported(t.year / "002");
    EXPECT_EQ(got.holsRows, 0);
    for (const auto& [no, e] : got.employees) {
        EXPECT_EQ(e.bfDays, Money()) << no;
        EXPECT_EQ(e.bfHours, Money()) << no;
        EXPECT_EQ(e.alDays, Money()) << no;
    }

    // Balance carried, records not: the balance still counts them.  A
    // monthly first employee makes a company without an interval monthly;
    // a blank plain password leaves the scrambled one alone.
    {
        // Last year's company is changed before a second import into 003.
        xbase::Database db(t.from);
        auto acc = db.cursor(tbl::Account);
        ASSERT_TRUE(acc.first());
        acc.edit();
        acc.setString(fld::PASSWORD, "");
        acc.setString(fld::COMP_EPW, "KeptAsItWas");
        acc.post();
        auto emp = db.cursor(tbl::Employee);
        ASSERT_TRUE(emp.first());
        emp.edit();
        emp.setString(fld::PAYPERIOD, "M");
        emp.post();
        db.closeAll();
    }
    o.holidaysBalance = true;
    o.holidayRecords = false;
    t.import("003", o);
    const Imported kept = ReadImported(t.year / "003");
    EXPECT_EQ(kept.holsRows, 0);
    // 7 days, as in the full import: 20 + 2 - 15, with the 2024 holiday rows still counted
    // although none is copied.
    EXPECT_EQ(kept.employees.at(1).bfDays, Euro("7"));
    // PAYINTER is still 0 in the source, so the first employee's M period gives 3.
    EXPECT_EQ(kept.payInter, 3);
    EXPECT_EQ(kept.compEpw, "KeptAsItWas");
    EXPECT_EQ(kept.password, "");
}

TEST(LastYearImport, AStopPartWayLeavesTheOpenCompanyAsItWas) {
    TwoYears t;
    t.makeEmptyCompany("002");
    // A full import into 003 counts the steps an import takes; the stop points below are spread
    // across that count.
    int steps = 0;
    t.import("003", t.options(), [&] { ++steps; });
    ASSERT_GT(steps, 6);
    // Every stage of the build, and steps across the move into place.
    const int stops[] = {1,         2,    3, 4, 5, 6, 7, steps / 4, steps / 2, 3 * steps / 4,
                         steps - 1, steps};
    for (const int stop : stops) {
        const auto before = tvtest::Snapshot(t.year / "002");
        int n = 0;
        EXPECT_THROW(t.import("002", t.options(),
                              [&] {
                                  // The callback throws at the chosen step, so the import ends
                                  // there with the error.
                                  if (++n == stop) throw std::runtime_error("disk gone");
                              }),
                     std::runtime_error)
            << "step " << stop;
        // A stop during the move may leave a restore journal. Recovering it, as a start would,
        // must bring the company to one of the two states checked below.
        if (RestoreNeedsRecovery(t.year / "002")) RecoverRestore(t.year / "002");
        // A stop after the move is complete leaves the import in place.
        const Imported got = ReadImported(t.year / "002");
        // Empty Ltd means the old company remained, and every file must match its snapshot.
        // Otherwise the import finished with as many employees as in 003, and 002 is rebuilt empty
        // for the next stop.
        if (got.name == "Empty Ltd") {
            EXPECT_TRUE(tvtest::Snapshot(t.year / "002") == before) << "step " << stop;
            EXPECT_TRUE(got.employees.empty()) << "step " << stop;
        } else {
            EXPECT_EQ(got.name, "Demo Bakery Ltd") << "step " << stop;
            EXPECT_EQ(got.employees.size(), ReadImported(t.year / "003").employees.size()) << stop;
            fs::remove_all(t.year / "002");
            t.makeEmptyCompany("002");
        }
    }
}

// ---- The controller: locks, guard, backup archives -------------------------------------------

struct ControllerFixture : TwoYears {
    tvtest::FakeCompany company{root};
    ScriptedPrompter prompts{[](const std::string&) {}};
    LastYearImportController controller{company, year, prompts};
    ControllerFixture() {
        company.company = year / "002";
        makeEmptyCompany("002");
    }
    // Records the name each offer shows and always accepts, with the default options.
    LastYearImportController::AskOptions accept() {
        return [this](const std::string& name) {
            offered.push_back(name);
            return std::optional<LastYearImportOptions>(options());
        };
    }
    std::vector<std::string> offered;
    // Zips the folder's backup content names into the data root, with the comment 2024 Demo.
    fs::path archiveOf(const fs::path& folder, const std::string& name) {
        const fs::path out = root / name;
        CreateZipArchive(out, folder, BackupContentNames(folder), {.comment = "2024 Demo"});
        return out;
    }
};

TEST(LastYearImportController, ThisPcHoldsLastYearsLockUntilTheImportEnds) {
    ControllerFixture f;
    const std::vector<LastYearCompany> list = LastYearCompanies(f.last);
    ASSERT_EQ(list.size(), 1u);
    // A list line holds the number, a dash and the company name, separated by tabs.
    EXPECT_EQ(LastYearListLine(list[0]), "001\t-\tDemo Bakery 2024");

    int steps = 0, lockedSteps = 0;
    // At each step the 2024 folder must look locked to others. lockedSteps equals steps only if
    // the lock is held from the first step to the last.
    f.controller.onStep = [&] {
        ++steps;
        lockedSteps += CompanyLockHeldElsewhere(f.from) ? 1 : 0;
    };
    ASSERT_TRUE(f.controller.importFromThisPC(list[0], f.accept()));
    EXPECT_GT(steps, 6);
    EXPECT_EQ(lockedSteps, steps);
    EXPECT_FALSE(CompanyLockHeldElsewhere(f.from));  // released afterwards
    EXPECT_EQ(f.offered, std::vector<std::string>{"Demo Bakery 2024"});
    EXPECT_EQ(ReadImported(f.year / "002").name, "Demo Bakery Ltd");
    ASSERT_FALSE(f.prompts.shown().empty());
    EXPECT_EQ(f.prompts.shown().back().text, kImportDoneText);

    // A 2024 company in use elsewhere is never imported.
    f.makeEmptyCompany("002");
    // A lock opened here makes the 2024 company look in use elsewhere. The import is then refused
    // with the in-use message, and 002 keeps Empty Ltd.
    int held = OpenCompanyLockFile(true, f.from);
    ASSERT_GE(held, 0);
    EXPECT_FALSE(f.controller.importFromThisPC(list[0], f.accept()));
    CloseCompanyLockFile(held);
    EXPECT_EQ(f.prompts.shown().back().text,
              "Demo Bakery 2024 is in use.\r\nPlease close in Payroll 2024 and retry");
    EXPECT_EQ(ReadImported(f.year / "002").name, "Empty Ltd");
}

// The name typed for the imported company meets the tables' letters before
// anything is staged: a Polish name is stored in its Latin form once told,
// one with no such form is refused naming the box and nothing is imported.
TEST(LastYearImportController, TheTypedCompanyNameIsStoredInLettersTheTablesHold) {
    struct Case {
        const char* typed;
        bool imported;
        const char* stored;
        const char* caption;
        const char* told;
    };
    // The first case is imported under its Latin form after a notice. The second is refused, and
    // 002 must then match its snapshot.
    for (const Case& c :
         {Case{"Łukasz Wiśniewski", true, "Lukasz Wisniewski", "Letters Changed to Fit the Tables",
               "Import Company \"Łukasz Wiśniewski\" is stored as \"Lukasz Wisniewski\"."},
          Case{"王小明有限公司", false, "Empty Ltd", "Letters That Cannot Be Stored",
               "Import Company \"王小明有限公司\" has characters that cannot be stored"}}) {
        ControllerFixture f;
        const std::vector<LastYearCompany> list = LastYearCompanies(f.last);
        ASSERT_EQ(list.size(), 1u);
        const auto before = tvtest::Snapshot(f.year / "002");
        const auto ask = [&](const std::string&) {
            LastYearImportOptions o = f.options();
            o.companyName = c.typed;
            return std::optional<LastYearImportOptions>(o);
        };
        EXPECT_EQ(f.controller.importFromThisPC(list[0], ask), c.imported) << c.typed;
        EXPECT_EQ(ReadImported(f.year / "002").name, c.stored) << c.typed;
        if (!c.imported) {
            EXPECT_TRUE(tvtest::Snapshot(f.year / "002") == before) << c.typed;
        }
        // The expected prompt is found by its caption anywhere in the list. Only an import that
        // went through ends with the done text.
        const auto& shown = f.prompts.shown();
        const auto said = std::find_if(shown.begin(), shown.end(),
                                       [&](const Prompt& p) { return p.caption == c.caption; });
        ASSERT_NE(said, shown.end()) << c.typed;
        EXPECT_NE(said->text.find(c.told), std::string::npos) << said->text;
        EXPECT_EQ(c.imported, shown.back().text == kImportDoneText) << c.typed;
    }
}

TEST(LastYearImportController, TheGuardRefusesACompanyWithEmployees) {
    ControllerFixture f;
    // The guard passes over the empty open company and fails with an error prompt once the account
    // reports employees.
    EXPECT_TRUE(f.controller.guardPasses());
    f.company.account.hasEmployees = true;
    EXPECT_FALSE(f.controller.guardPasses());
    EXPECT_EQ(f.prompts.shown().back().text, kImportGuardText);
    EXPECT_EQ(f.prompts.shown().back().icon, PromptIcon::Error);
}

TEST(LastYearImportController, ABackupIsCheckedAsARestoreChecksIt) {
    struct Case {
        const char* what;
        std::function<fs::path(ControllerFixture&)> archive;
        const char* text;  // "" when the import goes through
    };
    // Archives a copy of the backup files plus a nested Temp/ACCOUNT.DBF and an OptSettings.ini,
    // listing only the given extra entry beyond the usual names. The refusal must name that entry.
    auto withExtra = [](const char* entry) {
        return [entry](ControllerFixture& f) {
            const fs::path copy = f.root / "copy";
            fs::create_directories(copy / "Temp");
            std::vector<std::string> names = BackupContentNames(f.from);
            for (const std::string& n : names) fs::copy_file(f.from / n, copy / n);
            tvtest::WriteAll(copy / "Temp" / "ACCOUNT.DBF", "x");
            tvtest::WriteAll(copy / "OptSettings.ini", "x");
            names.push_back(entry);
            const fs::path out = f.root / "hostile.zip";
            CreateZipArchive(out, copy, names, {.comment = "2024 Demo"});
            return out;
        };
    };
    const Case cases[] = {
        {"a 2024 backup", [](ControllerFixture& f) { return f.archiveOf(f.from, "TVP001.zip"); },
         ""},
        {"entry in a sub-folder", withExtra("Temp/ACCOUNT.DBF"), "Temp/ACCOUNT.DBF"},
        {"options file", withExtra("OptSettings.ini"), "OptSettings.ini"},
        {"more than the limits",
         [](ControllerFixture& f) {
             // A total limit of 1000 bytes is set on the controller before the archive is made, so
             // a normal backup exceeds it.
             f.controller.extractLimits.maxTotal = 1000;
             return f.archiveOf(f.from, "TVP001.zip");
         },
         "Problems encountered restoring data"},
        {"a backup of this year",
         [](ControllerFixture& f) { return f.archiveOf(f.year / "001", "TVP001_25.zip"); },
         "Import Cancelled - this data is not valid for 2024"},
        {"missing file", [](ControllerFixture& f) { return f.root / "none.zip"; },
         "cannot be found"},
    };
    for (const Case& c : cases) {
        ControllerFixture f;
        const fs::path archive = c.archive(f);
        // The open company's files are snapshotted to show that a refused archive writes nothing
        // there.
        const auto before = tvtest::Snapshot(f.company.company);
        const bool done = f.controller.importFromBackup(archive, f.accept());
        const std::string expected = c.text;
        ASSERT_FALSE(f.prompts.shown().empty()) << c.what;
        const std::string shown = f.prompts.shown().back().text;
        // The unpacked copy never stays behind.
        std::error_code ec;
        EXPECT_TRUE(fs::is_empty(f.company.company / "Temp", ec) ||
                    !fs::exists(f.company.company / "Temp"))
            << c.what;
        if (expected.empty()) {
            EXPECT_TRUE(done) << c.what << ": " << shown;
            EXPECT_EQ(ReadImported(f.company.company).name, "Demo Bakery Ltd") << c.what;
            EXPECT_EQ(f.offered, std::vector<std::string>{"Demo Bakery 2024"}) << c.what;
            continue;
        }
        EXPECT_FALSE(done) << c.what;
        EXPECT_NE(shown.find(expected), std::string::npos) << c.what << ": " << shown;
        EXPECT_TRUE(f.offered.empty()) << c.what;
        EXPECT_TRUE(tvtest::Snapshot(f.company.company) == before) << c.what;
    }
}

// Every regular file under `folder`, by relative path, with its bytes.
std::map<std::string, std::string> TreeBytes(const fs::path& folder) {
    // Folders are not listed, so only file names and their bytes are compared.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            out[fs::relative(e.path(), folder).string()] = tvtest::ReadAll(e.path());
    return out;
}

// The header and record lengths of a .dbf file.
std::pair<std::size_t, std::size_t> DbfLayout(const fs::path& dbf) {
    const std::string bytes = tvtest::ReadAll(dbf);
    // Bytes 8 to 9 and 10 to 11 of a dBase header hold the header and record lengths as
    // little-endian 16-bit values; for example, bytes 0x41 0x03 give 65 + 768 = 833.
    const auto u16 = [&](std::size_t at) {
        return std::size_t(static_cast<unsigned char>(bytes[at])) |
               std::size_t(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    return {u16(8), u16(10)};
}

// Last year's company, made by the program's own processing, damaged
// three ways and imported from its folder and from a backup of it: each
// import is refused naming the table, and this year's folder is byte for
// byte as it was.
TEST(LastYearImportController, ADamagedTableOfLastYearIsRefusedAndNothingWritten) {
    struct Case {
        const char* what;
        const char* table;
        std::function<void(const fs::path& from)> damage;
        const char* named;  // what the message says of the table
    };
    const auto dbf = [](const fs::path& from, const char* table) {
        return *FindFileIgnoringCase(from, std::string(table) + ".DBF");
    };
    const Case cases[] = {
        {"EMPLOYEE cut to half", "EMPLOYEE",
         [&](const fs::path& from) {
             const fs::path f = dbf(from, "EMPLOYEE");
             const auto [header, record] = DbfLayout(f);
             // Keeping the header and four records leaves fewer records than the header claims:
             // the demonstration company has at least five employees, plus 90 and 91.
             fs::resize_file(f, header + record * 4);
         },
         "EMPLOYEE is cut short"},
        {"EMPLOYEE removed", "EMPLOYEE",
         [&](const fs::path& from) {
             fs::remove(dbf(from, "EMPLOYEE"));
             if (const auto fpt = FindFileIgnoringCase(from, "EMPLOYEE.FPT")) fs::remove(*fpt);
         },
         "EMPLOYEE is missing"},
        // Without its memo file the import took the template's, said "Data
        // imported", lost the note, and the new company then called itself
        // damaged.
        {"EMPLOYEE.FPT removed", "EMPLOYEE",
         [&](const fs::path& from) { fs::remove(*FindFileIgnoringCase(from, "EMPLOYEE.FPT")); },
         "EMPLOYEE.FPT"},
        {"EMPLOYEE.FPT cut to its header", "EMPLOYEE",
         [&](const fs::path& from) {
             // 512 bytes keeps only the memo file's header block, so the note's block is lost.
             fs::resize_file(*FindFileIgnoringCase(from, "EMPLOYEE.FPT"), 512);
         },
         "EMPLOYEE.FPT"},
        {"EMPLOYEE.FPT cut inside its header", "EMPLOYEE",
         [&](const fs::path& from) {
             // 100 bytes is shorter than the 512-byte header itself.
             fs::resize_file(*FindFileIgnoringCase(from, "EMPLOYEE.FPT"), 100);
         },
         "EMPLOYEE.FPT"},
        {"RATES1 three records longer than its header", "RATES1",
         [&](const fs::path& from) {
             const fs::path f = dbf(from, "RATES1");
             const auto [header, record] = DbfLayout(f);
             std::string bytes = tvtest::ReadAll(f);
             // A trailing 0x1A end mark is dropped first, so the three blank records directly
             // follow the last real record and the file holds three more records than its header
             // counts.
             if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
             bytes += std::string(record * 3, ' ');
             tvtest::WriteAll(f, bytes);
         },
         "RATES1"},
    };
    int backupsNamed = 0;
    for (const Case& c : cases) {
        for (const bool fromBackup : {false, true}) {
            SCOPED_TRACE(std::string(c.what) +
                         (fromBackup ? ", from a backup" : ", from the folder"));
            ControllerFixture f;
            c.damage(f.from);
            // Each damage is imported from the folder and from a backup zipped after the damage.
            const fs::path archive = fromBackup ? f.archiveOf(f.from, "TVP001.zip") : fs::path();
            const auto before = TreeBytes(f.year);
            const bool done = fromBackup ? f.controller.importFromBackup(archive, f.accept())
                                         : f.controller.importFromThisPC(
                                               LastYearCompanies(f.last).at(0), f.accept());
            EXPECT_FALSE(done);
            ASSERT_FALSE(f.prompts.shown().empty());
            const Prompt& shown = f.prompts.shown().back();
            EXPECT_EQ(shown.icon, PromptIcon::Error) << shown.text;
            EXPECT_NE(shown.text.find(c.named), std::string::npos) << shown.text;
            EXPECT_EQ(shown.text.find("Data imported"), std::string::npos);
            // Where the company came from is what the clerk chose, never
            // the temporary folder a backup was unpacked into and that is
            // gone by now.
            EXPECT_EQ(shown.text.find("Import_"), std::string::npos) << shown.text;
            // A message need not name its source, but when it does, the name must be the archive
            // or the 2024 folder. backupsNamed requires at least one refusal of a backup to do so.
            if (shown.text.find("Last year's company in") != std::string::npos) {
                EXPECT_NE(shown.text.find("Last year's company in " +
                                          (fromBackup ? archive : f.from).string() +
                                          " cannot be imported"),
                          std::string::npos)
                    << shown.text;
                if (fromBackup) ++backupsNamed;
            }
            EXPECT_TRUE(TreeBytes(f.year) == before) << "this year's folder was changed";
            EXPECT_EQ(ReadImported(f.year / "002").name, "Empty Ltd");
        }
    }
    EXPECT_GT(backupsNamed, 0) << "no refusal of a backup named where it came from";
}

// A last-year import killed while it wrote its journal left the journal's
// hidden temporary file in the company folder for good; the next import
// or start removes it.
TEST(LastYearImportController, ALeftoverTemporaryJournalGoesAtTheNextImportOrStart) {
    ControllerFixture f;
    // A hidden file named after the restore journal, with a .tmp suffix and digits.
    const std::string leftover = "." + std::string(kRestoreJournalName) + ".tmp2718281828";
    // Its content is the start of a journal with an empty Archive value.
    tvtest::WriteAll(f.year / "002" / leftover, "[Restore]\r\nArchive=");
    ASSERT_TRUE(f.controller.importFromThisPC(LastYearCompanies(f.last).at(0), f.accept()));
    EXPECT_FALSE(fs::exists(f.year / "002" / leftover));
    EXPECT_FALSE(RestoreNeedsRecovery(f.year / "002"));

    tvtest::WriteAll(f.year / "002" / leftover, "[Restore]\r\nArchive=");
    // The leftover alone is enough to make RestoreNeedsRecovery report true.
    EXPECT_TRUE(RestoreNeedsRecovery(f.year / "002"));
    const auto before = ReadImported(f.year / "002");
    // RecoverInterruptedRestores finds the company through TALLYVANE_HOME, set to this data root.
    // It must remove the file, keep the company as it is, and say nothing of an interruption.
    const tvtest::ScopedEnv home("TALLYVANE_HOME", f.root.string());
    RecoverInterruptedRestores(tvtest::Session(), f.prompts);
    EXPECT_FALSE(fs::exists(f.year / "002" / leftover));
    EXPECT_EQ(ReadImported(f.year / "002").name, before.name);
    EXPECT_TRUE(f.prompts.shown().empty() ||
                f.prompts.shown().back().text.find("interrupted") == std::string::npos);
}

TEST(LastYearImportController, TheStartUpOfferListsFreeNumbersAndImportsEach) {
    ControllerFixture f;
    // 001 exists this year (the demonstration company): nothing to offer.
    EXPECT_TRUE(ImportableLastYearCompanies(f.year, f.last, 10).empty());
    // Copying 2024/001's files into 2024/005 makes a second last-year company whose number has no
    // folder this year. That company alone is offered, and once imported it is no longer offered.
    fs::create_directories(f.last / "005");
    for (const auto& e : fs::directory_iterator(f.from))
        if (e.is_regular_file()) fs::copy_file(e.path(), f.last / "005" / e.path().filename());
    const auto rows = ImportableLastYearCompanies(f.year, f.last, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].number, "005");
    EXPECT_EQ(f.controller.importOffered(rows, f.accept()), std::vector<std::string>{"005"});
    EXPECT_EQ(ReadImported(f.year / "005").name, "Demo Bakery Ltd");
    EXPECT_TRUE(ImportableLastYearCompanies(f.year, f.last, 10).empty());
}

// ---- Killed imports --------------------------------------------------------------------

using tvtest::ChildEnd;

// Runs the child program with the data root and kill step as arguments, capturing its output in
// `out`.
ChildEnd RunChild(const fs::path& root, long killStep, const fs::path& out) {
    return tvtest::RunChildProgram(
        {TV_LAST_YEAR_IMPORT_KILL_CHILD, root.string(), std::to_string(killStep)}, out);
}

TEST(LastYearImportKilled, LeavesTheCompanyAsItWasOrComplete) {
    TwoYears t;
    const fs::path out = t.root / "child.txt";
    const fs::path target = t.year / "002";
    const auto lastYear = tvtest::Snapshot(t.from);
    t.makeEmptyCompany("002");
    // Kill step 0 runs the import to the end and prints the step count from which the kill points
    // are drawn.
    const ChildEnd whole = RunChild(t.root, 0, out);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    long steps = 0;
    ASSERT_EQ(std::sscanf(whole.output.c_str(), "steps %ld", &steps), 1);
    ASSERT_GT(steps, 6);
    const Imported complete = ReadImported(target);
    ASSERT_EQ(complete.name, "Demo Bakery Ltd");

    // The fixed seed gives the same twelve random kill steps on every run, added to the first and
    // the last step.
    std::mt19937 gen(2024);
    std::uniform_int_distribution<long> pick(1, steps);
    std::vector<long> kills = {1, steps};
    for (int run = 0; run < 12; ++run) kills.push_back(pick(gen));
    int asBefore = 0, finished = 0;
    for (const long kill : kills) {
        fs::remove_all(target);
        t.makeEmptyCompany("002");
        const auto before = tvtest::Snapshot(target);
        const ChildEnd end = RunChild(t.root, kill, out);
        // The child must end by the signal, which shows that each kill step was reached.
        ASSERT_TRUE(end.killed) << "step " << kill << ": " << end.output;
        // What the next start or opening does.
        if (RestoreNeedsRecovery(target)) RecoverRestore(target);
        EXPECT_FALSE(RestoreNeedsRecovery(target)) << "step " << kill;
        const Imported got = ReadImported(target);
        if (got.name == "Empty Ltd") {
            ++asBefore;
            EXPECT_TRUE(tvtest::Snapshot(target) == before) << "step " << kill;
            continue;
        }
        ++finished;
        EXPECT_EQ(got.name, complete.name) << "step " << kill;
        EXPECT_EQ(got.employees.size(), complete.employees.size()) << "step " << kill;
        EXPECT_EQ(got.holsRows, complete.holsRows) << "step " << kill;
        EXPECT_EQ(got.employees.at(1).bfDays, Euro("7")) << "step " << kill;
    }
    // At least one kill must leave the company as it was, and at least one must find it finished,
    // so both outcomes are exercised.
    EXPECT_GT(asBefore, 0);
    EXPECT_GT(finished, 0);
    // Last year's company is only ever read.
    EXPECT_TRUE(tvtest::Snapshot(t.from) == lastYear);
}

}  // namespace
}  // namespace tv
