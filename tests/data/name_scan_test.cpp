#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/name_scanner.h"

namespace {

using tvtest::KnownNames;
using tvtest::NameFinding;
using tvtest::ScanForNames;

KnownNames CatalogueNames() {
    KnownNames k;
    for (const tv::CatalogueTable& t : tv::CompanyCatalogue()) {
        k.tables.insert(tvtest::UpperName(t.name));
        for (const tv::CatalogueField& f : t.fields) {
            k.fields.insert(tvtest::UpperName(f.name));
            k.spellings.insert(std::string(f.name));
        }
        for (const tv::CatalogueTag& g : t.tags) k.tags.insert(tvtest::UpperName(g.name));
    }
    return k;
}

std::vector<std::string> Names(const std::vector<NameFinding>& found) {
    std::vector<std::string> out;
    for (const NameFinding& f : found) out.push_back(f.name);
    return out;
}

// What the scanner finds in small texts: literal names known or not, stems,
// literal expressions, constants the catalogue lacks; and what it passes.
TEST(NameScanner, FindsLiteralNamesAndPassesConstants) {
    const KnownNames known = CatalogueNames();
    struct Case {
        const char* label;
        const char* source;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"unknown field", R"(c.getString("NOSUCHFIELD");)", {"NOSUCHFIELD"}},
        {"known field as literal", R"(auto p = c.getString("RSINO");)", {"RSINO"}},
        {"field constant", "auto p = c.getString(fld::RSINO);", {}},
        {"unknown constant", "c.setInt(fld::NOSUCH, 1);", {"fld::NOSUCH"}},
        {"numbered field builder", "c.getInt(fld::InsWks(i)) + c.getInt(fld::PrsiCl (i));", {}},
        {"builder name as a constant", "auto f = fld::InsWks;", {"fld::InsWks"}},
        {"table literal", R"(auto h = db.cursor("HOLS");)", {"HOLS"}},
        {"table constant", "auto h = db.cursor(tbl::Hols);", {}},
        {"tag literal", R"(h->setTag("Tag4");)", {"Tag4"}},
        {"tag constant", "h.setTag(tag::HolsByPaidDateEmployee);", {}},
        {"stem", R"(c.getInt("INSWKS" + std::to_string(i));)", {"INSWKS"}},
        {"second argument", R"(out.copyField(fld::EMPNO, "RSINO");)", {"RSINO"}},
        {"value, not a name", R"(c.setString(fld::RSINO, "1234567T");)", {}},
        {"record order", R"(c.setTag("");)", {}},
        {"filter", R"(c.setFilter("EMPNO = 3");)", {"EMPNO = 3"}},
        {"comment", "// c.getString(\"RSINO\")\n/* db.cursor(\"HOLS\") */", {}},
        {"message text", R"(Tell("getString is slow");)", {}},
        {"other call", R"(json.getStringAt("RSINO");)", {}},
        {"bag key",
         R"(line.set("PR_SubID", id); x = row->money("GROSSPAY");)",
         {"PR_SubID", "GROSSPAY"}},
        {"bag key constant", "line.set(fld::PR_SubID, id);", {}},
        {"tag that spells like a field", R"(reply.value("lineItemID");)", {}},
        {"bag key the catalogue lacks", R"(options.value("Colour");)", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Names(ScanForNames(c.source, known)), c.found) << c.label;
}

TEST(NameScanner, NamesTheLineAndTheReason) {
    const auto found =
        ScanForNames("int a;\n/* x\n y */\nc.setMoney(\"GROSSPAY\", m);\n", CatalogueNames());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 4);
    EXPECT_NE(found[0].reason.find("fld::"), std::string::npos);
}

// Names that stay literal, each in the one file that holds it, and why.
// Anything else a literal names in src/ fails the test.
struct Allowed {
    const char* file;  // relative to src/
    const char* name;
};
const Allowed kAllowed[] = {
    // The report work table's own fields, defined beside their structure.
    {"output/report_temp.cpp", "R_LINE"},
    {"output/report_temp.cpp", "R_LINETYPE"},
    {"output/report_temp.cpp", "R_MONTH"},
};

// No table, field or tag under src/ is named by a literal outside the
// catalogue (and the engine, which names none of them), and every field
// constant names a catalogue field.
TEST(NameScanner, SourceTreeNamesTablesThroughConstants) {
    namespace fs = std::filesystem;
    const KnownNames known = CatalogueNames();
    const fs::path src = fs::path(TV_SOURCE_DIR) / "src";
    const std::set<std::string> exempt = {"data/catalogue.cpp", "data/catalogue.h",
                                          "data/table_names.h", "data/tag_keys.h",
                                          "data/tag_keys.cpp"};
    std::set<std::pair<std::string, std::string>> allowed;
    for (const Allowed& a : kAllowed) allowed.emplace(a.file, a.name);
    std::set<std::pair<std::string, std::string>> used;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string rel = fs::relative(entry.path(), src).generic_string();
        if (exempt.count(rel) || rel.rfind("platform/", 0) == 0) continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        for (const NameFinding& f : ScanForNames(text.str(), known)) {
            if (allowed.count({rel, f.name})) {
                used.emplace(rel, f.name);
                continue;
            }
            ADD_FAILURE() << "src/" << rel << ":" << f.line << ": \"" << f.name
                          << "\": " << f.reason;
        }
    }
    EXPECT_GT(files, 100);
    for (const Allowed& a : kAllowed)
        EXPECT_EQ(used.count({a.file, a.name}), 1u)
            << "allowed but gone: " << a.file << " " << a.name;
}

}  // namespace
