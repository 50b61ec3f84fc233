#include "rules/iban_sepa.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Answers of an independent IBAN checker (python3-stdnum, stdnum.iban
// is_valid) next to this program's.  Where they differ the row says why;
// every Irish and British IBAN in plain capitals agrees.
struct IbanCase {
    const char* iban;
    bool stdnum;
    bool valid;
    const char* whyDifferent;
};

const IbanCase kIbans[] = {
    {"IE29AIBK93115212345678", true, true, nullptr},
    {"IE29 AIBK 9311 5212 3456 78", true, true, nullptr},
    {"IE29AIBK93115212345687", false, false, nullptr},  // two account digits swapped
    {"IE30AIBK93115212345678", false, false, nullptr},
    {"IE29AIBK9311521234567", false, false, nullptr},    // 21 characters
    {"IE29AIBK931152123456789", false, false, nullptr},  // 23 characters
    {"IE29AIBK9311521234567$", false, false, nullptr},
    {"IE70BOFI90001712345678", true, true, nullptr},
    {"IE02IPBS99072189012345", true, true, nullptr},
    {"GB82WEST12345698765432", true, true, nullptr},
    {"GB82WEST12345698765433", false, false, nullptr},
    {"GB82WEST1234569876543", false, false, nullptr},
    {"GB29NWBK60161331926819", true, true, nullptr},
    {"GB60BARC20000055779911", true, true, nullptr},
    {"DE89370400440532013000", true, true, nullptr},
    {"FR1420041010050500013M02606", true, true, nullptr},
    {"NL91ABNA0417164300", true, true, nullptr},
    {"DE89 3704 0044 0532 0130 0$", false, false, nullptr},
    {"IE", false, false, nullptr},
    {"DE00370400440532013000", false, true, "only Irish and British IBANs are checked"},
    {"", false, true, "a blank IBAN means none was given"},
    // Lower case and blanks, as stored or typed: read as capitals.
    {"ie29aibk93115212345678", true, true, nullptr},
    {"ie29 aibk 9311 5212 3456 87", false, false, nullptr},
    {"de89 3704 0044 0532 0130 00", true, true, nullptr},
    {"gb82 west 1234 5698 7654 32", true, true, nullptr},
    {"GB82-WEST-1234-5698-7654-32", true, false, "only blanks are ignored"},
    {"IE60123493115212345678", false, true, "the layout of bank code and account is not checked"},
};

TEST(Iban, CheckAgreesWithAnIndependentChecker) {
    for (const auto& c : kIbans) {
        EXPECT_EQ(tv::IsValidIBAN(c.iban), c.valid) << c.iban;
        EXPECT_EQ(c.stdnum != c.valid, c.whyDifferent != nullptr) << c.iban;
    }
}

TEST(Iban, CheckDigits) {
    EXPECT_EQ(tv::CalcIBANCheckDigits("IE29AIBK93115212345678"), "29");
    EXPECT_EQ(tv::IbanCheckDigits("IE00AIBK93115212345678"), "29");
    EXPECT_EQ(tv::CalcIBANCheckDigits("GB00WEST12345698765432"), "82");
    EXPECT_EQ(tv::CalcIBANCheckDigits("IE02IPBS99072189012345"),
              "02");  // small results keep two digits
    EXPECT_EQ(tv::CalcIBANCheckDigits("IE29AIBK9311521234567$"), "");
    EXPECT_TRUE(tv::IBANCheckDigitsOK("IE29AIBK93115212345678"));
    EXPECT_FALSE(tv::IBANCheckDigitsOK("IE28AIBK93115212345678"));
    EXPECT_FALSE(tv::IBANCheckDigitsOK("IE29AIBK9311521234567#"));
}

TEST(Iban, BicAgreement) {
    struct {
        const char* bic;
        const char* iban;
        bool matches;
    } cases[] = {
        {"AIBKIE2D", "IE29AIBK93115212345678", true},
        {"AIBKIE2D", "IE29 AIBK 9311 5212 3456 78", true},
        {"AIBKIE2D", "IE70BOFI90001712345678", false},
        {"", "IE70BOFI90001712345678", true},
        {"AIBKIE2D", "   ", true},
        {"AIBKIE2D", "DE89370400440532013000", true},  // other countries pass
        {"    IE2D", "IE29AIBK93115212345678", false},
        {"WESTGB22", "GB82WEST12345698765432", true},
        {"AIBKIE2D", "ie29 aibk 9311 5212 3456 78", true},
        {"BOFIIE2D", "ie29 aibk 9311 5212 3456 78", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::IBANMatchesBIC(c.bic, c.iban), c.matches) << c.bic << " " << c.iban;
}

TEST(Iban, MakeIbanRebuildsThePublishedExamples) {
    EXPECT_EQ(tv::MakeIBAN("931152", "12345678", "AIBKIE2D"), "IE29AIBK93115212345678");
    EXPECT_EQ(tv::MakeIBAN("123456", "98765432", "WESTGB22"), "GB82WEST12345698765432");
    const std::string ebs = tv::MakeIBAN("931152", "12345678", "EBSIIE2DSDD");  // 11-character BIC
    EXPECT_EQ(ebs.size(), 22u);
    EXPECT_EQ(ebs.substr(4), "EBSI93115212345678");
    EXPECT_TRUE(tv::IsValidIBAN(ebs));
    // Parts that cannot make an IBAN give none.
    EXPECT_EQ(tv::MakeIBAN("93-11-52", "12345678", "AIBKIE2D"), "");
    EXPECT_EQ(tv::MakeIBAN("931152", "12345678", "aibkie2d"), "");
}

TEST(Sepa, BankNames) {
    EXPECT_EQ(tv::BankNameForBIC("EBSIIE2DSDD"), "EBS Limited");
    EXPECT_EQ(tv::BankNameForBIC("EBSIIE2D"), "");
    EXPECT_EQ(tv::BankNameForBIC("AIBKIE2D"), "AIB Bank");
    EXPECT_EQ(tv::BankNameForBIC("CKCUIE21"), "St. Colmcille's Kells Credit Union");
    EXPECT_EQ(tv::BankNameForBIC("aibkie2d"), "");
    EXPECT_EQ(tv::BankNameForBIC(""), "");
    std::set<std::string_view> bics;
    for (const auto& b : tv::SepaBankList) bics.insert(b.bic);
    EXPECT_EQ(bics.size(), tv::SepaBankList.size());
}

TEST(Sepa, CleanTextByMode) {
    struct {
        const char* text;
        const char* mode;
        const char* expected;
    } cases[] = {
        {"Seán Ó Briain & Co", "R", "Sean O Briain + Co"},
        {"Seán Ó Briain & Co", "", "Sean O Briain + Co"},
        {"Seán Ó Briain & Co", "S", "Sen  Briain  Co"},
        {"Seán Ó Briain & Co", "L", "Seán Ó Briain & Co"},
        {"Seán Ó Briain & Co", "X", "Sen  Briain  Co"},
        // Only a "/" is forbidden at the ends; a text's own points, quotes
        // and brackets stay.
        {"--Report--", "R", "--Report--"},
        {"Report.", "R", "Report."},
        {"/-/", "R", "-"},
        {"/ Ó Sé /", "R", "O Se"},
        {"//a//", "S", "a"},
        {"x/ ", "S", "x"},
        {"'Teach Cé'", "R", "'Teach Ce'"},
        {"a///b", "R", "a//b"},
        {"a////b", "S", "a//b"},
        {"€100 Łódź ß", "R", "100 od s"},
        {"Straße Müller", "L", "Straße Müller"},
        {"(Café)", "R", "(Cafe)"},
        {" +x+ ", "S", "+x+"},  // blanks at the ends go with any "/"
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::SepaCleanText(c.text, c.mode), c.expected) << c.text << " / " << c.mode;
    EXPECT_EQ(tv::SepaStrictText("Ó Briain & Co."), "Briain  Co.");
}

// The bank file's reduction folds every Latin letter to its base letters
// before the mode drops anything: a payee's name keeps all its letters in
// each mode, and "L" still keeps what its table lists.
TEST(Sepa, FileTextKeepsEveryLetterOfANameInEachMode) {
    struct {
        const char* text;
        const char* l;
        const char* r;
        const char* s;
    } cases[] = {
        {"Muñoz", "Munoz", "Munoz", "Munoz"},
        {"Jérôme", "Jérome", "Jerome", "Jerome"},
        {"Søren Færch", "Soren Faerch", "Soren Faerch", "Soren Faerch"},
        {"Weiß", "Weiß", "Weiss", "Weiss"},
        {"Łukasz Wiśniewski", "Lukasz Wisniewski", "Lukasz Wisniewski", "Lukasz Wisniewski"},
        {"Seán Ó Briain & Co", "Seán Ó Briain & Co", "Sean O Briain + Co", "Sean O Briain  Co"},
        {"Ωmega €5.", "mega 5.", "mega 5.", "mega 5."},  // no Latin form: still dropped
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tv::SepaFileText(c.text, "L"), c.l) << c.text;
        EXPECT_EQ(tv::SepaFileText(c.text, "R"), c.r) << c.text;
        EXPECT_EQ(tv::SepaFileText(c.text, ""), c.r) << c.text;
        EXPECT_EQ(tv::SepaFileText(c.text, "S"), c.s) << c.text;
        EXPECT_EQ(tv::SepaFileStrictText(c.text), c.s) << c.text;
    }
}

// The apostrophes, dashes, spaces and ellipses of word processors, web
// pages and e-mail are the SEPA set's "'", "-", blank and "..." in every
// mode, where they used to be dropped and ran a name together: "O’Brien"
// reached the bank as "OBrien", "Mary Anne" with a no-break space as
// "MaryAnne".
TEST(Sepa, FileTextWritesTypographicApostrophesAndDashesPlainInEachMode) {
    struct {
        const char* text;
        const char* l;
        const char* r;
        const char* s;
    } cases[] = {
        {"O’Brien", "O'Brien", "O'Brien", "O'Brien"},
        {"Dún Laoghaire–Rathdown", "Dún Laoghaire-Rathdown", "Dun Laoghaire-Rathdown",
         "Dun Laoghaire-Rathdown"},
        {"Ann—Marie D‘Arcy", "Ann-Marie D'Arcy", "Ann-Marie D'Arcy", "Ann-Marie D'Arcy"},
        {"Ní Bhriain‐Ó Sé", "Ní Bhriain-Ó Sé", "Ni Bhriain-O Se", "Ni Bhriain-O Se"},
        {"Co‑op O‚Neill O′Dea", "Co-op O'Neill O'Dea", "Co-op O'Neill O'Dea",
         "Co-op O'Neill O'Dea"},
        {"‘Wk −1’", "'Wk -1'", "'Wk -1'", "'Wk -1'"},  // a closing mark at the end stays
        // Pasted from a web page: every space a blank, an ellipsis points,
        // an accent typed for an apostrophe an apostrophe.
        {"Mary\u00A0Anne Ryan", "Mary Anne Ryan", "Mary Anne Ryan", "Mary Anne Ryan"},
        {"Máire\u202FRose\u2009Ní\u2003Sé", "Máire Rose Ní Sé", "Maire Rose Ni Se",
         "Maire Rose Ni Se"},
        {"Main St… Upper", "Main St... Upper", "Main St... Upper", "Main St... Upper"},
        {"Teach ‘Cé’", "Teach 'Cé'", "Teach 'Ce'", "Teach 'Ce'"},
        {"O´Neill O`Dea", "O'Neill O'Dea", "O'Neill O'Dea", "O'Neill O'Dea"},
        {"Apt 4…", "Apt 4...", "Apt 4...", "Apt 4..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tv::SepaFileText(c.text, "L"), c.l) << c.text;
        EXPECT_EQ(tv::SepaFileText(c.text, "R"), c.r) << c.text;
        EXPECT_EQ(tv::SepaFileText(c.text, ""), c.r) << c.text;
        EXPECT_EQ(tv::SepaFileText(c.text, "S"), c.s) << c.text;
    }
}

TEST(Sepa, CharacterRules) {
    for (char32_t c : std::u32string_view(U"/-?:().,'+")) EXPECT_TRUE(tv::IsSepaPunctuation(c));
    EXPECT_FALSE(tv::IsSepaPunctuation(U' '));
    EXPECT_FALSE(tv::IsSepaPunctuation(U'&'));
    EXPECT_TRUE(tv::IsSepaChar(U' '));
    EXPECT_TRUE(tv::IsSepaChar(U'z'));
    EXPECT_FALSE(tv::IsSepaChar(U'é'));
    EXPECT_FALSE(tv::IsSepaChar(U'_'));
    EXPECT_EQ(tv::SepaReplacement(U'Ü'), "U");
    EXPECT_EQ(tv::SepaReplacement(U'&'), "+");
    EXPECT_EQ(tv::SepaReplacement(U'Ł'), "");
    // Every rule turns a character outside the set into one inside it.
    std::set<char32_t> seen;
    for (const auto& r : tv::SepaCharMap) {
        EXPECT_FALSE(tv::IsSepaChar(r.character));
        EXPECT_TRUE(tv::IsSepaChar(static_cast<char32_t>(r.replacement)));
        seen.insert(r.character);
    }
    EXPECT_EQ(seen.size(), tv::SepaCharMap.size());
}

TEST(Sepa, BicTestsOfTheCreditTransferFile) {
    struct {
        const char* bic;
        const char* idType;
        bool notUlsb;
    } cases[] = {
        {"BOFIIE2D", "PrvtId", true}, {"BNPAIE2D", "PrvtId", true}, {"IPBSIE2DXXX", "PrvtId", true},
        {"AIBKIE2D", "OrgId", true},  {"BOFIGB2B", "OrgId", true},  {"BOFI", "OrgId", true},
        {"IE~BNP", "OrgId", true},    {"", "OrgId", true},          {"ULSBIE2D", "OrgId", false},
        {"ULSBGB2B", "OrgId", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tv::SepaIdType(c.bic), c.idType) << c.bic;
        EXPECT_EQ(tv::IsNotULSBBIC(c.bic), c.notUlsb) << c.bic;
    }
}

}  // namespace
