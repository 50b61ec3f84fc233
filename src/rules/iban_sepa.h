#pragma once
// IBAN, BIC and SEPA text rules: the IBAN check digits (only Irish and
// British IBANs are checked), the agreement of an IBAN with a BIC, building
// an Irish IBAN from sort code and account number, bank names of known
// BICs, the reduction of free text to the SEPA character set, and the BIC
// tests of the SEPA credit transfer file.
//
// An Irish or British IBAN has 22 characters: country (2 letters), check
// digits (2), bank code (4 letters, the first four of the bank's BIC), sort
// code (6 digits), account number (8 digits).  The checks take an IBAN
// as it may have been stored or typed ("de89 3704 ..."): blanks are
// removed and letters read as capitals first.  What is stored is left to
// the callers.

#include <array>
#include <string>
#include <string_view>

namespace tv {

struct SepaBank {
    std::string_view bic;
    std::string_view name;
};
// The known BICs and their banks, looked up by the exact BIC.
extern const std::array<SepaBank, 32> SepaBankList;

struct SepaCharRule {
    char32_t character;
    char replacement;
    std::string_view description;  // for people; nothing reads it
};
// Characters outside the SEPA set that have a plain replacement.
extern const std::array<SepaCharRule, 32> SepaCharMap;

// The IBAN without blanks and with its letters in capitals.
std::string NormalisedIBAN(std::string_view iban);
// True for a blank IBAN.  Otherwise, normalised (NormalisedIBAN): any
// character outside A-Z and 0-9 makes it invalid; an Irish or British IBAN
// must have 22 characters and correct check digits; other countries pass
// unchecked.
bool IsValidIBAN(std::string_view iban);
// Characters 3-4 equal the computed check digits.
bool IBANCheckDigitsOK(std::string_view iban);
// The two check digits ("02" to "98") of ISO 13616 / ISO 7064 MOD 97-10
// over characters 5-22, the country code and "00"; empty when those
// characters are not all A-Z or 0-9.  The two routines are one.
std::string CalcIBANCheckDigits(std::string_view iban);
std::string IbanCheckDigits(std::string_view iban);

// True when the BIC or the IBAN is blank or the IBAN is neither Irish nor
// British; false when the BIC's first four characters are blank; otherwise
// whether they equal the IBAN's characters 5-8 (both read in capitals,
// the IBAN normalised).
bool IBANMatchesBIC(std::string_view bic, std::string_view iban);

// BIC country (characters 5-6) + check digits + BIC bank code (1-4) + sort
// code + account number.  Empty when the parts hold characters outside A-Z
// and 0-9, so that no IBAN with made-up check digits is ever built.
std::string MakeIBAN(std::string_view sortCode, std::string_view accountNumber,
                     std::string_view bic);

// The bank of a BIC in SepaBankList, compared exactly and in full; empty
// for a blank or unknown BIC.
std::string BankNameForBIC(std::string_view bic);

// The text reduced to SEPA characters.  Mode "S" drops every other
// character, "R" (and a blank mode) replaces it from SepaCharMap, "L" keeps
// it when SepaCharMap lists it; any other mode drops it.  Then "//" becomes
// "/", and a "/" at either end, which the format forbids there, is removed
// with the blanks at the ends; every other punctuation mark is kept
// ("Teach 'Ce'", "Main St.").
std::string SepaCleanText(std::string_view text, std::string_view mode);
std::string SepaStrictText(std::string_view text);

// The text for a SEPA bank file, where a payee's name must stay the name
// the receiving bank checks: typographic spaces, apostrophes, dashes and
// ellipses are first written as " ", "'", "-" and "..." and invisible
// characters dropped ("O’Brien" stays "O'Brien", "Mary Anne" with a
// non-breaking space stays two words, "Mac·Giolla" with a soft hyphen is
// "MacGiolla"; PlainTypographicMarks),
// every Latin letter as its base letters in its own case ("Muñoz" ->
// "Munoz", "Weiß" -> "Weiss", "Łukasz" -> "Lukasz"; LatinBaseLetters),
// in every mode, and only then does the mode
// reduce the text as SepaCleanText does.  Mode "L" keeps the letters
// SepaCharMap lists as they are ("Seán" stays "Seán", "Søren" becomes
// "Soren").
std::string SepaFileText(std::string_view text, std::string_view mode);
// SepaFileText in mode "S": "Seán Ó Briain" -> "Sean O Briain".
std::string SepaFileStrictText(std::string_view text);

bool IsSepaPunctuation(char32_t c);  // / - ? : ( ) . , ' +
bool IsSepaChar(char32_t c);         // A-Z a-z 0-9, blank and the punctuation
// The one-character replacement from SepaCharMap, or empty when not listed.
std::string SepaReplacement(char32_t c);

// "PrvtId" when the BIC's first six characters are BOFIIE, BNPAIE or
// IPBSIE, else "OrgId".
std::string SepaIdType(std::string_view bic);
// False when the BIC's first six characters are ULSBIE.
bool IsNotULSBBIC(std::string_view bic);

}  // namespace tv
