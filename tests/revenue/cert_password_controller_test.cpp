/*
 * Tests the certificate password controller against a freshly generated PKCS#12 file. The fixture
 * makes the certificate, opens it once to learn its expiry, and clears the cached credentials
 * before and after each test so the cached password and expiry start empty. Each test builds a
 * controller around a scripted prompter, queues the buttons that the expected message boxes will
 * need, and calls open with a chosen local "now". It then checks the texts and captions shown and
 * what was cached. Every time is taken relative to the certificate's own expiry, so results do not
 * depend on the day the tests run.
 */
#include "revenue/cert_password_controller.h"

#include <gtest/gtest.h>

#include <ctime>

#include "common/test_certificate.h"
#include "common/test_support.h"
#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "revenue/employer_certificate.h"

namespace {

using namespace tv;

// Converts a clock time point into the program's local DateTime (a date plus seconds since
// midnight) in the system time zone; for example 14:05:30 gives 50730. tm_year counts from 1900
// and tm_mon from 0, hence the offsets.
DateTime LocalOf(std::chrono::system_clock::time_point t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return {Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
            tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec};
}

class CertPasswordDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The test certificate is produced with the openssl command, so without it the test is
        // skipped rather than failed.
        if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
        // Cached credentials outlive a single test, so clearing them here keeps an earlier test's
        // password or expiry from satisfying the CachedCertPassword checks.
        ForgetCertCredentials();
        cert_ = tvtest::MakeTestCertificate(dir_.path());
        // Opening with the known hash confirms the generated file works and yields validTo, which
        // every expected expiry text is built from.
        const auto opened = EmployerCertificate::Open(cert_.p12, tvtest::kCertPasswordHash);
        ASSERT_TRUE(opened);
        validTo_ = opened->validTo();
        expiryText_ = HttpDateText(validTo_);
    }
    void TearDown() override { ForgetCertCredentials(); }

    tvtest::TempDir dir_;
    tvtest::TestCertificate cert_;
    std::chrono::system_clock::time_point validTo_;
    std::string expiryText_;
    ScriptedPrompter prompter_;
    // Installs prompter_ as the current prompter for the test's lifetime; it is declared after
    // prompter_ so it is built after it and destroyed before it.
    ScopedPrompter scope_{prompter_};
};

TEST_F(CertPasswordDialog, WrongPasswordStaysOpenAndRightOneWithBlanksOpens) {
    // The path is passed wrapped in quotes, and certFile must return it without them.
    CertPasswordController c("\"" + cert_.p12.string() + "\"", 0, 0, prompter_);
    EXPECT_EQ(c.certFile(), cert_.p12);
    EXPECT_TRUE(c.checkFile());
    // Fifty days before expiry is outside the warning window, so the wrong-password box should be
    // the only one shown.
    const DateTime now = LocalOf(validTo_ - std::chrono::hours(24 * 50));
    // One Ok is queued for the single error box that the wrong password produces.
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(c.open("password123", now, std::nullopt));
    EXPECT_EQ(prompter_.shownTexts(),
              std::vector<std::string>{"Could not access Digital Certificate.\r\nPlease check "
                                       "that the password is correct."});
    // A failed open leaves no password cached.
    EXPECT_EQ(CachedCertPassword(), "");
    // The surrounding blanks do not stop this attempt opening, and the hash it stores equals the
    // known one.
    EXPECT_TRUE(c.open("  Password123 ", now, std::nullopt));
    EXPECT_EQ(c.hashedPassword(), tvtest::kCertPasswordHash);
    EXPECT_EQ(CachedCertPassword(), tvtest::kCertPasswordHash);
    ASSERT_TRUE(CachedCertExpiry());
    // With no test expiry given, the cached expiry is the certificate's own validTo in local time.
    EXPECT_EQ(*CachedCertExpiry(), LocalOf(validTo_));
    EXPECT_EQ(prompter_.shown().size(), 1u);  // no expiry warning 50 days ahead
}

TEST_F(CertPasswordDialog, ExpiryWarnings) {
    using std::chrono::hours;
    // At 29 days 3 hours the warning shows 29 days remaining, at 30 days 3 hours nothing is shown,
    // and an hour past expiry gives the expired text; both texts end with the expiry date.
    struct Case {
        const char* label;
        std::chrono::system_clock::duration beforeExpiry;
        std::string warning;  // "" for none
    } cases[] = {
        {"29 days and 3 hours ahead", hours(29 * 24 + 3),
         "Warning: Certificate about to expire. Days remaining: 29\r\n\r\nExpiry date: "},
        {"30 days and 3 hours ahead", hours(30 * 24 + 3), ""},
        {"an hour past", -hours(1), "Certificate has expired\r\n\r\nExpiry date: "},
    };
    for (const Case& k : cases) {
        // Each case opens afresh, so the previous case's cached credentials are cleared and the
        // case gets its own prompter and scope.
        ForgetCertCredentials();
        ScriptedPrompter p;
        ScopedPrompter s(p);
        // Ok is queued only when a box is expected, so an unexpected box would find no scripted
        // answer.
        if (!k.warning.empty()) p.answer(PromptButton::Ok);
        CertPasswordController c(cert_.p12.string(), 0, 0, p);
        EXPECT_TRUE(c.open(tvtest::kCertPassword, LocalOf(validTo_ - k.beforeExpiry), std::nullopt))
            << k.label;
        if (k.warning.empty()) {
            EXPECT_TRUE(p.shown().empty()) << k.label;
        } else {
            ASSERT_EQ(p.shown().size(), 1u) << k.label;
            EXPECT_EQ(p.shown()[0].text, k.warning + expiryText_) << k.label;
            // The about-to-expire and expired boxes share this caption.
            EXPECT_EQ(p.shown()[0].caption, "Renew ROS Digital Certificate");
        }
        // An expired certificate still opens and signs.
        EXPECT_EQ(CachedCertPassword(), tvtest::kCertPasswordHash) << k.label;
    }
}

TEST_F(CertPasswordDialog, TestExpiryOnlyWithTheTestGroupShown) {
    const DateTime now = LocalOf(validTo_ - std::chrono::hours(24 * 50));
    // Three days ahead is inside the warning window, so a warning appears only if the controller
    // uses this test expiry.
    const DateTime testExpiry{now.date.addDays(3), now.secondsOfDay};
    // The last constructor argument decides showTestGroup; with it at 0 the test expiry is ignored
    // and no box appears.
    CertPasswordController hidden(cert_.p12.string(), 1, 0, prompter_);
    EXPECT_FALSE(hidden.showTestGroup());
    EXPECT_TRUE(hidden.open(tvtest::kCertPassword, now, testExpiry));
    EXPECT_TRUE(prompter_.shown().empty());

    CertPasswordController shown(cert_.p12.string(), 1, 1, prompter_);
    EXPECT_TRUE(shown.showTestGroup());
    prompter_.answer(PromptButton::Ok);
    EXPECT_TRUE(shown.open(tvtest::kCertPassword, now, testExpiry));
    ASSERT_EQ(prompter_.shown().size(), 1u);
    // The expected text is built from testExpiry's own date and time fields followed by " GMT".
    EXPECT_EQ(prompter_.shown()[0].text,
              "Warning: Certificate about to expire. Days remaining: 3\r\n\r\nExpiry date: " +
                  testExpiry.date.format("ddd, dd mmm yyyy ") + testExpiry.timeText() + " GMT");
    // Once the test group is shown, the test expiry replaces the certificate's expiry in the
    // cache.
    EXPECT_EQ(*CachedCertExpiry(), testExpiry);
}

TEST_F(CertPasswordDialog, MissingFileClosesTheDialogWithItsName) {
    // An empty name fails without any box, whereas a named but missing file fails with one box
    // whose text is the path.
    EXPECT_FALSE(CertPasswordController("", 0, 0, prompter_).checkFile());
    EXPECT_TRUE(prompter_.shown().empty());
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(CertPasswordController((dir_ / "gone.p12").string(), 0, 0, prompter_).checkFile());
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].text, (dir_ / "gone.p12").string());
    EXPECT_EQ(prompter_.shown()[0].caption, "Digital Cert File Not Found");
}

}  // namespace
