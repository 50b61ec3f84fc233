#include "platform/values/stored_number.h"

#include <algorithm>
#include <cstdint>

namespace tv {

namespace {

// Money keeps four places: a field with more holds every value exactly.
int MoneyPlaces(int decimals) {
    return std::clamp(decimals, 0, 4);
}

// The largest value of `whole` digits and the field's places, in money
// units: 10^whole less one step of the last place.
Money AllNines(int whole, int decimals) {
    static constexpr std::int64_t kTens[] = {
        1,           10,           100,           1000,           10000,
        100000,      1000000,      10000000,      100000000,      1000000000,
        10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000};
    if (whole < 0) return Money();
    // More whole digits than any money value has are no limit.
    whole = std::min(whole, 14);
    return Money::fromUnits(Money::kScale * kTens[whole] - kTens[4 - MoneyPlaces(decimals)]);
}

// Characters the point and the places take.
int PlacesWidth(int decimals) {
    return decimals > 0 ? decimals + 1 : 0;
}

// The largest or smallest value of the field spelt out digit by digit
// ("999,999.99999"), as it holds more places than money keeps.
std::string LimitText(NumberFieldSize size, bool negative) {
    const int whole = size.width - PlacesWidth(size.decimals) - (negative ? 1 : 0);
    if (whole < 0) return size.decimals > 0 ? "0." + std::string(size.decimals, '0') : "0";
    std::string digits = whole == 0 ? "0" : "";
    for (int i = 0; i < whole; ++i) {
        if (i > 0 && (whole - i) % 3 == 0) digits += ',';
        digits += '9';
    }
    if (size.decimals > 0) digits += "." + std::string(size.decimals, '9');
    return (negative && whole >= 0 ? "-" : "") + digits;
}

// "cannot be more than 999.99", or less than the smallest for a value
// below zero.
std::string Limit(Money value, NumberFieldSize size) {
    const bool low = value < Money();
    return std::string(low ? "cannot be less than " : "cannot be more than ") +
           LimitText(size, low);
}

}  // namespace

Money StoredNumber(Money value, int decimals) {
    return RoundMoney(value, MoneyPlaces(decimals), Rounding::HalfAwayFromZero);
}

std::optional<Money> StoredNumberFromText(std::string_view text, int decimals) {
    return Money::parse(text, MoneyPlaces(decimals), Rounding::HalfAwayFromZero);
}

std::string StoredNumberText(Money value, int decimals) {
    return StoredNumber(value, decimals).toString(MoneyPlaces(decimals));
}

std::string StoredNumberGroupedText(Money value, int decimals) {
    return StoredNumber(value, decimals).toGroupedString(MoneyPlaces(decimals));
}

Money LargestStoredNumber(NumberFieldSize size) {
    return AllNines(size.width - PlacesWidth(size.decimals), size.decimals);
}

Money SmallestStoredNumber(NumberFieldSize size) {
    return -AllNines(size.width - 1 - PlacesWidth(size.decimals), size.decimals);
}

bool FitsNumberField(Money value, NumberFieldSize size) {
    const Money largest = LargestStoredNumber(size);
    const Money smallest = SmallestStoredNumber(size);
    // The limits lie on the field's places, so a value between them stays
    // there once rounded; only one outside them is rounded to see whether
    // it comes back in (999,999.994 is stored as 999,999.99).  Processing
    // checks some two hundred figures of every sheet.
    if (value <= largest && value >= smallest) return true;
    const Money stored = StoredNumber(value, size.decimals);
    return stored <= largest && stored >= smallest;
}

std::string NumberFieldRefusal(std::string_view label, Money value, NumberFieldSize size) {
    if (FitsNumberField(value, size)) return {};
    return std::string(label) + " " + Limit(value, size);
}

std::string BelowZeroRefusal(std::string_view label, Money value, int decimals) {
    if (StoredNumber(value, decimals) >= Money()) return {};
    return std::string(label) + " cannot be less than 0";
}

std::string WorkedOutNumberRefusal(std::string_view madeBy, std::string_view label, Money value,
                                   NumberFieldSize size) {
    if (FitsNumberField(value, size)) return {};
    return std::string(label) + " would be " + StoredNumberGroupedText(value, size.decimals) +
           " (" + std::string(madeBy) + "), but " + Limit(value, size);
}

}  // namespace tv
