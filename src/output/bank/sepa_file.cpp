/*
 * Builds a pain.001.001.03 credit transfer document with pugixml, and checks the rows that go into
 * it. SepaFileBytes first totals the ticked rows, then writes a group header, then a single PmtInf
 * block whose debtor is the company, then one CdtTrfTxInf per ticked row in list order.
 * CleanSepaAccount and SepaRowProblem each work on one row. SepaFileBytes writes a creditor IBAN
 * exactly as the row holds it, so CleanSepaAccount is the step that removes its blanks and
 * capitalises it. IbanChecksOut and BicShapeHolds test only shape and check digits.
 */
#include "output/bank/sepa_file.h"

#include <cstdio>
#include <pugixml.hpp>
#include <sstream>

#include "platform/values/text.h"
#include "rules/iban_sepa.h"

namespace tv {

namespace {

// Length cap for the identifier built by SepaEndToEndId.
constexpr std::size_t kSepaIdLength = 35;
// Creditor names are cut to this many characters after they are reduced to the SEPA set.
constexpr int kCreditorNameLength = 18;
constexpr const char* kPainNamespace = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03";

// ASCII only, so lower-case or accented letters fail. An IBAN or BIC that CleanSepaAccount has not
// capitalised is therefore rejected.
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The schema's BIC shape: 6 letters, a letter or 2-9, a letter other than
// O or a digit, and an optional branch of three letters or digits.
bool BicShapeHolds(std::string_view bic) {
    // Only 8 or 11 characters pass. Because the length test comes first, the fixed indexes 0 to 7
    // used below are always in range.
    if (bic.size() != 8 && bic.size() != 11) return false;
    for (std::size_t i = 0; i < 6; ++i)
        if (!IsUpper(bic[i])) return false;
    if (!IsUpper(bic[6]) && !(bic[6] >= '2' && bic[6] <= '9')) return false;
    if (!(IsUpper(bic[7]) && bic[7] != 'O') && !IsDigit(bic[7])) return false;
    for (std::size_t i = 8; i < bic.size(); ++i)
        if (!IsUpper(bic[i]) && !IsDigit(bic[i])) return false;
    return true;
}

// Rounds to the cent before formatting. Each InstdAmt and the CtrlSum, which is built from the
// same rounded amounts, therefore agree.
std::string Amount(Money m) {
    return RoundToNearestCent(m).toString(2);
}

pugi::xml_node Add(pugi::xml_node parent, const char* name) {
    return parent.append_child(name);
}

void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
}

// A chain of nested elements; the innermost is returned.
pugi::xml_node Nest(pugi::xml_node parent, std::initializer_list<const char*> names) {
    for (const char* n : names) parent = parent.append_child(n);
    return parent;
}

// Blanks are trimmed first, so a BIC of only spaces is written as NOTPROVIDED rather than as empty
// text.
std::string BicOrNotProvided(std::string_view bic) {
    const std::string b = TrimBlanks(bic);
    return b.empty() ? "NOTPROVIDED" : b;
}

}  // namespace

bool IbanChecksOut(std::string_view iban) {
    // The length bounds also guarantee that indexes 0 to 3 exist for the next test.
    if (iban.size() < 5 || iban.size() > 34) return false;
    if (!IsUpper(iban[0]) || !IsUpper(iban[1]) || !IsDigit(iban[2]) || !IsDigit(iban[3]))
        return false;
    int rest = 0;
    // The country code and check digits move to the end, as the MOD 97-10 check requires.
    const std::string moved = std::string(iban.substr(4)) + std::string(iban.substr(0, 4));
    // Folds the number one digit at a time so it never overflows int: rest stays below 97, so rest
    // * 100 + 35 is at most 9735. A letter counts as two digits, A as 10 through Z as 35. For
    // example, rest 5 followed by 'B' gives (500 + 11) % 97 = 26.
    for (char c : moved) {
        if (IsDigit(c)) {
            rest = (rest * 10 + (c - '0')) % 97;
        } else if (IsUpper(c)) {
            rest = (rest * 100 + (c - 'A' + 10)) % 97;
        } else {
            // Any lower-case letter, space or symbol fails the check at once.
            return false;
        }
    }
    return rest == 1;
}

std::string SepaEndToEndId(const BankPaymentRow& row, std::string_view narrative,
                           std::string_view stamp) {
    // When the reference is blank, the trimmed narrative is used instead. Both are reduced to the
    // strict set before spaces are removed.
    std::string ref = SepaFileStrictText(row.reference);
    if (IsBlankText(ref)) ref = SepaFileStrictText(TrimBlanks(narrative));
    ref = RemoveSpaces(ref);
    // Example: employee 42 with a ten-character stamp without blanks gives a tail of "42" plus the
    // stamp, 12 characters. The reference is then cut to 35 - 12 = 23 characters.
    const std::string tail =
        RemoveSpaces(RightJustify(std::to_string(row.empNo), 5) + " " + std::string(stamp));
    if (ref.size() + tail.size() > kSepaIdLength)
        ref.resize(tail.size() >= kSepaIdLength ? 0 : kSepaIdLength - tail.size());
    return ref + tail;
}

void CleanSepaAccount(BankPaymentRow& row) {
    row.iban = UpperAscii(RemoveSpaces(row.iban));
    row.bic = UpperAscii(RemoveSpaces(row.bic));
}

std::optional<std::string> SepaRowProblem(const BankPaymentRow& row) {
    // Checks run in order and only the first failure is returned. A blank BIC passes here and is
    // later written as NOTPROVIDED.
    const std::string who = " (employee " + std::to_string(row.empNo) + ")";
    if (!IbanChecksOut(row.iban)) return "Invalid IBAN" + who;
    if (!row.bic.empty() && !BicShapeHolds(row.bic)) return "Invalid BIC" + who;
    if (IsBlankText(row.accountName)) return "Account Name Blank" + who;
    if (row.amount <= Money{}) return "Amount to pay must be more than zero" + who;
    return std::nullopt;
}

std::string SepaFileBytes(const BankFileDetails& d, const std::vector<BankPaymentRow>& rows,
                          const DateTime& now) {
    const BankCompanyDetails& c = d.company;
    // mode chooses how SepaFileText reduces the debtor and creditor names.
    const std::string mode = SepaTextMode(c.sepaMode);
    const std::string stamp = BankDateStamp(d.opened);
    int count = 0;
    Money sum;
    // Counts and sums only ticked rows, adding cent-rounded amounts so that NbOfTxs and CtrlSum
    // match the transfers written below. Both values appear twice, once in GrpHdr and once in
    // PmtInf.
    for (const BankPaymentRow& r : rows) {
        if (!r.process) continue;
        ++count;
        sum += RoundToNearestCent(r.amount);
    }

    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    // The comment node is added only when IsNotULSBBIC holds for the company's trimmed BIC.
    if (IsNotULSBBIC(TrimBlanks(c.bic)))
        doc.append_child(pugi::node_comment).set_value("Tallyvane v25.00.00");
    pugi::xml_node root = doc.append_child("Document");
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    root.append_attribute("xmlns") = kPainNamespace;
    pugi::xml_node init = Add(root, "CstmrCdtTrfInitn");

    pugi::xml_node header = Add(init, "GrpHdr");
    AddText(header, "MsgId", d.sepaFileReference);
    // CreDtTm is the ISO date of now, a 'T', then a two-digit hour, minute and second, which fits
    // easily in 32 bytes.
    char created[32];
    std::snprintf(created, sizeof created, "%sT%02d:%02d:%02d", now.date.toIso().c_str(),
                  now.hour(), now.minute(), now.second());
    AddText(header, "CreDtTm", created);
    AddText(header, "NbOfTxs", std::to_string(count));
    AddText(header, "CtrlSum", Amount(sum));
    const std::string idType = SepaIdType(TrimBlanks(c.bic));
    // idType is a named local, so the pointer passed to Nest stays valid for the call. The element
    // between Id and Othr depends on the company's BIC through SepaIdType.
    pugi::xml_node id = Nest(header, {"InitgPty", "Id", idType.c_str(), "Othr"});
    AddText(id, "Id", TrimBlanks(c.sepaOin));

    pugi::xml_node info = Add(init, "PmtInf");
    AddText(info, "PmtInfId", d.sepaFileReference);
    AddText(info, "PmtMtd", "TRF");
    AddText(info, "NbOfTxs", std::to_string(count));
    AddText(info, "CtrlSum", Amount(sum));
    Nest(info, {"PmtTpInf", "SvcLvl", "Cd"}).text().set("SEPA");
    AddText(info, "ReqdExctnDt", d.debitDate.toIso());
    Nest(info, {"Dbtr", "Nm"}).text().set(SepaFileText(c.accountName, mode).c_str());
    pugi::xml_node debtorAccount = Add(info, "DbtrAcct");
    // The debtor IBAN is cleaned here. The creditor IBAN below is written as the row holds it.
    Nest(debtorAccount, {"Id", "IBAN"}).text().set(UpperAscii(RemoveSpaces(c.iban)).c_str());
    AddText(debtorAccount, "Ccy", "EUR");
    Nest(info, {"DbtrAgt", "FinInstnId", "BIC"}).text().set(BicOrNotProvided(c.bic).c_str());

    // Uses the same ticked-row filter as the totals loop, so the transfers written match NbOfTxs.
    for (const BankPaymentRow& r : rows) {
        if (!r.process) continue;
        pugi::xml_node tx = Add(info, "CdtTrfTxInf");
        Nest(tx, {"PmtId", "EndToEndId"}).text().set(SepaEndToEndId(r, d.narrative, stamp).c_str());
        pugi::xml_node amount = Nest(tx, {"Amt", "InstdAmt"});
        amount.append_attribute("Ccy") = "EUR";
        amount.text().set(Amount(r.amount).c_str());
        Nest(tx, {"CdtrAgt", "FinInstnId", "BIC"}).text().set(BicOrNotProvided(r.bic).c_str());
        Nest(tx, {"Cdtr", "Nm"})
            .text()
            .set(LeftChars(SepaFileText(r.accountName, mode), kCreditorNameLength).c_str());
        Nest(tx, {"CdtrAcct", "Id", "IBAN"}).text().set(r.iban.c_str());
    }
    std::ostringstream out;
    // Saved with two-space indentation in UTF-8. pugixml's format_default does not include the
    // byte-order-mark flag.
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace tv
