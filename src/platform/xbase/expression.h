#pragma once
// xBase expressions for index keys and filters, compiled once against a
// table's field layout and evaluated on raw record bytes.
//
// Supported: field names in any case (the first ten characters count);
// number literals, strings in single or double quotes, .T. and .F.;
// STR(n[,width[,decimals]]), DTOS(d), UPPER(s), SUBSTR(s,start[,count]),
// LEFT(s,n), EMPTY(x), CTOD("dd/mm/yyyy"); + (joins texts, adds numbers,
// moves dates), - * / on numbers; = == <> # != < <= > >=; .AND. .OR.
// .NOT. (and !) in any case; parentheses.  A logical field is a condition
// by itself.  Texts compare byte by byte in Windows-1252 with SET EXACT
// OFF: the left text is compared on the length of the right one, so
// LNAME = "Mur" holds for "Murphy"; a shorter left text is padded with
// blanks.  `==` compares texts exactly.
//
// Texts inside an expression are given in UTF-8 and compared as the
// Windows-1252 bytes the tables hold.  Errors (syntax, unknown field or
// function, wrong argument types) throw XbaseError(BadExpression) naming
// the expression and the place.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/xbase_types.h"

namespace tv::xbase {

enum class ValueType : std::uint8_t { Character, Number, Date, Logical };

// A value during evaluation.  Character values hold Windows-1252 bytes;
// dates are serial days (detail::kBlankDate when blank).
struct Value {
    ValueType type = ValueType::Character;
    double number = 0;
    std::int32_t date = INT32_MIN;
    bool logical = false;
    std::string text;
};

// Gives the text of a memo field to the evaluator (EMPTY(NOTES) and the
// like).  Without one a memo reads as empty.
class MemoSource {
public:
    virtual ~MemoSource() = default;
    // `fieldBytes` are the ten bytes of the memo field in the record;
    // the result is the memo's Windows-1252 text.
    virtual std::string memoText(const char* fieldBytes) const = 0;
};

namespace detail {
class Node;
class KeyPlan;
}  // namespace detail

class Expression {
public:
    Expression();
    ~Expression();
    Expression(const Expression&);
    Expression& operator=(const Expression&);
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    // Throws XbaseError(BadExpression) with the reason.
    static Expression compile(std::string_view text, const std::vector<FieldInfo>& fields);

    bool empty() const { return root_ == nullptr; }
    ValueType type() const;
    const std::string& text() const { return text_; }

    // Evaluates on a record (byte 0 is the deleted flag).
    void evaluate(const char* record, Value& out, const MemoSource* memo = nullptr) const;
    // For character expressions: the text evaluate() gives, written into
    // `out` (its old content replaced) without going through a Value.
    // Index keys are made this way, so the common key parts (text fields,
    // STR() of number fields, DTOS() of date fields) are copied from the
    // record's bytes.  Throws XbaseError(InvalidState) for other types.
    void evaluateText(const char* record, std::string& out, const MemoSource* memo = nullptr) const;
    // For logical expressions: the condition's value.
    bool isTrue(const char* record, const MemoSource* memo = nullptr) const;

private:
    std::shared_ptr<detail::Node> root_;
    std::shared_ptr<const detail::KeyPlan> plan_;  // character expressions only
    std::string text_;
    mutable Value scratch_;
};

// xBase STR(): the number rounded half away from zero (ties decided on
// its shortest decimal text, so STR(0.25,3,1) is "0.3") and right-aligned
// in `width`; fewer decimals when only those fit, asterisks when the
// whole part does not fit.  Index keys and the program's key texts share
// this one rule.
std::string StrText(double value, int width, int decimals);
// The same rounding for an exact decimal text ("1234.565") or a double,
// right-aligned in at least `width` characters; a wider number is kept
// whole, never cut or starred.
std::string RoundedText(std::string_view decimalText, int width, int decimals);
std::string RoundedText(double value, int width, int decimals);

}  // namespace tv::xbase
