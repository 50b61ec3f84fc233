/*
 * Builds the JSON body of a payroll submission and keeps the sequence that issues line item IDs.
 * BuildPayslipsJson picks the lines of one run and submission and stamps each with the next ID
 * from LineItemIdSequence. It turns each line into a payslip object, adds the run's deletions, and
 * writes the tree with WriteJson so that amounts come out as bare decimals. The sequence's last
 * stamp and counter are kept as text in the company settings through ReadLineItemIdState and
 * WriteLineItemIdState.
 */
#include "revenue/submission/payroll_submission_body.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "data/company_options.h"
#include "data/table_names.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

using Json = nlohmann::ordered_json;

// An amount travels through the tree as its decimal text in a binary node,
// which only WriteJson turns into a bare number.
Json Amount(Money m) {
    // A binary node carries the exact decimal text; a string node would be written with quotes.
    const std::string text = MoneyJsonText(m);
    return Json::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
}

void WriteJson(const Json& j, std::string& out, int indent) {
    // Each nesting level indents two more spaces, and a nested value starts on its key's line.
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    const std::string end(static_cast<std::size_t>(indent), ' ');
    if (j.is_object()) {
        if (j.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            // The key goes through dump so that quotes and control characters in it are escaped.
            out += pad + Json(it.key()).dump() + ": ";
            WriteJson(it.value(), out, indent + 2);
        }
        out += "\n" + end + "}";
    } else if (j.is_array()) {
        if (j.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        bool first = true;
        for (const Json& e : j) {
            if (!first) out += ",\n";
            first = false;
            out += pad;
            WriteJson(e, out, indent + 2);
        }
        out += "\n" + end + "]";
    } else if (j.is_binary()) {
        const auto& bytes = j.get_binary();
        // The bytes are appended raw and unquoted, so an amount "12.5" appears as 12.5.
        out.append(bytes.begin(), bytes.end());
    } else {
        // The replace handler substitutes invalid UTF-8 instead of throwing while the body is
        // written.
        out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::string StampText(const DateTime& t) {
    // The stamp has ten digits with no year: 3 Feb at 09:05:07 gives "0203090507".
    return ZeroPadInt(t.date.month(), 2) + ZeroPadInt(t.date.day(), 2) + ZeroPadInt(t.hour(), 2) +
           ZeroPadInt(t.minute(), 2) + ZeroPadInt(t.second(), 2);
}

DateTime NextSecond(DateTime t) {
    // At 86399 seconds, one more second rolls over to 0 on the next day.
    if (++t.secondsOfDay >= 86400) {
        t.secondsOfDay = 0;
        t.date = t.date.addDays(1);
    }
    return t;
}

std::string FrequencyText(std::string_view letter) {
    if (letter == "W") return "WEEKLY";
    if (letter == "F") return "FORTNIGHTLY";
    if (letter == "M") return "MONTHLY";
    return "";
}

std::string BasisText(std::string_view letter) {
    if (letter == "C") return "CUMULATIVE";
    if (letter == "W") return "WEEK_1";
    if (letter == "E") return "EMERGENCY";
    return "";
}

void PutAmountIfNotZero(Json& o, const char* key, const SubmissionLine& l, std::string_view field) {
    if (!l.money(field).isZero()) o[key] = Amount(l.money(field));
}

Json Payslip(const SubmissionLine& l) {
    Json o = Json::object();
    o["lineItemID"] = l.lineItemId();
    // previousLineItemID is sent only for a replacement ("R") that names an earlier line.
    if (!l.text(fld::PrevItemID).empty() && l.text(fld::ROSAction) == "R")
        o["previousLineItemID"] = l.text(fld::PrevItemID);
    if (!l.text(fld::PPSNUM).empty())
        o["employeeID"] = {{"employeePpsn", l.text(fld::PPSNUM)},
                           {"employmentID", l.text(fld::EMPL_ID)}};
    // Without a works number, the employee number stands in, e.g. 42 gives "42".
    o["employerReference"] = l.text(fld::WORKS_NO).empty() ? std::to_string(l.integer(fld::EMPNO))
                                                           : l.text(fld::WORKS_NO);
    o["name"] = {{"firstName", l.text(fld::FNAME)}, {"familyName", l.text(fld::LNAME)}};
    // Address and date of birth are sent only for a line flagged SendAll.
    if (l.flag("SendAll")) {
        Json address = Json::object();
        Json addressLines = Json::array();
        for (std::string_view f : {fld::ADDR1, fld::ADDR2, fld::ADDR3})
            if (!l.text(f).empty()) addressLines.push_back({{"addressLine", l.text(f)}});
        address["addressLines"] = addressLines;
        if (!l.text(fld::COUNTY).empty()) address["county"] = l.text(fld::COUNTY);
        if (!l.text(fld::EIRCode).empty()) address["eircode"] = l.text(fld::EIRCode);
        if (!l.text(fld::CTRYCode).empty()) address["countryCode"] = l.text(fld::CTRYCode);
        o["address"] = address;
        if (!l.date(fld::DOB).isBlank()) o["dateOfBirth"] = l.date(fld::DOB).toIso();
    }
    if (!l.date(fld::STARTDATE).isBlank()) o["startDate"] = l.date(fld::STARTDATE).toIso();
    if (!l.date(fld::FINISHDATE).isBlank()) o["leaveDate"] = l.date(fld::FINISHDATE).toIso();
    if (!l.text(fld::DIR_TYPE).empty()) o["director"] = DirectorTypeText(l.text(fld::DIR_TYPE));
    o["payFrequency"] = FrequencyText(l.text(fld::PAYFREQ));
    o["payPeriod"] = l.integer(fld::PerNum);
    if (l.integer(fld::NUM_PRDS) != 0) o["numberOfPayPeriods"] = l.integer(fld::NUM_PRDS);
    // An RPN number replaces the tax credits, the rate cut-off and the calculation basis.
    if (!l.text(fld::RPNNum).empty()) {
        o["rpnNumber"] = l.text(fld::RPNNum);
    } else {
        o["taxCredits"] = Amount(l.money(fld::PS_TAXCRD));
        o["taxRates"] =
            Json::array({{{"index", 1}, {"rateCutOff", Amount(l.money(fld::PS_STDCO))}}});
        o["incomeTaxCalculationBasis"] = BasisText(l.text(fld::TAXBASIS));
    }
    o["exclusionOrder"] = l.text(fld::EXL_ORD) == "Y";
    o["payDate"] = l.date(fld::PAYDATE).toIso();
    o["grossPay"] = Amount(l.money(fld::PSGROSSPAY));
    o["payForIncomeTax"] = Amount(l.money(fld::TXLPAYPER));
    o["incomeTaxPaid"] = Amount(l.money(fld::TAXPDPER));
    o["payForEmployeePRSI"] = Amount(l.money(fld::EE_PGROSS));
    o["payForEmployerPRSI"] = Amount(l.money(fld::ER_PGROSS));
    const bool exempt = l.text(fld::EE_PRSI_EX) == "Y";
    o["prsiExempt"] = exempt;
    if (exempt) {
        o["prsiExemptionReason"] = l.text(fld::PRSIEX_RS);
    } else {
        Json classes = Json::array();
        // Class 1 is always sent, with a blank class sent as "M"; classes 2 to 4 are sent only
        // when set.
        for (int i = 1; i <= 4; ++i) {
            const std::string cls = l.text(fld::PrsiCl(i));
            if (i > 1 && cls.empty()) continue;
            classes.push_back({{"prsiClass", cls.empty() ? "M" : cls},
                               {"insurableWeeks", l.integer(fld::InsWks(i))}});
        }
        o["prsiClassDetails"] = classes;
        o["employeePRSIPaid"] = Amount(l.money(fld::EE_RSI));
        o["employerPRSIPaid"] = Amount(l.money(fld::ER_RSI));
    }
    o["payForUSC"] = Amount(l.money(fld::USC_GROSS));
    const bool uscExempt = l.text(fld::USCStatus) == "E";
    o["uscStatus"] = uscExempt ? "EXEMPT" : "ORDINARY";
    // uscPaid is left out only for an exempt line with nothing paid.
    if (!uscExempt || !l.money(fld::USCPAID).isZero()) o["uscPaid"] = Amount(l.money(fld::USCPAID));
    PutAmountIfNotZero(o, "lptDeducted", l, fld::LPT_PAID);
    PutAmountIfNotZero(o, "grossMedicalInsurance", l, fld::MEDINSBIK);
    PutAmountIfNotZero(o, "shareBasedRemuneration", l, fld::SBR_AMT);
    PutAmountIfNotZero(o, "taxableBenefits", l, fld::BIK_AMT);
    PutAmountIfNotZero(o, "taxableLumpSum", l, fld::LS_TAX);
    PutAmountIfNotZero(o, "nonTaxableLumpSum", l, fld::LS_NONTAX);
    if (!l.text(fld::PENTRNUM).empty())
        o["pensionTracingNumbers"] =
            Json::array({{{"pensionTracingNumber", l.text(fld::PENTRNUM)}}});
    PutAmountIfNotZero(o, "employerRBS", l, fld::ER_Pension);
    PutAmountIfNotZero(o, "employeeRBS", l, fld::EE_Pension);
    PutAmountIfNotZero(o, "employerPRSA", l, fld::PRSA_ER);
    PutAmountIfNotZero(o, "employeePRSA", l, fld::PRSA_EE);
    PutAmountIfNotZero(o, "employeeRAC", l, fld::RAC_AMT);
    PutAmountIfNotZero(o, "employeeASC", l, fld::ASC_AMT);
    return o;
}

}  // namespace

std::string MoneyJsonText(Money amount) {
    std::int64_t units = amount.units();
    const bool negative = units < 0;
    const std::uint64_t abs =
        negative ? static_cast<std::uint64_t>(-(units + 1)) + 1 : static_cast<std::uint64_t>(units);
    // The scale is the number of units in one euro, as Money reports it.
    const std::uint64_t scale = static_cast<std::uint64_t>(Money::fromEuros(1).units());
    std::string text = std::to_string(abs / scale);
    // With a scale of 100, units 1205 give "12" and 5 + 100 = 105, so the fraction becomes "05";
    // trailing zeros then go, so 1250 becomes "12.5".
    std::string frac = std::to_string(abs % scale + scale).substr(1);  // leading zeros kept
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) text += "." + frac;
    // Zero never gets a sign, and a whole amount has no point: 0 gives "0".
    if (negative && abs != 0) text = "-" + text;
    return text;
}

std::string LineItemIdPrefix(std::string_view companyId) {
    std::string out;
    for (char c : companyId) {
        // Only ASCII letters, digits, "_" and "-" are kept; if nothing is left, the prefix is "A".
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (keep) out += c;
    }
    return out.empty() ? "A" : out;
}

LineItemIdSequence::LineItemIdSequence(std::string prefix, DateTime now, LineItemIdState state)
    : prefix_(std::move(prefix)), state_(state) {
    // A stored stamp later than now, or equal to it, is kept with its counter, so IDs already
    // issued are not repeated; a blank or older state restarts at now with counter 0.
    if (state_.last.date.isBlank() || now > state_.last) state_ = {now, 0};
}

std::string LineItemIdSequence::next() {
    // Past 9999, the stamp moves on one second and the counter restarts at 1; an ID is the prefix,
    // a 10-digit stamp and a 4-digit counter.
    if (++state_.counter > 9999) {
        state_.last = NextSecond(state_.last);
        state_.counter = 1;
    }
    char counter[16];
    std::snprintf(counter, sizeof counter, "%04d", state_.counter);
    return prefix_ + StampText(state_.last) + counter;
}

namespace {
constexpr std::string_view kIdSection = "Submission";
}

LineItemIdState ReadLineItemIdState(const std::filesystem::path& companyFolder) {
    // "ccyymmdd hh:mm:ss nnnn"
    const std::string text = ReadOptSettingText(companyFolder, "LastLineItem", kIdSection);
    LineItemIdState s;
    int h = 0, m = 0, sec = 0, n = 0;
    char date[9] = {};
    // %8s is bounded by the 9-byte buffer. Anything other than five fields, or a blank or
    // unreadable date, leaves s as default-constructed.
    if (std::sscanf(text.c_str(), "%8s %d:%d:%d %d", date, &h, &m, &sec, &n) == 5) {
        if (auto d = Date::fromDtos(date); d && !d->isBlank()) {
            // The time is stored as seconds since midnight, e.g. 01:00:05 becomes 3605.
            s.last = {*d, h * 3600 + m * 60 + sec};
            s.counter = n;
        }
    }
    return s;
}

void WriteLineItemIdState(const std::filesystem::path& companyFolder, const LineItemIdState& s) {
    char counter[16];
    std::snprintf(counter, sizeof counter, "%04d", s.counter);
    // Written in the same layout the reader parses, with the counter zero-padded to four digits.
    WriteOptSettingText(companyFolder, "LastLineItem", kIdSection,
                        s.last.date.toDtos() + " " + s.last.timeText() + " " + counter);
}

std::string BuildPayslipsJson(std::vector<SubmissionLine>& lines,
                              const std::vector<SubmissionDeletion>& deletions,
                              std::string_view runRef, std::string_view subId,
                              LineItemIdSequence& ids) {
    const std::string run = TrimBlanks(runRef);
    const std::string sub = TrimBlanks(subId);
    Json body = Json::object();
    body["payslips"] = Json::array();
    for (SubmissionLine& l : lines) {
        // Only lines whose stored run reference and submission ID equal the trimmed arguments are
        // sent.
        if (l.text(fld::PR_RunRef) != run || l.text(fld::PR_SubID) != sub) continue;
        // The new ID is written into the caller's line, so the caller sees the ID each payslip
        // carried.
        l.set(fld::LineItemID, ids.next());
        body["payslips"].push_back(Payslip(l));
    }
    Json toDelete = Json::array();
    // Deletions are filtered by run reference only, not by submission ID.
    for (const SubmissionDeletion& d : deletions)
        if (TrimBlanks(d.runRef) == run) toDelete.push_back({{"lineItem", d.lineItemId}});
    // The key is left out when there is nothing to delete.
    if (!toDelete.empty()) body["lineItemIDsToDelete"] = toDelete;
    std::string out;
    WriteJson(body, out, 0);
    return out + "\n";
}

}  // namespace tv
