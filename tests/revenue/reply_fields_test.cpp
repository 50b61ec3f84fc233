// The fields of the service's replies: absent and null read as empty (a
// null once read as the word "null" into a stored note), numbers keep the
// reply's own spelling, and a field of the wrong kind reads as absent.
#include "revenue/reply_fields.h"

#include <gtest/gtest.h>

namespace tv::reply {
namespace {

TEST(ReplyFields, AbsentNullAndWrongKindsReadAsEmpty) {
    const nlohmann::json o = nlohmann::json::parse(
        R"({"note":null,"code":2049,"name":"Doe","amount":1234.5,"text":"0.10",
            "count":3,"half":2.5,"list":[1,2],"notList":{"a":1}})");
    const struct {
        const char* key;
        const char* text;
    } texts[] = {{"note", ""}, {"missing", ""}, {"code", "2049"}, {"name", "Doe"}};
    for (const auto& c : texts) EXPECT_EQ(Text(o, c.key), c.text) << c.key;
    EXPECT_EQ(Text(nlohmann::json::array(), "name"), "");

    EXPECT_EQ(Count(o, "count"), 3);
    EXPECT_EQ(Count(o, "half"), 0);
    EXPECT_EQ(Count(o, "name"), 0);

    EXPECT_EQ(Amount(o, "amount"), Money::fromCents(123450));
    EXPECT_EQ(Amount(o, "text"), Money::fromCents(10));
    EXPECT_EQ(Amount(o, "note"), std::nullopt);
    EXPECT_EQ(Amount(o, "name"), std::nullopt);

    EXPECT_EQ(List(o, "list").size(), 2u);
    EXPECT_TRUE(List(o, "notList").empty());
    EXPECT_TRUE(List(o, "missing").empty());
}

// A reply that is not one JSON object (a list, a bare value, an HTML error
// page, nothing) is no reply to read: it must not read as an empty one.
TEST(ReplyFields, OnlyAnObjectIsAReply) {
    const struct {
        const char* text;
        bool object;
    } cases[] = {{R"({"status":"COMPLETED"})", true},
                 {"{}", true},
                 {"[]", false},
                 {R"("COMPLETED")", false},
                 {"<html>503</html>", false},
                 {R"({"status":)", false},
                 {"", false}};
    for (const auto& c : cases) {
        const std::optional<nlohmann::json> doc = Object(c.text);
        EXPECT_EQ(doc.has_value(), c.object) << c.text;
    }
    EXPECT_EQ(Text(*Object(R"({"status":"COMPLETED"})"), "status"), "COMPLETED");
}

}  // namespace
}  // namespace tv::reply
