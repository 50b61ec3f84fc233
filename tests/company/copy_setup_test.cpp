// Copy Company Setup: the copy carries the typed company name, resets the
// employees, keeps or replaces the registration number, refuses what it
// must; and a copy killed at any step leaves the slot free or the copy
// whole, never a half-made company.
#include "company/copy_setup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "common/backup_test_util.h"
#include "common/child_process.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "company/restore_journal.h"
#include "data/table_names.h"
#include "platform/file_names.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"

namespace fs = std::filesystem;

namespace tv {
namespace {

struct Year {
    tvtest::TempDir dir;
    fs::path year = dir / "2025";
    Year() { EXPECT_TRUE(EnsureYearFolder(year).ok()); }
    fs::path company(const std::string& no) const { return year / no; }
};

struct CopiedCompany {
    std::string name, regNo, version;
    std::set<std::int64_t> employees;  // not deleted
    bool allEmergency = true;
    bool rosRegCleared = true;
    bool cumulativesZero = true;
};

CopiedCompany Read(const fs::path& folder) {
    CopiedCompany c;
    xbase::Database db(folder);
    auto acc = db.cursor(tbl::Account);
    if (acc.first()) {
        c.name = TrimBlanks(acc.getString(fld::CONAME));
        c.regNo = TrimBlanks(acc.getString(fld::EMPREGNO));
        c.version = TrimBlanks(acc.getString(fld::VERSION));
    }
    auto emp = db.cursor(tbl::Employee);
    for (bool ok = emp.first(); ok; ok = emp.next()) {
        c.employees.insert(emp.getInt(fld::EMPNO));
        c.allEmergency = c.allEmergency && emp.getString(fld::TAXBASIS) == "E";
        c.rosRegCleared = c.rosRegCleared && !emp.getBool(fld::ROSReg);
        c.cumulativesZero = c.cumulativesZero && emp.getMoney("CUMPAY") == Money() &&
                            emp.getMoney(fld::ATAXCREDIT) == Money();
    }
    db.closeAll();
    return c;
}

void MarkFirstEmployeeCeased(const fs::path& folder) {
    xbase::Database db(folder);
    auto emp = db.cursor(tbl::Employee);
    ASSERT_TRUE(emp.first());
    emp.edit();
    emp.setBool(fld::CEASED, true);
    emp.setMoney("CUMPAY", Money::parseOrThrow("1234.56"));
    emp.post();
    ASSERT_TRUE(emp.next());
    emp.edit();
    emp.setMoney("CUMPAY", Money::parseOrThrow("999.00"));
    emp.setBool(fld::ROSReg, true);
    emp.post();
    db.closeAll();
}

TEST(CopySetup, TheCopyCarriesTheTypedNameAndResetsTheEmployees) {
    Year y;
    MarkFirstEmployeeCeased(y.company("001"));
    const CopiedCompany source = Read(y.company("001"));
    ASSERT_GE(source.employees.size(), 2u);
    const auto before = tvtest::Snapshot(y.company("001"));

    CopySetupOptions o;
    o.toNumber = "002";
    o.companyName = "Sister Bakery Ltd";
    o.newRegNo = "7654321ka";
    o.resetRosRegistration = true;
    ASSERT_FALSE(CheckCopySetup(o, source.regNo, FreeCompanyNumbers(y.year, 5)));
    CopyCompanySetup(y.company("001"), y.year / "TVYPay", y.year, o, tv::CurrentPrompter());

    const CopiedCompany copy = Read(y.company("002"));
    EXPECT_EQ(copy.name, "Sister Bakery Ltd");  // never the label's text
    EXPECT_EQ(copy.regNo, "7654321KA");
    EXPECT_EQ(copy.version, "25.0000");
    EXPECT_EQ(copy.employees.size(), source.employees.size() - 1) << "the ceased one is dropped";
    EXPECT_TRUE(copy.allEmergency);
    EXPECT_TRUE(copy.rosRegCleared);
    EXPECT_TRUE(copy.cumulativesZero);
    // The source is untouched and no staging is left behind.
    EXPECT_EQ(tvtest::Snapshot(y.company("001")), before);
    std::error_code ec;
    EXPECT_FALSE(RestoreNeedsRecovery(y.company("002")));
    EXPECT_EQ(FreeCompanyNumbers(y.year, 3), std::vector<std::string>{"003"});

    // Retained ceased employees are reset like the others.
    o.toNumber = "003";
    o.retainCeased = true;
    o.newRegNo.clear();
    o.resetRosRegistration = false;
    CopyCompanySetup(y.company("001"), y.year / "TVYPay", y.year, o, tv::CurrentPrompter());
    const CopiedCompany kept = Read(y.company("003"));
    EXPECT_EQ(kept.employees, source.employees);
    EXPECT_EQ(kept.regNo, source.regNo);
    EXPECT_TRUE(kept.cumulativesZero);
}

TEST(CopySetup, RefusalsOfTheCopy) {
    const std::vector<std::string> free = {"002", "004"};
    struct Case {
        const char* label;
        std::string to, regNo;
        bool reset;
        const char* expected;  // "" when allowed
    };
    const Case cases[] = {
        {"allowed", "002", "", false, ""},
        {"bad number", "002", "12345", false, "Invalid Employer Registered Number."},
        {"reset without a number", "002", "", true, "To reset ROS Registration"},
        {"reset with the same number", "002", "1234567t", true, "To reset ROS Registration"},
        {"reset with a new number", "004", "7654321KA", true, ""},
        {"slot in use", "003", "", false, "Invalid slot selected for new company"},
    };
    for (const Case& c : cases) {
        CopySetupOptions o;
        o.toNumber = c.to;
        o.companyName = "Copy of Rathmore";
        o.newRegNo = c.regNo;
        o.resetRosRegistration = c.reset;
        const auto refusal = CheckCopySetup(o, "1234567T", free);
        if (std::string(c.expected).empty()) {
            EXPECT_FALSE(refusal) << c.label;
        } else {
            ASSERT_TRUE(refusal) << c.label;
            EXPECT_TRUE(refusal->text.starts_with(c.expected)) << c.label << ": " << refusal->text;
        }
    }
}

// ---- Killed copies ----------------------------------------------------------------------

using tvtest::ChildEnd;

ChildEnd RunChild(const fs::path& year, const std::string& to, long killStep, const fs::path& out) {
    return tvtest::RunChildProgram(
        {TV_COPY_SETUP_KILL_CHILD, year.string(), "001", to, std::to_string(killStep)}, out);
}

TEST(CopySetupKilled, LeavesTheSlotFreeOrTheCopyWhole) {
    Year y;
    const fs::path out = y.dir / "child.txt";
    // An uninterrupted copy says how many steps there are and what the
    // finished copy holds.
    const ChildEnd whole = RunChild(y.year, "002", 0, out);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    long steps = 0;
    ASSERT_EQ(std::sscanf(whole.output.c_str(), "steps %ld", &steps), 1);
    ASSERT_GT(steps, 6);
    const CopiedCompany complete = Read(y.company("002"));
    ASSERT_EQ(complete.name, "Sister Bakery Ltd");

    std::mt19937 gen(35);
    std::uniform_int_distribution<long> pick(1, steps);
    std::vector<long> kills;
    for (int run = 0; run < 14; ++run) kills.push_back(pick(gen));
    // The last steps come after the move is complete: the copy stays.
    kills.push_back(steps);
    int freeSlots = 0, finished = 0;
    for (const long kill : kills) {
        const std::string to = "003";
        fs::remove_all(y.company(to));
        const ChildEnd end = RunChild(y.year, to, kill, out);
        ASSERT_TRUE(end.killed) << "step " << kill << ": " << end.output;
        // What the next start or opening does.
        if (RestoreNeedsRecovery(y.company(to))) RecoverRestore(y.company(to));
        EXPECT_FALSE(RestoreNeedsRecovery(y.company(to)));
        if (!FindFileIgnoringCase(y.company(to), "ACCOUNT.DBF")) {
            ++freeSlots;
            EXPECT_EQ(FreeCompanyNumbers(y.year, 3), std::vector<std::string>{"003"})
                << "step " << kill;
            // Nothing of a table is left in the slot.
            EXPECT_TRUE(BackupContentNames(y.company(to)).empty()) << "step " << kill;
            continue;
        }
        ++finished;
        const CopiedCompany got = Read(y.company(to));
        EXPECT_EQ(got.name, complete.name) << "step " << kill;
        EXPECT_EQ(got.regNo, complete.regNo) << "step " << kill;
        EXPECT_EQ(got.employees, complete.employees) << "step " << kill;
        EXPECT_TRUE(got.allEmergency) << "step " << kill;
    }
    EXPECT_GT(freeSlots, 0);
    EXPECT_GT(finished, 0);
}

}  // namespace
}  // namespace tv
