// Key and filter expressions, exercised through a one-record table: keys
// through an ad-hoc order's current key, conditions through a filter.
#include <gtest/gtest.h>

#include "xbase_test_util.h"

using namespace tv::xbase;

namespace {

// Fixture that gives each test a fresh temporary directory holding table T with exactly one
// record, plus a cursor on it; tests change only the cursor's order or filter, so every case reads
// the same record.
class ExpressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Database>(dir.path());
        db->createTable("T", {{"LNAME", 'C', 14, 0},
                              {"EMPNO", 'N', 5, 0},
                              {"WEEKNO", 'N', 2, 0},
                              {"PAYTYPE", 'C', 1, 0},
                              {"AMT", 'N', 12, 3},
                              {"NEG", 'N', 6, 2},
                              {"PAYDATE", 'D', 8, 0},
                              {"CEASED", 'L', 1, 0},
                              {"DESC", 'C', 10, 0},
                              {"NOTES", 'M', 10, 0},
                              {"PayNdx", 'C', 2, 0}});
        // The table is opened as "t" though it was created as "T"; the test relies on the name
        // matching without regard to case.
        cur = std::make_unique<Cursor>(db->openTable("t"));
        cur->append();
        // The accented letters are counted as single characters by SUBSTR and LEFT:
        // "SUBSTR(LNAME,3,4)" must give "Súil" and "SUBSTR(LNAME,12)" the last three letters
        // "áin".
        cur->setString("LNAME", "Ó Súilleabháin");
        cur->setInt("EMPNO", 42);
        cur->setInt("WEEKNO", 5);
        cur->setString("PAYTYPE", "W");
        // Three stored decimals let STR(AMT,12,2) show the rounding of 1.005 to 1.01, and let the
        // filter "AMT > 1.004 .and. AMT < 1.006" check the exact stored value.
        cur->setDecimal("AMT", "1.005");
        // A negative half gives STR(NEG,5,0) "   -3", so rounding goes away from zero on both
        // signs.
        cur->setDecimal("NEG", "-2.5");
        cur->setDate("PAYDATE", tv::Date::fromYmd(2025, 1, 31));
        cur->setBool("CEASED", true);
        cur->setMemo("NOTES", "x");
        cur->setString("PayNdx", "01");
        cur->post();
    }

    tvtest::TempDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Cursor> cur;
};

TEST_F(ExpressionTest, KeyExpressionsGiveXbaseTexts) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx", " 5   4201"},
        {"str(empno,5)+dtos(paydate)", "   4220250131"},
        {"UPPER(LNAME)", "Ó SÚILLEABHÁIN"},
        {"SUBSTR(LNAME,3,4)", "Súil"},
        {"SUBSTR(LNAME,12)", "áin"},
        {"LEFT(lname,1)", "Ó"},
        {"STR(AMT,12,2)", "        1.01"},  // decimal half away from zero
        {"STR(NEG,5,0)", "   -3"},
        {"STR(EMPNO)", "        42"},
        {"STR(123456,3)", "***"},
        {"STR(1.25,3,2)", "1.3"},  // fewer decimals when only those fit
        {"PAYTYPE+\"x\"+'y'", "Wxy"},
        {"DTOS(PAYDATE+1)", "20250201"},
        {"STR(EMPNO+WEEKNO*2,4)", "  52"},
        {"DTOS(CTOD('29/02/2025'))", "        "},
        {"EMPNO", "42"},
        {"AMT", "1.005"},
        {"PAYDATE", "20250131"},
    };
    // Each case replaces the cursor's order; first() must reach the one record, whose current key
    // is the expression's text. For "STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx": " 5" + "   42" + "01"
    // gives " 5   4201".
    for (const auto& [expr, want] : cases) {
        SCOPED_TRACE(expr);
        cur->setOrderExpression(expr);
        ASSERT_TRUE(cur->first());
        EXPECT_EQ(cur->currentKey(), want);
    }
}

// STR() of a number field reads the stored digits directly when they are
// a plain whole number; every other stored form must still give the text
// of the field's value.
TEST(ExpressionStrOfField, StoredTextGivesTheTextOfItsValue) {
    FieldInfo f;
    f.name = "EMPNO";
    f.type = 'N';
    f.length = 5;
    // Offset 1 matches the records built below, where one blank comes before the stored digits.
    f.offset = 1;
    const std::vector<FieldInfo> fields = {f};
    struct Case {
        const char* stored;
        const char* expr;
        const char* want;
    };
    // The stored forms include leading zeros, "-0", "4.0", blanks, a plus sign and left-aligned
    // digits. A width too small for the value gives asterisks, as with "-42" in two places. With
    // no width, STR pads to ten characters.
    const Case cases[] = {
        {"   42", "STR(EMPNO,5)", "   42"},   {"  -42", "STR(EMPNO,5)", "  -42"},
        {"    0", "STR(EMPNO,5)", "    0"},   {"99999", "STR(EMPNO,5)", "99999"},
        {"   42", "STR(EMPNO,7)", "     42"}, {"  -42", "STR(EMPNO,3)", "-42"},
        {"  -42", "STR(EMPNO,2)", "**"},      {"99999", "STR(EMPNO,3)", "***"},
        {"00042", "STR(EMPNO,5)", "   42"},   {"   -0", "STR(EMPNO,5)", "    0"},
        {"  4.0", "STR(EMPNO,5)", "    4"},   {"     ", "STR(EMPNO,5)", "    0"},
        {"  +42", "STR(EMPNO,5)", "   42"},   {" 42  ", "STR(EMPNO,5)", "   42"},
        {"   42", "STR(EMPNO,5,1)", " 42.0"}, {"   42", "STR(EMPNO)", "        42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expr) + " of \"" + c.stored + "\"");
        const Expression e = Expression::compile(c.expr, fields);
        const std::string record = std::string(" ") + c.stored;
        Value v;
        e.evaluate(record.data(), v);
        EXPECT_EQ(v.text, c.want);
        // The key starts non-empty, so the check also shows that evaluateText replaces the text
        // rather than appending to it.
        std::string key = "left over";
        e.evaluateText(record.data(), key);
        EXPECT_EQ(key, c.want);
    }
}

// Key texts written straight from the record agree with the evaluator for
// parts the direct steps take and parts they leave to it, joined in any
// order; an expression that gives no text has no key text.
TEST(ExpressionKeyText, AgreesWithTheEvaluator) {
    std::vector<FieldInfo> fields(4);
    // Each field starts where the one before it ends: NAME covers bytes 1 to 6, N 7 to 12, D 13 to
    // 20 and the memo field 21 to 30.
    fields[0] = {{"NAME", 'C', 6, 0}, 1};
    fields[1] = {{"N", 'N', 6, 2}, 7};
    fields[2] = {{"D", 'D', 8, 0}, 13};
    fields[3] = {{"NOTES", 'M', 10, 0}, 21};
    const char* exprs[] = {
        "NAME",
        "UPPER(NAME)+'x'+STR(N,4)",
        "STR(N,6,2)+DTOS(D)+UPPER('ab')",
        "SUBSTR(NAME,2,3)+(NAME+STR(N))+DTOS(D+1)",
        "LEFT(UPPER(NAME),2)+NOTES+STR(N,3,0)",
        "'k'",
    };
    const std::string memo(10, ' ');
    // Every record is one blank plus 6 + 6 + 8 + 10 bytes. The cases cover Latin-1 bytes with a
    // blank date, plain text with a valid date, and a blank name with negative zero and a date
    // containing a non-digit.
    const std::string records[] = {
        " " + std::string("\xF3 s\xFAil") + " -1.50" + "        " + memo,
        " " + std::string("abcdef") + "    42" + "20250131" + memo,
        " " + std::string("      ") + " -0.00" + "2025013x" + memo,
    };
    for (const char* x : exprs) {
        SCOPED_TRACE(x);
        const Expression e = Expression::compile(x, fields);
        for (const std::string& r : records) {
            Value v;
            e.evaluate(r.data(), v);
            std::string key = "left over";
            e.evaluateText(r.data(), key);
            // The key text and the evaluator must agree even on the malformed date and the
            // negative zero.
            EXPECT_EQ(key, v.text) << r;
        }
    }
    std::string key;
    // "N+1" gives a number, not text, so asking for its key text throws.
    EXPECT_THROW(Expression::compile("N+1", fields).evaluateText(records[0].data(), key),
                 XbaseError);
}

TEST_F(ExpressionTest, ConditionsFollowXbaseRules) {
    // With "=" only as many characters as the right side has are compared, so "Ó S" matches. "=="
    // needs the whole text to match. Operator words and field names match without regard to case.
    // "<>", "#" and "!=" all mean not equal.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"LNAME = 'Ó S'", true},  // SET EXACT OFF: right-hand length
        {"LNAME = 'Ó Sx'", false},
        {"LNAME == 'Ó S'", false},
        {"'Ó' = LNAME", false},  // a shorter left side is padded with blanks
        {"DESC = ''", true},
        {"PayNdx = '0'", true},
        {"(WeekNo = 5 .and. PayType = 'W' )", true},
        {"(WeekNo <= 6 .AND. WeekNo >= 5 .and. PayType = 'F' )", false},
        {"(WeekNo = 4 .and. PayType = 'W' ) .or. (WeekNo = 5 .and. PayType = 'W' )", true},
        {"CEASED", true},
        {".NOT. CEASED", false},
        {"!ceased .Or. empno = 42", true},
        {"EMPTY(DESC) .and. .not. EMPTY(NOTES)", true},
        {"EMPTY(EMPNO)", false},
        {"PAYDATE >= CTOD('01/01/2025') .and. PAYDATE < CTOD('1/2/25')", true},
        {"UPPER(LNAME)>=UPPER(\"ó\") .AND. UPPER(LNAME)<=UPPER(\"ó\")", true},
        {"AMT > 1.004 .and. AMT < 1.006", true},
        {"NEG < 0 .and. -NEG = 2.5", true},
        {"EMPNO <> 0", true},
        {"EMPNO # 42", false},
        {"empno != 41", true},
        {".T. .and. .F.", false},
    };
    // With one record, first() succeeds only if that record passes the filter, and eof() must then
    // be the opposite.
    for (const auto& [expr, want] : cases) {
        SCOPED_TRACE(expr);
        cur->setFilter(expr);
        EXPECT_EQ(cur->first(), want);
        EXPECT_EQ(cur->eof(), !want);
    }
}

TEST_F(ExpressionTest, BadExpressionsAreReportedAndKeepTheOldFilter) {
    cur->setFilter("EMPNO = 42");
    // Each text fails in compile() with BadExpression, and the message must quote the text. The
    // failures are syntax errors, unknown names or functions, mismatched types, missing arguments
    // and an empty expression.
    const std::vector<std::string> bad = {"STR(EMPNO",
                                          "NOSUCH = 1",
                                          "LNAME = 1",
                                          "UPPER(EMPNO)",
                                          "EMPNO .and. CEASED",
                                          "'abc",
                                          "",
                                          "FOO(1)",
                                          "EMPNO = 42 )",
                                          "EMPNO .xor. 1",
                                          "SUBSTR(LNAME)",
                                          "LNAME + EMPNO",
                                          "EMPNO ="};
    for (const auto& expr : bad) {
        SCOPED_TRACE(expr);
        try {
            Expression::compile(expr, cur->table().fields());
            ADD_FAILURE() << "compiled";
        } catch (const XbaseError& e) {
            EXPECT_EQ(e.code(), ErrorCode::BadExpression);
            EXPECT_NE(std::string(e.what()).find(expr), std::string::npos) << e.what();
        }
    }
    // Neither failed setFilter call may disturb the filter set before, as the last two checks
    // confirm.
    EXPECT_THROW(cur->setFilter("EMPNO +"), XbaseError);
    EXPECT_THROW(cur->setFilter("EMPNO"), XbaseError);  // not a condition
    EXPECT_EQ(cur->filter(), "EMPNO = 42");
    EXPECT_TRUE(cur->first());
}

}  // namespace
