#include <gtest/gtest.h>

#include <string>

#include "platform/values/codepage.h"
#include "platform/values/text.h"

namespace typographic_marks_test {

// Text pasted from a web page or a word processor reaches the files and
// messages in plain marks: spaces stay word breaks, ellipses stay points,
// an apostrophe typed with an accent key stays an apostrophe.
TEST(TypographicMarks, PastedMarksAreWrittenPlain) {
    const struct {
        const char* pasted;
        const char* plain;
    } cases[] = {
        {"Máire\u00A0Rose", "Máire Rose"},        // no-break space
        {"Mary\u202FAnne", "Mary Anne"},          // narrow no-break space
        {"Cill\u2009Mhantáin", "Cill Mhantáin"},  // thin space
        {"a\u2000b\u2001c\u2002d\u2003e\u2007f\u200Ag", "a b c d e f g"},
        {"Teach\u3000Mór\u205FThiar\u1680X", "Teach Mór Thiar X"},
        {"Main St… Upper", "Main St... Upper"},
        {"O´Neill", "O'Neill"},  // acute accent
        {"O`Dea", "O'Dea"},      // grave accent
        {"Teach ‘Cé’ O‛Hara Oʼ′", "Teach 'Cé' O'Hara O''"},
        {"Ann—Marie ‒ Jo―Jo – 5−1 ‐‑", "Ann-Marie - Jo-Jo - 5-1 --"},
        {"Séamus Ó Briain 12/3, (Co.) +&", "Séamus Ó Briain 12/3, (Co.) +&"},  // untouched
        {"a\tb", "a\tb"},  // a tab is no typographic mark
    };
    for (const auto& c : cases) EXPECT_EQ(tv::PlainTypographicMarks(c.pasted), c.plain) << c.pasted;
    EXPECT_EQ(tv::PlainTypographicMarkOf(U'\u00A0'), " ");
    EXPECT_EQ(tv::PlainTypographicMarkOf(U'\u2026'), "...");
    EXPECT_EQ(tv::PlainTypographicMarkOf(U' '), "");
    EXPECT_EQ(tv::PlainTypographicMarkOf(U'\''), "");
    EXPECT_EQ(tv::PlainTypographicMarkOf(U'é'), "");
}

// The lists compare a pasted name as the one typed plain: a search for
// "Máire Rose" finds "Máire Rose" held with a no-break space, and
// "O’Brien" files beside "O'Brien".
TEST(TypographicMarks, ListsCompareThePlainText) {
    EXPECT_EQ(tv::TextSortKey("Máire\u00A0Rose"), tv::TextSortKey("Maire Rose"));
    EXPECT_EQ(tv::TextSortKey("O’Brien"), tv::TextSortKey("o'brien"));
    EXPECT_TRUE(tv::TextSortKey("Máire\u00A0Rose Ryan").starts_with(tv::TextSortKey("MAIRE R")));
    EXPECT_LT(tv::TextSortKey("O´Neill"), tv::TextSortKey("Oakes"));  // "'" before letters
}

// A name pasted into a box reaches its table whole: a space the code page
// holds (the no-break space) is stored as typed and written as a blank in
// every file; one it lacks (thin, narrow no-break) is stored as the blank,
// with the clerk told, never refused as a letter with no written form.
TEST(TypographicMarks, PastedSpacesReachTheTablesAsSpaces) {
    std::string kept = "Mary\u00A0Anne Ryan…";
    std::string fitted = "Máire\u202FRose Ní\u2009Bhriain\u2010Ó Sé";
    std::string refused = "Ryan\u2003\U0001F600";
    tv::TypedTexts typed;
    typed.add("FNAME", kept, 20, "First Name");
    typed.add("LNAME", fitted, 30, "Surname");
    EXPECT_FALSE(typed.refused());
    ASSERT_TRUE(typed.changes());
    EXPECT_NE(typed.changesText().find("is stored as \"Máire Rose Ní Bhriain-Ó Sé\""),
              std::string::npos)
        << typed.changesText();
    typed.apply();
    EXPECT_EQ(kept, "Mary\u00A0Anne Ryan…");
    EXPECT_EQ(fitted, "Máire Rose Ní Bhriain-Ó Sé");

    const tv::FieldText fit = tv::FitTextToField(refused, 20);
    EXPECT_EQ(fit.unwritable, "\U0001F600");
    EXPECT_EQ(fit.text, "Ryan");
}

// The characters that are never seen, each with the code a message names
// it by.  Only the soft hyphen is in the tables' code page.
const struct {
    const char* utf8;
    const char* code;
} kInvisible[] = {
    {"\u00AD", "U+00AD"},       // soft hyphen
    {"\u200B", "U+200B"},       // zero-width space
    {"\u200C", "U+200C"},       // zero-width non-joiner
    {"\u200D", "U+200D"},       // zero-width joiner
    {"\u200E", "U+200E"},       // left-to-right mark
    {"\u200F", "U+200F"},       // right-to-left mark
    {"\u202A", "U+202A"},       // left-to-right embedding
    {"\u202E", "U+202E"},       // right-to-left override
    {"\u2060", "U+2060"},       // word joiner
    {"\u2066", "U+2066"},       // left-to-right isolate
    {"\u2069", "U+2069"},       // pop directional isolate
    {"\u061C", "U+061C"},       // Arabic letter mark
    {"\u180E", "U+180E"},       // Mongolian vowel separator
    {"\uFE0F", "U+FE0F"},       // variation selector-16
    {"\uFEFF", "U+FEFF"},       // byte order mark
    {"\U000E0041", "U+E0041"},  // tag letter A
};

// A name pasted with a character that is never seen reaches every file
// and every list's key as the clerk sees it: "Mac·Giolla" with a soft
// hyphen is "MacGiolla", where the standard-18 file wrote "MAC GIOLLA"
// and the lists filed it apart from "MacGiolla".
TEST(TypographicMarks, InvisibleCharactersAreDroppedFromWhatFilesAndListsRead) {
    for (const auto& c : kInvisible) {
        SCOPED_TRACE(c.code);
        const std::string pasted = std::string("Mac") + c.utf8 + "Giolla";
        EXPECT_TRUE(tv::IsInvisibleFormatChar(tv::Utf8ToChars(c.utf8).at(0)));
        EXPECT_EQ(tv::PlainTypographicMarks(pasted), "MacGiolla");
        EXPECT_EQ(tv::TextSortKey(pasted), tv::TextSortKey("MacGiolla"));
    }
    for (const char32_t seen : {U' ', U'\u00A0', U'-', U'\'', U'é', U'\u2019', U'\t', U'\u0301'})
        EXPECT_FALSE(tv::IsInvisibleFormatChar(seen)) << static_cast<unsigned>(seen);
}

// A name typed or pasted with an invisible character the tables cannot
// hold is refused, and the message names that character by its code and
// shows where it stands, where it quoted the character itself and the
// clerk read "" with nothing to remove.  The soft hyphen, which the code
// page holds, is stored as typed.
TEST(TypographicMarks, ARefusalNamesAnInvisibleCharacterByItsCode) {
    for (const auto& c : kInvisible) {
        SCOPED_TRACE(c.code);
        std::string typed = std::string("Mary") + c.utf8 + "Ann";
        const std::string before = typed;
        tv::TypedTexts texts;
        texts.add("FNAME", typed, 20, "First Name");
        if (std::string_view(c.code) == "U+00AD") {
            EXPECT_FALSE(texts.refused());
            EXPECT_FALSE(texts.changes());
            continue;
        }
        ASSERT_TRUE(texts.refused());
        EXPECT_EQ(texts.refusedField(), "FNAME");
        const std::string told = texts.refusal();
        EXPECT_NE(told.find(std::string("First Name \"Mary[") + c.code +
                            "]Ann\" has characters that cannot be stored in the company's "
                            "tables: an invisible character (" +
                            c.code + ")."),
                  std::string::npos)
            << told;
        EXPECT_EQ(told.find(c.utf8), std::string::npos) << "the character itself is shown";
        EXPECT_EQ(typed, before);
    }
    // Seen and unseen characters together; one unseen twice is named once.
    std::string mixed = "王\u200BMary\u200B\uFEFF";
    tv::TypedTexts texts;
    texts.add("FNAME", mixed, 20, "First Name");
    EXPECT_NE(texts.refusal().find(": \"王\" and invisible characters (U+200B, U+FEFF)."),
              std::string::npos)
        << texts.refusal();
    // A path, which must stay exactly as typed, names it the same way.
    tv::TypedTexts path;
    path.addExact("ROSOutLoc", "/home/clerk/\u200BROS", "ROS Output Folder");
    EXPECT_NE(path.refusal().find("\"/home/clerk/[U+200B]ROS\" has characters that cannot be "
                                  "stored in the company's tables: an invisible character "
                                  "(U+200B)."),
              std::string::npos)
        << path.refusal();
}

}  // namespace typographic_marks_test
