#include "platform/csv_fields.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvFields, QuoteCsvFieldsQuotesOnlyFieldsBeginningWithLetterOrDigit) {
    struct {
        const char* line;
        char32_t delim;
        const char* expected;
    } cases[] = {
        {"", U',', ""},
        {"12,Basic,\"a, b\",-5.5", U',', "\"12\",\"Basic\",\"a, b\",-5.5"},
        {" Basic,.5,-1", U',', " Basic,.5,-1"},
        {"a,,b,", U',', "\"a\",,\"b\","},
        {"Órla;7", U';', "\"Órla\";\"7\""},
        {"\"x\"\"y\",z", U',', "\"x\"\"y\",\"z\""},  // a quoted field with a doubled quote stays
        // A quote inside a field quoted here is doubled.
        {"Joe \"JJ\" Smith,5", U',', "\"Joe \"\"JJ\"\" Smith\",\"5\""},
        {"12\"", U',', "\"12\"\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::QuoteCsvFields(c.line, c.delim), c.expected) << c.line;
}

}  // namespace
