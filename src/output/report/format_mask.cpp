#include "output/report/format_mask.h"

#include <QRegularExpression>
#include <QStringList>
#include <cstdlib>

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
            if (c == QLatin1Char('0')) s.minDec = s.maxDec;
        } else if (c == QLatin1Char('0')) {
            ++s.minInt;
        }
    }
    return s;
}

// `units` in 1/10^scale, positive; shown as the section says.
QString Digits(const Section& s, std::uint64_t units, int scale) {
    int dec = std::min(s.maxDec, scale);
    std::uint64_t div = 1;
    for (int i = dec; i < scale; ++i) div *= 10;
    std::uint64_t rounded = units / div + ((units % div) * 2 >= div && div > 1 ? 1 : 0);
    std::uint64_t pow = 1;
    for (int i = 0; i < dec; ++i) pow *= 10;
    const std::uint64_t whole = rounded / pow;
    std::uint64_t frac = rounded % pow;
    QString fracText =
        dec > 0 ? QString::number(frac).rightJustified(dec, QLatin1Char('0')) : QString();
    // Optional decimals are dropped from the right while they are zero.
    while (fracText.size() > s.minDec && fracText.endsWith(QLatin1Char('0'))) fracText.chop(1);
    // Decimals the mask asks for beyond the value's own are zeros.
    while (fracText.size() < s.minDec) fracText += QLatin1Char('0');
    QString intText = whole == 0 && s.minInt == 0 ? QString() : QString::number(whole);
    while (intText.size() < s.minInt) intText.prepend(QLatin1Char('0'));
    if (s.grouping)
        for (qsizetype i = intText.size() - 3; i > 0; i -= 3) intText.insert(i, QLatin1Char(','));
    QString out = intText;
    if (!fracText.isEmpty()) out += QLatin1Char('.') + fracText;
    return out;
}

QString Format(const QString& mask, std::int64_t units, int scale) {
    if (mask.isEmpty()) {
        Section plain;
        plain.minInt = 1;
        plain.maxDec = scale;
        const QString digits = Digits(plain, static_cast<std::uint64_t>(std::llabs(units)), scale);
        return units < 0 ? QLatin1Char('-') + digits : digits;
    }
    const QStringList parts = mask.split(QLatin1Char(';'));
    const Section positive = Parse(parts.value(0));
    const std::uint64_t magnitude = units < 0 ? static_cast<std::uint64_t>(-(units + 1)) + 1
                                              : static_cast<std::uint64_t>(units);
    if (units == 0 && parts.size() > 2 && !parts.at(2).isEmpty()) {
        const Section zero = Parse(parts.at(2));
        return zero.prefix + Digits(zero, 0, scale) + zero.suffix;
    }
    if (units < 0) {
        if (parts.size() > 1 && !parts.at(1).isEmpty()) {
            const Section negative = Parse(parts.at(1));
            return negative.prefix + Digits(negative, magnitude, scale) + negative.suffix;
        }
        const QString digits = Digits(positive, magnitude, scale);
        // A value that rounds to nothing shows no sign.
        const bool shownZero = digits.count(QRegularExpression(QStringLiteral("[1-9]"))) == 0;
        return positive.prefix + (shownZero ? QString() : QStringLiteral("-")) + digits +
               positive.suffix;
    }
    return positive.prefix + Digits(positive, magnitude, scale) + positive.suffix;
}

}  // namespace

QString FormatMask(const QString& mask, Money value) {
    return Format(mask, value.units(), 4);
}

QString FormatMask(const QString& mask, std::int64_t value) {
    return Format(mask, value, 0);
}

}  // namespace tv
