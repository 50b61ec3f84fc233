/*
 * Reads the revenue service's JSON reply of RPNs into an RpnReply and prepares it for the tables.
 * ParseRpnReply runs ReadReply, whose helpers throw Unreadable on a missing or mistyped required
 * key, so the whole reply is refused with a path such as rpns[2].taxRates. Softer faults, such as
 * an RPN number that is too large or identifiers of the wrong type, are kept on the StagedRpn for
 * later refusal. FitRpnNames and FitRpnReplyTexts fit received text to the catalogue's widths and
 * code page. WriteRpnReplyHeader sets each RPN's rpnRef, so it runs before WriteStagedRpnFields.
 * ReadCompanyRpnFile checks a saved file before its text is parsed.
 */
#include "revenue/rpn/rpn_reply.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "data/catalogue.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/prompts.h"
#include "platform/values/codepage.h"
#include "platform/values/text.h"
#include "platform/xbase/cursor.h"
#include "revenue/received_text.h"
#include "revenue/ros_utils.h"

namespace tv {

namespace {

using Json = nlohmann::json;

// A required key is missing or has the wrong type: the reply is refused.
struct Unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A key holding JSON null counts as absent, and a non-object yields nullptr, so a lookup in a
// wrong-typed value reads as missing instead of throwing.
const Json* Find(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// The message carries the path so far, for example rpns[0].name has no "firstName".
const Json& Need(const Json& object, const char* key, const std::string& where) {
    const Json* v = Find(object, key);
    if (!v) throw Unreadable(where + " has no \"" + key + "\"");
    return *v;
}

// A JSON value read through its text form: strings as they are, numbers
// in their shortest spelling.
std::string Text(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
    if (v.is_number_float()) {
        std::string t = v.dump();
        // 3300.0 reads as 3300
        if (t.size() > 2 && t.ends_with(".0")) t.resize(t.size() - 2);
        return t;
    }
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    // Objects, arrays and null give an empty string.
    return {};
}

std::string OptText(const Json& object, const char* key) {
    const Json* v = Find(object, key);
    return v ? Text(*v) : std::string();
}

Money Amount(const Json& v, const std::string& where) {
    if (!v.is_number() && !v.is_string()) throw Unreadable(where + " is not a number");
    const auto m = Money::parse(TrimBlanks(Text(v)));
    if (!m) throw Unreadable(where + " is not a number");
    return *m;
}

// Absent or null gives no value. A present value that is not an amount throws, naming the key, for
// example rpns[1].lptToDeduct.
std::optional<Money> OptAmount(const Json& object, const char* key, const std::string& where) {
    const Json* v = Find(object, key);
    if (!v) return std::nullopt;
    return Amount(*v, where + "." + key);
}

// A required date that does not start as YYYY-MM-DD, or that names no real day, refuses the reply.
Date NeedDate(const Json& object, const char* key, const std::string& where) {
    const Date d = RosDateToDate(Text(Need(object, key, where)));
    if (d.isBlank()) throw Unreadable(where + "." + key + " is not a date");
    return d;
}

// "Y" only for JSON true: an absent flag is the contract's default, false.
std::string Flag(const Json& object, const char* key) {
    const Json* v = Find(object, key);
    // A string "true" or the number 1 also gives "N".
    return v && v->is_boolean() && v->get<bool>() ? "Y" : "N";
}

// An unusable number is recorded in numberProblem instead of thrown, so the RPN stays staged
// without rpnNumber being set here and is refused later. At most nine digits reach stoll. For
// example, "12" stores 12, "1000" gets the 999 message, and "3.5" fails the all-digits test.
void ReadNumber(const Json& v, StagedRpn& rpn) {
    rpn.rpnNumberText = TrimBlanks(Text(v));
    const std::string& t = rpn.rpnNumberText;
    if (t.empty() || t.size() > 9 || !IsAllDigits(t)) {
        rpn.numberProblem = "RPN number \"" + t + "\" is not a whole number; RPN not stored";
        return;
    }
    const long long n = std::stoll(t);
    if (n > 999) {
        rpn.numberProblem = "RPN number " + std::to_string(n) +
                            " is larger than the 999 the RPN tables can hold; RPN not stored";
        return;
    }
    rpn.rpnNumber = static_cast<int>(n);
}

StagedRpn ReadRpn(const Json& o, const std::string& where) {
    if (!o.is_object()) throw Unreadable(where + " is not an object");
    StagedRpn r;
    ReadNumber(Need(o, "rpnNumber", where), r);
    const Json& id = Need(o, "employeeID", where);
    r.ppsn = TrimBlanks(OptText(id, "employeePpsn"));
    r.employmentId = TrimBlanks(OptText(id, "employmentID"));
    // The identifiers are read first and their types checked after, keeping only the first problem
    // found. OptText on a non-object employeeID gives empty identifiers, and a numeric PPSN is
    // kept as its digits while still setting idProblem.
    if (!id.is_object()) {
        r.idProblem = "its employeeID is not an object";
    } else if (const Json* p = Find(id, "employeePpsn"); p && !p->is_string()) {
        r.idProblem = "its employeePpsn is not text";
    } else if (const Json* e = Find(id, "employmentID");
               e && !e->is_string() && !e->is_number_integer() && !e->is_number_unsigned()) {
        r.idProblem = "its employmentID is neither text nor a whole number";
    }
    r.issueDate = NeedDate(o, "rpnIssueDate", where);
    // employerReference becomes empNo only when it is one to five digits; anything else leaves
    // empNo unset.
    if (const std::string ref = TrimBlanks(OptText(o, "employerReference"));
        !ref.empty() && ref.size() <= 5 && IsAllDigits(ref))
        r.empNo = std::stoi(ref);
    const Json& name = Need(o, "name", where);
    r.firstName = Text(Need(name, "firstName", where + ".name"));
    r.familyName = Text(Need(name, "familyName", where + ".name"));
    r.oldPpsn = TrimBlanks(OptText(o, "previousEmployeePPSN"));
    r.effectiveDate = NeedDate(o, "effectiveDate", where);
    r.endDate = NeedDate(o, "endDate", where);
    // Unlike the required dates, a cessation date that is present but unreadable becomes a blank
    // Date instead of refusing the reply.
    if (Find(o, "employmentCessationDate"))
        r.cessationDate = RosDateToDate(OptText(o, "employmentCessationDate"));
    // Only the first character of the calculation basis is kept.
    r.taxBasis = LeftChars(Text(Need(o, "incomeTaxCalculationBasis", where)), 1);
    r.exclusionOrder = Flag(o, "exclusionOrder");
    r.statePension = Flag(o, "statePensionCont");
    r.taxCredits = OptAmount(o, "yearlyTaxCredits", where);
    const Json& rates = Need(o, "taxRates", where);
    if (!rates.is_array()) throw Unreadable(where + ".taxRates is not a list");
    // Every entry needs an integer index and a taxRatePercent, even one whose index is neither 1
    // nor 2 and is otherwise ignored. A zero percent leaves the rate unset. A cut-off is taken
    // only from index 1, and a later index-1 entry overwrites an earlier non-zero rate or present
    // cut-off.
    for (const Json& rate : rates) {
        const std::string at = where + ".taxRates";
        const Json* index = Find(rate, "index");
        if (!index || !index->is_number_integer())
            throw Unreadable(at + " has an entry without index");
        const int i = index->get<int>();
        const Money percent = Amount(Need(rate, "taxRatePercent", at), at + ".taxRatePercent");
        if (!percent.isZero()) {
            if (i == 1) r.stdRate = percent;
            if (i == 2) r.hiRate = percent;
        }
        if (i == 1)
            if (const auto cut = OptAmount(rate, "yearlyRateCutOff", at)) r.cutOff1 = cut;
    }
    r.payForTax = OptAmount(o, "payForIncomeTaxToDate", where);
    r.taxDeducted = OptAmount(o, "incomeTaxDeductedToDate", where);
    // Any USC status other than exactly EXEMPT is stored as "N".
    r.uscExempt = Text(Need(o, "uscStatus", where)) == "EXEMPT" ? "Y" : "N";
    // USC bands are optional. Zero rates and zero cut-offs are skipped, so that band holds no
    // value; for example, band 4 at 0% writes nothing for it.
    if (const Json* usc = Find(o, "uscRates")) {
        if (!usc->is_array()) throw Unreadable(where + ".uscRates is not a list");
        for (const Json& band : *usc) {
            const std::string at = where + ".uscRates";
            const Json* index = Find(band, "index");
            if (!index || !index->is_number_integer())
                throw Unreadable(at + " has an entry without index");
            const int i = index->get<int>();
            // The tables hold four USC bands; a further band has no field.
            if (i < 1 || i > 4) continue;
            if (const auto p = OptAmount(band, "uscRatePercent", at); p && !p->isZero())
                r.uscRates[i - 1] = p;
            if (const auto c = OptAmount(band, "yearlyUSCRateCutOff", at); c && !c->isZero())
                r.uscCutOffs[i - 1] = c;
        }
    }
    r.payForUsc = OptAmount(o, "payForUSCToDate", where);
    r.uscDeducted = OptAmount(o, "uscDeductedToDate", where);
    r.lpt = OptAmount(o, "lptToDeduct", where);
    // Only JSON true sets the exemption; otherwise prsiExempt keeps the value it was constructed
    // with.
    if (const Json* prsi = Find(o, "prsiExempt"); prsi && prsi->is_boolean() && prsi->get<bool>())
        r.prsiExempt = "Y";
    r.prsiClass = OptText(o, "prsiClass");
    return r;
}

// One Unreadable from any RPN refuses the whole reply, and RPNs read before it are dropped with
// it. The has* flags record that a list was present even when it is empty.
void ReadReply(const Json& j, RpnReply& reply) {
    if (!j.is_object()) throw Unreadable("the reply is not a JSON object");
    const std::string top = "the reply";
    reply.employerName = Text(Need(j, "employerName", top));
    reply.employerRegNo = Text(Need(j, "employerRegistrationNumber", top));
    reply.taxYear = OptText(j, "taxYear");
    reply.agentTain = OptText(j, "agentTain");
    // A total that is not an integer is ignored rather than refused.
    if (const Json* total = Find(j, "totalRPNCount"); total && total->is_number_integer())
        reply.totalRpnCount = total->get<int>();
    reply.dateTimeEffective = Text(Need(j, "dateTimeEffective", top));
    reply.effectiveDate = RosDateToDate(reply.dateTimeEffective);
    if (reply.effectiveDate.isBlank()) throw Unreadable("\"dateTimeEffective\" is not a date");
    if (const Json* rpns = Find(j, "rpns")) {
        if (!rpns->is_array()) throw Unreadable("\"rpns\" is not a list");
        reply.hasRpns = true;
        for (std::size_t i = 0; i < rpns->size(); ++i)
            reply.rpns.push_back(ReadRpn((*rpns)[i], "rpns[" + std::to_string(i) + "]"));
    }
    if (const Json* none = Find(j, "noRPNs")) {
        if (!none->is_array()) throw Unreadable("\"noRPNs\" is not a list");
        reply.hasNoRpns = true;
        for (const Json& e : *none)
            reply.noRpns.push_back(
                {TrimBlanks(OptText(e, "employeePpsn")), TrimBlanks(OptText(e, "employmentID"))});
    }
    if (const Json* errors = Find(j, "validationErrors")) {
        if (!errors->is_array()) throw Unreadable("\"validationErrors\" is not a list");
        reply.hasErrors = true;
        for (const Json& e : *errors)
            reply.errors.push_back(
                {OptText(e, "code"), OptText(e, "path"), OptText(e, "description")});
    }
}

// Leaves the field as it is when there is no value, so an edited row keeps its old amount; the
// employee writer's SetMoney writes a default instead.
void SetOpt(xbase::Cursor& c, std::string_view field, const std::optional<Money>& v) {
    if (v) c.setMoney(field, *v);
}

}  // namespace

// The padded three-character form stored in RPN_Num and RPNNum; ReadNumber keeps a stored
// rpnNumber at 999 or below so that it fits.
std::string StagedRpn::rpnNumField() const {
    return RightJustify(std::to_string(rpnNumber), 3);
}

// Reads the first ten characters as YYYY-MM-DD and ignores any time after them. Short text,
// misplaced dashes, non-digits or a day that does not exist (month 13) give a blank Date.
Date RosDateToDate(std::string_view text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return Date();
    const std::string y(text.substr(0, 4)), m(text.substr(5, 2)), d(text.substr(8, 2));
    if (!IsAllDigits(y) || !IsAllDigits(m) || !IsAllDigits(d)) return Date();
    return Date::tryYmd(std::stoi(y), std::stoi(m), std::stoi(d)).value_or(Date());
}

// Text that is not JSON at all clears problem, so the caller shows no detail. A structural fault
// sets problem to the path message, and a library exception (such as a number too large for
// get<int>) to its own message. Either way no partial reply is returned.
std::optional<RpnReply> ParseRpnReply(std::string_view text, std::string* problem) {
    const Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        if (problem) problem->clear();
        return std::nullopt;
    }
    RpnReply reply;
    try {
        ReadReply(j, reply);
    } catch (const Unreadable& e) {
        if (problem) *problem = e.what();
        return std::nullopt;
    } catch (const Json::exception& e) {
        if (problem) *problem = e.what();
        return std::nullopt;
    }
    return reply;
}

namespace {

// The width of a name field in both tables it goes to.
std::size_t NameWidth(std::string_view field) {
    // Takes the smallest length among fields of that name in both tables, since the name is
    // written to each, and gives 0 when neither has one; for example, lengths 25 and 20 give 20.
    std::size_t width = 0;
    for (std::string_view table : {tbl::Rpn, tbl::Employee}) {
        const CatalogueTable* t = FindCatalogueTable(table);
        for (const CatalogueField& f : t->fields)
            if (SameNameIgnoringCase(f.name, field))
                width = width == 0 ? std::size_t(f.length) : std::min(width, std::size_t(f.length));
    }
    return width;
}

// The width of a character field of a table of the catalogue.
std::size_t CatalogueWidth(std::string_view table, std::string_view field) {
    // Gives 0 when the table has no such field.
    for (const CatalogueField& f : FindCatalogueTable(table)->fields)
        if (SameNameIgnoringCase(f.name, field)) return std::size_t(f.length);
    return 0;
}

// Why an identifier of the RPN cannot be stored: one with a character the
// tables cannot hold is never written in another form, since it would
// name another employee ("" when it can).
std::string IdentifierProblem(const StagedRpn& r) {
    struct Identifier {
        const std::string StagedRpn::*member;
        std::string_view label;
        std::string_view field;
    };
    static const Identifier kIdentifiers[] = {
        {&StagedRpn::ppsn, "PPSN", fld::PPSNUM},
        {&StagedRpn::employmentId, "employment ID", fld::EMPL_ID},
        {&StagedRpn::oldPpsn, "previous PPSN", fld::OLD_PPSN},
        {&StagedRpn::taxBasis, "tax basis", fld::TAXBASIS},
        {&StagedRpn::prsiClass, "PRSI class", fld::PRSICLASS}};
    // Checks in the listed order and reports only the first identifier holding a character outside
    // Windows-1252.
    for (const Identifier& id : kIdentifiers) {
        const std::string& value = r.*id.member;
        if (IsCp1252Representable(value)) continue;
        return "the " + std::string(id.label) + " (" + std::string(id.field) + ") " +
               QuotedReceivedText(value) + " has characters that cannot be stored; RPN not stored";
    }
    return {};
}

}  // namespace

// Each call recomputes nameProblem from the identifiers, replacing an earlier value. In RefusesRpn
// mode an unwritable name sets nameProblem unless an identifier already did, and that RPN's names
// are neither changed nor told. In LeftBlank mode the name is cleared and told. The two passes
// ensure that no name changes on an RPN that ends up refused.
std::vector<std::string> FitRpnNames(RpnReply& reply, UnwritableName unwritable) {
    struct Name {
        std::string StagedRpn::*member;
        std::string_view label;
        std::string_view field;
    };
    static const Name kNames[] = {{&StagedRpn::firstName, "first name", fld::FNAME},
                                  {&StagedRpn::familyName, "surname", fld::LNAME}};
    std::vector<std::string> changes;
    for (StagedRpn& r : reply.rpns) {
        const std::string who =
            "PPSN " + (r.ppsn.empty() ? std::string("blank") : r.ppsn) + ", RPN " +
            (r.rpnNumberText.empty() ? std::string("(no number)") : r.rpnNumberText);
        r.nameProblem = IdentifierProblem(r);
        FieldText fitted[2];
        // Why a name is left blank ("" when it is stored).
        std::string leftBlank[2];
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string& received = r.*kNames[i].member;
            // A character nobody sees goes before anything else, so that
            // it neither refuses the name nor takes a letter's place in it.
            const std::string seen = WithoutInvisibleChars(received);
            // Removing invisible characters alone marks the name changed, so it is told even if
            // nothing else differs.
            fitted[i] = FitTextToField(seen, NameWidth(kNames[i].field));
            if (seen != received) fitted[i].changed = true;
            if (fitted[i].unwritable.empty()) continue;
            const std::string why = " has characters that cannot be stored, " +
                                    NamedCharacters(fitted[i].unwritable, QuotedReceivedText);
            if (unwritable == UnwritableName::LeftBlank)
                leftBlank[i] = why;
            else if (r.nameProblem.empty())
                r.nameProblem = "the " + std::string(kNames[i].label) + " (" +
                                std::string(kNames[i].field) + ") " + QuotedReceivedText(received) +
                                why + "; RPN not stored";
        }
        if (!r.nameProblem.empty()) continue;
        for (std::size_t i = 0; i < 2; ++i) {
            std::string& value = r.*kNames[i].member;
            std::string line = "The " + std::string(kNames[i].label) + " " +
                               QuotedReceivedText(value) + " (" + who + ")";
            if (!leftBlank[i].empty()) {
                changes.push_back(line + leftBlank[i] + "; the field is left blank.");
                value.clear();
                continue;
            }
            // An unchanged name adds no line. A changed one is replaced by its fitted text; for
            // example, a 24-character surname in a 20-character field is cut, and the line names
            // the 20.
            if (!fitted[i].changed) continue;
            line += " is stored as \"" + fitted[i].text + "\"";
            if (fitted[i].cut)
                line += ", cut to the " + std::to_string(NameWidth(kNames[i].field)) +
                        " characters of its field";
            changes.push_back(line + ".");
            value = fitted[i].text;
        }
    }
    return changes;
}

std::vector<std::string> FitRpnReplyTexts(RpnReply& reply) {
    std::vector<std::string> told;
    // A text is replaced only when fitting tells something; otherwise it stays exactly as
    // received.
    const auto fit = [&told](std::string& text, std::string_view table, std::string_view field,
                             std::string_view label) {
        ReceivedText fitted = FitReceivedText(text, CatalogueWidth(table, field), label, field);
        if (fitted.told.empty()) return;
        told.push_back(std::move(fitted.told));
        text = std::move(fitted.text);
    };
    fit(reply.employerName, tbl::RpnHeader, fld::ER_Name, "employer name");
    fit(reply.employerRegNo, tbl::RpnHeader, fld::EMPREGNO, "employer registered number");
    fit(reply.taxYear, tbl::RpnHeader, fld::TaxYear, "tax year");
    // Only the start of the stamp is stored; its date was read already.
    reply.dateTimeEffective = LeftChars(reply.dateTimeEffective, 20);
    // Cutting to 20 first keeps the fit from reporting the part of the stamp the header never
    // stores.
    fit(reply.dateTimeEffective, tbl::RpnHeader, fld::DateStamp, "date of the reply");
    for (RpnValidationError& e : reply.errors) {
        fit(e.code, tbl::RosErrors, fld::Code, "error code");
        fit(e.path, tbl::RosErrors, fld::Path, "error path");
        fit(e.description, tbl::RosErrors, fld::DESC, "error description");
    }
    return told;
}

// Names are told first in their own notice, then every other fitted text.
void FitRpnReply(RpnReply& reply, Prompter& prompter) {
    if (const std::vector<std::string> changed = FitRpnNames(reply); !changed.empty())
        prompter.information(RpnNameChangesText(changed), kRpnNamesCaption);
    TellReceivedTexts(prompter, FitRpnReplyTexts(reply));
}

std::string RpnNameChangesText(const std::vector<std::string>& lines) {
    std::string text =
        "These names from the revenue service cannot be stored as they are in the tables' "
        "letters and field sizes:";
    // A blank line separates each change line.
    for (const std::string& l : lines) text += "\r\n\r\n" + l;
    return text;
}

// Runs inside the caller's action. The new reference is one past the last header in RpnHeaderByRef
// order, or 1 for an empty table; for example, a last reference of 41 gives 42.
int WriteRpnReplyHeader(CompanyAction& action, RpnReply& reply) {
    xbase::Cursor header = action.cursor(tbl::RpnHeader);
    header.setTag(tag::RpnHeaderByRef);
    const int ref = header.last() ? static_cast<int>(header.getInt(fld::RPN_Ref)) + 1 : 1;
    header.append();
    header.setInt(fld::RPN_Ref, ref);
    header.setString(fld::ER_Name, reply.employerName);
    header.setString(fld::EMPREGNO, reply.employerRegNo);
    header.setString(fld::DateStamp, LeftChars(reply.dateTimeEffective, 20));
    if (reply.totalRpnCount) header.setInt(fld::TotRPNs, *reply.totalRpnCount);
    header.setString(fld::TaxYear, reply.taxYear);
    header.post();
    // Every staged RPN takes this reference, so their rows must be written after this call to link
    // to the header.
    for (StagedRpn& r : reply.rpns) r.rpnRef = ref;
    if (!reply.errors.empty()) {
        xbase::Cursor errors = action.cursor(tbl::RosErrors);
        for (const RpnValidationError& e : reply.errors) {
            errors.append();
            errors.setInt(fld::RPN_Ref, ref);
            errors.setString(fld::MsgType, "1");
            errors.setString(fld::Code, e.code);
            errors.setString(fld::Path, e.path);
            errors.setString(fld::DESC, e.description);
            errors.post();
        }
    }
    return ref;
}

// Writes the staged RPN's fields that have a value into the RPN row being
// edited or appended (used by the apply routine).
void WriteStagedRpnFields(xbase::Cursor& c, const StagedRpn& r) {
    c.setString(fld::RPN_Num, r.rpnNumField());
    c.setInt(fld::RPN_No, r.rpnNumber);
    c.setInt(fld::RPN_Ref, r.rpnRef);
    c.setString(fld::LNAME, r.familyName);
    c.setString(fld::FNAME, r.firstName);
    c.setString(fld::PPSNUM, r.ppsn);
    c.setString(fld::OLD_PPSN, r.oldPpsn);
    c.setString(fld::EMPL_ID, r.employmentId);
    // The employee number is written only when known, whether from employerReference or from
    // writeEmployees.
    if (r.empNo) c.setInt(fld::EMPNO, *r.empNo);
    c.setString(fld::TAXBASIS, r.taxBasis);
    c.setString(fld::EXL_ORD, r.exclusionOrder);
    c.setString(fld::SPC, r.statePension);
    c.setDate(fld::RPN_SDATE, r.effectiveDate);
    c.setDate(fld::RPN_EDATE, r.endDate);
    c.setDate(fld::RPN_ISSUE, r.issueDate);
    if (!r.cessationDate.isBlank()) c.setDate(fld::CessDate, r.cessationDate);
    SetOpt(c, fld::PAYE_GROSS, r.payForTax);
    SetOpt(c, fld::TAX_PAID, r.taxDeducted);
    SetOpt(c, fld::ATAXCREDIT, r.taxCredits);
    SetOpt(c, fld::STD_RATE, r.stdRate);
    SetOpt(c, fld::ACUTOFF1, r.cutOff1);
    SetOpt(c, fld::HI_RATE, r.hiRate);
    c.setString(fld::EXT_PRSI, r.prsiExempt);
    c.setString(fld::PRSICLASS, r.prsiClass);
    c.setString(fld::EXTFMUSC, r.uscExempt);
    for (int i = 0; i < 4; ++i) {
        SetOpt(c, fld::UscRate(i + 1), r.uscRates[i]);
        SetOpt(c, fld::AuCutOf(i + 1), r.uscCutOffs[i]);
    }
    SetOpt(c, fld::USC_GROSS, r.payForUsc);
    SetOpt(c, fld::USC_TAX, r.uscDeducted);
    SetOpt(c, fld::LPT_AMT, r.lpt);
    c.setString(fld::Note, r.note);
    c.setString(fld::Applied, r.applied ? "Y" : "");
}

// Warns and returns nothing when the file cannot be opened, is not recognised as JSON, fails to
// parse or is not an object, and again when its registered number or tax year does not match. The
// registered number is compared exactly, without trimming.
std::optional<RpnFile> ReadCompanyRpnFile(const std::filesystem::path& file,
                                          std::string_view empRegNo, std::string_view notJsonText,
                                          Prompter& prompter) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = JoinLines(buffer.str());
    // The kind is told without the blanks and tabs that a saved file may
    // carry; the text itself is read as it stands, names keep their blanks.
    std::string bare;
    // Spaces and tabs are removed only for RosResponseKind; the parse uses the full text.
    for (char c : text)
        if (c != ' ' && c != '\t') bare += c;
    const auto json = RosResponseKind(bare) == "J" ? nlohmann::json::parse(text, nullptr, false)
                                                   : nlohmann::json();
    if (!in || json.is_discarded() || !json.is_object()) {
        prompter.warning(file.string() + std::string(notJsonText), "RPN File Format Incorrect");
        return std::nullopt;
    }
    // Non-string values are used in their JSON spelling, so a taxYear sent as the number 2025 or
    // as the text "2025" passes either way.
    auto item = [&json](const char* key) {
        const auto it = json.find(key);
        if (it == json.end() || it->is_null()) return std::string();
        return it->is_string() ? it->get<std::string>() : it->dump();
    };
    const std::string regNo = item("employerRegistrationNumber");
    const std::string year = item("taxYear");
    // Both mismatches are named in one warning, under the employer name from the file.
    if (year != "2025" || regNo != empRegNo) {
        std::string msg = "Employer Name:     " + item("employerName") + "\r\n\r\n";
        if (regNo != empRegNo)
            msg += "RPN File for Employer Registered Number " + regNo +
                   " does not match this company\r\n\r\n";
        if (year != "2025") msg += "RPN Tax Year incorrect: " + year + "\r\n\r\n";
        prompter.warning(msg, "RPN File not valid this company");
        return std::nullopt;
    }
    // The returned stamp is the raw text; readFile turns it into the check date.
    return RpnFile{text, item("dateTimeEffective")};
}

}  // namespace tv
