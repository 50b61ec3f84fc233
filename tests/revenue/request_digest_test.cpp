#include "revenue/request_digest.h"

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace {

using namespace tv;

// The body of the published signed request, byte for byte with its CRLF
// line ends: everything after the Signature header line.
TEST(RequestDigest, PublishedSampleBodyGivesItsDigest) {
    TV_SKIP_WITHOUT_REFERENCE();
    const std::string sample =
        tvtest::ReadBytes(tvtest::referenceDir() /
                          "revenue/sample-http/Sample_HTTP_Request_with_full_Signature_Header.txt");
    const auto sig = sample.find("\nSignature:");
    ASSERT_NE(sig, std::string::npos);
    const auto bodyStart = sample.find('\n', sig + 1) + 1;
    const auto digestAt = sample.find("Digest: ");
    ASSERT_NE(digestAt, std::string::npos);
    const std::string published =
        sample.substr(digestAt + 8, sample.find('\r', digestAt) - digestAt - 8);
    EXPECT_EQ(SHA512Base64(sample.substr(bodyStart)), published);
}

TEST(RequestDigest, PasswordHashTrimsOnlyAsciiBlanksOfTheUtf8Text) {
    struct Case {
        const char* typed;
        const char* hash;
    } cases[] = {
        {"Password123", "QvdJref54ZW/R183pEyvyw=="},  // the published example
        {"  Password123\t ", "QvdJref54ZW/R183pEyvyw=="},
        // MD5 of the UTF-8 bytes of "Seán" (not of a code-page conversion).
        {"Se\xC3\xA1n", "T/Bbie2f9D7cdBOE1Bix1A=="},
        {" Se\xC3\xA1n ", "T/Bbie2f9D7cdBOE1Bix1A=="},
    };
    for (const Case& c : cases) EXPECT_EQ(RosPasswordHash(c.typed), c.hash) << c.typed;
}

TEST(RequestDigest, Base64IsPaddedOnOneLine) {
    EXPECT_EQ(Base64Text(""), "");
    EXPECT_EQ(Base64Text("a"), "YQ==");
    const std::string longText(200, 'x');
    EXPECT_EQ(Base64Text(longText).find('\n'), std::string::npos);
    // SHA-512 over the UTF-8 bytes of an accented text, as sent.
    EXPECT_EQ(
        SHA512Base64("Se\xC3\xA1n"),
        "91PWoMEuy+gvT82Ily/m8L8EMaKfZL12YrEh8o3730mXpK3VmngMhgS5qbwiAgBCZJ3KsXz6HJ/fghZUkyqrLw==");
}

}  // namespace
