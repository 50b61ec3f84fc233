// The first start: the year folder with its working folders, the template
// company and the demonstration company made where missing and never
// overwritten; the template in the catalogue's structure with the 2025 tax
// calendar and the Irish bank list; the demonstration employees with valid
// identifiers and their accented names intact.
#include "company/first_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "common/test_session.h"
#include "common/test_support.h"
#include "data/catalogue.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "data/table_update.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "rules/edition.h"
#include "rules/iban_sepa.h"
#include "rules/identifiers.h"
#include "rules/reference_lists.h"
#include "rules/tax_calendar.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

using tvtest::ReadBytes;

// Every file below `root` with its content and modification time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> SnapshotWithTimes(
    const fs::path& root) {
    // Keys are paths relative to `root`; a folder gets a trailing slash and an empty entry, so an
    // added or removed empty folder still changes the map. A file carries its bytes and its last
    // write time, so a rewrite with the same content is still caught through the time.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        if (e.is_directory())
            out[rel + "/"] = {"", {}};
        else
            out[rel] = {ReadBytes(e.path()), fs::last_write_time(e.path())};
    }
    return out;
}

// A year folder made by a first start, shared by the tests that only read it.
class FirstStartFolder : public ::testing::Test {
protected:
    // Each test gets its own temporary home, and EnsureYearFolder is called on the year path
    // directly, with no environment variable or prompter. A failed first start stops the test with
    // the first listed problem, or with an empty message when none was listed.
    void SetUp() override {
        year = home.path() / "2025";
        const FirstStartResult result = EnsureYearFolder(year);
        ASSERT_TRUE(result.ok()) << (result.problems.empty() ? "" : result.problems.front());
    }
    tvtest::TempDir home;
    fs::path year;
};

// Unlike the fixture, this test goes through EnsureDataRoot with TALLYVANE_HOME pointed at an
// empty temporary folder, and a successful first start must show the user no prompt at all.
TEST(FirstStart, EmptyHomeGetsFoldersTemplateAndDemoCompany) {
    tvtest::TempDir home;
    tvtest::ScopedEnv scoped("TALLYVANE_HOME", home.path().string());
    ScriptedPrompter prompter;
    ScopedPrompter scopedPrompter(prompter);
    ASSERT_TRUE(EnsureDataRoot(tv::CurrentPrompter()));
    EXPECT_TRUE(prompter.shown().empty());

    // The year folder is 2025 below the home. The five folders checked are the three working
    // folders and the two company folders, TVYPay for the template and 001 for the demonstration
    // company.
    const fs::path year = home.path() / "2025";
    for (const char* folder : {"Import", "Backups", "Output", "TVYPay", "001"})
        EXPECT_TRUE(fs::is_directory(year / folder)) << folder;
    // Both companies must hold every table the company catalogue lists. Only the table names are
    // checked here; a later test compares the structures.
    for (const char* company : {"TVYPay", "001"}) {
        xbase::Database db(year / company);
        for (const CatalogueTable& t : CompanyCatalogue())
            EXPECT_TRUE(db.tableExists(t.name)) << company << " " << t.name;
    }
    // No staging folder is left behind.
    for (const auto& e : fs::directory_iterator(year))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

// A second run over a complete folder must report nothing created and leave every path, byte and
// modification time as it was, so no file is rewritten even with the same content.
TEST_F(FirstStartFolder, SecondStartChangesNothing) {
    const auto before = SnapshotWithTimes(year);
    const FirstStartResult again = EnsureYearFolder(year);
    EXPECT_TRUE(again.ok());
    // A streamed gtest message is evaluated only when the expectation fails, so front() is reached
    // only when created holds at least one entry.
    EXPECT_TRUE(again.created.empty()) << again.created.front();
    EXPECT_EQ(SnapshotWithTimes(year), before);
}

// The second start must add only what is missing, leave every existing table byte for byte, and
// keep what the user changed.
TEST_F(FirstStartFolder, MissingFoldersAndTablesAreAddedAndExistingOnesKept) {
    // A template table lost, the Output folder removed, and a demonstration
    // company the user has worked in.
    fs::remove(year / "TVYPay" / "LOOKUP.DBF");
    fs::remove(year / "TVYPay" / "LOOKUP.CDX");
    fs::remove_all(year / "Output");
    {
        // The braces end this database and its cursor before the second start opens the same
        // folder.
        xbase::Database db(year / "001");
        auto acc = db.cursor("ACCOUNT");
        ASSERT_TRUE(acc.first());
        acc.edit();
        // This is a name the user typed; the check at the end shows the demonstration company was
        // kept as the user left it, not filled in again.
        acc.setString("CONAME", "My Own Bakery");
        acc.post();
    }
    // These byte copies are taken before the second start, so comparing them afterwards shows that
    // the existing template and demonstration tables were not rewritten.
    const std::string templateAccount = ReadBytes(year / "TVYPay" / "ACCOUNT.DBF");
    const std::string demoEmployees = ReadBytes(year / "001" / "EMPLOYEE.DBF");

    // `created` names what was added relative to the year folder: a folder by its name, and a
    // table by company folder and table name without extension. Removing LOOKUP.DBF and LOOKUP.CDX
    // gives the single entry TVYPay/LOOKUP. The set comparison ignores order.
    const FirstStartResult result = EnsureYearFolder(year);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(std::set<std::string>(result.created.begin(), result.created.end()),
              (std::set<std::string>{"Output", "TVYPay/LOOKUP"}));
    EXPECT_TRUE(fs::exists(year / "TVYPay" / "LOOKUP.DBF"));
    EXPECT_EQ(ReadBytes(year / "TVYPay" / "ACCOUNT.DBF"), templateAccount);
    EXPECT_EQ(ReadBytes(year / "001" / "EMPLOYEE.DBF"), demoEmployees);
    xbase::Database db(year / "001");
    auto acc = db.cursor("ACCOUNT");
    ASSERT_TRUE(acc.first());
    EXPECT_EQ(acc.getString("CONAME"), "My Own Bakery");
}

// The 001 folder exists but holds only a stray LOOKUP.DBF and a file of the user's own, with no
// ACCOUNT table. The first start must build the demonstration company around them, keep both
// files' bytes, and write at least five employees.
TEST(FirstStart, DemoFolderWithoutCompanyRecordIsCompletedWithoutOverwriting) {
    tvtest::TempDir home;
    const fs::path year = home.path() / "2025";
    fs::create_directories(year / "001");
    std::ofstream(year / "001" / "LOOKUP.DBF") << "left by someone";
    std::ofstream(year / "001" / "notes.txt") << "mine";

    const FirstStartResult result = EnsureYearFolder(year);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(ReadBytes(year / "001" / "LOOKUP.DBF"), "left by someone");
    EXPECT_EQ(ReadBytes(year / "001" / "notes.txt"), "mine");
    xbase::Database db(year / "001");
    auto emp = db.cursor("EMPLOYEE");
    EXPECT_GE(emp.count(), 5u);
}

// A regular file where the year folder belongs makes the folder impossible to create.
// EnsureYearFolder reports this through its result, and EnsureDataRoot returns false after exactly
// one warning whose text names the year.
TEST(FirstStart, UnwritableRootIsReportedNotThrown) {
    tvtest::TempDir home;
    std::ofstream(home.path() / "2025") << "a file where the year folder belongs";
    const FirstStartResult result = EnsureYearFolder(home.path() / "2025");
    EXPECT_FALSE(result.ok());

    tvtest::ScopedEnv scoped("TALLYVANE_HOME", home.path().string());
    ScriptedPrompter prompter;
    ScopedPrompter scopedPrompter(prompter);
    // The scripted Ok is the answer that dismisses the one warning expected.
    prompter.answer(PromptButton::Ok);
    EXPECT_FALSE(EnsureDataRoot(tv::CurrentPrompter()));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].icon, PromptIcon::Warning);
    EXPECT_NE(prompter.shown()[0].text.find("2025"), std::string::npos);
}

// ---- The template ---------------------------------------------------------------

TEST_F(FirstStartFolder, TemplateTablesAreInTheCatalogueStructure) {
    // Each table's structure read from the template is compared with its catalogue entry.
    xbase::Database db(year / "TVYPay");
    for (const CatalogueTable& t : CompanyCatalogue())
        EXPECT_TRUE(StructureMatchesCatalogue(t, db.readStructure(t.name))) << t.name;
    // closeAll releases the template's files before they are copied.
    db.closeAll();

    // The structure update over a copy of it creates and restructures
    // nothing.
    tvtest::TempDir copy;
    // Only the top level of TVYPay is copied, and the update runs over the copy, so the year
    // folder itself is never touched.
    for (const auto& e : fs::directory_iterator(year / "TVYPay"))
        fs::copy_file(e.path(), copy / e.path().filename().string());
    // Recorder keeps each non-empty status the update reports. An update that finds nothing to
    // create or restructure is expected to report none.
    struct Recorder : TableUpdateProgress {
        std::vector<std::string> statuses;
        void SetStatus(std::string_view text) override {
            if (!text.empty()) statuses.emplace_back(text);
        }
    } progress;
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    // The shared session's data path points at the copy only for the update. It is then closed and
    // cleared, so later tests that use the session do not start on this path.
    tvtest::Session().Data().SetDataPath(copy.path());
    const bool ok = RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress, prompter);
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath({});
    EXPECT_TRUE(ok);
    // As above, front() in the message is evaluated only when statuses is not empty.
    EXPECT_TRUE(progress.statuses.empty()) << progress.statuses.front();
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(FirstStartFolder, TemplateAccountHasNewCompanyDefaults) {
    xbase::Database db(year / "TVYPay");
    auto acc = db.cursor("ACCOUNT");
    // The template holds exactly one ACCOUNT record. Its employer number is blank for the user to
    // fill, its next employee number is set, and it has no employees.
    ASSERT_EQ(acc.count(), 1u);
    ASSERT_TRUE(acc.first());
    EXPECT_EQ(acc.getString("VERSION"), kDataVersion);
    EXPECT_EQ(acc.getString("PAYS_OPT"), "2");
    EXPECT_EQ(acc.getString("USE_SEPA"), "Y");
    EXPECT_EQ(acc.getInt("PAYINTER"), 1);
    EXPECT_EQ(acc.getDate("RPN_LDate"), Date::fromYmd(2024, 11, 1));
    EXPECT_EQ(acc.getDate("Sub_LDate"), Date::fromYmd(2024, 11, 1));
    EXPECT_TRUE(acc.getString("EMPREGNO").empty());
    EXPECT_FALSE(acc.isBlank("NEXTEMP"));
    EXPECT_EQ(db.cursor("EMPLOYEE").count(), 0u);
}

TEST_F(FirstStartFolder, TaxCalendarIsThatOf2025) {
    for (const char* company : {"TVYPay", "001"}) {
        SCOPED_TRACE(company);
        xbase::Database db(year / company);
        auto cal = db.cursor("TAXCAL");
        // 53 rows: 52 full weeks from 1 January make 364 days, so week 53 is the single day 31
        // December left in a 365-day year.
        ASSERT_EQ(cal.count(), 53u);
        // The opening test: the first row starts in 2025.
        ASSERT_TRUE(cal.first());
        EXPECT_EQ(cal.getDate("DATE_START").year(), 2025);

        struct Week {
            int week, month;
            Date start, end;
        };
        // In these samples a week takes the month in which it starts. Week 5 runs from 29 January
        // into February yet is month 1, while week 6 from 5 February is month 2; week 44 does the
        // same across October and November.
        const Week samples[] = {
            {1, 1, Date::fromYmd(2025, 1, 1), Date::fromYmd(2025, 1, 7)},
            {5, 1, Date::fromYmd(2025, 1, 29), Date::fromYmd(2025, 2, 4)},
            {6, 2, Date::fromYmd(2025, 2, 5), Date::fromYmd(2025, 2, 11)},
            {44, 10, Date::fromYmd(2025, 10, 29), Date::fromYmd(2025, 11, 4)},
            {52, 12, Date::fromYmd(2025, 12, 24), Date::fromYmd(2025, 12, 30)},
            {53, 12, Date::fromYmd(2025, 12, 31), Date::fromYmd(2025, 12, 31)},
        };
        // Each sample is found by key rather than by position, so a wrong row order in the file
        // cannot hide a wrong date.
        cal.setTag("Tag1");
        for (const Week& w : samples) {
            ASSERT_TRUE(cal.seek(static_cast<double>(w.week))) << w.week;
            EXPECT_EQ(cal.getInt("MONTHNO"), w.month) << w.week;
            EXPECT_EQ(cal.getDate("DATE_START"), w.start) << w.week;
            EXPECT_EQ(cal.getDate("DATE_END"), w.end) << w.week;
        }
        // Weeks follow each other without gap or overlap, each within the
        // weeks of its month, none processed yet.
        Date expectedStart = Date::fromYmd(2025, 1, 1);
        int expectedWeek = 1;
        // The walk goes in the table's record order, which must run from week 1 to week 53. Each
        // start must be the day after the previous end, and after the last row expectedStart must
        // be 1 January 2026, so the calendar ends with no day left over.
        for (bool ok = cal.first(); ok && !cal.eof(); ok = cal.next(), ++expectedWeek) {
            const int week = static_cast<int>(cal.getInt("WEEKNO"));
            EXPECT_EQ(week, expectedWeek);
            EXPECT_EQ(cal.getDate("DATE_START"), expectedStart) << week;
            expectedStart = cal.getDate("DATE_END").addDays(1);
            const int month = static_cast<int>(cal.getInt("MONTHNO"));
            // Only weeks 1 to 52 are held to FirstWeekOfMonth and LastWeekOfMonth. Week 53, the
            // one-day week of 31 December, is not checked against them.
            if (week < 53) {
                EXPECT_GE(week, FirstWeekOfMonth(month));
                EXPECT_LE(week, LastWeekOfMonth(month));
            }
            EXPECT_FALSE(cal.getBool("WEEK_UPD") || cal.getBool("FN_UPDATE") ||
                         cal.getBool("MTH_UPDATE"));
        }
        EXPECT_EQ(expectedStart, Date::fromYmd(2026, 1, 1));
    }
}

// The BANKS table is compared with the SEPA bank table in both directions: every Irish BIC of the
// table is present, and no other BIC is.
TEST_F(FirstStartFolder, BankListHoldsTheIrishBanksOfTheBicTable) {
    xbase::Database db(year / "TVYPay");
    auto banks = db.cursor("BANKS");
    // A BIC that appeared twice in BANKS would keep only its last row here.
    std::map<std::string, std::pair<std::string, std::string>> byBic;  // BIC -> (NSC, bank)
    for (bool ok = banks.first(); ok && !banks.eof(); ok = banks.next())
        byBic[banks.getString("BIC")] = {banks.getString("NSC"), banks.getString("BANK")};
    std::size_t irish = 0;
    for (const SepaBank& b : SepaBankList) {
        // Characters five and six of a BIC are its country code. A non-Irish entry of the SEPA
        // table must be absent from the list.
        if (b.bic.substr(4, 2) != "IE") {
            EXPECT_FALSE(byBic.count(std::string(b.bic))) << b.bic;
            continue;
        }
        ++irish;
        ASSERT_TRUE(byBic.count(std::string(b.bic))) << b.bic;
        // The stored bank name must be the table's name cut to its first 30 characters.
        EXPECT_EQ(byBic[std::string(b.bic)].second, std::string(b.name).substr(0, 30));
        const std::string nsc = byBic[std::string(b.bic)].first;
        // A sort code may be blank; when present it must be exactly six digits.
        EXPECT_TRUE(nsc.empty() ||
                    (nsc.size() == 6 && nsc.find_first_not_of("0123456789") == std::string::npos))
            << b.bic << " " << nsc;
    }
    // Every Irish BIC has been found and no foreign one, so matching sizes also rule out rows
    // whose BIC is not in the SEPA table at all.
    EXPECT_EQ(byBic.size(), irish);
}

// ---- The demonstration company ------------------------------------------------------

TEST_F(FirstStartFolder, DemoCompanyRecord) {
    // The demonstration company has one ACCOUNT record with a real name, an employer number in the
    // expected format, and a valid Irish IBAN that agrees with its BIC.
    xbase::Database db(year / "001");
    auto acc = db.cursor("ACCOUNT");
    ASSERT_EQ(acc.count(), 1u);
    ASSERT_TRUE(acc.first());
    EXPECT_EQ(acc.getString("VERSION"), kDataVersion);
    EXPECT_FALSE(acc.getString("CONAME").empty());
    EXPECT_NE(acc.getString("CONAME"), "New Company");
    EXPECT_TRUE(IsEmpRegNoFormat(acc.getString("EMPREGNO"))) << acc.getString("EMPREGNO");
    EXPECT_TRUE(IsValidIBAN(acc.getString("IBAN")));
    // 22 characters is the length of an Irish IBAN, so a valid IBAN of another country fails here.
    EXPECT_EQ(acc.getString("IBAN").size(), 22u);
    EXPECT_TRUE(IBANMatchesBIC(acc.getString("BIC"), acc.getString("IBAN")));

    // The last row in Tag1 order gives the EMPNO that NEXTEMP must exceed by one; for example, 6
    // when that row is employee 5.
    auto emp = db.cursor("EMPLOYEE");
    emp.setTag("Tag1");
    ASSERT_TRUE(emp.last());
    EXPECT_EQ(acc.getInt("NEXTEMP"), emp.getInt("EMPNO") + 1);
}

// Each demonstration employee is checked row by row, with the employee's name attached to every
// failure through SCOPED_TRACE.
TEST_F(FirstStartFolder, DemoEmployeesHaveValidIdentifiersAnd2025TaxDetails) {
    xbase::Database db(year / "001");
    auto emp = db.cursor("EMPLOYEE");
    auto hist = db.cursor("EMPHIST");
    hist.setTag("Tag1");
    auto banks = db.cursor("BANKS");
    banks.setTag("Tag1");
    const std::uint32_t count = emp.count();
    EXPECT_GE(count, 5u);
    EXPECT_LE(count, 6u);
    // `ppsns` collects each PPS number so that the end can show none is repeated. `intervals`
    // collects pay periods, which across all employees must be exactly the codes F, M and W.
    std::set<std::string> ppsns, intervals;
    for (bool ok = emp.first(); ok && !emp.eof(); ok = emp.next()) {
        const std::string who = emp.getString("FNAME") + " " + emp.getString("LNAME");
        SCOPED_TRACE(who);
        const std::string ppsn = emp.getString("RSINO");
        EXPECT_TRUE(IsValidPPSN(ppsn)) << ppsn;
        ppsns.insert(ppsn);
        EXPECT_FALSE(emp.getString("EMPL_ID").empty());
        const std::string iban = emp.getString("IBAN");
        EXPECT_TRUE(IsValidIBAN(iban)) << iban;
        EXPECT_EQ(iban.size(), 22u);
        EXPECT_TRUE(IBANMatchesBIC(emp.getString("BIC"), iban));
        // The sort code is in the bank list with the same BIC, so the IBAN
        // generation finds it.
        ASSERT_TRUE(banks.seek(emp.getString("SORTCODE")));
        EXPECT_EQ(banks.getString("BIC"), emp.getString("BIC"));

        // Every demonstration employee is on tax basis C with a positive tax credit and one of
        // three cut-offs. STD_RATE and HI_RATE hold 20 and 40, USCRATE1 to USCRATE4 hold four
        // percentages, and AUCUTOF1 to AUCUTOF3 hold the three cut-offs between those four rates.
        EXPECT_EQ(emp.getString("TAXBASIS"), "C");
        EXPECT_GT(emp.getMoney("ATAXCREDIT"), Money::fromEuros(0));
        const Money cutOff = emp.getMoney("ACUTOFF1");
        EXPECT_TRUE(cutOff == Money::fromEuros(44000) || cutOff == Money::fromEuros(48000) ||
                    cutOff == Money::fromEuros(53000));
        EXPECT_EQ(emp.getMoney("STD_RATE"), Money::fromEuros(20));
        EXPECT_EQ(emp.getMoney("HI_RATE"), Money::fromEuros(40));
        EXPECT_EQ(emp.getMoney("USCRATE1"), Money::parseOrThrow("0.5"));
        EXPECT_EQ(emp.getMoney("USCRATE2"), Money::fromEuros(2));
        EXPECT_EQ(emp.getMoney("USCRATE3"), Money::fromEuros(3));
        EXPECT_EQ(emp.getMoney("USCRATE4"), Money::fromEuros(8));
        EXPECT_EQ(emp.getMoney("AUCUTOF1"), Money::fromEuros(12012));
        EXPECT_EQ(emp.getMoney("AUCUTOF2"), Money::fromEuros(27382));
        EXPECT_EQ(emp.getMoney("AUCUTOF3"), Money::fromEuros(70044));
        EXPECT_FALSE(emp.getBool("CLASSJ") || emp.getBool("DIRECTOR") || emp.getBool("CEASED"));
        EXPECT_GT(emp.getMoney("BASICPAY"), Money::fromEuros(0));
        intervals.insert(emp.getString("PAYPERIOD"));
        // Counties as the employee form stores them (upper case).
        bool known = false;
        // Each county name is upper-cased byte by byte with toupper on unsigned char, which in the
        // default C locale changes only ASCII letters, and is then compared with the stored
        // COUNTY.
        for (std::string_view c : CountyNames) {
            std::string upper(c);
            for (char& ch : upper)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            known = known || upper == emp.getString("COUNTY");
        }
        EXPECT_TRUE(known) << emp.getString("COUNTY");
        // Each employee must have a history row, found by seeking the employee number on Tag1.
        EXPECT_TRUE(hist.seek(static_cast<double>(emp.getInt("EMPNO"))));
    }
    // The set's size equals the employee count only when no two employees share a PPS number.
    EXPECT_EQ(ppsns.size(), count);
    EXPECT_EQ(intervals, (std::set<std::string>{"F", "M", "W"}));
}

// The accented name must come back unchanged through the cursor and be stored as single bytes in
// the file.
TEST_F(FirstStartFolder, AccentedNameReadsBackAndIsStoredInWindows1252) {
    xbase::Database db(year / "001");
    auto emp = db.cursor("EMPLOYEE");
    emp.setTag("Tag1");
    // Employee 1 is the demonstration employee with the accented name.
    ASSERT_TRUE(emp.seek(1.0));
    EXPECT_EQ(emp.getString("FNAME"), "Seán");
    EXPECT_EQ(emp.getString("LNAME"), "Ó Súilleabháin");
    db.closeAll();
    // One byte per accented letter in the file: "Se\xE1n", "\xD3 S\xFAilleabh\xE1in".
    const std::string bytes = ReadBytes(year / "001" / "EMPLOYEE.DBF");
    // The trailing space in the search shows that the first name's field is padded with blanks
    // after the last letter.
    EXPECT_NE(bytes.find("Se\xE1n "), std::string::npos);
    EXPECT_NE(bytes.find("\xD3 S\xFAilleabh\xE1in"), std::string::npos);
}

}  // namespace
}  // namespace tv
