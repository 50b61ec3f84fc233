/*
 * Backs the support tools: development settings kept as ROS options, an import of test employees
 * from a JSON file, and a call-back request sent to support by e-mail. The settings routines read
 * and write single integer options and map them to an online environment. TestEmployeeImport takes
 * a file through selectFile; run then checks it with refused, parses the whole file, and writes
 * the account and the new employees in one CompanyAction, reporting each outcome through the
 * Prompter. The call-back path reads ACCOUNT into a CallbackCompany and builds the subject, body
 * and message; SendSupportMail then tries the two TLS modes in turn.
 */
#include "company/support_tools.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "data/company_action.h"
#include "data/company_options.h"
#include "data/company_session.h"
#include "data/null_init.h"
#include "data/scrambler_keys.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/prompts.h"
#include "platform/status_display.h"
#include "platform/values/money.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"
#include "rules/edition.h"
#include "rules/identifiers.h"
#include "rules/scrambler.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

constexpr std::string_view kRosSection = "ROS";

// Any std::runtime_error from reading the options becomes 0, the value callers treat as off, so
// the settings fall back to hidden options and Live.
int RosOption(const fs::path& folder, std::string_view key) {
    try {
        return ReadOptSetting(folder, key, kRosSection);
    } catch (const std::runtime_error&) {
        return 0;  // an unreadable options file counts as no options
    }
}

// The lines of a text joined without their line breaks.
std::string JoinedLines(std::string_view text) {
    // Line breaks are dropped before parsing, so a text value broken over lines joins up:
    // "Ma\r\nry" is read as "Mary" instead of failing to parse.
    std::string joined;
    joined.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') joined.push_back(c);
    return joined;
}

// A text member of an entry, trimmed; false when it is missing, not text
// or blank.
bool TextMember(const QJsonObject& entry, const char* name, std::string& out) {
    // Trimming happens before the blank test, so a member holding only spaces counts as missing.
    const QJsonValue v = entry.value(QLatin1String(name));
    if (!v.isString()) return false;
    out = TrimBlanks(v.toString().toStdString());
    return !out.empty();
}

std::string FieldText(const xbase::Cursor& c, std::string_view field) {
    // A table without the field reads as an empty text instead of failing.
    return c.hasField(field) ? TrimBlanks(c.getString(field)) : std::string();
}

}  // namespace

// ---- Development settings ---------------------------------------------------------

OnlineEnvironment EnvironmentOfOptions(int pitData, int pit3Data) {
    // PIT3Data is tested first, so with both options at 1 the result is Pit3.
    if (pit3Data == 1) return OnlineEnvironment::Pit3;
    if (pitData == 1) return OnlineEnvironment::Pit4;
    return OnlineEnvironment::Live;
}

DevelopmentSettings ReadDevelopmentSettings(const fs::path& folder) {
    DevelopmentSettings s;
    s.showOptions = RosOption(folder, "ShowOptions") == 1;
    s.environment =
        EnvironmentOfOptions(RosOption(folder, "PITData"), RosOption(folder, "PIT3Data"));
    return s;
}

void WriteShowTestPanelOptions(const fs::path& folder, bool show) {
    WriteOptSetting(folder, "ShowOptions", kRosSection, show ? 1 : 0);
}

void WriteOnlineEnvironment(const fs::path& folder, OnlineEnvironment environment) {
    // Both options are always written, so choosing one environment clears the other, and Live
    // writes 0 to each; EnvironmentOfOptions reads the same choice back.
    WriteOptSetting(folder, "PITData", kRosSection, environment == OnlineEnvironment::Pit4 ? 1 : 0);
    WriteOptSetting(folder, "PIT3Data", kRosSection,
                    environment == OnlineEnvironment::Pit3 ? 1 : 0);
}

// ---- Test employees -----------------------------------------------------------------

TestEmployeeList ParseTestEmployees(std::string_view fileText) {
    TestEmployeeList list;
    const std::string joined = JoinedLines(fileText);
    QJsonParseError parseError{};
    const QJsonDocument json = QJsonDocument::fromJson(
        QByteArray(joined.data(), static_cast<qsizetype>(joined.size())), &parseError);
    // A bare text or number at the top level is no list either.
    if (parseError.error != QJsonParseError::NoError || (!json.isArray() && !json.isObject())) {
        list.error =
            "The file is not a valid JSON list of test employees (an array, or an object of "
            "entries).";
        return list;
    }
    QJsonArray entries;
    // The members of an object are taken as entries in the order QJsonObject iterates them; their
    // names are not used.
    if (json.isArray()) {
        entries = json.array();
    } else {
        const QJsonObject object = json.object();
        for (auto it = object.begin(); it != object.end(); ++it) entries.append(it.value());
    }
    int position = 0;
    for (const QJsonValue& value : entries) {
        // Position counts every entry from 1, skipped or not, so a message names the entry's place
        // in the file.
        ++position;
        TestEmployee e;
        const QJsonObject entry = value.toObject();
        if (!value.isObject() || !TextMember(entry, "firstName", e.firstName) ||
            !TextMember(entry, "surName", e.surName) || !TextMember(entry, "ppsn", e.ppsn)) {
            list.skipped.push_back("Entry " + std::to_string(position) +
                                   ": firstName, surName and ppsn must all be given as text.");
            continue;
        }
        // Kept in upper case so that the duplicate test in run compares like with like.
        e.ppsn = UpperAscii(e.ppsn);
        list.entries.push_back(std::move(e));
    }
    return list;
}

std::string TestEmployerNumber(const fs::path& file) {
    const std::string name = file.filename().string();
    // Only the first nine characters are taken; a shorter name gives the whole name, which then
    // fails the test employer check in refused.
    return name.substr(0, std::min<std::size_t>(9, name.size()));
}

bool IsTestCompany(int pitData, int pit3Data, std::string_view companyRegNo, bool demoCompany) {
    // Any one of the four signs of a test company is enough.
    return pitData == 1 || pit3Data == 1 || IsHRegNo(TrimBlanks(companyRegNo)) || demoCompany;
}

// Week, and any value outside the switch, falls through to the default: Week gives W and 1,
// Fortnight F and 2, Month M and 3, matching PayIntervalOf.
std::string PayPeriodCode(TestPayPeriod period) {
    switch (period) {
        case TestPayPeriod::Fortnight:
            return "F";
        case TestPayPeriod::Month:
            return "M";
        case TestPayPeriod::Week:
            break;
    }
    return "W";
}

int PayIntervalOf(TestPayPeriod period) {
    switch (period) {
        case TestPayPeriod::Fortnight:
            return 2;
        case TestPayPeriod::Month:
            return 3;
        case TestPayPeriod::Week:
            break;
    }
    return 1;
}

TestEmployeeImport::TestEmployeeImport(CompanySession& session, Prompter& prompter)
    : session_(session), prompter_(prompter) {}

void TestEmployeeImport::selectFile(std::string_view chosenName) {
    // The employer number is derived from the file name at once, so refused can check it before
    // any table is opened.
    file_ = fs::path(RemoveQuotes(chosenName));
    employer_ = TestEmployerNumber(file_);
}

// The checks run in order: a file that exists, a test registration number in its name, then a
// company not working live. The first check that fails shows its own message and ends the run.
bool TestEmployeeImport::refused() {
    std::error_code ec;
    if (file_.empty() || !fs::is_regular_file(file_, ec)) {
        prompter_.information(kSelectFileText, kTestImportCaption);
        return true;
    }
    // Only a test employer's number may come from a file name: any other
    // would turn the company into a live employer with invented staff.
    if (!IsHRegNo(employer_)) {
        prompter_.warning(
            "The file name must begin with the test employer's registration number (9 "
            "characters, the first 8, 9 or X and the ninth H, for example "
            "8123456TH_employees.json).\r\n\r\n\"" +
                employer_ + "\" is not a test registration number.  Nothing was imported.",
            kTestImportCaption);
        return true;
    }
    xbase::Database& db = session_.PayrollData();
    std::string companyRegNo;
    {
        xbase::Cursor account = db.cursor(tbl::Account);
        // A company without an ACCOUNT row keeps a blank number and can still pass as a test
        // company through its options or the demo flag.
        if (account.first()) companyRegNo = FieldText(account, fld::EMPREGNO);
    }
    const fs::path folder = session_.DataPath();
    if (!IsTestCompany(RosOption(folder, "PITData"), RosOption(folder, "PIT3Data"), companyRegNo,
                       session_.DemoCompany())) {
        prompter_.warning(
            "This company works with the live Revenue service: test employees cannot be "
            "imported into it.\r\n\r\nChoose a test environment for the company first "
            "(Support > Development Settings), or use a company set up for testing.  Nothing "
            "was imported.",
            kTestImportCaption);
        return true;
    }
    return false;
}

int TestEmployeeImport::run(TestPayPeriod period) {
    // Returns -1 when refused or when writing fails, 0 when the file could not be used, and
    // otherwise the number of employees added.
    if (refused()) return -1;

    // The file is read before the tables are opened for writing: nothing
    // may be asked, and nothing read from disk may fail, half-way.
    TestEmployeeList list;
    {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        if (!in || in.bad())
            list.error = "The file could not be read.";
        else
            list = ParseTestEmployees(text.str());
    }

    const std::string code = PayPeriodCode(period);
    int imported = 0;
    try {
        // Every change below belongs to this action; an exception leaves through the catch before
        // the commit is reached.
        CompanyAction action(session_.PayrollData());
        xbase::Cursor account = action.cursor(tbl::Account);
        if (!account.first()) throw std::runtime_error("The company record (ACCOUNT) is missing.");
        int next = static_cast<int>(account.getInt(fld::NEXTEMP));
        // A zero or negative NEXTEMP makes numbering start at 1.
        if (next <= 0) next = 1;
        account.edit();
        // The account is updated even when the file could not be read or parsed; the entry loop
        // then has nothing to add, and the closing message says what was stored.
        account.setString(fld::EMPREGNO, employer_);
        account.setInt(fld::PAYINTER, PayIntervalOf(period));
        account.post();
        action.audit("Upd", "Test employees import", "Employer: " + employer_, "G");

        xbase::Cursor employee = action.cursor(tbl::Employee);
        for (const TestEmployee& e : list.entries) {
            // An employee with the same PPS number is passed over; the stored RSINO is compared
            // again after trimming and upper-casing, so only an exact match counts.
            if (SeekBy(employee, key::EmployeeByPpsn(e.ppsn)) &&
                UpperAscii(TrimBlanks(employee.getString(fld::RSINO))) == e.ppsn)
                continue;
            employee.append();
            employee.setInt(fld::EMPNO, next);
            employee.setString(fld::FNAME, e.firstName);
            employee.setString(fld::LNAME, e.surName);
            employee.setString(fld::RSINO, e.ppsn);
            employee.setString(fld::EMPL_ID, "01");
            employee.setString(fld::PAYPERIOD, code);
            employee.setString(fld::TAXBASIS, "E");
            employee.clear(fld::STARTDATE);
            employee.setString(fld::EXTFMUSC, "N");
            employee.setString(fld::EXT_PRSI, "N");
            employee.setInt(fld::PRSI_Stat, 0);
            for (std::string_view rate :
                 {fld::USCRATE1, fld::USCRATE2, fld::USCRATE3, fld::USCRATE4, fld::USCRATE5})
                employee.setMoney(rate, Money());
            employee.setMoney(fld::BASICPAY, Money::fromEuros(12));
            employee.setDecimal(fld::HRSFACT, "1");
            employee.setDecimal(fld::UNITS, "37");
            employee.setString(fld::AUTORATE, "Normal Hours");
            employee.setDecimal(fld::HRS1, "37");
            employee.setBool(fld::AUTOUPD, true);
            ZeroNullFields(employee);  // posts the row
            action.auditEmployeeId("Add", "Test employee imported", e.firstName + " " + e.surName,
                                   "E", e.ppsn, next);
            ++imported;
            ++next;
        }
        // The account row is sought again before the second edit; NEXTEMP is only ever raised
        // here, never lowered.
        account.first();
        if (account.getInt(fld::NEXTEMP) < next) {
            account.edit();
            account.setInt(fld::NEXTEMP, next);
            account.post();
        }
        action.commit();
    } catch (const std::exception& e) {
        // Any failure, from a missing ACCOUNT row to a table error, ends the import with this
        // message and -1.
        prompter_.error(std::string("No test employees were imported; the company was not "
                                    "changed.\r\n\r\n") +
                            e.what(),
                        kTestImportCaption);
        return -1;
    }

    // A file error is reported only after the commit, because the employer number and pay interval
    // were stored all the same.
    if (!list.error.empty()) {
        prompter_.error(list.error + "\r\n\r\nNo employees were imported.  The employer number " +
                            employer_ + " and the pay interval were stored.",
                        kTestImportCaption);
        return 0;
    }
    std::string text =
        "Test Employees Imported: " + std::to_string(imported) + "\r\n" + "Employer: " + employer_;
    // Skipped entries are listed after the count, one per line.
    if (!list.skipped.empty()) {
        text += "\r\n\r\nNot imported:";
        for (const std::string& s : list.skipped) text += "\r\n" + s;
    }
    prompter_.information(text, kTestImportCaption);
    return imported;
}

// ---- Call-back request by e-mail ----------------------------------------------------

bool SupportSmtpAccount::usable() const {
    // All five fields must hold text; a blank port, user name or password makes the account
    // unusable.
    for (const std::string* s : {&from, &server, &userName, &password, &port})
        if (IsBlankText(*s)) return false;
    return true;
}

CallbackCompany ReadCallbackCompany(CompanySession& session) {
    CallbackCompany c;
    xbase::Cursor account = session.PayrollData().cursor(tbl::Account);
    if (account.first()) {
        c.name = FieldText(account, fld::CONAME);
        c.contact = FieldText(account, fld::CONTACTNAM);
        c.phone = FieldText(account, fld::PHONENO);
        c.smtp.server = FieldText(account, fld::SMTP_SRVR);
        c.smtp.port = FieldText(account, fld::SMTP_PORT);
        c.smtp.userName = FieldText(account, fld::SMTP_USRN);
        c.smtp.from = FieldText(account, fld::SMTP_FRM);
        const std::string scrambled = FieldText(account, fld::SMTP_EPW);
        // The scrambled password comes first; the plain field is read only when no scrambled one
        // is stored.
        c.smtp.password = scrambled.empty()
                              ? FieldText(account, fld::SMTP_PW)
                              : UnscrambleText(scrambled, ScramblerKey(ScrambledPassword::Smtp));
    }
    // Only PITData sets this flag; PIT3Data plays no part here.
    c.nextVersionTest = RosOption(session.DataPath(), "PITData") == 1;
    return c;
}

std::string CallbackSubject(std::string_view issue) {
    return "TVY Payroll " + std::string(kYearFolderName) + " " + std::string(issue);
}

std::string CallbackBody(std::string_view company, std::string_view contact, std::string_view phone,
                         std::string_view message) {
    std::string body = "Company: " + std::string(company) + "\r\n" +
                       "Contact: " + std::string(contact) + "\r\n" +
                       "Phone: " + std::string(phone) + "\r\n" +
                       "Version: " + std::string(kRelease) + "\r\n" + "\r\n";
    // The message is split into its lines and each ends with CRLF, however
    // it was broken before.
    std::string line;
    // The loop runs one step past the end with an assumed line break, so a last line without one
    // is still written. "a\r\nb\rc" gives a, b and c, each ending in CRLF. A message that ends in
    // a break adds no extra blank line, while "a\n\nb" keeps its empty line.
    for (std::size_t i = 0; i <= message.size(); ++i) {
        const bool end = i == message.size();
        const char c = end ? '\n' : message[i];
        // A CR directly before an LF is skipped, so the pair ends one line, not two.
        if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') {
            if (!(end && line.empty())) body += line + "\r\n";
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    return body;
}

MailMessage CallbackMessage(std::string_view from, std::string_view to, std::string_view cc,
                            std::string_view subject, std::string_view body) {
    MailMessage m;
    m.from = {TrimBlanks(from), ""};
    m.to = {{TrimBlanks(to), "Tallyvane Support"}};
    // Each copy address becomes its own entry with a blank display name.
    for (const std::string& a : SplitAddressList(cc)) m.cc.push_back({a, ""});
    m.subject = std::string(subject);
    m.body = std::string(body);
    return m;
}

SupportSmtpOutcome SendSupportMail(const SupportSmtpAccount& account, const MailMessage& message,
                                   const fs::path& caFile, const SmtpSender& send) {
    SupportSmtpOutcome outcome;
    SmtpSettings settings;
    settings.host = TrimBlanks(account.server);
    // The port is stored as text and turned into a number here with ValInt.
    settings.port = static_cast<int>(ValInt(account.port));
    settings.userName = TrimBlanks(account.userName);
    settings.password = account.password;
    settings.caFile = caFile;
    // The status line names the request and the attempt while the server
    // is waited for.
    const StatusLineScope statusLine;
    // Implicit TLS first, then STARTTLS that must succeed.  A third,
    // unencrypted attempt would hand the password to anyone on the way.
    for (SmtpSecurity security : {SmtpSecurity::ImplicitTls, SmtpSecurity::StartTls}) {
        settings.security = security;
        outcome.tried.push_back(security);
        CurrentStatusDisplay().showMessage(SmtpAttemptStatus(
            "Emailing : call-back request", static_cast<int>(outcome.tried.size()), security));
        // An injected sender takes the place of SendSmtpMail when one is given.
        const SmtpResult r = send ? send(settings, message) : SendSmtpMail(settings, message);
        if (r.ok) {
            outcome.ok = true;
            // A success clears the error left by a failed first attempt.
            outcome.error.clear();
            break;
        }
        // When both attempts fail, error holds the second one's message and tried lists both
        // modes.
        outcome.error = r.error;
        // A refused address or an unreadable message fails the same way in
        // the other mode.
        if (r.failure == SmtpFailure::Settings || r.failure == SmtpFailure::Message) break;
    }
    return outcome;
}

}  // namespace tv
