/*
 * Formats whole numbers and money by a mask of up to three sections split by semicolons, for
 * positive, negative and zero values. Parse reduces a section to literal prefix and suffix,
 * minimum integer digits, minimum and maximum decimals and a grouping flag; Parsed keeps recent
 * results per thread; Digits rounds the magnitude and builds the digit text; Format picks the
 * section and places the sign.
 */
#include "output/report/format_mask.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace tv {

namespace {

struct Section {
    QString prefix, suffix;
    int minInt = 0, minDec = 0, maxDec = 0;
    bool grouping = false;
    bool empty = true;
};

bool IsPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// The digit area runs from the first 0 or # to the last placeholder, comma or dot after it,
// skipping quoted text. For "$#,##0.00 CR" the prefix is "$", the suffix " CR", with grouping, one
// required integer digit and two required decimals.
Section Parse(const QString& text) {
    Section s;
    s.empty = text.isEmpty();
    qsizetype first = -1, last = -1;
    bool quoted = false;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == quote) quoted = false;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quoted = true;
            quote = c;
            continue;
        }
        if (IsPlaceholder(c) || ((c == QLatin1Char(',') || c == QLatin1Char('.')) && first >= 0)) {
            if (first < 0) first = i;
            last = i;
        }
    }
    auto literal = [](const QString& part) {
        QString out;
        for (const QChar c : part)
            if (c != QLatin1Char('"') && c != QLatin1Char('\'')) out += c;
        return out;
    };
    // A section without placeholders is all prefix; a zero section "-" shows just "-", as zero
    // with no required digits yields no digits.
    if (first < 0) {
        s.prefix = literal(text);
        return s;
    }
    s.prefix = literal(text.left(first));
    s.suffix = literal(text.mid(last + 1));
    bool decimals = false;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.')) {
            decimals = true;
        } else if (c == QLatin1Char(',')) {
            if (!decimals) s.grouping = true;
        } else if (decimals) {
            ++s.maxDec;
            // minDec ends at the last 0 after the dot, so "0.0#" requires one decimal and allows
            // two.
            if (c == QLatin1Char('0')) s.minDec = s.maxDec;
        } else if (c == QLatin1Char('0')) {
            ++s.minInt;
        }
    }
    return s;
}

// `units` in 1/10^scale, positive; shown as the section says.  Built in
// a buffer of Latin-1 digits and made a string once: a report formats
// millions of amounts, and a string for each part costs more than the
// arithmetic.
QString Digits(const Section& s, std::uint64_t units, int scale) {
    // Rounds half up: money 12.345 (123450 at scale 4) with mask 0.00 has div 100, giving 1234
    // with remainder 50, so 1235, shown as 12.35.
    int dec = std::min(s.maxDec, scale);
    std::uint64_t div = 1;
    for (int i = dec; i < scale; ++i) div *= 10;
    std::uint64_t rounded = units / div + ((units % div) * 2 >= div && div > 1 ? 1 : 0);
    std::uint64_t pow = 1;
    for (int i = 0; i < dec; ++i) pow *= 10;
    const std::uint64_t whole = rounded / pow;
    std::uint64_t frac = rounded % pow;
    std::string fracText;
    if (dec > 0) {
        fracText = std::to_string(frac);
        if (static_cast<int>(fracText.size()) < dec)
            fracText.insert(0, static_cast<std::size_t>(dec) - fracText.size(), '0');
    }
    const auto minDec = static_cast<std::size_t>(std::max(0, s.minDec));
    // Optional decimals are dropped from the right while they are zero.
    while (fracText.size() > minDec && fracText.back() == '0') fracText.pop_back();
    // Decimals the mask asks for beyond the value's own are zeros.
    if (fracText.size() < minDec) fracText.append(minDec - fracText.size(), '0');
    // With no required integer digit a zero integer part is left out, so "#.00" shows one half as
    // ".50".
    std::string intText = whole == 0 && s.minInt == 0 ? std::string() : std::to_string(whole);
    const auto minInt = static_cast<std::size_t>(std::max(0, s.minInt));
    if (intText.size() < minInt) intText.insert(0, minInt - intText.size(), '0');
    // Commas go in every three digits from the right: 1234567 becomes 1,234,567.
    if (s.grouping)
        for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(intText.size()) - 3; i > 0; i -= 3)
            intText.insert(static_cast<std::size_t>(i), 1, ',');
    if (!fracText.empty()) {
        intText += '.';
        intText += fracText;
    }
    return QString::fromLatin1(intText.data(), static_cast<qsizetype>(intText.size()));
}

QString Framed(const Section& s, const QString& digits) {
    if (s.prefix.isEmpty() && s.suffix.isEmpty()) return digits;
    return s.prefix + digits + s.suffix;
}

// A mask's sections as parsed: a report uses a handful of masks for
// millions of values, so the last few are kept (on each thread).
struct ParsedMask {
    QString mask;
    qsizetype parts = 0;
    Section positive, negative, zero;
};

// The reference stays valid only until the next call on this thread, which may erase or append;
// past 16 masks the oldest is dropped.
const ParsedMask& Parsed(const QString& mask) {
    thread_local std::vector<ParsedMask> cache;
    for (const ParsedMask& p : cache)
        if (p.mask == mask) return p;
    if (cache.size() >= 16) cache.erase(cache.begin());
    const QStringList parts = mask.split(QLatin1Char(';'));
    ParsedMask p;
    p.mask = mask;
    p.parts = parts.size();
    p.positive = Parse(parts.value(0));
    if (parts.size() > 1) p.negative = Parse(parts.at(1));
    if (parts.size() > 2) p.zero = Parse(parts.at(2));
    cache.push_back(std::move(p));
    return cache.back();
}

QString Format(const QString& mask, std::int64_t units, int scale) {
    // No mask shows all the value's decimals with trailing zeros trimmed and at least one integer
    // digit: money 1.5 gives "1.5".
    if (mask.isEmpty()) {
        Section plain;
        plain.minInt = 1;
        plain.maxDec = scale;
        const QString digits = Digits(plain, static_cast<std::uint64_t>(std::llabs(units)), scale);
        return units < 0 ? QLatin1Char('-') + digits : digits;
    }
    const ParsedMask& parsed = Parsed(mask);
    const Section& positive = parsed.positive;
    // Negating units + 1 keeps the smallest int64 from overflowing.
    const std::uint64_t magnitude = units < 0 ? static_cast<std::uint64_t>(-(units + 1)) + 1
                                              : static_cast<std::uint64_t>(units);
    // Only an exact zero uses the zero section; a tiny amount that rounds to zero goes through the
    // positive or negative one.
    if (units == 0 && parsed.parts > 2 && !parsed.zero.empty)
        return Framed(parsed.zero, Digits(parsed.zero, 0, scale));
    if (units < 0) {
        // A negative section supplies its own sign text: "0.00;(0.00)" shows -5 as (5.00).
        if (parsed.parts > 1 && !parsed.negative.empty)
            return Framed(parsed.negative, Digits(parsed.negative, magnitude, scale));
        const QString digits = Digits(positive, magnitude, scale);
        // A value that rounds to nothing shows no sign.
        bool shownZero = true;
        for (const QChar c : digits)
            if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) shownZero = false;
        // Without one, the minus goes between prefix and digits: "$0.00" shows -5 as $-5.00.
        return positive.prefix + (shownZero ? QString() : QStringLiteral("-")) + digits +
               positive.suffix;
    }
    return Framed(positive, Digits(positive, magnitude, scale));
}

}  // namespace

QString FormatMask(const QString& mask, Money value) {
    return Format(mask, value.units(), 4);
}

QString FormatMask(const QString& mask, std::int64_t value) {
    return Format(mask, value, 0);
}

}  // namespace tv
