#include <gtest/gtest.h>

#include <string>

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
        {"Máire\u00A0Rose", "Máire Rose"},              // no-break space
        {"Mary\u202FAnne", "Mary Anne"},                 // narrow no-break space
        {"Cill\u2009Mhantáin", "Cill Mhantáin"},         // thin space
        {"a\u2000b\u2001c\u2002d\u2003e\u2007f\u200Ag", "a b c d e f g"},
        {"Teach\u3000Mór\u205FThiar\u1680X", "Teach Mór Thiar X"},
        {"Main St… Upper", "Main St... Upper"},
        {"O´Neill", "O'Neill"},  // acute accent
        {"O`Dea", "O'Dea"},      // grave accent
        {"Teach ‘Cé’ O‛Hara Oʼ′", "Teach 'Cé' O'Hara O''"},
        {"Ann—Marie ‒ Jo―Jo – 5−1 ‐‑", "Ann-Marie - Jo-Jo - 5-1 --"},
        {"Séamus Ó Briain 12/3, (Co.) +&", "Séamus Ó Briain 12/3, (Co.) +&"},  // untouched
        {"\u200B\t\u00AD", "\u200B\t\u00AD"},  // not space separators: left to the reader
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

}  // namespace typographic_marks_test
