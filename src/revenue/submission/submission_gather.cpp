/*
 * Works out what the next payroll submission would send by reading the company tables, without
 * writing to them. GatherSubmissionItems walks the unconfirmed payments and uses BuildPaymentLine
 * to turn each one into a SubmissionLine. That line combines the payment's figures, the employee's
 * identity and notified details, and the pension and RAC deductions. A pending earlier line for
 * the same employee, week and sheet turns the payment into a replacement or re-submission.
 * PaymentProblem then checks every line. The adjustments and the pending deletions are gathered
 * after the payments, and the run references of all corrections are collected as they go.
 */
#include "revenue/submission/submission_gather.h"

#include <algorithm>
#include <array>
#include <utility>

#include "company/exclusion_order.h"
#include "data/employee_row.h"
#include "data/payment_row.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/file_names.h"
#include "platform/index_key_numbers.h"
#include "platform/values/text.h"
#include "rules/identifiers.h"
#include "rules/pay_periods.h"
#include "rules/revenue_name_text.h"
#include "rules/tax_calendar.h"

namespace tv {

namespace {

// The reasons PaymentProblem accepts for a PRSI exemption. The comparison is exact and
// case-sensitive, against the trimmed PRSIEX_RS text.
constexpr std::array<std::string_view, 7> kPrsiExemptionReasons = {
    "A_1_PORTABLE_DOCUMENT",
    "CERTIFICATE_OF_COVERAGE",
    "POSTED_WORKER_OTHER_NOTIFICATION",
    "FAMILY_MEMBER",
    "UNDER_16",
    "SOCIAL_WELFARE_SCHEME",
    "OTHER"};

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The characters the service takes in an employer reference.
bool IsEmployerReferenceText(std::string_view text) {
    // The characters are decoded from UTF-8 first, so the accented letters and the currency signs
    // compare as single characters rather than as their bytes.
    static const std::u32string extra = U" =_^,~!/'@:;£€$#%&\"<>\\.*()[]{}+-?|áéíóúÁÉÍÓÚ";
    for (char32_t c : Utf8ToChars(text)) {
        const bool plain =
            c < 128 && (IsAsciiLetter(static_cast<char>(c)) || IsAsciiDigit(static_cast<char>(c)));
        // "+-?" in the service's pattern is the range from "+" to "?".
        const bool range = c >= U'+' && c <= U'?';
        // An empty text yields no characters and passes. PaymentProblem relies on this so that a
        // blank works number is not reported as having bad characters.
        if (!plain && !range && extra.find(c) == std::u32string::npos) return false;
    }
    return true;
}

bool IsThreeLetters(std::string_view text) {
    return text.size() == 3 && std::all_of(text.begin(), text.end(), IsAsciiLetter);
}

bool IsEircodeText(std::string_view text) {
    // Checks only the length and the character classes. Both "D02X285" (7) and "D02 X285" (8)
    // pass, while a 9-character text fails.
    if (text.size() < 7 || text.size() > 8) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == ' '; });
}

// A name or address line as it is sent: every letter kept, in the
// characters the service takes.
std::string Clean(std::string_view text) {
    // Trims both before and after RevenueNameText, so blanks left at either end by the conversion
    // are removed too.
    return TrimBlanks(RevenueNameText(TrimBlanks(text)));
}

struct Deductions {
    Money employeePension, employerPension, rac;
};

// Walks every PAYDED row under `key`, then clears the scope so the cursor can be reused for the
// next payment. A pension row ("P") sets both pension amounts, and its employee part counts only
// when NOTAX is set. RAC rows ("R") are added up, but only those with NOTAX set. For example, RAC
// rows of 10 and 15, both with NOTAX, give rac 25.
Deductions SumDeductions(xbase::Cursor& deds, const TagKey& key) {
    Deductions d;
    ScopeBy(deds, key);
    for (bool ok = deds.first(); ok; ok = deds.next()) {
        const std::string type = deds.getString(fld::TYPE);
        if (type == "P") {
            // A later pension row replaces the earlier one's amounts.
            d.employeePension = deds.getBool(fld::NOTAX) ? deds.getMoney(fld::AMT) : Money();
            d.employerPension = deds.getMoney(fld::ERCONT);
        } else if (type == "R" && deds.getBool(fld::NOTAX)) {
            d.rac = d.rac + deds.getMoney(fld::AMT);
        }
    }
    deds.clearScope();
    return d;
}

// The payment's values as they will be sent.
void FillFromPayment(SubmissionLine& l, const PaymentRow& p) {
    // The references are taken from the row itself, so `p` must outlive this call. It is a
    // parameter, so it does.
    const std::string& basis = p.taxBasis;
    const std::string& payType = p.payType;
    l.set(fld::EMPNO, std::int64_t{p.empNo});
    l.set(fld::WEEKNO, std::int64_t{p.weekNo});
    l.set(fld::PayNdx, p.payNdx);
    l.set(fld::PAYFREQ, payType);
    l.set(fld::PerNum, std::int64_t{PeriodNoForFreq(p.weekNo, p.monthNo, payType)});
    l.set(fld::NUM_PRDS, std::int64_t{PayPeriodsSent(payType, p.payDate)});
    l.set(fld::RPNNum, p.rpnNum);
    // The tax credit, cut-off and tax basis are sent only when the payment has no RPN number. On a
    // cumulative basis ("C") the to-date figures are used, and otherwise the figures for the
    // period are used.
    if (p.rpnNum.empty()) {
        l.set(fld::PS_TAXCRD, basis == "C" ? p.tcToDate : p.taxCredit);
        l.set(fld::PS_STDCO, basis == "C" ? p.cumCutOff : p.perCutOff);
        l.set(fld::TAXBASIS, basis);
    }
    l.set(fld::PAYDATE, p.payDate);
    l.set(fld::PSGROSSPAY, p.grossPay);
    l.set(fld::TXLPAYPER, p.txlPayPer);
    l.set(fld::TAXPDPER, p.taxPdPer);
    l.set(fld::EE_PGROSS, p.eePGross);
    l.set(fld::ER_PGROSS, p.erPGross);
    // An exempt payment sends only EE_PRSI_EX "Y". No PRSI class, insurable weeks or PRSI amounts
    // are set on its line.
    const bool exempt = p.extPrsi == "Y";
    l.set(fld::EE_PRSI_EX, std::string(exempt ? "Y" : "N"));
    if (!exempt) {
        // A blank first PRSI class is sent as "M".
        l.set(fld::PRSICL1, p.prsiClass.empty() ? std::string("M") : p.prsiClass);
        l.set(fld::INSWKS1, std::int64_t{p.insWeeks});
        // Classes 2 to 4 are paired with their weeks. Index i - 2 maps i = 2..4 onto the array,
        // and a class is sent only when its text is not blank.
        const std::pair<const std::string*, int> periods[] = {{&p.prsiClass2, p.insWeeks2},
                                                              {&p.prsiClass3, p.insWeeks3},
                                                              {&p.prsiClass4, p.insWeeks4}};
        for (int i = 2; i <= 4; ++i) {
            const auto& [cls, weeks] = periods[i - 2];
            if (cls->empty()) continue;
            l.set(fld::PrsiCl(i), *cls);
            l.set(fld::InsWks(i), std::int64_t{weeks});
        }
        l.set(fld::EE_RSI, p.eeRsi);
        l.set(fld::ER_RSI, p.erRsi);
    }
    l.set(fld::USC_GROSS, p.glGross);
    l.set(fld::USCStatus, UscStatusSent(p.extFmUsc, basis));
    l.set(fld::USCPAID, p.uscPaid);
    // These amounts are always set, including when they are zero.
    const std::pair<std::string_view, Money> more[] = {
        {fld::LPT_PAID, p.lptPaid}, {fld::MEDINSBIK, p.medInsBik}, {fld::SBR_AMT, p.sbrAmt},
        {fld::BIK_AMT, p.bikAmt},   {fld::LS_TAX, p.lsTax},        {fld::LS_NONTAX, p.lsNonTax},
        {fld::PRSA_EE, p.prsaEe},   {fld::PRSA_ER, p.prsaEr}};
    for (const auto& [f, amount] : more) l.set(f, amount);
    l.set(fld::ASC_AMT, p.prdAmt);
}

// The payment's own figures the lists show beside what is sent: the
// month, the period's credit, the refund, the total PRSI and the credits
// and cut-off to date, as processing left them.  The refund of a period
// is its tax paid below zero.
void FillShownFigures(SubmissionLine& l, const xbase::Cursor& payment) {
    l.set(fld::MONTHNO, payment.getInt(fld::MONTHNO));
    l.set(fld::TAXCREDIT, payment.getMoney(fld::TAXCREDIT));
    const Money tax = payment.getMoney(fld::TAXPDPER);
    // For example, a tax paid of -12.50 in the period shows a refund of 12.50, and a tax paid of
    // 30 shows 0.
    l.set(kTaxRefundShown, tax < Money() ? -tax : Money());
    l.set(fld::TOT_RSI, payment.getMoney(fld::TOT_RSI));
    l.set(fld::TC_TODATE, payment.getMoney(fld::TC_TODATE));
    l.set(fld::CUMCUTOFF, payment.getMoney(fld::CUMCUTOFF));
}

}  // namespace

int SubmissionItems::count(SubmissionKind kind) const {
    // Counts over the gathered payments only. Deletions and adjustments are not included.
    return static_cast<int>(
        std::count_if(payments.begin(), payments.end(),
                      [&](const GatheredPayment& p) { return p.kind == kind; }));
}

int SubmissionItems::invalidCount() const {
    // Adds the adjustments' own invalid count, so an invalid adjustment also stops canSubmit.
    return static_cast<int>(std::count_if(payments.begin(), payments.end(),
                                          [](const GatheredPayment& p) { return p.invalid; })) +
           adjustments.invalidCount();
}

std::string RunRefOfSubmission(xbase::Database& db, std::string_view subId) {
    xbase::Cursor head = db.cursor(tbl::PrsHead);
    // The ID is trimmed before the seek. An ID that has no PRSHead row gives "".
    return SeekBy(head, key::PrsHeadBySubmission(TrimBlanks(subId)))
               ? head.getString(fld::PR_RunRef)
               : std::string();
}

int PayPeriodsSent(std::string_view payType, Date payDate) {
    // Uses IsWeek53PayDay with the frequency letter. Any other pay type, monthly included, gives
    // 0.
    if (payType == "W") return IsWeek53PayDay("W", payDate) ? 53 : 52;
    if (payType == "F") return IsWeek53PayDay("F", payDate) ? 27 : 26;
    return 0;
}

void FillEmployeeIdentity(SubmissionLine& l, const xbase::Cursor& employee, PaymentFacts& facts) {
    const EmployeeRow e = ReadEmployeeRow(employee);
    // The full identifying details go when the employee has no PPSN or subDets is set. Otherwise
    // only the names, the PPSN and the IDs are sent.
    const bool sendAll = e.rsiNo.empty() || e.subDets;
    facts.nameText = std::to_string(e.empNo) + " " + e.lastName;
    facts.employeeDob = e.dob;
    l.set("SendAll", sendAll);
    l.set(fld::FNAME, Clean(e.firstName));
    l.set(fld::LNAME, Clean(e.lastName));
    l.set(fld::PPSNUM, e.rsiNo);
    l.set(fld::EMPL_ID, e.emplId);
    l.set(fld::WORKS_NO, e.worksNo);
    // The exclusion order standing on the employee now. BuildPaymentLine overwrites it with the
    // order as it stood when the payment was made.
    l.set(fld::EXL_ORD, std::string(e.exlOrd == "Y" ? "Y" : ""));
    // When the full details are not sent, rawAddressLines stays empty. The address checks in
    // PaymentProblem read these lines only when the full details are sent.
    if (!sendAll) return;
    const std::string_view addr[] = {fld::ADDR1, fld::ADDR2, fld::ADDR3};
    for (int i = 0; i < 3; ++i) {
        facts.rawAddressLines[i] = e.address[static_cast<std::size_t>(i)];
        l.set(addr[i], Clean(facts.rawAddressLines[i]));
    }
    l.set(fld::COUNTY, RevenueCountyText(e.county));
    l.set(fld::EIRCode, e.eirCode);
    l.set(fld::CTRYCode, e.ctryCode);
    l.set(fld::DOB, e.dob);
}

std::string NextFreeSubmissionID(xbase::Database& db, std::string id) {
    xbase::Cursor head = db.cursor(tbl::PrsHead);
    while (!id.empty() && SeekBy(head, key::PrsHeadBySubmission(id))) id = IncTrailingNumber(id, 1);
    return id;
}

// Every check overwrites `reason`, so the last failing check in this order is the one returned.
// For example, with both names blank the result is "First Name missing", because that check comes
// after the last name check. A missing employee returns at once, before any other check.
std::string PaymentProblem(const SubmissionLine& l, const PaymentFacts& f, Date today) {
    if (f.employeeMissing) return "Employee record missing";
    std::string reason;
    const std::string ppsn = l.text(fld::PPSNUM);
    const bool sendAll = l.flag("SendAll");
    const Date finish = l.date(fld::FINISHDATE);
    const Date start = f.employeeStart;
    const Date dob = f.employeeDob;
    if (l.date(fld::PAYDATE).isBlank() || l.date(fld::PAYDATE).year() != 2025)
        reason = "Pay Date outside 2025";
    if (l.text(fld::LNAME).empty()) reason = "Last Name missing";
    if (l.text(fld::FNAME).empty()) reason = "First Name missing";
    // A PPSN that is present but invalid is reported. A valid PPSN with a blank employment ID is
    // reported separately by the next check.
    if (!ppsn.empty() && !IsValidPPSN(ppsn)) reason = "Invalid PPS Number";
    if (!ppsn.empty() && IsValidPPSN(ppsn) && l.text(fld::EMPL_ID).empty())
        reason = "Employment ID Blank";
    // The identity checks apply only when the line sends the full details. Their messages differ
    // depending on whether the PPSN is missing.
    if (ppsn.empty() || sendAll) {
        if (l.text(fld::WORKS_NO).empty())
            reason = ppsn.empty() ? "No PPSN, External ID required"
                                  : "External ID required for identification";
        if (TrimBlanks(f.rawAddressLines[0]).empty())
            reason = ppsn.empty() ? "No PPSN - address must be provided"
                                  : "Address required for identification";
        if (dob.isBlank() && ppsn.empty()) reason = "No PPSN - date of birth must be provided";
        if (!dob.isBlank() && dob > today) reason = "Date of Birth cannot be a future date";
        // Reached only for a date of birth that is not in the future, so a future date keeps its
        // own message.
        if (!dob.isBlank() && dob <= today && dob < EarliestBirthDate())
            reason = "Age cannot be more than 130 years";
        if (ppsn.empty() && f.lptPaid.units() > 0)
            reason = "No PPSN - LPT paid, PPSN Required " + f.nameText;
    }
    // The pension tracing number is checked only when notification flag 3 was set in
    // BuildPaymentLine.
    if (f.pensionFlag && !IsValidPenTrNum(l.text(fld::PENTRNUM)))
        reason = "Invalid Pension Tracing Number " + l.text(fld::PENTRNUM);
    if (!finish.isBlank() && finish.year() < 2018) reason = "Cease date cannot be prior to 2018";
    if (!finish.isBlank() && finish.year() > 2025) reason = "Cease date cannot be after 2025";
    if (!finish.isBlank() && !start.isBlank() && finish < start)
        reason = "Cease date must be on or after Start date";
    // A start date is checked only when STARTDATE was set on the employee. The limit is 90 days
    // after `today`.
    if (!start.isBlank() && start > today.addDays(90))
        reason = "Start Date exceeds 90 days from today";
    if (f.prsiExempt && l.text(fld::PRSIEX_RS).empty()) reason = "PRSI Exempt; Exempt Reason blank";
    // The checks below are the service's own: without them it refuses the
    // whole submission.
    if (f.prsiExempt && !l.text(fld::PRSIEX_RS).empty() &&
        std::find(kPrsiExemptionReasons.begin(), kPrsiExemptionReasons.end(),
                  l.text(fld::PRSIEX_RS)) == kPrsiExemptionReasons.end())
        reason = "PRSI Exempt; Exempt Reason not recognised";
    if (sendAll) {
        // The country code and the Eircode are checked only when they are not blank and the full
        // details are sent.
        if (!l.text(fld::CTRYCode).empty() && !IsThreeLetters(l.text(fld::CTRYCode)))
            reason = "Country Code must be three letters";
        if (!l.text(fld::EIRCode).empty() && !IsEircodeText(l.text(fld::EIRCode)))
            reason = "Eircode must be 7 or 8 letters or digits";
        const bool anyLine = !l.text(fld::ADDR1).empty() || !l.text(fld::ADDR2).empty() ||
                             !l.text(fld::ADDR3).empty();
        // A raw first address line that is not blank, but that cleans to nothing on all three
        // lines, means that every character was dropped.
        if (!TrimBlanks(f.rawAddressLines[0]).empty() && !anyLine)
            reason = "Address has no valid characters";
    }
    // Runs on every line, including lines that do not send the full details. A blank works number
    // passes.
    if (!IsEmployerReferenceText(l.text(fld::WORKS_NO)))
        reason = "External ID has characters Revenue does not accept";
    if (!IsValidEmpIdChars(l.text(fld::EMPL_ID)))
        reason = "Employment ID has characters other than letters, digits, - and _";
    // The tax basis is set only for payments without an RPN, so it is checked only for those.
    if (l.text(fld::RPNNum).empty()) {
        const std::string basis = l.text(fld::TAXBASIS);
        if (basis != "C" && basis != "W" && basis != "E") reason = "Tax Basis must be C, W or E";
    }
    return reason;
}

SubmissionLine BuildPaymentLine(xbase::Database& db, const xbase::Cursor& payment,
                                xbase::Cursor& employees, xbase::Cursor& deds,
                                PaymentFacts& facts) {
    SubmissionLine l;
    FillFromPayment(l, ReadPaymentRow(payment));
    FillShownFigures(l, payment);
    const std::int64_t empNo = payment.getInt(fld::EMPNO);
    const std::int64_t week = payment.getInt(fld::WEEKNO);
    const std::string sheet = payment.getRaw(fld::PayNdx);
    const std::string flags = employees.getString(fld::NOT_FLAGS);
    // Notification flag 1 sends the start date, but only when that date is not blank.
    if (IsNotifyFlagSetFor(1, flags, employees.getDate(fld::STARTDATE).toDtos()) &&
        !employees.getDate(fld::STARTDATE).isBlank())
        l.set(fld::STARTDATE, employees.getDate(fld::STARTDATE));
    const std::string dir = employees.getString(fld::DIR_TYPE);
    // Notification flag 2 sends the director type as its first letter, and only when that letter
    // is "P" or "N".
    if (IsNotifyFlagSetFor(2, flags, dir) && (dir.substr(0, 1) == "P" || dir.substr(0, 1) == "N"))
        l.set(fld::DIR_TYPE, dir.substr(0, 1));
    facts.pensionFlag = IsNotifyFlagSetFor(3, flags, employees.getString(fld::PENTRNUM));
    if (facts.pensionFlag) l.set(fld::PENTRNUM, employees.getString(fld::PENTRNUM));

    // The deductions are keyed by week, employee number and sheet, the same three values that
    // identify the payment.
    const Deductions d = SumDeductions(deds, key::PayDedByWeekEmployee(week, empNo, sheet));
    l.set(fld::EE_Pension, d.employeePension);
    l.set(fld::ER_Pension, d.employerPension);
    l.set(fld::RAC_AMT, d.rac);

    FillEmployeeIdentity(l, employees, facts);
    // The order as it stood when the payment was processed, not as it
    // stands now: a later RPN may have lifted or brought one.
    l.set(fld::EXL_ORD, std::string(PaidUnderExclusionOrder(db, payment) ? "Y" : ""));
    // The exemption reason is taken from the employee, but only for a payment that was made
    // PRSI-exempt.
    if (payment.getString(fld::EXT_PRSI) == "Y")
        l.set(fld::PRSIEX_RS, employees.getString(fld::PRSIEX_RS));
    FillCessation(l, employees);
    facts.prsiExempt = payment.getString(fld::EXT_PRSI) == "Y";
    facts.employeeStart = employees.getDate(fld::STARTDATE);
    facts.lptPaid = payment.getMoney(fld::LPT_PAID);
    return l;
}

SubmissionItems GatherSubmissionItems(xbase::Database& db, Date today) {
    SubmissionItems items;
    xbase::Cursor payments = db.cursor(tbl::Payment);
    // Only payments whose submission is not yet confirmed ("N") are gathered, walked in PAYMENT
    // order.
    ScopeBy(payments, key::PaymentBySubmitConfirmed("N"));
    xbase::Cursor employees = db.cursor(tbl::Employee);
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    xbase::Cursor deds = db.cursor(tbl::PayDed);

    for (bool ok = payments.first(); ok; ok = payments.next()) {
        GatheredPayment g;
        SubmissionLine& l = g.line;
        PaymentFacts facts;
        const std::int64_t empNo = payments.getInt(fld::EMPNO);
        // A payment with no employee is still listed, as invalid. Its line holds only the
        // payment's figures, and PaymentProblem returns "Employee record missing" for it.
        if (!SeekBy(employees, key::EmployeeByNumber(empNo))) {
            FillFromPayment(l, ReadPaymentRow(payments));
            FillShownFigures(l, payments);
            // Listed, so that it does not wait unseen for ever.
            facts.employeeMissing = true;
            g.invalid = true;
            g.reason = PaymentProblem(l, facts, today);
            items.payments.push_back(std::move(g));
            continue;
        }

        l = BuildPaymentLine(db, payments, employees, deds, facts);

        // A pending earlier line makes this a replacement or re-submission.
        const std::int64_t week = payments.getInt(fld::WEEKNO);
        const std::string sheet = payments.getRaw(fld::PayNdx);
        // Looks at the PRSLines rows of the same employee, week and sheet. Rows already done, or
        // with an action other than "R" or "X", are skipped.
        ScopeBy(lines, key::PrsLinesByEmployeeWeek(empNo, week, sheet));
        for (bool more = lines.first(); more; more = lines.next()) {
            const std::string action = lines.getString(fld::ROSAction);
            if (lines.getBool(fld::ROSDone) || (action != "R" && action != "X")) continue;
            // The first matching row decides the kind, and the loop stops there. With no such row
            // the payment stays a NewPayment.
            g.kind = action == "R" ? SubmissionKind::Replacement : SubmissionKind::Resubmission;
            const std::string runRef = RunRefOfSubmission(db, lines.getString(fld::PR_SubID));
            l.set(fld::PrevItemID, lines.getString(fld::LineItemID));
            l.set(fld::ROSAction, action);
            l.set(fld::PR_RunRef, runRef);
            // The employee's own leave date already makes it a cessation.
            if (l.text(fld::CeaseNt) != "Y")
                l.set(fld::CeaseNt,
                      std::string(lines.getDate(fld::FINISHDATE).isBlank() ? "N" : "Y"));
            // An empty run reference is not collected.
            if (!runRef.empty()) items.correctionRunRefs.insert(runRef);
            break;
        }
        // Clears the scope before the next payment, and before the whole table is walked for
        // deletions below.
        lines.clearScope();

        g.reason = PaymentProblem(l, facts, today);
        g.invalid = !g.reason.empty();
        items.payments.push_back(std::move(g));
    }

    // The week of the first new payment in PAYMENT order, or 0 when every payment is a correction
    // or there are none. It is passed to GatherAdjustments.
    int firstNewWeek = 0;
    for (const GatheredPayment& g : items.payments)
        if (g.kind == SubmissionKind::NewPayment) {
            firstNewWeek = static_cast<int>(g.line.integer(fld::WEEKNO));
            break;
        }
    items.adjustments = GatherAdjustments(db, today, firstNewWeek);

    // After clearScope, this walks every PRSLines row in employee and week order. Only rows with
    // action "D" that are not done become deletions.
    lines.setTag(tag::PrsLinesByEmployeeWeek);
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        if (lines.getBool(fld::ROSDone) || lines.getString(fld::ROSAction) != "D") continue;
        GatheredDeletion d;
        d.lineItemId = lines.getString(fld::LineItemID);
        // A row whose PrevItemID equals its own line item ID is treated as test data, to be
        // deleted on the service only.
        d.rosOnlyTest = lines.getString(fld::PrevItemID) == d.lineItemId;
        d.runRef = lines.getString(fld::PR_RunRef);
        // The row's own run reference is used first. When it is blank, the run reference of the
        // row's submission header is used.
        if (d.runRef.empty()) d.runRef = RunRefOfSubmission(db, lines.getString(fld::PR_SubID));
        d.empNo = static_cast<int>(lines.getInt(fld::EMPNO));
        d.weekNo = static_cast<int>(lines.getInt(fld::WEEKNO));
        d.payNdx = lines.getString(fld::PayNdx);
        d.firstName = lines.getString(fld::FNAME);
        d.lastName = lines.getString(fld::LNAME);
        d.ppsn = lines.getString(fld::PPSNUM);
        d.employmentId = lines.getString(fld::EMPL_ID);
        d.payDate = lines.getDate(fld::PAYDATE);
        if (!d.runRef.empty()) items.correctionRunRefs.insert(d.runRef);
        items.deletions.push_back(std::move(d));
    }
    return items;
}

std::string UscStatusSent(std::string_view extFmUsc, std::string_view taxBasis) {
    // An emergency basis is always sent as ordinary USC.
    return extFmUsc == "Y" && taxBasis != "E" ? "E" : "O";
}

void FillCessation(SubmissionLine& l, const xbase::Cursor& employee) {
    // A blank leave date leaves the line unchanged. In particular, it does not set CeaseNt "N".
    const Date finish = employee.getDate(fld::FINISHDATE);
    if (finish.isBlank()) return;
    l.set(fld::FINISHDATE, finish);
    l.set(fld::CeaseNt, std::string("Y"));
}

}  // namespace tv
