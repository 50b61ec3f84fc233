// The List of Employees: the list of current employees with the
// dual-employment check, the file checked by the revenue service's
// schemas, the output folder, and the controller's write and lock flow
// (a failed write is reported and locks nothing).

#include "employees/list_of_employees.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "data/data_root.h"
#include "data/table_names.h"
#include "employees/list_of_employees_file.h"
#include "list_of_employees_schema.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "rules/revenue_name_text.h"

namespace fs = std::filesystem;
using tv::Date;
using tv::PromptButton;
using tvtest::AddRow;

namespace {

class ListOfEmployeesTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddRow(tv::tbl::Account, {{"VERSION", "25.0000"},
                                  {"EMPREGNO", "1234567T"},
                                  {"CONAME", "Harbour Foods Ltd"},
                                  {"ADDR1", "1 Quay Street"},
                                  {"ADDR2", "Cork"},
                                  {"PHONENO", "021-4567890"},
                                  {"CONTACTNAM", "Aoife Byrne"}});
    }
    static void Employee(int no, const char* ppsn, const char* last, const char* id = "",
                         bool ceased = false, bool locked = false) {
        AddRow(tv::tbl::Employee, {{"EMPNO", no},
                                   {"RSINO", ppsn},
                                   {"LNAME", last},
                                   {"FNAME", "Pat"},
                                   {"EMPL_ID", id},
                                   {"CEASED", ceased},
                                   {"EMPID_LK", locked},
                                   {"EXL_ORD", "N"},
                                   {"STARTDATE", Date::fromYmd(2020, 3, 2)}});
    }
    int AuditRows(std::string_view det1Prefix) {
        auto log = company_.db().cursor(tv::tbl::TransLog);
        int n = 0;
        for (bool ok = log.first(); ok; ok = log.next())
            if (log.getString(tv::fld::AUDDET1).rfind(det1Prefix, 0) == 0) ++n;
        return n;
    }

    tvtest::CompanyFixture company_;
    tvtest::TempDir home_;
    tvtest::ScopedEnv env_{"TALLYVANE_HOME", home_.path().string()};
};

TEST_F(ListOfEmployeesTest, ListsCurrentEmployeesByNumberWithTheDualEmploymentCheck) {
    Employee(7, "1234567T", "Abcdefghijklmnopqrstuvwxy");
    Employee(3, "7654321PX", "Walsh", "TV01");
    Employee(2, "7654321P", "Walsh", "TV01");
    Employee(4, "2345678K", "Gone", "", true);
    const auto rows = tv::LoadListOfEmployees(company_.db());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].empNo, 2);
    EXPECT_EQ(rows[2].empNo, 7);
    EXPECT_TRUE(rows[0].dualEmployment);
    EXPECT_EQ(rows[0].warning, "Employment IDs must be different");
    EXPECT_EQ(rows[1].warning, "");  // it has an ID
    // The list shows the first 20 letters; the row keeps the name whole
    // for the file, which cuts it once it is written as sent.
    EXPECT_EQ(tv::LoeColumnText(rows[2], 1), "Abcdefghijklmnopqrst");
    EXPECT_EQ(rows[2].surname, "Abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(rows[2].empRefNum, "    7");
}

TEST_F(ListOfEmployeesTest, SuffixedPpsnWithoutIdNeedsOne) {
    Employee(2, "7654321P", "Walsh", "TV01");
    Employee(3, "7654321PX", "Walsh");
    const auto rows = tv::LoadListOfEmployees(company_.db());
    EXPECT_EQ(rows[1].warning, "Employment ID required");
    EXPECT_TRUE(rows[0].dualEmployment);
    EXPECT_EQ(rows[0].warning, "");
}

TEST_F(ListOfEmployeesTest, WrittenFileHoldsTheAttributesAndPassesTheSchema) {
    Employee(7, "1234567T", "O'Brien & Sons");
    Employee(2, "7654321P", "Walsh", "TV01");
    auto rows = tv::LoadListOfEmployees(company_.db());
    rows[0].exclusionOrder = true;
    rows[0].exclusionStart = Date::fromYmd(2025, 1, 6);
    rows[1].exclusionStart = Date::fromYmd(2025, 2, 1);  // typed without an order: not written
    const fs::path file = company_ / "loe.xml";
    ASSERT_FALSE(tv::WriteListOfEmployeesFile(file, tv::ReadLoeCompany(company_.db()), rows));
    const std::string xml = tvtest::ReadBytes(file);
    EXPECT_NE(xml.find("<!--Tallyvane v25.00.00      -->"), std::string::npos);
    EXPECT_NE(xml.find("phone=\"0214567890\""), std::string::npos);
    EXPECT_NE(xml.find("employmentrefnum=\"7\""), std::string::npos);
    // "&" as every request to the service sends it (the SEPA "+").
    EXPECT_NE(xml.find("familyName=\"O'Brien + Sons\""), std::string::npos);
    EXPECT_NE(xml.find("ExclusionOrder=\"1\" ExclusionStartDate=\"06/01/2025\""),
              std::string::npos);
    EXPECT_EQ(xml.find("01/02/2025"), std::string::npos);
    // Employee 7 has no date of birth and no employment ID.
    const std::string seven = xml.substr(xml.find("employmentrefnum=\"7\"") - 120, 200);
    EXPECT_EQ(seven.find("dob="), std::string::npos);
    EXPECT_EQ(seven.find("employmentId="), std::string::npos);

    TV_SKIP_WITHOUT_REFERENCE();
    const auto verdict = tvtest::ValidateListOfEmployees(file);
    EXPECT_TRUE(verdict.valid) << verdict.output;
}

// Names pasted with a no-break space, a typographic apostrophe or a soft
// hyphen are written as every request to the same service sends them
// (RevenueNameText), where the file wrote them as stored and the service's
// name pattern takes none of those characters.  A name whose letters fold
// to two is still held to the schema's 20 characters, and a stored name
// longer than 20 is cut only once it is written as sent: cut first, its
// soft hyphen took the place of the twentieth letter ("Mac
// GiollaPhadraigi" where every request sends "Mac GiollaPhadraigin Og").
TEST_F(ListOfEmployeesTest, NamesAreWrittenAsTheRequestsSendThem) {
    const struct {
        const char* ppsn;
        const char* first;
        const char* last;
        const char* firstSent;
        const char* lastSent;
    } cases[] = {
        {"1234567T", "Mary\u00A0Ann", "O’Dea", "Mary Ann", "O'Dea"},
        {"7654321P", "Seán", "Mac\u00ADGiolla", "Sean", "MacGiolla"},
        {"6543210D", "Bríd", "Færch-Ó Flaithbheart", "Brid", "Faerch-O Flaithbhear"},
        {"2345678K", "Siobhán\u00A0Máire\u00ADBríd Óg", "Mac\u00A0Giolla\u00ADPhádraigín Óg",
         "Siobhan MaireBrid Og", "Mac GiollaPhadraigin"},
    };
    int no = 0;
    for (const auto& c : cases)
        AddRow(tv::tbl::Employee, {{"EMPNO", ++no},
                                   {"RSINO", c.ppsn},
                                   {"LNAME", c.last},
                                   {"FNAME", c.first},
                                   {"EXL_ORD", "N"}});
    const auto rows = tv::LoadListOfEmployees(company_.db());
    const fs::path file = company_ / "loe.xml";
    ASSERT_FALSE(tv::WriteListOfEmployeesFile(file, tv::ReadLoeCompany(company_.db()), rows));
    const std::string xml = tvtest::ReadBytes(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastSent);
        EXPECT_EQ(tv::TrimBlanks(tv::RevenueNameText(c.first)), c.firstSent);
        EXPECT_NE(xml.find("familyName=\"" + std::string(c.lastSent) + "\" firstName=\"" +
                           c.firstSent + "\""),
                  std::string::npos)
            << xml;
    }
    for (const char* stored : {"\u00A0", "’", "\u00AD"})
        EXPECT_EQ(xml.find(stored), std::string::npos) << xml;

    TV_SKIP_WITHOUT_REFERENCE();
    const auto verdict = tvtest::ValidateListOfEmployees(file);
    EXPECT_TRUE(verdict.valid) << verdict.output;
}

// The company's name, address and contact are written as the requests
// send a name or an address line (RevenueNameText), where the file wrote
// them as typed: a soft hyphen, a no-break space, "’" and "–" pasted into
// the List of Employees form's boxes went out as they were.  The boxes
// are typed into the form's controller, which saves them, as a clerk does.
TEST_F(ListOfEmployeesTest, TheCompanysDetailsAreWrittenAsTheRequestsSendThem) {
    Employee(2, "7654321P", "Walsh", "TV01");
    tv::ScriptedPrompter prompter{[](const std::string&) {}};  // messages need no answer
    tv::ListOfEmployeesController c(company_.db(), prompter);
    c.load();
    c.company().name = "Ó Sé\u00A0&\u00A0Mac\u00ADGiolla Teo";
    c.company().addr1 = "Bóthar\u00A0na\u00A0Trá – Uimh. 4";
    c.company().addr2 = "Dún\u00A0Laoghaire";
    c.company().addr3 = "Co. Átha\u00ADCliath";
    c.company().contact = "Bríd O’Dea–Ní Sé";
    prompter.answer(PromptButton::Ok);  // "Company data updated"
    prompter.answerPath(company_ / "EmployeeList.xml");
    ASSERT_TRUE(c.createFile()) << testing::PrintToString(prompter.shownTexts());
    // Stored as typed: only the file writes them as sent.
    auto account = company_.db().cursor(tv::tbl::Account);
    ASSERT_TRUE(account.first());
    EXPECT_EQ(tv::TrimBlanks(account.getString(tv::fld::CONTACTNAM)), "Bríd O’Dea–Ní Sé");
    const std::string xml = tvtest::ReadBytes(company_ / "EmployeeList.xml");
    for (const char* sent :
         {"employerName=\"O Se + MacGiolla Teo\"", "tradename=\"O Se + MacGiolla Teo\"",
          "address1=\"Bothar na Tra - Uimh. 4\"", "address2=\"Dun Laoghaire\"",
          "address3=\"Co. AthaCliath\"", "contact=\"Brid O'Dea-Ni Se\""})
        EXPECT_NE(xml.find(sent), std::string::npos) << sent << "\n" << xml;
    for (const char* typed : {"\u00A0", "\u00AD", "’", "–", "ó", "á"})
        EXPECT_EQ(xml.find(typed), std::string::npos) << typed << "\n" << xml;

    TV_SKIP_WITHOUT_REFERENCE();
    const auto verdict = tvtest::ValidateListOfEmployees(company_ / "EmployeeList.xml");
    EXPECT_TRUE(verdict.valid) << verdict.output;
}

// The schema check itself must refuse what the revenue service would:
// employees in the employer's namespace (as both prefixes naming one
// namespace would give) and a root without employees.
TEST_F(ListOfEmployeesTest, SchemaCheckRefusesAnInvalidFile) {
    TV_SKIP_WITHOUT_REFERENCE();
    Employee(2, "7654321P", "Walsh", "TV01");
    const auto company = tv::ReadLoeCompany(company_.db());
    std::string xml = tv::ListOfEmployeesXml(company, tv::LoadListOfEmployees(company_.db()));
    const std::string ns1 = "xmlns:ns1=\"" + std::string(tv::kLoeEmployeeNamespace) + "\"";
    xml.replace(xml.find(ns1), ns1.size(),
                "xmlns:ns1=\"" + std::string(tv::kLoeEmployerNamespace) + "\"");
    const fs::path wrongNs = company_ / "wrong_ns.xml";
    std::ofstream(wrongNs) << xml;
    EXPECT_FALSE(tvtest::ValidateListOfEmployees(wrongNs).valid);

    const fs::path empty = company_ / "empty.xml";
    ASSERT_FALSE(tv::WriteListOfEmployeesFile(empty, company, {}));
    EXPECT_FALSE(tvtest::ValidateListOfEmployees(empty).valid);
}

TEST_F(ListOfEmployeesTest, OutputFolderIsTheChosenOneOrTheYearFoldersOutput) {
    EXPECT_EQ(tv::ListOfEmployeesFolder(company_.db()), tv::YearFolder() / "Output");
    EXPECT_TRUE(fs::is_directory(tv::YearFolder() / "Output"));
    tvtest::InAction([&] {
        auto acc = company_.db().cursor(tv::tbl::Account);
        acc.first();
        acc.edit();
        acc.setString(tv::fld::ROSOUTLOC, company_.path().string());
        acc.post();
    });
    EXPECT_EQ(tv::ListOfEmployeesFolder(company_.db()), company_.path());
}

TEST_F(ListOfEmployeesTest, FailedWriteIsReportedAndLocksNothing) {
    Employee(2, "7654321P", "Walsh", "TV01");
    tv::ScriptedPrompter prompter{[](const std::string&) {}};  // messages need no answer
    std::string clipboard;
    tv::ListOfEmployeesController c(company_.db(), prompter,
                                    [&](const std::string& t) { clipboard = t; });
    c.load();
    prompter.answerPath(company_ / "no such folder" / "EmployeeList.xml");
    EXPECT_FALSE(c.createFile());
    ASSERT_FALSE(prompter.shown().empty());
    EXPECT_EQ(prompter.shown().back().icon, tv::PromptIcon::Error);
    EXPECT_EQ(prompter.shown().back().caption, "List of Employees not created");
    EXPECT_FALSE(c.updateEnabled());
    EXPECT_EQ(clipboard, "");
    const std::size_t before = prompter.shown().size();
    c.close();  // no file: no question about locks
    EXPECT_EQ(prompter.shown().size(), before);
    EXPECT_EQ(AuditRows("Employment ID locked"), 0);
}

TEST_F(ListOfEmployeesTest, WrittenFileEnablesTheUpdateWhichLocksWithAnAuditLine) {
    Employee(2, "7654321P", "Walsh", "TV01");
    Employee(3, "1234567T", "Ryan", "TV02", false, true);      // locked already
    Employee(4, "2345678K", "Byrne");                          // no ID
    tv::ScriptedPrompter prompter{[](const std::string&) {}};  // messages need no answer
    std::string clipboard;
    tv::ListOfEmployeesController c(company_.db(), prompter,
                                    [&](const std::string& t) { clipboard = t; });
    c.load();
    EXPECT_EQ(c.firstSubmissionCount(), 1);
    prompter.answerPath(company_ / "EmployeeList.xml");
    ASSERT_TRUE(c.createFile());
    EXPECT_TRUE(c.updateEnabled());
    EXPECT_EQ(clipboard, company_.path().string() + "/");
    EXPECT_EQ(prompter.shown().back().text.rfind("Successfully Created : ", 0), 0u);
    c.updateEmployees();
    EXPECT_EQ(prompter.shown().back().text, "Employee Records Updated: 1");
    EXPECT_FALSE(c.updateEnabled());
    EXPECT_EQ(AuditRows("Employment ID locked"), 1);
    auto emp = company_.db().cursor(tv::tbl::Employee);
    for (bool ok = emp.first(); ok; ok = emp.next())
        EXPECT_EQ(emp.getBool(tv::fld::EMPID_LK), emp.getInt(tv::fld::EMPNO) != 4);
}

TEST_F(ListOfEmployeesTest, ClosingAfterAWriteOffersTheLocks) {
    Employee(2, "7654321P", "Walsh", "TV01");
    tv::ScriptedPrompter prompter{[](const std::string&) {}};  // messages need no answer
    tv::ListOfEmployeesController c(company_.db(), prompter);
    c.load();
    prompter.answerPath(company_ / "EmployeeList");  // the extension is added
    ASSERT_TRUE(c.createFile());
    EXPECT_TRUE(fs::exists(company_ / "EmployeeList.xml"));
    prompter.answer(PromptButton::Yes);
    c.close();
    EXPECT_EQ(prompter.shown().back().text, "Lock Employee IDs for Employee Records Submitted?");
    EXPECT_EQ(AuditRows("Employment ID locked"), 1);
}

TEST_F(ListOfEmployeesTest, IncompleteDetailsOrMissingPpsnOrNoEmployeesWriteNothing) {
    Employee(2, "", "Walsh", "TV01");
    tv::ScriptedPrompter prompter{[](const std::string&) {}};  // messages need no answer
    tv::ListOfEmployeesController c(company_.db(), prompter);
    c.load();
    EXPECT_EQ(c.rows()[0].warning, "PPSN required");
    EXPECT_FALSE(c.createFile());
    EXPECT_EQ(prompter.shown().back().text, "High-lighted data incorrect or missing");

    c.rows().clear();
    c.company().phone = "";
    EXPECT_FALSE(c.createFile());
    EXPECT_EQ(c.checkCompany(), std::vector<std::string>{"PHONENO"});
    c.company().phone = "0211234567";
    EXPECT_FALSE(c.createFile());
    EXPECT_EQ(prompter.shown().back().text, "No current employees on file");
    // The corrected phone number was saved on the way.
    EXPECT_EQ(tv::ReadLoeCompany(company_.db()).phone, "0211234567");
    EXPECT_EQ(prompter.pending(), 0u);
}

TEST_F(ListOfEmployeesTest, ReSortingTheListChangesTheOrderOfTheEmployeeElements) {
    Employee(1, "1234567T", "Walsh", "TV01");
    Employee(2, "2345678K", "Byrne", "TV01");
    Employee(3, "7654321P", "Ó Briain", "TV01");
    tv::ScriptedPrompter prompter{[](const std::string&) {}};
    tv::ListOfEmployeesController c(company_.db(), prompter);
    c.load();
    const auto numbers = [&] {
        std::vector<int> n;
        for (const tv::LoeRow& r : c.rows()) n.push_back(r.empNo);
        return n;
    };
    // Last names in the one order of surnames: Ó among the O's.
    c.sortBy(1, false);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 2}));
    c.sortBy(1, true);  // "Last Name"
    EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 1}));
    prompter.answerPath(company_ / "sorted.xml");
    ASSERT_TRUE(c.createFile());
    const std::string xml = tvtest::ReadBytes(company_ / "sorted.xml");
    EXPECT_LT(xml.find("Byrne"), xml.find("Walsh"));
    c.sortBy(4, false);  // by number, descending
    EXPECT_EQ(numbers(), (std::vector<int>{3, 2, 1}));
}

// A phone number with no digits at all is left out rather than written
// empty, which the schema would refuse.
TEST_F(ListOfEmployeesTest, PhoneWithoutDigitsIsLeftOut) {
    Employee(2, "7654321P", "Walsh", "TV01");
    tv::LoeCompany company = tv::ReadLoeCompany(company_.db());
    company.phone = "n/a";
    const fs::path file = company_ / "nophone.xml";
    ASSERT_FALSE(
        tv::WriteListOfEmployeesFile(file, company, tv::LoadListOfEmployees(company_.db())));
    EXPECT_EQ(tvtest::ReadBytes(file).find("phone="), std::string::npos);
    TV_SKIP_WITHOUT_REFERENCE();
    const auto verdict = tvtest::ValidateListOfEmployees(file);
    EXPECT_TRUE(verdict.valid) << verdict.output;
}

TEST_F(ListOfEmployeesTest, CompanyDetailChecks) {
    tv::LoeCompany ok{"1234567T", "N", "A1", "", "", "01", ""};
    EXPECT_TRUE(tv::LoeCompanyProblems(ok).empty());
    tv::LoeCompany bad{"123456T", "", "", "", "", "", ""};
    EXPECT_EQ(tv::LoeCompanyProblems(bad),
              (std::vector<std::string>{"EMPREGNO", "CONAME", "ADDR1", "PHONENO"}));
    // A name or address of characters the file drops is none: written, it
    // would leave the schema's required attribute empty.
    tv::LoeCompany unseen{"1234567T", "\u00AD", "\u00AD\u00AD", "", "", "01", ""};
    EXPECT_EQ(tv::LoeCompanyProblems(unseen), (std::vector<std::string>{"CONAME", "ADDR1"}));
}

}  // namespace
