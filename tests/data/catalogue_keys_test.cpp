// Index keys are written from a record's bytes by the key steps an
// expression compiles to; the general evaluator is the measure.  Every tag
// of every company table is checked on records whose fields take stored
// forms the steps must pass on to the evaluator: blanks, negatives, leading
// zeros, decimals, stars, bad dates and Windows-1252 letters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_support.h"
#include "data/catalogue_tables.h"

namespace {

using tv::xbase::FieldInfo;

// Stored forms of one field, each no longer than the field.
std::vector<std::string> StoredForms(const FieldInfo& f) {
    const auto right = [&](const std::string& t) {
        return t.size() >= std::size_t(f.length) ? t.substr(0, std::size_t(f.length))
                                                 : std::string(f.length - t.size(), ' ') + t;
    };
    const auto left = [&](const std::string& t) {
        std::string s = t.substr(0, std::size_t(f.length));
        s.resize(std::size_t(f.length), ' ');
        return s;
    };
    switch (f.type) {
        case 'C':
            return {left(""),
                    left("A"),
                    left("murphy o'brien"),
                    left("\xD3 S\xFAilleabh\xE1in"),  // Ó Súilleabháin
                    left("  lead"),
                    std::string(std::size_t(f.length), 'z'),
                    left("\xE9\xFF\x9A")};
        case 'N':
            return {right(""),
                    right("0"),
                    right("-0"),
                    right("42"),
                    right("-42"),
                    right("007"),
                    right("1.50"),
                    right("-2.5"),
                    right("-"),
                    right("***"),
                    right("+5"),
                    right("4 2"),
                    right("0.0"),
                    right("1e3"),
                    std::string(std::size_t(f.length), '9'),
                    right("-" + std::string(std::size_t(f.length), '9'))};
        case 'D':
            return {left(""),         left("20250131"), left("00000000"), left("2025013"),
                    left("abcdefgh"), left("20251399"), left("19000229")};
        case 'L':
            return {left("T"), left("F"), left(" "), left("?"), left("y")};
        default:
            return {left("")};
    }
}

TEST(CatalogueKeys, KeyStepsGiveTheEvaluatorsTextForEveryTag) {
    tvtest::TempDir dir;
    tv::xbase::Database db(dir.path());
    int checked = 0;
    for (const tv::CatalogueTable& table : tv::CompanyCatalogue()) {
        if (table.tags.empty()) continue;
        SCOPED_TRACE(std::string(table.name));
        const auto t = tv::CreateCatalogueTable(db, table, false);
        const std::vector<FieldInfo>& fields = t->fields();
        std::vector<std::vector<std::string>> forms;
        std::size_t most = 0, recordLength = 1;
        for (const FieldInfo& f : fields) {
            forms.push_back(StoredForms(f));
            most = std::max(most, forms.back().size());
            recordLength = std::max(recordLength, std::size_t(f.offset + f.length));
        }
        // Every form in every field, then mixtures of them.
        std::vector<std::string> records;
        for (std::size_t r = 0; r < most + 40; ++r) {
            std::string rec(recordLength, ' ');
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const std::size_t k = r < most ? r : (r * 7 + i * 3 + r * i);
                const std::string& v = forms[i][k % forms[i].size()];
                rec.replace(std::size_t(fields[i].offset), v.size(), v);
            }
            records.push_back(std::move(rec));
        }
        for (const tv::CatalogueTag& tag : table.tags) {
            const auto e = tv::xbase::Expression::compile(tag.expression, fields);
            if (e.type() != tv::xbase::ValueType::Character) continue;
            std::string text = "left over";
            tv::xbase::Value v;
            for (const std::string& rec : records) {
                e.evaluateText(rec.data(), text);
                e.evaluate(rec.data(), v);
                ASSERT_EQ(text, v.text)
                    << tag.name << " " << tag.expression << " on [" << rec << "]";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

}  // namespace
