/*
 * Tests the small helpers used with the revenue service. They cover the ROS options kept in the
 * company options file under the data path, registration number checks, text clean-ups, turning
 * HTTP replies into user messages, the first validation error code, classifying response text and
 * the state of a certificate file. The RosOptions fixture points the session's data path at a
 * fresh temporary folder for each test. Tests against the published sample replies read reference
 * files and are skipped when the reference folder is absent.
 */
#include "revenue/ros_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/test_session.h"
#include "common/test_support.h"
#include "data/company_options.h"
#include "data/data_path.h"
#include "platform/ini_file.h"

namespace fs = std::filesystem;

namespace {

class RosOptions : public ::testing::Test {
protected:
    // Each test gets its own empty folder. TearDown clears the path so later tests never write
    // into a folder that has been removed.
    void SetUp() override { tvtest::Session().SetDataPath(dir_.path()); }
    void TearDown() override { tvtest::Session().SetDataPath({}); }
    tvtest::TempDir dir_;
};

// A sample reply of the revenue service: its status line and its body
// (everything after the first empty line).
struct SampleReply {
    int status = 0;
    std::string body;
};

// The status is the three characters after "HTTP/1.1 " (9 characters), so "HTTP/1.1 404 Not Found"
// gives 404. The body starts 4 bytes past the first CRLFCRLF. A missing file reads as empty text,
// which gives status 0 and an empty body; the callers' ASSERTs catch both.
SampleReply ReadSampleReply(const std::string& fileName) {
    const auto path = tvtest::referenceDir() / "revenue" / "sample-http" / fileName;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SampleReply reply;
    const auto statusAt = text.find("HTTP/1.1 ");
    if (statusAt != std::string::npos) reply.status = std::stoi(text.substr(statusAt + 9, 3));
    const auto bodyAt = text.find("\r\n\r\n");
    if (bodyAt != std::string::npos) reply.body = text.substr(bodyAt + 4);
    return reply;
}

// The common ending of the server-error and offline messages.
const std::string kTryLater =
    "\r\n\r\nPlease try again later. Click on ROS Status for more information";

// ROS options live in the "ROS" section of OptSettings.ini, and key lookup ignores case ("pitdata"
// finds "PITData"). WriteOptSetting with an empty section writes into "Data", which ReadRosOption
// does not read. DeleteRosOptions removes the whole file, Data section included. Deleting again,
// or deleting with an empty data path, is not an error, and reads then give 0.
TEST_F(RosOptions, ShareTheCompanyOptionsFile) {
    EXPECT_EQ(tv::ReadRosOption(tvtest::Session().DataPath(), "PITData"), 0);  // no file
    tv::WriteRosOption(tvtest::Session().DataPath(), "PITData", 1);
    tv::WriteOptSetting(tvtest::Session().DataPath(), "ZeroCheck", "", 1);
    EXPECT_EQ(tv::ReadRosOption(tvtest::Session().DataPath(), "pitdata"), 1);
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "PITData", "ROS"), 1);
    EXPECT_EQ(tv::ReadRosOption(tvtest::Session().DataPath(), "ZeroCheck"),
              0);  // a key of another section
    tv::WriteOptSetting(tvtest::Session().DataPath(), "SaveJson", "ROS", 1);
    EXPECT_EQ(tv::ReadRosOption(tvtest::Session().DataPath(), "SaveJson"), 1);

    const tv::IniFile ini(dir_.path() / "OptSettings.ini");
    EXPECT_EQ(ini.readInteger("ROS", "PITData"), 1);
    EXPECT_EQ(ini.readInteger("Data", "ZeroCheck"), 1);

    tv::DeleteRosOptions(tvtest::Session().DataPath());
    EXPECT_FALSE(fs::exists(dir_.path() / "OptSettings.ini"));
    EXPECT_EQ(tv::ReadRosOption(tvtest::Session().DataPath(), "PITData"), 0);
    tv::DeleteRosOptions(tvtest::Session().DataPath());  // nothing to delete is no failure

    tvtest::Session().SetDataPath({});
    tv::DeleteRosOptions(tvtest::Session().DataPath());
    EXPECT_EQ(tv::ReadRosOption(tvtest::Session().DataPath(), "PITData"), 0);
}

// IsHRegNo takes nine characters ending in a capital letter then "H". "1234567TH" is refused
// despite that shape, so the first character also counts. IsValidRegNo takes seven digits then one
// or two letters of either case, and refuses a space, a trailing digit, a third letter or a
// non-ASCII byte.
TEST(RosUtils, RegistrationNumbers) {
    for (const char* yes : {"9876543TH", "X123456AH", "8123456AH"})
        EXPECT_TRUE(tv::IsHRegNo(yes)) << yes;
    for (const char* no : {"9876543H", "1234567TH", "9876543Th", "x123456AH", "", "9876543THH"})
        EXPECT_FALSE(tv::IsHRegNo(no)) << no;

    for (const char* yes : {"1234567T", "1234567tw", "1234567TH"})
        EXPECT_TRUE(tv::IsValidRegNo(yes)) << yes;
    for (const char* no :
         {"123456TT", "1234567T1", "", "1234567", "1234567TWX", "1234567 ", "1234567\xC3\xA9"})
        EXPECT_FALSE(tv::IsValidRegNo(no)) << no;
}

// JoinLines drops CR and LF wherever they occur. IdCharsOnly keeps ASCII letters, digits, "_" and
// "-", dropping spaces, punctuation and the bytes of "é".
TEST(RosUtils, TextCleanUps) {
    EXPECT_EQ(tv::JoinLines("MIIC\r\nAbC=\nxyz\r\n"), "MIICAbC=xyz");
    EXPECT_EQ(tv::JoinLines("one line"), "one line");
    EXPECT_EQ(tv::JoinLines(""), "");
    EXPECT_EQ(tv::IdCharsOnly("A b_C-1\xC3\xA9!"), "Ab_C-1");
    EXPECT_EQ(tv::IdCharsOnly("PAY/2025.01"), "PAY202501");
    EXPECT_EQ(tv::IdCharsOnly(""), "");
}

// The sample replies published with the revenue service's interface.
TEST(RosUtils, HttpErrorTextForPublishedSampleReplies) {
    TV_SKIP_WITHOUT_REFERENCE();
    struct Case {
        const char* file;
        int status;
        std::string text;
    };
    const Case cases[] = {
        {"Bad_Request400_Response_-_Missing_data_from_payload.txt", 400,
         "Code: 1015\r\n\r\nPath: payslips[0].lineItemID\r\n\r\n"
         "NotNull.payrollSubmission.payslips[0].lineItemID"},
        {"Resource_Not_Found404_Response.txt", 404,
         "Code: 1017\r\n\r\nPath: \r\n\r\nCannot find resource."},
        {"Unauthenticated401_Response.txt", 401,
         "Code: 1012\r\n\r\nPath: \r\n\r\n"
         "Unable to authenticate request: Invalid request header provided."},
        {"Unauthorised403_Response.txt", 403,
         "Code: 1016\r\n\r\nPath: \r\n\r\n"
         "You do not have sufficient privileges to access this resource"},
        // Any status but 200 is a failure, even a success reply's.
        {"Successful_Response.txt", 200, "Error code: 200 - Unknown"},
    };
    for (const auto& c : cases) {
        const SampleReply reply = ReadSampleReply(c.file);
        ASSERT_EQ(reply.status, c.status) << c.file;
        ASSERT_FALSE(reply.body.empty()) << c.file;
        EXPECT_EQ(tv::RosHttpErrorText(reply.status, reply.body), c.text) << c.file;
    }
}

// For 500, 503 and 302 the fixed texts ignore the body. Details are read only for 400, and a 422
// XML body is passed through verbatim; only the first validation error counts, and missing fields
// come out empty. A 301 with errors, a blank body, HTML, cut-off or differently shaped JSON, or
// bytes that are not UTF-8 all fall back to "Error code: N - Unknown".
TEST(RosUtils, HttpErrorTextRules) {
    struct Case {
        int status;
        std::string body;
        std::string text;
    };
    const Case cases[] = {
        {500, "", "Error code 500 indicates an issue with ROS Server." + kTryLater},
        {503, R"({"validationErrors":[{"code":"1"}]})",
         "Error code 503 indicates an issue with ROS Server." + kTryLater},
        {302, "", "Error code 302 indicates that ROS Services are offline." + kTryLater},
        {404, "", "Error code: 404 - Unknown"},
        {404, " \r\n\t", "Error code: 404 - Unknown"},
        {301, R"({"validationErrors":[{"code":"1"}]})", "Error code: 301 - Unknown"},
        {201, "", "Error code: 201 - Unknown"},
        {-1, "", "Error code: -1 - Unknown"},  // no reply at all
        {400, R"({"validationErrors":[{"code":"1","path":"a","description":"b"},{"code":"2"}]})",
         "Code: 1\r\n\r\nPath: a\r\n\r\nb"},
        {400, R"({"validationErrors":[{"description":"only this"}]})",
         "Code: \r\n\r\nPath: \r\n\r\nonly this"},
        {422, "<?xml version=\"1.0\"?><error>x</error>", "<?xml version=\"1.0\"?><error>x</error>"},
        // Bodies that give no details still tell the user the status, and
        // never throw: an HTML page, cut-off JSON, other JSON shapes.
        {400, "<html><body>Bad gateway</body></html>", "Error code: 400 - Unknown"},
        {400, R"({"validationErrors":[{"code":)", "Error code: 400 - Unknown"},
        {400, R"({"message":"no list"})", "Error code: 400 - Unknown"},
        {400, R"({"validationErrors":[]})", "Error code: 400 - Unknown"},
        {400, R"({"validationErrors":["text"]})", "Error code: 400 - Unknown"},
        {400, R"({"validationErrors":{"code":1}})", "Error code: 400 - Unknown"},
        {400, R"([{"code":1}])", "Error code: 400 - Unknown"},
        {400, "\xFF\xFE{", "Error code: 400 - Unknown"},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_NO_THROW(text = tv::RosHttpErrorText(c.status, c.body)) << c.status << " " << c.body;
        EXPECT_EQ(text, c.text) << c.status << " " << c.body;
    }
    // JSON without the list gives no details, while an XML body is returned as it stands.
    EXPECT_EQ(tv::RosErrorDetails(""), "");
    EXPECT_EQ(tv::RosErrorDetails(R"({"a":1})"), "");
    EXPECT_EQ(tv::RosErrorDetails("<?xml?>"), "<?xml?>");
}

// The code that tells one refusal of the service from another: the
// published 404 writes it as a number, others as text.
TEST(RosUtils, ErrorCodeOfTheFirstValidationError) {
    // The code is returned as text whether the JSON writes it as a string or a number; any other
    // body, including XML holding a code, gives "".
    const std::pair<std::string, std::string> cases[] = {
        {R"({"validationErrors":[{"code":"2506","description":"x"},{"code":"1"}]})", "2506"},
        {R"({"validationErrors":[{"code":1017,"description":"Cannot find resource."}]})", "1017"},
        {R"({"validationErrors":[{"description":"no code"}]})", ""},
        {R"({"validationErrors":[]})", ""},
        {R"({"message":"no list"})", ""},
        {"<?xml version=\"1.0\"?><code>2506</code>", ""},
        {"<html><body>Not Found</body></html>", ""},
        {R"({"validationErrors":[{"code":)", ""},
        {"", ""},
    };
    for (const auto& [body, code] : cases) EXPECT_EQ(tv::RosErrorCode(body), code) << body;
}

// X is for XML, J for JSON that starts with employerName, C for CSV whose header starts with
// employerName, and * for anything else. A leading blank is not trimmed here, so it already gives
// *.
TEST(RosUtils, ResponseKindByTheFirstCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"<?xml version=\"1.0\"?><rpns/>", "X"},
        {R"({"employerName":"E","rpns":[]})", "J"},
        {"employerName,employerRegistrationNumber\r\nE,9001234H", "C"},
        {R"({"taxYear":2025,"employerName":"E"})", "*"},  // not as the service writes it
        {R"({ "employerName":"E"})", "*"},                // blanks are the caller's to remove
        {"employerName;emp", "*"},
        {"", "*"},
    };
    for (const auto& [text, kind] : cases) EXPECT_EQ(tv::RosResponseKind(text), kind) << text;
}

// RosCertState gives 1 for an empty or blank name, 0 for an existing file and 2 for a missing path
// or a folder; the file's content is not checked, so the three bytes written are enough.
TEST(RosUtils, CertificateStateOfTheFileName) {
    tvtest::TempDir dir;
    const fs::path cert = dir.path() / "employer.p12";
    std::ofstream(cert) << "p12";
    EXPECT_EQ(tv::RosCertState(""), 1);
    EXPECT_EQ(tv::RosCertState("   "), 1);
    EXPECT_EQ(tv::RosCertState(cert), 0);
    EXPECT_EQ(tv::RosCertState(dir.path() / "missing.p12"), 2);
    EXPECT_EQ(tv::RosCertState(dir.path()), 2);  // a folder is no certificate
}

}  // namespace
