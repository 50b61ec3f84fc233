// Number masks on exact values, whatever the locale.

#include "output/report/format_mask.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Each case runs money through FormatMask. The cases show rounding half away from zero, a negative
// that rounds to zero losing its sign, and up to three ';' sections for positive, negative and
// zero. They also cover literal and quoted text and an empty mask printing the plain value. A
// 16-digit value shows rounding goes beyond double precision.
TEST(FormatMask, MoneyThroughTheMasksReportsUse) {
    struct Case {
        const char* mask;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"#,##0.00", "1234.56", "1,234.56"},
        {"#,##0.00", "1234.5649", "1,234.56"},
        {"#,##0.00", "1234.565", "1,234.57"},  // half away from zero
        {"#,##0.00", "-1234.565", "-1,234.57"},
        {"#,##0.00;;#,##0.00", "-1234.5", "-1,234.50"},
        {"#,##0.00;;#,##0.00", "0", "0.00"},
        {"#,##0.00;(#,##0.00);Nil", "-5", "(5.00)"},
        {"#,##0.00;(#,##0.00);Nil", "0", "Nil"},
        {"#,##0.00", "-0.004", "0.00"},  // rounds to nothing: no sign
        {"#,##0", "1234567.5", "1,234,568"},
        {"0.0000", "0.0001", "0.0001"},
        {"#.##", "0.5", ".5"},
        {"0.##", "2", "2"},
        {"000", "7", "007"},
        {"EUR #,##0.00", "10", "EUR 10.00"},
        {"\"Total: \"#,##0.00", "3", "Total: 3.00"},
        // Beyond the digits a double holds exactly.
        {"#,##0.00", "922337203685.4775", "922,337,203,685.48"},
        {"", "1234.5", "1234.5"},
    };
    // A German default locale would swap ',' and '.' if FormatMask followed it, so the
    // expectations prove it does not. The default is reset to C afterwards, because EXPECT
    // failures do not leave the loop early.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + c.value);
        EXPECT_EQ(tv::FormatMask(QString::fromLatin1(c.mask), tv::Money::parseOrThrow(c.value)),
                  QString::fromLatin1(c.expected));
    }
    QLocale::setDefault(QLocale::c());
}

// Whole numbers take the same masks. A mask with decimals pads them, so 3 prints as 3.00. The
// third section of "0;(0);-" replaces zero entirely.
TEST(FormatMask, WholeNumbers) {
    EXPECT_EQ(tv::FormatMask(QStringLiteral("#,##0"), std::int64_t{1234567}), "1,234,567");
    EXPECT_EQ(tv::FormatMask(QString(), std::int64_t{-42}), "-42");
    EXPECT_EQ(tv::FormatMask(QStringLiteral("#,##0.00"), std::int64_t{3}), "3.00");
    EXPECT_EQ(tv::FormatMask(QStringLiteral("0;(0);-"), std::int64_t{0}), "-");
}

}  // namespace
