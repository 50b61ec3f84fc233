#pragma once
// A number as a number field of the tables holds it, and as every box of
// the forms shows it.
//
// The table engine writes a number field rounded to the field's places,
// an exact half away from zero.  A box that showed the same value rounded
// another way (half to even, as Money::toString does) would show 168.00
// for hours the table stores as 168.01 and the pay run then uses: so a
// box shows a number through StoredNumberText, the value kept for a field
// goes through StoredNumber, and what is shown, stored and used is one
// figure.
//
// A field of `width` characters with `decimals` places holds only so much
// (999.99 for six characters with two places); a box refuses a number its
// field cannot hold as it is left, naming itself and the largest value the
// field takes, so that the engine's own refusal never reaches the clerk.

#include <optional>
#include <string>
#include <string_view>

#include "platform/values/money.h"

namespace tv {

// The value rounded to `decimals` places (0..4) as a number field stores
// it: an exact half away from zero.
Money StoredNumber(Money value, int decimals);

// A number typed as text, as a field of `decimals` places stores it:
// rounded once from the text, an exact half away from zero ("12.344999"
// is 12.34, "0.005" 0.01); nothing for text that is no number.
std::optional<Money> StoredNumberFromText(std::string_view text, int decimals);

// StoredNumber's text with `decimals` places, "." as separator: "168.01".
std::string StoredNumberText(Money value, int decimals);
// The same with thousands separated by commas: "1,234.57".
std::string StoredNumberGroupedText(Money value, int decimals);

// The size of a number field: characters in all (sign and point
// included) and places after the point.
struct NumberFieldSize {
    int width = 0;
    int decimals = 0;
};

// The largest and the smallest (most negative) value the field holds;
// the engine writes "0.5" as ".5" when only that fits, so a field with no
// room for a whole digit still holds its fractions.
Money LargestStoredNumber(NumberFieldSize size);
Money SmallestStoredNumber(NumberFieldSize size);

// Whether the value, rounded as the field stores it, fits the field.
bool FitsNumberField(Money value, NumberFieldSize size);

// Why a value typed into the box called `label` cannot be stored in its
// field: "Days cannot be more than 99.99" (or "cannot be less than" the
// smallest for a negative value); empty when it fits.
std::string NumberFieldRefusal(std::string_view label, Money value, NumberFieldSize size);

// Why a value typed into the box called `label`, for a field whose value
// means nothing below zero (days, hours, an amount deducted each period),
// cannot be stored: "Days cannot be less than 0" when, rounded to the
// field's `decimals` places, it is below zero ("-0.001" is kept as 0);
// empty otherwise.
std::string BelowZeroRefusal(std::string_view label, Money value, int decimals);

// The same for a value worked out from boxes (`madeBy` says how) for the
// field shown as `label`: "Hours would be 9,629.10 (Days x Hours per
// day), but cannot be more than 999.99"; empty when it fits.
std::string WorkedOutNumberRefusal(std::string_view madeBy, std::string_view label, Money value,
                                   NumberFieldSize size);

}  // namespace tv
