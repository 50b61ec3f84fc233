/*
 * Runs the e-mail payslips page: it lists the employees who take payslips by e-mail and have a
 * payment of the chosen period, marks which rows can be e-mailed, keeps the ticks, and saves the
 * BCC address and message text to ACCOUNT. Its three actions are sending payslips (RunPayslips in
 * mode "E" with a PayslipMailer as sender), creating PDFs only (mode "C"), and sending payslip
 * passwords. Every sending action first checks the SMTP set-up and then the mail program, before
 * any payslip is written. Each action's log goes to the day's SMTP log in the payslip output
 * folder.
 */
#include "output/payslips/payslip_mail_list.h"

#include "data/company_action.h"
#include "data/employees_by_surname.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "employees/employee_checks.h"
#include "platform/desktop_handlers.h"
#include "platform/typed_texts.h"
#include "platform/values/clock.h"
#include "platform/values/codepage.h"
#include "platform/values/text.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

// Only a held bool true counts as ticked; a null or a value of another type reads as unticked.
bool IsTicked(const ClientValue& v) {
    return std::holds_alternative<bool>(v) && std::get<bool>(v);
}

// Empty when the value is not text, so a missing column value compares unequal to "Y".
std::string Text(const ClientValue& v) {
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
}

// Zero when the value is not a 64-bit integer; a held integer is narrowed to int.
int Int(const ClientValue& v) {
    return std::holds_alternative<std::int64_t>(v) ? static_cast<int>(std::get<std::int64_t>(v))
                                                   : 0;
}

// A clock given by the caller (tests) is used instead of the system time.
DateTime Now(const std::function<DateTime()>& clock) {
    return clock ? clock() : ClockNow();
}

// Why the desktop's mail program cannot take the run's messages; "" when
// it can or the company sends through its server.  xdg-email is not asked
// before it is started, so a computer without a mail program is found out
// here.  A program given by the caller stands in for the desktop's.
std::string MailProgramProblem(
    const PayslipMailSettings& settings,
    const std::function<bool(const MailProgramCall&, std::string*)>& startProgram) {
    // No desktop check is made for SMTP, or when the caller supplies its own way to start the mail
    // program; otherwise the desktop is asked about its "mailto" handler.
    if (settings.smtp || startProgram) return {};
    return DesktopHandlerProblem("mailto");
}

std::string MailProgramRefusal(const std::string& why) {
    return why +
           "\r\n\r\nNothing was sent.  Set up an e-mail program as this computer's default mail "
           "program, or send through the company's SMTP server (page \"Email Settings\" of "
           "Utilities > Settings).";
}

// Counts every ticked row, valid or not; it is used as the total of a run cancelled before the
// unusable rows are unticked.
int TickedCount(const ClientDataSet& list) {
    int n = 0;
    for (int r = 0; r < list.rowCount(); ++r) n += IsTicked(list.value(r, "Process")) ? 1 : 0;
    return n;
}

std::string LogProblemText(const std::string& problem) {
    return "The SMTP log could not be written: " + problem;
}

// Writes the action's log to the day's SMTP log; a log that cannot be
// written is told in the message and the action does not count as done.
void NoteLogProblem(const std::filesystem::path& companyFolder, PayslipMailResult& result,
                    Date day) {
    std::string problem;
    // The log goes to the company's payslip output folder; on success the result is left
    // untouched.
    if (WriteSmtpLog(PayslipOutputFolder(companyFolder), result.log, day, &problem)) return;
    result.ok = false;
    // A blank reason from WriteSmtpLog is replaced by a generic one, so the message never ends
    // with an empty reason.
    result.message +=
        "\r\n\r\n" + LogProblemText(problem.empty() ? "the file could not be written" : problem);
}

}  // namespace

EmailPayslipsController::EmailPayslipsController(xbase::Database& db,
                                                 std::filesystem::path companyFolder)
    : db_(db), companyFolder_(companyFolder), period_(db, std::move(companyFolder)) {
    // The column order matters: load() appends each row's values by position in exactly this
    // order.
    list_.addField({"Process", ClientFieldType::Boolean, 0, 0, "Select"});
    list_.addField({std::string(fld::EMPNO), ClientFieldType::Integer, 0, 0, "Emp No"});
    list_.addField({"LastName", ClientFieldType::String, 25, 0, "Last Name"});
    list_.addField({"FirstName", ClientFieldType::String, 25, 0, "First Name"});
    list_.addField({"PayTypePorS", ClientFieldType::String, 1, 0, "Pay Type"});
    list_.addField({std::string(fld::PSeqNum), ClientFieldType::Integer, 0, 0, "Payslip No"});
    list_.addField({"emailaddr", ClientFieldType::String, 80, 0, "emailaddr"});
    list_.addField({std::string(fld::PayNdx), ClientFieldType::String, 2, 0, "PayNdx"});
    // ValidToEmail is the row's fixed verdict from load(); Process is the tick the user can
    // change, and only within that verdict.
    list_.addField({"ValidToEmail", ClientFieldType::Boolean, 0, 0, "ValidToEmail"});
    list_.addField({"PW_invalid", ClientFieldType::String, 1, 0, "PW_invalid"});
    list_.addField({"Email_invalid", ClientFieldType::String, 1, 0, "Email_invalid"});
    list_.createDataSet();
}

void EmailPayslipsController::start(Date runDate, int interval) {
    // A negative interval leaves the list without reloading; it is loaded only for an interval of
    // zero or more.
    period_.start(runDate, interval);
    if (interval >= 0) load();
}

void EmailPayslipsController::setRunDate(Date date) {
    period_.setRunDate(date);
    if (period_.interval() >= 0) load();
}

void EmailPayslipsController::setInterval(int interval) {
    period_.setInterval(interval);
    if (interval >= 0) load();
}

// Rebuilds the list from scratch, one row per payment of the period's pay type, for each employee
// with SND_PS_EM set, walked in surname order. An employee with two such payments gets two rows.
void EmailPayslipsController::load() {
    list_.emptyDataSet();
    auto emp = db_.cursor(tbl::Employee);
    auto pay = db_.cursor(tbl::Payment);
    pay.setTag(tag::PaymentByWeekEmployee);
    const std::string type = period_.payType();
    for (std::uint32_t record : EmployeeRecordsBySurname(db_)) {
        if (!emp.go(record) || !emp.getBool(fld::SND_PS_EM)) continue;
        const int empNo = static_cast<int>(emp.getInt(fld::EMPNO));
        const std::string address = TrimBlanksA(emp.getString(fld::EMAIL_PS));
        // Each employee's own password: an empty one never borrows the
        // previous row's.
        const std::string password = TrimBlanksA(ReadPayslipPassword(emp.getString(fld::EPIN_PS)));
        // For example an address missing its "@", or one that IsPlainMailAddress rejects, marks
        // the row "Email_invalid" = "Y".
        const bool emailBad =
            address.empty() || !IsPlausibleEmail(address, false) || !IsPlainMailAddress(address);
        // Letters, as the password box counts them, not bytes of UTF-8.
        const bool passwordBad = Utf8Length(password) < 3;
        // The key prefix confines the payment cursor to this employee's payments in the period's
        // tax week.
        const std::string prefix = key::PaymentByWeekEmployee(period_.taxWeek(), empNo).key;
        pay.setScope(prefix, prefix);
        for (bool p = pay.first(); p; p = pay.next()) {
            if (pay.getString(fld::PAYTYPE) != type) continue;
            const std::string ndx = pay.getString(fld::PayNdx);
            // A usable row starts ticked; an unusable one starts unticked and cannot be ticked
            // later.
            const bool valid = !emailBad && !passwordBad;
            // PayNdx "01" is shown as pay type "P"; any other index is shown as "S".
            list_.appendRow(
                {valid, std::int64_t(empNo), emp.getString(fld::LNAME), emp.getString(fld::FNAME),
                 std::string(ndx == "01" ? "P" : "S"), pay.getInt(fld::PSeqNum), address, ndx,
                 valid, std::string(passwordBad ? "Y" : "N"), std::string(emailBad ? "Y" : "N")});
        }
        // The scope is cleared before the next employee's prefix is set.
        pay.clearScope();
    }
    // The list is sorted by LastName only when no index has been chosen on it.
    if (list_.indexName().empty()) SortClientDataSetByField(list_, "LastName");
}

bool EmailPayslipsController::valid(int row) const {
    return IsTicked(list_.value(row, "ValidToEmail"));
}

int EmailPayslipsController::count() const {
    int n = 0;
    for (int r = 0; r < list_.rowCount(); ++r) n += IsTicked(list_.value(r, "Process")) ? 1 : 0;
    return n;
}

// False when the row is out of range or when ticking a row that is not valid; unticking is always
// accepted for a row in range.
bool EmailPayslipsController::setTick(int row, bool ticked) {
    if (row < 0 || row >= list_.rowCount()) return false;
    if (ticked && !valid(row)) return false;
    list_.setValue(row, "Process", ticked);
    return true;
}

void EmailPayslipsController::selectAll() {
    // Ticks exactly the valid rows and clears the tick on the others.
    for (int r = 0; r < list_.rowCount(); ++r) list_.setValue(r, "Process", valid(r));
}

void EmailPayslipsController::unselectAll() {
    for (int r = 0; r < list_.rowCount(); ++r) list_.setValue(r, "Process", false);
}

// For example "no usable e-mail address and no payslip password"; empty for a usable row.
std::string EmailPayslipsController::rowProblem(int row) const {
    std::string why;
    if (Text(list_.value(row, "Email_invalid")) == "Y") why = "no usable e-mail address";
    if (Text(list_.value(row, "PW_invalid")) == "Y")
        why += std::string(why.empty() ? "" : " and ") + "no payslip password";
    return why;
}

std::optional<std::string> EmailPayslipsController::settleMessageTexts(std::string& bcc,
                                                                       std::string& body,
                                                                       Prompter& prompter) const {
    TypedTexts typed;
    typed.addExact(fld::PS_BCC, bcc, "BCC");
    // No width: a longer body is refused with its limit on saving, not cut.
    typed.add(fld::PS_BODY, body, 0, "MessageText");
    return SettleTypedTexts(typed, prompter);
}

// Returns an empty text when the settings were saved or were already equal; otherwise it returns
// the reason, and nothing is written.
std::string EmailPayslipsController::saveMessageSettings(const std::string& bcc,
                                                         const std::string& body) {
    const std::string address = TrimBlanksA(bcc);
    if (!address.empty() && !IsPlainMailAddress(address))
        return "The BCC address \"" + address + "\" is not a valid e-mail address.";
    // The limit is checked on the body after Utf8ToChars, counting its characters rather than its
    // UTF-8 bytes.
    if (Utf8ToChars(body).size() > static_cast<std::size_t>(kBodyLength))
        return "The message text may have at most " + std::to_string(kBodyLength) + " characters.";
    const PayslipMailSettings now = ReadPayslipMailSettings(db_);
    // When the stored BCC and body already match the new values, no write and no audit entry are
    // made.
    if (now.bcc == address && now.body == TrimBlanksA(body)) return {};
    try {
        // The record edit and its audit entry are committed together through one CompanyAction; an
        // exception is reported as text and commit is not reached.
        CompanyAction action(db_);
        auto account = action.cursor(tbl::Account);
        if (!account.first()) return "The company record is missing.";
        account.edit();
        account.setString(fld::PS_BCC, address);
        account.setString(fld::PS_BODY, body);
        account.post();
        action.audit("Edt", "Payslip email settings", "", "G");
        action.commit();
    } catch (const std::exception& e) {
        return std::string("The e-mail settings could not be saved: ") + e.what();
    }
    return {};
}

PayslipMailSettings EmailPayslipsController::mailSettings() const {
    PayslipMailSettings s = ReadPayslipMailSettings(db_);
    // The controller's trust-anchor file replaces whatever the stored settings gave.
    s.caFile = caFile_;
    return s;
}

std::vector<std::string> EmailPayslipsController::setupProblems() const {
    return SmtpSetupProblems(mailSettings());
}

bool EmailPayslipsController::canSend() const {
    // Sending needs at least one ticked row and a complete SMTP set-up; a company using the mail
    // program passes the set-up check.
    return count() > 0 && setupProblems().empty();
}

PayslipRunRequest EmailPayslipsController::request(char mode, char output) {
    PayslipRunRequest r;
    // The run reads the ticks from list_ through this pointer, so any ticks changed before the run
    // decide what it produces.
    r.selection = &list_;
    r.payFreq = period_.payType();
    r.payDateYmd = period_.runDate().toDtos();
    r.taxWeek = std::to_string(period_.taxWeek());
    r.mode = mode;
    r.output = output;
    return r;
}

// The checks run in order: SMTP set-up first, then the mail program, then the unusable rows are
// unticked. Only after these does RunPayslips produce and hand on the payslips through the mailer.
PayslipMailResult EmailPayslipsController::sendPayslips(
    PayslipRunContext context, MailTransport* transport,
    std::function<bool(const MailProgramCall&, std::string*)> startProgram) {
    context.db = &db_;
    context.companyFolder = companyFolder_;
    PayslipMailResult result;
    const PayslipMailSettings settings = mailSettings();
    const DateTime start = Now(context.clock);
    const std::vector<std::string> problems = SmtpSetupProblems(settings);
    if (!problems.empty()) {
        // Nothing is sent, but the attempt and its reason are in the log.
        result.message = SmtpSetupMessage(problems);
        const std::string stamp = start.date.toDmy() + " " + start.timeText();
        result.log = {"",
                      "Session Start " + stamp + " =====",
                      "Server: " + settings.server,
                      "Port: " + settings.portText,
                      "",
                      "Error: " + result.message,
                      "Session Cancelled " + stamp + " ====="};
        // This total counts the ticks as they stand, since the unusable rows have not yet been
        // unticked.
        result.total = TickedCount(list_);
        NoteLogProblem(companyFolder_, result, start.date);
        return result;
    }
    if (const std::string why = MailProgramProblem(settings, startProgram); !why.empty()) {
        // Said once, before any payslip is written or handed on.
        result.message = MailProgramRefusal(why);
        const std::string stamp = start.date.toDmy() + " " + start.timeText();
        result.log = {"",
                      "Session Start " + stamp + " =====",
                      "Method: Client",
                      "",
                      "Error: " + why,
                      "Session Cancelled " + stamp + " ====="};
        result.total = TickedCount(list_);
        NoteLogProblem(companyFolder_, result, start.date);
        return result;
    }
    // Rows marked unusable are never sent, whatever their tick says.
    std::map<int, std::string> addresses;
    int total = 0;
    for (int r = 0; r < list_.rowCount(); ++r) {
        if (!IsTicked(list_.value(r, "Process"))) continue;
        if (!valid(r)) {
            // The row is unticked in list_ itself, so RunPayslips, which reads the same list,
            // skips it as well.
            list_.setValue(r, "Process", false);
            continue;
        }
        ++total;
        // The map is keyed by EmpNo, so an employee with several ticked rows has one address entry
        // while each row still adds one to total.
        addresses[Int(list_.value(r, fld::EMPNO))] = Text(list_.value(r, "emailaddr"));
    }
    // The transport is passed only for SMTP; a null transport makes the mailer use the mail
    // program.
    PayslipMailer mailer(settings, addresses, settings.smtp ? transport : nullptr, context.clock,
                         std::move(startProgram));
    mailer.attachTo(context);
    const PayslipOutcome out = RunPayslips(context, request('E', 'E'));
    result.log = out.log;
    result.total = total;
    result.sent = mailer.sent();
    if (out.refused) {
        result.message = "Payslips are already being produced; try again when they are done.";
        return result;
    }
    // For example, with 3 ticked rows and 2 sent, the message reads "2 of 3 sent; see the SMTP
    // log" and ok is false. ok also needs the run to succeed and its log to have been written.
    result.ok = mailer.sent() == total && out.ok() && out.logProblem.empty();
    result.message =
        std::to_string(mailer.sent()) + " of " + std::to_string(total) + " sent; see the SMTP log";
    if (!mailer.lastError().empty())
        result.message += "\r\n\r\nError sending: " + mailer.lastError();
    // Run problems about an e-mail that could not be sent are left out, since the mailer's last
    // error is already shown. The others follow, one per line.
    for (const std::string& p : out.problems)
        if (p.find("the e-mail could not be sent") == std::string::npos)
            result.message += "\r\n" + p;
    if (out.skipped > 0)
        result.message +=
            "\r\n" + std::to_string(out.skipped) + " payslip(s) not found; the log names them.";
    if (!out.logProblem.empty()) result.message += "\r\n\r\n" + LogProblemText(out.logProblem);
    return result;
}

PayslipMailResult EmailPayslipsController::createPdfs(PayslipRunContext context) {
    context.db = &db_;
    context.companyFolder = companyFolder_;
    // No sender is set, so the run in mode "C" only writes the PDFs to the output folder.
    context.sendPayslip = nullptr;
    // A row without a password would give an unprotected PDF.
    for (int r = 0; r < list_.rowCount(); ++r)
        if (!valid(r)) list_.setValue(r, "Process", false);
    const PayslipOutcome out = RunPayslips(context, request('C', 'P'));
    PayslipMailResult result;
    result.log = out.log;
    if (out.refused) {
        result.message = "Payslips are already being produced; try again when they are done.";
        return result;
    }
    result.ok = out.ok() && out.logProblem.empty();
    result.message = "Payslip pdf files created in " + PayslipOutputFolder(companyFolder_).string();
    if (!out.ok()) {
        result.message += "\r\n\r\n" + out.summary() + ".";
        for (const std::string& p : out.problems) result.message += "\r\n" + p;
    }
    if (!out.logProblem.empty()) result.message += "\r\n\r\n" + LogProblemText(out.logProblem);
    return result;
}

// This uses the same two checks as sendPayslips, each logged under a "Password e-mail" heading and
// written to the SMTP log before returning.
PayslipMailResult EmailPayslipsController::sendPasswords(
    MailTransport* transport, std::function<DateTime()> clock,
    std::function<bool(const MailProgramCall&, std::string*)> startProgram) {
    PayslipMailResult result;
    const PayslipMailSettings settings = mailSettings();
    const DateTime start = Now(clock);
    const std::vector<std::string> problems = SmtpSetupProblems(settings);
    if (!problems.empty()) {
        result.message = SmtpSetupMessage(problems);
        result.log = {"",
                      "Password e-mail " + start.date.toDmy() + " " + start.timeText() + " =====",
                      "Error: " + result.message};
        NoteLogProblem(companyFolder_, result, start.date);
        return result;
    }
    if (const std::string why = MailProgramProblem(settings, startProgram); !why.empty()) {
        result.message = MailProgramRefusal(why);
        result.log = {"",
                      "Password e-mail " + start.date.toDmy() + " " + start.timeText() + " =====",
                      "Error: " + why};
        NoteLogProblem(companyFolder_, result, start.date);
        return result;
    }
    // The ticked employees, and those left unticked for want of a password
    // (to be named as skipped).
    std::vector<PasswordRecipient> recipients;
    for (int r = 0; r < list_.rowCount(); ++r) {
        // A ticked row counts only when it is still valid.
        const bool ticked = IsTicked(list_.value(r, "Process")) && valid(r);
        const bool noPassword = Text(list_.value(r, "PW_invalid")) == "Y";
        // An unticked row with no password is still passed on, so the outcome can name the
        // employee as skipped.
        if (!ticked && !noPassword) continue;
        // An employee can appear here once per payment row; SendPayslipPasswords sends each
        // employee only once.
        recipients.push_back({Int(list_.value(r, fld::EMPNO)), Text(list_.value(r, "FirstName")),
                              Text(list_.value(r, "LastName")), Text(list_.value(r, "emailaddr"))});
    }
    const PasswordMailOutcome out =
        SendPayslipPasswords(db_, settings, recipients, settings.smtp ? transport : nullptr,
                             std::move(clock), std::move(startProgram));
    // ok needs no error, no employee skipped for lack of a password, and every employee asked for
    // to have been sent.
    result.ok = out.error.empty() && out.noPassword.empty() && out.sent == out.total;
    result.message = out.message();
    result.log = out.log;
    result.total = out.total;
    result.sent = out.sent;
    // The log is written on success as well; if it cannot be written, ok becomes false and the
    // reason is added to the message.
    NoteLogProblem(companyFolder_, result, start.date);
    return result;
}

}  // namespace tv
