#include "rules/scrambler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using tv::ScrambledPassword;

// Frozen stored forms.  Every company ever saved was written with these keys
// and constants: a change to any of them must fail here, because stored
// passwords would no longer read.
struct Golden {
    ScrambledPassword kind;
    const char* plain;  // UTF-8
    const char* stored;
};

const Golden kGolden[] = {
    {ScrambledPassword::Company, "", ""},
    {ScrambledPassword::Company, "a", "UD"},
    {ScrambledPassword::Company, "ab", "UDI"},
    {ScrambledPassword::Company, "abc", "UDYc"},
    {ScrambledPassword::Company, "abcd", "UDYcAB"},
    {ScrambledPassword::Company, "Password123", "lf/4xC8Metvs1DH"},
    {ScrambledPassword::Company, "Seán!€", "mLlMturD"},
    {ScrambledPassword::Company, "S3cret-Pass_2025", "mTA1Myy5EIE7Pqw5iAzVJA"},
    {ScrambledPassword::Company, "123456789", "EGb6fhSS+HTE"},
    {ScrambledPassword::Smtp, "Password123", "NbgE0c8bc0m44KN"},
    {ScrambledPassword::Smtp, "Seán!€", "O3GgCA4C"},
    {ScrambledPassword::Smtp, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
     "lz/mNWm6I2z3A/aDIrQVORX4E8c7UzzfNcEqqwmy"},
    {ScrambledPassword::PayslipPdf, "Password123", "YeUz/aTQBeR9uzN"},
    {ScrambledPassword::PayslipPdf, "Seán!€", "b+GgNsNi"},
    {ScrambledPassword::PayslipPdf, "123456789", "5vQqVy3Zzx8v"},
};

TEST(Scrambler, GoldenStoredFormsAndRoundTrips) {
    for (const auto& g : kGolden) {
        const auto key = tv::DefaultScramblerKey(g.kind);
        EXPECT_EQ(tv::ScrambleText(g.plain, key), g.stored) << g.plain;
        EXPECT_EQ(tv::UnscrambleText(g.stored, key), g.plain) << g.stored;
    }
    // The single-byte reader gives Windows-1252 bytes.
    EXPECT_EQ(
        tv::UnscrambleAnsiText("mLlMturD", tv::DefaultScramblerKey(ScrambledPassword::Company)),
        "Se\xE1n!\x80");
}

TEST(Scrambler, KeysAndConstantsAreFrozen) {
    EXPECT_EQ(tv::DefaultScramblerKey(ScrambledPassword::Company), 46501);
    EXPECT_EQ(tv::DefaultScramblerKey(ScrambledPassword::Smtp), 40213);
    EXPECT_EQ(tv::DefaultScramblerKey(ScrambledPassword::PayslipPdf), 51323);
    EXPECT_EQ(tv::kScrambleMultiplier, 41263);
    EXPECT_EQ(tv::kScrambleAddend, 18731);
    // The stream alone, byte for byte.
    EXPECT_EQ(tv::ScrambleBytes(std::string("\x00\xFF"
                                            "A",
                                            3),
                                0x1234),
              std::string("\x12\x55\x68", 3));
}

TEST(Scrambler, KeySettingOverridesTheDefaultOnlyWithAUsableValue) {
    struct Case {
        const char* label;
        ScrambledPassword kind;
        std::optional<std::int64_t> stored;
        std::uint16_t key;
    };
    const Case cases[] = {
        {"no setting", ScrambledPassword::Smtp, std::nullopt, 40213},
        {"set", ScrambledPassword::Smtp, 1234, 1234},
        {"lowest key", ScrambledPassword::Company, 0, 0},
        {"highest key", ScrambledPassword::Company, 65535, 65535},
        {"above 16 bits", ScrambledPassword::Smtp, 65536, 40213},
        {"far above", ScrambledPassword::Smtp, 70000, 40213},
        {"negative", ScrambledPassword::PayslipPdf, -1, 51323},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tv::ScramblerKeyFromSetting(c.kind, c.stored), c.key) << c.label;
}

TEST(Scrambler, StoredLengthFollowsTheFieldWidths) {
    const auto key = tv::DefaultScramblerKey(ScrambledPassword::Company);
    // bytes -> characters; 15, 30 and 9 bytes fill COMP_EPW, SMTP_EPW, EPIN_PS.
    const std::pair<int, std::size_t> cases[] = {{0, 0}, {1, 2},  {2, 3},   {3, 4},
                                                 {4, 6}, {9, 12}, {15, 20}, {30, 40}};
    for (const auto& [bytes, chars] : cases) {
        const std::string plain(static_cast<std::size_t>(bytes), 'p');
        const std::string stored = tv::ScrambleText(plain, key);
        EXPECT_EQ(stored.size(), chars) << bytes;
        EXPECT_EQ(stored.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
                  std::string::npos);
        EXPECT_EQ(tv::UnscrambleText(stored, key), plain);
    }
}

TEST(Scrambler, KeysAndChangesShowWhereExpected) {
    const auto key = tv::DefaultScramblerKey(ScrambledPassword::Company);
    EXPECT_NE(tv::UnscrambleText(tv::ScrambleText("Password123", key), key + 1), "Password123");
    EXPECT_NE(tv::ScrambleText("Password123", key), tv::ScrambleText("Password123", key + 1));

    // A change in the last character touches only the last group.
    const std::string a = tv::ScrambleText("Password1", key),
                      b = tv::ScrambleText("Password2", key);
    EXPECT_EQ(a.substr(0, 8), b.substr(0, 8));
    EXPECT_NE(a.substr(8), b.substr(8));
    // A change in the first character runs through the whole stream.
    const std::string c = tv::ScrambleText("Xassword1", key);
    ASSERT_EQ(a.size(), c.size());
    for (std::size_t g = 0; g < a.size(); g += 4) EXPECT_NE(a.substr(g, 4), c.substr(g, 4)) << g;
}

TEST(Scrambler, DecodingToleratesShortGroupsForeignCharactersAndFieldPadding) {
    EXPECT_EQ(tv::DecodeText64("UDYcA"), tv::DecodeText64("UDYc"));  // lone final character
    EXPECT_EQ(tv::DecodeText64("U"), "");
    EXPECT_EQ(tv::DecodeGroup64("*A"), std::string(1, '\0'));  // outside the alphabet counts 0
    EXPECT_EQ(tv::EncodeGroup64("\x01\x02\x03"), tv::EncodeText64("\x01\x02\x03"));
    const auto key = tv::DefaultScramblerKey(ScrambledPassword::Company);
    EXPECT_EQ(tv::UnscrambleText("UDYcAB              ", key), "abcd");  // 20-wide field
    // A character the code page cannot hold does not survive.
    EXPECT_EQ(tv::UnscrambleText(tv::ScrambleText("Ωmega", key), key), "?mega");
}

}  // namespace
