// Copy Company Setup: the copy carries the typed company name, resets the
// employees, keeps or replaces the registration number, refuses what it
// must; and a copy killed at any step leaves the slot free or the copy
// whole, never a half-made company.
#include "company/copy_setup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "common/backup_test_util.h"
#include "common/child_process.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "company/restore_journal.h"
#include "data/catalogue.h"
#include "data/catalogue_tables.h"
#include "data/table_names.h"
#include "data/table_update.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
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

CopiedCompany ReadCopied(const fs::path& folder) {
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
    const CopiedCompany source = ReadCopied(y.company("001"));
    ASSERT_GE(source.employees.size(), 2u);
    const auto before = tvtest::Snapshot(y.company("001"));

    CopySetupOptions o;
    o.toNumber = "002";
    o.companyName = "Sister Bakery Ltd";
    o.newRegNo = "7654321ka";
    o.resetRosRegistration = true;
    ASSERT_FALSE(CheckCopySetup(o, source.regNo, FreeCompanyNumbers(y.year, 5)));
    CopyCompanySetup(y.company("001"), y.year / "TVYPay", y.year, o, tv::CurrentPrompter());

    const CopiedCompany copy = ReadCopied(y.company("002"));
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
    const CopiedCompany kept = ReadCopied(y.company("003"));
    EXPECT_EQ(kept.employees, source.employees);
    EXPECT_EQ(kept.regNo, source.regNo);
    EXPECT_TRUE(kept.cumulativesZero);
}

// The company's departments as an earlier build wrote them, with a name
// wider than the field now holds: the structure update cuts it.
const std::string kLongDepartment = "Bakery and Confectionery";

void MakeDepartmentsOfAnEarlierBuild(const fs::path& folder) {
    std::vector<xbase::FieldDef> fields = CatalogueFieldDefs(*FindCatalogueTable(tbl::Depts));
    for (auto& f : fields)
        if (f.name == "DEPARTMENT") f.length = 40;
    xbase::Database db(folder);
    db.dropTable(tbl::Depts);
    db.createTable(tbl::Depts, fields, CatalogueTagDefs(*FindCatalogueTable(tbl::Depts)));
    auto c = db.cursor(tbl::Depts);
    c.append();
    c.setInt("REF", 1);
    c.setString("DEPARTMENT", kLongDepartment);
    c.post();
    db.closeAll();
}

// How often the list of converted values names the cut department.
int TimesListed(const fs::path& company) {
    const std::string list = tvtest::ReadBytes(company / std::string(kConvertedValuesFileName));
    int n = 0;
    for (auto at = list.find(kLongDepartment); at != std::string::npos;
         at = list.find(kLongDepartment, at + 1))
        ++n;
    return n;
}

// The staged update cut a value of the source's earlier build and listed
// it in the staging folder, which then went: the clerk was never told.  It
// is told as an opening tells it, and listed once in the new company.
TEST(CopySetup, AValueTheUpdateCutsInTheCopyIsToldAndListedInTheNewCompany) {
    Year y;
    MakeDepartmentsOfAnEarlierBuild(y.company("001"));
    ScriptedPrompter told;
    ScopedPrompter installed(told);
    told.answer(PromptButton::Ok);
    CopySetupOptions o;
    o.toNumber = "002";
    o.companyName = "Sister Bakery Ltd";
    CopyCompanySetup(y.company("001"), y.year / "TVYPay", y.year, o, tv::CurrentPrompter());

    ASSERT_EQ(told.shown().size(), 1u);
    const fs::path list = y.company("002") / std::string(kConvertedValuesFileName);
    EXPECT_EQ(told.shown()[0].icon, PromptIcon::Information);
    EXPECT_NE(told.shown()[0].text.find("1 value was too long"), std::string::npos)
        << told.shown()[0].text;
    EXPECT_NE(told.shown()[0].text.find(list.string()), std::string::npos);
    EXPECT_EQ(TimesListed(y.company("002")), 1);
    xbase::Database db(y.company("002"));
    auto depts = db.cursor(tbl::Depts);
    ASSERT_TRUE(depts.first());
    EXPECT_EQ(depts.getString("DEPARTMENT"), "Bakery and Conf");
    db.closeAll();
    // Told once: the next opening has nothing more to tell.
    EXPECT_FALSE(TellUntoldConvertedValues(y.company("002"), tv::CurrentPrompter()));
}

// A number whose folder holds a company's tables without ACCOUNT.DBF was
// offered as free, and the copy replaced those tables.
TEST(CopySetup, AFolderHoldingTablesWithoutTheCompanyRecordIsNeverAFreeNumber) {
    Year y;
    fs::create_directories(y.company("002"));
    for (const auto& e : fs::directory_iterator(y.company("001")))
        if (e.is_regular_file()) fs::copy_file(e.path(), y.company("002") / e.path().filename());
    fs::remove(*FindFileIgnoringCase(y.company("002"), "ACCOUNT.DBF"));
    const auto before = tvtest::FilesBelow(y.company("002"));

    EXPECT_EQ(FreeCompanyNumbers(y.year, 3), std::vector<std::string>{"003"});
    CopySetupOptions o;
    o.toNumber = "002";
    o.companyName = "Sister Bakery Ltd";
    try {
        CopyCompanySetup(y.company("001"), y.year / "TVYPay", y.year, o, tv::CurrentPrompter());
        ADD_FAILURE() << "copied over the tables";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("ACCOUNT.DBF) is missing"), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(tvtest::FilesBelow(y.company("002")) == before);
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
    const CopiedCompany complete = ReadCopied(y.company("002"));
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
        const CopiedCompany got = ReadCopied(y.company(to));
        EXPECT_EQ(got.name, complete.name) << "step " << kill;
        EXPECT_EQ(got.regNo, complete.regNo) << "step " << kill;
        EXPECT_EQ(got.employees, complete.employees) << "step " << kill;
        EXPECT_TRUE(got.allEmergency) << "step " << kill;
    }
    EXPECT_GT(freeSlots, 0);
    EXPECT_GT(finished, 0);
}

// Killed anywhere, the staged update included, the copy of a source that
// holds a value the update cuts leaves the slot free with nothing to tell,
// or the whole copy with the value listed once and told.
TEST(CopySetupKilled, AValueTheUpdateCutsIsToldOnceTheCopyIsThere) {
    Year y;
    MakeDepartmentsOfAnEarlierBuild(y.company("001"));
    const fs::path out = y.dir / "child.txt";
    const ChildEnd whole = RunChild(y.year, "002", 0, out);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    ASSERT_NE(whole.output.find("told: 1 value was too long"), std::string::npos) << whole.output;
    const auto stepsAt = whole.output.find("steps ");
    ASSERT_NE(stepsAt, std::string::npos) << whole.output;
    const long steps = std::atol(whole.output.c_str() + stepsAt + 6);
    ASSERT_GT(steps, 6);
    ASSERT_EQ(TimesListed(y.company("002")), 1);

    // The last steps are those of telling; the others drawn with a fixed seed.
    std::vector<long> kills = {steps, steps - 1, steps - 2};
    std::mt19937 gen(66);
    std::uniform_int_distribution<long> pick(1, steps);
    for (int run = 0; run < 10; ++run) kills.push_back(pick(gen));
    int freeSlots = 0, finished = 0;
    for (const long kill : kills) {
        SCOPED_TRACE("killed before step " + std::to_string(kill));
        const fs::path target = y.company("003");
        fs::remove_all(target);
        const ChildEnd end = RunChild(y.year, "003", kill, out);
        ASSERT_TRUE(end.killed) << end.output;
        // What the next start and opening do.
        if (RestoreNeedsRecovery(target)) RecoverRestore(target);
        ScriptedPrompter opening([](const std::string&) {});
        ScopedPrompter installed(opening);
        opening.answer(PromptButton::Ok);
        TellUntoldConvertedValues(target, tv::CurrentPrompter());
        std::string toldTexts = end.output;
        for (const std::string& t : opening.shownTexts()) toldTexts += "\ntold: " + t;
        if (!FindFileIgnoringCase(target, "ACCOUNT.DBF")) {
            ++freeSlots;
            EXPECT_TRUE(opening.shown().empty());
            EXPECT_FALSE(FindFileIgnoringCase(target, kConvertedValuesFileName));
            EXPECT_FALSE(FindFileIgnoringCase(target, kUntoldValuesFileName));
            continue;
        }
        ++finished;
        EXPECT_EQ(ReadCopied(target).name, "Sister Bakery Ltd");
        EXPECT_EQ(TimesListed(target), 1);
        EXPECT_NE(toldTexts.find("told: 1 value was too long"), std::string::npos) << toldTexts;
        EXPECT_FALSE(FindFileIgnoringCase(target, kUntoldValuesFileName));
    }
    EXPECT_GT(freeSlots, 0);
    EXPECT_GT(finished, 0);
}

}  // namespace
}  // namespace tv
