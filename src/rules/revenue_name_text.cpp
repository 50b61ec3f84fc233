#include "rules/revenue_name_text.h"

#include "platform/values/text.h"
#include "rules/iban_sepa.h"

namespace tv {

std::string RevenueNameText(std::string_view text) {
    return SepaFileText(text, "R");
}

std::string RevenueCountyText(std::string_view county) {
    // What the name text leaves is plain ASCII, so capitals of ASCII are
    // capitals of every letter sent.
    const std::string sent = UpperAscii(TrimBlanks(RevenueNameText(TrimBlanks(county))));
    return TrimBlanks(LeftChars(sent, kRevenueCountyLength));
}

}  // namespace tv
