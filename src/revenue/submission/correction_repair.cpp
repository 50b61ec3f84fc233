/*
 * Checks a pay run against the service's reply and writes back the stored submission lines that
 * the reply shows are missing. check trims the run reference, asks the RunCheck function for the
 * reply, and has readReply turn it into submission summaries and rows to repair. A row is a reply
 * line whose payment is here but whose PRSLines row is not. proposeIds then offers the submissions
 * whose stored line count differs from the count the service reported. The form ticks rows through
 * the selection methods, and generate writes the ticked rows' lines, plus any missing PRSHead
 * rows, in one company action, then drops the finished rows; missing_ counts the rows not yet
 * written, and mayClose consults it.
 */
#include "revenue/submission/correction_repair.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <utility>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "revenue/received_text.h"
#include "revenue/submission/submission_gather.h"
#include "revenue/submission/submission_record.h"
#include "rules/tax_calendar.h"

namespace tv {

namespace {

using nlohmann::json;

// A key that is absent or holds a non-string value reads as empty, so an absent submission ID and
// a blank one look the same to the callers.
std::string Text(const json& o, const char* key) {
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An amount of the reply ("400", "12.5") as money; nullopt when absent.
std::optional<Money> Amount(const json& o, const char* key) {
    // Only JSON numbers count. The number's own text is handed to Money::parse, so 12.5 is read
    // from the text "12.5" rather than through a double; a quoted amount gives nullopt.
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    return Money::parse(it->dump());
}

int Count(const json& o, const char* key) {
    // Only integer JSON values count. An absent count, or a count sent as a string or with a
    // fraction, reads as 0.
    const auto it = o.find(key);
    return it != o.end() && it->is_number_integer() ? it->get<int>() : 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string WithoutBlanks(std::string text) {
    // Only the space character is removed; tabs and other blanks stay.
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

std::string LowerAscii(std::string text) {
    // Only A to Z change, so the result does not depend on the locale; proposeIds uses it to
    // compare submission IDs without regard to case.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

Date SubmissionDateOfLineItem(const std::string& id) {
    // Places from the second character on, the last one's ten characters
    // ending on the second-to-last character of the ID.
    for (std::size_t at = 1; id.size() >= 11 && at + 11 <= id.size(); ++at) {
        // The window is the ten characters starting at `at`; the loop bound keeps one character
        // after it. For "X0315123456Z", at = 1 finds ten digits, giving month 03 and day 15.
        if (!std::all_of(id.begin() + static_cast<long>(at),
                         id.begin() + static_cast<long>(at + 10), IsDigit))
            continue;
        // The window is all digits, so stoi cannot fail here; only the first four of the ten
        // digits are used.
        const int month = std::stoi(id.substr(at, 2));
        const int day = std::stoi(id.substr(at + 2, 2));
        try {
            // The year is fixed. A pair such as month 13 or day 00 makes fromYmd throw
            // invalid_argument, and the search moves on by one place instead of failing.
            return Date::fromYmd(2025, month, day);
        } catch (const std::invalid_argument&) {
            continue;
        }
    }
    // An ID shorter than eleven characters, or with no window that gives a valid date, yields a
    // blank Date; generate then leaves SubDate unset.
    return {};
}

SubmissionRepair::SubmissionRepair(xbase::Database& db, Prompter& prompter, RunCheck runCheck)
    : db_(db), prompter_(prompter), runCheck_(std::move(runCheck)) {}

std::vector<std::string> SubmissionRepair::runRefs() {
    // The set drops duplicates and keeps the references sorted by plain byte comparison. Empty
    // references are skipped, but references are not trimmed.
    std::set<std::string> refs;
    xbase::Cursor heads = db_.cursor(tbl::PrsHead);
    for (bool ok = heads.first(); ok; ok = heads.next()) {
        const std::string ref = heads.getString(fld::PR_RunRef);
        if (!ref.empty()) refs.insert(ref);
    }
    return {refs.begin(), refs.end()};
}

void SubmissionRepair::check(const std::string& runRefIn) {
    const std::string runRef = TrimBlanks(runRefIn);
    // A blank reference returns before anything else happens, so the previous check's lists and
    // run reference stay in place.
    if (runRef.empty()) return;
    // When no RunCheck function was given, the reply is empty; it fails to parse, and readReply
    // then keeps the earlier lists.
    const std::string reply = runCheck_ ? runCheck_(runRef) : std::string();
    readReply(reply);
    // runRef_ must be set before proposeIds, which scopes PRSLines by it.
    runRef_ = runRef;
    proposeIds();
}

void SubmissionRepair::readReply(const std::string& reply) {
    // The third argument turns off exceptions: bad JSON gives a discarded value, which fails
    // is_object, so an unreadable reply leaves submissions_ and rows_ untouched.
    const json doc = json::parse(reply, nullptr, false);
    if (!doc.is_object()) return;
    submissions_.clear();
    rows_.clear();
    xbase::Cursor heads = db_.cursor(tbl::PrsHead);
    xbase::Cursor heldHeads = db_.cursor(tbl::PrsHHold);
    if (const auto subs = doc.find("submissions"); subs != doc.end() && subs->is_array()) {
        for (const json& s : *subs) {
            if (!s.is_object()) continue;
            RepairSubmission r;
            r.subId = Text(s, "submissionID");
            // notFound and inHolding are looked up separately, so a submission can be missing from
            // PRSHead while still being in the holding tables.
            r.notFound = !SeekBy(heads, key::PrsHeadBySubmission(r.subId));
            if (r.notFound) r.note = "Submission not found in Payroll";
            r.inHolding = SeekBy(heldHeads, key::PrsHHoldBySubmission(r.subId));
            r.status = Text(s, "status");
            if (const auto sum = s.find("submissionSummary"); sum != s.end() && sum->is_object()) {
                r.hasSummary = true;
                // Absent summary amounts become zero money, so hasSummary alone tells whether a
                // summary came at all.
                r.tax = Amount(*sum, "taxOnIncome").value_or(Money());
                r.prsi = Amount(*sum, "prsi").value_or(Money());
                r.usc = Amount(*sum, "usc").value_or(Money());
                r.lpt = Amount(*sum, "lpt").value_or(Money());
                r.payslips = Count(*sum, "payslipCount");
                r.deletions = Count(*sum, "payslipToDeleteCount");
            }
            submissions_.push_back(std::move(r));
        }
    }
    xbase::Cursor lines = db_.cursor(tbl::PrsLines);
    lines.setTag(tag::PrsLinesByLineItem);
    xbase::Cursor payments = db_.cursor(tbl::Payment);
    payments.setTag(tag::PaymentByLineItem);
    xbase::Cursor employees = db_.cursor(tbl::Employee);
    xbase::Cursor held = db_.cursor(tbl::PrsLHold);
    held.setTag(tag::PrsLHoldByLineItem);
    if (const auto slips = doc.find("payslipSummaries"); slips != doc.end() && slips->is_array()) {
        for (const json& s : *slips) {
            if (!s.is_object()) continue;
            const std::string id = Text(s, "lineItemID");
            // A reply line is skipped when it has no ID, when PRSLines already stores it (seek
            // succeeds), or when no payment carries it. Only lines that are lost here but can
            // still be traced become rows.
            if (id.empty() || lines.seek(key::PrsLinesByLineItem(id).key) ||
                !payments.seek(key::PaymentByLineItem(id).key))
                continue;
            RepairRow r;
            r.lineItemId = id;
            r.empNo = static_cast<int>(payments.getInt(fld::EMPNO));
            // When the employee record is missing, the name, address and dates stay blank; the
            // payment figures below are still taken.
            if (SeekBy(employees, key::EmployeeByNumber(r.empNo))) {
                r.lastName = employees.getString(fld::LNAME);
                r.firstName = employees.getString(fld::FNAME);
                r.countryCode = employees.getString(fld::CTRYCode);
                r.addr1 = employees.getString(fld::ADDR1);
                r.dob = employees.getDate(fld::DOB);
                r.startDate = employees.getDate(fld::STARTDATE);
            }
            // The holding table's submission ID, when present, lets generate file the row under
            // its own submission rather than the one chosen in the box.
            if (held.seek(key::PrsLHoldByLineItem(id).key)) r.subId = held.getString(fld::PR_SubID);
            r.rpnNum = payments.getString(fld::RPNNum);
            r.weekNo = static_cast<int>(payments.getInt(fld::WEEKNO));
            r.monthNo = static_cast<int>(payments.getInt(fld::MONTHNO));
            r.payDate = payments.getDate(fld::PAYDATE);
            r.periodNo =
                PeriodNoForFreq(r.weekNo, r.monthNo, TrimBlanks(payments.getString(fld::PAYTYPE)));
            r.finishDate = payments.getDate(fld::FINISHDATE);
            r.grossPay = payments.getMoney(fld::GROSS_PAY);
            r.taxCredit = payments.getMoney(fld::TAXCREDIT);
            r.taxPaid = payments.getMoney(fld::TAXPDPER);
            r.taxRefund = payments.getMoney(fld::TAXRFPER);
            r.taxBasis = payments.getString(fld::TAXBASIS);
            r.txlPay = payments.getMoney(fld::TXLPAYPER);
            r.eeRsi = payments.getMoney(fld::EE_RSI);
            r.erRsi = payments.getMoney(fld::ER_RSI);
            r.totRsi = payments.getMoney(fld::TOT_RSI);
            r.prsiClass = payments.getString(fld::PRSICLASS);
            r.insWeeks = static_cast<int>(payments.getInt(fld::INSWEEKS));
            r.prsaEe = payments.getMoney(fld::PRSA_EE);
            r.prsaEr = payments.getMoney(fld::PRSA_ER);
            r.pension = payments.getMoney(fld::PENSION);
            r.ascAmount = payments.getMoney(fld::PRD_AMT);
            r.uscPaid = payments.getMoney(fld::USCPAID);
            r.lptPaid = payments.getMoney(fld::LPT_PAID);
            r.creditsToDate = payments.getMoney(fld::TC_TODATE);
            r.cutOffToDate = payments.getMoney(fld::CUMCUTOFF);
            r.payNdx = payments.getRaw(fld::PayNdx);
            if (const auto e = s.find("employeeID"); e != s.end() && e->is_object()) {
                r.ppsn = Text(*e, "employeePpsn");
                if (!TrimBlanks(Text(*e, "employmentID")).empty())
                    r.employmentId = Text(*e, "employmentID");
            }
            r.worksNo = Text(s, "employerReference");
            // The service's amounts replace the payment's own tax, PRSI, USC and LPT wherever the
            // reply states them, so a row shows what the service holds.
            if (auto m = Amount(s, "taxOnIncome")) r.taxPaid = *m;
            if (auto m = Amount(s, "prsi")) r.totRsi = *m;
            if (auto m = Amount(s, "usc")) r.uscPaid = *m;
            if (auto m = Amount(s, "lpt")) r.lptPaid = *m;
            rows_.push_back(std::move(r));
        }
    }
    // missing_ starts at the number of rows found; generate lowers it for each row it writes.
    missing_ = static_cast<int>(rows_.size());
    if (rows_.empty())
        prompter_.information("No missing submissions records for this Payrun Ref",
                              "Submissions Integrity Check");
}

void SubmissionRepair::proposeIds() {
    candidates_.clear();
    xbase::Cursor lines = db_.cursor(tbl::PrsLines);
    std::map<std::string, std::string> byLower;
    for (const RepairSubmission& s : submissions_) {
        int stored = 0;
        // The scope is set again for each submission, because the loop below ran the cursor to the
        // end for the previous one.
        ScopeBy(lines, key::PrsLinesByRunRef(runRef_));
        for (bool ok = lines.first(); ok; ok = lines.next())
            if (lines.getString(fld::PR_SubID) == s.subId && lines.getString(fld::SubmitCfm) != "I")
                ++stored;
        // The map is keyed by the lower-case ID, so IDs differing only in case appear once, in the
        // spelling first met, and the candidates come out sorted case-blind.
        if (stored != s.payslips) byLower.emplace(LowerAscii(s.subId), s.subId);
    }
    for (const auto& [lower, id] : byLower) candidates_.push_back(id);
}

int SubmissionRepair::selectedCount() const {
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const RepairRow& r) { return r.selected; }));
}

void SubmissionRepair::selectAll() {
    // Rows already written stay unticked, so a second Generate cannot write them again.
    for (RepairRow& r : rows_) r.selected = !r.complete;
}

void SubmissionRepair::unselectAll() {
    for (RepairRow& r : rows_) r.selected = false;
}

void SubmissionRepair::setSelected(int row, bool on) {
    if (row >= 0 && row < static_cast<int>(rows_.size()))
        rows_[static_cast<std::size_t>(row)].selected = on;
}

int SubmissionRepair::generate(const std::string& subIdOfBox) {
    const std::string boxId = TrimBlanks(subIdOfBox);
    std::vector<RepairRow*> chosen;
    for (RepairRow& r : rows_)
        if (r.selected && !r.complete) chosen.push_back(&r);
    const bool needsBox = std::any_of(chosen.begin(), chosen.end(),
                                      [](const RepairRow* r) { return r->subId.empty(); });
    // The box ID is needed only when some chosen row has no submission of its own; in that case
    // nothing is written and 0 is returned.
    if (needsBox && boxId.empty()) {
        prompter_.information("Select a Submission ID to assign to submission records.",
                              "Submission ID for missing records");
        return 0;
    }
    int written = 0;
    std::vector<std::string> told;
    {
        CompanyAction action(db_);
        xbase::Cursor account = action.cursor(tbl::Account);
        // Without an Account row, new heads get no employer number, agent number or company name.
        const bool hasAccount = account.first();
        xbase::Cursor heads = action.cursor(tbl::PrsHead);
        xbase::Cursor lines = action.cursor(tbl::PrsLines);
        xbase::Cursor payments = action.cursor(tbl::Payment);
        payments.setTag(tag::PaymentByLineItem);
        xbase::Cursor employees = action.cursor(tbl::Employee);
        xbase::Cursor deds = action.cursor(tbl::PayDed);
        for (RepairRow* r : chosen) {
            const std::string subId = r->subId.empty() ? boxId : TrimBlanks(r->subId);
            // A head is added only for a submission PRSHead lacks; an existing head is left as it
            // is.
            if (!SeekBy(heads, key::PrsHeadBySubmission(subId))) {
                heads.append();
                heads.setString(fld::PR_SubID, subId);
                // The head's date comes from the row that first needed the head; a blank date
                // leaves SubDate unset.
                const Date when = SubmissionDateOfLineItem(r->lineItemId);
                if (!when.isBlank()) heads.setDate(fld::SubDate, when);
                if (hasAccount) {
                    heads.setString(fld::EMPREGNO, WithoutBlanks(account.getString(fld::EMPREGNO)));
                    heads.setString(fld::AGTTAIN,
                                    UpperAscii(WithoutBlanks(account.getString(fld::AGTTAIN))));
                    heads.setString(fld::ER_Name, account.getString(fld::CONAME));
                }
                heads.setInt(fld::TaxYear, kSubmissionTaxYear);
                heads.setString(fld::PR_RunRef, WithoutBlanks(runRef_));
                heads.setString(fld::TVY_Ver, kSubmissionVersion);
                const auto summary =
                    std::find_if(submissions_.begin(), submissions_.end(),
                                 [&](const RepairSubmission& s) { return s.subId == subId; });
                // Totals and status are copied only when the reply summarised this submission; a
                // box ID it never mentioned gets a head without them.
                if (summary != submissions_.end()) {
                    heads.setMoney(fld::Tax, summary->tax);
                    heads.setMoney(fld::PRSI, summary->prsi);
                    heads.setMoney(fld::USC, summary->usc);
                    heads.setMoney(fld::LPT, summary->lpt);
                    heads.setInt(fld::PS_CNT, summary->payslips);
                    heads.setInt(fld::PS_DELC, summary->deletions);
                    // Status texts that SetReceivedText collects in `told` are shown only after
                    // the action has closed.
                    SetReceivedText(heads, fld::Status, summary->status, "status", told);
                }
                // Generated from the service's own check of the run.
                heads.setBool(fld::PayRunChk, true);
                heads.post();
            }

            SubmissionLine line;
            const bool paid = payments.seek(key::PaymentByLineItem(r->lineItemId).key);
            const bool employed = SeekBy(employees, key::EmployeeByNumber(r->empNo));
            // A line is built from the stored payment only when the payment and the employee both
            // exist and the payment belongs to the row's employee; otherwise it falls back to the
            // figures read from the reply.
            if (paid && employed && payments.getInt(fld::EMPNO) == r->empNo) {
                employees.edit();
                // An employee with no PPSN in the reply is flagged in SubDets; one with a PPSN is
                // flagged in EMPID_LK.
                if (TrimBlanks(r->ppsn).empty())
                    employees.setBool(fld::SubDets, true);
                else
                    employees.setBool(fld::EMPID_LK, true);
                employees.post();
                PaymentFacts facts;
                line = BuildPaymentLine(db_, payments, employees, deds, facts);
            } else {
                // Nothing left to build from: what the service reported.
                line.set(fld::EMPNO, std::int64_t{r->empNo});
                line.set(fld::WEEKNO, std::int64_t{r->weekNo});
                line.set(fld::PayNdx, r->payNdx);
                line.set(fld::LNAME, r->lastName);
                line.set(fld::FNAME, r->firstName);
                line.set(fld::PPSNUM, r->ppsn);
                line.set(fld::EMPL_ID, r->employmentId);
                line.set(fld::WORKS_NO, r->worksNo);
                line.set(fld::PAYDATE, r->payDate);
                line.set(fld::PSGROSSPAY, r->grossPay);
                line.set(fld::TAXPDPER, r->taxPaid);
                line.set(fld::USCPAID, r->uscPaid);
                line.set(fld::LPT_PAID, r->lptPaid);
            }
            line.set(fld::LineItemID, r->lineItemId);
            line.set(fld::PR_RunRef, runRef_);
            line.set(fld::PR_SubID, subId);
            // A cessation flag of "Y" from the built line is kept; anything else, including blank,
            // becomes "N".
            if (line.text(fld::CeaseNt) != "Y") line.set(fld::CeaseNt, std::string("N"));
            line.set(fld::SubmitCfm, std::string("Y"));
            line.set(fld::ROSDone, true);
            line.set(fld::ROSStatus, std::string("Payslip Confirmed on ROS"));
            lines.append();
            WriteSubmissionLine(lines, line);
            lines.post();

            const std::string names = r->firstName + " " + r->lastName;
            // The payment audit is used only when the payment seek above succeeded, since that
            // call reads the cursor's current row.
            if (paid)
                action.auditPayment("Sub", "Submisson Record Repair ", names, "P", payments, false);
            else
                action.audit("Sub", "Submisson Record Repair ", names, "P");
            ++written;
        }
        // All heads, lines, employee flags and audit rows are committed together at the end of the
        // block.
        action.commit();
    }
    TellReceivedTexts(prompter_, told);
    // Rows are marked complete and taken off missing_ only after the commit has returned.
    for (RepairRow* r : chosen) {
        r->complete = true;
        r->selected = false;
        --missing_;
    }
    prompter_.information(written > 0 ? "Submission Records Created: " + std::to_string(written)
                                      : std::string("No Submission Records Repaired"),
                          "Submission Records Data Repair");
    // Written rows are removed from rows_, so the row indexes given to setSelected shift after
    // each Generate.
    rows_.erase(
        std::remove_if(rows_.begin(), rows_.end(), [](const RepairRow& r) { return r.complete; }),
        rows_.end());
    return written;
}

bool SubmissionRepair::mayClose() {
    // When rows remain unwritten, closing needs the user's yes.
    if (missing_ == 0) return true;
    return prompter_.yesNo("Close without regenerating missing submission records?",
                           "Missing Submission Records", true);
}

}  // namespace tv
