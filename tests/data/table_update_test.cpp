// The table structure update, reindex and pack: tables created and kept in
// the catalogue's structure, data carried over a restructure, values that
// a new structure cannot hold as they are converted and listed whole, the
// data version stamped only after a clean pass, locked files reported.
#include "data/table_update.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/company_fixture.h"
#include "common/earlier_build.h"
#include "data/catalogue_tables.h"
#include "data/data_module.h"
#include "data/payment_row.h"
#include "platform/prompts.h"
#include "platform/xbase/file_util.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using tvtest::FieldsUpTo;

// What the work showed, table by table.
struct Recorder : TableUpdateProgress {
    // Modes passed to BeginPass, in call order, so a test can see which passes one RunTableUpdate
    // call ran (the rebuild test expects two).
    std::vector<int> passes;
    // Table numbers passed to TableStarted; tests compare how many there are, and the last one,
    // with kCompanyTableCount.
    std::vector<int> numbers;
    std::vector<std::string> statuses;  // "TABLE: status"
    // Name of the table most recently started; SetStatus prefixes every status it keeps with this
    // name.
    std::string current;
    void BeginPass(int mode, int) override { passes.push_back(mode); }
    void TableStarted(int number, int, const CatalogueTable& table) override {
        numbers.push_back(number);
        current = std::string(table.name);
    }
    void SetStatus(std::string_view text) override {
        // Empty texts are dropped, so statuses holds only the steps that reported something, each
        // in the form "DEPTS: Updating ...".
        if (!text.empty()) statuses.push_back(current + ": " + std::string(text));
    }
    // Counts the kept statuses that end with the given text, whatever the table. For example,
    // count("Creating ...") is the number of tables that reported being created.
    int count(std::string_view status) const {
        int n = 0;
        for (const auto& s : statuses) n += s.ends_with(status);
        return n;
    }
};

// Another program holding a table file open (the engine's open lock).
class HeldByAnotherProgram {
public:
    // Opens the file read-write and takes one byte at kOpenLockByte. Both steps are checked with
    // EXPECT, so a failure is reported but the test carries on to see what the update does.
    explicit HeldByAnotherProgram(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR)) {
        EXPECT_GE(fd_, 0) << file;
        EXPECT_TRUE(xbase::detail::TryLock(fd_, xbase::detail::kOpenLockByte, 1, true));
    }
    // Closing the descriptor ends the hold. Tests put the holder in an inner block when a later
    // step needs the file free again.
    ~HeldByAnotherProgram() { ::close(fd_); }

private:
    int fd_;
};

// Reads the whole file as raw bytes, so byte-for-byte comparisons and the list file's "\r\n" line
// ends are seen exactly as written. A file that cannot be opened reads as an empty string.
std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names of the files in a folder that the update must not leave behind.
std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        // The prefix TEMPUPD marks the update's work table, while .BAK and .new files are kept or
        // new copies beside a table. After a run that succeeds, the tests expect none of these in
        // the folder.
        if (n.starts_with("TEMPUPD") || n.ends_with(".BAK") || n.ends_with(".new"))
            out.push_back(n);
    }
    return out;
}

// The name must be in the catalogue, because the result of FindCatalogueTable is dereferenced as
// it is.
const CatalogueTable& Entry(std::string_view name) {
    return *FindCatalogueTable(name);
}

// Replaces a company table by one with the given fields (catalogue tags
// kept where their fields are still there).
void ReplaceTable(xbase::Database& db, std::string_view name,
                  const std::vector<xbase::FieldDef>& fields) {
    // Every table is closed first, so no open handle refers to the files being overwritten.
    // overwrite is set because the table already exists, and the second closeAll leaves the new
    // file unopened for whatever the test does next.
    db.closeAll();
    xbase::CreateOptions options;
    options.overwrite = true;
    db.createTable(name, fields, {}, options);
    db.closeAll();
}

std::vector<xbase::FieldDef> FieldsWith(std::string_view table, std::string_view field,
                                        xbase::FieldDef def) {
    // Starts from the catalogue's own definitions, so that only the named field differs from what
    // the update expects. Names must match exactly; when none matches, the catalogue's list comes
    // back unchanged.
    auto fields = CatalogueFieldDefs(Entry(table));
    for (auto& f : fields)
        if (f.name == field) f = def;
    return fields;
}

std::string Version(xbase::Database& db) {
    auto account = db.cursor("ACCOUNT");
    // Reads VERSION from the first ACCOUNT row. "<no row>" lets an empty ACCOUNT table show up as
    // a mismatched version instead of a failed read. Closing afterwards leaves no table open for
    // the next update.
    const std::string v = account.first() ? account.getString("VERSION") : "<no row>";
    db.closeAll();
    return v;
}

bool Matches(xbase::Database& db, std::string_view table) {
    // Compares the structure stored on disk, as readStructure returns it, with the catalogue entry
    // of the same name.
    return StructureMatchesCatalogue(Entry(table), db.readStructure(table));
}

// ---- structure check ----------------------------------------------------------

TEST(TableStructureCheck, ComparesStoredNamesWithoutRegardToCase) {
    const CatalogueTable& emp = Entry("EMPLOYEE");
    // The catalogue's own field list must match its entry before any change is tried.
    auto fields = CatalogueFieldDefs(emp);
    // Long catalogue names are held as their first ten characters.
    EXPECT_TRUE(FieldMatchesCatalogue({"CumNetTxlPay", 'N', 12, 2}, fields));
    EXPECT_TRUE(StructureMatchesCatalogue(emp, fields));
    // Every field name is lowered in place; a match afterwards shows that names are compared
    // without regard to case.
    for (auto& f : fields)
        for (char& c : f.name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(StructureMatchesCatalogue(emp, fields));

    // Each case makes one change to a fresh copy, either to the list's length or to field 12
    // (BASICPAY, checked before the change). Any one difference in count, width, decimals, type or
    // name is enough to make the structures differ.
    struct Case {
        const char* what;
        std::function<void(std::vector<xbase::FieldDef>&)> change;
    } cases[] = {
        {"a field fewer", [](auto& f) { f.pop_back(); }},
        {"an extra field",
         [](auto& f) {
             f.push_back({"OLDFIELD", 'C', 10, 0});
         }},
        {"a wider number",
         [](auto& f) {
             // Against the catalogue's N(12,2), only the width differs.
             f[12] = {"BASICPAY", 'N', 14, 2};
         }},
        {"other decimals",
         [](auto& f) {
             // Same width, only the number of decimals differs.
             f[12] = {"BASICPAY", 'N', 12, 3};
         }},
        {"another type",
         [](auto& f) {
             f[12] = {"BASICPAY", 'C', 12, 2};
         }},
        {"a renamed field",
         [](auto& f) {
             // A renamed field counts as a different field even though its type and size are
             // unchanged.
             f[12] = {"BASIC_PAY", 'N', 12, 2};
         }},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so one case's change never carries into the next.
        auto changed = CatalogueFieldDefs(emp);
        ASSERT_EQ(changed[12].name, "BASICPAY");
        c.change(changed);
        EXPECT_FALSE(StructureMatchesCatalogue(emp, changed)) << c.what;
    }
}

// ---- mode 0 ---------------------------------------------------------------------

TEST(TableUpdate, CreatesEveryTableAndFindsNothingToRestructureNextTime) {
    // createTables=false leaves the company without tables, so the first run must create all
    // kCompanyTableCount of them.
    tvtest::CompanyFixture company(/*createTables=*/false);
    ScriptedPrompter script;  // any message would fail the test
    ScopedPrompter installed(script);

    Recorder first;
    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, first, CurrentPrompter()));
    // Every table reports "Creating ..." exactly once.
    EXPECT_EQ(first.count("Creating ..."), kCompanyTableCount);
    ASSERT_EQ(first.numbers.size(), std::size_t(kCompanyTableCount));
    // The last table number equals the count of tables started.
    EXPECT_EQ(first.numbers.back(), kCompanyTableCount);
    for (const CatalogueTable& table : CompanyCatalogue()) {
        EXPECT_TRUE(Matches(company.db(), table.name)) << table.name;
        auto t = company.db().openTable(table.name);
        // The indexes must equal the catalogue's tag definitions too, not only the fields.
        EXPECT_EQ(t->tags(), CatalogueTagDefs(table)) << table.name;
    }
    // The loop opened every table; they are closed before Version reads ACCOUNT.
    company.db().closeAll();
    // A clean structure pass stamps this data version.
    EXPECT_EQ(Version(company.db()), "25.0000");

    Recorder second;
    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, second, CurrentPrompter()));
    // Over tables that already match, the second run neither creates nor restructures anything.
    EXPECT_EQ(second.count("Creating ..."), 0);
    EXPECT_EQ(second.count("Updating ..."), 0);
    EXPECT_TRUE(Leftovers(company.path()).empty());

    // The audit trail has one line per pass.
    auto log = company.db().cursor("TRANSLOG");
    // Two runs leave two audit lines.
    ASSERT_EQ(log.count(), 2u);
    log.first();
    EXPECT_EQ(log.getString("AUDACTION"), "Util");
    EXPECT_EQ(log.getString("AUDDET1"), "Rebuild Data Files");
    EXPECT_EQ(log.getString("AUDTYPE"), "G");
    company.db().closeAll();

    // Replacing files stays a per-call choice: nothing was switched off
    // for the rest of the process.
    EXPECT_THROW(CreateCatalogueTable(company.db(), Entry("DEPTS"), false), xbase::XbaseError);
    // No message was shown at any point in either run.
    EXPECT_TRUE(script.shown().empty());
}

TEST(TableUpdate, RestructureKeepsTheDataOfEveryFieldStillThere) {
    tvtest::CompanyFixture company;
    // The ACCOUNT row starts at 24.0000, so the 25.0000 read later shows that this run stamped it.
    company.addAccountRow("24.0000");
    xbase::Database& db = company.db();

    // EMPLOYEE lacks its last field and has a memo; PRSASCHEM has a field
    // the catalogue dropped; PAYMENT's gross pay was N(9,2).
    auto empFields = CatalogueFieldDefs(Entry("EMPLOYEE"));
    // EBSubDets must be the last field so that pop_back removes exactly it.
    ASSERT_EQ(empFields.back().name, "EBSubDets");
    empFields.pop_back();
    ReplaceTable(db, "EMPLOYEE", empFields);
    auto schemeFields = CatalogueFieldDefs(Entry("PRSASCHEM"));
    // The dropped field sits at position 1, between fields that are kept. Their values come
    // through at the right place only if the copy matches fields by name rather than by position.
    schemeFields.insert(schemeFields.begin() + 1, {"OLDNOTE", 'C', 20, 0});
    ReplaceTable(db, "PRSASCHEM", schemeFields);
    // GROSS_PAY is stored as N(9,2). The value 123456.78 is nine characters with two decimals, so
    // it fits both the old field and the new one and must arrive unchanged.
    ReplaceTable(db, "PAYMENT", FieldsWith("PAYMENT", "GROSS_PAY", {"GROSS_PAY", 'N', 9, 2}));
    {
        tv::CompanyAction action(db);
        auto emp = db.cursor("EMPLOYEE");
        for (int n : {1, 2, 3}) {
            emp.append();
            emp.setInt("EMPNO", n);
            // A name with a non-ASCII letter checks that text bytes are copied untouched. Record
            // 2, "Gone", is deleted below.
            emp.setString("LNAME", n == 2 ? "Gone" : "Ní Bhriain");
            emp.setString("RSINO", "123456" + std::to_string(n) + "TA");
            emp.setDate("DOB", Date::fromYmd(1980 + n, 2, 28));
            emp.setBool("DIRECTOR", n == 3);
            // Memos with a CR LF inside must come across into the new table's memo file intact.
            emp.setMemo("NOTES", "Employee " + std::to_string(n) + "\r\nStarted in sales");
            emp.post();
        }
        emp.go(2);
        // Record 2 is deleted before the update; the restructure leaves it out (see the count of 2
        // further down).
        emp.deleteRecord();
        auto scheme = db.cursor("PRSASCHEM");
        scheme.append();
        scheme.setString("PROVID", "ABC");
        scheme.setString("OLDNOTE", "dropped");
        scheme.setString("SCHEMEREF", "SR100");
        scheme.post();
        auto pay = db.cursor("PAYMENT");
        pay.append();
        pay.setInt("EMPNO", 1);
        pay.setDecimal("GROSS_PAY", "123456.78");
        pay.post();
        action.commit();
        db.closeAll();
    }

    ScriptedPrompter script;
    ScopedPrompter installed(script);
    Recorder progress;
    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress, CurrentPrompter()));
    // Only the three altered tables report, each "Updating ..." then "Copying data ...", in this
    // order. A status from any other table would fail the comparison.
    EXPECT_EQ(progress.statuses,
              (std::vector<std::string>{"EMPLOYEE: Updating ...", "EMPLOYEE: Copying data ...",
                                        "PAYMENT: Updating ...", "PAYMENT: Copying data ...",
                                        "PRSASCHEM: Updating ...", "PRSASCHEM: Copying data ..."}));
    for (const char* t : {"EMPLOYEE", "PRSASCHEM", "PAYMENT"}) EXPECT_TRUE(Matches(db, t)) << t;
    EXPECT_TRUE(Leftovers(company.path()).empty());
    EXPECT_EQ(Version(db), "25.0000");

    auto emp = db.cursor("EMPLOYEE");
    EXPECT_EQ(emp.recordCount(), 2u);  // the deleted record is gone
    // Finding EMPNO 3 and 1 by number, and not finding 2, shows that the index was rebuilt over
    // the copied rows.
    emp.setTag("Tag1");
    ASSERT_TRUE(emp.seek(3.0));
    EXPECT_EQ(emp.getString("LNAME"), "Ní Bhriain");
    EXPECT_EQ(emp.getString("RSINO"), "1234563TA");
    EXPECT_EQ(emp.getDate("DOB"), Date::fromYmd(1983, 2, 28));
    EXPECT_TRUE(emp.getBool("DIRECTOR"));
    EXPECT_EQ(emp.getMemo("NOTES"), "Employee 3\r\nStarted in sales");
    // EBSubDets, which the update added, is blank in a row that never had it.
    EXPECT_TRUE(emp.isBlank("EBSubDets"));
    ASSERT_TRUE(emp.seek(1.0));
    EXPECT_EQ(emp.getMemo("NOTES"), "Employee 1\r\nStarted in sales");
    EXPECT_FALSE(emp.seek(2.0));

    auto scheme = db.cursor("PRSASCHEM");
    // The dropped OLDNOTE field is gone, while the fields on either side of it kept their values.
    EXPECT_FALSE(scheme.hasField("OLDNOTE"));
    scheme.setTag("Tag2");
    ASSERT_TRUE(scheme.seek("SR100"));
    EXPECT_EQ(scheme.getString("PROVID"), "ABC");

    auto pay = db.cursor("PAYMENT");
    ASSERT_TRUE(pay.first());
    EXPECT_EQ(pay.getMoney("GROSS_PAY").toString(), "123456.78");
    db.closeAll();
    EXPECT_TRUE(script.shown().empty());
}

// An audit trail from before it held the whole payment gains the payment
// fields it lacked: its rows keep what they held and read the new fields
// as empty, and a payment copied after the update is copied whole.
TEST(TableUpdate, OlderAuditTrailGainsThePaymentFieldsAndOldRowsReadThemEmpty) {
    tvtest::CompanyFixture company;
    company.addAccountRow("24.0000");
    xbase::Database& db = company.db();
    // FieldsUpTo gives the catalogue's TRANSLOG fields only as far as PHI_AMT; the size check pins
    // that older structure at 122 fields.
    const auto older = FieldsUpTo("TRANSLOG", "PHI_AMT");
    ASSERT_EQ(older.size(), 122u);
    ReplaceTable(db, "TRANSLOG", older);

    // In one action, appends a payment, writes its audit line and deletes the payment, so the only
    // copy of its fields is in TRANSLOG.
    const auto writeRollBack = [&](const char* pension) {
        tv::CompanyAction action(db);
        auto pay = action.cursor("PAYMENT");
        pay.append();
        pay.setInt("EMPNO", 1);
        pay.setInt("WEEKNO", 2);
        pay.setDecimal("GROSS_PAY", "780.00");
        pay.setDecimal("PENSION", pension);
        pay.setString("PS_Note", "Week 2");
        pay.post();
        action.auditPayment("RollBack", "Rolled back to before week 2", "", "P", pay, false);
        pay.deleteRecord();
        action.commit();
    };
    // Written into the older trail: PENSION and PS_Note come back after the update as 0.00 and
    // blank, while GROSS_PAY, which the old structure held, keeps 780.00.
    writeRollBack("20.00");
    db.closeAll();

    ScriptedPrompter script;
    ScopedPrompter installed(script);
    Recorder progress;
    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress, CurrentPrompter()));
    EXPECT_TRUE(Matches(db, "TRANSLOG"));
    // The same write after the update keeps the pension of 25.00 and the note.
    writeRollBack("25.00");

    auto log = db.cursor("TRANSLOG");
    std::vector<std::string> rows;
    // Only RollBack rows are collected, in record order, so the row written before the update
    // comes first.
    for (bool ok = log.first(); ok; ok = log.next())
        if (log.getString("AUDACTION") == "RollBack")
            rows.push_back(log.getMoney("GROSS_PAY").toString() + " " +
                           log.getMoney("PENSION").toString() + " [" + log.getString("PS_Note") +
                           "] " + std::to_string(log.getInt("INSWKS2")));
    EXPECT_EQ(rows, (std::vector<std::string>{"780.00 0.00 [] 0", "780.00 25.00 [Week 2] 0"}));
    db.closeAll();
    EXPECT_TRUE(script.shown().empty());
}

// A payment table from before payments kept the employee's settings they
// were processed under gains them in the update, blank: the update keeps
// the rows as they were and knows nothing of how to read the settings
// back, which the company's opening does right after it
// (company/older_payment_settings.h).
TEST(TableUpdate, OlderPaymentsGainTheSettingsTheyWereProcessedUnderBlankForTheOpening) {
    tvtest::CompanyFixture company;
    company.addAccountRow("24.0000");
    xbase::Database& db = company.db();
    // The older PAYMENT structure ends at PHI_AMT, with 107 fields.
    const auto older = FieldsUpTo("PAYMENT", "PHI_AMT");
    ASSERT_EQ(older.size(), 107u);
    ReplaceTable(db, "PAYMENT", older);
    // One row is written into the older file before the update.
    tvtest::AddRow("PAYMENT", {{"EMPNO", 1}, {"WEEKNO", 2}, {"GROSS_PAY", Money::fromEuros(780)}});
    db.closeAll();

    ScriptedPrompter script;
    ScopedPrompter installed(script);
    Recorder progress;
    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress, CurrentPrompter()));
    EXPECT_TRUE(Matches(db, "PAYMENT"));
    auto pay = db.cursor("PAYMENT");
    ASSERT_TRUE(pay.first());
    EXPECT_EQ(pay.getMoney("GROSS_PAY"), Money::fromEuros(780));
    // The settings fields added by the update read back as nullopt: blank, not filled with
    // defaults.
    EXPECT_EQ(StoredExclusionOrder(pay), std::nullopt);
    EXPECT_EQ(StoredContract(pay), std::nullopt);
    db.closeAll();
    EXPECT_TRUE(script.shown().empty());
}

// Narrowing conversions never stop the update (a company that cannot be
// updated can never be opened again): a value the new field cannot hold
// as it is (cut, rounded, too wide) is converted and listed whole, with
// the values that could not be read at all; a value that fits is carried
// over and listed nowhere.
TEST(TableUpdate, NarrowingConvertsAValueThatDoesNotFitAndListsItWhole) {
    // Each narrowing has a value that does not fit and one that does. "Overtime at double time" is
    // cut; 123456789.00 (12 characters) becomes 0.00 while 1234567.89 (10 characters) is kept;
    // 12.345 rounds to 12.35 and is listed, while 12.340 becomes 12.34 and is not, as nothing is
    // lost; "tomorrow" is not a date and becomes blank; "yes" becomes T; 17 digits are cut to 15.
    struct Case {
        const char* table;
        xbase::FieldDef fileField;  // the field as the old file has it
        const char* value;
        const char* expected;  // the value after the update (getString)
        // nullptr means the case expects no message and no list file.
        const char* listed;    // the line of the list, or nullptr when none
    } cases[] = {
        {"LOOKUP",
         {"DESC", 'C', 30, 0},
         "Overtime at double time",
         "Overtime at",
         "LOOKUP\trecord 1\tDESC\t\"Overtime at double time       \" -> \"Overtime at\""},
        {"LOOKUP", {"DESC", 'C', 30, 0}, "Overtime", "Overtime", nullptr},
        {"OLDEMPP45",
         {"P45PAY", 'N', 14, 2},
         "123456789.00",
         "0.00",
         "OLDEMPP45\trecord 1\tP45PAY\t\"  123456789.00\" -> \"0.00\""},
        {"OLDEMPP45", {"P45PAY", 'N', 14, 2}, "1234567.89", "1234567.89", nullptr},
        {"HOLSUMM",
         {"HRS_WPD", 'N', 8, 3},
         "12.345",
         "12.35",
         "HOLSUMM\trecord 1\tHRS_WPD\t\"  12.345\" -> \"12.35\""},
        {"HOLSUMM", {"HRS_WPD", 'N', 8, 3}, "12.340", "12.34", nullptr},
        {"OLDEMPP45",
         {"PAYRUNDATE", 'C', 10, 0},
         "tomorrow",
         "",
         "OLDEMPP45\trecord 1\tPAYRUNDATE\t\"tomorrow  \" -> \"\""},  // no date
        {"OLDEMPP45", {"PAYRUNDATE", 'C', 10, 0}, "20250314", "20250314", nullptr},
        {"OLDEMPP45",
         {"PROCESSED", 'C', 3, 0},
         "yes",
         "T",
         "OLDEMPP45\trecord 1\tPROCESSED\t\"yes\" -> \"T\""},  // from its first letter
        {"OLDEMPP45", {"PROCESSED", 'C', 3, 0}, "T", "T", nullptr},
        {"DEPTS",
         {"DEPARTMENT", 'N', 20, 0},
         "12345678901234567",
         "123456789012345",
         "DEPTS\trecord 1\tDEPARTMENT\t\"   12345678901234567\" -> \"123456789012345\""},
        {"DEPTS", {"DEPARTMENT", 'N', 20, 0}, "42", "42", nullptr},
    };
    // A new company for each case, so one case's list file or converted row cannot reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.fileField.name + " = " + c.value);
        tvtest::CompanyFixture company;
        company.addAccountRow("24.0000");
        xbase::Database& db = company.db();
        // Only the one field takes its old form, which is enough to make the table differ from the
        // catalogue and be restructured.
        ReplaceTable(db, c.table, FieldsWith(c.table, c.fileField.name, c.fileField));
        {
            tv::CompanyAction action(db);
            auto t = db.cursor(c.table);
            t.append();
            // The value is written as text into the field in its old form, for example "12.345"
            // into the N(8,3) HRS_WPD.
            t.setString(c.fileField.name, c.value);
            t.post();
            action.commit();
            db.closeAll();
        }
        // Dropping EBSLINES leaves the pass a table to create after the conversion. Finding it
        // again afterwards shows that the conversion did not stop the pass.
        db.dropTable("EBSLINES");

        ScriptedPrompter script;
        ScopedPrompter installed(script);
        // A converted value is told once and listed.
        if (c.listed) script.answer(PromptButton::Ok);
        Recorder progress;
        EXPECT_TRUE(RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress,
                                   CurrentPrompter()));
        EXPECT_TRUE(db.tableExists("EBSLINES"));
        EXPECT_TRUE(Leftovers(company.path()).empty());
        EXPECT_EQ(script.shown().size(), c.listed ? 1u : 0u);
        const fs::path list = company / std::string(kConvertedValuesFileName);
        // The list file is written only when at least one value was converted.
        EXPECT_EQ(fs::exists(list), c.listed != nullptr);
        if (c.listed) {
            // One "\r\n"-ended line per value: the table, "record N", the field, the old raw value
            // quoted with its padding, then the new value. For example, "12.345" in an 8-wide
            // field shows two leading blanks, and the 30-wide text shows its trailing blanks.
            EXPECT_EQ(FileBytes(list), std::string(c.listed) + "\r\n");
            ASSERT_FALSE(script.shown().empty());
            EXPECT_EQ(script.shown()[0].icon, PromptIcon::Information);
            // With one value, the message uses the singular "1 value was".
            EXPECT_NE(script.shown()[0].text.find("1 value was"), std::string::npos)
                << script.shown()[0].text;
            // The message names the list file by its full path.
            EXPECT_NE(script.shown()[0].text.find(list.string()), std::string::npos);
        }
        EXPECT_TRUE(Matches(db, c.table));
        auto t = db.cursor(c.table);
        ASSERT_TRUE(t.first());
        EXPECT_EQ(t.getString(c.fileField.name), c.expected);
        db.closeAll();
        // Converted values do not stop the version from being stamped.
        EXPECT_EQ(Version(db), "25.0000");
    }
}

TEST(TableUpdate, UnreadableAndTooLongValuesAreConvertedAndListedWhole) {
    tvtest::CompanyFixture company;
    company.addAccountRow("24.0000");
    xbase::Database& db = company.db();
    // OLDEMPP45 in an older structure: P45TAX one digit narrower, so the
    // table is restructured.
    ReplaceTable(db, "OLDEMPP45", FieldsWith("OLDEMPP45", "P45TAX", {"P45TAX", 'N', 9, 2}));
    // Record 1's 1234.50 is carried over and not listed. The other two values cannot be read as
    // numbers, so both become 0.00 and are listed.
    const char* p45pay[] = {"1234.50", "***",
                            "12\x01\xFF"
                            "4"};  // FoxPro's overflow mark, garbage
    {
        tv::CompanyAction action(db);
        auto t = db.cursor("OLDEMPP45");
        // The rows are appended normally with a valid PAYRUNDATE; P45PAY is then overwritten
        // directly in the file below.
        for (int i = 0; i < 3; ++i) {
            t.append();
            t.setInt("EMPNO", i + 1);
            t.setDate("PAYRUNDATE", Date::fromYmd(2025, 3, 14));
            t.post();
        }
        action.commit();
        db.closeAll();
    }
    // The unreadable bytes go straight into the file, as another program
    // left them.
    {
        auto t = db.openTable("OLDEMPP45");
        const xbase::FieldInfo& f = t->fields()[std::size_t(t->fieldIndex("P45PAY"))];
        const xbase::FieldInfo& d = t->fields()[std::size_t(t->fieldIndex("PAYRUNDATE"))];
        // Header length is the 32-byte file header, plus 32 bytes per field descriptor, plus one
        // terminator byte. Record length is one deletion-flag byte plus the width of every field.
        const std::uint16_t header = 32 + 32 * std::uint16_t(t->fields().size()) + 1;
        std::uint16_t recordLength = 1;
        for (const auto& x : t->fields()) recordLength = std::uint16_t(recordLength + x.length);
        // The table is closed before its bytes are written through a separate stream.
        db.closeAll();
        std::fstream file(db.tablePath("OLDEMPP45"),
                          std::ios::in | std::ios::out | std::ios::binary);
        for (int i = 0; i < 3; ++i) {
            std::string v = p45pay[i];
            // Left-pads with blanks to the field width, since number fields are held
            // right-aligned. For example, "***" in the 10-wide P45PAY becomes seven blanks then
            // "***", exactly as the list quotes it below.
            v.insert(0, std::size_t(f.length) - v.size(), ' ');
            // Record i (counting from 0) starts at header + i * recordLength; the field's offset
            // within the record is then added.
            file.seekp(header + i * recordLength + f.offset);
            file.write(v.data(), std::streamsize(v.size()));
        }
        // Record 3's date field gets "2025XX14": eight characters, but not a date. This gives a
        // third value from a second field of the same record.
        file.seekp(header + 2 * recordLength + d.offset);
        file.write("2025XX14", 8);
    }
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    script.answer(PromptButton::Ok);
    Recorder progress;
    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress, CurrentPrompter()));
    // One message covers all three converted values.
    ASSERT_EQ(script.shown().size(), 1u) << "told once";
    // "3 values": the two P45PAY values and the date. Record 1 was carried over and is not
    // counted.
    EXPECT_NE(script.shown()[0].text.find("3 values"), std::string::npos) << script.shown()[0].text;
    EXPECT_EQ(Version(db), "25.0000");
    {
        auto t = db.cursor("OLDEMPP45");
        ASSERT_TRUE(t.go(1));
        EXPECT_EQ(t.getString("P45PAY"), "1234.50");
        ASSERT_TRUE(t.go(2));
        EXPECT_EQ(t.getString("P45PAY"), "0.00");
        ASSERT_TRUE(t.go(3));
        EXPECT_EQ(t.getString("P45PAY"), "0.00");
        EXPECT_TRUE(t.getDate("PAYRUNDATE").isBlank());
        db.closeAll();
    }
    const std::string list = FileBytes(company / std::string(kConvertedValuesFileName));
    // The old value is quoted with its padding, and the unprintable bytes appear in the list as \x
    // escapes.
    EXPECT_NE(list.find("OLDEMPP45\trecord 2\tP45PAY\t\"       ***\" -> \"0.00\""),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("OLDEMPP45\trecord 3\tP45PAY\t\"     12\\x01\\xFF4\" -> \"0.00\""),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("OLDEMPP45\trecord 3\tPAYRUNDATE\t\"2025XX14\" -> \"\""), std::string::npos)
        << list;

    // Texts a narrowing cuts: the update goes on, and each is listed whole
    // after the values listed before.
    company.db().closeAll();
    // DESC is stored 30 wide, wider than the catalogue's field, so long texts must be cut.
    ReplaceTable(db, "LOOKUP", FieldsWith("LOOKUP", "DESC", {"DESC", 'C', 30, 0}));
    {
        tv::CompanyAction action(db);
        auto t = db.cursor("LOOKUP");
        // "Fits" is carried over and not counted. The other two are cut to 12 characters:
        // "Overtime at " reads back as "Overtime at", and the other becomes "Sunday premi".
        for (const char* v : {"Overtime at double time", "Fits", "Sunday premium at double time"}) {
            t.append();
            t.setString("DESC", v);
            t.post();
        }
        action.commit();
        db.closeAll();
    }
    ScriptedPrompter cut;
    // A new prompter for the second run, again with one OK queued.
    ScopedPrompter again(cut);
    cut.answer(PromptButton::Ok);
    // The same Recorder is reused; it only ever appends.
    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress, CurrentPrompter()));
    ASSERT_EQ(cut.shown().size(), 1u);
    EXPECT_NE(cut.shown()[0].text.find("2 values were too long"), std::string::npos)
        << cut.shown()[0].text;
    // When every converted value was only too long, the message says nothing of unreadable values.
    EXPECT_EQ(cut.shown()[0].text.find("unreadable"), std::string::npos) << cut.shown()[0].text;
    {
        auto t = db.cursor("LOOKUP");
        ASSERT_TRUE(t.go(1));
        EXPECT_EQ(t.getString("DESC"), "Overtime at");
        ASSERT_TRUE(t.go(2));
        EXPECT_EQ(t.getString("DESC"), "Fits");
        ASSERT_TRUE(t.go(3));
        EXPECT_EQ(t.getString("DESC"), "Sunday premi");
        db.closeAll();
    }
    const std::string both = FileBytes(company / std::string(kConvertedValuesFileName));
    // rfind(list, 0) == 0 checks that the file still starts with the first run's lines, so a later
    // run adds to the list instead of rewriting it.
    EXPECT_EQ(both.rfind(list, 0), 0u) << "the earlier lines are kept";
    // The new lines follow in record order, and record 2 ("Fits") is absent.
    EXPECT_EQ(both.substr(list.size()),
              "LOOKUP\trecord 1\tDESC\t\"Overtime at double time       \" -> \"Overtime at\"\r\n"
              "LOOKUP\trecord 3\tDESC\t\"Sunday premium at double time \" -> \"Sunday "
              "premi\"\r\n");
    EXPECT_EQ(Version(db), "25.0000");
}

TEST(TableUpdate, TableInUseIsReportedAndTheVersionLeftUnstamped) {
    tvtest::CompanyFixture company;
    company.addAccountRow("24.0000");
    xbase::Database& db = company.db();
    db.closeAll();
    // Dropping EBSLINES gives the pass a table to create after the locked DEPTS, so its presence
    // later shows the pass continued.
    db.dropTable("EBSLINES");
    const fs::path dbf = db.tablePath("DEPTS");
    // The holder lives to the end of the test, across the whole run.
    HeldByAnotherProgram holder(dbf);

    ScriptedPrompter script;
    ScopedPrompter installed(script);
    script.answer(PromptButton::Ok);
    Recorder progress;
    // A table that cannot be restructured makes the run return false.
    EXPECT_FALSE(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress, CurrentPrompter()));
    ASSERT_EQ(script.shown().size(), 1u);
    // Prefix check: the warning text begins with "Error num: ".
    EXPECT_EQ(script.shown()[0].text.rfind("Error num: ", 0), 0u) << script.shown()[0].text;
    EXPECT_EQ(script.shown()[0].icon, PromptIcon::Warning);
    EXPECT_TRUE(db.tableExists("EBSLINES"));  // the pass went on
    // After a pass with an error, the version keeps its old value.
    EXPECT_EQ(Version(db), "24.0000");
    // The attempt is still on record.
    auto log = db.cursor("TRANSLOG");
    // The run still wrote its one audit line even though it failed.
    EXPECT_EQ(log.count(), 1u);
    db.closeAll();
}

TEST(TableUpdate, WorkTableIsClaimedExclusively) {
    tvtest::CompanyFixture company;
    xbase::Database& db = company.db();
    auto fields = CatalogueFieldDefs(Entry("DEPTS"));
    // The extra field forces DEPTS through a restructure, and so through the work table.
    fields.push_back({"OLDFIELD", 'C', 5, 0});
    ReplaceTable(db, "DEPTS", fields);
    {
        tv::CompanyAction action(db);
        auto d = db.cursor("DEPTS");
        d.append();
        d.setInt("REF", 7);
        d.setString("DEPARTMENT", "Accounts");
        d.post();
        action.commit();
    }
    // A work table that another program is writing is never touched.
    xbase::CreateOptions options;
    // Default options create TEMPUPD in the company folder, the name the update uses for its work
    // table.
    db.createTable("TEMPUPD", {{"OTHER", 'C', 10, 0}}, {}, options);
    db.closeAll();
    const fs::path work = company / "TEMPUPD.DBF";
    const fs::path dbf = db.tablePath("DEPTS");
    // Both files' bytes are taken before the run, so it can be checked afterwards that neither was
    // written.
    const std::string workBefore = FileBytes(work), deptsBefore = FileBytes(dbf);
    {
        // Held only inside this block. After it, the same file stands as one left behind by a
        // program that stopped.
        HeldByAnotherProgram holder(work);
        ScriptedPrompter script;
        ScopedPrompter installed(script);
        script.answer(PromptButton::Ok);
        Recorder progress;
        EXPECT_FALSE(RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress,
                                    CurrentPrompter()));
        ASSERT_EQ(script.shown().size(), 1u);
        // Prefix check: the message starts with "Error creating file " followed by the work
        // table's path.
        EXPECT_EQ(script.shown()[0].text.rfind("Error creating file " + work.string(), 0), 0u)
            << script.shown()[0].text;
        EXPECT_EQ(FileBytes(work), workBefore);
        EXPECT_EQ(FileBytes(dbf), deptsBefore);
    }
    // Left behind by a program that stopped, it is replaced.
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    Recorder progress;
    // With nothing holding it, the stale work table is replaced and the restructure completes with
    // the row kept.
    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress, CurrentPrompter()));
    EXPECT_TRUE(Matches(db, "DEPTS"));
    EXPECT_FALSE(fs::exists(work));
    auto d = db.cursor("DEPTS");
    ASSERT_TRUE(d.first());
    EXPECT_EQ(d.getString("DEPARTMENT"), "Accounts");
    db.closeAll();
}

// A restructure stopped between moving the new memo file in and moving
// the new records file in: the kept old files are put back, then the
// table is restructured again.
TEST(TableUpdate, InterruptedSwapIsUndoneBeforeTheNextUpdate) {
    tvtest::CompanyFixture company;
    xbase::Database& db = company.db();
    // EMPLOYEE without its last field differs from the catalogue, so the next update restructures
    // it.
    auto fields = CatalogueFieldDefs(Entry("EMPLOYEE"));
    fields.pop_back();
    ReplaceTable(db, "EMPLOYEE", fields);
    {
        tv::CompanyAction action(db);
        auto emp = db.cursor("EMPLOYEE");
        emp.append();
        emp.setInt("EMPNO", 5);
        emp.setMemo("NOTES", "The note written before the update");
        emp.post();
        action.commit();
        db.closeAll();
    }
    // The .BAK copies are taken after the note was written, so they hold the old files as the
    // stopped swap had kept them.
    fs::copy_file(company / "EMPLOYEE.FPT", company / "EMPLOYEE.FPT.BAK");
    fs::copy_file(company / "EMPLOYEE.DBF", company / "EMPLOYEE.DBF.BAK");
    // The work table of the stopped swap, its memo file already moved
    // over the table's: the same memo block holds another text there.
    tvtest::TempDir scratchFolder;
    {
        xbase::Database scratch(scratchFolder.path());
        scratch.createTable("TEMPUPD", CatalogueFieldDefs(Entry("EMPLOYEE")));
        auto c = scratch.cursor("TEMPUPD");
        c.append();
        c.setMemo("NOTES", "Another text in the new memo file");
        c.post();
        scratch.closeAll();
    }
    // The work table's records file goes into the company folder, and its memo file goes over
    // EMPLOYEE.FPT, as if that move had already been made.
    fs::copy_file(scratchFolder / "TEMPUPD.DBF", company / "TEMPUPD.DBF");
    fs::copy_file(scratchFolder / "TEMPUPD.FPT", company / "EMPLOYEE.FPT",
                  fs::copy_options::overwrite_existing);

    ScriptedPrompter script;
    ScopedPrompter installed(script);
    Recorder progress;
    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress, CurrentPrompter()));
    EXPECT_TRUE(script.shown().empty());
    EXPECT_TRUE(Leftovers(company.path()).empty());
    EXPECT_TRUE(Matches(db, "EMPLOYEE"));
    auto emp = db.cursor("EMPLOYEE");
    ASSERT_TRUE(emp.first());
    EXPECT_EQ(emp.getInt("EMPNO"), 5);
    // Reading the original note shows the kept memo file was put back; the moved-in one would have
    // given the other text.
    EXPECT_EQ(emp.getMemo("NOTES"), "The note written before the update");
    db.closeAll();
}

// Kept copies beside a table whose swap had completed (no work table left)
// are only leftovers: the table keeps its current data.
TEST(TableUpdate, CopiesKeptByACompletedSwapAreDiscarded) {
    tvtest::CompanyFixture company;
    xbase::Database& db = company.db();
    {
        tv::CompanyAction action(db);
        auto d = db.cursor("DEPTS");
        d.append();
        d.setString("DEPARTMENT", "Old");
        d.post();
        action.commit();
        db.closeAll();
    }
    // The kept copy holds "Old"; the table is then edited to "Current", and no TEMPUPD file
    // exists.
    fs::copy_file(db.tablePath("DEPTS"), company / "DEPTS.DBF.BAK");
    {
        tv::CompanyAction action(db);
        auto d = db.cursor("DEPTS");
        d.first();
        d.edit();
        d.setString("DEPARTMENT", "Current");
        d.post();
        action.commit();
        db.closeAll();
    }
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    Recorder progress;
    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress, CurrentPrompter()));
    // The .BAK file is removed, and the table keeps "Current", not the copy's value.
    EXPECT_TRUE(Leftovers(company.path()).empty());
    auto d = db.cursor("DEPTS");
    ASSERT_TRUE(d.first());
    EXPECT_EQ(d.getString("DEPARTMENT"), "Current");
    db.closeAll();
}

// An update stopped right after its new table took the table's name: the
// new table is kept only when its file is whole.  One that lost records
// (its file cut short) is replaced by the kept old files, which hold every
// row, and the next update restructures the table again.
fs::path g_stopFolder;
// A type of its own, so EXPECT_THROW can tell the hook's stop apart from anything the update
// itself throws.
struct Stopped {};
void StopOnceSwappedIn() {
    // Throws when the work table no longer exists but DEPTS.DBF.BAK does: the new table has taken
    // DEPTS's name while the old files are still kept.
    if (!fs::exists(g_stopFolder / "TEMPUPD.DBF") && fs::exists(g_stopFolder / "DEPTS.DBF.BAK"))
        throw Stopped{};
}

TEST(TableUpdate, ASwappedInTableThatIsNotWholeIsReplacedByTheKeptOldOne) {
    tvtest::CompanyFixture company;
    company.addAccountRow("24.0000");
    xbase::Database& db = company.db();
    auto fields = CatalogueFieldDefs(Entry("DEPTS"));
    fields.push_back({"OLDFIELD", 'C', 5, 0});
    // The extra field makes DEPTS differ from the catalogue, so the run restructures it and the
    // hook gets its chance.
    ReplaceTable(db, "DEPTS", fields);
    {
        tv::CompanyAction action(db);
        auto d = db.cursor("DEPTS");
        for (int ref = 1; ref <= 5; ++ref) {
            d.append();
            d.setInt("REF", ref);
            d.setString("DEPARTMENT", "Dept " + std::to_string(ref));
            d.post();
        }
        action.commit();
        db.closeAll();
    }
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    Recorder progress;
    // Set before the hook is installed, because the hook reads it.
    g_stopFolder = company.path();
    detail::g_tableUpdateStepHook = StopOnceSwappedIn;
    EXPECT_THROW(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress, CurrentPrompter()),
        Stopped);
    // Cleared right away, so the later runs in this test, and any other test, go through
    // unstopped.
    detail::g_tableUpdateStepHook = nullptr;
    db.closeAll();
    const fs::path dbf = db.tablePath("DEPTS");
    // The stop came after the swap, so DEPTS on disk already has the catalogue's structure.
    ASSERT_TRUE(Matches(db, "DEPTS"));
    // The new file loses its last record, as a disk that did not keep it.
    fs::resize_file(dbf, fs::file_size(dbf) - 10);

    // Called directly: it finds the shortened file and puts the kept old files back.
    RecoverInterruptedRestructure(company.path(), CurrentPrompter());
    EXPECT_TRUE(Leftovers(company.path()).empty());
    // The old field count, including OLDFIELD, shows the old structure is back in place.
    EXPECT_EQ(db.readStructure("DEPTS").size(), fields.size()) << "the old table is back";
    auto rows = [&] {
        std::vector<std::string> out;
        auto d = db.cursor("DEPTS");
        for (bool ok = d.first(); ok; ok = d.next()) out.push_back(d.getString("DEPARTMENT"));
        db.closeAll();
        return out;
    };
    const std::vector<std::string> all = {"Dept 1", "Dept 2", "Dept 3", "Dept 4", "Dept 5"};
    // All five rows come from the kept old files.
    EXPECT_EQ(rows(), all);

    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kStructureUpdate, progress, CurrentPrompter()));
    EXPECT_TRUE(Matches(db, "DEPTS"));
    EXPECT_EQ(rows(), all);
    EXPECT_TRUE(script.shown().empty()) << DescribePrompt(script.shown().front());
}

// ---- modes 1, 2, 3 and 4 -----------------------------------------------------------

TEST(TableUpdate, ReindexRebuildsEveryIndexAndReportsATableInUse) {
    tvtest::CompanyFixture company;
    xbase::Database& db = company.db();
    {
        tv::CompanyAction action(db);
        auto d = db.cursor("DEPTS");
        // Appended out of REF order, so after DEPTS.CDX is removed, Tag1's first row is REF 1 only
        // if the index was rebuilt.
        for (int ref : {3, 1, 2}) {
            d.append();
            d.setInt("REF", ref);
            d.post();
        }
        action.commit();
        db.closeAll();
    }
    fs::remove(company / "DEPTS.CDX");
    // ACCOUNT has no tags, so this stray index file must be removed rather than rebuilt.
    std::ofstream(company / "ACCOUNT.CDX")
        << "not an index of this program";  // ACCOUNT has no tags
    const fs::path locked = db.tablePath("PAYMENT");
    HeldByAnotherProgram holder(locked);

    ScriptedPrompter script;
    ScopedPrompter installed(script);
    script.answer(PromptButton::Ok);
    Recorder progress;
    EXPECT_FALSE(
        RunTableUpdate(tvtest::Session().Data(), kReindexTables, progress, CurrentPrompter()));
    // A single message, for the locked PAYMENT only.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "Unable to recreate index for " + locked.string());
    // Every table was started even though one was locked.
    EXPECT_EQ(progress.numbers.size(), std::size_t(kCompanyTableCount));  // went on to the end
    EXPECT_TRUE(fs::exists(company / "PAYMENT.CDX"));                     // left to its holder
    // The stray ACCOUNT index was removed.
    EXPECT_FALSE(fs::exists(company / "ACCOUNT.CDX"));
    auto d = db.cursor("DEPTS");
    d.setTag("Tag1");
    ASSERT_TRUE(d.first());
    EXPECT_EQ(d.getInt("REF"), 1);
    db.closeAll();
}

TEST(TableUpdate, PackRemovesDeletedRecordsAndRebuildRunsBothPasses) {
    tvtest::CompanyFixture company;
    company.addAccountRow("24.0000");
    xbase::Database& db = company.db();
    {
        tv::CompanyAction action(db);
        auto d = db.cursor("DEPTS");
        for (int ref : {1, 2, 3}) {
            d.append();
            d.setInt("REF", ref);
            d.post();
        }
        // Record 2 is deleted, so the pack has something to remove.
        d.go(2);
        d.deleteRecord();
        action.commit();
        db.closeAll();
    }
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    Recorder pack;
    EXPECT_TRUE(RunTableUpdate(tvtest::Session().Data(), kPackTables, pack, CurrentPrompter()));
    auto d = db.cursor("DEPTS");
    // The deleted record is gone after the pack.
    EXPECT_EQ(d.recordCount(), 2u);
    auto log = db.cursor("TRANSLOG");
    ASSERT_TRUE(log.last());
    // The newest audit line is the pack's.
    EXPECT_EQ(log.getString("AUDDET1"), "Files compacted, deleted records removed");
    db.closeAll();

    Recorder rebuild;
    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kRebuildTables, rebuild, CurrentPrompter()));
    // kRebuildTables runs kStructureUpdate then kReindexTables, in that order, as two passes
    // reported through BeginPass.
    EXPECT_EQ(rebuild.passes, (std::vector<int>{kStructureUpdate, kReindexTables}));
    // The structure pass inside the rebuild stamps the version.
    EXPECT_EQ(Version(db), "25.0000");
    EXPECT_TRUE(script.shown().empty());
}

TEST(TableUpdate, AnonymisedAuditTrailGetsItsTwoTags) {
    tvtest::TempDir anonFolder;
    // The anonymised database belongs to the session's data; here it is pointed at a temporary
    // folder.
    xbase::Database& anon = tvtest::Session().Data().AnonData();
    anon.setFolder(anonFolder.path());
    CreateCatalogueTable(anon, Entry("TRANSLOG"), false);
    {
        tv::CompanyAction action(anon);
        auto log = anon.cursor("TRANSLOG");
        // Written so that the smaller EMPNO, 10, is the second record, while the PPS number
        // 2222222BA is in the first.
        for (auto [emp, pps] : {std::pair{20, "2222222BA"}, std::pair{10, "9999999ZA"}}) {
            log.append();
            log.setInt("EMPNO", emp);
            log.setString("PPSNUM", pps);
            log.post();
        }
        action.commit();
        anon.closeAll();
    }
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    Recorder progress;
    EXPECT_TRUE(
        RunTableUpdate(tvtest::Session().Data(), kAnonymisedIndex, progress, CurrentPrompter()));
    {
        // The table is opened by the mixed-case name "Translog".
        auto log = anon.cursor("Translog");
        log.setTag("ANON1");
        ASSERT_TRUE(log.first());
        // Under ANON1 the first row has EMPNO 10, even though it was written second.
        EXPECT_EQ(log.getInt("EMPNO"), 10);
        log.setTag("ANON2");
        ASSERT_TRUE(log.first());
        // Under ANON2 the first row has the PPS number 2222222BA.
        EXPECT_EQ(log.getString("PPSNUM"), "2222222BA");
        anon.closeAll();
    }
    const fs::path dbf = anon.tablePath("Translog");
    {
        // The lock is held only for the direct reindex call below.
        HeldByAnotherProgram holder(dbf);
        // One OK is queued on the same prompter, which showed nothing during the run.
        script.answer(PromptButton::Ok);
        // Called directly with the prompter, the reindex returns false and names the held file.
        EXPECT_FALSE(ReindexAnonymisedTransLog(anon, script));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Unable to recreate index for " + dbf.string());
    }
    // Resets the folder set at the start of the test before anonFolder goes out of scope.
    anon.setFolder({});
}

}  // namespace
}  // namespace tv
