#include "platform/values/codepage.h"

#include <gtest/gtest.h>

TEST(Codepage, IrishNamesRoundTrip) {
    const std::string name = "Ó Súilleabháin";
    const std::string bytes = tv::Utf8ToCp1252(name);
    EXPECT_EQ(bytes, std::string("\xD3 S\xFAilleabh\xE1in"));
    EXPECT_EQ(tv::Cp1252ToUtf8(bytes), name);
    EXPECT_EQ(tv::Utf8Length(name), 14u);
}

TEST(Codepage, HighBlockAndUnmappableCharacters) {
    EXPECT_EQ(tv::Utf8ToCp1252("€5 – “x”"), std::string("\x80"
                                                        "5 \x96 \x93x\x94"));
    EXPECT_EQ(tv::Cp1252ToUtf8("\x80\x9F"), "€Ÿ");
    EXPECT_EQ(tv::Utf8ToCp1252("Ł漢"), "??");
    EXPECT_TRUE(tv::IsCp1252Representable("Seán €"));
    EXPECT_FALSE(tv::IsCp1252Representable("Łódź"));
    // Malformed UTF-8 is replaced byte by byte, never read past the end.
    EXPECT_EQ(tv::Utf8ToCp1252(std::string("a\xC3")), "a?");
    EXPECT_EQ(tv::Utf8ToCp1252(std::string("\xE2\x82")), "??");
    // Every byte survives a round trip, the undefined ones included.
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(tv::Utf8ToCp1252(tv::Cp1252ToUtf8(all)), all);
}

TEST(Codepage, Utf8Validity) {
    EXPECT_TRUE(tv::IsValidUtf8("Ó Súilleabháin €"));
    EXPECT_TRUE(tv::IsValidUtf8(""));
    EXPECT_FALSE(tv::IsValidUtf8(std::string("\xD3 S\xFA")));    // Windows-1252 bytes
    EXPECT_FALSE(tv::IsValidUtf8(std::string("\xC0\xAF")));      // overlong "/"
    EXPECT_FALSE(tv::IsValidUtf8(std::string("\xED\xA0\x80")));  // surrogate
    EXPECT_FALSE(tv::IsValidUtf8(std::string("a\xE2\x82")));     // cut short
}

// A name from outside is fitted to its field: what the code page holds is
// kept, letters with a close Latin form are written that way, the rest is
// listed as unwritable, and a name longer than the field is cut; each
// change is reported.
TEST(Codepage, TextFittedToAField) {
    struct Case {
        const char* in;
        std::size_t width;
        const char* text;
        bool changed, cut;
        const char* unwritable;
    };
    const Case cases[] = {
        {"Ó Súilleabháin", 25, "Ó Súilleabháin", false, false, ""},
        {"Murphy   ", 25, "Murphy", false, false, ""},
        {"Łukasz", 25, "Lukasz", true, false, ""},
        {"Wiśniewski", 25, "Wisniewski", true, false, ""},
        {"Bąk-Żółć Ęąś", 25, "Bak-Zólc Eas", true, false, ""},
        {"Ștefănescu Țurcanu", 25, "Stefanescu Turcanu", true, false, ""},
        {"Dvořák Šťastný", 25, "Dvorák Štastný", true, false, ""},
        // "e" followed by a combining acute accent.
        {"Rene\xCC\x81", 25, "Rene", true, false, ""},
        {"Ĳsselmeer", 25, "IJsselmeer", true, false, ""},
        {"Abcdefghijklmnopqrstuvwxyz", 25, "Abcdefghijklmnopqrstuvwxy", true, true, ""},
        {"Łłłłłłłłłłłłłłłłłłłłłłłłłł", 25, "Lllllllllllllllllllllllll", true, true, ""},
        {"ÁÉÍÓÚáéíóúÁÉÍÓÚáéíóúÁÉÍÓÚá", 25, "ÁÉÍÓÚáéíóúÁÉÍÓÚáéíóúÁÉÍÓÚ", true, true, ""},
        {"Anne Marie     X", 11, "Anne Marie", true, true, ""},
        {"Seán 😀", 25, "Seán", true, false, "😀"},
        {"王小明", 25, "", true, false, "王小明"},
        {"Αλέξης", 25, "", true, false, "Αλέξης"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const tv::FieldText f = tv::FitTextToField(c.in, c.width);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.changed, c.changed);
        EXPECT_EQ(f.cut, c.cut);
        EXPECT_EQ(f.unwritable, c.unwritable);
        EXPECT_EQ(tv::IsCp1252Representable(f.text), true);
    }
    // Ten megabytes of name become the field's width.
    const tv::FieldText huge = tv::FitTextToField(std::string(10 << 20, 'x'), 25);
    EXPECT_EQ(huge.text, std::string(25, 'x'));
    EXPECT_TRUE(huge.cut && huge.changed);
}

// A text that must be written whatever it holds (an audit detail, the
// system's user name) keeps the code page's letters, takes close Latin
// forms and spells anything else as its code: never a "?", never lost.
TEST(Codepage, SpelledInCodePageKeepsEveryCharacterReadable) {
    const std::pair<std::string, std::string> cases[] = {
        {"Restore TVP001 Seán.zip", "Restore TVP001 Seán.zip"},
        {"Łukasz", "Lukasz"},
        {"备份.zip", "U+5907U+4EFD.zip"},
        {"Seán 😀", "Seán U+1F600"},
        {std::string("bad \xFF byte"), "bad U+FFFD byte"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(tv::SpelledInCodePage(in), out);
        EXPECT_TRUE(tv::IsCp1252Representable(tv::SpelledInCodePage(in)));
    }
}

// Texts typed for one save: those the code page holds stay untouched,
// close Latin letters are written in that form once told (with a cut
// said when the Latin form is longer than the field), and a text with no
// written form refuses the whole save naming its field; nothing is
// changed until apply().
TEST(Codepage, TypedTextsAreFittedTogetherOrRefusedByField) {
    std::string first = "Łukasz", last = "Wiśniewski", kept = "Seán Ó Súilleabháin";
    std::string longer = "Ĳssel", notes = "Café ☕ at 10";
    tv::TypedTexts told;
    told.add("FNAME", first, 20, "First Name");
    told.add("LNAME", last, 20, "Last Name");
    told.add("TITLE", kept, 20);
    told.add("DEPT", longer, 5, "Department");
    EXPECT_FALSE(told.refused());
    ASSERT_TRUE(told.changes());
    EXPECT_EQ(first, "Łukasz");  // nothing before apply()
    const std::string said = told.changesText();
    for (const char* line : {"First Name \"Łukasz\" is stored as \"Lukasz\".",
                             "Last Name \"Wiśniewski\" is stored as \"Wisniewski\".",
                             "Department \"Ĳssel\" is stored as \"IJsse\", cut to the 5 "
                             "characters of its field."})
        EXPECT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find("TITLE"), std::string::npos) << said;
    told.apply();
    EXPECT_EQ(first + " " + last, "Lukasz Wisniewski");
    EXPECT_EQ(kept, "Seán Ó Súilleabháin");
    EXPECT_EQ(longer, "IJsse");

    tv::TypedTexts refused;
    std::string name = "Łucja";
    refused.add("FNAME", name, 20);
    refused.add("NOTES", notes);
    refused.add("LNAME", last = "王", 20);
    ASSERT_TRUE(refused.refused());
    EXPECT_EQ(refused.refusedField(), "NOTES");
    EXPECT_NE(refused.refusal().find("NOTES \"Café ☕ at 10\" has characters that cannot be "
                                     "stored in the company's tables: \"☕\""),
              std::string::npos)
        << refused.refusal();
    EXPECT_EQ(name, "Łucja");

    // Every text refused is named, in the order given; the first field is
    // the one a form goes back to.
    EXPECT_NE(refused.refusal().find("LNAME \"王\" has characters that cannot be stored in the "
                                     "company's tables: \"王\"."),
              std::string::npos)
        << refused.refusal();
    EXPECT_LT(refused.refusal().find("NOTES"), refused.refusal().find("LNAME"));
    EXPECT_NE(refused.refusal().find("Please type them with other characters."), std::string::npos);

    // A password is refused by its box alone: neither it nor any of its
    // letters is shown.
    tv::TypedTexts secret;
    secret.addSecret("EPIN_PS", "pass", "Payslip password");
    EXPECT_FALSE(secret.refused());
    secret.addSecret("EPIN_PS", "東京pass", "Payslip password");
    ASSERT_TRUE(secret.refused());
    EXPECT_EQ(secret.refusedField(), "EPIN_PS");
    EXPECT_EQ(secret.refusal(),
              "Payslip password has characters that cannot be stored in the company's tables."
              "\r\nPlease type it with other characters.");

    // A path is never folded: it would name another folder.
    tv::TypedTexts path;
    path.addExact("BKUPLOC", "/home/clerk/Kopie zapasowe", "Default Backup Location");
    EXPECT_FALSE(path.refused());
    path.addExact("BKUPLOC", "/home/łukasz/Backups", "Default Backup Location");
    ASSERT_TRUE(path.refused());
    EXPECT_NE(path.refusal().find("Default Backup Location \"/home/łukasz/Backups\" has "
                                  "characters that cannot be stored in the company's tables: "
                                  "\"ł\""),
              std::string::npos)
        << path.refusal();
}
