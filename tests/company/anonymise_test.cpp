// The anonymised copy of a company: no byte of it holds a person's name,
// PPSN, IBAN, address, date of birth or e-mail address from the company,
// deleted records and rows of employees no longer on file included; the
// company itself is untouched; the placeholders follow the counters.
#include "company/anonymise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/backup_test_util.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "data/catalogue.h"
#include "data/table_names.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/values/codepage.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "rules/identifiers.h"

namespace fs = std::filesystem;

namespace tv {
namespace {

using tvtest::Snapshot;

// Fields whose values identify a person, by kind.  Deliberately this
// test's own list, not the anonymiser's.
const std::set<std::string> kNameFields = {"FNAME",     "LNAME",      "ACCNAME",
                                           "NEXTOFKIN", "CONTACTNAM", "SHORTNAME",
                                           "ISSUEDBY",  "APPROVEDBY", "CONTACT"};
const std::set<std::string> kPpsnFields = {"RSINO", "PPSNUM", "OLD_PPSN"};
const std::set<std::string> kAddressFields = {"ADDR1",     "ADDR2",     "ADDR3",
                                              "EIRCODE",   "POSTCODE",  "BANKADDR1",
                                              "BANKADDR2", "BANKADDR3", "BANKADDR4"};
const std::set<std::string> kOtherFields = {
    "IBAN",  "EMAIL_GEN", "EMAIL_PS", "COMPEMAIL", "EMAIL",   "CSO_EMAIL", "SMTP_FRM", "PS_BCC",
    "PHONE", "MOBILE",    "PHONENO",  "PASSWORD",  "SMTP_PW", "EPIN_PS",   "ACCNO"};
// A sort code names a bank branch, which the program's own directory of
// branches (BANKS) lists as well; it is replaced in the employee's record
// but is no personal value to look for.

// Kept free text naming "Ann Loy", and what the copy keeps of it: the
// names go as whole words, the same letters inside other words stay.
constexpr const char* kShortNameAudit = "Ann Loy: Annual, employed";
constexpr const char* kShortNameAuditCopy = "[removed] [removed]: Annual, employed";
constexpr const char* kShortNameError = "PPSN of LOY, ann not found; Loyalty check";
constexpr const char* kShortNameErrorCopy = "PPSN of [removed], [removed] not found; Loyalty check";

// Whether `bytes` hold `word` with no letter or digit (nor a byte of a
// character beyond ASCII) right before or after it.
bool HoldsWord(const std::string& bytes, const std::string& word) {
    const auto letter = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x80 || std::isalnum(b) != 0;
    };
    for (std::size_t at = bytes.find(word); at != std::string::npos;
         at = bytes.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !letter(bytes[at - 1])) && (end == bytes.size() || !letter(bytes[end])))
            return true;
    }
    return false;
}

struct Fixture {
    tvtest::TempDir dir;
    fs::path year = dir / "2025";
    fs::path company = year / "001";

    Fixture() {
        const FirstStartResult made = EnsureYearFolder(year);
        EXPECT_TRUE(made.ok());
        AddPrivateRows();
    }

    // What the demonstration company lacks: a deleted employee, a former
    // surname in the audit trail, a person in held and benefit
    // submission lines who is no longer on file, notes and comments, the
    // company's password and contacts, and an employee whose names are
    // shorter than four letters, met in kept free text beside words that
    // hold the same letters.
    void AddPrivateRows() {
        xbase::Database db(company);
        {
            auto emp = db.cursor(tbl::Employee);
            emp.append();
            emp.setInt(fld::EMPNO, 8);
            emp.setString(fld::FNAME, "Ann");
            emp.setString(fld::LNAME, "Loy");
            emp.setString(fld::RSINO, PPSNFromNumber(2468013));
            emp.post();
            auto log = db.cursor(tbl::TransLog);
            log.append();
            log.setInt(fld::EMPNO, 8);
            log.setString(fld::AUDTYPE, "S");
            log.setString(fld::AUDDET1, kShortNameAudit);
            log.post();
            auto e = db.cursor(tbl::RosErrors);
            e.append();
            e.setString("Desc", kShortNameError);
            e.post();
        }
        {
            auto emp = db.cursor(tbl::Employee);
            emp.append();
            emp.setInt(fld::EMPNO, 7);
            emp.setString(fld::FNAME, "Deirdre");
            emp.setString(fld::LNAME, "Fitzgibbon");
            emp.setString(fld::RSINO, PPSNFromNumber(7654321));
            emp.setString(fld::ADDR1, "22 Quay Street");
            emp.setString(fld::EIRCode, "H91 K2P3");
            emp.setDate(fld::DOB, Date::fromYmd(1979, 9, 23));
            emp.setString(fld::EMAIL_PS, "deirdre.f@example.net");
            emp.setString(fld::IBAN, "IE29BOFI90001710027952");
            emp.setString(fld::NEXTOFKIN, "Padraig Fitzgibbon");
            emp.setString(fld::EPIN_PS, "pin4471");
            emp.setMemo(fld::NOTES, "Call Padraig Fitzgibbon first");
            emp.post();
            emp.deleteRecord();
        }
        {
            auto log = db.cursor(tbl::TransLog);
            log.append();
            log.setInt(fld::EMPNO, 1);
            log.setString(fld::AUDTYPE, "X");
            log.setString(fld::LNAME, "Oldsurname-Maiden");
            log.setString(fld::FNAME, "Seán");
            log.setString(fld::PPSNUM, PPSNFromNumber(6204317));
            log.setString(fld::AUDDET1,
                          "Surname was Oldsurname-Maiden, PPSN " + PPSNFromNumber(6204317));
            log.setString(fld::AUDUSER, "jkavanagh");
            log.post();
        }
        for (std::string_view table : {tbl::PrsLHold, tbl::EbsLines}) {
            auto c = db.cursor(table);
            c.append();
            c.setInt(fld::EMPNO, 950);
            c.setString(fld::LNAME, "Brennan-Packed");
            c.setString(fld::FNAME, "Ruairí");
            c.setString(fld::PPSNUM, PPSNFromNumber(1112223));
            c.setString(fld::ADDR1, "3 Harbour View");
            c.setDate(fld::DOB, Date::fromYmd(1970, 1, 30));
            c.post();
        }
        {
            auto d = db.cursor(tbl::Discip);
            d.append();
            d.setInt(fld::EMPNO, 1);
            d.setString(fld::DETAILS, "Meeting with Grainne Hession about lateness");
            d.setString(fld::ISSUEDBY, "Margaret Kinsella");
            d.post();
            auto h = db.cursor(tbl::Hols);
            h.append();
            h.setInt(fld::EMPNO, 2);
            h.setString(fld::COMMENTS, "Wedding of sister Niamh");
            h.post();
            auto e = db.cursor(tbl::RosErrors);
            e.append();
            e.setString("Desc", "PPSN " + PPSNFromNumber(6204317) + " of Fitzgibbon not found");
            e.post();
            auto n = db.cursor(tbl::NoRpn);
            n.append();
            n.setString(fld::PPSNUM, PPSNFromNumber(7654321));
            n.post();
        }
        {
            auto acc = db.cursor(tbl::Account);
            ASSERT_TRUE(acc.first());
            acc.edit();
            acc.setString(fld::PASSWORD, "Hunt3r!x");
            acc.setString(fld::CONTACTNAM, "Margaret Kinsella");
            acc.setString(fld::COMPEMAIL, "accounts@rathmorebakes.ie");
            acc.setString(fld::SMTP_PW, "smtpSecret9");
            acc.post();
        }
        db.closeAll();
    }

    // Every personal value the company holds, read back from its tables.
    std::set<std::string> PersonalValues() {
        std::set<std::string> out = {"Grainne Hession", "Wedding of sister Niamh", "jkavanagh"};
        xbase::Database db(company);
        for (const CatalogueTable& t : CompanyCatalogue()) {
            if (!db.tableExists(t.name) || SameNameIgnoringCase(t.name, tbl::Banks)) continue;
            auto c = db.cursor(t.name);
            c.setShowDeleted(true);
            for (bool ok = c.first(); ok; ok = c.next()) {
                for (const auto& f : c.table().fields()) {
                    const std::string name = UpperAscii(f.name);
                    if (c.isBlank(f.name)) continue;
                    if (name == "DOB") {
                        out.insert(c.getDate(f.name).toDtos());
                        continue;
                    }
                    const std::string v = TrimBlanks(c.getString(f.name));
                    // A name of any length; other values from four
                    // characters (a short code turns up by chance).
                    if (kNameFields.count(name) ||
                        (v.size() >= 4 && (kPpsnFields.count(name) || kAddressFields.count(name) ||
                                           kOtherFields.count(name))))
                        out.insert(v);
                }
            }
        }
        db.closeAll();
        return out;
    }
};

std::string Anonymise(Fixture& f, AnonymiseSeeds seeds = {5, 17}) {
    return PrepareAnonymisedCopy(f.company, f.year, "001", seeds).string();
}

TEST(AnonymisedCopy, NoByteOfTheCopyHoldsAPersonalValue) {
    Fixture f;
    const auto before = Snapshot(f.company);
    const std::set<std::string> values = f.PersonalValues();
    // The fixture does reach every kind: names, PPSNs, IBANs, addresses,
    // dates of birth, e-mail addresses.
    for (const char* expected :
         {"Fitzgibbon", "Brennan-Packed", "Oldsurname-Maiden", "Seán", "IE29BOFI90001710027952",
          "22 Quay Street", "3 Harbour View", "19790923", "19700130", "deirdre.f@example.net",
          "Margaret Kinsella", "Hunt3r!x", "Ann", "Loy"})
        EXPECT_TRUE(values.count(expected)) << expected;
    EXPECT_TRUE(values.count(PPSNFromNumber(1112223)));

    const fs::path copy = Anonymise(f);
    int files = 0;
    for (const auto& e : fs::directory_iterator(copy)) {
        ++files;
        const std::string bytes = tvtest::ReadAll(e.path());
        for (const std::string& v : values) {
            // A short name is looked for as a word: its letters turn up
            // inside other words ("Annual") and in the files' own bytes.
            for (const std::string& form : {v, Utf8ToCp1252(v), UpperAscii(Utf8ToCp1252(v))})
                EXPECT_FALSE(form.size() < 4 ? HoldsWord(bytes, form)
                                             : bytes.find(form) != std::string::npos)
                    << e.path().filename() << " holds \"" << v << "\"";
        }
    }
    EXPECT_GT(files, 30);
    // The company's own files are as they were; no staging is left.
    EXPECT_EQ(Snapshot(f.company), before);
    EXPECT_FALSE(fs::exists(f.year / "AON001.part"));
    EXPECT_FALSE(fs::exists(f.year / "AON001.source"));
}

TEST(AnonymisedCopy, PlaceholdersFollowTheCountersAndKeepTheRecords) {
    Fixture f;
    const fs::path copy = Anonymise(f, {5, 17});
    xbase::Database db(copy);
    auto emp = db.cursor(tbl::Employee);
    emp.setShowDeleted(true);
    std::map<std::int64_t, std::pair<std::string, bool>> byNo;
    for (bool ok = emp.first(); ok; ok = emp.next()) {
        byNo[emp.getInt(fld::EMPNO)] = {emp.getString(fld::RSINO), emp.deleted()};
        EXPECT_EQ(emp.getMoney(fld::STARTSAL), Money());
        EXPECT_EQ(emp.getMoney(fld::CURSAL), Money());
        EXPECT_EQ(emp.getMoney(fld::LSTINCAMT), Money());
        if (!emp.isBlank(fld::DOB)) {
            EXPECT_EQ(emp.getDate(fld::DOB).month(), 7);
        }
    }
    // Employee-number order: the first employee has the first suffix and
    // the first anonymous PPSN; the deleted one is still there, deleted.
    ASSERT_TRUE(byNo.count(1));
    EXPECT_EQ(byNo[1].first, PPSNFromNumber(17));
    ASSERT_TRUE(byNo.count(7));
    EXPECT_TRUE(byNo[7].second);
    emp.setShowDeleted(true);
    ASSERT_TRUE(emp.first());
    while (emp.getInt(fld::EMPNO) != 1) ASSERT_TRUE(emp.next());
    EXPECT_EQ(emp.getString(fld::FNAME), "Firstname0000005");
    EXPECT_EQ(emp.getString(fld::LNAME), "Surname0000005");
    EXPECT_EQ(emp.getString(fld::ACCNAME), "Surname0000005");

    // The same person keeps one anonymous PPSN in every table.
    auto log = db.cursor(tbl::TransLog);
    bool found = false;
    for (bool ok = log.first(); ok; ok = log.next())
        if (log.getString(fld::AUDTYPE) == "X") {
            found = true;
            EXPECT_EQ(log.getString(fld::PPSNUM), PPSNFromNumber(17));
            EXPECT_EQ(log.getString(fld::LNAME), "Surname0000005");
            EXPECT_EQ(log.getString(fld::AUDDET1).find("Oldsurname"), std::string::npos);
        }
    EXPECT_TRUE(found);
    // Short names leave kept free text as whole words only.
    std::vector<std::string> audits;
    for (bool ok = log.first(); ok; ok = log.next())
        if (log.getInt(fld::EMPNO) == 8) audits.push_back(log.getString(fld::AUDDET1));
    EXPECT_EQ(audits, std::vector<std::string>{kShortNameAuditCopy});
    std::vector<std::string> errors;
    auto rosErrors = db.cursor(tbl::RosErrors);
    for (bool ok = rosErrors.first(); ok; ok = rosErrors.next())
        errors.push_back(rosErrors.getString("Desc"));
    EXPECT_TRUE(std::find(errors.begin(), errors.end(), kShortNameErrorCopy) != errors.end())
        << ::testing::PrintToString(errors);

    auto acc = db.cursor(tbl::Account);
    ASSERT_TRUE(acc.first());
    EXPECT_EQ(acc.getString(fld::ANONDATA), "Y");
    EXPECT_TRUE(acc.getString(fld::CONAME).starts_with("ANON "));
    EXPECT_EQ(acc.getString(fld::PASSWORD), "");
    EXPECT_EQ(db.cursor(tbl::NoRpn).recordCount(), 0u);
    // The bank branch directory is the program's, copied as it is.
    {
        xbase::Database source(f.company);
        auto was = source.cursor(tbl::Banks);
        auto now = db.cursor(tbl::Banks);
        ASSERT_EQ(was.recordCount(), now.recordCount());
        ASSERT_TRUE(was.first() && now.first());
        for (std::string_view field : {fld::BIC, fld::EMAIL, fld::POSTCODE})
            EXPECT_EQ(now.getString(field), was.getString(field)) << field;
        source.closeAll();
    }
    db.closeAll();

    // A second run over an existing copy starts afresh, and with the same
    // seeds gives the same names: the copy is the company's, not a mixture.
    const fs::path again = Anonymise(f, {5, 17});
    EXPECT_EQ(again, copy);
    RemoveAnonymisedCopy(f.year, "001");
    EXPECT_FALSE(fs::exists(copy));
}

// The anonymiser's list of personal fields names real fields, and a field
// it names in one table is named in every table that holds a field of that
// name: a name, an address or an account number added to one more table
// cannot be left out of the copy's cleaning unnoticed.
TEST(AnonymisedCopy, TheListNamesEveryPersonalFieldOfEveryTable) {
    std::set<std::string> names;
    std::set<std::pair<std::string, std::string>> listed;
    for (const AnonymisedField& f : AnonymisedFields()) {
        const CatalogueTable* t = FindCatalogueTable(f.table);
        ASSERT_NE(t, nullptr) << f.table;
        const bool known = std::any_of(
            t->fields.begin(), t->fields.end(),
            [&](const CatalogueField& c) { return SameNameIgnoringCase(c.name, f.field); });
        EXPECT_TRUE(known) << f.table << "." << f.field;
        const std::string name = UpperAscii(std::string(f.field));
        EXPECT_TRUE(listed.emplace(std::string(t->name), name).second)
            << f.table << "." << f.field << " is listed twice";
        names.insert(name);
    }
    for (const CatalogueTable& t : CompanyCatalogue()) {
        if (SameNameIgnoringCase(t.name, tbl::Banks)) continue;
        for (const CatalogueField& c : t.fields) {
            const std::string name = UpperAscii(std::string(c.name));
            if (names.count(name)) {
                EXPECT_TRUE(listed.count({std::string(t.name), name})) << t.name << "." << c.name;
            }
        }
    }
    // Both of the company's bank accounts are among them.
    for (std::string_view f : {fld::BANKCODE, fld::ACCODE, fld::IBAN, fld::ACNAME})
        EXPECT_TRUE(listed.count({std::string(tbl::Account), std::string(f)})) << f;
}

// Every character and memo field of every company table is either
// replaced in the copy or kept for a stated reason, never both: a field
// added to the catalogue later fails here until it is classified.
TEST(AnonymisedCopy, EveryTextFieldOfTheCatalogueIsClassified) {
    std::map<std::pair<std::string, std::string>, int> classified;
    const auto key = [](std::string_view table, std::string_view field) {
        return std::pair(UpperAscii(std::string(table)), UpperAscii(std::string(field)));
    };
    for (const AnonymisedField& f : AnonymisedFields()) ++classified[key(f.table, f.field)];
    for (const KeptTextField& f : KeptTextFields()) {
        EXPECT_FALSE(f.reason.empty()) << f.table << "." << f.field;
        ++classified[key(f.table, f.field)];
    }
    int textFields = 0;
    for (const CatalogueTable& t : CompanyCatalogue())
        for (const CatalogueField& c : t.fields) {
            if (c.type != 'C' && c.type != 'M') continue;
            ++textFields;
            const auto it = classified.find(key(t.name, c.name));
            if (it == classified.end()) {
                ADD_FAILURE() << t.name << "." << c.name << " is neither anonymised nor kept";
                continue;
            }
            EXPECT_EQ(it->second, 1) << t.name << "." << c.name << " is classified twice";
            classified.erase(it);
        }
    EXPECT_GT(textFields, 400);
    // Each kept field is a text or memo field of its table.
    for (const KeptTextField& f : KeptTextFields()) {
        const CatalogueTable* t = FindCatalogueTable(f.table);
        ASSERT_NE(t, nullptr) << f.table;
        const bool text = std::any_of(t->fields.begin(), t->fields.end(), [&](const auto& c) {
            return SameNameIgnoringCase(c.name, f.field) && (c.type == 'C' || c.type == 'M');
        });
        EXPECT_TRUE(text) << f.table << "." << f.field << " is kept but no text field";
    }
    // What identified the employer and the user in earlier copies is replaced.
    for (const auto& [table, field] :
         {std::pair(tbl::Account, fld::EMPREGNO), std::pair(tbl::PrsHead, fld::EMPREGNO),
          std::pair(tbl::RpnHeader, fld::EMPREGNO), std::pair(tbl::Account, fld::BKUPLOC),
          std::pair(tbl::Account, fld::PFX_File), std::pair(tbl::Account, fld::SMTP_SRVR),
          std::pair(tbl::Account, fld::AGTTAIN)})
        EXPECT_TRUE(std::any_of(
            AnonymisedFields().begin(), AnonymisedFields().end(),
            [&](const AnonymisedField& f) { return f.table == table && f.field == field; }))
            << table << "." << field;
}

// The demonstration company after two pay runs, as a new user would have
// it, one employee renamed "Ann Loy": every value the anonymiser replaces,
// read from the company itself (employer and agent numbers, names of any
// length, PPSNs, addresses, the audit trail of the runs), is in no byte of
// the copy.
TEST(AnonymisedCopy, AProcessedDemonstrationCompanyLeavesNoIdentifyingValue) {
    tvtest::DemoPayRun demo;
    tvtest::InAction([&] {
        auto e = demo.employee(4);
        e.edit();
        e.setString(fld::FNAME, "Ann");
        e.setString(fld::LNAME, "Loy");
        e.post();
    });
    for (int week = 1; week <= 2; ++week) {
        demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
        demo.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
        ASSERT_EQ(ProcessPayPeriod(demo.db(),
                                   PayRun{0, week, 1, Date::fromYmd(2025, 1, 3 + 7 * (week - 1))})
                      .processedCount(),
                  2);
    }
    demo.db().closeAll();
    std::set<std::string> values;
    std::set<std::string> shortNames;  // looked for as words
    {
        xbase::Database db(demo.folder());
        for (const AnonymisedField& f : AnonymisedFields()) {
            if (!f.searched || !db.tableExists(f.table)) continue;
            auto c = db.cursor(f.table);
            c.setShowDeleted(true);
            const auto& info = c.table().fields()[c.table().fieldIndex(StoredFieldName(f.field))];
            if (info.type != 'C' && info.type != 'M') continue;
            for (bool ok = c.first(); ok; ok = c.next()) {
                const std::string v = TrimBlanks(c.getString(f.field));
                // A sort code names a bank branch, which the program's own
                // directory lists too; a short number (a works number
                // "1001") turns up by chance in any table of figures.
                const bool digits = v.find_first_not_of("0123456789") == std::string::npos;
                const bool name =
                    f.kind == AnonymisedKind::FirstName || f.kind == AnonymisedKind::Surname;
                if (v.size() >= 4 && v != f.text && !(digits && v.size() < 7)) values.insert(v);
                if (name && !v.empty() && v.size() < 4) shortNames.insert(v);
            }
        }
        db.closeAll();
    }
    EXPECT_TRUE(values.count("8123456CH")) << "the employer's number is among the values";
    ASSERT_GT(values.size(), 20u);
    EXPECT_EQ(shortNames, (std::set<std::string>{"Ann", "Loy"}));

    const fs::path year = demo.folder().parent_path();
    const fs::path copy = PrepareAnonymisedCopy(demo.folder(), year, "001", {7, 9});
    for (const auto& e : fs::directory_iterator(copy)) {
        const std::string bytes = tvtest::ReadAll(e.path());
        for (const std::string& v : values)
            for (const std::string& form : {v, Utf8ToCp1252(v)})
                EXPECT_EQ(bytes.find(form), std::string::npos)
                    << e.path().filename() << " holds \"" << v << "\"";
        for (const std::string& v : shortNames)
            for (const std::string& form : {v, UpperAscii(v)})
                EXPECT_FALSE(HoldsWord(bytes, form))
                    << e.path().filename() << " holds \"" << v << "\"";
    }
    RemoveAnonymisedCopy(year, "001");
}

TEST(AnonymisedCopy, OnePpsnMapsToOneAnonymousPpsn) {
    AnonymousPpsnMap map;
    EXPECT_EQ(map.map("1234567T", 40), PPSNFromNumber(40));
    EXPECT_EQ(map.map("1234567T ", 41), PPSNFromNumber(40));
    EXPECT_EQ(map.map("7654321K", 42), PPSNFromNumber(42));
    EXPECT_EQ(map.map("   ", 43), "");
    EXPECT_EQ(map.find("7654321K"), PPSNFromNumber(42));
}

}  // namespace
}  // namespace tv
