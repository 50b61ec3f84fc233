// The audit trail: the rows each writer appends to TRANSLOG, the time as
// hours + minutes / 100, texts cut to their fields, and the copies of the
// employee and payment records.
#include "data/audit_trail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/company_fixture.h"
#include "data/catalogue.h"
#include "data/company_action.h"
#include "data/data_module.h"
#include "data/payment_rows_copy.h"

namespace tv {
namespace {

DateTime g_now;

class AuditTrail : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetAuditClock([] { return g_now; });
        g_now = {Date::fromYmd(2025, 3, 17), 9 * 3600 + 7 * 60 + 59};
    }
    void TearDown() override { SetAuditClock(previous_); }

    // The audit rows in the order written.
    xbase::Cursor rows() {
        auto c = company.db().cursor("TRANSLOG");
        c.first();
        return c;
    }

    tvtest::CompanyFixture company;
    AuditClock previous_ = nullptr;
};

TEST_F(AuditTrail, PlainRowsCarryTheCommonFields) {
    {
        CompanyAction action(company.db());
        action.audit("Gen", "Open Company", "", "G");
        g_now = {Date::fromYmd(2025, 3, 18), 23 * 3600 + 59 * 60 + 30};
        action.audit("D", "Test Data - ROS Only Delete of Expense-Benefit", "Line ID: 9f1c2a", "R");
        action.commit();
    }

    EXPECT_FALSE(tvtest::Session().Data().Dataset("tblAudit").Active());
    auto c = rows();
    ASSERT_EQ(c.count(), 2u);
    EXPECT_EQ(c.getString("AUDACTION"), "Gen");
    EXPECT_EQ(c.getString("AUDDET1"), "Open Company");
    EXPECT_TRUE(c.isBlank("AUDDET2"));
    EXPECT_EQ(c.getDate("AUDDATE"), Date::fromYmd(2025, 3, 17));
    EXPECT_EQ(c.getMoney("AUDTIME").toString(), "9.07");  // seconds dropped
    EXPECT_EQ(c.getString("REL_VER"), "25.00.00");
    EXPECT_EQ(c.getString("AUDTYPE"), "G");
    EXPECT_EQ(c.getString("AUDUSER"), GetWindowsUserName().substr(0, 15));
    EXPECT_EQ(c.getString("AUDCOMPUT"), GetComputerNameText().substr(0, 10));
    EXPECT_FALSE(c.getString("AUDUSER").empty());
    EXPECT_FALSE(c.getString("AUDCOMPUT").empty());

    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.getString("AUDDET1"), "Test Data - ROS Only Delete of Expense-B");  // cut to 40
    EXPECT_EQ(c.getString("AUDDET2"), "Line ID: 9f1c2a");
    EXPECT_EQ(c.getMoney("AUDTIME").toString(), "23.59");
    EXPECT_EQ(c.getString("AUDTYPE"), "R");
}

// An action's audit row quotes whatever it was given (a backup's file
// name, a name from the service): letters the table cannot hold are spelt
// out, so the action itself is never refused for its audit row.
TEST_F(AuditTrail, DetailsTheTableCannotHoldAreSpeltAndTheActionCommits) {
    {
        CompanyAction action(company.db());
        action.audit("Res", "备份 2025.zip", "Łódź 😀", "G");
        action.commit();
    }
    auto c = rows();
    ASSERT_EQ(c.count(), 1u);
    EXPECT_EQ(c.getString("AUDDET1"), "U+5907U+4EFD 2025.zip");
    EXPECT_EQ(c.getString("AUDDET2"), "Lódz U+1F600");
}

TEST_F(AuditTrail, EmployeeRowCopiesTheEmployeeAsItIs) {
    CompanyAction action(company.db());
    auto emp = action.cursor("EMPLOYEE");
    emp.append();
    emp.setInt("EMPNO", 42);
    emp.setString("RSINO", "1234567TA");
    emp.setString("FNAME", "Seán");
    emp.setString("LNAME", "Ó Briain");
    emp.setDecimal("BASICPAY", "650.25");
    emp.setDecimal("ACUTOFF1", "44000.00");
    emp.setBool("DIRECTOR", true);
    emp.setDate("STARTDATE", Date::fromYmd(2019, 5, 1));
    emp.setString("IBAN", "IE29AIBK93115212345678");
    emp.setString("WORKS_NO", "W-42");
    emp.setDecimal("HRSFACT", "120.50");  // wider than the audit row's N(5,2)
    emp.setString("DEPT", "Sales");       // not in the copy list
    emp.post();

    action.auditEmployee("Edit", "Employee Details", "", "E", emp);
    action.commit();

    auto c = rows();
    ASSERT_EQ(c.count(), 1u);
    EXPECT_EQ(c.getString("AUDACTION"), "Edit");
    EXPECT_EQ(c.getString("AUDTYPE"), "E");
    EXPECT_EQ(c.getString("PPSNUM"), "1234567TA");
    EXPECT_EQ(c.getInt("EMPNO"), 42);
    EXPECT_EQ(c.getString("FNAME"), "Seán");
    EXPECT_EQ(c.getString("LNAME"), "Ó Briain");
    EXPECT_EQ(c.getMoney("BASICPAY").toString(), "650.25");
    EXPECT_EQ(c.getMoney("ACUTOFF1").toString(), "44000.00");
    EXPECT_TRUE(c.getBool("DIRECTOR"));
    EXPECT_EQ(c.getDate("STARTDATE"), Date::fromYmd(2019, 5, 1));
    EXPECT_EQ(c.getString("IBAN"), "IE29AIBK93115212345678");
    EXPECT_EQ(c.getString("WORKS_NO"), "W-42");
    // Empty values stay empty; a value the row cannot hold is left out
    // rather than stopping the action being recorded.
    EXPECT_TRUE(c.getDate("DOB").isBlank());
    EXPECT_TRUE(c.isBlank("FINISHDATE"));
    EXPECT_TRUE(c.isBlank("HRSFACT"));
    EXPECT_TRUE(c.isBlank("NETTOGROSS"));
}

TEST_F(AuditTrail, PaymentRowCopiesThePaymentFields) {
    CompanyAction action(company.db());
    auto pay = action.cursor("PAYMENT");
    pay.append();
    pay.setInt("EMPNO", 7);
    pay.setInt("WEEKNO", 11);
    pay.setString("PayNdx", "01");
    pay.setDate("PAYDATE", Date::fromYmd(2025, 3, 14));
    pay.setDecimal("GROSS_PAY", "1250.00");
    pay.setDecimal("TXLPAYPER", "1180.00");
    pay.setDecimal("USCCO1", "231.00");
    pay.setDecimal("USCCO2", "275.00");
    pay.setDecimal("USCCO3", "1346.15");
    pay.setString("LineItemID", "LI-000123");
    pay.setString("PRSICLASS", "A1");
    // Fields outside the named copy list: the copy holds them all the same.
    pay.setDecimal("PENSION", "20.00");
    pay.setDecimal("CUMCUTOFF", "2400.00");
    pay.setDecimal("NetTxlPayTD", "3540.00");
    pay.setDecimal("PHI_AMT", "4.50");
    pay.setInt("INSWKS2", 1);
    pay.setString("PRSICL2", "AX");
    pay.setString("PS_Note", "Back pay for March");
    pay.post();

    action.auditPayment("RollBack", "Rolled back to before week 11", "", "P", pay, true);

    auto c = rows();
    ASSERT_EQ(c.count(), 1u);
    EXPECT_TRUE(c.getBool("NETTOGROSS"));
    EXPECT_EQ(c.getMoney("TAXABLE").toString(), "1180.00");
    EXPECT_EQ(c.getInt("EMPNO"), 7);
    EXPECT_EQ(c.getInt("WEEKNO"), 11);
    EXPECT_EQ(c.getString("PAYNDX"), "01");
    EXPECT_EQ(c.getDate("PAYDATE"), Date::fromYmd(2025, 3, 14));
    EXPECT_EQ(c.getMoney("GROSS_PAY").toString(), "1250.00");
    EXPECT_EQ(c.getMoney("USCCO1").toString(), "231.00");
    EXPECT_EQ(c.getMoney("USCCO2").toString(), "275.00");
    EXPECT_EQ(c.getMoney("USCCO3").toString(), "1346.15");
    EXPECT_EQ(c.getString("LINEITEMID"), "LI-000123");
    EXPECT_EQ(c.getString("PRSICLASS"), "A1");
    EXPECT_TRUE(c.isBlank("POSTCODE"));  // the payment table has none
    EXPECT_EQ(c.getMoney("TXLPAYPER").toString(), "1180.00");
    EXPECT_EQ(c.getMoney("PENSION").toString(), "20.00");
    EXPECT_EQ(c.getMoney("CUMCUTOFF").toString(), "2400.00");
    EXPECT_EQ(c.getMoney("NetTxlPayTD").toString(), "3540.00");
    EXPECT_EQ(c.getMoney("PHI_AMT").toString(), "4.50");
    EXPECT_EQ(c.getInt("INSWKS2"), 1);
    EXPECT_EQ(c.getString("PRSICL2"), "AX");
    EXPECT_EQ(c.getString("PS_Note"), "Back pay for March");

    action.auditPayment("Add", "Payment Processed ", "", "P", pay, false);
    action.commit();
    auto again = rows();
    ASSERT_TRUE(again.next());
    EXPECT_FALSE(again.getBool("NETTOGROSS"));
}

// A rollback keeps the rows processing wrote beside the payment in the
// payment's audit row; written back from there after the table lost them,
// each row is byte for byte what it was, blank fields blank, texts with
// tabs, line breaks, backslashes and accents included.
TEST_F(AuditTrail, PaymentRowsKeptInTheAuditRowComeBackByteForByte) {
    CompanyAction action(company.db());
    auto ded = action.cursor("PAYDED");
    ded.append();
    ded.setInt("EMPNO", 7);
    ded.setInt("WEEKNO", 22);
    ded.setString("PayNdx", "01");
    ded.setString("TYPE", "1");
    ded.setString("DESC", "Crèche");
    ded.setDecimal("AMT", "12.50");
    ded.setBool("NOTAX", false);  // NOPRSI, NOLEVY, ERCONT left blank
    ded.post();
    ded.append();
    ded.setInt("EMPNO", 7);
    ded.setInt("WEEKNO", 22);
    ded.setString("TYPE", "2");
    ded.setString("DESC", "a\tb\nc\\");
    ded.setDecimal("AMT", "0");
    ded.post();
    auto prsa = action.cursor("PRSAINFO");
    prsa.append();
    prsa.setInt("EMPNO", 7);
    prsa.setInt("WEEKNO", 22);
    prsa.setDate("PRDATE", Date::fromYmd(2025, 5, 30));
    prsa.setDate("DOB", Date::fromYmd(1988, 3, 14));
    prsa.setDecimal("PRSAALLOW", "96.15");
    prsa.setDecimal("PERCENT", "20.00");
    prsa.setString("SCHEMEREF", "SCH1");
    prsa.post();

    std::vector<CopiedRow> copies;
    std::vector<std::vector<std::string>> was;
    for (auto* c : {&ded, &prsa})
        for (bool ok = c->first(); ok; ok = c->next()) {
            copies.push_back(CopyRow(c == &ded ? "PAYDED" : "PRSAINFO", *c));
            std::vector<std::string> raw;
            for (int f = 0; f < static_cast<int>(c->table().fields().size()); ++f)
                raw.push_back(c->getRaw(f));
            was.push_back(raw);
        }
    ASSERT_EQ(copies.size(), 3u);
    auto pay = action.cursor("PAYMENT");
    pay.append();
    pay.setInt("EMPNO", 7);
    pay.post();
    action.auditPayment("RollBack", "Rolled back to before week 22", "", "P", pay, false,
                        PaymentRowsCopyText(copies));
    for (auto* c : {&ded, &prsa}) {
        while (c->first()) c->deleteRecord();
    }
    action.commit();

    auto log = rows();
    const std::optional<std::vector<CopiedRow>> kept = ReadPaymentRowsCopy(log.getMemo("PAYROWS"));
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(*kept, copies);
    CompanyAction restore(company.db());
    std::size_t n = 0;
    for (const CopiedRow& row : *kept) {
        auto c = restore.cursor(row.table);
        c.append();
        WriteCopiedRow(c, row);
        c.post();
        for (int f = 0; f < static_cast<int>(c.table().fields().size()); ++f)
            EXPECT_EQ(c.getRaw(f), was[n][static_cast<std::size_t>(f)])
                << row.table << " " << c.table().fields()[static_cast<std::size_t>(f)].name;
        ++n;
    }
    restore.commit();
}

// A copy's text ending in its end line for `before`: "END " and the
// CRC-32 of `before` (the common polynomial, as zlib computes it), worked
// out here bit by bit.
std::string Sealed(const std::string& before) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : before) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(~crc));
    return before + "END " + hex;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from << " in " << text;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A copy is read only when it is whole and as written: it ends with its
// own end line, whose check sum is that of the text before it, so a copy
// cut anywhere (inside its last value, mid-row, between rows, in the end
// line) reads as none, as does a row cut or changed inside it while the
// end line stays, an audit row written before rows were kept, a copy of
// an earlier build that did not mark its end or marked it without a
// check sum, a damaged text, and a copy holding a row twice: a deduction
// line of one employee, week, type and sheet, a PRSA row of one employee,
// week and sheet, an expense item of one line.  Two unsent expense items
// alike in every field are two pay lines of one rate code, and are read.
TEST(PaymentRowsCopy, OnlyAWholeCopyIsRead) {
    const std::string two = "ROWS 2\nPAYDED\tTYPE=S\nPAYDED\tTYPE=P\tAMT=20.00\n";
    const std::string item = "EXPBENEFIT\tEMPNO=1\tAMOUNT=9.60\tExpDESC=Remote Work\n";
    const std::string itemWithLine =
        "EXPBENEFIT\tEMPNO=1\tAMOUNT=9.60\tLineItemID=L-1\tExpDESC=Remote Work\n";
    const std::string deduction = "PAYDED\tEMPNO=1\tWEEKNO=3\tTYPE=S\tPayNdx=01";
    const std::string prsa = "PRSAINFO\tEMPNO=1\tWEEKNO=3\tPayNdx=01";
    const struct {
        std::string text;
        int rows;  // -1: no copy
    } cases[] = {
        {"", -1},
        {Sealed("ROWS 0\n"), 0},
        {Sealed("ROWS 1\nPAYDED\tTYPE=S\tAMT=125.00\n"), 1},
        {Sealed("ROWS 1\nPAYDED\tTYPE=S\n") + "\n", 1},
        {Sealed(two), 2},
        // cut inside the last value, mid-row, before the end line, in it
        {"ROWS 1\nPAYDED\tTYPE=S\tAMT=12", -1},
        {"ROWS 2\nPAYDED\tTYPE=S\nPAYDED\tTY", -1},
        {"ROWS 2\nPAYDED\tTYPE=S\nPAYDED\tTYPE=P\n", -1},
        {"ROWS 1\nPAYDED\tTYPE=S\nEN", -1},
        {Sealed(two).substr(0, Sealed(two).size() - 3), -1},
        // a row cut or a value changed inside the copy, its end line kept
        {Replaced(Sealed("ROWS 2\n" + item + "PAYDED\tTYPE=S\n"), "Remote Work", "Remote P"), -1},
        {Replaced(Sealed(two), "AMT=20.00", "AMT=20.01"), -1},
        {Replaced(Sealed(two), "ROWS 2\n", "ROWS 1\n"), -1},
        // an earlier build's copy, which does not say where it ends, or
        // ends it without a check sum
        {"ROWS 1\nPAYDED\tTYPE=S\tAMT=125.00", -1},
        {"ROWS 0", -1},
        {"ROWS 1\nPAYDED\tTYPE=S\nEND", -1},
        {"ROWS 0\nEND", -1},
        // damaged as written
        {Sealed("ROWS 2\nPAYDED\tTYPE=S\n"), -1},
        {Sealed("ROWS 1\nPAYDED\tTYPE=S\n") + "\nPAYDED\tTYPE=P", -1},
        {Sealed("ROWS 1\nPAYDED\tDESC=a\\q\n"), -1},
        {Sealed("ROWS 1\nPAYDED\tDESC\n"), -1},
        {Sealed("ROWS 1\nPAYDED\tTYPE=S\tTYPE=P\n"), -1},
        {Sealed("ROWS x\n"), -1},
        {Sealed("PAYDED\tTYPE=S\n"), -1},
        // a row there twice, or two rows of their own
        {Sealed("ROWS 2\n" + deduction + "\n" + deduction + "\tAMT=5.00\n"), -1},
        {Sealed("ROWS 2\n" + deduction + "\npayded" + deduction.substr(6) + "\n"), -1},
        {Sealed("ROWS 2\n" + deduction + "\n" + Replaced(deduction, "TYPE=S", "TYPE=P") + "\n"), 2},
        {Sealed("ROWS 2\n" + prsa + "\tPRSAEE=125.00\n" + prsa + "\tPRSAEE=25.00\n"), -1},
        {Sealed("ROWS 2\n" + prsa + "\n" + Replaced(prsa, "WEEKNO=3", "WEEKNO=4") + "\n"), 2},
        {Sealed("ROWS 2\n" + itemWithLine + itemWithLine), -1},
        {Sealed("ROWS 2\n" + itemWithLine + Replaced(itemWithLine, "L-1", "L-2")), 2},
        {Sealed("ROWS 2\n" + item + item), 2},
    };
    for (const auto& c : cases) {
        const auto read = ReadPaymentRowsCopy(c.text);
        EXPECT_EQ(read ? static_cast<int>(read->size()) : -1, c.rows) << c.text;
    }
    const auto one = ReadPaymentRowsCopy(Sealed("ROWS 1\nPAYDED\tTYPE=S\tAMT=125.00\n"));
    ASSERT_TRUE(one && one->size() == 1);
    EXPECT_EQ(one->front().table, "PAYDED");
    ASSERT_NE(one->front().find("amt"), nullptr);
    EXPECT_EQ(*one->front().find("amt"), "125.00");
    EXPECT_EQ(one->front().find("DESC"), nullptr);
    EXPECT_EQ(PaymentRowsCopyText(*one), Sealed("ROWS 1\nPAYDED\tTYPE=S\tAMT=125.00\n"));
    EXPECT_EQ(ReadPaymentRowsCopy(PaymentRowsCopyText(*one)), one) << PaymentRowsCopyText(*one);
    // The check sum is the common CRC-32: zlib gives 837DB5C3 for "ROWS 0\n".
    EXPECT_EQ(PaymentRowsCopyText({}), "ROWS 0\nEND 837DB5C3");
}

// A copied row is written back only when every value is one its field
// holds as it stands: a number of the field's width and decimals, a text
// of the code page no wider than the field, a date, a logical.  A value
// that would be refused, rounded or cut is named.
TEST_F(AuditTrail, ACopiedValueFitsItsFieldOrIsNamed) {
    auto items = company.db().cursor("EXPBENEFIT");  // AMOUNT N(12,2), ExpDESC C(15)
    const auto& fields = items.table().fields();
    const struct {
        const char* field;
        const char* value;
        bool fits;
    } cases[] = {
        {"AMOUNT", "9.60", true},
        {"AMOUNT", "-9.6", true},
        {"AMOUNT", "123456789.00", true},
        {"AMOUNT", "abc", false},
        {"AMOUNT", "9.601", false},
        {"AMOUNT", "1234567890.00", false},
        // as written with the field's point and decimals
        {"AMOUNT", "1234567890", false},
        {"AMOUNT", "999999999999", false},
        {"AMOUNT", "123456789", true},
        {"AMOUNT", "-12345678.9", true},
        {"AMOUNT", "-123456789", false},
        {"NUMDAYS", "-9", true},
        {"NUMDAYS", "-10", false},
        {"AMOUNT", "", false},
        {"AMOUNT", "1e3", false},
        {"NUMDAYS", "3", true},
        {"NUMDAYS", "3.0", false},
        {"EMPNO", "123456", false},
        {"ExpDESC", "Remote Work", true},
        {"ExpDESC", "Obair ón bhaile", true},  // 15 letters, 16 bytes of UTF-8
        {"ExpDESC", "Remote Work Allowance", false},
        {"ExpDESC", "Zdalna praca \u0142", false},
        {"EXPAYDATE", "20250117", true},
        {"EXPAYDATE", "20250230", false},
        {"EXPAYDATE", "17/01/2025", false},
        {"expaydate", "2025011", false},
    };
    for (const auto& c : cases) {
        const CopiedRow row{"EXPBENEFIT", {{"EMPNO", "1"}, {c.field, c.value}}};
        const std::string misfit = CopiedRowMisfit(fields, row);
        EXPECT_EQ(misfit.empty(), c.fits) << c.field << "=" << c.value << ": " << misfit;
        if (!c.fits) {
            std::string upper = c.field;
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            EXPECT_NE(misfit.find(upper), std::string::npos) << misfit;
        }
    }
    auto ded = company.db().cursor("PAYDED");
    for (const auto& [value, fits] : std::vector<std::pair<const char*, bool>>{
             {"T", true}, {"F", true}, {"Y", false}, {"", false}}) {
        const CopiedRow row{"PAYDED", {{"NOTAX", value}}};
        EXPECT_EQ(CopiedRowMisfit(ded.table().fields(), row).empty(), fits) << value;
    }
    // A field the table no longer has is passed over when written.
    EXPECT_EQ(CopiedRowMisfit(fields, {"EXPBENEFIT", {{"NOSUCHFLD", "x"}}}), "");
}

TEST_F(AuditTrail, EmployeeIdRowCarriesTheTwoIdentifiers) {
    {
        CompanyAction action(company.db());
        action.auditEmployeeId("Upd", "Updated from RPN: 12", "Previous Employment Pay and Tax",
                               "E", "7654321KA", 314);
        action.commit();
    }
    auto c = rows();
    ASSERT_EQ(c.count(), 1u);
    EXPECT_EQ(c.getInt("EMPNO"), 314);
    EXPECT_EQ(c.getString("PPSNUM"), "7654321KA");
    EXPECT_EQ(c.getString("AUDDET2"), "Previous Employment Pay and Tax");
}

// A misspelt name in a copy list would be skipped without a sound: every
// name must be a field of the audit table and of the copied table (the
// payment table has no POSTCODE, which the list names all the same).
TEST(AuditTrailLists, EveryCopiedNameIsAFieldOfBothTables) {
    auto upper = [](std::string_view s) {
        std::string u(s.substr(0, 10));
        for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return u;
    };
    auto has = [&](std::string_view table, std::string_view field) {
        for (const CatalogueField& f : FindCatalogueTable(table)->fields)
            if (upper(StoredFieldName(f.name)) == upper(field)) return true;
        return false;
    };
    EXPECT_EQ(AuditEmployeeFields().size(), 43u);
    for (std::string_view name : AuditEmployeeFields()) {
        EXPECT_TRUE(has("TRANSLOG", name)) << name;
        EXPECT_TRUE(has("EMPLOYEE", name)) << name;
    }
    EXPECT_EQ(AuditPaymentFields().size(), 58u);
    for (std::string_view name : AuditPaymentFields()) {
        EXPECT_TRUE(has("TRANSLOG", name)) << name;
        EXPECT_EQ(has("PAYMENT", name), name != "POSTCODE") << name;
    }
}

// A payment is recalled from its audit copy alone: every payment field
// needs a field of its name and type in the audit table.
TEST(AuditTrailLists, EveryPaymentFieldHasItsPlaceInTheAuditTable) {
    const CatalogueTable* audit = FindCatalogueTable("TRANSLOG");
    for (const CatalogueField& field : FindCatalogueTable("PAYMENT")->fields) {
        const auto same =
            std::find_if(audit->fields.begin(), audit->fields.end(), [&](const CatalogueField& a) {
                return std::equal(a.name.begin(), a.name.end(), field.name.begin(),
                                  field.name.end(), [](char x, char y) {
                                      return std::toupper(static_cast<unsigned char>(x)) ==
                                             std::toupper(static_cast<unsigned char>(y));
                                  });
            });
        ASSERT_NE(same, audit->fields.end()) << field.name;
        EXPECT_EQ(same->type, field.type) << field.name;
    }
}

TEST(AuditTrailFailure, NoOpenCompanyReachesTheCaller) {
    tvtest::Session().Data().SetDataPath({});
    EXPECT_THROW(
        {
            CompanyAction action(tvtest::Session().PayrollData());
            action.audit("Gen", "Open Company", "", "G");
        },
        xbase::XbaseError);
}

}  // namespace
}  // namespace tv
