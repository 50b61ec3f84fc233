#pragma once
// Finds tables, fields and tags named by string literals in the table API
// calls of a C++ source text, and catalogue constants that name nothing in
// the catalogue.  Company tables are named through the constants of
// data/table_names.h and data/tag_keys.h; a literal name is only found
// wrong when its code path runs, so the name test runs this over src/.
//
// What counts as a call: a name of the table API followed by "(" and a
// string literal as its first argument (or the second of copyField), so a
// literal stem ("INSWKS" + n) is found as well.  Literal filter and order
// expressions (setFilter, setOrderExpression) are found too: an expression
// is built from the constants.  setTag("") (record-number order) names
// no tag and passes.  A numbered field is named by its builder's call
// (fld::InsWks(n)), which passes.  Comments are not scanned.

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tvtest {

struct KnownNames {
    std::set<std::string> tables, fields, tags;  // upper case
    std::set<std::string> spellings;             // the fields as the catalogue spells them
};

struct NameFinding {
    int line = 0;
    std::string name;    // the literal or the constant's identifier
    std::string reason;  // what is wrong
};

inline std::string UpperName(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The text with comments blanked out (line breaks kept, so lines count
// true); string literals are kept as they are.
inline std::string WithoutComments(std::string_view src) {
    std::string out(src);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '"' || out[i] == '\'') {
            const char q = out[i];
            for (++i; i < out.size() && out[i] != q; ++i)
                if (out[i] == '\\') ++i;
        } else if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            const std::size_t end = out.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n') out[i] = ' ';
            --i;
        }
    }
    return out;
}

inline std::vector<NameFinding> ScanForNames(std::string_view source, const KnownNames& known) {
    static const std::regex call(
        R"re((?:^|[^\w:])(getString|getInt|getMoney|getDate|getBool|getMemo|getRaw|isBlank|)re"
        R"re(setString|setInt|setMoney|setDecimal|setDate|setBool|setMemo|clear|copyField|)re"
        R"re(hasField|setTag|cursor|openTable|tableExists|readStructure|setFilter|)re"
        R"re(setOrderExpression)\(\s*"([^"]*)")re");
    static const std::regex second(R"re((?:^|[^\w:])(copyField)\(\s*[\w:]+\s*,\s*"([^"]*)")re");
    // The row bags (a submission line, a record's values, a grid's row)
    // take a field's name as their key.  Their method names are common
    // words, so a literal there is only a finding when it is spelt as a
    // catalogue field is: a JSON tag or an option key that merely looks
    // like one ("lineItemID") passes.
    static const std::regex bag(
        R"re((?:\.|->)(set|text|integer|money|date|flag|find|has|value|field)\(\s*"([^"]*)")re");
    // A call (fld::InsWks(n)) is a numbered-field builder, not a constant.
    static const std::regex constant(R"re((?:^|[^\w:])(tbl|fld|tag)::(\w+)\b(?!\s*\())re");
    const std::string text = WithoutComments(source);
    std::vector<NameFinding> found;
    const auto lineAt = [&](std::ptrdiff_t pos) {
        return 1 + static_cast<int>(std::count(text.begin(), text.begin() + pos, '\n'));
    };
    std::vector<std::smatch> calls;
    for (const std::regex* re : {&call, &second})
        for (std::sregex_iterator it(text.begin(), text.end(), *re), end; it != end; ++it)
            calls.push_back(*it);
    for (const std::smatch& m : calls) {
        const std::string api = m[1], name = m[2], up = UpperName(name);
        if (api == "setTag" && name.empty()) continue;  // record-number order names no tag
        std::string reason;
        if (api == "setFilter" || api == "setOrderExpression") {
            reason = "literal expression: build it from the constants";
        } else if (api == "cursor" || api == "openTable" || api == "tableExists" ||
                   api == "readStructure") {
            reason = known.tables.count(up) ? "literal table name: use tbl::"
                                            : "table the catalogue lacks";
        } else if (api == "setTag") {
            reason =
                known.tags.count(up) ? "literal tag name: use tag::" : "tag the catalogue lacks";
        } else {
            reason = known.fields.count(up) ? "literal field name: use fld::"
                                            : "field the catalogue lacks";
        }
        found.push_back({lineAt(m.position(2)), name, reason});
    }
    for (std::sregex_iterator it(text.begin(), text.end(), bag), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (known.spellings.count(m[2]))
            found.push_back({lineAt(m.position(2)), m[2], "literal field name: use fld::"});
    }
    for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it) {
        const std::smatch& m = *it;
        const std::string ns = m[1], id = m[2], up = UpperName(id);
        if (ns == "fld" && !known.fields.count(up))
            found.push_back({lineAt(m.position(2)), "fld::" + id, "field the catalogue lacks"});
    }
    return found;
}

}  // namespace tvtest
