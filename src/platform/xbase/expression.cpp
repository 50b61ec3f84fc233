#include "platform/xbase/expression.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/values/codepage.h"
#include "platform/xbase/dbf_format.h"

namespace tv::xbase {

namespace detail {

struct EvalContext {
    const char* record;
    const MemoSource* memo;
};

class Node {
public:
    explicit Node(ValueType t) : type(t) {}
    virtual ~Node() = default;
    virtual void eval(const EvalContext& c, Value& out) const = 0;
    // A constant node can be folded at compile time.
    virtual bool constant() const { return false; }
    ValueType type;
    // Levels of nodes from here down: evaluation and destruction recurse
    // this deep, so the parser bounds it.
    int height = 1;
};

using NodePtr = std::shared_ptr<Node>;

namespace {

// A number argument as an int within [lo, hi]; NaN counts as lo.  Casting
// a double beyond the int range is undefined, so every count, width and
// position taken from an expression passes through here.
int ClampToInt(double v, int lo, int hi) {
    if (!(v >= lo)) return lo;
    if (v > hi) return hi;
    return int(v);
}

// Serial days of 0001-01-01 and 9999-12-31, the dates a table can hold.
constexpr double kFirstSerial = -693593;
constexpr double kLastSerial = 2958465;

class Literal : public Node {
public:
    explicit Literal(Value v) : Node(v.type), v_(std::move(v)) {}
    void eval(const EvalContext&, Value& out) const override {
        out.type = v_.type;
        out.number = v_.number;
        out.date = v_.date;
        out.logical = v_.logical;
        out.text.assign(v_.text);
    }
    bool constant() const override { return true; }
    const Value& value() const { return v_; }

private:
    Value v_;
};

class FieldNode : public Node {
public:
    explicit FieldNode(const FieldInfo& f)
        : Node(f.type == 'N'   ? ValueType::Number
               : f.type == 'D' ? ValueType::Date
               : f.type == 'L' ? ValueType::Logical
                               : ValueType::Character),
          kind_(f.type),
          offset_(f.offset),
          length_(f.length) {}
    void eval(const EvalContext& c, Value& out) const override {
        const char* p = c.record + offset_;
        out.type = type;
        switch (kind_) {
            case 'C':
                out.text.assign(p, std::size_t(length_));
                break;
            case 'N':
                out.number = ParseNumber(p, std::size_t(length_));
                break;
            case 'D':
                out.date = ParseDate(p);
                break;
            case 'L':
                out.logical = *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
                break;
            case 'M':
                out.text = c.memo ? c.memo->memoText(p) : std::string();
                break;
        }
    }
    char kind() const { return kind_; }
    int offset() const { return offset_; }
    int length() const { return length_; }

private:
    char kind_;
    int offset_, length_;
};

class Func : public Node {
public:
    Func(ValueType t, std::vector<NodePtr> args)
        : Node(t), args_(std::move(args)), tmp_(args_.size()) {
        for (const auto& a : args_) height = std::max(height, a->height + 1);
    }
    bool constant() const override {
        for (const auto& a : args_)
            if (!a->constant()) return false;
        return true;
    }
    // One more operand of a chain (a .AND. b .AND. c, a + b + c): long
    // chains stay one level deep.
    void add(NodePtr arg) {
        height = std::max(height, arg->height + 1);
        args_.push_back(std::move(arg));
        tmp_.emplace_back();
    }
    const std::vector<NodePtr>& args() const { return args_; }

protected:
    const Value& arg(const EvalContext& c, std::size_t i) const {
        args_[i]->eval(c, tmp_[i]);
        return tmp_[i];
    }
    std::vector<NodePtr> args_;
    mutable std::vector<Value> tmp_;
};

// STR(EMPNO,5) and the like, in most index keys: a number field that
// holds a whole number as its plain digits (no leading zero, no point)
// reads as those digits, so they are taken as they stand instead of being
// read as a number and written back.  Appends the text to `out` and says
// true, or leaves `out` alone and says false for any other stored form.
bool AppendStoredWhole(const char* p, int n, int width, std::string& out) {
    int i = 0;
    while (i < n && p[i] == ' ') ++i;
    const int start = i;
    if (i < n && p[i] == '-') ++i;
    const int firstDigit = i;
    while (i < n && p[i] >= '0' && p[i] <= '9') ++i;
    const int digits = i - firstDigit;
    if (i != n || digits == 0 || digits > 15) return false;
    if (p[firstDigit] == '0' && (digits > 1 || firstDigit > start)) return false;
    const int used = n - start;
    if (used > width) return false;
    out.append(std::size_t(width - used), ' ');
    out.append(p + start, std::size_t(used));
    return true;
}

class StrFn : public Func {
public:
    StrFn(ValueType t, std::vector<NodePtr> args) : Func(t, std::move(args)) {
        const auto* f = dynamic_cast<const FieldNode*>(args_[0].get());
        if (f && f->kind() == 'N') numberField_ = f;
    }
    void eval(const EvalContext& c, Value& out) const override {
        const int width = args_.size() > 1 ? ClampToInt(arg(c, 1).number, 0, 1000) : 10;
        const int dec = args_.size() > 2 ? ClampToInt(arg(c, 2).number, 0, 1000) : 0;
        out.type = ValueType::Character;
        if (numberField_ && dec == 0) {
            out.text.clear();
            if (AppendStoredWhole(c.record + numberField_->offset(), numberField_->length(), width,
                                  out.text))
                return;
        }
        out.text = StrText(arg(c, 0).number, width, dec);
    }
    const FieldNode* numberField() const { return numberField_; }

private:
    const FieldNode* numberField_ = nullptr;
};

class DtosFn : public Func {
public:
    using Func::Func;
    void eval(const EvalContext& c, Value& out) const override {
        out.type = ValueType::Character;
        const auto* field = dynamic_cast<const FieldNode*>(args_[0].get());
        if (field) {  // the stored text already is CCYYMMDD
            const char* p = c.record + field->offset();
            if (ParseDate(p) == kBlankDate)
                out.text.assign(8, ' ');
            else
                out.text.assign(p, 8);
            return;
        }
        char buf[9];
        FormatDate(arg(c, 0).date, buf);
        out.text.assign(buf, 8);
    }
};

class UpperFn : public Func {
public:
    using Func::Func;
    void eval(const EvalContext& c, Value& out) const override {
        args_[0]->eval(c, out);
        UpperInPlace(out.text);
    }
};

class SubstrFn : public Func {
public:
    SubstrFn(std::vector<NodePtr> args, bool left)
        : Func(ValueType::Character, std::move(args)), left_(left) {}
    void eval(const EvalContext& c, Value& out) const override {
        args_[0]->eval(c, out);
        long start = 1, count;
        if (left_) {
            count = ClampToInt(arg(c, 1).number, 0, INT_MAX);
        } else {
            start = ClampToInt(arg(c, 1).number, 1, INT_MAX);
            count =
                args_.size() > 2 ? ClampToInt(arg(c, 2).number, 0, INT_MAX) : long(out.text.size());
        }
        if (start < 1) start = 1;
        if (count < 0) count = 0;
        const auto size = long(out.text.size());
        if (start > size) {
            out.text.clear();
            return;
        }
        out.text =
            out.text.substr(std::size_t(start - 1), std::size_t(std::min(count, size - start + 1)));
    }

private:
    bool left_;
};

class EmptyFn : public Func {
public:
    using Func::Func;
    void eval(const EvalContext& c, Value& out) const override {
        const Value& v = arg(c, 0);
        bool empty = false;
        switch (v.type) {
            case ValueType::Character:
                empty = IsBlank(v.text.data(), v.text.size());
                break;
            case ValueType::Number:
                empty = v.number == 0;
                break;
            case ValueType::Date:
                empty = v.date == kBlankDate;
                break;
            case ValueType::Logical:
                empty = !v.logical;
                break;
        }
        out.type = ValueType::Logical;
        out.logical = empty;
    }
};

class CtodFn : public Func {
public:
    using Func::Func;
    void eval(const EvalContext& c, Value& out) const override {
        const Value& v = arg(c, 0);
        out.type = ValueType::Date;
        out.date = ParseDmy(v.text);
    }
};

class Concat : public Func {
public:
    using Func::Func;
    void eval(const EvalContext& c, Value& out) const override {
        args_[0]->eval(c, out);
        for (std::size_t i = 1; i < args_.size(); ++i) out.text += arg(c, i).text;
    }
};

class Arith : public Func {
public:
    Arith(ValueType t, std::vector<NodePtr> args, char op) : Func(t, std::move(args)), op_(op) {}
    void eval(const EvalContext& c, Value& out) const override {
        const Value& a = arg(c, 0);
        const Value& b = arg(c, 1);
        out.type = type;
        if (a.type == ValueType::Date && b.type == ValueType::Date) {  // date - date
            out.number = (a.date == kBlankDate || b.date == kBlankDate)
                             ? 0
                             : double(a.date) - double(b.date);
            return;
        }
        if (a.type == ValueType::Date || b.type == ValueType::Date) {
            const std::int32_t d = a.type == ValueType::Date ? a.date : b.date;
            const double n = a.type == ValueType::Date ? b.number : a.number;
            const double r = double(d) + (op_ == '-' ? -n : n);
            // A day beyond the calendar (or no number at all) is no date.
            out.date = (d == kBlankDate || !(r >= kFirstSerial && r <= kLastSerial))
                           ? kBlankDate
                           : std::int32_t(r);
            return;
        }
        switch (op_) {
            case '+':
                out.number = a.number + b.number;
                break;
            case '-':
                out.number = a.number - b.number;
                break;
            case '*':
                out.number = a.number * b.number;
                break;
            default:
                out.number = b.number == 0 ? 0 : a.number / b.number;
                break;
        }
    }

private:
    char op_;
};

class Negate : public Func {
public:
    using Func::Func;
    void eval(const EvalContext& c, Value& out) const override {
        args_[0]->eval(c, out);
        out.number = -out.number;
    }
};

enum class Cmp { Eq, ExactEq, Ne, Lt, Le, Gt, Ge };

class Compare : public Func {
public:
    Compare(std::vector<NodePtr> args, Cmp op)
        : Func(ValueType::Logical, std::move(args)), op_(op) {}
    void eval(const EvalContext& c, Value& out) const override {
        const Value& a = arg(c, 0);
        const Value& b = arg(c, 1);
        int r = 0;
        switch (a.type) {
            case ValueType::Character:
                r = compareText(a.text, b.text);
                break;
            case ValueType::Number:
                r = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
                break;
            case ValueType::Date:
                r = a.date < b.date ? -1 : a.date > b.date ? 1 : 0;
                break;
            case ValueType::Logical:
                r = int(a.logical) - int(b.logical);
                break;
        }
        out.type = ValueType::Logical;
        switch (op_) {
            case Cmp::Eq:
            case Cmp::ExactEq:
                out.logical = r == 0;
                break;
            case Cmp::Ne:
                out.logical = r != 0;
                break;
            case Cmp::Lt:
                out.logical = r < 0;
                break;
            case Cmp::Le:
                out.logical = r <= 0;
                break;
            case Cmp::Gt:
                out.logical = r > 0;
                break;
            case Cmp::Ge:
                out.logical = r >= 0;
                break;
        }
    }

private:
    int compareText(const std::string& a, const std::string& b) const {
        if (op_ == Cmp::ExactEq) return a == b ? 0 : 1;
        // SET EXACT OFF: compare on the right-hand length; a shorter left
        // side counts as padded with blanks.
        const std::size_t n = b.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
            const auto y = static_cast<unsigned char>(b[i]);
            if (x != y) return x < y ? -1 : 1;
        }
        return 0;
    }
    Cmp op_;
};

class Logic : public Func {
public:
    Logic(std::vector<NodePtr> args, char op)
        : Func(ValueType::Logical, std::move(args)), op_(op) {}
    void eval(const EvalContext& c, Value& out) const override {
        out.type = ValueType::Logical;
        if (op_ == '!') {
            out.logical = !arg(c, 0).logical;
            return;
        }
        // .AND. stops at the first false operand, .OR. at the first true.
        const bool stopAt = op_ != '&';
        out.logical = !stopAt;
        for (std::size_t i = 0; i < args_.size(); ++i) {
            if (arg(c, i).logical == stopAt) {
                out.logical = stopAt;
                return;
            }
        }
    }

private:
    char op_;
};

// ---- parser ---------------------------------------------------------------

enum class Tok { End, Name, Number, String, LParen, RParen, Comma, Op, And, Or, Not, True, False };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // names upper-cased; strings as Windows-1252
    double number = 0;
    std::size_t pos = 0;
};

const char* TypeName(ValueType t) {
    switch (t) {
        case ValueType::Character:
            return "character";
        case ValueType::Number:
            return "numeric";
        case ValueType::Date:
            return "date";
        case ValueType::Logical:
            return "logical";
    }
    return "?";
}

// Real keys and filters nest a few levels; these bounds only stop texts
// that would exhaust the stack while parsing, evaluating or freeing them.
constexpr int kMaxNesting = 100;
constexpr int kMaxHeight = 256;

class Parser {
public:
    Parser(std::string_view text, const std::vector<FieldInfo>& fields)
        : s_(text), fields_(fields) {
        advance();
    }

    NodePtr parseAll() {
        if (tok_.kind == Tok::End) fail("the expression is empty", 0);
        NodePtr n = parseOr();
        if (tok_.kind != Tok::End) fail("unexpected '" + tokenText() + "'", tok_.pos);
        return n;
    }

private:
    [[noreturn]] void fail(const std::string& why, std::size_t pos) const {
        throw XbaseError(ErrorCode::BadExpression, "Expression error in \"" + excerpt() +
                                                       "\" at position " + std::to_string(pos + 1) +
                                                       ": " + why);
    }
    // The text for a message: a long one is cut (at a character boundary).
    std::string excerpt() const {
        constexpr std::size_t kShown = 200;
        if (s_.size() <= kShown) return std::string(s_);
        std::size_t n = kShown;
        while (n > 0 && (static_cast<unsigned char>(s_[n]) & 0xC0) == 0x80) --n;
        return std::string(s_.substr(0, n)) + "...";
    }
    // Counts the parser's own recursion: parentheses, calls, signs, .NOT.
    struct Nest {
        Nest(Parser& p, std::size_t pos) : p_(p) {
            if (++p_.depth_ > kMaxNesting) p_.fail("the expression is nested too deeply", pos);
        }
        ~Nest() { --p_.depth_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        Parser& p_;
    };
    std::string tokenText() const {
        if (tok_.kind == Tok::End) return "end of expression";
        return std::string(s_.substr(tok_.pos, std::clamp<std::size_t>(p_ - tok_.pos, 1, 40)));
    }

    void advance() {
        while (p_ < s_.size() &&
               (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r' || s_[p_] == '\n'))
            ++p_;
        tok_ = Token{};
        tok_.pos = p_;
        if (p_ >= s_.size()) return;
        const char c = s_[p_];
        if (c == '.' && p_ + 1 < s_.size() &&
            std::isalpha(static_cast<unsigned char>(s_[p_ + 1]))) {
            const auto end = s_.find('.', p_ + 1);
            if (end == std::string_view::npos) fail("unfinished operator", p_);
            const std::string word = CanonicalName(s_.substr(p_ + 1, end - p_ - 1), 100);
            p_ = end + 1;
            if (word == "AND")
                tok_.kind = Tok::And;
            else if (word == "OR")
                tok_.kind = Tok::Or;
            else if (word == "NOT")
                tok_.kind = Tok::Not;
            else if (word == "T" || word == "Y")
                tok_.kind = Tok::True;
            else if (word == "F" || word == "N")
                tok_.kind = Tok::False;
            else
                fail("unknown operator ." + word + ".", tok_.pos);
            return;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t e = p_;
            while (e < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[e])) || s_[e] == '_'))
                ++e;
            tok_.kind = Tok::Name;
            tok_.text = CanonicalName(s_.substr(p_, e - p_), 1000);
            p_ = e;
            return;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            std::size_t e = p_;
            bool dot = false;
            while (e < s_.size() &&
                   (std::isdigit(static_cast<unsigned char>(s_[e])) || (s_[e] == '.' && !dot))) {
                dot = dot || s_[e] == '.';
                ++e;
            }
            double v = 0;
            const auto r = std::from_chars(s_.data() + p_, s_.data() + e, v);
            if (r.ec != std::errc() || r.ptr != s_.data() + e) fail("bad number", p_);
            tok_.kind = Tok::Number;
            tok_.number = v;
            p_ = e;
            return;
        }
        if (c == '"' || c == '\'') {
            const auto end = s_.find(c, p_ + 1);
            if (end == std::string_view::npos) fail("text without closing quote", p_);
            tok_.kind = Tok::String;
            tok_.text = Utf8ToCp1252(s_.substr(p_ + 1, end - p_ - 1));
            p_ = end + 1;
            return;
        }
        ++p_;
        switch (c) {
            case '(':
                tok_.kind = Tok::LParen;
                return;
            case ')':
                tok_.kind = Tok::RParen;
                return;
            case ',':
                tok_.kind = Tok::Comma;
                return;
            case '+':
            case '-':
            case '*':
            case '/':
            case '#':
                tok_.kind = Tok::Op;
                tok_.text = std::string(1, c);
                return;
            case '=':
            case '<':
            case '>':
            case '!': {
                tok_.kind = Tok::Op;
                tok_.text = std::string(1, c);
                if (p_ < s_.size() && (s_[p_] == '=' || (c == '<' && s_[p_] == '>')))
                    tok_.text += s_[p_++];
                if (tok_.text == "!") tok_.kind = Tok::Not;
                return;
            }
            default: {
                // A byte that is not printable on its own (part of a UTF-8
                // character, a control) is named by its code.
                const auto u = static_cast<unsigned char>(c);
                char shown[8];
                if (u >= 0x20 && u < 0x7F)
                    std::snprintf(shown, sizeof shown, "'%c'", c);
                else
                    std::snprintf(shown, sizeof shown, "0x%02X", unsigned(u));
                fail(std::string("unexpected character ") + shown, p_ - 1);
            }
        }
    }

    NodePtr parseOr() {
        Nest nest(*this, tok_.pos);
        NodePtr left = parseAnd();
        std::shared_ptr<Logic> chain;
        while (tok_.kind == Tok::Or) {
            const auto pos = tok_.pos;
            advance();
            NodePtr right = parseAnd();
            requireLogical(left, pos, ".OR.");
            requireLogical(right, pos, ".OR.");
            if (chain) {
                chain->add(right);
            } else {
                chain = std::make_shared<Logic>(std::vector<NodePtr>{left, right}, '|');
                left = chain;
            }
            checkHeight(left, pos);
        }
        return chain ? fold(left, 0) : left;
    }
    NodePtr parseAnd() {
        NodePtr left = parseNot();
        std::shared_ptr<Logic> chain;
        while (tok_.kind == Tok::And) {
            const auto pos = tok_.pos;
            advance();
            NodePtr right = parseNot();
            requireLogical(left, pos, ".AND.");
            requireLogical(right, pos, ".AND.");
            if (chain) {
                chain->add(right);
            } else {
                chain = std::make_shared<Logic>(std::vector<NodePtr>{left, right}, '&');
                left = chain;
            }
            checkHeight(left, pos);
        }
        return chain ? fold(left, 0) : left;
    }
    NodePtr parseNot() {
        if (tok_.kind == Tok::Not) {
            const auto pos = tok_.pos;
            Nest nest(*this, pos);
            advance();
            NodePtr operand = parseNot();
            requireLogical(operand, pos, ".NOT.");
            return fold(std::make_shared<Logic>(std::vector<NodePtr>{operand}, '!'), pos);
        }
        return parseComparison();
    }
    NodePtr parseComparison() {
        NodePtr left = parseAdditive();
        if (tok_.kind == Tok::Op) {
            Cmp op;
            const std::string& t = tok_.text;
            if (t == "=")
                op = Cmp::Eq;
            else if (t == "==")
                op = Cmp::ExactEq;
            else if (t == "<>" || t == "#" || t == "!=")
                op = Cmp::Ne;
            else if (t == "<")
                op = Cmp::Lt;
            else if (t == "<=")
                op = Cmp::Le;
            else if (t == ">")
                op = Cmp::Gt;
            else if (t == ">=")
                op = Cmp::Ge;
            else
                return left;
            const auto pos = tok_.pos;
            const std::string opText = t;
            advance();
            NodePtr right = parseAdditive();
            if (left->type != right->type)
                fail(std::string("cannot compare ") + TypeName(left->type) + " with " +
                         TypeName(right->type),
                     pos);
            return fold(std::make_shared<Compare>(std::vector<NodePtr>{left, right}, op), pos);
        }
        return left;
    }
    NodePtr parseAdditive() {
        NodePtr left = parseMultiplicative();
        std::shared_ptr<Concat> chain;  // texts joined so far, when not constant
        while (tok_.kind == Tok::Op && (tok_.text == "+" || tok_.text == "-")) {
            const char op = tok_.text[0];
            const auto pos = tok_.pos;
            advance();
            NodePtr right = parseMultiplicative();
            const ValueType a = left->type, b = right->type;
            if (op == '+' && a == ValueType::Character && b == ValueType::Character) {
                if (chain && chain == left) {
                    chain->add(right);
                    checkHeight(left, pos);
                } else {
                    chain = std::make_shared<Concat>(ValueType::Character,
                                                     std::vector<NodePtr>{left, right});
                    left = chain;
                }
                left = fold(left, pos);
            } else if (a == ValueType::Number && b == ValueType::Number) {
                left = fold(std::make_shared<Arith>(ValueType::Number,
                                                    std::vector<NodePtr>{left, right}, op),
                            pos);
            } else if ((a == ValueType::Date && b == ValueType::Number) ||
                       (op == '+' && a == ValueType::Number && b == ValueType::Date)) {
                left = fold(
                    std::make_shared<Arith>(ValueType::Date, std::vector<NodePtr>{left, right}, op),
                    pos);
            } else if (op == '-' && a == ValueType::Date && b == ValueType::Date) {
                left = fold(std::make_shared<Arith>(ValueType::Number,
                                                    std::vector<NodePtr>{left, right}, op),
                            pos);
            } else {
                fail(std::string("operator ") + op + " cannot join " + TypeName(a) + " and " +
                         TypeName(b),
                     pos);
            }
        }
        return left;
    }
    NodePtr parseMultiplicative() {
        NodePtr left = parseUnary();
        while (tok_.kind == Tok::Op && (tok_.text == "*" || tok_.text == "/")) {
            const char op = tok_.text[0];
            const auto pos = tok_.pos;
            advance();
            NodePtr right = parseUnary();
            if (left->type != ValueType::Number || right->type != ValueType::Number)
                fail(std::string("operator ") + op + " needs numbers", pos);
            left = fold(
                std::make_shared<Arith>(ValueType::Number, std::vector<NodePtr>{left, right}, op),
                pos);
        }
        return left;
    }
    NodePtr parseUnary() {
        if (tok_.kind == Tok::Op && (tok_.text == "-" || tok_.text == "+")) {
            const bool neg = tok_.text == "-";
            const auto pos = tok_.pos;
            Nest nest(*this, pos);
            advance();
            NodePtr operand = parseUnary();
            if (operand->type != ValueType::Number) fail("a sign needs a number", pos);
            return neg ? fold(std::make_shared<Negate>(ValueType::Number,
                                                       std::vector<NodePtr>{operand}),
                              pos)
                       : operand;
        }
        return parsePrimary();
    }
    NodePtr parsePrimary() {
        const Token t = tok_;
        switch (t.kind) {
            case Tok::Number: {
                advance();
                Value v;
                v.type = ValueType::Number;
                v.number = t.number;
                return std::make_shared<Literal>(v);
            }
            case Tok::String: {
                advance();
                Value v;
                v.type = ValueType::Character;
                v.text = t.text;
                return std::make_shared<Literal>(v);
            }
            case Tok::True:
            case Tok::False: {
                advance();
                Value v;
                v.type = ValueType::Logical;
                v.logical = t.kind == Tok::True;
                return std::make_shared<Literal>(v);
            }
            case Tok::LParen: {
                advance();
                NodePtr inner = parseOr();
                if (tok_.kind != Tok::RParen) fail("')' expected", tok_.pos);
                advance();
                return inner;
            }
            case Tok::Name: {
                advance();
                if (tok_.kind == Tok::LParen) return parseCall(t);
                const std::string name = t.text.substr(0, 10);
                for (const auto& f : fields_)
                    if (f.name == name) return std::make_shared<FieldNode>(f);
                fail("unknown field " + t.text.substr(0, 40), t.pos);
            }
            default:
                fail(tok_.kind == Tok::End ? "the expression ends too early"
                                           : "unexpected '" + tokenText() + "'",
                     t.pos);
        }
    }

    NodePtr parseCall(const Token& name) {
        Nest nest(*this, name.pos);
        advance();  // (
        std::vector<NodePtr> args;
        if (tok_.kind != Tok::RParen) {
            for (;;) {
                args.push_back(parseOr());
                if (tok_.kind == Tok::Comma) {
                    advance();
                    continue;
                }
                break;
            }
        }
        if (tok_.kind != Tok::RParen) fail("')' expected", tok_.pos);
        advance();
        const std::string& f = name.text;
        auto want = [&](std::size_t lo, std::size_t hi, std::initializer_list<ValueType> types) {
            if (args.size() < lo || args.size() > hi)
                fail(f + "() takes " +
                         (lo == hi ? std::to_string(lo)
                                   : std::to_string(lo) + " to " + std::to_string(hi)) +
                         " arguments",
                     name.pos);
            std::size_t i = 0;
            for (ValueType t : types) {
                if (i < args.size() && args[i]->type != t)
                    fail("argument " + std::to_string(i + 1) + " of " + f + "() must be " +
                             TypeName(t),
                         name.pos);
                ++i;
            }
        };
        const auto C = ValueType::Character, N = ValueType::Number, D = ValueType::Date;
        if (f == "STR") {
            want(1, 3, {N, N, N});
            return fold(std::make_shared<StrFn>(C, std::move(args)), name.pos);
        }
        if (f == "DTOS") {
            want(1, 1, {D});
            return fold(std::make_shared<DtosFn>(C, std::move(args)), name.pos);
        }
        if (f == "UPPER") {
            want(1, 1, {C});
            return fold(std::make_shared<UpperFn>(C, std::move(args)), name.pos);
        }
        if (f == "SUBSTR") {
            want(2, 3, {C, N, N});
            return fold(std::make_shared<SubstrFn>(std::move(args), false), name.pos);
        }
        if (f == "LEFT") {
            want(2, 2, {C, N});
            return fold(std::make_shared<SubstrFn>(std::move(args), true), name.pos);
        }
        if (f == "EMPTY") {
            want(1, 1, {});
            return fold(std::make_shared<EmptyFn>(ValueType::Logical, std::move(args)), name.pos);
        }
        if (f == "CTOD") {
            want(1, 1, {C});
            return fold(std::make_shared<CtodFn>(D, std::move(args)), name.pos);
        }
        fail("unknown function " + f + "()", name.pos);
    }

    void requireLogical(const NodePtr& n, std::size_t pos, const char* op) {
        if (n->type != ValueType::Logical) fail(std::string(op) + " needs logical operands", pos);
    }

    void checkHeight(const NodePtr& n, std::size_t pos) const {
        if (n->height > kMaxHeight) fail("the expression is nested too deeply", pos);
    }

    // Constant sub-expressions ("UPPER('a')", CTOD('01/01/2025')) are
    // computed once here.
    NodePtr fold(NodePtr n, std::size_t pos) {
        checkHeight(n, pos);
        if (!n->constant()) return n;
        Value v;
        EvalContext c{nullptr, nullptr};
        n->eval(c, v);
        v.type = n->type;
        return std::make_shared<Literal>(std::move(v));
    }

    std::string_view s_;
    const std::vector<FieldInfo>& fields_;
    std::size_t p_ = 0;
    Token tok_;
    int depth_ = 0;
};

}  // namespace

// A text expression taken apart into the texts it joins, each written
// straight from the record's bytes where the stored form allows: a text
// field's bytes, UPPER() of one, a literal, STR() of a number field kept
// as plain whole digits, DTOS() of a date field.  Any other part, and any
// stored form the direct step does not take, is evaluated as a node, so
// the text is always the evaluator's, byte for byte.
class KeyPlan {
public:
    explicit KeyPlan(const NodePtr& root) {
        const auto* chain = dynamic_cast<const Concat*>(root.get());
        if (chain)
            for (const auto& a : chain->args()) add(a);
        else
            add(root);
    }

    void write(const EvalContext& c, std::string& out, Value& scratch) const {
        out.clear();
        for (const Step& s : steps_) {
            const char* p = c.record + s.offset;
            switch (s.kind) {
                case Kind::Bytes:
                    out.append(p, std::size_t(s.length));
                    break;
                case Kind::Upper: {
                    const std::size_t from = out.size();
                    out.append(p, std::size_t(s.length));
                    for (std::size_t i = from; i < out.size(); ++i)
                        out[i] = char(UpperByte(static_cast<unsigned char>(out[i])));
                    break;
                }
                case Kind::Text:
                    out.append(s.text);
                    break;
                case Kind::WholeNumber:
                    if (!AppendStoredWhole(p, s.length, s.width, out))
                        appendNode(s, c, out, scratch);
                    break;
                case Kind::DateText:
                    if (ParseDate(p) == kBlankDate)
                        out.append(8, ' ');
                    else
                        out.append(p, 8);
                    break;
                case Kind::Node:
                    appendNode(s, c, out, scratch);
                    break;
            }
        }
    }

private:
    enum class Kind : std::uint8_t { Bytes, Upper, Text, WholeNumber, DateText, Node };
    struct Step {
        Kind kind = Kind::Node;
        int offset = 0;
        int length = 0;
        int width = 0;
        std::string text;
        NodePtr node;  // the part itself, for what the direct step leaves
    };

    static const FieldNode* TextField(const Node* n) {
        const auto* f = dynamic_cast<const FieldNode*>(n);
        return f && f->kind() == 'C' ? f : nullptr;
    }
    // A whole count given as a literal, as StrFn reads it.
    static bool LiteralCount(const std::vector<NodePtr>& args, std::size_t i, int fallback,
                             int& out) {
        if (i >= args.size()) {
            out = fallback;
            return true;
        }
        const auto* lit = dynamic_cast<const Literal*>(args[i].get());
        if (!lit) return false;
        out = ClampToInt(lit->value().number, 0, 1000);
        return true;
    }

    void add(const NodePtr& n) {
        steps_.push_back(StepFor(n));
        steps_.back().node = n;
    }

    static Step StepFor(const NodePtr& n) {
        Step s;
        if (const FieldNode* f = TextField(n.get())) {
            s.kind = Kind::Bytes;
            s.offset = f->offset();
            s.length = f->length();
            return s;
        }
        if (const auto* lit = dynamic_cast<const Literal*>(n.get())) {
            s.kind = Kind::Text;
            s.text = lit->value().text;
            return s;
        }
        if (const auto* up = dynamic_cast<const UpperFn*>(n.get())) {
            if (const FieldNode* f = TextField(up->args()[0].get())) {
                s.kind = Kind::Upper;
                s.offset = f->offset();
                s.length = f->length();
            }
            return s;
        }
        if (const auto* str = dynamic_cast<const StrFn*>(n.get())) {
            int width = 0, dec = 0;
            if (str->numberField() && LiteralCount(str->args(), 1, 10, width) &&
                LiteralCount(str->args(), 2, 0, dec) && dec == 0) {
                s.kind = Kind::WholeNumber;
                s.offset = str->numberField()->offset();
                s.length = str->numberField()->length();
                s.width = width;
            }
            return s;
        }
        if (const auto* dtos = dynamic_cast<const DtosFn*>(n.get())) {
            if (const auto* f = dynamic_cast<const FieldNode*>(dtos->args()[0].get())) {
                s.kind = Kind::DateText;
                s.offset = f->offset();
            }
        }
        return s;
    }

    static void appendNode(const Step& s, const EvalContext& c, std::string& out, Value& scratch) {
        s.node->eval(c, scratch);
        out.append(scratch.text);
    }

    std::vector<Step> steps_;
};

}  // namespace detail

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(const Expression& o) : root_(o.root_), plan_(o.plan_), text_(o.text_) {}
Expression& Expression::operator=(const Expression& o) {
    root_ = o.root_;
    plan_ = o.plan_;
    text_ = o.text_;
    return *this;
}
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Expression Expression::compile(std::string_view text, const std::vector<FieldInfo>& fields) {
    Expression e;
    detail::Parser parser(text, fields);
    e.root_ = parser.parseAll();
    if (e.root_->type == ValueType::Character) e.plan_ = std::make_shared<detail::KeyPlan>(e.root_);
    e.text_ = std::string(text);
    return e;
}

ValueType Expression::type() const {
    if (!root_) throw XbaseError(ErrorCode::InvalidState, "The expression is empty");
    return root_->type;
}

void Expression::evaluate(const char* record, Value& out, const MemoSource* memo) const {
    if (!root_) throw XbaseError(ErrorCode::InvalidState, "The expression is empty");
    root_->eval(detail::EvalContext{record, memo}, out);
}

void Expression::evaluateText(const char* record, std::string& out, const MemoSource* memo) const {
    if (!plan_)
        throw XbaseError(ErrorCode::InvalidState, "The expression " + text_ + " gives no text");
    plan_->write(detail::EvalContext{record, memo}, out, scratch_);
}

bool Expression::isTrue(const char* record, const MemoSource* memo) const {
    evaluate(record, scratch_, memo);
    return scratch_.type == ValueType::Logical && scratch_.logical;
}

std::string StrText(double value, int width, int decimals) {
    return detail::StrText(value, width, decimals);
}

std::string RoundedText(std::string_view decimalText, int width, int decimals) {
    decimals = std::clamp(decimals, 0, 60);
    const std::string_view t = decimalText;
    // Wide enough for any whole part: the text is never cut.
    auto s = detail::FormatNumber(t, int(t.size()) + decimals + 2, decimals);
    if (!s) return std::string(std::size_t(std::max(width, 1)), '*');
    const auto start = s->find_first_not_of(' ');
    std::string out = s->substr(start == std::string::npos ? 0 : start);
    if (width > 0 && out.size() < std::size_t(width))
        out.insert(0, std::size_t(width) - out.size(), ' ');
    return out;
}

std::string RoundedText(double value, int width, int decimals) {
    if (!std::isfinite(value)) return std::string(std::size_t(std::max(width, 1)), '*');
    return RoundedText(detail::DoubleText(value), width, decimals);
}

}  // namespace tv::xbase
