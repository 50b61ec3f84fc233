/*
 * Builds the standard-18 file as a single byte string. Every text field goes through Field, which
 * maps it into the standard-18 set with PaypathText and sets it to its exact width with
 * LeftJustifyA, so no record changes length. PaypathFileBytes writes the labels, one credit record
 * per ticked row, and then the contra and the trailer from a running count and a cent-rounded
 * total.
 */
#include "output/bank/paypath_file.h"

#include <cstdio>

#include "platform/values/text.h"

namespace tv {

namespace {

// A text field of exactly n bytes.
std::string Field(std::string_view utf8, int n) {
    return LeftJustifyA(PaypathText(utf8), n);
}

std::string Trimmed(std::string_view text, int n) {
    return Field(TrimBlanks(text), n);
}

}  // namespace

bool IsPaypathChar(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U' ' || c == U'.' ||
           c == U'&' || c == U'/' || c == U'-';
}

std::string PaypathText(std::string_view utf8) {
    std::string out;
    for (const char32_t c : Utf8ToChars(LatinBaseLetters(PlainTypographicMarks(utf8)))) {
        // Only ASCII a-z is capitalised, by subtracting 32; marked letters have already become
        // base letters, and anything still outside the set becomes one blank.
        const char32_t capital = c >= U'a' && c <= U'z' ? c - 32 : c;
        out += IsPaypathChar(capital) ? static_cast<char>(capital) : ' ';
    }
    return out;
}

std::string PaypathProcessingDate(Date date) {
    char text[8];
    // Day 36 of a year ending in 24 gives "24036"; the eight-byte buffer holds the five digits and
    // the terminator.
    std::snprintf(text, sizeof text, "%02d%03d", date.year() % 100, date.dayOfYear());
    return text;
}

std::string PaypathAmount(Money amount, int width) {
    // Rounds to the nearest cent and counts whole cents: 12.34 becomes 1234, zero-filled to width
    // 11 as "00000001234".
    const std::int64_t cents = RoundToNearestCent(amount).units() / Money::kCent;
    return ZeroFillA(std::to_string(cents), width);
}

std::string PaypathFileBytes(const BankFileDetails& d, const std::vector<BankPaymentRow>& rows,
                             Date created) {
    const BankCompanyDetails& c = d.company;
    const std::string sortCode = Trimmed(c.sortCode, 6);
    const std::string account = Trimmed(c.accountNo, 8);
    const std::string name = Field(c.accountName, 18);
    const std::string owner = Field(c.ownerId, 6);
    char createdText[8];
    std::snprintf(createdText, sizeof createdText, "%02d%02d%02d", created.year() % 100,
                  created.month(), created.day());
    const std::string eol = "\r\n";

    std::string out;
    out.reserve(80 * 4 + 102 * (rows.size() + 1));
    out += "VOL1" + Field(c.volumeSerial, 6) + BlanksA(31) + owner + BlanksA(33) + eol;
    out += "HDR1 A" + owner + "S" + BlanksA(9) + "00000 00000 00000F" + BlanksA(7) + createdText +
           "0100" + BlanksA(5) + "B" + BlanksA(17) + eol;
    out += "UHL1 " + PaypathProcessingDate(d.paymentDate) + "000090" + BlanksA(4) + "01" +
           "000000" + "1 DAILY  " + ZeroFillA(std::to_string(d.fileNumber), 3) + BlanksA(40) + eol;
    Money total;
    int count = 0;
    for (const BankPaymentRow& r : rows) {
        if (!r.process) continue;
        out += Field(r.sortCode, 6) + Field(r.accountNo, 8) + "099" + sortCode + account + "0000" +
               PaypathAmount(r.amount, 11) + name + Field(r.reference, 18) +
               Field(r.accountName, 18) + eol;
        // Each row adds its cent-rounded amount, so the contra and the trailer equal the sum of
        // the credit amounts actually written.
        total += RoundToNearestCent(r.amount);
        ++count;
    }
    out += sortCode + account + "017" + sortCode + account + "0000" + PaypathAmount(total, 11) +
           Field(d.narrative, 18) + "CONTRA" + BlanksA(12) + name + eol;
    out += "UTL1" + PaypathAmount(total, 13) + PaypathAmount(total, 13) + "0000001" +
           ZeroFillA(std::to_string(count), 7) + BlanksA(36) + eol;
    return out;
}

}  // namespace tv
