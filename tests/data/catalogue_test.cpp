/*
 * Checks the company catalogue against fixed expectations: the table order, descriptions and field
 * counts, the rules each field's type, length and decimals keep, which fields are memos, how long
 * names are cut to stored names, and how tags are named and ordered. Key expressions are checked
 * by KeyChecker, a small parser that resolves each name through FieldOf against the table's own
 * fields. Its own negative test shows that it can reject bad keys. The last tests sample single
 * fields and keys by position or tag name, and check that table lookup ignores case.
 */
#include "data/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/values/text.h"

namespace {

using tv::CatalogueField;
using tv::CatalogueTable;
using tv::CompanyCatalogue;

// Linear search comparing both sides upper-cased, so "empno" finds EMPNO; returns a pointer into
// table.fields for the first match, or nullptr when no field has the name.
const CatalogueField* FieldOf(const CatalogueTable& table, std::string_view name) {
    for (const CatalogueField& f : table.fields) {
        if (tv::UpperAscii(f.name) == tv::UpperAscii(name)) return &f;
    }
    return nullptr;
}

// One row per table, matched to the catalogue by position, not by name.
struct Expected {
    const char* name;
    const char* description;
    int fieldCount;  // as the table's field list states it
};

// The binding order, the descriptions and the stated field counts.
const Expected kExpected[] = {
    {"ACCOUNT", "Company Information", 72},
    {"CLASSHIST", "PRSI Class History", 3},
    {"DEPTS", "Departments", 2},
    {"EMPHIST", "Employment History", 40},
    {"EMPLOYEE", "Employees", 147},
    {"GROSS", "Gross Pay", 21},
    {"P30DATA", "P30 Data", 19},
    {"PAYMENT", "Payment", 109},
    {"RATES1", "Rate Types", 19},
    {"TAXCAL", "Tax Calendar", 7},
    {"DISCIP", "Disciplinary Records", 7},
    {"HOLS", "Holiday Records", 12},
    {"LEAVE", "Sick Leave Records", 9},
    {"WEEKLY", "Weekly Summary", 29},
    {"LOOKUP", "Lookup File", 2},
    {"OLDEMPP45", "Previous Employment", 9},
    {"PRSAPROV", "PRSA Providers", 11},
    {"PRSAINFO", "PRSA Contributions", 20},
    {"PRSASCHEM", "PRSA Schemes", 2},
    {"DEDUCTION", "Employee Deductions", 58},
    {"PAYDED", "Payment Deductions", 12},
    {"TRANSLOG", "Transaction Log", 167},
    {"HOLSUMM", "Holiday Summary", 7},
    {"BANKS", "Banks", 16},
    {"RPN", "RPN File", 38},
    {"RPNHeader", "RPN Header File", 9},
    {"NoRPN", "No RPNs File", 8},
    {"ROSErrors", "ROS Errors File", 12},
    {"PRSHead", "Pay Run Submission Header File", 19},
    {"PRSLines", "Pay Run Submission Items File", 73},
    {"PRSHHold", "Pay Run Holding Header File", 7},
    {"PRSLHold", "Pay Run Holding Items File", 66},
    {"PRSIBD", "PRSI Breakdown File", 11},
    {"SUBADJ", "Submission Adjustment File", 20},
    {"EXPBENEFIT", "Expenses Benefit File", 10},
    {"EBSHead", "Exp Benefit Submis Header File", 16},
    {"EBSLines", "Exp Benefit Submis Items File", 32},
};

// Entries are compared index by index, so a table moved in the catalogue fails here even if its
// contents are right. The list length must also equal kCompanyTableCount. Names must fit in 10
// characters and descriptions in 30.
TEST(Catalogue, HoldsTheThirtySevenTablesInBindingOrder) {
    auto catalogue = CompanyCatalogue();
    ASSERT_EQ(catalogue.size(), std::size(kExpected));
    ASSERT_EQ(static_cast<int>(catalogue.size()), tv::kCompanyTableCount);
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        SCOPED_TRACE(kExpected[i].name);
        EXPECT_EQ(catalogue[i].name, kExpected[i].name) << "entry " << i + 1;
        EXPECT_EQ(catalogue[i].description, kExpected[i].description);
        EXPECT_EQ(static_cast<int>(catalogue[i].fields.size()), kExpected[i].fieldCount);
        EXPECT_LE(catalogue[i].name.size(), 10u);
        EXPECT_LE(catalogue[i].description.size(), 30u);
    }
}

TEST(Catalogue, FieldTypesAndSizesAreConsistent) {
    // Decimals on a field that is not a number are rare and deliberate.
    const std::set<std::string> oddDecimals = {"PRSLINES.USCSTATUS", "PRSLHOLD.USCSTATUS",
                                               "PAYMENT.FINISHDATE", "PRSAINFO.DOB",
                                               "P30DATA.DATECALC"};
    // Names are upper-cased before insertion, so "PRSLines"+"USCStatus" becomes
    // "PRSLINES.USCSTATUS". The set comparison at the end fails if a listed field loses its
    // decimals or if an unlisted one gains some.
    std::set<std::string> seenOdd;
    for (const CatalogueTable& table : CompanyCatalogue()) {
        for (const CatalogueField& f : table.fields) {
            SCOPED_TRACE(std::string(table.name) + "." + std::string(f.name));
            // Types outside C, N, D, L and M stop the test at once rather than fall through the
            // length checks below.
            ASSERT_NE(std::string_view("CNDLM").find(f.type), std::string_view::npos);
            EXPECT_GT(f.length, 0);
            EXPECT_GE(f.decimals, 0);
            switch (f.type) {
                case 'L':
                    EXPECT_EQ(f.length, 1);
                    break;
                case 'D':
                    EXPECT_EQ(f.length, 8);
                    break;
                case 'M':
                    EXPECT_EQ(f.length, 10);
                    break;
                case 'C':
                    EXPECT_LE(f.length, 254);
                    break;
                default:
                    break;
            }
            if (f.type == 'N') {
                EXPECT_LE(f.length, 20);
                // Room for the point and at least one digit before it.
                if (f.decimals > 0) {
                    // For example, RATES1.RATE has length 12 and 5 decimals: 5 + 2 = 7 <= 12
                    // passes. Length 3 with 2 decimals would fail.
                    EXPECT_LE(f.decimals + 2, f.length);
                }
            } else if (f.decimals != 0) {
                seenOdd.insert(tv::UpperAscii(table.name) + "." + tv::UpperAscii(f.name));
                // Every non-numeric field that carries decimals must carry exactly 2.
                EXPECT_EQ(f.decimals, 2);
            }
        }
    }
    EXPECT_EQ(seenOdd, oddDecimals);
}

TEST(Catalogue, OnlyTheEmployeeTableAndTheAuditTrailHaveMemoFields) {
    // Creating the tables must give exactly two memo files: EMPLOYEE's, and
    // TRANSLOG's for the rows a rolled-back payment's audit row keeps.
    std::vector<std::string> memos;
    for (const CatalogueTable& table : CompanyCatalogue()) {
        for (const CatalogueField& f : table.fields) {
            // Entries are collected in catalogue order and field order, so the comparison below
            // also fixes their order.
            if (f.type == 'M') memos.push_back(std::string(table.name) + "." + std::string(f.name));
        }
    }
    EXPECT_EQ(memos,
              (std::vector<std::string>{"EMPLOYEE.OTHER", "EMPLOYEE.NOTES", "TRANSLOG.PAYROWS"}));
}

// A stored name must be non-empty, at most 10 characters, a prefix of the full name, and unique
// within its table ignoring case. Full names longer than 10 are listed to pin exactly which ones
// get cut.
TEST(Catalogue, StoredFieldNamesFitTheFileAndStayUnique) {
    std::vector<std::string> longNames;
    for (const CatalogueTable& table : CompanyCatalogue()) {
        std::set<std::string> stored;
        for (const CatalogueField& f : table.fields) {
            SCOPED_TRACE(std::string(table.name) + "." + std::string(f.name));
            std::string_view s = tv::StoredFieldName(f.name);
            EXPECT_FALSE(s.empty());
            EXPECT_LE(s.size(), 10u);
            EXPECT_TRUE(f.name.starts_with(s));
            EXPECT_TRUE(stored.insert(tv::UpperAscii(s)).second) << "duplicate stored name " << s;
            if (f.name.size() > 10)
                longNames.push_back(std::string(table.name) + "." + std::string(f.name));
        }
    }
    EXPECT_EQ(longNames, (std::vector<std::string>{"EMPLOYEE.CumNetTxlPay", "PAYMENT.NetTxlPayTD",
                                                   "TRANSLOG.NetTxlPayTD"}));
    // Cutting keeps the first 10 characters: "CumNetTxlPay" (12) becomes "CumNetTxlP". Names of 10
    // or fewer, such as "CONTACTNAM", come back whole.
    EXPECT_EQ(tv::StoredFieldName("CumNetTxlPay"), "CumNetTxlP");
    EXPECT_EQ(tv::StoredFieldName("NetTxlPayTD"), "NetTxlPayT");
    EXPECT_EQ(tv::StoredFieldName("EMPNO"), "EMPNO");
    EXPECT_EQ(tv::StoredFieldName("CONTACTNAM"), "CONTACTNAM");
}

// A small checker for key expressions: it parses term (+ term)* where a
// term is a field or STR/DTOS/UPPER of its arguments, and gives the type
// of the key ('C', 'N' or 'D').  Every name that is not one of those
// functions must be a field of the table, with the type the function needs.
class KeyChecker {
public:
    // Holds a reference to the table and a view of the text without copying them, so both must
    // outlive the checker. The tests use it within one expression.
    KeyChecker(const CatalogueTable& table, std::string_view text) : table_(table), text_(text) {}

    // Parses one term, then another after each '+', and fails unless all text is used. A single
    // term keeps its own type. Several terms must all be 'C'. "STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx"
    // gives C, C, C and returns 'C', while "EMPNO+PayNdx" gives N then C and fails.
    char check() {
        std::vector<char> types{term()};
        skipBlanks();
        while (pos_ < text_.size() && text_[pos_] == '+') {
            ++pos_;
            types.push_back(term());
            skipBlanks();
        }
        if (pos_ != text_.size()) fail("unexpected text");
        if (types.size() == 1) return types[0];
        for (char t : types) {
            if (t != 'C') fail("concatenation of a non-character term");
        }
        return 'C';
    }

private:
    // Reports the current position and the whole text, so a failing tag shows where parsing
    // stopped.
    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error(why + " at " + std::to_string(pos_) + " in " + std::string(text_));
    }
    void skipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }
    // Skips blanks first, so "STR(EMPNO, 5 )" is accepted. A missing character, as in "STR(EMPNO)"
    // reaching ')' where ',' is needed, fails here.
    void expect(char c) {
        skipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != c) fail(std::string("expected ") + c);
        ++pos_;
    }
    // Takes letters, digits and underscores, but fails on an empty run or a leading digit. At the
    // end of the text, as after "PayNdx+", the run is empty.
    std::string identifier() {
        skipBlanks();
        std::size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        if (start == pos_ || std::isdigit(static_cast<unsigned char>(text_[start])))
            fail("expected a name");
        return std::string(text_.substr(start, pos_ - start));
    }
    // Digits only, with no sign, so a negative width fails here before the range check.
    int number() {
        skipBlanks();
        std::size_t start = pos_;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (start == pos_) fail("expected a number");
        return std::stoi(std::string(text_.substr(start, pos_ - start)));
    }
    // Fails for a name not in this table, such as "EMPNOO". Otherwise returns the field's type
    // letter for the caller to test.
    char field(const std::string& name) {
        const CatalogueField* f = FieldOf(table_, name);
        if (!f) fail("'" + name + "' is not a field of " + std::string(table_.name));
        return f->type;
    }
    // A name not followed by '(' is a plain field and takes that field's type. The function name
    // is upper-cased, so "Str" in PRSLines TAG8 is read as STR. Every accepted function takes one
    // field and gives 'C'; STR also needs a width from 1 to 20.
    char term() {
        std::string name = identifier();
        skipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != '(') return field(name);
        ++pos_;
        std::string fn = tv::UpperAscii(name);
        char result = 'C';
        if (fn == "STR") {
            if (field(identifier()) != 'N') fail("STR of a non-number");
            expect(',');
            int width = number();
            if (width < 1 || width > 20) fail("bad STR width");
        } else if (fn == "DTOS") {
            if (field(identifier()) != 'D') fail("DTOS of a non-date");
        } else if (fn == "UPPER") {
            if (field(identifier()) != 'C') fail("UPPER of a non-character field");
        } else {
            fail("unknown function " + name);
        }
        expect(')');
        return result;
    }

    const CatalogueTable& table_;
    std::string_view text_;
    // Index of the next unread character in text_. It only moves forward.
    std::size_t pos_ = 0;
};

// Each tag must parse against its own table, so a key naming a field of another table fails.
TEST(Catalogue, EveryKeyExpressionNamesFieldsOfItsOwnTable) {
    for (const CatalogueTable& table : CompanyCatalogue()) {
        for (const auto& tag : table.tags) {
            SCOPED_TRACE(std::string(table.name) + " " + std::string(tag.name));
            EXPECT_NO_THROW(KeyChecker(table, tag.expression).check());
        }
    }
}

TEST(Catalogue, KeyCheckerRejectsWhatIsNotAKeyOfTheTable) {
    // The checker above must be able to fail, or the test before it proves
    // nothing.
    const CatalogueTable* weekly = tv::FindCatalogueTable("WEEKLY");
    ASSERT_NE(weekly, nullptr);
    for (const char* bad : {"EMPNOO", "STR(PayNdx,2)", "DTOS(WEEKNO)", "UPPER(EMPNO)",
                            "EMPNO+PayNdx", "STR(EMPNO)", "LOWER(PayNdx)", "PayNdx+"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(KeyChecker(*weekly, bad).check(), std::runtime_error);
    }
    // Three character terms, each from STR or a character field, join into a character key.
    EXPECT_EQ(KeyChecker(*weekly, "STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx").check(), 'C');
    // Lower case works because FieldOf ignores case. A single numeric field keeps type 'N'.
    EXPECT_EQ(KeyChecker(*weekly, "empno").check(), 'N');
}

// Collects tables without tags and descending tags in catalogue order, so both lists below also
// fix order.
TEST(Catalogue, TagNamesAndDirections) {
    std::vector<std::string> untagged;
    std::vector<std::string> descending;
    for (const CatalogueTable& table : CompanyCatalogue()) {
        if (table.tags.empty()) untagged.push_back(std::string(table.name));
        std::set<std::string> names;
        for (const auto& tag : table.tags) {
            SCOPED_TRACE(std::string(table.name) + " " + std::string(tag.name));
            // Tags are chosen by the names Tag1 to Tag9.
            ASSERT_EQ(tag.name.size(), 4u);
            EXPECT_EQ(tv::UpperAscii(tag.name.substr(0, 3)), "TAG");
            EXPECT_TRUE(tag.name[3] >= '1' && tag.name[3] <= '9');
            // Tag names must be unique within a table, ignoring case.
            EXPECT_TRUE(names.insert(tv::UpperAscii(tag.name)).second);
            if (tag.descending)
                descending.push_back(std::string(table.name) + " " + std::string(tag.name));
        }
    }
    EXPECT_EQ(untagged, (std::vector<std::string>{"ACCOUNT", "TRANSLOG"}));
    EXPECT_EQ(descending, (std::vector<std::string>{"PRSLines TAG8"}));

    // EXPBENEFIT's tags start at Tag2: callers choose tags by name, not place.
    const CatalogueTable* exp = tv::FindCatalogueTable("ExpBenefit");
    ASSERT_NE(exp, nullptr);
    // The first tag of EXPBENEFIT is stored as "TAG2", so code must not assume the first tag is
    // TAG1.
    EXPECT_EQ(exp->tags.front().name, "TAG2");
}

struct FieldCase {
    const char* table;
    std::size_t position;  // 0-based place in the file
    const char* name;
    char type;
    int length;
    int decimals;
};

// Each case names a field by its 0-based index in the table's list. ASSERT_LT stops the case
// before an out-of-range index is read.
TEST(Catalogue, SampledFieldsKeepTheirPlaceAndSize) {
    const FieldCase cases[] = {
        {"ACCOUNT", 0, "BANKAC", 'C', 10, 0},
        {"ACCOUNT", 71, "LRateCode", 'C', 4, 0},
        {"EMPLOYEE", 0, "EMPNO", 'N', 5, 0},
        {"EMPLOYEE", 140, "CumNetTxlPay", 'N', 12, 2},
        {"EMPLOYEE", 146, "EBSubDets", 'L', 1, 0},
        {"PAYMENT", 105, "NetTxlPayTD", 'N', 12, 2},
        {"PAYMENT", 78, "FINISHDATE", 'D', 8, 2},
        {"PAYMENT", 107, "EXL_ORD", 'C', 1, 0},
        {"PAYMENT", 108, "CONTRACT", 'L', 1, 0},
        {"PRSLines", 46, "USCStatus", 'C', 1, 2},
        {"RATES1", 2, "RATE", 'N', 12, 5},
        {"TRANSLOG", 121, "PHI_AMT", 'N', 12, 2},
        {"EBSLines", 31, "RateCode", 'C', 4, 0},
        {"TRANSLOG", 122, "GP_TODATE", 'N', 12, 2},
        {"TRANSLOG", 165, "NetTxlPayTD", 'N', 12, 2},
        {"TRANSLOG", 166, "PAYROWS", 'M', 10, 0},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.name);
        const CatalogueTable* table = tv::FindCatalogueTable(c.table);
        ASSERT_NE(table, nullptr);
        ASSERT_LT(c.position, table->fields.size());
        const CatalogueField& f = table->fields[c.position];
        EXPECT_EQ(f.name, c.name);
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.length, c.length);
        EXPECT_EQ(f.decimals, c.decimals);
    }
}

// Tags are found by exact, case-sensitive name. Expressions are compared as exact text, so the
// "Str" spelling in PRSLines TAG8 must stay as it is.
TEST(Catalogue, SampledKeysAreAsTheFilesNeedThem) {
    struct TagCase {
        const char* table;
        const char* tag;
        const char* expression;
    };
    const TagCase cases[] = {
        {"EMPLOYEE", "TAG9", "RSINO+Empl_id"},
        {"PRSLines", "TAG1", "UPPER(PR_SubID)"},
        {"PRSLines", "TAG6", "PR_SubID"},
        {"PRSLines", "TAG8", "STR(EMPNO,5)+CeaseNt+Str(WeekNo,2)"},
        {"WEEKLY", "TAG1", "STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx"},
        {"PAYMENT", "TAG6", "DTOS(PAYDATE)+STR(EMPNO,5)"},
        {"TAXCAL", "TAG3", "DTOS(DATE_START)"},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.tag);
        const CatalogueTable* table = tv::FindCatalogueTable(c.table);
        ASSERT_NE(table, nullptr);
        auto it = std::find_if(table->tags.begin(), table->tags.end(),
                               [&](const auto& t) { return t.name == c.tag; });
        ASSERT_NE(it, table->tags.end());
        EXPECT_EQ(it->expression, c.expression);
    }
}

// Lookup ignores case but needs the whole name: an extension, a shortened name, an empty string or
// an unknown table all give nullptr. Comparing addresses requires FindCatalogueTable to return
// entries of the same storage CompanyCatalogue gives, with index 36 being the last of the 37
// tables.
TEST(Catalogue, FindsTablesWithoutRegardToCase) {
    const CatalogueTable* a = tv::FindCatalogueTable("prslines");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "PRSLines");
    EXPECT_EQ(tv::FindCatalogueTable("Account"), &CompanyCatalogue()[0]);
    EXPECT_EQ(tv::FindCatalogueTable("EBSLINES"), &CompanyCatalogue()[36]);
    EXPECT_EQ(tv::FindCatalogueTable("ACCOUNT.DBF"), nullptr);
    EXPECT_EQ(tv::FindCatalogueTable("ACCOUN"), nullptr);
    EXPECT_EQ(tv::FindCatalogueTable(""), nullptr);
    EXPECT_EQ(tv::FindCatalogueTable("TEMPUPD"), nullptr);
}

}  // namespace
