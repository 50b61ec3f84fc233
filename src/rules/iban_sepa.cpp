#include "rules/iban_sepa.h"

#include <algorithm>

#include "platform/values/number_text.h"
#include "platform/values/text.h"

namespace tv {

const std::array<SepaBank, 32> SepaBankList{{
    {"AIBKIE2D", "AIB Bank"},
    {"BOFIIE2D", "Bank of Ireland"},
    {"IPBSIE2D", "Permanent TSB"},
    {"DABAIE2D", "Danske Bank"},
    {"ULSBIE2D", "Ulster Bank"},
    {"EBSIIE2DSDD", "EBS Limited"},
    {"SLTDIE2M", "Sentenial Nuapay"},
    {"SELNGB21", "Sentenial Nuapay"},
    {"ACCBIE2D", "ACC Bank PLC"},
    {"BARCIE2D", "Barclays Bank Ireland plc"},
    {"BNPAIE2D", "BNP Paribas"},
    {"BOFAIE3X", "Bank of America"},
    {"BOFIGB2B", "Bank of Ireland (N. Ireland)"},
    {"BOSIIE2D", "Bank of Scotland PLC"},
    {"CITIIE2X", "Citibank Bank Europe plc"},
    {"CPAYIE2D", "Carapay Ltd"},
    {"HSBCIE2D", "HSBC Bank plc"},
    {"ICONIE2D", "KBC Bank Ireland PLC"},
    {"INGBIE2DICM", "ING Bank NV"},
    {"RABIIE2D", "Rabobank International"},
    {"IRCEIE2D", "Central Bank of Ireland"},
    {"ABNAIE2D", "The Royal Bank of Scotland"},
    {"FTBKGB2B", "First Trust"},
    {"BCUOIE21", "Ballinasloe Credit Union Ltd"},
    {"CSRNIE21", "Castlebar Credit Union Ltd"},
    {"CLEUIE21", "Clonmel Credit Union Ltd"},
    {"DURUIE21", "Dundrum Credit Union Ltd"},
    {"HSSRIE21", "Health Services Staffs Credit"},
    {"NACUIE21", "Naas Credit Union"},
    {"CKCUIE21", "St. Colmcille's Kells Credit Union"},
    {"PGCUIE21", "St. Paul's Garda Credit Union"},
    {"TURUIE21", "Tullamore Credit Union"},
}};

const std::array<SepaCharRule, 32> SepaCharMap{{
    {U'Á', 'A', "capital A acute"},
    {U'À', 'A', "capital A grave"},
    {U'Ä', 'A', "capital A diaeresis"},
    {U'á', 'a', "small a acute"},
    {U'à', 'a', "small a grave"},
    {U'ä', 'a', "small a diaeresis"},
    {U'Ç', 'C', "capital C cedilla"},
    {U'ç', 'c', "small c cedilla"},
    {U'É', 'E', "capital E acute"},
    {U'È', 'E', "capital E grave"},
    {U'Ë', 'E', "capital E diaeresis"},
    {U'è', 'e', "small e grave"},
    {U'é', 'e', "small e acute"},
    {U'ë', 'e', "small e diaeresis"},
    {U'Í', 'I', "capital I acute"},
    {U'í', 'i', "small i acute"},
    {U'ì', 'i', "small i grave"},
    {U'ï', 'i', "small i diaeresis"},
    {U'Ò', 'O', "capital O grave"},
    {U'Ó', 'O', "capital O acute"},
    {U'Ö', 'O', "capital O diaeresis"},
    {U'ó', 'o', "small o acute"},
    {U'ò', 'o', "small o grave"},
    {U'ö', 'o', "small o diaeresis"},
    {U'Ú', 'U', "capital U acute"},
    {U'Ù', 'U', "capital U grave"},
    {U'Ü', 'U', "capital U diaeresis"},
    {U'ù', 'u', "small u grave"},
    {U'ú', 'u', "small u acute"},
    {U'ü', 'u', "small u diaeresis"},
    {U'ß', 's', "sharp s"},
    {U'&', '+', "ampersand"},
}};

namespace {

bool isIbanChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isCheckedCountry(std::string_view iban) {
    const std::string_view cc = iban.substr(0, 2);
    return cc == "IE" || cc == "GB";
}

// Characters start .. start+count-1 (from 1), clipped to the text.
std::string_view copy(std::string_view s, std::size_t start, std::size_t count) {
    if (start > s.size()) return {};
    return s.substr(start - 1, count);
}

const SepaCharRule* ruleFor(char32_t c) {
    const auto it = std::find_if(SepaCharMap.begin(), SepaCharMap.end(),
                                 [c](const SepaCharRule& r) { return r.character == c; });
    return it == SepaCharMap.end() ? nullptr : &*it;
}

}  // namespace

std::string CalcIBANCheckDigits(std::string_view iban) {
    const std::string s = RemoveSpaces(iban);
    const std::string rearranged = std::string(copy(s, 5, 18)) + std::string(copy(s, 1, 2)) + "00";
    // Remainder by 97, digit by digit (a letter counts as its two digits,
    // A = 10 ... Z = 35); the same as reducing the whole number.
    int rest = 0;
    for (char c : rearranged) {
        if (!isIbanChar(c)) return {};
        if (c >= 'A') {
            const int v = c - 'A' + 10;
            rest = (rest * 10 + v / 10) % 97;
            rest = (rest * 10 + v % 10) % 97;
        } else {
            rest = (rest * 10 + (c - '0')) % 97;
        }
    }
    return ZeroPadInt(98 - rest, 2);
}

std::string IbanCheckDigits(std::string_view iban) {
    return CalcIBANCheckDigits(iban);
}

bool IBANCheckDigitsOK(std::string_view iban) {
    const std::string s = RemoveSpaces(iban);
    const std::string digits = CalcIBANCheckDigits(s);
    return !digits.empty() && copy(s, 3, 2) == digits;
}

std::string NormalisedIBAN(std::string_view iban) {
    return UpperAscii(RemoveSpaces(iban));
}

bool IsValidIBAN(std::string_view iban) {
    if (IsBlankText(iban)) return true;
    const std::string s = NormalisedIBAN(iban);
    // Checked before any arithmetic, so that no character can upset it.
    if (!std::all_of(s.begin(), s.end(), isIbanChar)) return false;
    if (!isCheckedCountry(s)) return true;
    return s.size() == 22 && IBANCheckDigitsOK(s);
}

bool IBANMatchesBIC(std::string_view bic, std::string_view iban) {
    if (IsBlankText(bic)) return true;
    const std::string s = NormalisedIBAN(iban);
    if (IsBlankText(s) || !isCheckedCountry(s)) return true;
    const std::string bank = UpperAscii(copy(bic, 1, 4));
    if (IsBlankText(bank)) return false;
    return bank == copy(s, 5, 4);
}

std::string MakeIBAN(std::string_view sortCode, std::string_view accountNumber,
                     std::string_view bic) {
    const std::string country(copy(bic, 5, 2));
    const std::string body =
        std::string(copy(bic, 1, 4)) + RemoveSpaces(sortCode) + RemoveSpaces(accountNumber);
    const std::string digits = CalcIBANCheckDigits(country + "00" + body);
    if (digits.empty() || !std::all_of(country.begin(), country.end(), isIbanChar)) return {};
    return country + digits + body;
}

std::string BankNameForBIC(std::string_view bic) {
    if (IsBlankText(bic)) return {};
    for (const auto& bank : SepaBankList)
        if (bank.bic == bic) return std::string(bank.name);
    return {};
}

bool IsSepaPunctuation(char32_t c) {
    return std::u32string_view(U"/-?:().,'+").find(c) != std::u32string_view::npos;
}

bool IsSepaChar(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
           c == U' ' || IsSepaPunctuation(c);
}

std::string SepaReplacement(char32_t c) {
    const SepaCharRule* rule = ruleFor(c);
    return rule ? std::string(1, rule->replacement) : std::string();
}

std::string SepaCleanText(std::string_view text, std::string_view mode) {
    const std::string m = IsBlankText(mode) ? std::string("R") : std::string(mode);
    std::u32string kept;
    for (char32_t c : Utf8ToChars(text)) {
        if (IsSepaChar(c)) {
            kept += c;
        } else if (m != "S") {
            const SepaCharRule* rule = ruleFor(c);
            if (!rule) continue;
            if (m == "R")
                kept += static_cast<char32_t>(rule->replacement);
            else if (m == "L")
                kept += c;
        }
    }
    std::u32string out;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        out += kept[i];
        if (kept[i] == U'/' && i + 1 < kept.size() && kept[i + 1] == U'/') ++i;
    }
    // The format forbids a "/" only at either end (and "//" anywhere): a
    // closing quote, a bracket or the point of "St." are part of the text.
    // Blanks there go with it, so that no "/" is left behind one.
    const auto atEnd = [](char32_t c) { return c == U'/' || c == U' '; };
    std::size_t b = 0, e = out.size();
    while (b < e && atEnd(out[b])) ++b;
    while (e > b && atEnd(out[e - 1])) --e;
    return CharsToUtf8(std::u32string_view(out).substr(b, e - b));
}

std::string SepaStrictText(std::string_view text) {
    return SepaCleanText(text, "S");
}

std::string SepaFileText(std::string_view text, std::string_view mode) {
    const bool keepListed = mode == "L";
    std::u32string folded;
    for (char32_t c : Utf8ToChars(PlainTypographicMarks(text))) {
        if (keepListed && ruleFor(c)) {
            folded += c;
            continue;
        }
        if (IsCombiningMarkChar(c)) continue;
        const std::string_view base = LatinBaseLettersOf(c);
        if (base.empty())
            folded += c;
        else
            folded.append(base.begin(), base.end());
    }
    return SepaCleanText(CharsToUtf8(folded), mode);
}

std::string SepaFileStrictText(std::string_view text) {
    return SepaFileText(text, "S");
}

std::string SepaIdType(std::string_view bic) {
    const std::string_view head = bic.substr(0, 6);
    return head == "BOFIIE" || head == "BNPAIE" || head == "IPBSIE" ? "PrvtId" : "OrgId";
}

bool IsNotULSBBIC(std::string_view bic) {
    return bic.substr(0, 6) != "ULSBIE";
}

}  // namespace tv
