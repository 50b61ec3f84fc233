#include "platform/values/date.h"

#include <gtest/gtest.h>

using tv::Date;

TEST(Date, SerialNumbersMatchTheStoredDataEpoch) {
    EXPECT_EQ(Date::fromYmd(1899, 12, 30).serial(), 0);
    EXPECT_EQ(Date::fromYmd(2025, 1, 1).serial(), 45658);
    EXPECT_EQ(Date::fromYmd(1895, 1, 1).year(), 1895);
    const Date d = Date::fromYmd(2024, 2, 29);
    EXPECT_EQ(d.year(), 2024);
    EXPECT_EQ(d.month(), 2);
    EXPECT_EQ(d.day(), 29);
    EXPECT_EQ(d.addDays(1), Date::fromYmd(2024, 3, 1));
}

TEST(Date, WeekdaysAndDayOfYear) {
    EXPECT_EQ(Date::fromYmd(2025, 1, 1).dayOfWeek(), 4);  // Wednesday
    EXPECT_EQ(Date::fromYmd(2025, 12, 31).dayOfWeek(), 4);
    EXPECT_EQ(Date::fromYmd(2025, 1, 5).dayOfWeek(), 1);  // Sunday
    EXPECT_EQ(Date::fromYmd(2025, 1, 4).dayOfWeek(), 7);  // Saturday
    EXPECT_EQ(Date::fromYmd(2025, 12, 31).dayOfYear(), 365);
    EXPECT_EQ(Date::fromYmd(2024, 12, 31).dayOfYear(), 366);
}

TEST(Date, TextsAreLocaleFree) {
    const Date d = Date::fromYmd(2025, 3, 7);
    EXPECT_EQ(d.toDtos(), "20250307");
    EXPECT_EQ(d.toDmy(), "07/03/2025");
    EXPECT_EQ(d.toIso(), "2025-03-07");
    EXPECT_EQ(d.format("dddd d mmmm yyyy"), "Friday 7 March 2025");
    EXPECT_EQ(d.format("dd_mm_yyyy"), "07_03_2025");
    EXPECT_EQ(d.format("dd-mmm-yy"), "07-Mar-25");
    EXPECT_EQ(Date().toDtos(), "        ");
    EXPECT_EQ(Date().toDmy(), "");
}

TEST(Date, ParsingRefusesImpossibleDates) {
    EXPECT_EQ(Date::fromDtos("20250228"), Date::fromYmd(2025, 2, 28));
    EXPECT_TRUE(Date::fromDtos("        ")->isBlank());
    EXPECT_TRUE(Date::fromDtos("")->isBlank());
    EXPECT_FALSE(Date::fromDtos("20250229").has_value());
    EXPECT_FALSE(Date::fromDtos("2025022").has_value());
    EXPECT_EQ(Date::fromDmy("1/2/2025"), Date::fromYmd(2025, 2, 1));
    EXPECT_FALSE(Date::fromDmy("31/04/2025").has_value());
    EXPECT_FALSE(Date::fromDmy("01/02/25").has_value());
    EXPECT_EQ(Date::fromIso("2025-12-31"), Date::fromYmd(2025, 12, 31));
    EXPECT_FALSE(Date::fromIso("2025-13-01").has_value());
    EXPECT_THROW(Date::fromYmd(2025, 2, 29), std::invalid_argument);
}

TEST(Date, MonthArithmeticClampsTheDay) {
    EXPECT_EQ(Date::fromYmd(2025, 1, 31).addMonths(1), Date::fromYmd(2025, 2, 28));
    EXPECT_EQ(Date::fromYmd(2024, 2, 29).addYears(1), Date::fromYmd(2025, 2, 28));
    EXPECT_EQ(Date::fromYmd(2025, 1, 15).addMonths(-1), Date::fromYmd(2024, 12, 15));
}
