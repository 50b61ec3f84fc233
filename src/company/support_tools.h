#pragma once
// The support tools of the open company, without widgets: the development
// settings (which revenue environment the company talks to, and whether
// the revenue forms show their testing options), the import of test
// employees from a JSON list, and the e-mail asking support to call back.
//
// Test employees belong in a test company only: the import refuses a file
// whose name does not begin with a test employer registration number, and
// a company that works against the live revenue service.  A company counts
// as a test company while one of its "ROS" options PITData or PIT3Data is
// 1, while its own registration number is a test number, or when it is the
// demonstration company.
//
// The call-back e-mail goes to the user's own mail program or through the
// company's SMTP server.  Through SMTP it is always encrypted: implicit TLS
// first, then STARTTLS; a server that offers neither gets no password and
// no message (the SMTP client of platform/mail.h has no plain mode at all).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mail.h"

namespace tv {

class CompanySession;
class Prompter;

// ---- Development settings ---------------------------------------------------------

// The revenue environment of a company, as its "ROS" options PIT3Data and
// PITData say.
enum class OnlineEnvironment { Pit3, Pit4, Live };

// The captions of the choice " Company Online Environment ", in its order.
inline constexpr std::string_view kPit3Caption = "PIT3 ";
inline constexpr std::string_view kPit4Caption = "PIT4 (nextversion)";
inline constexpr std::string_view kLiveCaption = "ROS Live";

struct DevelopmentSettings {
    bool showOptions = false;  // "ShowOptions" is 1
    OnlineEnvironment environment = OnlineEnvironment::Live;
};

// PIT3 when PIT3Data is 1, else PIT4 when PITData is 1, else live.
OnlineEnvironment EnvironmentOfOptions(int pitData, int pit3Data);
// Reads the options of the company in `folder`; an unreadable options file
// counts as no options.
DevelopmentSettings ReadDevelopmentSettings(const std::filesystem::path& folder);
// Writes "ShowOptions" 1 or 0.  Throws std::runtime_error when the file
// cannot be written.
void WriteShowTestPanelOptions(const std::filesystem::path& folder, bool show);
// Writes PITData (1 only for PIT4) and PIT3Data (1 only for PIT3).  Throws
// as above.
void WriteOnlineEnvironment(const std::filesystem::path& folder, OnlineEnvironment environment);

// ---- Test employees -----------------------------------------------------------------

struct TestEmployee {
    std::string firstName;
    std::string surName;
    std::string ppsn;
    bool operator==(const TestEmployee&) const = default;
};

// What a test-employee file holds: its usable entries, and a line for each
// entry that cannot be used (a member missing or not text).  `error` is
// set, and no entry given, when the text is not JSON or its top level is
// neither an array nor an object.
struct TestEmployeeList {
    std::vector<TestEmployee> entries;
    std::vector<std::string> skipped;
    std::string error;
};
// The lines of the file are joined without their line breaks before the
// text is parsed.  An object's members are read as the entries.
TestEmployeeList ParseTestEmployees(std::string_view fileText);

// The first 9 characters of the file's name: the test employer's
// registration number ("8123456TH" for ".../8123456TH_test.json").
std::string TestEmployerNumber(const std::filesystem::path& file);

// Whether the company may take test employees (see above).
bool IsTestCompany(int pitData, int pit3Data, std::string_view companyRegNo, bool demoCompany);

enum class TestPayPeriod { Week, Fortnight, Month };
// "W", "F", "M"; and the company's default pay interval 1, 2, 3.
std::string PayPeriodCode(TestPayPeriod period);
int PayIntervalOf(TestPayPeriod period);

inline constexpr std::string_view kTestImportCaption = "Import Test Employees";
inline constexpr std::string_view kSelectFileText = "Select a file to import";

// The import behind "Import Test Employees".  Messages go through the
// prompter given; nothing is asked while the company's tables are written.
class TestEmployeeImport {
public:
    TestEmployeeImport(CompanySession& session, Prompter& prompter);

    // "Select File": the name chosen (double quotes removed) and the
    // employer number taken from it.
    void selectFile(std::string_view chosenName);
    const std::filesystem::path& file() const { return file_; }
    const std::string& employerNumber() const { return employer_; }

    // "Import".  Refuses (with a message, changing nothing) a missing
    // file, a file name that does not begin with a test registration
    // number and a live company.  Otherwise stores the employer number and
    // pay interval in ACCOUNT and appends each entry whose PPSN is not on
    // file yet, in one action; a file that cannot be read or parsed adds no
    // employee.  Returns the number of employees added, -1 when refused or
    // when the company could not be written.
    int run(TestPayPeriod period);

private:
    bool refused();
    CompanySession& session_;
    Prompter& prompter_;
    std::filesystem::path file_;
    std::string employer_;
};

// ---- Call-back request by e-mail ----------------------------------------------------

inline constexpr std::string_view kCallbackCaption = "Send email to Tallyvane Support";
inline constexpr std::string_view kSmtpNotConfigured =
    "SMTP Settings have not been configured. Default email client only.";
inline constexpr std::string_view kEmailSent = "Email sent successfully";
inline constexpr std::string_view kSmtpSendFailed = "Error sending via SMTP, email not sent";

// The company's SMTP settings from ACCOUNT (the password descrambled).
struct SupportSmtpAccount {
    std::string server;    // SMTP_SRVR
    std::string port;      // SMTP_PORT
    std::string userName;  // SMTP_USRN
    std::string password;  // SMTP_EPW descrambled (SMTP_PW of older data)
    std::string from;      // SMTP_FRM
    // Every one of the five is set.
    bool usable() const;
};

// What the call-back form shows of the company.
struct CallbackCompany {
    std::string name;     // CoName
    std::string contact;  // ContactNam
    std::string phone;    // PhoneNo
    SupportSmtpAccount smtp;
    bool nextVersionTest = false;  // PITData is 1: "To:" may be changed
};
// Throws (xbase::XbaseError) when ACCOUNT cannot be read.
CallbackCompany ReadCallbackCompany(CompanySession& session);

// "TVY Payroll 2025 " + the issue.
std::string CallbackSubject(std::string_view issue);
// The body: "Company: ", "Contact: ", "Phone: ", "Version: 25.00.00", an
// empty line, then the message's lines; CRLF line breaks.
std::string CallbackBody(std::string_view company, std::string_view contact, std::string_view phone,
                         std::string_view message);

// The SMTP sends of one call-back, in the order tried: implicit TLS and,
// when it fails, STARTTLS.  Never without encryption.
struct SupportSmtpOutcome {
    bool ok = false;
    std::vector<SmtpSecurity> tried;
    std::string error;  // the last attempt's, for the log; empty when ok
};
using SmtpSender = std::function<SmtpResult(const SmtpSettings&, const MailMessage&)>;
// `caFile` replaces the system's trust anchors (tests); `send` the client.
SupportSmtpOutcome SendSupportMail(const SupportSmtpAccount& account, const MailMessage& message,
                                   const std::filesystem::path& caFile = {},
                                   const SmtpSender& send = {});

// The message of the form: from "From:", to "Tallyvane Support" at the
// "To:" address, "cc:" when not blank, the subject and the body.
MailMessage CallbackMessage(std::string_view from, std::string_view to, std::string_view cc,
                            std::string_view subject, std::string_view body);

}  // namespace tv
