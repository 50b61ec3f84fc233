#include "platform/xbase/expression.h"

#include "platform/codepage.h"
#include "platform/xbase/dbf_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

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
};

using NodePtr = std::shared_ptr<Node>;

namespace {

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
          kind_(f.type), offset_(f.offset), length_(f.length) {}
    void eval(const EvalContext& c, Value& out) const override {
        const char* p = c.record + offset_;
        out.type = type;
        switch (kind_) {
            case 'C': out.text.assign(p, std::size_t(length_)); break;
            case 'N': out.number = ParseNumber(p, std::size_t(length_)); break;
            case 'D': out.date = ParseDate(p); break;
            case 'L': out.logical = *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y'; break;
            case 'M': out.text = c.memo ? c.memo->memoText(p) : std::string(); break;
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
    Func(ValueType t, std::vector<NodePtr> args) : Node(t), args_(std::move(args)), tmp_(args_.size()) {}
    bool constant() const override {
        for (const auto& a : args_)
            if (!a->constant()) return false;
        return true;
    }

protected:
    const Value& arg(const EvalContext& c, std::size_t i) const {
        args_[i]->eval(c, tmp_[i]);
        return tmp_[i];
    }
    std::vector<NodePtr> args_;
    mutable std::vector<Value> tmp_;
};

class StrFn : public Func {
public:
    using Func::Func;
    void eval(const EvalContext& c, Value& out) const override {
        const double v = arg(c, 0).number;
        const int width = args_.size() > 1 ? int(arg(c, 1).number) : 10;
        const int dec = args_.size() > 2 ? int(arg(c, 2).number) : 0;
        out.type = ValueType::Character;
        out.text = StrText(v, width, dec);
    }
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
    SubstrFn(std::vector<NodePtr> args, bool left) : Func(ValueType::Character, std::move(args)), left_(left) {}
    void eval(const EvalContext& c, Value& out) const override {
        args_[0]->eval(c, out);
        long start = 1, count;
        if (left_) {
            count = long(arg(c, 1).number);
        } else {
            start = long(arg(c, 1).number);
            count = args_.size() > 2 ? long(arg(c, 2).number) : long(out.text.size());
        }
        if (start < 1) start = 1;
        if (count < 0) count = 0;
        const auto size = long(out.text.size());
        if (start > size) {
            out.text.clear();
            return;
        }
        out.text = out.text.substr(std::size_t(start - 1), std::size_t(std::min(count, size - start + 1)));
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
            case ValueType::Character: empty = IsBlank(v.text.data(), v.text.size()); break;
            case ValueType::Number: empty = v.number == 0; break;
            case ValueType::Date: empty = v.date == kBlankDate; break;
            case ValueType::Logical: empty = !v.logical; break;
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
        out.text += arg(c, 1).text;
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
            out.number = (a.date == kBlankDate || b.date == kBlankDate) ? 0 : double(a.date) - double(b.date);
            return;
        }
        if (a.type == ValueType::Date || b.type == ValueType::Date) {
            const std::int32_t d = a.type == ValueType::Date ? a.date : b.date;
            const double n = a.type == ValueType::Date ? b.number : a.number;
            out.date = d == kBlankDate ? d : std::int32_t(d + (op_ == '-' ? -n : n));
            return;
        }
        switch (op_) {
            case '+': out.number = a.number + b.number; break;
            case '-': out.number = a.number - b.number; break;
            case '*': out.number = a.number * b.number; break;
            default: out.number = b.number == 0 ? 0 : a.number / b.number; break;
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
    Compare(std::vector<NodePtr> args, Cmp op) : Func(ValueType::Logical, std::move(args)), op_(op) {}
    void eval(const EvalContext& c, Value& out) const override {
        const Value& a = arg(c, 0);
        const Value& b = arg(c, 1);
        int r = 0;
        switch (a.type) {
            case ValueType::Character: r = compareText(a.text, b.text); break;
            case ValueType::Number: r = a.number < b.number ? -1 : a.number > b.number ? 1 : 0; break;
            case ValueType::Date: r = a.date < b.date ? -1 : a.date > b.date ? 1 : 0; break;
            case ValueType::Logical: r = int(a.logical) - int(b.logical); break;
        }
        out.type = ValueType::Logical;
        switch (op_) {
            case Cmp::Eq:
            case Cmp::ExactEq: out.logical = r == 0; break;
            case Cmp::Ne: out.logical = r != 0; break;
            case Cmp::Lt: out.logical = r < 0; break;
            case Cmp::Le: out.logical = r <= 0; break;
            case Cmp::Gt: out.logical = r > 0; break;
            case Cmp::Ge: out.logical = r >= 0; break;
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
    Logic(std::vector<NodePtr> args, char op) : Func(ValueType::Logical, std::move(args)), op_(op) {}
    void eval(const EvalContext& c, Value& out) const override {
        out.type = ValueType::Logical;
        if (op_ == '!') {
            out.logical = !arg(c, 0).logical;
        } else if (op_ == '&') {
            out.logical = arg(c, 0).logical && arg(c, 1).logical;
        } else {
            out.logical = arg(c, 0).logical || arg(c, 1).logical;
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
        case ValueType::Character: return "character";
        case ValueType::Number: return "numeric";
        case ValueType::Date: return "date";
        case ValueType::Logical: return "logical";
    }
    return "?";
}

class Parser {
public:
    Parser(std::string_view text, const std::vector<FieldInfo>& fields) : s_(text), fields_(fields) {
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
        throw XbaseError(ErrorCode::BadExpression, "Expression error in \"" + std::string(s_) + "\" at position " +
                                                       std::to_string(pos + 1) + ": " + why);
    }
    std::string tokenText() const {
        if (tok_.kind == Tok::End) return "end of expression";
        return std::string(s_.substr(tok_.pos, std::max<std::size_t>(1, p_ - tok_.pos)));
    }

    void advance() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r' || s_[p_] == '\n')) ++p_;
        tok_ = Token{};
        tok_.pos = p_;
        if (p_ >= s_.size()) return;
        const char c = s_[p_];
        if (c == '.' && p_ + 1 < s_.size() && std::isalpha(static_cast<unsigned char>(s_[p_ + 1]))) {
            const auto end = s_.find('.', p_ + 1);
            if (end == std::string_view::npos) fail("unfinished operator", p_);
            const std::string word = CanonicalName(s_.substr(p_ + 1, end - p_ - 1), 100);
            p_ = end + 1;
            if (word == "AND") tok_.kind = Tok::And;
            else if (word == "OR") tok_.kind = Tok::Or;
            else if (word == "NOT") tok_.kind = Tok::Not;
            else if (word == "T" || word == "Y") tok_.kind = Tok::True;
            else if (word == "F" || word == "N") tok_.kind = Tok::False;
            else fail("unknown operator ." + word + ".", tok_.pos);
            return;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t e = p_;
            while (e < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[e])) || s_[e] == '_')) ++e;
            tok_.kind = Tok::Name;
            tok_.text = CanonicalName(s_.substr(p_, e - p_), 1000);
            p_ = e;
            return;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            std::size_t e = p_;
            bool dot = false;
            while (e < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[e])) || (s_[e] == '.' && !dot))) {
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
            case '(': tok_.kind = Tok::LParen; return;
            case ')': tok_.kind = Tok::RParen; return;
            case ',': tok_.kind = Tok::Comma; return;
            case '+': case '-': case '*': case '/': case '#':
                tok_.kind = Tok::Op;
                tok_.text = std::string(1, c);
                return;
            case '=': case '<': case '>': case '!': {
                tok_.kind = Tok::Op;
                tok_.text = std::string(1, c);
                if (p_ < s_.size() && (s_[p_] == '=' || (c == '<' && s_[p_] == '>'))) tok_.text += s_[p_++];
                if (tok_.text == "!") tok_.kind = Tok::Not;
                return;
            }
            default: fail(std::string("unexpected character '") + c + "'", p_ - 1);
        }
    }

    NodePtr parseOr() {
        NodePtr left = parseAnd();
        while (tok_.kind == Tok::Or) {
            const auto pos = tok_.pos;
            advance();
            NodePtr right = parseAnd();
            requireLogical(left, pos, ".OR.");
            requireLogical(right, pos, ".OR.");
            left = std::make_shared<Logic>(std::vector<NodePtr>{left, right}, '|');
        }
        return left;
    }
    NodePtr parseAnd() {
        NodePtr left = parseNot();
        while (tok_.kind == Tok::And) {
            const auto pos = tok_.pos;
            advance();
            NodePtr right = parseNot();
            requireLogical(left, pos, ".AND.");
            requireLogical(right, pos, ".AND.");
            left = std::make_shared<Logic>(std::vector<NodePtr>{left, right}, '&');
        }
        return left;
    }
    NodePtr parseNot() {
        if (tok_.kind == Tok::Not) {
            const auto pos = tok_.pos;
            advance();
            NodePtr operand = parseNot();
            requireLogical(operand, pos, ".NOT.");
            return std::make_shared<Logic>(std::vector<NodePtr>{operand}, '!');
        }
        return parseComparison();
    }
    NodePtr parseComparison() {
        NodePtr left = parseAdditive();
        if (tok_.kind == Tok::Op) {
            Cmp op;
            const std::string& t = tok_.text;
            if (t == "=") op = Cmp::Eq;
            else if (t == "==") op = Cmp::ExactEq;
            else if (t == "<>" || t == "#" || t == "!=") op = Cmp::Ne;
            else if (t == "<") op = Cmp::Lt;
            else if (t == "<=") op = Cmp::Le;
            else if (t == ">") op = Cmp::Gt;
            else if (t == ">=") op = Cmp::Ge;
            else return left;
            const auto pos = tok_.pos;
            const std::string opText = t;
            advance();
            NodePtr right = parseAdditive();
            if (left->type != right->type)
                fail(std::string("cannot compare ") + TypeName(left->type) + " with " + TypeName(right->type), pos);
            return fold(std::make_shared<Compare>(std::vector<NodePtr>{left, right}, op));
        }
        return left;
    }
    NodePtr parseAdditive() {
        NodePtr left = parseMultiplicative();
        while (tok_.kind == Tok::Op && (tok_.text == "+" || tok_.text == "-")) {
            const char op = tok_.text[0];
            const auto pos = tok_.pos;
            advance();
            NodePtr right = parseMultiplicative();
            const ValueType a = left->type, b = right->type;
            if (op == '+' && a == ValueType::Character && b == ValueType::Character) {
                left = fold(std::make_shared<Concat>(ValueType::Character, std::vector<NodePtr>{left, right}));
            } else if (a == ValueType::Number && b == ValueType::Number) {
                left = fold(std::make_shared<Arith>(ValueType::Number, std::vector<NodePtr>{left, right}, op));
            } else if ((a == ValueType::Date && b == ValueType::Number) ||
                       (op == '+' && a == ValueType::Number && b == ValueType::Date)) {
                left = fold(std::make_shared<Arith>(ValueType::Date, std::vector<NodePtr>{left, right}, op));
            } else if (op == '-' && a == ValueType::Date && b == ValueType::Date) {
                left = fold(std::make_shared<Arith>(ValueType::Number, std::vector<NodePtr>{left, right}, op));
            } else {
                fail(std::string("operator ") + op + " cannot join " + TypeName(a) + " and " + TypeName(b), pos);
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
            left = fold(std::make_shared<Arith>(ValueType::Number, std::vector<NodePtr>{left, right}, op));
        }
        return left;
    }
    NodePtr parseUnary() {
        if (tok_.kind == Tok::Op && (tok_.text == "-" || tok_.text == "+")) {
            const bool neg = tok_.text == "-";
            const auto pos = tok_.pos;
            advance();
            NodePtr operand = parseUnary();
            if (operand->type != ValueType::Number) fail("a sign needs a number", pos);
            return neg ? fold(std::make_shared<Negate>(ValueType::Number, std::vector<NodePtr>{operand})) : operand;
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
                fail("unknown field " + t.text, t.pos);
            }
            default:
                fail(tok_.kind == Tok::End ? "the expression ends too early" : "unexpected '" + tokenText() + "'",
                     t.pos);
        }
    }

    NodePtr parseCall(const Token& name) {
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
                fail(f + "() takes " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
                         " arguments",
                     name.pos);
            std::size_t i = 0;
            for (ValueType t : types) {
                if (i < args.size() && args[i]->type != t)
                    fail("argument " + std::to_string(i + 1) + " of " + f + "() must be " + TypeName(t), name.pos);
                ++i;
            }
        };
        const auto C = ValueType::Character, N = ValueType::Number, D = ValueType::Date;
        if (f == "STR") {
            want(1, 3, {N, N, N});
            return fold(std::make_shared<StrFn>(C, std::move(args)));
        }
        if (f == "DTOS") {
            want(1, 1, {D});
            return fold(std::make_shared<DtosFn>(C, std::move(args)));
        }
        if (f == "UPPER") {
            want(1, 1, {C});
            return fold(std::make_shared<UpperFn>(C, std::move(args)));
        }
        if (f == "SUBSTR") {
            want(2, 3, {C, N, N});
            return fold(std::make_shared<SubstrFn>(std::move(args), false));
        }
        if (f == "LEFT") {
            want(2, 2, {C, N});
            return fold(std::make_shared<SubstrFn>(std::move(args), true));
        }
        if (f == "EMPTY") {
            want(1, 1, {});
            return fold(std::make_shared<EmptyFn>(ValueType::Logical, std::move(args)));
        }
        if (f == "CTOD") {
            want(1, 1, {C});
            return fold(std::make_shared<CtodFn>(D, std::move(args)));
        }
        fail("unknown function " + f + "()", name.pos);
    }

    void requireLogical(const NodePtr& n, std::size_t pos, const char* op) {
        if (n->type != ValueType::Logical) fail(std::string(op) + " needs logical operands", pos);
    }

    // Constant sub-expressions ("UPPER('a')", CTOD('01/01/2025')) are
    // computed once here.
    NodePtr fold(NodePtr n) {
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
};

}  // namespace
}  // namespace detail

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(const Expression& o) : root_(o.root_), text_(o.text_) {}
Expression& Expression::operator=(const Expression& o) {
    root_ = o.root_;
    text_ = o.text_;
    return *this;
}
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Expression Expression::compile(std::string_view text, const std::vector<FieldInfo>& fields) {
    Expression e;
    detail::Parser parser(text, fields);
    e.root_ = parser.parseAll();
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

bool Expression::isTrue(const char* record, const MemoSource* memo) const {
    evaluate(record, scratch_, memo);
    return scratch_.type == ValueType::Logical && scratch_.logical;
}

}  // namespace tv::xbase
