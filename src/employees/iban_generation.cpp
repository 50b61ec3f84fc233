/*
 * Works out, record by record, whether the BIC and IBAN of each employee and of the company's
 * account can be built from the sort code and account number, logs the outcome and then stores the
 * new values. PlanIbanGeneration only reads: Decide sorts each entry into Updated, Unable or
 * Missing, using the BANKS table. IbanLogLines groups the entries into sections and AppendIbanLog
 * writes them. ApplyIbanPlan then changes the rows inside one CompanyAction.
 * IbanGenerationController::update runs these steps in that order and keeps the counts for its
 * caller.
 */
#include "employees/iban_generation.h"

#include <fstream>
#include <utility>

#include "data/company_action.h"
#include "data/data_root.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/clock.h"
#include "platform/values/codepage.h"
#include "platform/values/text.h"
#include "rules/iban_sepa.h"

namespace tv {

namespace {

std::string Text(const xbase::Cursor& c, std::string_view field) {
    return TrimBlanks(c.getString(field));
}

// An 11-character BIC whose branch is "XXX" becomes its first 8 characters, so "AAAABBCCXXX" gives
// "AAAABBCC". Any other BIC is returned as given.
std::string Primary8(std::string_view bic) {
    if (bic.size() == 11 && bic.substr(8) == "XXX") return std::string(bic.substr(0, 8));
    return std::string(bic);
}

// found comes from the seek alone. A BANKS row with a blank BIC returns an empty string with found
// still true.
std::string BicOfSortCode(xbase::Cursor& banks, const std::string& sortCode, bool& found) {
    found = SeekBy(banks, key::BanksByNsc(sortCode));
    return found ? Text(banks, fld::BIC) : std::string();
}

// Fills the entry's outcome from the record's bank fields.
void Decide(IbanEntry& e, const std::string& bic, const std::string& iban, xbase::Cursor& banks) {
    // The checks run in this order, so a record whose BIC or IBAN is already set is reported as
    // populated even when its codes are blank. Every branch but the last else falls through to
    // Missing below.
    if (!bic.empty() || !iban.empty()) {
        e.reason = "Already populated";
    } else if (e.sortCode.empty() || e.accountNo.empty()) {
        e.reason = "Sort Code or Account Code blank";
    } else if (e.sortCode.size() == 6 && e.accountNo.size() != 8) {
        e.reason =
            "\xC3\x80"
            "ccount Code not 8 characters";
    } else if (e.sortCode.size() != 6) {
        e.reason = "Sort Code not 6 characters";
    } else {
        // One reason covers three cases: no BANKS row, a row with a blank BIC, or an empty result
        // from MakeIBAN. MakeIBAN is called only when the row exists.
        bool found = false;
        const std::string bankBic = BicOfSortCode(banks, e.sortCode, found);
        const std::string newIban = found ? MakeIBAN(e.sortCode, e.accountNo, bankBic) : "";
        if (!found || bankBic.empty() || newIban.empty()) {
            e.outcome = IbanOutcome::Unable;
            e.reason = "BIC for Sort Code " + e.sortCode + " not found";
            return;
        }
        e.outcome = IbanOutcome::Updated;
        e.bic = Primary8(bankBic);
        e.iban = newIban;
        e.bankName = BankNameForBic8(e.bic);
        return;
    }
    e.outcome = IbanOutcome::Missing;
}

std::string LineOf(const IbanEntry& e) {
    if (e.outcome == IbanOutcome::Updated) return e.label;
    if (e.company)
        return e.outcome == IbanOutcome::Unable ? e.label + " ;" + e.reason
                                                : e.label + " ; " + e.reason;
    return e.label + "; " + e.reason;
}

}  // namespace

// Blank input gives an empty name. Both sides are reduced through Primary8 before comparing, so
// "AAAABBCC" matches a list entry "AAAABBCCXXX" and the other way round. The first match in list
// order wins, and no match gives an empty string.
std::string BankNameForBic8(std::string_view bic) {
    const std::string trimmed = TrimBlanks(bic);
    if (trimmed.empty()) return {};
    const std::string primary = Primary8(trimmed);
    for (const SepaBank& bank : SepaBankList)
        if (Primary8(bank.bic) == primary) return std::string(bank.name);
    return {};
}

std::vector<IbanEntry> PlanIbanGeneration(xbase::Database& db) {
    std::vector<IbanEntry> plan;
    xbase::Cursor banks = db.cursor(tbl::Banks);
    xbase::Cursor emp = db.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByNumber);
    // No employee row is skipped, so the plan holds one entry per row in number order, followed by
    // at most one company entry taken from the first ACCOUNT row.
    for (bool ok = emp.first(); ok; ok = emp.next()) {
        IbanEntry e;
        e.empNo = static_cast<int>(emp.getInt(fld::EMPNO));
        e.label = LeftJustify(std::to_string(e.empNo), 7) + Text(emp, fld::LNAME) + ", " +
                  Text(emp, fld::FNAME);
        e.sortCode = Text(emp, fld::SORTCODE);
        e.accountNo = Text(emp, fld::ACCNO);
        Decide(e, Text(emp, fld::BIC), Text(emp, fld::IBAN), banks);
        plan.push_back(std::move(e));
    }
    xbase::Cursor acc = db.cursor(tbl::Account);
    if (acc.first()) {
        IbanEntry e;
        e.company = true;
        e.label = "Company Bank A/c";
        e.sortCode = Text(acc, fld::BANKCODE);
        e.accountNo = Text(acc, fld::ACCODE);
        Decide(e, Text(acc, fld::BIC), Text(acc, fld::IBAN), banks);
        plan.push_back(std::move(e));
    }
    return plan;
}

std::string IbanLogStamp(const DateTime& at) {
    return at.date.toDmy() + " " + at.timeText();
}

std::vector<std::string> IbanLogLines(const std::vector<IbanEntry>& plan,
                                      const std::string& companyName, const DateTime& start,
                                      const DateTime& end) {
    std::vector<std::string> lines{"", companyName,
                                   "IBAN Generation Session Start: " + IbanLogStamp(start)};
    // A section appears only when it has entries, and its title carries the count, as in "Bank
    // Account IBANs Updated: 3" followed by three lines. The Missing section comes last and has no
    // trailing blank line.
    const auto section = [&](IbanOutcome outcome, const std::string& title, bool trailingBlank) {
        std::vector<std::string> items;
        for (const IbanEntry& e : plan)
            if (e.outcome == outcome) items.push_back(LineOf(e));
        if (items.empty()) return;
        lines.emplace_back("");
        lines.push_back(title + std::to_string(items.size()));
        lines.insert(lines.end(), items.begin(), items.end());
        if (trailingBlank) lines.emplace_back("");
    };
    section(IbanOutcome::Unable, "Unable to generate IBAN: ", true);
    section(IbanOutcome::Updated, "Bank Account IBANs Updated: ", true);
    section(IbanOutcome::Missing, "Bank Account details missing or already updated: ", false);
    lines.push_back("IBAN Generation Session End: " + IbanLogStamp(end));
    return lines;
}

std::filesystem::path IbanLogPath(Date day) {
    return YearFolder() / "Output" / ("IBAN_Gen_" + day.format("dd_mm_yyyy") + ".txt");
}

std::optional<std::string> AppendIbanLog(const std::filesystem::path& file,
                                         const std::vector<std::string>& lines) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Binary mode with explicit CRLF gives the same line ends on every platform. Append mode adds
    // to an existing log of the same day. Each line is converted from UTF-8 to Windows-1252.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) return "The log file " + file.string() + " could not be opened.";
    for (const std::string& line : lines) out << Utf8ToCp1252(line) << "\r\n";
    out.close();
    if (!out) return "The log file " + file.string() + " could not be written.";
    return std::nullopt;
}

// Each row is found again inside the action. A vanished employee or a missing ACCOUNT row is
// skipped and not counted, so the result is the number of rows changed, which can be below the
// planned Updated count. All changes are committed together.
int ApplyIbanPlan(xbase::Database& db, const std::vector<IbanEntry>& plan) {
    int count = 0;
    CompanyAction action(db);
    xbase::Cursor emp = action.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByNumber);
    xbase::Cursor acc = action.cursor(tbl::Account);
    for (const IbanEntry& e : plan) {
        if (e.outcome != IbanOutcome::Updated) continue;
        if (e.company) {
            if (!acc.first()) continue;
            acc.edit();
            acc.setString(fld::BIC, e.bic);
            acc.setString(fld::IBAN, e.iban);
            acc.post();
            action.audit("Edt", "Company BIC " + e.bic, "IBAN " + e.iban, "G");
        } else {
            if (!SeekBy(emp, key::EmployeeByNumber(e.empNo))) continue;
            emp.edit();
            emp.setString(fld::BIC, e.bic);
            emp.setString(fld::IBAN, e.iban);
            // An existing bank name is kept; the looked-up name fills only a blank field.
            if (Text(emp, fld::BANKNAME).empty() && !e.bankName.empty())
                emp.setString(fld::BANKNAME, e.bankName);
            emp.post();
            action.auditEmployee("Edt", "BIC " + e.bic + " generated", "IBAN " + e.iban, "E", emp);
        }
        ++count;
    }
    action.commit();
    return count;
}

IbanGenerationController::IbanGenerationController(xbase::Database& db, std::string companyName,
                                                   Prompter& prompter, Clock clock)
    : db_(db),
      companyName_(std::move(companyName)),
      prompter_(prompter),
      clock_(std::move(clock)) {}

DateTime IbanGenerationController::now() const {
    return clock_ ? clock_() : ClockNow();
}

std::filesystem::path IbanGenerationController::logPath() const {
    return IbanLogPath(now().date);
}

// The flag is set even when the log fails, so a caller can tell that an attempt was made.
bool IbanGenerationController::update() {
    updateRun_ = true;
    const DateTime start = now();
    plan_ = PlanIbanGeneration(db_);
    updated_ = unable_ = missing_ = 0;
    for (const IbanEntry& e : plan_) {
        if (e.outcome == IbanOutcome::Updated) ++updated_;
        if (e.outcome == IbanOutcome::Unable) ++unable_;
        if (e.outcome == IbanOutcome::Missing) ++missing_;
    }
    // The log is written first: a record is changed only when the log
    // that tells of it exists.
    const auto lines = IbanLogLines(plan_, companyName_, start, now());
    // Log lines go to the file of the start date, so a session that crosses midnight writes to one
    // file.
    if (const auto problem = AppendIbanLog(IbanLogPath(start.date), lines)) {
        prompter_.error(*problem + "\r\n\r\nNo bank details were changed.", kIbanCaption);
        // Only the updated count is zeroed; unable_ and missing_ keep their planned values.
        updated_ = 0;
        return false;
    }
    ApplyIbanPlan(db_, plan_);
    prompter_.information("Updated: " + std::to_string(updated_) +
                              "\r\nUnable to generate: " + std::to_string(unable_) +
                              "\r\nBlank or already populated: " + std::to_string(missing_) +
                              "\r\n\r\nUpdate Complete",
                          kIbanCaption);
    return true;
}

}  // namespace tv
